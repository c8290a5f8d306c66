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

// Whether running a command as the table's test does (in the selection its
// row gives, every question cancelled) changes what a save of the map writes.
enum TFile { Kept, Changed };

// Rows are filled by position, so the order of the members is part of the table. None, Topic and
// Line are compared with entries 0, 1 and 2 of FStates for the same name. A row with all three
// false, such as actBrowseBack, has its states checked but is not run.
struct TRow {
    const char* Name;
    bool None; // enabled with the map open and nothing selected
    bool Topic; // with the main topic "B" selected
    bool Line; // with the relationship line selected
    // Changed asks for more than a modified flag afterwards: everyAction first turns the prepared
    // map into an unmodified one, and fails if the command closes it. Kept is checked only when
    // the map is still open and was unmodified just before the run.
    TFile File; // Changed: the map counts as modified afterwards (its title shows "*")
    // A text here reverses the main check: the two snapshots around the command must then be equal
    // instead of different, and the undo check is not reached. Rows leave it out when the command
    // has a visible effect. The text is for the reader; the test only asks whether it is empty.
    const char* Idle = nullptr; // enabled and, as the program is meant to, changing nothing: why
};

// clang-format off
const TRow kRows[] = {
    // Help.
    { "actHelpContents", true, true, true, Kept },
    { "actHelpIntro", true, true, true, Kept },
    { "actHelpOnlineQuickStart", false, false, false, Kept },
    { "actHelpAbout", true, true, true, Kept },
    { "actHelpTutorial", true, true, true, Kept },
    { "actHelpOnlineHelp", false, false, false, Kept },
    { "actHelpFeedback", true, true, true, Kept },
    { "actHelpCheckUpdate", true, true, true, Kept },
    { "actHelpUpdaterProxySettings", true, true, true, Kept, "hidden; its handler does nothing" },
    { "actHelpTellFriend", true, true, true, Kept },
    { "actHelpWebsite", true, true, true, Kept },
    { "actHelpSubscribeNewsLetter", true, true, true, Kept },
    // Edit (the clipboard holds a line of text).
    { "actEditText", false, true, true, Kept },
    { "actEditUndo", false, false, false, Kept },
    { "actEditRedo", false, false, false, Kept },
    { "actEditCut", false, true, false, Changed },
    { "actEditCopy", false, true, false, Kept },
    { "actEditPaste", false, true, false, Changed },
    { "actEditPasteAsText", false, true, false, Changed },
    { "actEditPasteAsImage", false, false, false, Kept },
    { "actEditPasteAsHyperlink", false, true, false, Changed },
    { "actEditPasteAsAttach", false, false, false, Kept },
    { "actEditPasteAsNotes", false, true, false, Changed },
    { "actEditSelectAll", true, true, true, Kept },
    { "actEditFilter", true, true, true, Kept },
    { "actEditFind", true, true, true, Kept },
    { "actEditFindNext", true, true, true, Kept },
    { "actEditDeleteSelected", false, true, true, Changed },
    // View.
    { "actViewZoomIn", true, true, true, Kept },
    { "actViewZoomOut", true, true, true, Kept },
    { "actBrowseBack", false, false, false, Kept },
    { "actBrowseForward", false, false, false, Kept },
    { "actViewSaveDesktop", true, true, true, Kept },
    { "actViewDeleteDesktop", true, true, true, Kept },
    { "actViewToggleLeftSidebars", true, true, true, Kept },
    { "actViewToggleRightSidebars", true, true, true, Kept },
    { "actViewToggleFullScreen", true, true, true, Kept },
    { "actViewShowPanBtn", true, true, true, Kept },
    { "actViewSetFloatingAddRemoveBtnsSize", false, false, false, Kept },
    { "actViewShowFloatingAddRemoveBtns", true, true, true, Kept },
    { "actViewHomemap", true, true, true, Kept },
    { "actViewWelcomePage", true, true, true, Kept },
    { "actViewShowTaskRelationInMap", false, false, false, Kept },
    { "actViewShowTaskInfoInMap", true, true, true, Kept, "its handler is empty" },
    { "actShowProjectFolder", true, true, true, Kept },
    // Insert.
    { "actInsertSubTopic", true, true, true, Changed },
    { "actInsertSubtopicForMouseNearTopic", true, true, true, Changed },
    { "actInsertRightSubtopicForMouseNearTopic", true, true, true, Changed },
    { "actInsertLeftSubtopicForMouseNearTopic", true, true, true, Changed },
    { "actInsertMultiSubTopics", false, true, false, Kept },
    { "actInsertTopicBefore", false, true, false, Changed },
    { "actInsertTopicAfter", false, true, false, Changed },
    { "actInsertParentTopic", false, true, false, Changed },
    { "actInsertFloatingText", true, false, false, Changed },
    { "actInsert_StartInsertFloatingText", true, true, true, Kept },
    { "actInsert_StartInsertFloatTopic", true, true, true, Kept },
    { "actInsertFloatTopic", true, false, false, Changed },
    { "actInsertAnnotation", false, false, false, Kept },
    { "actInsertRelationStraight", true, true, true, Kept },
    { "actInsertRelation", true, true, true, Kept },
    { "actInsertBoundary", false, false, false, Kept },
    { "actInsertLinkedMap", false, true, false, Kept },
    { "actInsertSaveSubtopicsAsLinkMap", false, false, false, Kept },
    { "actInsertSubtopicsFromLinkedMap", false, false, false, Kept },
    { "actInsertTask", false, false, false, Kept },
    { "actInsertTaskForMouseNearTopic", false, false, false, Kept },
    { "actInsertRightTaskForMouseNearTopic", false, false, false, Kept },
    { "actInsertLeftTaskForMouseNearTopic", false, false, false, Kept },
    { "actInsertResource", false, false, false, Kept },
    { "actInsertResourceForMouseNearTopic", false, false, false, Kept },
    { "actInsertLeftResourceForMouseNearTopic", false, false, false, Kept },
    { "actInsertRightResourceForMouseNearTopic", false, false, false, Kept },
    // Topic ("B" has notes, a hyperlink, a flag and a picture).
    { "actTopicIconGroups", false, true, false, Kept },
    { "actTopicClearIcons", false, true, false, Changed },
    { "actTopicDeleteSelectedIcon", false, true, false, Changed },
    { "actTopicNotes", false, true, false, Kept },
    { "actTopicClearNotes", false, true, false, Kept },
    { "actTopicImgFromLib", true, true, true, Kept },
    { "actTopicImgFromFile", false, true, false, Kept },
    { "actTopicClearImage", false, true, false, Changed },
    { "actTopicResetImgSize", false, true, false, Changed },
    { "actTopicDrawImage", false, true, false, Kept },
    { "actTopicAttachment", false, true, false, Kept },
    { "actTopicShowAttachments", false, false, false, Kept },
    { "actTopicHyperlink", false, true, false, Kept },
    { "actTopicOpenDefaultLink", false, true, false, Kept },
    { "actTopicShowHyperlinks", false, true, false, Kept },
    { "actTopicTaskInfo", true, true, true, Kept, "the task information sidebar does not exist" },
    { "actTopicResource", false, false, false, Kept },
    { "actTopicOthers", false, false, false, Kept },
    { "actTopicEmailRes", true, true, true, Kept, "hidden; no topic is a resource" },
    // Format.
    { "actFormatNumbering", false, true, false, Kept },
    { "actTextLeftAlign", false, false, false, Kept },
    { "actTextCenterAlign", false, false, false, Kept },
    { "actTextRightAlign", false, false, false, Kept },
    { "actFormatFillColor", false, true, false, Changed },
    { "actFormatLineColor", false, true, true, Changed },
    { "actFormatFontColor", false, true, true, Changed },
    { "actFormatPainter", false, false, false, Kept },
    { "actFormatBold", false, true, true, Changed },
    { "actFormatItalic", false, true, false, Changed },
    { "actFormatUnderline", false, true, false, Changed },
    { "actFormatStrike", false, true, false, Changed },
    { "actFormatMapProperties", true, true, true, Kept },
    { "actFormatAlignVertically", false, true, false, Changed },
    { "actFormatCenterMap", true, true, true, Changed },
    { "actFormatResetTopicsPositions", true, true, true, Changed },
    { "actFormatArrowStyles", false, false, true, Kept, "no handler: the submenu's items set the style" },
    { "actFormatReversChildOrder", false, true, false, Changed },
    { "actFormatShowHintForTopicFormatToolbar", true, true, true, Kept },
    // Tool.
    { "actToolCheckSpell", true, true, true, Kept },
    { "actToolCustomize", true, true, true, Kept },
    { "actToolOptions", true, true, true, Kept },
    { "actToolSetTopicRelationStyle", true, true, true, Kept },
    { "actToolMouseTool", true, true, true, Kept },
    { "actToolHandTool", true, true, true, Kept },
    // File.
    { "actFileNewBlankProject", false, false, false, Kept },
    { "actFileNewBlank", true, true, true, Kept },
    { "actFileNewFromTemp", false, false, false, Kept },
    { "actFileOpen", true, true, true, Kept },
    { "actFileSave", true, true, true, Kept },
    { "actFileSaveAs", true, true, true, Kept },
    { "actFileSaveAll", true, true, true, Kept },
    { "actFileClose", true, true, true, Kept },
    { "actFileCloseAll", true, true, true, Kept },
    { "actFilePreview", true, true, true, Kept, "hidden; no handler" },
    { "actFilePrint", true, true, true, Kept },
    { "actFileEmail", true, true, true, Kept },
    { "actFilePackEmail", true, true, true, Kept },
    { "actFileSecurity", false, false, false, Kept },
    { "actFileProperties", false, false, false, Kept },
    { "actFileExit", true, true, true, Kept },
    { "actFileImportText", true, true, true, Kept },
    { "actFileLocateInExplorer", true, true, true, Kept },
    { "actFileCopyPath", true, true, true, Kept },
    // Navigate.
    { "actFoldingShowLevel1", true, true, true, Changed },
    { "actFoldingShowLevel2", true, true, true, Changed },
    { "actFoldingShowLevel3", true, true, true, Changed },
    { "actFoldingShowAllLevel", true, true, true, Changed },
    { "actFoldingToggle", true, true, true, Changed },
    { "actNavGotoCentralTopic", true, true, true, Kept },
    { "actNavGotoLastTopic", true, true, true, Kept },
    { "actNavShowLevel1BaseOnSelected", false, true, false, Changed },
    { "actNavShowLevel2BaseOnSelected", false, true, false, Changed },
    { "actNavShowLevel3BaseOnSelected", false, true, false, Changed },
    { "actNavShowAllLevelBaseOnSelected", false, true, false, Changed },
    { "actNavToggleExpandingBaseOnSelected", false, true, false, Changed },
    { "actNavFocusMap", true, true, true, Kept },
    // Exporter.
    { "actExportPPT", true, true, true, Kept },
    { "actExportXls", true, true, true, Kept },
    { "actExportOdt", true, true, true, Kept },
    { "actExportOds", true, true, true, Kept },
    { "actExportDoc", true, true, true, Kept },
    { "actExportHtml", true, true, true, Kept },
    { "actExportPDF", true, true, true, Kept },
    { "actExportTxt", true, true, true, Kept },
    // Picture alignment.
    { "actImgLeft", false, true, false, Changed },
    { "actImgRight", false, true, false, Changed },
    { "actImgTop", false, true, false, Changed },
    { "actImgBottom", false, true, false, Kept, "hidden; its handler does nothing" },
    // New.
    { "actDocEditor", true, true, true, Kept },
    { "actDocProperties", false, true, false, Kept },
    { "actExportToSimpleHtml", true, true, true, Kept },
    { "actExportToRtf", true, true, true, Kept },
    { "actExportToPlainText", true, true, true, Kept },
    { "actExportToMarkdown", true, true, true, Kept },
    { "actExportToWordDocx", true, true, true, Kept },
    { "actBackup", true, true, true, Kept },
    { "actLocateBackupArchive", true, true, true, Kept },
    { "actExportToPdf", true, true, true, Kept },
    { "actAbsPathsRel", true, true, true, Kept },
    { "actMindMapView", true, true, true, Kept },
    { "actOutlineView", true, true, true, Kept },
    { "actMoveUpSelected", false, true, false, Changed },
    { "actMoveDownSelected", false, true, false, Changed },
    { "actInsertDateTime", false, true, false, Kept },
    { "actSplitAndImportWordDocOutline", true, true, true, Kept },
    { "actTags", true, true, true, Kept },
    // Window: frame types and branch lines on the topics of the map view.
    { "actShapeNoFrame", false, true, false, Changed },
    { "actShapeUnderline", false, true, false, Changed },
    { "actShapeRectangle", false, true, false, Changed },
    { "actShapeRoundedRect", false, true, false, Changed },
    { "actShapeEllipse", false, true, false, Changed },
    { "actShapeRound", false, true, false, Changed },
    { "actLinkStraightLine", false, true, false, Changed },
    { "actLinkCurvedLine", false, true, false, Changed },
    { "actAngledLine", false, true, false, Changed },
    { "act90AngledLine", false, true, false, Changed },
    { "actStraightTaper", false, true, false, Changed },
    { "actCurvedTaper", false, true, false, Changed },
    // Arrow styles of the relationship line.
    { "miArrowStyle0", false, false, true, Changed },
    { "miArrowStyle1", false, false, true, Changed },
    { "miArrowStyle2", false, false, true, Changed },
    { "miArrowStyle3", false, false, true, Changed },
    // Export menu, Zoom menu, tabs, tray, translation, palettes.
    { "miExportJpg", true, true, true, Kept },
    { "miExportPng", true, true, true, Kept },
    { "miExportGif", true, true, true, Kept },
    { "miExportBmp", true, true, true, Kept },
    { "miExportRtf", true, true, true, Kept },
    { "miZoom025", true, true, true, Kept },
    { "miZoom050", true, true, true, Kept },
    { "miZoom075", true, true, true, Kept },
    { "miZoom100", true, true, true, Kept },
    { "miZoom125", true, true, true, Kept },
    { "miZoom150", true, true, true, Kept },
    { "miZoom200", true, true, true, Kept },
    { "miZoom300", true, true, true, Kept },
    { "actNextTab", false, false, false, Kept },
    { "actPrevTab", false, false, false, Kept },
    { "actRestoreMainForm", true, true, true, Kept },
    { "miHelpTranslate", true, true, true, Kept },
    { "miFontColorDefault", false, true, true, Changed },
    { "miFontColorMore", false, true, true, Kept },
    { "miLineColorDefault", false, true, true, Changed },
    { "miLineColorMore", false, true, true, Kept },
    { "miFillColorTransparent", false, true, false, Changed },
    { "miFillColorMore", false, true, false, Kept },
};
// clang-format on

