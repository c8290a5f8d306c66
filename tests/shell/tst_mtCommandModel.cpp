// The command model on the real shell. Every action of the command table on
// a small map: its enabled state with nothing selected, with a topic selected
// and with a relationship line selected, and, for every action enabled in one
// of them, that running it changes something a person sees (the map, the
// selection, a dialog, a panel, a file, a launch, the clipboard, the window)
// and, when it adds an undoable step, that one Ctrl+Z takes it back. Modal
// dialogs are answered by a timer that cancels whatever modal window is
// active. The services the lower layers call through are all registered by
// the shell. Real keys and mouse: Space, F2 on a relationship line, a right
// click on empty canvas, Esc and Delete, Export > PNG, View > Language.

#include "BrcShellHost.h"

#include "kz/widgets/mtDockablePanel.h"

#include "BrcModalWatch.h"

#include "common/MyUtilsGeo.h"
#include "common/mtAppPathsU.h"
#include "common/mtAppServicesU.h"
#include "controller/mtAppDocsU.h"
#include "controller/mtAppEditsU.h"
#include "controller/mtAppFormatU.h"
#include "controller/mtAppIconsU.h"
#include "kz/KzShellLauncherU.h"
#include "kz/widgets/KzNotificationWindowHelper.h"
#include "model/commands/mmExtraLinkCommandsU.h"
#include "model/commands/mmTopicAttrCommandsU.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/glyphs/mmGlyphKind.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/mmHyperlinkU.h"
#include "model/topic/mmTopicImageU.h"
#include "model/types/mmIconU.h"
#include "model/types/mtFont.h"
#include "shell/chrome/mtMainMenusU.h"
#include "shell/globals/GlobalDM.h"
#include "shell/mtLanguageU.h"
#include "shell/mtShellDialogsU.h"
#include "view/base/mtViewHooksU.h"

#include <QClipboard>
#include <QDateTime>
#include <QDialog>
#include <QDirIterator>
#include <QDockWidget>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <functional>

using namespace ShellTest;

