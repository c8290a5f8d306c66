// TfrmActions: the Window list (the main window's own commands: frame types,
// branch lines, arrow styles, picture exports, zoom steps, tab switching,
// palettes, restore and translation help) and the handlers of the inserts
// at the mouse, Image From File, Insert Date Time and the colour palettes.

#include "shell/ActionsForm.h"

#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "common/mtAppPathsU.h"
#include "controller/mtAppEditsU.h"
#include "controller/mtAppFormatU.h"
#include "controller/mtAppIconsU.h"
#include "controller/mtAppOutputU.h"
#include "controller/mtAppViewsU.h"
#include "controller/mtControllerU.h"
#include "export/mtImageExportersU.h"
#include "export/mtOutlinedRtfExporterU.h"
#include "kz/mtUiServices.h"
#include "kz/widgets/KzUtilityDialogsU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicImageU.h"
#include "view/canvas/MMViewForm.h"
#include "view/tools/mtDrawingToolU.h"

#include <QAction>
#include <QColorDialog>
#include <QFileInfo>
#include <QImageReader>
#include <memory>

namespace {

TmtApp& WindowApp() { return TmtApp::Instance(); }

using A = TfrmActions;

// The fill palette's "Transparent": no colour.
constexpr TColor PaletteNoColor = 0x1FFFFFFF;

// The cast gives null when no view is active or the active one is not a TfrmMMView, so callers
// must test the result.
TfrmMMView* ActiveMapViewForm() { return dynamic_cast<TfrmMMView*>(WindowApp().ActiveMindMapView()); }

// Shows an error through the global data's ShowErr when that service is there, and otherwise as a
// notification of 4000 milliseconds, so the message also appears in a host that sets no
// GlobalData.
void ErrAlert(const QString& aMsg)
{
    if (IAppGlobalData* global = WindowApp().Services().GlobalData)
        global->ShowErr(aMsg, QString(), 4);
    else
        UiService().ShowNotification(aMsg, ntError, 4000);
}

// "Pictures (*.png *.jpg ...);;All Files (*)" of the formats this program reads.
QString PictureFilter()
{
    // Built anew at each call from the image plugins Qt finds at run time; formats "png" and "jpg"
    // become the masks "*.png *.jpg".
    QStringList masks;
    for (const QByteArray& f : QImageReader::supportedImageFormats())
        masks << QStringLiteral("*.") + QString::fromLatin1(f);
    // One arg call with three texts fills all the places in a single pass, so a percent sign
    // inside a translated text is not taken for a place marker.
    return QStringLiteral("%1 (%2);;%3 (*)")
        .arg(GetLangStr(QStringLiteral("s_ActionsForm_PictureFiles")), masks.join(QLatin1Char(' ')),
            GetLangStr(QStringLiteral("lngAllFiles")));
}

} // namespace

