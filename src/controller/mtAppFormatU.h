#pragma once

// TmtAppFormat: formatting of the selected shapes and relationship lines, captions
// and the map's properties.
// Implemented in mtControllerU_Format.cpp.
//
// One per controller, owned by TmtApp and reached through AppFormat(). The
// operations work on TmtApp's active map and keep its rules: preconditions
// checked first, one update bracket and one undo step per user action.

#include "controller/mtAppConcernU.h"
#include "model/types/mmBasicTypes.h"
#include "model/types/mtColorU.h"
#include "model/types/mtFont.h"

#include <QString>
#include <QtGlobal>
#include <array>

class TmtDrawingDoc;
class TmmTopic;

// Which topic a controller operation addresses: the last selected topic, the
// topic near the mouse, or the topic under an external drag.
enum TmmCommandTarget : int { ctSelected, ctMouseNear, ctExternalDragOver };

// One relationship-line arrow style: GDI+ line caps of the start and the end
// (18 = round anchor, 20 = arrow anchor).
struct TmtArrowStyle {
    int StartCap = 18;
    int EndCap = 18;
};

class TmtAppFormat : public TmtAppConcern {
public:
    using TmtAppConcern::TmtAppConcern;

    // The four arrow styles by index: 0 none, 1 at the end, 2 at the start, 3 both.
    const std::array<TmtArrowStyle, 4>& ArrowStyles() const { return FArrowStyles; }

    bool SetShapeFontName(const QString& aFontName);
    bool SetShapeFontSize(int aSize);
    bool SetShapeFontColor(TColor aColor);
    bool SetShapeIncludeFontStyle(TFontStyle aStyle, bool aInclude);
    bool SetShapeFillColor(TColor32 aColor);
    bool SetTopicFrameColor(TColor32 aColor);
    bool SetTopicFrame(TmmShapeFrameType aFrame);
    bool SetShapeText(const QString& aText, TmmCommandTarget aCmdTarget);
    // The caption of aTopic (of the active map), one undo step; false when it reads so already.
    bool SetTopicText(TmmTopic* aTopic, const QString& aText);
    bool SetTopicTextImgAlign(TTextImgAlign aAlign);
    bool SetTopicChildLinkType(TmmParentLinkType aLinkType);
    bool SetCustomTextWidth(float aNewWidth);
    bool SetTopicImageSize(int aNewWidth, int aNewHeight);
    bool ResetTopicImageSize(bool aLimiteToDefaultDisplaySize);
    bool SetExtraLinkLineColor(TColor32 aColor);
    bool SetExtraLinkFontName(const QString& aName);
    bool SetExtraLinkFontSize(int aSize);
    bool SetExtraLinkFontColor(TColor aColor);
    bool SetExtraLinkFontIncludeStyle(TFontStyle aStyle, bool aInclude);
    bool SetExtraLinkArrowStyle(int aStyleId);
    bool EditExtraLinkCaption();
    bool SetFontName(const QString& aFontName);
    bool SetFontSize(int aSize);
    bool SetFontColor(TColor aColor);
    bool IncludeFontStyle(TFontStyle aStyle, bool aInclude);
    bool SetLineColor(TColor32 aColor);
    bool EditTopicCaption();
    bool SetMapBgColor(TColor32 aNewColor);
    bool ShowMapPropDlg(bool ShowIconSizeHint);
    bool AllSelectedShapesHaveFontStyle(TFontStyle aStyle) const;
    // False with fontSize -9999 when the selected shapes differ.
    bool GetFontSizeOfSelectedShapes(int& fontSize) const;
    QString GetFontNameOfSelectedShapes() const;

private:
    std::array<TmtArrowStyle, 4> FArrowStyles { { { 18, 18 }, { 18, 20 }, { 20, 18 }, { 20, 20 } } };
    // The font name shared by the selected shapes, as last worked out: the
    // toolbar asks on every update pass, and a large selection is walked
    // only again once the selection or the document changed.
    struct TSelectionFontName {
        const TmtDrawingDoc* Doc = nullptr;
        quint64 Selection = 0;
        quint64 Changes = 0;
        qsizetype Count = -1;
        QString Name;
    };
    mutable TSelectionFontName FSelectionFontName;
};

// The concern of the current controller (TmtApp::Instance(), created when missing).
TmtAppFormat& AppFormat();