namespace {

TmtApp& App() { return TmtApp::Instance(); }

struct TRow {
    const char* Name;
    bool None; // enabled with the map open and nothing selected
    bool Topic; // with the main topic "B" selected
    bool Line; // with the relationship line selected
    const char* Idle = nullptr; // enabled and, as the program is meant to, changing nothing: why
};

// clang-format off
const TRow kRows[] = {
    // Help.
    { "actHelpContents", true, true, true },
    { "actHelpIntro", true, true, true },
    { "actHelpOnlineQuickStart", false, false, false },
    { "actHelpAbout", true, true, true },
    { "actHelpTutorial", true, true, true },
    { "actHelpOnlineHelp", false, false, false },
    { "actHelpFeedback", true, true, true },
    { "actHelpCheckUpdate", true, true, true },
    { "actHelpUpdaterProxySettings", true, true, true, "hidden; its handler does nothing" },
    { "actHelpTellFriend", true, true, true },
    { "actHelpWebsite", true, true, true },
    { "actHelpSubscribeNewsLetter", true, true, true },
    // Edit (the clipboard holds a line of text).
    { "actEditText", false, true, true },
    { "actEditUndo", false, false, false },
    { "actEditRedo", false, false, false },
    { "actEditCut", false, true, false },
    { "actEditCopy", false, true, false },
    { "actEditPaste", false, true, false },
    { "actEditPasteAsText", false, true, false },
    { "actEditPasteAsImage", false, false, false },
    { "actEditPasteAsHyperlink", false, true, false },
    { "actEditPasteAsAttach", false, false, false },
    { "actEditPasteAsNotes", false, true, false },
    { "actEditSelectAll", true, true, true },
    { "actEditFilter", true, true, true },
    { "actEditFind", true, true, true },
    { "actEditFindNext", true, true, true },
    { "actEditDeleteSelected", false, true, true },
    // View.
    { "actViewZoomIn", true, true, true },
    { "actViewZoomOut", true, true, true },
    { "actBrowseBack", false, false, false },
    { "actBrowseForward", false, false, false },
    { "actViewSaveDesktop", true, true, true },
    { "actViewDeleteDesktop", true, true, true },
    { "actViewToggleLeftSidebars", true, true, true },
    { "actViewToggleRightSidebars", true, true, true },
    { "actViewToggleFullScreen", true, true, true },
    { "actViewShowPanBtn", true, true, true },
    { "actViewSetFloatingAddRemoveBtnsSize", false, false, false },
    { "actViewShowFloatingAddRemoveBtns", true, true, true },
    { "actViewHomemap", true, true, true },
    { "actViewWelcomePage", true, true, true },
    { "actViewShowTaskRelationInMap", false, false, false },
    { "actViewShowTaskInfoInMap", true, true, true, "its handler is empty" },
    { "actShowProjectFolder", true, true, true },
    // Insert.
    { "actInsertSubTopic", true, true, true },
    { "actInsertSubtopicForMouseNearTopic", true, true, true },
    { "actInsertRightSubtopicForMouseNearTopic", true, true, true },
    { "actInsertLeftSubtopicForMouseNearTopic", true, true, true },
    { "actInsertMultiSubTopics", false, true, false },
    { "actInsertTopicBefore", false, true, false },
    { "actInsertTopicAfter", false, true, false },
    { "actInsertParentTopic", false, true, false },
    { "actInsertFloatingText", true, false, false },
    { "actInsert_StartInsertFloatingText", true, true, true },
    { "actInsert_StartInsertFloatTopic", true, true, true },
    { "actInsertFloatTopic", true, false, false },
    { "actInsertAnnotation", false, false, false },
    { "actInsertRelationStraight", true, true, true },
    { "actInsertRelation", true, true, true },
    { "actInsertBoundary", false, false, false },
    { "actInsertLinkedMap", false, true, false },
    { "actInsertSaveSubtopicsAsLinkMap", false, false, false },
    { "actInsertSubtopicsFromLinkedMap", false, false, false },
    { "actInsertTask", false, false, false },
    { "actInsertTaskForMouseNearTopic", false, false, false },
    { "actInsertRightTaskForMouseNearTopic", false, false, false },
    { "actInsertLeftTaskForMouseNearTopic", false, false, false },
    { "actInsertResource", false, false, false },
    { "actInsertResourceForMouseNearTopic", false, false, false },
    { "actInsertLeftResourceForMouseNearTopic", false, false, false },
    { "actInsertRightResourceForMouseNearTopic", false, false, false },
    // Topic ("B" has notes, a hyperlink, a flag and a picture).
    { "actTopicIconGroups", false, true, false },
    { "actTopicClearIcons", false, true, false },
    { "actTopicDeleteSelectedIcon", false, true, false },
    { "actTopicNotes", false, true, false },
    { "actTopicClearNotes", false, true, false },
    { "actTopicImgFromLib", true, true, true },
    { "actTopicImgFromFile", false, true, false },
    { "actTopicClearImage", false, true, false },
    { "actTopicResetImgSize", false, true, false },
    { "actTopicDrawImage", false, true, false },
    { "actTopicAttachment", false, true, false },
    { "actTopicShowAttachments", false, false, false },
    { "actTopicHyperlink", false, true, false },
    { "actTopicOpenDefaultLink", false, true, false },
    { "actTopicShowHyperlinks", false, true, false },
    { "actTopicTaskInfo", true, true, true, "the task information sidebar does not exist" },
    { "actTopicResource", false, false, false },
    { "actTopicOthers", false, false, false },
    { "actTopicEmailRes", true, true, true, "hidden; no topic is a resource" },
    // Format.
    { "actFormatNumbering", false, true, false },
    { "actTextLeftAlign", false, false, false },
    { "actTextCenterAlign", false, false, false },
    { "actTextRightAlign", false, false, false },
    { "actFormatFillColor", false, true, false },
    { "actFormatLineColor", false, true, true },
    { "actFormatFontColor", false, true, true },
    { "actFormatPainter", false, false, false },
    { "actFormatBold", false, true, true },
    { "actFormatItalic", false, true, false },
    { "actFormatUnderline", false, true, false },
    { "actFormatStrike", false, true, false },
    { "actFormatMapProperties", true, true, true },
    { "actFormatAlignVertically", false, true, false },
    { "actFormatCenterMap", true, true, true },
    { "actFormatResetTopicsPositions", true, true, true },
    { "actFormatArrowStyles", false, false, true, "no handler: the submenu's items set the style" },
    { "actFormatReversChildOrder", false, true, false },
    { "actFormatShowHintForTopicFormatToolbar", true, true, true },
    // Tool.
    { "actToolCheckSpell", true, true, true },
    { "actToolCustomize", true, true, true },
    { "actToolOptions", true, true, true },
    { "actToolSetTopicRelationStyle", true, true, true },
    { "actToolMouseTool", true, true, true },
    { "actToolHandTool", true, true, true },
    // File.
    { "actFileNewBlankProject", false, false, false },
    { "actFileNewBlank", true, true, true },
    { "actFileNewFromTemp", false, false, false },
    { "actFileOpen", true, true, true },
    { "actFileSave", true, true, true },
    { "actFileSaveAs", true, true, true },
    { "actFileSaveAll", true, true, true },
    { "actFileClose", true, true, true },
    { "actFileCloseAll", true, true, true },
    { "actFilePreview", true, true, true, "hidden; no handler" },
    { "actFilePrint", true, true, true },
    { "actFileEmail", true, true, true },
    { "actFilePackEmail", true, true, true },
    { "actFileSecurity", false, false, false },
    { "actFileProperties", false, false, false },
    { "actFileExit", true, true, true },
    { "actFileImportText", true, true, true },
    { "actFileLocateInExplorer", true, true, true },
    { "actFileCopyPath", true, true, true },
    // Navigate.
    { "actFoldingShowLevel1", true, true, true },
    { "actFoldingShowLevel2", true, true, true },
    { "actFoldingShowLevel3", true, true, true },
    { "actFoldingShowAllLevel", true, true, true },
    { "actFoldingToggle", true, true, true },
    { "actNavGotoCentralTopic", true, true, true },
    { "actNavGotoLastTopic", true, true, true },
    { "actNavShowLevel1BaseOnSelected", false, true, false },
    { "actNavShowLevel2BaseOnSelected", false, true, false },
    { "actNavShowLevel3BaseOnSelected", false, true, false },
    { "actNavShowAllLevelBaseOnSelected", false, true, false },
    { "actNavToggleExpandingBaseOnSelected", false, true, false },
    { "actNavFocusMap", true, true, true },
    // Exporter.
    { "actExportPPT", true, true, true },
    { "actExportXls", true, true, true },
    { "actExportOdt", true, true, true },
    { "actExportOds", true, true, true },
    { "actExportDoc", true, true, true },
    { "actExportHtml", true, true, true },
    { "actExportPDF", true, true, true },
    { "actExportTxt", true, true, true },
    // Picture alignment.
    { "actImgLeft", false, true, false },
    { "actImgRight", false, true, false },
    { "actImgTop", false, true, false },
    { "actImgBottom", false, true, false, "hidden; its handler does nothing" },
    // New.
    { "actDocEditor", true, true, true },
    { "actDocProperties", false, true, false },
    { "actExportToSimpleHtml", true, true, true },
    { "actExportToRtf", true, true, true },
    { "actExportToPlainText", true, true, true },
    { "actExportToMarkdown", true, true, true },
    { "actExportToWordDocx", true, true, true },
    { "actBackup", true, true, true },
    { "actLocateBackupArchive", true, true, true },
    { "actExportToPdf", true, true, true },
    { "actAbsPathsRel", true, true, true },
    { "actMindMapView", true, true, true },
    { "actOutlineView", true, true, true },
    { "actMoveUpSelected", false, true, false },
    { "actMoveDownSelected", false, true, false },
    { "actInsertDateTime", false, true, false },
    { "actSplitAndImportWordDocOutline", true, true, true },
    { "actTags", true, true, true },
    // Window: frame types and branch lines on the topics of the map view.
    { "actShapeNoFrame", false, true, false },
    { "actShapeUnderline", false, true, false },
    { "actShapeRectangle", false, true, false },
    { "actShapeRoundedRect", false, true, false },
    { "actShapeEllipse", false, true, false },
    { "actShapeRound", false, true, false },
    { "actLinkStraightLine", false, true, false },
    { "actLinkCurvedLine", false, true, false },
    { "actAngledLine", false, true, false },
    { "act90AngledLine", false, true, false },
    { "actStraightTaper", false, true, false },
    { "actCurvedTaper", false, true, false },
    // Arrow styles of the relationship line.
    { "miArrowStyle0", false, false, true },
    { "miArrowStyle1", false, false, true },
    { "miArrowStyle2", false, false, true },
    { "miArrowStyle3", false, false, true },
    // Export menu, Zoom menu, tabs, tray, translation, palettes.
    { "miExportJpg", true, true, true },
    { "miExportPng", true, true, true },
    { "miExportGif", true, true, true },
    { "miExportBmp", true, true, true },
    { "miExportRtf", true, true, true },
    { "miZoom025", true, true, true },
    { "miZoom050", true, true, true },
    { "miZoom075", true, true, true },
    { "miZoom100", true, true, true },
    { "miZoom125", true, true, true },
    { "miZoom150", true, true, true },
    { "miZoom200", true, true, true },
    { "miZoom300", true, true, true },
    { "actNextTab", false, false, false },
    { "actPrevTab", false, false, false },
    { "actRestoreMainForm", true, true, true },
    { "miHelpTranslate", true, true, true },
    { "miFontColorDefault", false, true, true },
    { "miFontColorMore", false, true, true },
    { "miLineColorDefault", false, true, true },
    { "miLineColorMore", false, true, true },
    { "miFillColorTransparent", false, true, false },
    { "miFillColorMore", false, true, false },
};
// clang-format on

QString Num(double aValue) { return QString::number(aValue, 'f', 2); }

QString Shot(const QString& aName) { return BrcTest::ShotPath(aName); }

} // namespace