// Registers the commands by tables and chained calls: Add names an action and gives its caption,
// Icon sets the glyph, In the menu and rank, En the test that enables it and Ex what it runs. The
// lambdas run long after this method has returned, so they must hold copies and never references
// to the local tables.
void TfrmActions::AddWindowList()
{
    using L = TmtActionList;
    using M = TmtMenu;
    // Both tests are needed: a selection of topics alone does not enable the frame and link
    // commands while another kind of view is active.
    const auto topicsOnMapView = [] { return A::MapView() && A::TopicsOnView(); };
    // The formatting toolbar's Frame Type, Branch Line and Arrow Style menus.
    struct TFrame {
        const char* Name;
        const char* Caption;
        TmmShapeFrameType Type;
        int Glyph;
    };
    // The order of the rows is the order in the menu, since the loop below deals out the ranks as
    // it goes.
    const TFrame frames[] = {
        { "actShapeNoFrame", "No Frame", sftNoFrame, 0xF08A4 /* border-none-variant */ },
        { "actShapeUnderline", "Under Line", sftUnderLine, 0xF08A2 /* border-bottom-variant */ },
        { "actShapeRectangle", "Rectangle", sftRect, 0xF0E5F /* rectangle-outline */ },
        { "actShapeRoundedRect", "Rounded Rectangle", sftRoundedRect, 0xF14FC /* square-rounded-outline */ },
        { "actShapeEllipse", "Ellipse", sftEllipse, 0xF0EA1 /* ellipse-outline */ },
        { "actShapeRound", "Round", sftRound, 0xF0766 /* circle-outline */ },
    };
    int rank = 0;
    for (const TFrame& f : frames) {
        // A copy for the lambda to capture; f refers into the local table, which is gone when the
        // command runs.
        const TmmShapeFrameType type = f.Type;
        Add(L::Window, QString::fromLatin1(f.Name), QString::fromLatin1(f.Caption))
            .Icon(f.Glyph)
            .In(M::FrameTypeDrop, rank += 10)
            .En(topicsOnMapView)
            .Ex([type] { WindowApp().Format().SetTopicFrame(type); });
    }
    struct TLink {
        const char* Name;
        const char* Caption;
        TmmParentLinkType Type;
        int Glyph;
        int Rank; // 0: in no menu
    };
    const TLink links[] = {
        { "actLinkStraightLine", "Straight Line", mslStraight, 0xF055E /* vector-line */, 10 },
        { "actLinkCurvedLine", "Curved Line", mslCurve, 0xF0559 /* vector-curve */, 20 },
        { "actAngledLine", "Angled Line", mslAngled, 0xF0561 /* vector-polyline */, 0 },
        { "act90AngledLine", "90\u00B0 Angled Line", msl90Angled, 0xF17A9 /* arrow-right-bottom */, 30 },
        { "actStraightTaper", "Straight Taper", mslStraightTapered, 0xF0E00 /* slope-uphill */, 40 },
        { "actCurvedTaper", "Curved Taper", mslCurveTapered, 0xF0FA7 /* chart-bell-curve-cumulative */, 50 },
    };
    // Here the ranks come from the table and are not counted up, so a row without a menu place
    // leaves the others where they are.
    for (const TLink& l : links) {
        const TmmParentLinkType type = l.Type;
        // The caption is read as UTF-8 because of the degree sign in one of the rows, which takes
        // two bytes there and would show as two characters if read as Latin-1. The reference is
        // kept so that a menu place can still be added after the chain.
        TmtActionSpec& spec = Add(L::Window, QString::fromLatin1(l.Name), QString::fromUtf8(l.Caption))
                                  .Icon(l.Glyph)
                                  .En(topicsOnMapView)
                                  .Ex([type] { WindowApp().Format().SetTopicChildLinkType(type); });
        // Angled Line has rank 0: it becomes an action like the others, with the same test and
        // handler, but gets no place in the Branch Line menu.
        if (l.Rank > 0)
            spec.In(M::BranchLineDrop, l.Rank);
    }
    const char* const arrows[] = { "No arrow", "Arrow at end", "Arrow at beginning", "Two end arrows" };
    // Runs parallel to the captions above: entry i of both belongs to the same style, so a change
    // of order or length must be made in both and in the loop's bound.
    const int arrowGlyphs[] = { 0xF0374 /* minus */, 0xF0054 /* arrow-right */, 0xF004D /* arrow-left */,
        0xF0E73 /* arrow-left-right */ };
    // The index is name, rank and value in one: i = 2 gives miArrowStyle2 at rank 30 and passes 2
    // to SetExtraLinkArrowStyle. Reordering the captions would therefore change which style each
    // item sets.
    for (int i = 0; i < 4; ++i)
        Add(L::Window, QStringLiteral("miArrowStyle%1").arg(i), QString::fromLatin1(arrows[i]))
            .Icon(arrowGlyphs[i])
            .In(M::ArrowStyleDrop, 10 * (i + 1))
            .En(A::Relation)
            .Ex([i] { WindowApp().Format().SetExtraLinkArrowStyle(i); });

    // The Export menu's pictures and outlined RTF.
    struct TExport {
        const char* Name;
        const char* Caption;
        int Glyph;
        TmtActionPlace Place;
    };
    // The names are also keys: ExportPicture compares them to pick the exporter, and any name it
    // does not compare for ends up as a bitmap. A new row needs its own branch there.
    const TExport exports[] = {
        { "miExportJpg", "Jpeg Image (*.jpg)", 0xF0225 /* file-jpg-box */, { M::Export, 110 } },
        { "miExportPng", "PNG - Portable Network Graphic Image (*.png)", 0xF0E2D /* file-png-box */,
            { M::Export, 120 } },
        { "miExportGif", "GIF Image (*.gif)", 0xF0D78 /* file-gif-box */, { M::Export, 130 } },
        { "miExportBmp", "Bitmap Image (*.Bmp)", 0xF0EB0 /* file-image-outline */, { M::Export, 140 } },
        { "miExportRtf", "MS Word Compatible RTF Format (*.rtf)", 0xF09EE /* file-document-outline */,
            { M::LegacyExport, 20 } },
    };
    for (const auto& [name, caption, glyph, place] : exports) {
        // The lambda captures this string by value, as the table row it comes from does not
        // outlive the method.
        const QString id = QString::fromLatin1(name);
        Add(L::Window, id, QString::fromLatin1(caption))
            .Icon(glyph)
            .In(place.Menu, place.Rank)
            .En(A::HasMap)
            .Ex([this, id] { ExportPicture(id); });
    }

    // The Zoom menu: the last three characters of the name are the percentage.
    rank = 0;
    // The codes keep three digits, with leading zeros, because the same text forms the action name
    // and is handed to SetActiveViewZoom.
    for (const char* z : { "025", "050", "075", "100", "125", "150", "200", "300" }) {
        const QString code = QString::fromLatin1(z);
        // toInt reads base ten whatever the leading zeros, so "075" gives the name miZoom075 and
        // the caption 75%.
        Add(L::Window, QStringLiteral("miZoom") + code, QString::number(code.toInt()) + QLatin1Char('%'))
            .Icon(0xF0349 /* magnify */)
            .In(M::Zoom, rank += 10)
            .En(A::MapView)
            .Ex([this, code] {
                // The zoom is set first, so that the host's texts are refreshed from the new
                // value; the callback is optional and may be unset.
                WindowApp().Views().SetActiveViewZoom(code);
                if (FHost.UpdateZoomTexts)
                    FHost.UpdateZoomTexts();
            });
    }

    // Tabs: Ctrl+Tab and Ctrl+Shift+Tab wrap at the ends.
    const auto moreTabs = [] {
        // The main form is asked at each call and not captured, so the answer follows the tabs as
        // they open and close; without a main form the commands are disabled.
        IAppMainForm* main = WindowApp().Services().MainForm;
        return main && main->GetTabCount() > 1;
    };
    const auto stepTab = [](int aStep) {
        IAppMainForm* main = WindowApp().Services().MainForm;
        // Adding n before the remainder keeps the left side from going negative, where C++ would
        // give a negative index. With three tabs, a step of -1 from tab 0 gives (0 - 1 + 3) % 3 =
        // 2, and a step of 1 from tab 2 gives 6 % 3 = 0. With one tab or none nothing is done,
        // which also rules out a division by zero.
        if (const int n = main ? main->GetTabCount() : 0; n > 1)
            main->SetActiveTabIndex((main->GetActiveTabIndex() + aStep + n) % n);
    };
    Add(L::Window, QStringLiteral("actNextTab"), QStringLiteral("Next Map"),
        { QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown) })
        .Icon(0xF0736 /* arrow-right-bold-box-outline */)
        .En(moreTabs)
        .Ex([stepTab] { stepTab(1); });
    // Qt reports Shift+Tab as the key Backtab, so the shortcut is registered in that form as well
    // as with Tab.
    Add(L::Window, QStringLiteral("actPrevTab"), QStringLiteral("Previous Map"),
        { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp) })
        .Icon(0xF0733 /* arrow-left-bold-box-outline */)
        .En(moreTabs)
        .Ex([stepTab] { stepTab(-1); });
    Add(L::Window, QStringLiteral("actRestoreMainForm"), QStringLiteral("&Restore"))
        .Icon(0xF05B2 /* window-restore */)
        .Ex([this] {
            if (FHost.RestoreMainForm)
                FHost.RestoreMainForm();
        });
    Add(L::Window, QStringLiteral("miHelpTranslate"), QStringLiteral("Help to translate..."))
        .Icon(0xF05CA /* translate */)
        .In(M::Languages, 10)
        .Ex([] {
            mtHelper->MsgBox(GetLangStrFmt(
                QStringLiteral("s_MainForm_HelpTranslate"), { TmtAppPaths::GetSupportEmail() }));
        });

    // The palettes' fixed items.
    const auto fontOrLine = [] { return A::TopicsOnView() || A::Relation(); };
    // Font and line colours apply to selected topics or to a relation, while the fill items below
    // are enabled for topics alone.
    Add(L::Window, QStringLiteral("miFontColorDefault"), QStringLiteral("Default"))
        .Icon(0xF069E /* format-color-text */)
        .In(M::FontPalette, 10)
        .En(fontOrLine)
        .Ex([this] {
            // The colour is stored before it is applied, because ApplyPaletteColor takes no colour
            // and reads back the one kept for the palette. It thus also stays the palette's
            // current colour.
            SetPaletteColor(TmtPalette::Font, clWindowText);
            ApplyPaletteColor(TmtPalette::Font);
        });
    Add(L::Window, QStringLiteral("miFontColorMore"), QStringLiteral("More Colors..."))
        .Icon(0xF0E0C /* palette-outline */)
        .In(M::FontPalette, 210)
        .En(fontOrLine)
        .Ex([this] { ChoosePaletteColor(TmtPalette::Font); });
    Add(L::Window, QStringLiteral("miLineColorDefault"), QStringLiteral("Default"))
        .Icon(0xF00C9 /* border-color */)
        .In(M::LinePalette, 10)
        .En(fontOrLine)
        .Ex([this] {
            SetPaletteColor(TmtPalette::Line, clBlack);
            ApplyPaletteColor(TmtPalette::Line);
        });
    Add(L::Window, QStringLiteral("miLineColorMore"), QStringLiteral("More Colors..."))
        .Icon(0xF0E0C /* palette-outline */)
        .In(M::LinePalette, 210)
        .En(fontOrLine)
        .Ex([this] { ChoosePaletteColor(TmtPalette::Line); });
    Add(L::Window, QStringLiteral("miFillColorTransparent"), QStringLiteral("Transparent"))
        .Icon(0xF013A /* checkerboard */)
        .In(M::FillPalette, 10)
        .En(A::TopicsOnView)
        .Ex([this] {
            // Stores the marker for no colour; ApplyPaletteColor and ChoosePaletteColor both test
            // for it before they convert the value.
            SetPaletteColor(TmtPalette::Fill, PaletteNoColor);
            ApplyPaletteColor(TmtPalette::Fill);
        });
    Add(L::Window, QStringLiteral("miFillColorMore"), QStringLiteral("More Colors..."))
        .Icon(0xF0E0C /* palette-outline */)
        .In(M::FillPalette, 210)
        .En(A::TopicsOnView)
        .Ex([this] { ChoosePaletteColor(TmtPalette::Fill); });
}

