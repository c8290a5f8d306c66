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
#include "model/TMindMap.h"
#include "model/TmmTopic.h"
#include "model/mmTopicImageU.h"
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

TfrmMMView* ActiveMapViewForm() { return dynamic_cast<TfrmMMView*>(WindowApp().ActiveMindMapView()); }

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
    QStringList masks;
    for (const QByteArray& f : QImageReader::supportedImageFormats())
        masks << QStringLiteral("*.") + QString::fromLatin1(f);
    return QStringLiteral("%1 (%2);;%3 (*)")
        .arg(GetLangStr(QStringLiteral("s_ActionsForm_PictureFiles")), masks.join(QLatin1Char(' ')),
            GetLangStr(QStringLiteral("lngAllFiles")));
}

} // namespace

void TfrmActions::AddWindowList()
{
    using L = TmtActionList;
    const auto topicsOnMapView = [] { return A::MapView() && A::TopicsOnView(); };
    const std::pair<const char*, std::pair<const char*, TmmShapeFrameType>> frames[] = {
        { "actShapeNoFrame", { "No Frame", sftNoFrame } },
        { "actShapeUnderline", { "Under Line", sftUnderLine } },
        { "actShapeRectangle", { "Rectangle", sftRect } },
        { "actShapeRoundedRect", { "Rounded Rectangle", sftRoundedRect } },
        { "actShapeEllipse", { "Ellipse", sftEllipse } },
        { "actShapeRound", { "Round", sftRound } },
    };
    for (const auto& [name, f] : frames) {
        const TmmShapeFrameType type = f.second;
        Add(L::Window, QString::fromLatin1(name), QString::fromLatin1(f.first))
            .En(topicsOnMapView)
            .Ex([type] { WindowApp().Format().SetTopicFrame(type); });
    }
    const std::pair<const char*, std::pair<const char*, TmmParentLinkType>> links[] = {
        { "actLinkStraightLine", { "Straight Line", mslStraight } },
        { "actLinkCurvedLine", { "Curved Line", mslCurve } },
        { "actAngledLine", { "Angled Line", mslAngled } },
        { "act90AngledLine", { "90\u00B0 Angled Line", msl90Angled } },
        { "actStraightTaper", { "Straight Taper", mslStraightTapered } },
        { "actCurvedTaper", { "Curved Taper", mslCurveTapered } },
    };
    for (const auto& [name, l] : links) {
        const TmmParentLinkType type = l.second;
        Add(L::Window, QString::fromLatin1(name), QString::fromUtf8(l.first)).En(topicsOnMapView).Ex([type] {
            WindowApp().Format().SetTopicChildLinkType(type);
        });
    }
    const char* const arrows[] = { "No arrow", "Arrow at end", "Arrow at beginning", "Two end arrows" };
    for (int i = 0; i < 4; ++i)
        Add(L::Window, QStringLiteral("miArrowStyle%1").arg(i), QString::fromLatin1(arrows[i]))
            .En(A::Relation)
            .Ex([i] { WindowApp().Format().SetExtraLinkArrowStyle(i); });

    // The Export menu's pictures and outlined RTF.
    const std::pair<const char*, const char*> exports[] = {
        { "miExportJpg", "Jpeg Image (*.jpg)" },
        { "miExportPng", "PNG - Portable Network Graphic Image (*.png)" },
        { "miExportGif", "GIF Image (*.gif)" },
        { "miExportBmp", "Bitmap Image (*.Bmp)" },
        { "miExportRtf", "MS Word Compatible RTF Format (*.rtf)" },
    };
    for (const auto& [name, caption] : exports) {
        const QString id = QString::fromLatin1(name);
        Add(L::Window, id, QString::fromLatin1(caption)).En(A::HasMap).Ex([this, id] { ExportPicture(id); });
    }

    // The Zoom menu: the last three characters of the name are the percentage.
    for (const char* z : { "025", "050", "075", "100", "125", "150", "200", "300" }) {
        const QString code = QString::fromLatin1(z);
        Add(L::Window, QStringLiteral("miZoom") + code, QString::number(code.toInt()) + QLatin1Char('%'))
            .En(A::MapView)
            .Ex([this, code] {
                WindowApp().Views().SetActiveViewZoom(code);
                if (FHost.UpdateZoomTexts)
                    FHost.UpdateZoomTexts();
            });
    }

    // Tabs: Ctrl+Tab and Ctrl+Shift+Tab wrap at the ends.
    const auto moreTabs = [] {
        IAppMainForm* main = WindowApp().Services().MainForm;
        return main && main->GetTabCount() > 1;
    };
    const auto stepTab = [](int aStep) {
        IAppMainForm* main = WindowApp().Services().MainForm;
        if (const int n = main ? main->GetTabCount() : 0; n > 1)
            main->SetActiveTabIndex((main->GetActiveTabIndex() + aStep + n) % n);
    };
    Add(L::Window, QStringLiteral("actNextTab"), QStringLiteral("Next Map"),
        { QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown) })
        .En(moreTabs)
        .Ex([stepTab] { stepTab(1); });
    Add(L::Window, QStringLiteral("actPrevTab"), QStringLiteral("Previous Map"),
        { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp) })
        .En(moreTabs)
        .Ex([stepTab] { stepTab(-1); });
    Add(L::Window, QStringLiteral("actRestoreMainForm"), QStringLiteral("&Restore")).Ex([this] {
        if (FHost.RestoreMainForm)
            FHost.RestoreMainForm();
    });
    Add(L::Window, QStringLiteral("miHelpTranslate"), QStringLiteral("Help to translate...")).Ex([] {
        mtHelper->MsgBox(
            GetLangStrFmt(QStringLiteral("s_MainForm_HelpTranslate"), { TmtAppPaths::GetSupportEmail() }));
    });

    // The palettes' fixed items.
    const auto fontOrLine = [] { return A::TopicsOnView() || A::Relation(); };
    Add(L::Window, QStringLiteral("miFontColorDefault"), QStringLiteral("Default")).En(fontOrLine).Ex([this] {
        SetPaletteColor(TmtPalette::Font, clWindowText);
        ApplyPaletteColor(TmtPalette::Font);
    });
    Add(L::Window, QStringLiteral("miFontColorMore"), QStringLiteral("More Colors..."))
        .En(fontOrLine)
        .Ex([this] { ChoosePaletteColor(TmtPalette::Font); });
    Add(L::Window, QStringLiteral("miLineColorDefault"), QStringLiteral("Default")).En(fontOrLine).Ex([this] {
        SetPaletteColor(TmtPalette::Line, clBlack);
        ApplyPaletteColor(TmtPalette::Line);
    });
    Add(L::Window, QStringLiteral("miLineColorMore"), QStringLiteral("More Colors..."))
        .En(fontOrLine)
        .Ex([this] { ChoosePaletteColor(TmtPalette::Line); });
    Add(L::Window, QStringLiteral("miFillColorTransparent"), QStringLiteral("Transparent"))
        .En(A::TopicsOnView)
        .Ex([this] {
            SetPaletteColor(TmtPalette::Fill, PaletteNoColor);
            ApplyPaletteColor(TmtPalette::Fill);
        });
    Add(L::Window, QStringLiteral("miFillColorMore"), QStringLiteral("More Colors..."))
        .En(A::TopicsOnView)
        .Ex([this] { ChoosePaletteColor(TmtPalette::Fill); });
}