class TestCommandModel : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QString FFixture;
    TModalAnswerer* FModals = nullptr;
    TKzRecordingShellLauncher FLauncher;
    std::unique_ptr<TKzShellLauncherGuard> FLauncherGuard;
    QHash<QString, QList<bool>> FStates; // name -> enabled with none, topic, line
    // The shell the table's rows share (started again after a command that ends it).
    std::unique_ptr<TShellHost> FShared;
    TShellHost& Shared()
    {
        // A test with a shell of its own unregisters its services when it
        // ends: the shared shell is then no longer the program's, and a new
        // one takes its place.
        if (FShared
            && ((!FShared->Main->isVisible() && FShared->Main->GetTabCount() == 0)
                || App().Services().Actions != static_cast<IAppActions*>(FShared->Actions)))
            FShared.reset();
        if (!FShared)
            FShared = std::make_unique<TShellHost>();
        return *FShared;
    }

    QString Path(const QString& aName) const { return FDir.filePath(aName); }

    static TmmTopic* Find(TMindMap* aMap, const QString& aCaption)
    {
        for (qsizetype i = 0; i < aMap->GetGlyphList()->Count(); ++i)
            if (TmmTopic* t = GlyphAsTopic(aMap->GetGlyphList()->Items(i)); t && Caption(t) == aCaption)
                return t;
        return nullptr;
    }
    static TmmExtraLink* Line(TMindMap* aMap)
    {
        for (qsizetype i = 0; i < aMap->GetGlyphList()->Count(); ++i)
            if (auto* l = dynamic_cast<TmmExtraLink*>(aMap->GetGlyphList()->Items(i)))
                return l;
        return nullptr;
    }
    static void Select(TMindMap* aMap, TmtGlyph* aGlyph)
    {
        TmtUpdateScope scope(aMap);
        if (aGlyph)
            aMap->SelectSingleGlyph(aGlyph);
        else
            aMap->ClearSelection();
    }

    // The map as a person reads it: topics with what they show, the
    // relationship line, the selection and the undo history.
    static QString MapState(TMindMap* aMap)
    {
        if (!aMap)
            return QStringLiteral("<no map>");
        QStringList lines;
        for (qsizetype i = 0; i < aMap->GetGlyphList()->Count(); ++i) {
            TmtGlyph* g = aMap->GetGlyphList()->Items(i);
            if (TmmTopic* t = GlyphAsTopic(g)) {
                const TFloatRect r = t->GetRectF();
                lines << QStringLiteral("%1 parent=%2 exp=%3 frame=%4 link=%5 font=%6/%7/%8 fill=%9 line=%10 "
                                        "img=%11 align=%12 notes=%13 links=%14 icons=%15 at=%16,%17 vis=%18")
                             .arg(Caption(t), Caption(t->GetParentTopic()))
                             .arg(t->GetIsExpanded())
                             .arg(int(t->GetFrameType()))
                             .arg(int(t->GetChildLinkType()))
                             .arg(int(t->GetFont()->GetStyle()))
                             .arg(t->GetFont()->GetColor())
                             .arg(t->GetFont()->GetSize())
                             .arg(t->GetBgColor())
                             .arg(t->GetFrameColor())
                             .arg(t->HasImage() ? Num(t->GetImageWidth()) : QStringLiteral("-"))
                             .arg(int(t->GetTextImgAlign()))
                             .arg(t->GetExtraNotesText())
                             .arg(t->GetHyperlinkList() ? t->GetHyperlinkList()->Count() : 0)
                             .arg(t->GetIcons() ? t->GetIcons()->Count() : 0)
                             .arg(Num(r.Left), Num(r.Top))
                             .arg(t->GetIsVisible());
            } else if (auto* l = dynamic_cast<TmmExtraLink*>(g)) {
                lines << QStringLiteral("line %1 caps=%2/%3 colour=%4 font=%5")
                             .arg(l->GetCaption())
                             .arg(int(l->GetStartCap()))
                             .arg(int(l->GetEndCap()))
                             .arg(l->GetColor())
                             .arg(int(l->GetFont()->GetStyle()));
            }
        }
        lines.sort();
        QStringList selected;
        for (qsizetype i = 0; i < aMap->GetSelectedGlyphs()->Count(); ++i) {
            TmtGlyph* g = aMap->GetSelectedGlyphs()->Items(i);
            selected << (GlyphAsTopic(g) ? Caption(GlyphAsTopic(g)) : QStringLiteral("line"));
        }
        lines << QStringLiteral("selected=") + selected.join(QLatin1Char(','));
        lines << QStringLiteral("undo=%1 redo=%2 dirty=%3")
                     .arg(aMap->GetExecutedCommands()->Count())
                     .arg(aMap->GetReversedCommands()->Count())
                     .arg(aMap->GetIsDirty());
        return lines.join(QLatin1Char('\n'));
    }

    // Everything a person could notice, one line per item.
    QStringList Observe(TShellHost& h) const
    {
        QStringList o;
        o << QStringLiteral("tabs=%1 active=%2 title=%3")
                 .arg(h.Main->GetTabCount())
                 .arg(h.Main->GetActiveTabIndex())
                 .arg(h.Main->windowTitle());
        o << MapState(h.Map());
        if (TfrmMMViewCntr* c = h.Cntr())
            o << QStringLiteral("outline=%1 find=%2 doc=%3")
                     .arg(c->IsOutlineViewActive())
                     .arg(c->IsSearchingMap())
                     .arg(c->IsDocEditorVisible());
        if (TfrmMMView* v = h.View())
            o << QStringLiteral("zoom=%1 tool=%2").arg(Num(v->GetZoomRate())).arg(int(v->CurrentToolKind()));
        o << QStringLiteral("startpage=%1").arg(h.Main->WelcomePageVisible());
        o << QStringLiteral("window visible=%1 minimized=%2 full=%3")
                 .arg(h.Main->isVisible())
                 .arg(h.Main->isMinimized())
                 .arg(h.Main->FullScreen());
        QStringList docks;
        for (QDockWidget* d : h.Main->findChildren<QDockWidget*>())
            if (d->isVisible()) {
                // A panel shown minimised or maximised differs.
                const auto* panel = qobject_cast<TmtDockablePanel*>(d);
                docks << d->objectName()
                        + (panel ? QStringLiteral(":%1").arg(int(panel->PanelState())) : QString());
            }
        docks.sort();
        o << QStringLiteral("docks=") + docks.join(QLatin1Char(','));
        QStringList tops;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != h.Main)
                tops << QString::fromLatin1(w->metaObject()->className());
        tops.sort();
        o << QStringLiteral("windows=") + tops.join(QLatin1Char(','));
        o << QStringLiteral("modals=") + FModals->Seen.join(QLatin1Char(';'));
        o << QStringLiteral("messages=%1 files=%2 inputs=%3 toasts=%4")
                 .arg(h.Ui.Messages.size())
                 .arg(h.Ui.FileDialogTitles.size())
                 .arg(h.Ui.InputPrompts.size())
                 .arg(h.Ui.Toasts.size());
        o << QStringLiteral("launched=%1/%2/%3")
                 .arg(FLauncher.OpenedUrls.size())
                 .arg(FLauncher.Started.size())
                 .arg(FLauncher.DBusCalls.size());
        const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
        o << QStringLiteral("clipboard=")
                + (clip ? clip->formats().join(QLatin1Char(',')) + QLatin1Char('|')
                            + QGuiApplication::clipboard()->text()
                        : QString());
        QStringList files;
        QDirIterator it(FDir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            files << it.fileName() + QLatin1Char('@')
                    + QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch());
        }
        files.sort();
        o << QStringLiteral("dir=") + files.join(QLatin1Char(','));
        const TmmAppSetting& s = GetAppSetting();
        o << QStringLiteral("settings floating=%1 pan=%2 lang=%3")
                 .arg(s.ShowSmallFloatingButtons)
                 .arg(s.ShowPanButton)
                 .arg(TmtAppPaths::GetUILanguageId());
        o << QStringLiteral("palettes=%1/%2/%3")
                 .arg(h.Actions->PaletteColor(TmtPalette::Font))
                 .arg(h.Actions->PaletteColor(TmtPalette::Line))
                 .arg(h.Actions->PaletteColor(TmtPalette::Fill));
        QWidget* focus = QApplication::focusWidget();
        o << QStringLiteral("focus=")
                + (focus ? QString::fromLatin1(focus->metaObject()->className()) : QString());
        return o;
    }

    // The fixture map opened afresh in the only tab, zoom 80 %, the clipboard
    // holding a line of text; aState 0: nothing selected, 1: "B", 2: the line.
    void Open(TShellHost& h, int aState)
    {
        // What the last command left open goes unsaved.
        h.Ui.MessageAnswers = QList<int>(8, mrNo);
        const bool closed = AppDocs().CloseAllDocuments();
        h.Ui.MessageAnswers.clear();
        QVERIFY(closed);
        h.Main->SetFullScreen(false);
        h.Main->showNormal();
        h.Main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.Main));
        // A fresh copy: the commands that save write into it.
        const QString work = Path(QStringLiteral("map.vbrk"));
        QFile::remove(work);
        QVERIFY(QFile::copy(FFixture, work));
        QVERIFY(App().Docs().LoadDocFromFile(work, false, false));
        TShellHost::Idle();
        TMindMap* map = h.Map();
        QVERIFY(map);
        h.View()->SetZoomRate(0.8f);
        QGuiApplication::clipboard()->setText(QStringLiteral("Pasted line"));
        Select(map,
            aState == 1       ? static_cast<TmtGlyph*>(Find(map, QStringLiteral("B")))
                : aState == 2 ? static_cast<TmtGlyph*>(Line(map))
                              : nullptr);
        h.Canvas()->setFocus();
        TShellHost::Idle();
        h.Actions->UpdateActions();
    }

    // Per action: what makes its work visible in the fixture (run before it).
    std::function<void(TShellHost&)> Prepare(const QString& aName)
    {
        const auto mouseNear = [](const QString& aCaption) {
            return [aCaption](TShellHost& h) {
                TmtUpdateScope scope(h.Map());
                h.Map()->SetMouseNearTopic(Find(h.Map(), aCaption));
            };
        };
        if (aName == QLatin1String("actInsertSubtopicForMouseNearTopic"))
            return mouseNear(QStringLiteral("A"));
        if (aName.endsWith(QLatin1String("SubtopicForMouseNearTopic")))
            return mouseNear(QStringLiteral("Plan"));
        if (aName.startsWith(QLatin1String("actFoldingShow")))
            return [](TShellHost& h) {
                // A real right click on B's folding button, its menu closed again.
                const TFloatRect r = Find(h.Map(), QStringLiteral("B"))->GetFoldingRectF();
                const float z = h.View()->GetZoomRate();
                const QPoint p = h.View()->sbClient()->PageToViewport(
                    QPoint(TmtHelperGeo::CanvasXToScreen((r.Left + r.Right) / 2, z),
                        TmtHelperGeo::CanvasYToScreen((r.Top + r.Bottom) / 2, z)));
                QWidget* viewport = h.View()->sbClient()->viewport();
                QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, p);
                QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, p);
                TShellHost::Idle();
                for (QMenu* m : h.View()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
                    m->close();
            };
        if (aName == QLatin1String("actTopicDeleteSelectedIcon"))
            return [](TShellHost& h) {
                TmtUpdateScope scope(h.Map());
                h.Map()->SetSelectedIconIdxOfSelectedTopic(0);
            };
        if (aName == QLatin1String("actNavGotoLastTopic"))
            return [](TShellHost& h) {
                h.Key(Qt::Key_Insert);
                Select(h.Map(), Find(h.Map(), QStringLiteral("B")));
            };
        if (aName == QLatin1String("actFileSaveAll"))
            return [](TShellHost& h) { h.Key(Qt::Key_Insert); };
        if (aName == QLatin1String("actNavFocusMap"))
            return [](TShellHost& h) {
                // The notes editor has the focus.
                h.Main->ShowNotesPanel(true, true);
                TShellHost::Idle();
                QVERIFY(QApplication::focusWidget() && !h.View()->isAncestorOf(QApplication::focusWidget()));
            };
        if (aName == QLatin1String("actToolMouseTool"))
            return [](TShellHost& h) { h.Actions->ExecuteAction(QStringLiteral("actToolHandTool")); };
        if (aName == QLatin1String("actMindMapView"))
            return [](TShellHost& h) { h.Actions->ExecuteAction(QStringLiteral("actOutlineView")); };
        if (aName == QLatin1String("actRestoreMainForm"))
            return [](TShellHost& h) { h.Main->showMinimized(); };
        if (aName.startsWith(QLatin1String("miArrowStyle")))
            return [aName](TShellHost&) {
                App().Format().SetExtraLinkArrowStyle(aName == QLatin1String("miArrowStyle0") ? 3 : 0);
            };
        if (aName == QLatin1String("actFormatFontColor"))
            return [](TShellHost& h) { h.Actions->SetPaletteColor(TmtPalette::Font, 0x0000FF); };
        if (aName == QLatin1String("miFontColorDefault"))
            return [](TShellHost&) { App().Format().SetFontColor(0x0000FF); };
        if (aName == QLatin1String("actShapeRoundedRect"))
            return [](TShellHost&) { App().Format().SetTopicFrame(sftRect); };
        if (aName == QLatin1String("actImgLeft"))
            return [](TShellHost&) { App().Format().SetTopicTextImgAlign(tiaTextLeft); };
        if (aName == QLatin1String("actMoveUpSelected") || aName == QLatin1String("actMoveDownSelected"))
            return [aName](TShellHost& h) {
                TmmTopic* b = Find(h.Map(), QStringLiteral("B"));
                {
                    TmtUpdateScope scope(h.Map());
                    b->SetIsExpanded(true);
                }
                Select(h.Map(),
                    Find(h.Map(),
                        aName.contains(QLatin1String("Up")) ? QStringLiteral("B2") : QStringLiteral("B1")));
            };
        if (aName == QLatin1String("actFormatAlignVertically"))
            return [](TShellHost& h) {
                // Two floating topics at different places, the second one selected last.
                TMindMap* map = h.Map();
                QVERIFY(App().Edits().InsertNewFloatingTopic(1, 1, QStringLiteral("F1")));
                QVERIFY(App().Edits().InsertNewFloatingTopic(3, 6, QStringLiteral("F2")));
                TmtUpdateScope scope(map);
                map->SelectSingleGlyph(Find(map, QStringLiteral("F1")));
                map->SelectOneMoreGlyph(Find(map, QStringLiteral("F2")));
            };
        if (aName == QLatin1String("actFormatResetTopicsPositions"))
            return [](TShellHost& h) {
                TmmTopic* a = Find(h.Map(), QStringLiteral("A"));
                TmtUpdateScope scope(h.Map());
                a->SetExtraSiblingSpacing(0.5f);
            };
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        GetAppSetting().HomemapFileName = Path(QStringLiteral("Homemap.vbrk"));
        FLauncherGuard = std::make_unique<TKzShellLauncherGuard>(&FLauncher);
        FModals = new TModalAnswerer;
        // The fixture: "Plan" with "A" and "B"; "B" (collapsed) has "B1" and
        // "B2", notes, a hyperlink, a flag and a picture; a line from "A" to "B".
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("A"), QStringLiteral("B") });
        QVERIFY(map);
        TmmTopic* b = Find(map, QStringLiteral("B"));
        for (const char* c : { "B1", "B2" }) {
            Select(map, b);
            QVERIFY(App().Edits().InsertSubTopicBaseOnSelected(false, msUnspecified, false));
            TmtUpdateScope scope(map);
            App().GetLastSelectedTopic()->SetShapeText(QString::fromLatin1(c));
        }
        Select(map, b);
        const QString png = Path(QStringLiteral("pic.png"));
        QImage pic(40, 30, QImage::Format_ARGB32);
        pic.fill(Qt::darkCyan);
        QVERIFY(pic.save(png));
        TmmTopicImage image;
        QVERIFY(image.LoadFromFile(png));
        QVERIFY(App().Icons().AddImageToTopic(&image));
        QVERIFY(App().Icons().SetIconForTopic(
            b, igtFlag, map->GetIconGroups()->FindByGroupType(igtFlag)->Icons().Items(0)->IconName()));
        {
            TmtUpdateScope scope(map);
            b->AddHyperlink(QStringLiteral("https://example.org/b"), QStringLiteral("site"), false);
            b->SetIsExpanded(false);
            const QByteArray rtf("{\\rtf1\\ansi a note}");
            QVERIFY(map->ExecuteCommand(
                std::make_unique<TmmTopicExtraNotesCmd>(b, &rtf, QStringLiteral("a note"))));
            TmmTopic* a = Find(map, QStringLiteral("A"));
            QVERIFY(map->ExecuteCommand(
                std::make_unique<TmmAddExtraLinkCmd>(a, b, QStringLiteral("why"), tdtNone, eltBezier)));
        }
        FFixture = QDir(FDir.path()).filePath(QStringLiteral("fixture/fixture.vbrk"));
        QVERIFY(QDir().mkpath(QFileInfo(FFixture).absolutePath()));
        QVERIFY(App().Docs().SaveToFile(map, FFixture, false));
        QFile::remove(png);

        // The enabled states in the three selections.
        for (int state = 0; state < 3; ++state) {
            Open(h, state);
            for (const TmtActionSpec& s : h.Actions->Specs())
                FStates[s.Name] << h.Actions->IsEnabled(s.Name);
        }
        AppDocs().CloseAllDocuments();
    }

    void cleanupTestCase()
    {
        FShared.reset();
        delete FModals;
        FLauncherGuard.reset();
    }

    void tableHasEveryActionOnce()
    {
        TShellHost h;
        QSet<QString> rows;
        for (const TRow& r : kRows) {
            QVERIFY2(!rows.contains(QString::fromLatin1(r.Name)), r.Name);
            rows.insert(QString::fromLatin1(r.Name));
        }
        QSet<QString> names;
        for (const TmtActionSpec& s : h.Actions->Specs())
            if (!s.Name.startsWith(QLatin1String("actLanguage_")))
                names.insert(s.Name);
        QCOMPARE(names, rows);
        // Twelve lists of the commands of the program, and the window's own.
        const int sizes[] = { 12, 16, 17, 27, 19, 19, 6, 19, 13, 8, 4, 18 };
        for (int i = 0; i < 12; ++i)
            QCOMPARE(h.Actions->Names(static_cast<TmtActionList>(i)).size(), sizes[i]);
    }

    void everyAction_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("none");
        QTest::addColumn<bool>("topic");
        QTest::addColumn<bool>("line");
        QTest::addColumn<QString>("idle");
        for (const TRow& r : kRows)
            QTest::newRow(r.Name) << QString::fromLatin1(r.Name) << r.None << r.Topic << r.Line
                                  << QString::fromLatin1(r.Idle ? r.Idle : "");
    }
    void everyAction()
    {
        QFETCH(QString, name);
        QFETCH(bool, none);
        QFETCH(bool, topic);
        QFETCH(bool, line);
        QFETCH(QString, idle);
        QVERIFY2(FStates.contains(name), "not in the table");
        QCOMPARE(FStates[name].value(0), none);
        QCOMPARE(FStates[name].value(1), topic);
        QCOMPARE(FStates[name].value(2), line);
        if (!none && !topic && !line)
            return;
        // Run it where it is enabled (a topic, else the line, else nothing selected).
        const int state = topic ? 1 : line ? 2 : 0;
        TShellHost& h = Shared();
        Open(h, state);
        if (const auto prepare = Prepare(name)) {
            prepare(h);
            TShellHost::Idle();
            h.Actions->UpdateActions();
        }
        // A toast of an earlier command goes by itself after its time, which
        // may fall within this one: only this command's toasts are seen.
        if (TNotificationWindowHelper::HasInst())
            TNotificationWindowHelper::Inst().CloseAllWindows(false);
        TShellHost::Idle();
        const QStringList before = Observe(h);
        const QString mapBefore = MapState(h.Map());
        const qsizetype undo = h.Map()->GetExecutedCommands()->Count();
        QVERIFY(h.Actions->ExecuteAction(name));
        TShellHost::Idle();
        QTest::qWait(60); // a modal window is answered, a blink starts
        const QStringList after = Observe(h);
        if (!idle.isEmpty()) {
            QCOMPARE(after, before);
            return;
        }
        QVERIFY2(after != before, qPrintable(name + QStringLiteral(" changed nothing visible")));
        // One undoable step: one Ctrl+Z takes the map back.
        TMindMap* map = h.Map();
        if (map && map->GetExecutedCommands()->Count() == undo + 1 && h.Canvas()) {
            h.Canvas()->setFocus();
            h.Key(Qt::Key_Z, Qt::ControlModifier);
            // The topics and the line as they were. The selection, the history,
            // folding and the places the layout gives are view state, which
            // Undo leaves as it is.
            const auto shown = [](const QString& aState) {
                QStringList lines = aState.split(QLatin1Char('\n'));
                lines.removeIf([](const QString& l) {
                    return l.startsWith(QLatin1String("selected=")) || l.startsWith(QLatin1String("undo="));
                });
                for (QString& l : lines) {
                    l.remove(QRegularExpression(QStringLiteral(" exp=\\d")));
                    l.remove(QRegularExpression(QStringLiteral(" at=[-0-9.,]+")));
                    l.remove(QRegularExpression(QStringLiteral(" vis=\\d")));
                }
                return lines;
            };
            const QStringList back = shown(MapState(map));
            const QStringList was = shown(mapBefore);
            for (int i = 0; i < std::max(back.size(), was.size()); ++i)
                QCOMPARE(back.value(i), was.value(i));
        }
        h.Main->SetFullScreen(false);
    }

    // ---- services ------------------------------------------------------------------

    void everyServiceIsWired()
    {
        {
            TShellHost h;
            QCOMPARE(TmtShell::MissingServices(), QStringList());
            QVERIFY(dynamic_cast<TmtShellDialogs*>(App().Services().Dialogs));
            QVERIFY(AppServices().View);
            // Any one service of the list left out is named, and only that one.
#define BRC_LEAVE_OUT(aType, aName)                                                                          \
    {                                                                                                        \
        const TmtServiceScope<aType> leftOut(&TmtAppServices::aName, nullptr);                               \
        QCOMPARE(TmtShell::MissingServices(), QStringList(QStringLiteral("TmtAppServices." #aName)));        \
    }
            MT_APP_SERVICES(BRC_LEAVE_OUT)
#undef BRC_LEAVE_OUT
            QCOMPARE(TmtShell::MissingServices(), QStringList());
        }
        // Without a shell they are missing, and the check names them.
        const QStringList missing = TmtShell::MissingServices();
        QVERIFY(missing.contains(QStringLiteral("TmtAppServices.Dialogs")));
        QVERIFY(missing.contains(QStringLiteral("TmtAppServices.View")));
        // What is pending names the part that brings it.
        for (const QString& p : TmtShell::PendingServices())
            QVERIFY2(p.contains(QLatin1String(": the ")), qPrintable(p));
    }

    // ---- real keys and mouse on the real window ------------------------------------

    void spaceInsertsASibling()
    {
        TShellHost h;
        Open(h, 1);
        TMindMap* map = h.Map();
        TmmTopic* b = Find(map, QStringLiteral("B"));
        const qsizetype undo = map->GetExecutedCommands()->Count();
        h.Key(Qt::Key_Space);
        // A new main topic, selected, on B's side, right below B as drawn.
        TmmTopic* added = h.Selected();
        QVERIFY(added && added != b);
        QCOMPARE(added->GetParentTopic(), map->GetRootTopic());
        QCOMPARE(map->GetRootTopic()->GetChildCount(false), 3);
        QCOMPARE(added->GetSide(), b->GetSide());
        QVERIFY(added->GetTop() > b->GetTop());
        QCOMPARE(map->GetExecutedCommands()->Count(), undo + 1);
    }

    void f2OnARelationshipLineEditsItsCaptionAsOneStep()
    {
        TShellHost h;
        Open(h, 2);
        TMindMap* map = h.Map();
        TmmExtraLink* line = Line(map);
        QCOMPARE(line->GetCaption(), QStringLiteral("why"));
        const qsizetype undo = map->GetExecutedCommands()->Count();
        h.Ui.InputAnswers << QStringLiteral("because");
        h.Key(Qt::Key_F2);
        QCOMPARE(h.Ui.InputPrompts.size(), 1);
        QCOMPARE(line->GetCaption(), QStringLiteral("because"));
        QCOMPARE(map->GetExecutedCommands()->Count(), undo + 1);
        h.Key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(line->GetCaption(), QStringLiteral("why"));
        // Cancelling the box changes nothing.
        h.Ui.InputAnswers << QString();
        h.Key(Qt::Key_F2);
        QCOMPARE(line->GetCaption(), QStringLiteral("why"));
    }

    void rightClickOnEmptyCanvasLeavesTheSharedCommands()
    {
        TShellHost h;
        Open(h, 0);
        TMindMap* map = h.Map();
        QWidget* canvas = h.View()->sbClient()->viewport();
        // A right click far from every topic opens the canvas menu; Esc closes it.
        const QPoint empty(5, 5);
        QTest::mousePress(canvas, Qt::RightButton, Qt::NoModifier, empty);
        QTest::mouseRelease(canvas, Qt::RightButton, Qt::NoModifier, empty);
        TShellHost::Idle();
        QMenu* popup = nullptr;
        for (QMenu* m : h.View()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
            if (m->isVisible())
                popup = m;
        QVERIFY(popup);
        QCOMPARE(popup->objectName(), QStringLiteral("pmPaintBox"));
        // With nothing selected the canvas menu hides its Delete; the Edit menu keeps it.
        bool popupDelete = false;
        for (QAction* a : popup->actions())
            if (a->objectName() == QLatin1String("actEditDeleteSelected"))
                popupDelete = a->isVisible();
        QVERIFY(!popupDelete);
        popup->grab().save(Shot(QStringLiteral("canvas_menu_nothing_selected.png")));
        QTest::keyClick(popup, Qt::Key_Escape);
        TShellHost::Idle();
        QVERIFY(!popup->isVisible());
        QVERIFY(h.Act("actEditDeleteSelected")->isVisible());
        QVERIFY(h.Act("actEditCut")->isVisible());
        QVERIFY(h.Act("actEditCopy")->isVisible());
        QVERIFY(h.Act("actEditText")->isVisible());
        // Delete still deletes the topic selected next.
        Select(map, Find(map, QStringLiteral("A")));
        h.Canvas()->setFocus();
        h.Key(Qt::Key_Delete);
        QVERIFY(!Find(map, QStringLiteral("A")));
        QCOMPARE(map->GetRootTopic()->GetChildCount(false), 1);
    }

    void exportPngProposesTheMapNameAndEndsInTheFinishDialog()
    {
        TShellHost h;
        Open(h, 0);
        QMenu* exportMenu = h.Main->Menus()->Menu(QStringLiteral("menuExport"));
        QAction* png = h.Act("miExportPng");
        QVERIFY(exportMenu->actions().contains(png));
        h.Ui.FileAnswers << Path(QStringLiteral("picture"));
        FModals->Seen.clear();
        png->trigger();
        TShellHost::Idle();
        QTest::qWait(60);
        // The save dialog proposed the central topic's text with the extension, beside the map.
        QCOMPARE(h.Ui.FileDialogDirs, QStringList { Path(QStringLiteral("Plan.png")) });
        QVERIFY(!QImage(Path(QStringLiteral("picture.png"))).isNull());
        QCOMPARE(FModals->Seen.size(), 1);
        QVERIFY2(FModals->Seen.first().startsWith(QLatin1String("TfrmFinishExportDlg")),
            qPrintable(FModals->Seen.first()));
    }

    void languageMenuListsTheInstalledLanguages()
    {
        TShellHost h;
        QMenu* view = h.Main->menuBar()->findChild<QMenu*>(QStringLiteral("menuView"));
        QMenu* langs = h.Main->menuBar()->findChild<QMenu*>(QStringLiteral("submiLangs"));
        QVERIFY(view && langs);
        QVERIFY(view->actions().contains(langs->menuAction()));
        QStringList shown;
        for (QAction* a : langs->actions())
            if (a->objectName().startsWith(QLatin1String("actLanguage_")))
                shown << a->text();
        QStringList installed;
        for (const TmtLanguageInfo& l : h.Shell.Languages()->Languages())
            installed << l.Name;
        QVERIFY(!installed.isEmpty());
        QCOMPARE(shown, installed);
        langs->popup(h.Main->mapToGlobal(QPoint(100, 40)));
        TShellHost::Idle();
        langs->grab().save(Shot(QStringLiteral("language_menu.png")));
        langs->close();
    }

    // The tray hot key, as the global data module reports it: away, then back.
    void trayHotKeyHidesAndRestoresTheWindow()
    {
        TShellHost h;
        QVERIFY(h.Main->isVisible() && !h.Main->isMinimized());
        Q_EMIT h.Shell.GlobalData()->TrayIconHotKeyPressed();
        TShellHost::Idle();
        // To the tray where there is one, else minimized.
        QVERIFY(!h.Main->isVisible() || h.Main->isMinimized());
        Q_EMIT h.Shell.GlobalData()->TrayIconHotKeyPressed();
        TShellHost::Idle();
        QVERIFY(h.Main->isVisible() && !h.Main->isMinimized());
    }

    // The formatting toolbar with the three palettes, one of them open.
    void palettesOnTheFormattingToolbar()
    {
        TShellHost& h = Shared();
        // A common screen's width: the formatting toolbar's row shows all of it.
        const QSize size = h.Main->size();
        const auto restore = qScopeGuard([&h, size] { h.Main->resize(size); });
        h.Main->resize(1440, 800);
        Open(h, 1);
        if (QTest::currentTestFailed())
            return;
        QToolButton* font = h.Main->Menus()->PaletteButton(QStringLiteral("tiFontColorPalete"));
        QVERIFY(font && font->isVisible());
        QCOMPARE(font->defaultAction(), h.Act("actFormatFontColor"));
        h.Main->grab().save(Shot(QStringLiteral("main_window_topic_selected.png")));
        // A colour of the grid becomes the palette's and the selected topic's.
        QMenu* menu = font->menu();
        menu->popup(font->mapToGlobal(QPoint(0, font->height())));
        TShellHost::Idle();
        menu->grab().save(Shot(QStringLiteral("font_colour_palette.png")));
        auto* blue = menu->findChild<QToolButton*>(QStringLiteral("tiFontColorPaleteColor14")); // 0x00BBGGRR
        QVERIFY(blue);
        blue->click();
        TShellHost::Idle();
        QCOMPARE(h.Actions->PaletteColor(TmtPalette::Font), TColor(0xFF0000));
        QCOMPARE(Find(h.Map(), QStringLiteral("B"))->GetFont()->GetColor(), TColor(0xFF0000));
    }
};

BRC_TEST_MAIN_WIDGETS(TestCommandModel)
#include "tst_mtCommandModel.moc"