// ------------------------------------------------------------------ palettes

void TfrmActions::ApplyPaletteColor(TmtPalette aPalette)
{
    // Applies whatever SetPaletteColor stored last for this palette. The formatter takes the font
    // colour as a TColor, but line and fill colours in the 32-bit form, hence the conversions
    // below.
    const TColor c = PaletteColor(aPalette);
    switch (aPalette) {
    case TmtPalette::Font:
        WindowApp().Format().SetFontColor(c);
        break;
    case TmtPalette::Line:
        WindowApp().Format().SetLineColor(WinColorToColor32(c));
        break;
    case TmtPalette::Fill:
        // The marker has to be caught before the conversion, which would otherwise turn it into
        // some ordinary colour; clNone32 is the formatter's value for an empty fill.
        WindowApp().Format().SetShapeFillColor(c == PaletteNoColor ? clNone32 : WinColorToColor32(c));
        break;
    }
}

void TfrmActions::ChoosePaletteColor(TmtPalette aPalette)
{
    const TColor current = PaletteColor(aPalette);
    // The marker is no colour a dialog could show, so a transparent fill starts the choice at
    // white.
    const QColor start = current == PaletteNoColor ? QColor(Qt::white) : WinColorToQColor(current);
    const QColor chosen = QColorDialog::getColor(start, FHost.Window);
    // A cancelled dialog returns an invalid colour; the stored colour and the selection then stay
    // as they were.
    if (!chosen.isValid())
        return;
    SetPaletteColor(aPalette, QColorToWinColor(chosen));
    ApplyPaletteColor(aPalette);
}

