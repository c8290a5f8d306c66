// The command table: one row per action with its enabled state on an empty
// program and on a map with a topic selected, and what it does or what it
// waits for; the update pass; the File commands' save rules; the Insert
// commands' placement rules.

#include "tst_mtMainWindowFixture.h"

#include "kz/KzShellLauncherU.h"
#include "model/AppSettingU.h"
#include "model/mtFont.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>

using namespace ShellTest;

namespace {

struct TRow {
    const char* Name;
    bool Empty; // enabled with no map open
    bool Topic; // enabled with a map whose main topic is selected on the map view
    const char* Does; // what it does, or "waits: ..." for the part that is not built
};

// clang-format off
const TRow kRows[] = {
    // Help.
    { "actHelpContents", true, true, "opens the manual or says it is missing" },
    { "actHelpIntro", true, true, "hidden; opens the read-me file" },
    { "actHelpOnlineQuickStart", false, false, "hidden; no page to open" },
    { "actHelpAbout", false, false, "waits: about box" },
    { "actHelpTutorial", false, false, "waits: start page" },
    { "actHelpOnlineHelp", false, false, "hidden; no page to open" },
    { "actHelpFeedback", true, true, "mail to the support address" },
    { "actHelpCheckUpdate", true, true, "the version check dialog" },
    { "actHelpUpdaterProxySettings", true, true, "hidden; does nothing" },
    { "actHelpTellFriend", true, true, "mail without recipient" },
    { "actHelpWebsite", true, true, "opens the website" },
    { "actHelpSubscribeNewsLetter", true, true, "opens the newsletter page" },
    // Edit.
    { "actEditText", false, true, "controller EditTopicCaption" },
    { "actEditUndo", false, true, "controller Undo (the insert)" },
    { "actEditRedo", false, false, "controller Redo" },
    { "actEditCut", false, true, "controller Cut" },
    { "actEditCopy", false, true, "controller Copy" },
    { "actEditPaste", false, false, "controller Paste (the clipboard is empty)" },
    { "actEditPasteAsText", false, false, "controller PasteAsText (no text on the clipboard)" },
    { "actEditPasteAsImage", false, false, "controller PasteAsImage (no picture on the clipboard)" },
    { "actEditPasteAsHyperlink", false, false, "controller PasteAsHyperlink (no text on the clipboard)" },
    { "actEditPasteAsAttach", false, false, "never enabled: no file on the clipboard is reported" },
    { "actEditPasteAsNotes", false, false, "pastes the clipboard text as the topic's notes" },
    { "actEditSelectAll", false, true, "controller SelectAll" },
    { "actEditFilter", false, false, "waits: issue 26 filter sidebar" },
    { "actEditFind", false, true, "controller SearchMap: the find bar" },
    { "actEditFindNext", false, true, "controller SearchMapFindNext" },
    { "actEditDeleteSelected", false, true, "controller DeleteSelected (Del, Backspace)" },
    // View.
    { "actViewZoomIn", false, true, "map view zoom +0.1" },
    { "actViewZoomOut", false, true, "map view zoom -0.1" },
    { "actBrowseBack", false, false, "hidden, no handler" },
    { "actBrowseForward", false, false, "hidden, no handler" },
    { "actViewSaveDesktop", true, true, "saves the window layout under a name" },
    { "actViewDeleteDesktop", true, true, "deletes a saved window layout" },
    { "actViewToggleLeftSidebars", true, true, "collapses or opens the left dock side" },
    { "actViewToggleRightSidebars", true, true, "collapses or opens the right dock side" },
    { "actViewToggleFullScreen", true, true, "full screen and back" },
    { "actViewShowPanBtn", true, true, "hidden; inverts ShowPanButton" },
    { "actViewSetFloatingAddRemoveBtnsSize", false, false, "no handler" },
    { "actViewShowFloatingAddRemoveBtns", false, true, "inverts ShowSmallFloatingButtons" },
    { "actViewHomemap", true, true, "controller ShowHomemap" },
    { "actViewWelcomePage", false, false, "waits: start page" },
    { "actViewShowTaskRelationInMap", false, false, "hidden, no handler" },
    { "actViewShowTaskInfoInMap", true, true, "does nothing" },
    { "actShowProjectFolder", true, true, "shows the project folder sidebar and focuses it" },
    // Insert.
    { "actInsertSubTopic", false, true, "inserts a sub-topic (Ins)" },
    { "actInsertSubtopicForMouseNearTopic", false, false, "hidden; waits: issue 24 canvas popup" },
    { "actInsertRightSubtopicForMouseNearTopic", false, false, "hidden; waits: issue 24 canvas popup" },
    { "actInsertLeftSubtopicForMouseNearTopic", false, false, "hidden; waits: issue 24 canvas popup" },
    { "actInsertMultiSubTopics", false, false, "waits: multiple-topics dialog" },
    { "actInsertTopicBefore", false, true, "inserts a sibling above (Shift+Enter)" },
    { "actInsertTopicAfter", false, true, "inserts a sibling below (Enter)" },
    { "actInsertParentTopic", false, true, "controller InsertParentTopic" },
    { "actInsertFloatingText", false, false, "waits: issue 24 canvas popup" },
    { "actInsert_StartInsertFloatingText", false, true, "controller StartInsertFloatingText" },
    { "actInsert_StartInsertFloatTopic", false, true, "controller StartInsertFloatingTopic" },
    { "actInsertFloatTopic", false, false, "waits: issue 24 canvas popup" },
    { "actInsertAnnotation", false, false, "hidden, no handler" },
    { "actInsertRelationStraight", false, true, "controller StartInsertExtraLink straight" },
    { "actInsertRelation", false, true, "controller StartInsertExtraLink Bezier" },
    { "actInsertBoundary", false, false, "hidden, no handler" },
    { "actInsertLinkedMap", false, true, "save dialog, controller CreateLinkedMap" },
    { "actInsertSaveSubtopicsAsLinkMap", false, false, "hidden, no handler" },
    { "actInsertSubtopicsFromLinkedMap", false, false, "no handler" },
    { "actInsertTask", false, false, "hidden, always disabled" },
    { "actInsertTaskForMouseNearTopic", false, false, "hidden, always disabled" },
    { "actInsertRightTaskForMouseNearTopic", false, false, "hidden, always disabled" },
    { "actInsertLeftTaskForMouseNearTopic", false, false, "hidden, always disabled" },
    { "actInsertResource", false, false, "hidden, no handler" },
    { "actInsertResourceForMouseNearTopic", false, false, "hidden, no handler" },
    { "actInsertLeftResourceForMouseNearTopic", false, false, "hidden, no handler" },
    { "actInsertRightResourceForMouseNearTopic", false, false, "hidden, no handler" },
    // Topic.
    { "actTopicIconGroups", false, false, "waits: issue 26 icon sidebar" },
    { "actTopicClearIcons", false, true, "controller ClearIconsOfSelectedTopics" },
    { "actTopicDeleteSelectedIcon", false, true, "controller deletes the selected/clicked icon" },
    { "actTopicNotes", false, true, "shows or hides the notes sidebar" },
    { "actTopicClearNotes", false, true, "controller ClearTopicNotes" },
    { "actTopicImgFromLib", false, true, "shows or hides the image library sidebar" },
    { "actTopicImgFromFile", false, false, "waits: picture dialog" },
    { "actTopicClearImage", false, true, "controller ClearImage" },
    { "actTopicResetImgSize", false, true, "controller ResetTopicImageSize" },
    { "actTopicDrawImage", false, false, "hidden: the picture editor is Windows-only" },
    { "actTopicAttachment", false, false, "waits: attachment dialog" },
    { "actTopicShowAttachments", false, false, "waits: issue 26 attachments sidebar" },
    { "actTopicHyperlink", false, false, "waits: hyperlink dialog" },
    { "actTopicOpenDefaultLink", false, false, "controller OpenDefaultHyperlink (the topic has none)" },
    { "actTopicShowHyperlinks", false, false, "waits: issue 26 hyperlinks sidebar" },
    { "actTopicTaskInfo", false, true, "controller ShowTaskInfoSidebar (no task sidebar exists)" },
    { "actTopicResource", false, false, "hidden, no handler" },
    { "actTopicOthers", false, false, "hidden, no handler" },
    { "actTopicEmailRes", true, true, "hidden; controller SendEmailToSelectedResource" },
    // Format.
    { "actFormatNumbering", false, false, "waits: numbering dialog" },
    { "actTextLeftAlign", false, false, "no handler" },
    { "actTextCenterAlign", false, false, "no handler" },
    { "actTextRightAlign", false, false, "no handler" },
    { "actFormatFillColor", false, false, "waits: issue 26 colour palettes" },
    { "actFormatLineColor", false, false, "waits: issue 26 colour palettes" },
    { "actFormatFontColor", false, false, "waits: issue 26 colour palettes" },
    { "actFormatPainter", false, false, "no handler" },
    { "actFormatBold", false, true, "controller IncludeFontStyle bold" },
    { "actFormatItalic", false, true, "controller SetShapeIncludeFontStyle italic" },
    { "actFormatUnderline", false, true, "controller SetShapeIncludeFontStyle underline" },
    { "actFormatStrike", false, true, "controller SetShapeIncludeFontStyle strike-out" },
    { "actFormatMapProperties", false, false, "waits: map background dialog" },
    { "actFormatAlignVertically", false, true, "controller AlignTopicsVertically (the controller counts the topic itself as a child of its parent)" },
    { "actFormatCenterMap", false, true, "resizes the page or centres the map" },
    { "actFormatResetTopicsPositions", false, true, "controller ResetAllTopicPositions" },
    { "actFormatArrowStyles", false, false, "enabled for a relationship line; no handler" },
    { "actFormatReversChildOrder", false, true, "controller ReverseChildOrder" },
    { "actFormatShowHintForTopicFormatToolbar", false, false, "waits: issue 26 formatting toolbar" },
    // Tool.
    { "actToolCheckSpell", false, true, "controller SpellCheckMindMap" },
    { "actToolCustomize", true, true, "toolbar customiser" },
    { "actToolOptions", true, true, "options dialog" },
    { "actToolSetTopicRelationStyle", true, true, "options dialog on the relation style" },
    { "actToolMouseTool", false, true, "controller SwitchActiveViewCurrentTool select" },
    { "actToolHandTool", false, true, "the view switches to the pan tool" },
    // File.
    { "actFileNewBlankProject", false, false, "hidden, no handler" },
    { "actFileNewBlank", true, true, "controller AddNewBlankDoc" },
    { "actFileNewFromTemp", false, false, "hidden, no handler" },
    { "actFileOpen", true, true, "open dialog, controller LoadDocFromFile" },
    { "actFileSave", false, true, "saves (asks a name for a new map)" },
    { "actFileSaveAs", false, true, "save dialog, controller SaveToFile" },
    { "actFileSaveAll", false, true, "saves every modified map" },
    { "actFileClose", false, true, "hidden; controller CloseActiveViewDocument" },
    { "actFileCloseAll", false, true, "controller CloseAllDocuments" },
    { "actFilePreview", false, true, "hidden; no execute handler" },
    { "actFilePrint", false, true, "the map printing options dialog" },
    { "actFileEmail", false, true, "controller EmailActiveMindMap" },
    { "actFilePackEmail", false, true, "the pack dialog (a saved map), else save first" },
    { "actFileSecurity", false, false, "hidden, no handler" },
    { "actFileProperties", false, false, "no handler" },
    { "actFileExit", true, true, "closes the main window" },
    { "actFileImportText", true, true, "controller InsertMultiSubtopicsFromFile" },
    { "actFileLocateInExplorer", false, true, "shows the file in the file manager" },
    { "actFileCopyPath", false, true, "puts the file name on the clipboard" },
    // Navigate.
    { "actFoldingShowLevel1", true, true, "controller ExpandMouseNearTopic 1" },
    { "actFoldingShowLevel2", true, true, "controller ExpandMouseNearTopic 2" },
    { "actFoldingShowLevel3", true, true, "controller ExpandMouseNearTopic 3" },
    { "actFoldingShowAllLevel", true, true, "controller ExpandMouseNearTopic all" },
    { "actFoldingToggle", true, true, "toggles the selected or right-clicked topic" },
    { "actNavGotoCentralTopic", false, true, "controller GotoRootTopic" },
    { "actNavGotoLastTopic", false, true, "controller GotoLastInsertedTopic" },
    { "actNavShowLevel1BaseOnSelected", false, true, "controller ExpandSelectedTopic 1" },
    { "actNavShowLevel2BaseOnSelected", false, true, "controller ExpandSelectedTopic 2" },
    { "actNavShowLevel3BaseOnSelected", false, true, "controller ExpandSelectedTopic 3" },
    { "actNavShowAllLevelBaseOnSelected", false, true, "controller ExpandSelectedTopic all" },
    { "actNavToggleExpandingBaseOnSelected", false, true, "controller ToggleExpanding" },
    { "actNavFocusMap", false, true, "controller FocusWorkingMap" },
    // Exporter.
    { "actExportPPT", false, true, "save dialog, controller ExportToPPT" },
    { "actExportXls", false, true, "hidden; controller report export xls" },
    { "actExportOdt", false, true, "hidden; controller report export odt" },
    { "actExportOds", false, true, "hidden; controller report export ods" },
    { "actExportDoc", false, true, "hidden; save dialog, controller OldExportToWordDoc" },
    { "actExportHtml", false, true, "hidden; controller report export html" },
    { "actExportPDF", false, true, "hidden; controller report export pdf" },
    { "actExportTxt", false, true, "hidden; controller report export txt" },
    // Picture alignment.
    { "actImgLeft", false, true, "controller SetTopicTextImgAlign text right" },
    { "actImgRight", false, true, "controller SetTopicTextImgAlign text left" },
    { "actImgTop", false, true, "controller SetTopicTextImgAlign text bottom" },
    { "actImgBottom", false, true, "hidden; does nothing" },
    // New.
    { "actDocEditor", false, true, "shows the document editor, or hides it when it has the focus" },
    { "actDocProperties", false, true, "shows the metadata sidebar" },
    { "actExportToSimpleHtml", false, true, "scope dialog, export of netHtml" },
    { "actExportToRtf", false, true, "scope dialog, export of netRtf" },
    { "actExportToPlainText", false, true, "scope dialog, export of netText" },
    { "actExportToMarkdown", false, true, "scope dialog, export of netMarkdown" },
    { "actExportToWordDocx", false, true, "scope dialog, export of netDocx" },
    { "actBackup", false, true, "the backup dialog (a saved map), else save first" },
    { "actLocateBackupArchive", false, true, "shows the last backup archive or says why not" },
    { "actExportToPdf", false, true, "scope dialog, export of netPdf" },
    { "actAbsPathsRel", false, true, "converts the map's absolute link paths" },
    { "actMindMapView", false, true, "controller SwitchToMindMapView" },
    { "actOutlineView", false, true, "switches the map to the outline" },
    { "actMoveUpSelected", false, true, "controller MoveUpSelectedTopic" },
    { "actMoveDownSelected", false, true, "controller MoveDownSelectedTopic" },
    { "actInsertDateTime", false, false, "waits: date and time dialog" },
    { "actSplitAndImportWordDocOutline", false, true, "open dialog, controller ImportAndSplitWordDocument" },
    { "actTags", false, false, "waits: issue 26 tag selector" },
};
// clang-format on

struct TStates {
    QHash<QString, bool> Empty;
    QHash<QString, bool> Topic;
    QHash<QString, bool> Visible;
    QHash<QString, bool> Waits;
    QHash<QString, bool> Ran; // ExecuteAction with the topic selected (waiting actions only)
};

} // namespace