QString Num(double aValue) { return QString::number(aValue, 'f', 2); }

QString Shot(const QString& aName) { return BrcTest::ShotPath(aName); }

} // namespace

// Drives the command table through a real shell. initTestCase builds one fixture map, saves it and
// records in FStates which commands are enabled in each selection. everyAction then compares a row
// with that record, opens a fresh copy of the fixture through Open, runs Prepare, and takes
// Observe snapshots before and after the command. Its rows share one shell through Shared, while
// most other tests start their own, so they don't depend on what a row left behind. Both rely on
// initTestCase having run first, for the fixture file and for FModals.
class TestCommandModel : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // Written once by initTestCase and afterwards only copied from. Open gives each run its own
    // map.vbrk, so a command that saves can't alter what later rows start from.
    QString FFixture;
    // Created in initTestCase and deleted in cleanupTestCase. Observe reads its Seen list without
    // a null check, so no snapshot can be taken outside that span. Seen keeps growing over the
    // rows; a dialog answered during a command is noticed because the list differs from the one
    // before.
    TModalAnswerer* FModals = nullptr;
    TKzRecordingShellLauncher FLauncher;
    std::unique_ptr<TKzShellLauncherGuard> FLauncherGuard;
    QHash<QString, QList<bool>> FStates; // name -> enabled with none, topic, line
    // The shell the table's rows share (started again after a command that ends it).
    std::unique_ptr<TShellHost> FShared;
    // Two cases make the old shell unusable: its window is hidden with no tab left, as after a
    // command that ends the program, or the registered Actions service is no longer this shell's
    // own. A window that is hidden but still has tabs is kept, and Open shows it again. The cast
    // to IAppActions makes both sides of the comparison the same pointer type.
    TShellHost& Shared()
    {
        // A test with a shell of its own unregisters its services when it
        // ends: the shared shell is then no longer the program's, and a new
        // one takes its place.
        if (FShared
            && ((!FShared->Main->isVisible() && FShared->Main->GetTabCount() == 0)
                || App().Services().Actions != static_cast<IAppActions*>(FShared->Actions)))
            FShared.reset();
        // The old shell is already destroyed by the reset above when this runs. Assigning a new
        // host over a live one would construct the new shell first and destroy the old one
        // afterwards, so the old shell's cleanup would come after the new one's registration.
        if (!FShared)
            FShared = std::make_unique<TShellHost>();
        // The reference holds only until a later call replaces the shell, so each test asks again
        // instead of keeping it.
        return *FShared;
    }

    // Observe lists the temporary folder with its subfolders, so whatever a command writes under
    // such a path shows up in the snapshot.
    QString Path(const QString& aName) const { return FDir.filePath(aName); }

    // Whether aMap is still open in a tab of the window.
    static bool IsOpen(TShellHost& h, const TMindMap* aMap)
    {
        // Only addresses are compared; aMap itself is not read. That lets everyAction ask about a
        // map the command may have closed and deleted, before it touches the pointer.
        for (int i = 0; i < h.Main->GetTabCount(); ++i)
            if (h.Main->GetTabViewCntr(i)->MindMapPtr() == aMap)
                return true;
        return false;
    }

    // Returns the first topic in glyph list order with that caption, or null. The fixture's
    // captions are all different, so the order doesn't matter there; a new fixture topic should
    // keep it that way, as many callers use the result without checking it.
    static TmmTopic* Find(TMindMap* aMap, const QString& aCaption)
    {
        for (qsizetype i = 0; i < aMap->GetGlyphList()->Count(); ++i)
            if (TmmTopic* t = GlyphAsTopic(aMap->GetGlyphList()->Items(i)); t && Caption(t) == aCaption)
                return t;
        return nullptr;
    }
    // The fixture has a single relationship line, so the first one found is the one meant. The
    // result is null when the line has been deleted.
    static TmmExtraLink* Line(TMindMap* aMap)
    {
        for (qsizetype i = 0; i < aMap->GetGlyphList()->Count(); ++i)
            if (auto* l = dynamic_cast<TmmExtraLink*>(aMap->GetGlyphList()->Items(i)))
                return l;
        return nullptr;
    }
    // A null glyph clears the selection. A lookup that finds nothing therefore ends in an empty
    // selection and not in a crash, which can make a test run in the wrong state without a message
    // here.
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
        // A text instead of an empty string keeps the snapshots comparable when the last map has
        // been closed: going from a map to this marker counts as a visible change.
        if (!aMap)
            return QStringLiteral("<no map>");
        QStringList lines;
        // Glyphs that are neither a topic nor a relationship line add nothing to the text, so a
        // change to another kind of glyph shows only through the selection, the history counts or
        // the modified flag.
        for (qsizetype i = 0; i < aMap->GetGlyphList()->Count(); ++i) {
            TmtGlyph* g = aMap->GetGlyphList()->Items(i);
            if (TmmTopic* t = GlyphAsTopic(g)) {
                const TFloatRect r = t->GetRectF();
                // Each arg call fills the lowest markers left, so the calls must stay in the order
                // of the numbers: the first fills %1 and %2, the last %18. The keys exp=, at= and
                // vis=, with the space before them, are also matched by the expressions in
                // everyAction that strip view state; renaming one here without changing it there
                // would make the undo check compare folding or places.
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
                // Only the caption, the two end caps, the colour and the font style are recorded.
                // A different path of the line alone leaves this text unchanged.
                lines << QStringLiteral("line %1 caps=%2/%3 colour=%4 font=%5")
                             .arg(l->GetCaption())
                             .arg(int(l->GetStartCap()))
                             .arg(int(l->GetEndCap()))
                             .arg(l->GetColor())
                             .arg(int(l->GetFont()->GetStyle()));
            }
        }
        // Sorting takes the glyph list's order out of the comparison: a topic that Undo puts back
        // at another index still gives the same text. The selection and history lines are added
        // after the sort and so stay last.
        lines.sort();
        QStringList selected;
        for (qsizetype i = 0; i < aMap->GetSelectedGlyphs()->Count(); ++i) {
            // The names are kept in selection order and not sorted, so selecting the same topics
            // in another order counts as a difference. A relationship line is written as "line",
            // without its caption.
            TmtGlyph* g = aMap->GetSelectedGlyphs()->Items(i);
            selected << (GlyphAsTopic(g) ? Caption(GlyphAsTopic(g)) : QStringLiteral("line"));
        }
        lines << QStringLiteral("selected=") + selected.join(QLatin1Char(','));
        // These counts and the flag make an edit visible even when no recorded attribute changes.
        // The undo check drops the line by its "undo=" prefix, because after Ctrl+Z the redo count
        // has to differ.
        lines << QStringLiteral("undo=%1 redo=%2 dirty=%3")
                     .arg(aMap->GetExecutedCommands()->Count())
                     .arg(aMap->GetReversedCommands()->Count())
                     .arg(aMap->GetIsDirty());
        return lines.join(QLatin1Char('\n'));
    }

    // Everything a person could notice, one line per item.
    QStringList Observe(TShellHost& h) const
    {
        // Two snapshots are compared as whole lists, so the entries must come in a fixed order and
        // must not contain anything that changes by itself with time. The entries for the tab and
        // the view are left out when there is none; the shorter list then counts as a change too.
        QStringList o;
        // The title carries the file name and the modified star, so saving or changing a map shows
        // here as well as in the map's own text.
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
        // Only visible panels are listed, so opening or closing one changes the line, and a
        // TmtDockablePanel adds its state number after a colon. The list is sorted below, which
        // keeps the order in which Qt returns the children out of the result.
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
        // Windows are listed by class name, one entry for each, so a second window of the same
        // class still shows. The main window is skipped because its own entry above describes it.
        // Open menus, toasts and hints are top-level widgets as well, which is why everyAction
        // closes old ones before its first snapshot.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != h.Main)
                tops << QString::fromLatin1(w->metaObject()->className());
        tops.sort();
        o << QStringLiteral("windows=") + tops.join(QLatin1Char(','));
        o << QStringLiteral("modals=") + FModals->Seen.join(QLatin1Char(';'));
        // The counts may include what earlier rows recorded in the shared shell. Only growth
        // between two snapshots says something about the command, not the numbers themselves.
        o << QStringLiteral("messages=%1 files=%2 inputs=%3 toasts=%4")
                 .arg(h.Ui.Messages.size())
                 .arg(h.Ui.FileDialogTitles.size())
                 .arg(h.Ui.InputPrompts.size())
                 .arg(h.Ui.Toasts.size());
        // Launches go to the recording launcher, so a command that opens a web page or starts a
        // program is seen as a higher count here.
        o << QStringLiteral("launched=%1/%2/%3")
                 .arg(FLauncher.OpenedUrls.size())
                 .arg(FLauncher.Started.size())
                 .arg(FLauncher.DBusCalls.size());
        // The formats are recorded beside the text, so copying a picture or a topic is noticed
        // even if the plain text were the same. Open puts a known text on the clipboard, which
        // gives commands that copy something to differ from.
        const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
        o << QStringLiteral("clipboard=")
                + (clip ? clip->formats().join(QLatin1Char(',')) + QLatin1Char('|')
                            + QGuiApplication::clipboard()->text()
                        : QString());
        QStringList files;
        QDirIterator it(FDir.path(), QDir::Files, QDirIterator::Subdirectories);
        // The modification time in milliseconds is part of each entry: saving over an existing
        // file changes the line although no name is added. Names are written without their folder.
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
        // Choosing a palette colour is visible here even when nothing on the map takes it.
        o << QStringLiteral("palettes=%1/%2/%3")
                 .arg(h.Actions->PaletteColor(TmtPalette::Font))
                 .arg(h.Actions->PaletteColor(TmtPalette::Line))
                 .arg(h.Actions->PaletteColor(TmtPalette::Fill));
        // The focus is known by the widget's class only, so moving it between two widgets of one
        // class doesn't show. actNavFocusMap depends on this entry, which is why its preparation
        // puts the focus in another part of the window.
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
        // Eight answers are queued because closing may ask about more than one modified map. What
        // is left of them is removed before the check, since a leftover "No" would answer a
        // question of the command under test, and a failing QVERIFY leaves the function at once.
        const bool closed = AppDocs().CloseAllDocuments();
        h.Ui.MessageAnswers.clear();
        QVERIFY(closed);
        // The last command may have left the window full screen, minimised or hidden. All of that
        // is undone here, so each row starts from a normal visible window.
        h.Main->SetFullScreen(false);
        h.Main->showNormal();
        h.Main->activateWindow();
        // Qt reports a focus widget only for the active window, so the focus entry of Observe and
        // the keys sent later need the activation to have happened.
        QVERIFY(QTest::qWaitForWindowActive(h.Main));
        // A fresh copy: the commands that save write into it.
        const QString work = Path(QStringLiteral("map.vbrk"));
        // QFile::copy doesn't overwrite, so the previous copy has to go first. The result of the
        // removal is ignored because the first run has nothing to remove; a file that could not be
        // removed makes the copy below fail instead.
        QFile::remove(work);
        QVERIFY(QFile::copy(FFixture, work));
        QVERIFY(App().Docs().LoadDocFromFile(work, false, false));
        TShellHost::Idle();
        TMindMap* map = h.Map();
        QVERIFY(map);
        // A fixed rate keeps the zoom of one row from leaking into the next: every run starts with
        // "zoom=0.80" in its snapshot.
        h.View()->SetZoomRate(0.8f);
        // This gives the paste commands a text to work with and replaces whatever a copy command
        // of an earlier row left behind.
        QGuiApplication::clipboard()->setText(QStringLiteral("Pasted line"));
        // The casts are needed because a topic pointer and a line pointer have no common type in a
        // conditional expression. State 0 passes null, which Select turns into an empty selection.
        Select(map,
            aState == 1       ? static_cast<TmtGlyph*>(Find(map, QStringLiteral("B")))
                : aState == 2 ? static_cast<TmtGlyph*>(Line(map))
                              : nullptr);
        h.Canvas()->setFocus();
        TShellHost::Idle();
        // The enabled states are refreshed only after the selection, the clipboard and the focus
        // are in place. initTestCase reads them right after this call, so an earlier refresh could
        // record the state of a different selection.
        h.Actions->UpdateActions();
    }

    // Per action: what makes its work visible in the fixture (run before it).
    std::function<void(TShellHost&)> Prepare(const QString& aName)
    {
        // The caption is captured by value because the returned function outlives this call. The
        // topic is looked up only when the function runs, so it belongs to the map that is open at
        // that time.
        const auto mouseNear = [](const QString& aCaption) {
            return [aCaption](TShellHost& h) {
                TmtUpdateScope scope(h.Map());
                h.Map()->SetMouseNearTopic(Find(h.Map(), aCaption));
            };
        };
        // This exact name has to be tested before the suffix below, which it also ends with. The
        // other way round, the plain subtopic command would get "Plan" as its topic, like the left
        // and right variants, and not "A".
        if (aName == QLatin1String("actInsertSubtopicForMouseNearTopic"))
            return mouseNear(QStringLiteral("A"));
        if (aName.endsWith(QLatin1String("SubtopicForMouseNearTopic")))
            return mouseNear(QStringLiteral("Plan"));
        // The prefix covers the three level commands and the "all levels" one, but not
        // actFoldingToggle, which runs without preparation.
        if (aName.startsWith(QLatin1String("actFoldingShow")))
            return [](TShellHost& h) {
                // A real right click on B's folding button, its menu closed again.
                const TFloatRect r = Find(h.Map(), QStringLiteral("B"))->GetFoldingRectF();
                const float z = h.View()->GetZoomRate();
                // The centre of the folding button goes through two conversions: map units to page
                // pixels at the current zoom, then page to viewport, which takes the scroll
                // position into account. Leaving out either would send the click somewhere else
                // once the map is zoomed or scrolled.
                const QPoint p = h.View()->sbClient()->PageToViewport(
                    QPoint(TmtHelperGeo::CanvasXToScreen((r.Left + r.Right) / 2, z),
                        TmtHelperGeo::CanvasYToScreen((r.Top + r.Bottom) / 2, z)));
                QWidget* viewport = h.View()->sbClient()->viewport();
                QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, p);
                QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, p);
                TShellHost::Idle();
                // A menu left open would be listed among the windows in the first snapshot and
                // could close during the command, which would then seem to have done something.
                // The lookup stays with the view's direct children, and closing a menu that is
                // already hidden does nothing.
                for (QMenu* m : h.View()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
                    m->close();
            };
        if (aName == QLatin1String("actTopicDeleteSelectedIcon"))
            return [](TShellHost& h) {
                // Index 0 is the flag that the fixture put on B, the icon this command is to
                // remove.
                TmtUpdateScope scope(h.Map());
                h.Map()->SetSelectedIconIdxOfSelectedTopic(0);
            };
        if (aName == QLatin1String("actNavGotoLastTopic"))
            return [](TShellHost& h) {
                // The Insert key acts before B is selected again, so that there is something to go
                // back to. Should the key leave the map modified, everyAction sees wasModified and
                // skips its check that a Kept row ends unmodified.
                h.Key(Qt::Key_Insert);
                Select(h.Map(), Find(h.Map(), QStringLiteral("B")));
            };
        // Open has just loaded an unmodified copy, so without an edit there would be nothing to
        // save. The map is not reset to unmodified afterwards, because the row is Kept.
        if (aName == QLatin1String("actFileSaveAll"))
            return [](TShellHost& h) { h.Key(Qt::Key_Insert); };
        if (aName == QLatin1String("actNavFocusMap"))
            return [](TShellHost& h) {
                // The notes editor has the focus.
                h.Main->ShowNotesPanel(true, true);
                // The focus must have left the map before the snapshot is taken. Otherwise the
                // command would move it to where it already is, and the row would fail for
                // changing nothing.
                TShellHost::Idle();
                QVERIFY(QApplication::focusWidget() && !h.View()->isAncestorOf(QApplication::focusWidget()));
            };
        // The mouse tool can show an effect only when another tool is current, so the hand tool is
        // chosen first and the tool number in the snapshot can change.
        if (aName == QLatin1String("actToolMouseTool"))
            return [](TShellHost& h) { h.Actions->ExecuteAction(QStringLiteral("actToolHandTool")); };
        // Starting in the outline lets the outline entry of the snapshot flip when the command
        // returns to the map view.
        if (aName == QLatin1String("actMindMapView"))
            return [](TShellHost& h) { h.Actions->ExecuteAction(QStringLiteral("actOutlineView")); };
        // A window already shown normally has nothing to restore, so it is minimised first and the
        // window entry can change.
        if (aName == QLatin1String("actRestoreMainForm"))
            return [](TShellHost& h) { h.Main->showMinimized(); };
        if (aName.startsWith(QLatin1String("miArrowStyle")))
            return [aName](TShellHost&) {
                // The line starts from a style other than the one in the command's name: 3 for
                // miArrowStyle0 and 0 for the other three. This edit happens before the undo count
                // is taken, so the later Ctrl+Z concerns the command alone.
                App().Format().SetExtraLinkArrowStyle(aName == QLatin1String("miArrowStyle0") ? 3 : 0);
            };
        // Colours are written 0x00BBGGRR, so 0x0000FF is red. Only the palette is set, not the
        // topic, which leaves applying the colour to the command.
        if (aName == QLatin1String("actFormatFontColor"))
            return [](TShellHost& h) { h.Actions->SetPaletteColor(TmtPalette::Font, 0x0000FF); };
        // Here the topic itself is made red first. Going back to the default colour would change
        // nothing on a topic that still has it.
        if (aName == QLatin1String("miFontColorDefault"))
            return [](TShellHost&) { App().Format().SetFontColor(0x0000FF); };
        // B gets a plain rectangle first so that the rounded one is a change from a known frame.
        if (aName == QLatin1String("actShapeRoundedRect"))
            return [](TShellHost&) { App().Format().SetTopicFrame(sftRect); };
        if (aName == QLatin1String("actImgLeft"))
            return [](TShellHost&) { App().Format().SetTopicTextImgAlign(tiaTextLeft); };
        if (aName == QLatin1String("actMoveUpSelected") || aName == QLatin1String("actMoveDownSelected"))
            return [aName](TShellHost& h) {
                // The fixture saves B collapsed, so its children have to be unfolded before one is
                // selected and moved. Moving up needs a topic that isn't first and moving down one
                // that isn't last: hence B2 for Up and B1 for Down.
                TmmTopic* b = Find(h.Map(), QStringLiteral("B"));
                {
                    // The inner block ends this update scope before Select opens one of its own.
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
                // The two topics are placed at (1, 1) and (3, 6), apart in both directions, so
                // aligning them has to move something. Both are then selected, replacing the
                // selection made by Open.
                QVERIFY(App().Edits().InsertNewFloatingTopic(1, 1, QStringLiteral("F1")));
                QVERIFY(App().Edits().InsertNewFloatingTopic(3, 6, QStringLiteral("F2")));
                TmtUpdateScope scope(map);
                map->SelectSingleGlyph(Find(map, QStringLiteral("F1")));
                map->SelectOneMoreGlyph(Find(map, QStringLiteral("F2")));
            };
        if (aName == QLatin1String("actFormatResetTopicsPositions"))
            return [](TShellHost& h) {
                // Without a spacing set by hand there would be no position to reset. The 0.5 gives
                // A an offset that the command can take back.
                TmmTopic* a = Find(h.Map(), QStringLiteral("A"));
                TmtUpdateScope scope(h.Map());
                a->SetExtraSiblingSpacing(0.5f);
            };
        // An empty function tests false, so everyAction skips both the call and the second refresh
        // of the enabled states.
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Keeps the home map inside the temporary folder, where Observe sees the file when a
        // command creates it and where it is removed together with the folder. It is set before
        // the first shell starts.
        GetAppSetting().HomemapFileName = Path(QStringLiteral("Homemap.vbrk"));
        // While the guard lives, launches are recorded in FLauncher instead of being carried out.
        // The guard is declared after the launcher, so it would also be destroyed before it.
        FLauncherGuard = std::make_unique<TKzShellLauncherGuard>(&FLauncher);
        FModals = new TModalAnswerer;
        // The fixture: "Plan" with "A" and "B"; "B" (collapsed) has "B1" and
        // "B2", notes, a hyperlink, a flag and a picture; a line from "A" to "B".
        TShellHost h;
        // This shell lives only until the end of the function. What the tests keep from it is the
        // saved file and the recorded states, not a map or topic pointer.
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("A"), QStringLiteral("B") });
        QVERIFY(map);
        TmmTopic* b = Find(map, QStringLiteral("B"));
        // B is selected again on each pass because the insertion makes the new topic the selected
        // one; the caption is given to it through GetLastSelectedTopic. Without that, "B2" would
        // go under "B1" instead of beside it.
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
        // The call names no topic and works on the selection, so B has to be selected above. The
        // icon call that follows names B directly.
        QVERIFY(App().Icons().AddImageToTopic(&image));
        QVERIFY(App().Icons().SetIconForTopic(
            b, igtFlag, map->GetIconGroups()->FindByGroupType(igtFlag)->Icons().Items(0)->IconName()));
        {
            TmtUpdateScope scope(map);
            b->AddHyperlink(QStringLiteral("https://example.org/b"), QStringLiteral("site"), false);
            // Collapsing B comes after its children exist. It gives the folding commands something
            // to unfold, and it is the reason why the move commands need a preparation.
            b->SetIsExpanded(false);
            const QByteArray rtf("{\\rtf1\\ansi a note}");
            QVERIFY(map->ExecuteCommand(
                std::make_unique<TmmTopicExtraNotesCmd>(b, &rtf, QStringLiteral("a note"))));
            TmmTopic* a = Find(map, QStringLiteral("A"));
            QVERIFY(map->ExecuteCommand(
                std::make_unique<TmmAddExtraLinkCmd>(a, b, QStringLiteral("why"), tdtNone, eltBezier)));
        }
        // The fixture gets a folder of its own, apart from the working copy that Open places at
        // the top, so files written beside the open map don't mix with it. The folder must be made
        // first, as QTemporaryDir creates only the top one.
        FFixture = QDir(FDir.path()).filePath(QStringLiteral("fixture/fixture.vbrk"));
        QVERIFY(QDir().mkpath(QFileInfo(FFixture).absolutePath()));
        QVERIFY(App().Docs().SaveToFile(map, FFixture, false));
        // The picture file was needed only to load the image into B. From here on the tests work
        // from the saved map alone.
        QFile::remove(png);

        // The enabled states in the three selections.
        for (int state = 0; state < 3; ++state) {
            Open(h, state);
            // One value is appended per pass, so the position in each list is the state number:
            // after three passes, actFormatBold holds false, true, true. Language commands are
            // recorded too, although the table has no rows for them.
            for (const TmtActionSpec& s : h.Actions->Specs())
                FStates[s.Name] << h.Actions->IsEnabled(s.Name);
        }
        AppDocs().CloseAllDocuments();
    }

    void cleanupTestCase()
    {
        // The shell goes first, while the modal answerer and the recording launcher are still in
        // place: a dialog or a launch during its shutdown would otherwise meet neither.
        FShared.reset();
        delete FModals;
        FLauncherGuard.reset();
    }

    void tableHasEveryActionOnce()
    {
        TShellHost h;
        QSet<QString> rows;
        for (const TRow& r : kRows) {
            // Duplicates must be caught before the insertion, because a set swallows them silently
            // and the comparison below would still succeed.
            QVERIFY2(!rows.contains(QString::fromLatin1(r.Name)), r.Name);
            rows.insert(QString::fromLatin1(r.Name));
        }
        QSet<QString> names;
        // One language command exists per installed language, so their number isn't fixed and they
        // are left out of the table.
        for (const TmtActionSpec& s : h.Actions->Specs())
            if (!s.Name.startsWith(QLatin1String("actLanguage_")))
                names.insert(s.Name);
        // Comparing the sets finds a mistake in both directions: a command without a row, and a
        // row whose command no longer exists.
        QCOMPARE(names, rows);
        // Twelve lists of the commands of the program, and the window's own.
        const int sizes[] = { 12, 16, 17, 27, 19, 19, 6, 19, 13, 8, 4, 18 };
        // The sizes stand in the order of TmtActionList and match the first twelve sections of
        // kRows: 12 for Help, 16 for Edit, 17 for View, and so on to 18 for New. Adding a command
        // to a list means changing its number here as well as adding a row.
        for (int i = 0; i < 12; ++i)
            QCOMPARE(h.Actions->Names(static_cast<TmtActionList>(i)).size(), sizes[i]);
    }

    void everyAction_data()
    {
        // The names and types of the columns must agree with the QFETCH lines in everyAction, and
        // the values below follow the same order.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("none");
        QTest::addColumn<bool>("topic");
        QTest::addColumn<bool>("line");
        QTest::addColumn<bool>("changesFile");
        QTest::addColumn<QString>("idle");
        // Each row is named after its command, so a failure tells which one it was and a single
        // command can be run by its name. The rows run in table order, one after the other in the
        // shared shell.
        for (const TRow& r : kRows)
            QTest::newRow(r.Name) << QString::fromLatin1(r.Name) << r.None << r.Topic << r.Line
                                  << (r.File == Changed) << QString::fromLatin1(r.Idle ? r.Idle : "");
    }
    void everyAction()
    {
        QFETCH(QString, name);
        QFETCH(bool, none);
        QFETCH(bool, topic);
        QFETCH(bool, line);
        QFETCH(bool, changesFile);
        QFETCH(QString, idle);
        // The check comes first because indexing a hash with an unknown name would insert an empty
        // list, whose value() answers false. A mistyped row with three false flags would then
        // pass.
        QVERIFY2(FStates.contains(name), "not in the table");
        QCOMPARE(FStates[name].value(0), none);
        QCOMPARE(FStates[name].value(1), topic);
        QCOMPARE(FStates[name].value(2), line);
        if (!none && !topic && !line)
            return;
        // Run it where it is enabled (a topic, else the line, else nothing selected).
        const int state = topic ? 1 : line ? 2 : 0;
        TShellHost& h = Shared();
        // The topic wins when a command is enabled in more than one state: actFormatBold runs on
        // B, actFormatArrowStyles on the line, and actInsertFloatTopic, which wants an empty
        // selection, in state 0.
        Open(h, state);
        if (const auto prepare = Prepare(name)) {
            // A preparation may change the selection, the focus or the map, so pending events are
            // handled and the enabled states refreshed once more before the command runs.
            prepare(h);
            TShellHost::Idle();
            h.Actions->UpdateActions();
        }
        // Kept so that the same map can be judged afterwards, even if the command makes another
        // one current. It may be dangling by then, which is why IsOpen is asked first.
        TMindMap* opened = h.Map();
        if (changesFile && opened->GetIsDirty()) {
            // What the preparation changed counts as saved: the command starts from an unmodified map.
            opened->SetStatus(dsUnmodified);
            // Setting the status alone isn't enough: the window title must drop its star as well,
            // and the check just below depends on it.
            opened->NotifyAfterSave();
            TShellHost::Idle();
        }
        const bool wasModified = opened->GetIsDirty();
        // A star already in the title would make the later title check pass without the command
        // having done anything.
        QVERIFY(!changesFile || !h.Main->windowTitle().contains(u'*'));
        // A toast of an earlier command goes by itself after its time, which
        // may fall within this one: only this command's toasts are seen.
        if (TNotificationWindowHelper::HasInst())
            TNotificationWindowHelper::Inst().CloseAllWindows(false);
        // So does a balloon hint of an earlier command.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits("TKzBalloonHint"))
                w->hide();
        TShellHost::Idle();
        const QStringList before = Observe(h);
        const QString mapBefore = MapState(h.Map());
        // Counted after the preparation, so its own steps are not mistaken for the command's.
        const qsizetype undo = h.Map()->GetExecutedCommands()->Count();
        QVERIFY(h.Actions->ExecuteAction(name));
        TShellHost::Idle();
        QTest::qWait(60); // a modal window is answered, a blink starts
        const QStringList after = Observe(h);
        // A command that changes what a save writes leaves the map modified,
        // whatever it moved on screen; one that does not, leaves it as it was.
        if (IsOpen(h, opened)) {
            if (changesFile) {
                QVERIFY2(opened->GetIsDirty(), qPrintable(name + QStringLiteral(" left the map unmodified")));
                // "map" comes from the working copy map.vbrk and the star marks it as modified, so
                // this confirms that the change has reached the window and not just the map
                // object.
                QVERIFY2(h.Main->windowTitle().startsWith(QLatin1String("[map*]")),
                    qPrintable(h.Main->windowTitle()));
            } else if (!wasModified) {
                QVERIFY2(
                    !opened->GetIsDirty(), qPrintable(name + QStringLiteral(" marked the map modified")));
            }
        } else {
            // A command that closes the map can be a Kept row, as with actFileClose. For a Changed
            // row it is an error, since the result could no longer be checked.
            QVERIFY2(!changesFile, qPrintable(name + QStringLiteral(" closed the map")));
        }
        if (!idle.isEmpty()) {
            // For these rows equality is the expected result, so a handler that one day starts to
            // do something fails here and its row has to be revised.
            QCOMPARE(after, before);
            return;
        }
        QVERIFY2(after != before, qPrintable(name + QStringLiteral(" changed nothing visible")));
        // One undoable step: one Ctrl+Z takes the map back.
        TMindMap* map = h.Map();
        // Only a command that added exactly one step is undone: with 2 steps before it, the count
        // must now be 3. Commands that add none or several skip this part.
        if (map && map->GetExecutedCommands()->Count() == undo + 1 && h.Canvas()) {
            // The command may have moved the focus to a panel or an editor, where Ctrl+Z would not
            // reach the map.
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
                    // For example, "B parent=Plan exp=0 frame=2" becomes "B parent=Plan frame=2".
                    // The place is removed with both its numbers, as in " at=12.50,-3.00", because
                    // the pattern runs on to the next space.
                    l.remove(QRegularExpression(QStringLiteral(" exp=\\d")));
                    l.remove(QRegularExpression(QStringLiteral(" at=[-0-9.,]+")));
                    l.remove(QRegularExpression(QStringLiteral(" vis=\\d")));
                }
                return lines;
            };
            const QStringList back = shown(MapState(map));
            const QStringList was = shown(mapBefore);
            // The loop goes to the end of the longer list, and value() gives an empty string past
            // the end of the shorter one. A topic that is missing or left over after Undo
            // therefore fails with its own line in the message.
            for (int i = 0; i < std::max(back.size(), was.size()); ++i)
                QCOMPARE(back.value(i), was.value(i));
        }
        // Rows that return earlier don't come here; Open leaves full screen too, before the next
        // command.
        h.Main->SetFullScreen(false);
    }

    // ---- services ------------------------------------------------------------------

    void everyServiceIsWired()
    {
        {
            // The block matters: the shell is destroyed at its end, and the checks after it need a
            // program without one.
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
            // The list macro expands the block once per service. Each scope replaces one pointer
            // with null and puts it back when its block ends, so every pass starts with all
            // services present, as the comparison after the loop of expansions confirms.
            MT_APP_SERVICES(BRC_LEAVE_OUT)
#undef BRC_LEAVE_OUT
            QCOMPARE(TmtShell::MissingServices(), QStringList());
        }
        // Without a shell they are missing, and the check names them.
        const QStringList missing = TmtShell::MissingServices();
        // Two names are enough to show that the check reports services after the shell has gone;
        // the rest of the list isn't compared.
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
        // A and B from the fixture and the new topic make 3. B's own children don't count, as they
        // hang under B and not under the root.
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
        // The answer is queued before the key is pressed, because the input box takes it while the
        // key is being handled.
        h.Ui.InputAnswers << QStringLiteral("because");
        h.Key(Qt::Key_F2);
        QCOMPARE(h.Ui.InputPrompts.size(), 1);
        QCOMPARE(line->GetCaption(), QStringLiteral("because"));
        QCOMPARE(map->GetExecutedCommands()->Count(), undo + 1);
        h.Key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(line->GetCaption(), QStringLiteral("why"));
        // Cancelling the box changes nothing.
        h.Ui.InputAnswers << QString();
        // The null string queued above stands for the cancelled box. The caption was set back to
        // "why" by the undo, so that is what has to remain.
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
        // Press and release are sent to the viewport, the widget that receives real mouse events
        // in a scrolling view, not to the view around it.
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
        // The flag starts as false, so the check accepts a menu whose Delete is hidden as well as
        // one that has none.
        for (QAction* a : popup->actions())
            if (a->objectName() == QLatin1String("actEditDeleteSelected"))
                popupDelete = a->isVisible();
        QVERIFY(!popupDelete);
        popup->grab().save(Shot(QStringLiteral("canvas_menu_nothing_selected.png")));
        QTest::keyClick(popup, Qt::Key_Escape);
        TShellHost::Idle();
        QVERIFY(!popup->isVisible());
        // These are the shared commands of the Edit menu. Hiding one of them for the popup would
        // also switch off its shortcut, since Qt ignores the shortcuts of invisible actions; the
        // Delete key below shows that it still works.
        QVERIFY(h.Act("actEditDeleteSelected")->isVisible());
        QVERIFY(h.Act("actEditCut")->isVisible());
        QVERIFY(h.Act("actEditCopy")->isVisible());
        QVERIFY(h.Act("actEditText")->isVisible());
        // Delete still deletes the topic selected next.
        Select(map, Find(map, QStringLiteral("A")));
        h.Canvas()->setFocus();
        h.Key(Qt::Key_Delete);
        QVERIFY(!Find(map, QStringLiteral("A")));
        // The root started with A and B, so one child is left once A is gone.
        QCOMPARE(map->GetRootTopic()->GetChildCount(false), 1);
    }

    void exportPngProposesTheMapNameAndEndsInTheFinishDialog()
    {
        TShellHost h;
        Open(h, 0);
        QMenu* exportMenu = h.Main->Menus()->Menu(QStringLiteral("menuExport"));
        QAction* png = h.Act("miExportPng");
        QVERIFY(exportMenu->actions().contains(png));
        // The answer has no extension on purpose: the picture is looked for below as picture.png,
        // so the export has to add it.
        h.Ui.FileAnswers << Path(QStringLiteral("picture"));
        // The list is shared by all tests of the class, and the count of exactly one dialog below
        // is meaningful only from an empty start.
        FModals->Seen.clear();
        png->trigger();
        TShellHost::Idle();
        QTest::qWait(60);
        // The save dialog proposed the central topic's text with the extension, beside the map.
        QCOMPARE(h.Ui.FileDialogDirs, QStringList { Path(QStringLiteral("Plan.png")) });
        // Loading the file shows that a readable picture was written, not just that a file with
        // that name exists.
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
        // Entries are recognised by their object name, so other items of the submenu are passed
        // over.
        for (QAction* a : langs->actions())
            if (a->objectName().startsWith(QLatin1String("actLanguage_")))
                shown << a->text();
        QStringList installed;
        for (const TmtLanguageInfo& l : h.Shell.Languages()->Languages())
            installed << l.Name;
        // Without this, two empty lists would be equal and the test would pass with no language at
        // all. The comparison below covers the order too.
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
        // The very same signal is sent for both directions, so the window's current state has to
        // decide whether it goes away or comes back.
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
        // The shell is shared, so the old size has to return on every way out, including a QVERIFY
        // that leaves the function early. The guard holds h by reference and the size by value.
        const auto restore = qScopeGuard([&h, size] { h.Main->resize(size); });
        h.Main->resize(1440, 800);
        Open(h, 1);
        // A failing QVERIFY inside Open returns only from Open. Without this question the test
        // would go on without a usable map.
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
        // In the 0x00BBGGRR order 0xFF0000 has its blue byte full and the other two zero. One
        // click has to reach both places: the palette, which keeps the colour for next time, and
        // the font of the selected topic.
        QCOMPARE(h.Actions->PaletteColor(TmtPalette::Font), TColor(0xFF0000));
        QCOMPARE(Find(h.Map(), QStringLiteral("B"))->GetFont()->GetColor(), TColor(0xFF0000));
    }
};

// The macro supplies the program's main function. The moc output is included after it because a
// class with Q_OBJECT is defined in a source file here and not in a header.
BRC_TEST_MAIN_WIDGETS(TestCommandModel)
#include "tst_mtCommandModel.moc"