// ------------------------------------------------------------------ exports

void TfrmActions::ExportPicture(const QString& aItem)
{
    // Tested again here although the menu items are enabled only with a map, so a call by another
    // way does nothing without one.
    if (!WindowApp().ActiveMindMap())
        return;
    std::unique_ptr<TmmExporterBase> exporter;
    // The outlined RTF is chosen before the view is tested, so it can be exported from any view,
    // while the picture formats need the mind-map view.
    if (aItem == QLatin1String("miExportRtf")) {
        exporter = std::make_unique<TmmOutlinedRtfExporter>();
    } else {
        // A picture is the map as the mind-map view draws it.
        if (!A::MapView()) {
            ErrAlert(GetLangStr(QStringLiteral("lngSwitchToMMViewToExportImage")));
            return;
        }
        if (aItem == QLatin1String("miExportJpg"))
            exporter = std::make_unique<TmmJpgExporter>();
        else if (aItem == QLatin1String("miExportPng"))
            exporter = std::make_unique<TmmPngExporter>();
        else if (aItem == QLatin1String("miExportGif"))
            exporter = std::make_unique<TmmGifExporter>();
        else
            exporter = std::make_unique<TmmBmpExporter>();
    }
    // The exporter is lent by reference and is destroyed when this method returns, so it must not
    // be kept beyond the call.
    WindowApp().Output().ExportActiveMindMapWith(*exporter);
}