class TestCommandTable : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QString Path(const QString& aName) const { return FDir.filePath(aName); }
    TStates FStates;

private Q_SLOTS:
    void initTestCase()
    {
        GetAppSetting().HomemapFileName = Path(QStringLiteral("Homemap.vbrk"));
        TShellHost h;
        for (const TmtActionSpec& s : h.Actions->Specs())
            FStates.Empty.insert(s.Name, h.Actions->IsEnabled(s.Name));
        TMindMap* map = h.NewMap();
        QVERIFY(map);
        h.Key(Qt::Key_Insert);
        QVERIFY(h.Selected() && !h.Selected()->IsRoot());
        for (const TmtActionSpec& s : h.Actions->Specs()) {
            FStates.Topic.insert(s.Name, h.Actions->IsEnabled(s.Name));
            FStates.Visible.insert(s.Name, h.Actions->Action(s.Name)->isVisible());
            FStates.Waits.insert(s.Name, !s.WaitsFor.isEmpty());
            if (!s.WaitsFor.isEmpty())
                FStates.Ran.insert(s.Name, h.Actions->ExecuteAction(s.Name));
        }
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
        QHash<int, int> perList;
        for (const TmtActionSpec& s : h.Actions->Specs()) {
            names.insert(s.Name);
            ++perList[static_cast<int>(s.List)];
        }
        QCOMPARE(names, rows);
        QCOMPARE(static_cast<int>(h.Actions->Specs().size()), 178);
        // Others, Edit, View, Insert, Topic, Format, Tool, File, Navigate, Exporter, ImgAlign, New.
        const int sizes[] = { 12, 16, 17, 27, 19, 19, 6, 19, 13, 8, 4, 18 };
        for (int i = 0; i < 12; ++i)
            QCOMPARE(perList.value(i), sizes[i]);
    }

    void everyAction_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("topic");
        QTest::addColumn<QString>("does");
        for (const TRow& r : kRows)
            QTest::newRow(r.Name) << QString::fromLatin1(r.Name) << r.Empty << r.Topic
                                  << QString::fromLatin1(r.Does);
    }
    void everyAction()
    {
        QFETCH(QString, name);
        QFETCH(bool, empty);
        QFETCH(bool, topic);
        QFETCH(QString, does);
        QVERIFY2(FStates.Empty.contains(name), "not in the table");
        QCOMPARE(FStates.Empty.value(name), empty);
        QCOMPARE(FStates.Topic.value(name), topic);
        // An action that waits for another part names it and never runs.
        QCOMPARE(FStates.Waits.value(name), does.contains(QLatin1String("waits:")));
        QVERIFY(!FStates.Ran.value(name));
        // Hidden actions stay out of the menus.
        QCOMPARE(FStates.Visible.value(name), !does.startsWith(QLatin1String("hidden")));
    }

    void updatePassesCoalesce()
    {
        TShellHost h;
        const int before = h.Actions->UpdatePassCount();
        for (int i = 0; i < 20; ++i)
            h.Actions->RequestUpdate();
        TShellHost::Idle();
        QCOMPARE(h.Actions->UpdatePassCount(), before + 1);
        // A change of the map asks for one pass as well.
        h.NewMap();
        const int afterMap = h.Actions->UpdatePassCount();
        QVERIFY(h.Act("actFileSave")->isEnabled());
        h.Key(Qt::Key_Insert);
        QVERIFY(h.Actions->UpdatePassCount() > afterMap);
        QVERIFY(h.Act("actEditUndo")->isEnabled());
        // A menu of the table updates before it shows.
        QMenu* edit = h.Main->menuBar()->findChild<QMenu*>(QStringLiteral("menuEdit"));
        QVERIFY(edit);
        QVERIFY(edit->actions().contains(h.Act("actEditUndo")));
        QVERIFY(!edit->actions().contains(h.Act("actInsertTask")));
    }

    void disabledShortcutDoesNothing()
    {
        TShellHost h;
        TMindMap* map = h.NewMap();
        QVERIFY(!h.Act("actEditUndo")->isEnabled());
        const int topics = map->GetGlyphList()->Count();
        h.Key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(map->GetGlyphList()->Count(), topics);
        QVERIFY(!h.Actions->ExecuteAction(QStringLiteral("actEditRedo")));
    }

    void insertPlacement()
    {
        TShellHost h;
        TMindMap* map = h.NewMap();
        TmmTopic* root = map->GetRootTopic();
        {
            TmtUpdateScope scope(map);
            map->ClearSelection();
        }
        h.Key(Qt::Key_Insert); // nothing selected: a main topic
        QCOMPARE(root->GetChildCount(false), 1);
        QCOMPARE(h.Selected()->GetParentTopic(), root);
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(root);
        }
        h.Key(Qt::Key_Return); // Enter on the central topic: a sub-topic
        QCOMPARE(root->GetChildCount(false), 2);
        h.Key(Qt::Key_Return);
        h.Key(Qt::Key_Return);
        QCOMPARE(root->GetChildCount(msRight, false) + root->GetChildCount(msLeft, false), 4);
        // Four on the right and none on the left: Enter starts the left half.
        if (root->GetChildCount(msLeft, false) == 0) {
            h.Key(Qt::Key_Return);
            QCOMPARE(h.Selected()->GetSide(), msLeft);
        }
        // Shift+Enter inserts above the selected topic.
        TmmTopic* current = h.Selected();
        h.Key(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(h.Selected()->GetParentTopic(), current->GetParentTopic());
        QVERIFY(h.Selected() != current);
    }

    void backspaceDeletesLikeDel()
    {
        TShellHost h;
        TMindMap* map = h.NewMap();
        h.Key(Qt::Key_Insert);
        h.Key(Qt::Key_Return);
        QCOMPARE(map->GetRootTopic()->GetChildCount(false), 2);
        h.Key(Qt::Key_Backspace);
        QCOMPARE(map->GetRootTopic()->GetChildCount(false), 1);
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(map->GetRootTopic()->GetFirstChild());
        }
        h.Key(Qt::Key_Delete);
        QCOMPARE(map->GetRootTopic()->GetChildCount(false), 0);
        // The central topic is not deleted.
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(map->GetRootTopic());
        }
        TShellHost::Idle();
        QVERIFY(!h.Act("actEditDeleteSelected")->isEnabled());
    }

    void saveAsRules_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no extension") << "plan"
                                      << "plan.vbrk";
        QTest::newRow("other extension") << "plan.txt"
                                         << "plan.vbrk";
        QTest::newRow("capital extension") << "Plan.VBRK"
                                           << "Plan.vbrk";
    }
    void saveAsRules()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan: a/b?"), { QStringLiteral("x") });
        QCOMPARE(TfrmActions::ProposedFileName(map), QStringLiteral("Plan  a b"));
        h.Ui.FileAnswers << Path(typed);
        QVERIFY(h.Actions->ExecuteAction(QStringLiteral("actFileSaveAs")));
        QVERIFY(h.Actions->SaveAccepted());
        QCOMPARE(map->GetFileName(), Path(saved));
        QVERIFY(QFile::exists(Path(saved)));
        QCOMPARE(TfrmActions::ProposedFileName(map), saved);

        // Choosing the map's own file saves nothing.
        h.Key(Qt::Key_Insert);
        h.Ui.FileAnswers << Path(saved);
        QVERIFY(h.Actions->ExecuteAction(QStringLiteral("actFileSaveAs")));
        QVERIFY(!h.Actions->SaveAccepted());
        QCOMPARE(h.Ui.Messages.size(), 1);
        QVERIFY(h.Ui.Messages.first().Text.contains(QStringLiteral("unerlaying file")));
        QVERIFY(map->GetIsDirty());
        // Cancelling the dialog saves nothing either.
        QVERIFY(h.Actions->ExecuteAction(QStringLiteral("actFileSaveAs")));
        QVERIFY(!h.Actions->SaveAccepted());
        QVERIFY(map->GetIsDirty());
    }

    void readOnlyMapAsksForAnotherName()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("RO"), { QStringLiteral("x") });
        QVERIFY(TmtApp::Instance().SaveToFile(map, Path(QStringLiteral("ro.vbrk")), false));
        map->SetIsOriginalFileReadonly(true);
        h.Key(Qt::Key_Insert);
        h.Ui.MessageAnswers << mrNo;
        h.Key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(h.Ui.Messages.size(), 1);
        QVERIFY(h.Ui.Messages.first().Text.contains(QStringLiteral("readonly")));
        QVERIFY(!h.Actions->SaveAccepted());
        QVERIFY(map->GetIsDirty());
        // Closing it and answering "save" then "no other name" keeps it open.
        h.Ui.MessageAnswers << mrYes << mrNo;
        QVERIFY(!TmtApp::Instance().CloseActiveViewDocument());
        QCOMPARE(h.Main->GetTabCount(), 1);
        // Yes: saved under the new name.
        h.Ui.MessageAnswers << mrYes;
        h.Ui.FileAnswers << Path(QStringLiteral("ro-copy"));
        h.Key(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(h.Actions->SaveAccepted());
        QCOMPARE(map->GetFileName(), Path(QStringLiteral("ro-copy.vbrk")));
    }

    void saveAllSavesModifiedMapsAndComesBack()
    {
        TShellHost h;
        TMindMap* named = h.NewMapWith(QStringLiteral("Named"), { QStringLiteral("x") });
        QVERIFY(TmtApp::Instance().SaveToFile(named, Path(QStringLiteral("named.vbrk")), false));
        TMindMap* clean = h.NewMapWith(QStringLiteral("Clean"), {});
        QVERIFY(TmtApp::Instance().SaveToFile(clean, Path(QStringLiteral("clean.vbrk")), false));
        TMindMap* fresh = h.NewMapWith(QStringLiteral("Fresh"), { QStringLiteral("y") });
        h.Main->SetActiveTabIndex(0);
        h.Key(Qt::Key_Insert); // modifies "Named"
        h.Main->SetActiveTabIndex(1);
        TShellHost::Idle();
        h.Ui.FileAnswers << Path(QStringLiteral("fresh"));
        QVERIFY(h.Actions->ExecuteAction(QStringLiteral("actFileSaveAll")));
        QCOMPARE(h.Ui.FileDialogTitles.size(), 1); // only the map without a name asks
        QVERIFY(!named->GetIsDirty());
        QVERIFY(!fresh->GetIsDirty());
        QCOMPARE(fresh->GetFileName(), Path(QStringLiteral("fresh.vbrk")));
        QCOMPARE(h.Main->GetActiveTabIndex(), 1);
        QCOMPARE(h.Map(), clean);
    }

    void copyPathAndExit()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Copied"), {});
        QVERIFY(TmtApp::Instance().SaveToFile(map, Path(QStringLiteral("copied.vbrk")), false));
        QVERIFY(h.Actions->ExecuteAction(QStringLiteral("actFileCopyPath")));
        QCOMPARE(QGuiApplication::clipboard()->text(), Path(QStringLiteral("copied.vbrk")));
        QVERIFY(h.Actions->ExecuteAction(QStringLiteral("actFileExit")));
        TShellHost::Idle();
        QVERIFY(!h.Main->isVisible());
        QCOMPARE(h.Main->GetTabCount(), 0);
    }

    // F1 opens the manual in the browser. The build puts the manual beside the
    // program (build/src, like the picture libraries); this test program's data
    // folder is its own folder, so the built manual is placed there for the test.
    void manualOpensOnF1()
    {
        const QString built = QDir::cleanPath(
            QCoreApplication::applicationDirPath() + QStringLiteral("/../src/BrindlecoveManual.html"));
        QVERIFY2(
            QFile::exists(built), qPrintable(built + QStringLiteral(" is not built (target brc_manual)")));
        QFile f(built);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("<title>Brindlecove Manual</title>"));
        const QString manual
            = QCoreApplication::applicationDirPath() + QStringLiteral("/BrindlecoveManual.html");
        QFile::remove(manual);
        QVERIFY(QFile::copy(built, manual));
        const auto cleanup = qScopeGuard([&] { QFile::remove(manual); });
        TKzRecordingShellLauncher launcher;
        TKzShellLauncherGuard guard(&launcher);
        TShellHost h;
        h.Key(Qt::Key_F1);
        QCOMPARE(launcher.OpenedUrls, QList<QUrl> { QUrl::fromLocalFile(manual) });
        QVERIFY(h.Ui.Messages.isEmpty());
    }

    void manualMissingNamesTheProgram()
    {
        // No manual in the program's data folder (moved away for the test's duration).
        const QString manual
            = QCoreApplication::applicationDirPath() + QStringLiteral("/BrindlecoveManual.html");
        const QString away = manual + QStringLiteral(".away");
        QFile::remove(away);
        QVERIFY(!QFile::exists(manual) || QFile::rename(manual, away));
        const auto restore = qScopeGuard([&] {
            if (QFile::exists(away))
                QFile::rename(away, manual);
        });
        TKzRecordingShellLauncher launcher;
        TKzShellLauncherGuard guard(&launcher);
        TShellHost h;
        QVERIFY(h.Actions->ExecuteAction(QStringLiteral("actHelpContents")));
        QCOMPARE(h.Ui.Messages.size(), 1);
        QCOMPARE(h.Ui.Messages.first().Text,
            QStringLiteral("Missing help document. You might need to reinstall %1.").arg(TmtApp::AppTitle()));
        QVERIFY(launcher.OpenedUrls.isEmpty());
    }

    void copyPasteAndBoldThroughKeys()
    {
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("a"), QStringLiteral("b") });
        TmmTopic* a = map->GetRootTopic()->GetFirstChild();
        TmmTopic* b = a->GetNextSibling();
        const auto select = [&](TmmTopic* t) {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(t);
        };
        select(a);
        TShellHost::Idle();
        h.Key(Qt::Key_C, Qt::ControlModifier);
        select(b);
        TShellHost::Idle();
        QVERIFY(h.Act("actEditPaste")->isEnabled());
        QVERIFY(h.Act("actEditPasteAsText")->isEnabled()); // the copy put text there too
        h.Key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Root(a,b(a))"));

        select(a);
        TShellHost::Idle();
        QVERIFY(!h.Act("actFormatBold")->isChecked());
        h.Key(Qt::Key_B, Qt::ControlModifier);
        QVERIFY(TmtApp::Instance().AllSelectedShapesHaveFontStyle(fsBold));
        QVERIFY(h.Act("actFormatBold")->isChecked());
        h.Key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!TmtApp::Instance().AllSelectedShapesHaveFontStyle(fsBold));
    }

    void handToolAndMouseToolArePaired()
    {
        TShellHost h;
        h.NewMap();
        QVERIFY(h.Act("actToolMouseTool")->isChecked());
        QVERIFY(!h.Act("actToolHandTool")->isChecked());
        QVERIFY(h.Actions->ExecuteAction(QStringLiteral("actToolHandTool")));
        h.Actions->UpdateActions();
        QVERIFY(!h.Act("actToolMouseTool")->isChecked());
        QVERIFY(h.Act("actToolHandTool")->isChecked());
    }
};

BRC_TEST_MAIN_WIDGETS(TestCommandTable)
#include "tst_mtCommandTable.moc"
