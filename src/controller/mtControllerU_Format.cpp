#include "controller/mtControllerU.h"

// Stand-ins for the formatting operations, until that unit lands: each answers as
// for a failed precondition (False, nothing, an empty text) and changes nothing.

bool TmtApp::SetShapeFontName(const QString&) { return false; }

bool TmtApp::SetShapeFontSize(int) { return false; }

bool TmtApp::SetShapeFontColor(TColor) { return false; }

bool TmtApp::SetShapeIncludeFontStyle(TFontStyle, bool) { return false; }

bool TmtApp::SetShapeFillColor(TColor32) { return false; }

bool TmtApp::SetTopicFrameColor(TColor32) { return false; }

bool TmtApp::SetTopicFrame(TmmShapeFrameType) { return false; }

bool TmtApp::SetShapeText(const QString&, TmmCommandTarget) { return false; }

bool TmtApp::SetTopicTextImgAlign(TTextImgAlign) { return false; }

bool TmtApp::SetTopicChildLinkType(TmmParentLinkType) { return false; }

bool TmtApp::SetCustomTextWidth(float) { return false; }

bool TmtApp::SetTopicImageSize(int, int) { return false; }

bool TmtApp::ResetTopicImageSize(bool) { return false; }

bool TmtApp::SetExtraLinkLineColor(TColor32) { return false; }

bool TmtApp::SetExtraLinkFontName(const QString&) { return false; }

bool TmtApp::SetExtraLinkFontSize(int) { return false; }

bool TmtApp::SetExtraLinkFontColor(TColor) { return false; }

bool TmtApp::SetExtraLinkFontIncludeStyle(TFontStyle, bool) { return false; }

bool TmtApp::SetExtraLinkArrowStyle(int) { return false; }

bool TmtApp::EditExtraLinkCaption() { return false; }

bool TmtApp::SetFontName(const QString&) { return false; }

bool TmtApp::SetFontSize(int) { return false; }

bool TmtApp::SetFontColor(TColor) { return false; }

bool TmtApp::IncludeFontStyle(TFontStyle, bool) { return false; }

bool TmtApp::SetLineColor(TColor32) { return false; }

bool TmtApp::EditTopicCaption() { return false; }

bool TmtApp::SetMapBgColor(TColor32) { return false; }

bool TmtApp::ShowMapPropDlg(bool) { return false; }

bool TmtApp::AllSelectedShapesHaveFontStyle(TFontStyle) const { return false; }

bool TmtApp::GetFontSizeOfSelectedShapes(int& fontSize) const
{
    fontSize = -9999;
    return false;
}

QString TmtApp::GetFontNameOfSelectedShapes() const { return QString(); }