// ------------------------------------------------------------------ inserts

void TfrmActions::InsertForMouseNearTopic(TmmTopicSide aSide, bool aAsk)
{
    // While a text is being edited the insert is refused, as it is without an active map.
    if (!WindowApp().ActiveMindMap() || A::Editing())
        return;
    WindowApp().Edits().InsertSubTopicBaseOnMouseNearTopic(false, aSide, aAsk, false);
}

void TfrmActions::InsertAtMouse(bool aFloatingText)
{
    // Each step may yield null: another kind of view is active, the view is not a TfrmMMView, or
    // it has no current tool. In all these cases nothing is inserted.
    TfrmMMView* view = A::MapView() ? ActiveMapViewForm() : nullptr;
    TmtDrawingTool* tool = view ? view->CurrentTool() : nullptr;
    if (!tool)
        return;
    // The place is where the right button was released, as the tool recorded it, and not where the
    // mouse is now: by the time a menu item is picked the pointer has moved on.
    const TFloatPoint p = tool->RightBtnUpPointF();
    if (aFloatingText)
        WindowApp().Edits().InsertNewFloatingText(p.X, p.Y);
    else
        WindowApp().Edits().InsertNewFloatingTopic(p.X, p.Y, QString());
}

void TfrmActions::TopicImageFromFile()
{
    // An empty name means the dialog was cancelled, which ends the command without a message.
    const QString file
        = UiService().GetOpenFileName(GetLangStr(QStringLiteral("s_ActionsForm_ImageFromFile")),
            TmtAppPaths::GetUserDocFolder(false), PictureFilter());
    if (file.isEmpty())
        return;
    TmmTopicImage image;
    // The file test comes first, so a folder or a name that no longer exists never reaches the
    // loader; both failures give the same message with the path.
    if (!QFileInfo(file).isFile() || !image.LoadFromFile(file)) {
        mtHelper->MsgBoxErr(GetLangStrFmt(QStringLiteral("s_ActionsForm_ErrorReading"), { file }));
        return;
    }
    // Reading and adding can fail separately, and a picture that was read but not taken by the
    // topic gets a message of its own.
    if (!WindowApp().Icons().AddImageToTopic(&image))
        mtHelper->MsgBoxErr(GetLangStr(QStringLiteral("s_ActionsForm_ErrAddImgToTopic")));
}

void TfrmActions::InsertDateTime()
{
    // An empty text ends the command here. Otherwise the text goes to the first place that takes
    // it: the focused editor, or else the caption of the one selected topic.
    const QString text = SelectDateTimeFormat(FHost.Window);
    if (text.isEmpty())
        return;
    IAppMainForm* main = WindowApp().Services().MainForm;
    if (main && main->InsertTextIntoFocusedEditor(text))
        return;
    // No editor has the focus: the text goes to the end of the selected
    // topic's caption, in the caption editor, where Enter keeps it.
    IMMView* view = WindowApp().ActiveMindMapView();
    // With no topic or several selected there is no single caption to extend, so the text is
    // dropped.
    if (!view || !WindowApp().IsSingleTopicSelectedOnMindMapView())
        return;
    // The caption editor has to be opened before it can be asked for; it is still tested for null,
    // since opening may not have produced one.
    view->EditSelectedTopicCaption();
    if (ImtEditControl* editor = view->TopicCaptionEditor()) {
        // The caret is put behind the last character so that the replacement adds text and
        // overwrites none. A caption "Plan" and the text "12:30" give "Plan 12:30"; an empty
        // caption gets the text without the leading space.
        const int end = int(editor->GetText().size());
        editor->SetSelection(end, 0);
        editor->ReplaceSelection(end > 0 ? QLatin1Char(' ') + text : text);
    }
}