// ------------------------------------------------------------------ palettes

void TfrmActions::ApplyPaletteColor(TmtPalette aPalette)
{
    const TColor c = PaletteColor(aPalette);
    switch (aPalette) {
    case TmtPalette::Font:
        WindowApp().Format().SetFontColor(c);
        break;
    case TmtPalette::Line:
        WindowApp().Format().SetLineColor(WinColorToColor32(c));
        break;
    case TmtPalette::Fill:
        WindowApp().Format().SetShapeFillColor(c == PaletteNoColor ? clNone32 : WinColorToColor32(c));
        break;
    }
}

void TfrmActions::ChoosePaletteColor(TmtPalette aPalette)
{
    const TColor current = PaletteColor(aPalette);
    const QColor start = current == PaletteNoColor ? QColor(Qt::white) : WinColorToQColor(current);
    const QColor chosen = QColorDialog::getColor(start, FHost.Window);
    if (!chosen.isValid())
        return;
    SetPaletteColor(aPalette, QColorToWinColor(chosen));
    ApplyPaletteColor(aPalette);
}

// ------------------------------------------------------------------ exports

void TfrmActions::ExportPicture(const QString& aItem)
{
    if (!WindowApp().ActiveMindMap())
        return;
    std::unique_ptr<TmmExporterBase> exporter;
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
    WindowApp().Output().ExportActiveMindMapWith(*exporter);
}

// ------------------------------------------------------------------ inserts

void TfrmActions::InsertForMouseNearTopic(TmmTopicSide aSide, bool aAsk)
{
    if (!WindowApp().ActiveMindMap() || A::Editing())
        return;
    WindowApp().Edits().InsertSubTopicBaseOnMouseNearTopic(false, aSide, aAsk, false);
}

void TfrmActions::InsertAtMouse(bool aFloatingText)
{
    TfrmMMView* view = A::MapView() ? ActiveMapViewForm() : nullptr;
    TmtDrawingTool* tool = view ? view->CurrentTool() : nullptr;
    if (!tool)
        return;
    const TFloatPoint p = tool->RightBtnUpPointF();
    if (aFloatingText)
        WindowApp().Edits().InsertNewFloatingText(p.X, p.Y);
    else
        WindowApp().Edits().InsertNewFloatingTopic(p.X, p.Y, QString());
}

void TfrmActions::TopicImageFromFile()
{
    const QString file
        = UiService().GetOpenFileName(GetLangStr(QStringLiteral("s_ActionsForm_ImageFromFile")),
            TmtAppPaths::GetUserDocFolder(false), PictureFilter());
    if (file.isEmpty())
        return;
    TmmTopicImage image;
    if (!QFileInfo(file).isFile() || !image.LoadFromFile(file)) {
        mtHelper->MsgBoxErr(GetLangStrFmt(QStringLiteral("s_ActionsForm_ErrorReading"), { file }));
        return;
    }
    if (!WindowApp().Icons().AddImageToTopic(&image))
        mtHelper->MsgBoxErr(GetLangStr(QStringLiteral("s_ActionsForm_ErrAddImgToTopic")));
}

void TfrmActions::InsertDateTime()
{
    const QString text = SelectDateTimeFormat(FHost.Window);
    if (text.isEmpty())
        return;
    IAppMainForm* main = WindowApp().Services().MainForm;
    if (main && main->InsertTextIntoFocusedEditor(text))
        return;
    // No editor has the focus: the text goes to the end of the selected
    // topic's caption, in the caption editor, where Enter keeps it.
    IMMView* view = WindowApp().ActiveMindMapView();
    if (!view || !WindowApp().IsSingleTopicSelectedOnMindMapView())
        return;
    view->EditSelectedTopicCaption();
    if (ImtEditControl* editor = view->TopicCaptionEditor()) {
        const int end = int(editor->GetText().size());
        editor->SetSelection(end, 0);
        editor->ReplaceSelection(end > 0 ? QLatin1Char(' ') + text : text);
    }
}
