#pragma once

// TmtApp: the application controller, the one object through which almost
// every user action reaches the model. Action handlers, map views, sidebars and
// dialogs call TmtApp::Instance() and one of its operations; the operation finds
// the active map, checks its preconditions, builds the edit commands, runs them
// on the active map and starts the follow-ups (arranging, hints, sidebar
// refreshes).
//
// The shape of every edit operation:
//   1. check the preconditions (an active map, the selection it needs); when
//      one fails, return False (or nullptr) and change nothing, never raise;
//   2. open an update bracket on the active document (TmtUpdateScope);
//   3. build one TmtCommandGroup per user action, one command per object whose
//      value really changes, so that one action is one undo step;
//   4. ExecuteCommand with the group;
//   5. the bracket closes also when an exception passes, so observers hear of
//      the action once;
//   6. follow-ups on success.
// Exceptions raised by commands reach the caller after the brackets closed.
//
// What the controller reaches above the model it reaches through the
// interfaces it declares (mtViewIntfU.h, mtShellIntfU.h, mtPanelIntfU.h); the
// upper layers register their implementations with SetServices at start-up and
// tests register fakes. Without a registered main window there are no tabs,
// so there is no active map and every edit operation answers False.
//
// Ownership: the controller owns nothing of the model. Documents belong to
// their view containers and are freed when their tab is removed; commands
// handed to ExecuteCommand pass to the document's stacks or are freed.
//
// Re-entrancy: observers may call back into the controller while they are
// notified, so every operation reads the active document again through
// ActiveDoc instead of keeping it across a notification. GUI thread only.
//
// Implemented by concern:
//   mtControllerU.cpp            the object, look-ups, ExecuteCommand, undo, busy state, default font
//   mtControllerU_Docs.cpp       new, open, save, close, activate, rename
//   mtControllerU_Insert.cpp     inserting topics
//   mtControllerU_Delete.cpp     deleting topics, relationship lines and the new-topic hint
//   mtControllerU_Folders.cpp    program folders, per-user files, path macros, language queries
//   mtControllerU_Move.cpp       moving and re-parenting topics, alignment
//   mtControllerU_Clipboard.cpp  clipboard operations
//   mtControllerU_Format.cpp     formatting operations
//   mtControllerU_Icons.cpp      icons, pictures and tags
//   mtControllerU_Links.cpp      hyperlinks, attachments, notes and inbox drops
//   mtControllerU_Tasks.cpp      numbering of sub-topics and task data
//   mtControllerU_Views.cpp      views, tools, zoom, navigation and search
//   mtControllerU_Backup.cpp     backups of map files into zip archives
//   mtControllerU_Export.cpp     document and picture exports
//   mtControllerU_Print.cpp      printing, report exports, mailing the map, spell check

// Included by most of the program, so it includes only the small headers of
// the types it takes by value; everything named by pointer or reference is
// declared below, and a file that uses one of those includes its header.
#include "common/mtAppServicesU.h"
#include "export/NewExportInterfaceU.h"
#include "kz/KzTypes.h"
#include "model/mmBasicTypes.h"
#include "model/mtColorU.h"
#include "model/mtFont.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>

// controller/mtViewIntfU.h, mtShellIntfU.h, mtPanelIntfU.h
class IMMView;
class IMMViewCntr;
// (IAppMainForm and the other services: common/mtAppServicesU.h)
enum TmtViewToolKind : int;
enum TInsertPosition : int;
// export/mtNewExportMgrU.h, export/mtImageExportersU.h
enum class TExportResult;
class TmmExporterBase;
// export/print/mtPrintMapU.h, export/report/mtReportU.h
enum TmtPrintMode : int;
enum TMMExportType : int;
// model/
class TMindMap;
class TmmAttachment;
class TmmHyperLink;
class TmmIcon;
class TmmTopic;
class TmmTopicImage;
class TmmTopicList;
class TmtCommand;
class TmtCommandGroup;
class TmtDrawingDoc;
enum TmmUserIconGroupType : int;

// Which topic a controller operation addresses: the last selected topic, the
// topic near the mouse, or the topic under an external drag.
enum TmmCommandTarget : int { ctSelected, ctMouseNear, ctExternalDragOver };

// One relationship-line arrow style: GDI+ line caps of the start and the end
// (18 = round anchor, 20 = arrow anchor).
struct TmtArrowStyle {
    int StartCap = 18;
    int EndCap = 18;
};

// The map file extension, lower case with its dot.
inline constexpr const char* MindMapFileExt = ".vbrk";

class TmtApp {
public:
    // ---- Life cycle ----
    // The single controller, created on first use (AccessInstance(1)). It
    // touches no window when created (settings may ask for it before any exists).
    static TmtApp& Instance();
    // Frees the controller (after the main loop).
    static void ReleaseInstance();
    // 0: the current instance (nullptr when none); 1: created when missing;
    // 2: forgets it. Any other request raises Exception "Illegal request %d
    // in AccessInstance".
    static TmtApp* AccessInstance(int aRequest);
    // Always raises Exception "Access class TmtApp through Instance only".
    TmtApp();
    ~TmtApp();
    TmtApp(const TmtApp&) = delete;
    TmtApp& operator=(const TmtApp&) = delete;

    // ---- Services of the upper layers ----
    // The program's one set (AppServices()). Any of the controller's may be
    // nullptr: it then behaves as when the user cancels (dialogs), shows its
    // messages through the user-interface service (alerts), or does without
    // (panels, task rules).
    TmtAppServices& Services() { return FServices; }
    const TmtAppServices& Services() const { return FServices; }
    // Registers the controller's own services of aServices (MainForm, Actions,
    // Dialogs, GlobalData, Sidebars, TaskInfo); the others stay as they are.
    void SetServices(const TmtAppServices& aServices);

    // ---- Fields ----
    // The program's version text, read once at construction.
    const QString& AppVer() const { return FAppVer; }
    bool GetBusy() const { return FBusy; }
    // Equal values do nothing. Otherwise the wait cursor (on) or the normal
    // cursor (off), and the main window's progress indicator when it is shown.
    void SetBusy(bool Value);
    // The four arrow styles by index: 0 none, 1 at the end, 2 at the start, 3 both.
    const std::array<TmtArrowStyle, 4>& ArrowStyles() const { return FArrowStyles; }
    bool GetRunUpdaterWhenExitApp() const { return FRunUpdaterWhenExitApp; }
    void SetRunUpdaterWhenExitApp(bool aValue) { FRunUpdaterWhenExitApp = aValue; }
    // True while a map file is being saved: a second save and closing a map refuse meanwhile.
    bool GetSavingVbrkFile() const { return FSavingVbrkFile; }
    void SetSavingVbrkFile(bool aValue) { FSavingVbrkFile = aValue; }

    // ---- Active document, container and view (nullptr / False when none) ----
    IMMViewCntr* ActiveViewCntr() const;
    int GetViewCntrCount() const;
    IMMViewCntr* GetViewCntr(int aIdx) const;
    TmtDrawingDoc* ActiveDoc() const;
    TMindMap* ActiveMindMap() const;
    // The first container in tab order showing AMindMap / a map whose file
    // name equals aFileName ignoring letter case.
    IMMViewCntr* FindViewCntrByMindMap(const TMindMap* AMindMap) const;
    IMMViewCntr* FindViewCntrByFileName(const QString& aFileName) const;
    bool IsMindMapViewActive() const;
    bool IsSchedulerViewActive() const;
    bool IsGanttViewActive() const;
    bool IsCalendarViewActive() const;
    // The active container's mind-map view, created when missing.
    IMMView* GetMindMapViewOfActiveMindMap() const;
    // The mind-map view, only while it is the active view of the active container.
    IMMView* ActiveMindMapView() const;

    // ---- Selection queries ----
    bool HasOneOrMoreShapesSelected() const;
    bool OneOrMoreTopicsSelected() const;
    bool IsSingleTopicSelected() const;
    bool OneOrMoreTopicsSelectedOnMindMapView() const;
    bool IsSingleTopicSelectedOnMindMapView() const;
    TmmTopic* GetLastSelectedTopic() const;
    bool IsSingleExtraLinkSelected() const;
    bool IsActiveMindMapViewEditingTopicCaption() const;
    TmmTopic* GetTopicWhichFoldingBtnIsClickedByRightBtn() const;
    bool IsActiveViewAddingExtraLink() const;
    // The topic aCmdTarget names in the active map; nullptr without one.
    TmmTopic* GetCommandTargetTopic(TmmCommandTarget aCmdTarget) const;

    // ---- Commands and undo ----
    // Runs aCmd on the active map inside an update bracket. False, with aCmd
    // released unrun, without an active map or for an empty group.
    bool ExecuteCommand(std::unique_ptr<TmtCommand> aCmd);
    // Undo / redo the newest command, or act in the caption editor while it is
    // shown on the active mind-map view and can undo (redo).
    bool Undo();
    bool Redo();

    // ---- Documents (mtControllerU_Docs.cpp) ----
    // A new map (with its central topic when aAddRootTopic), saved to
    // aSaveToFile when given, opened in a new tab when aOpenIt (else freed).
    // True when it was opened.
    bool AddNewBlankDoc(bool aAddRootTopic, const QString& aSaveToFile, bool aOpenIt);
    // A new map file aFileName linked both ways with aTopic, saved and opened.
    bool CreateLinkedMap(const QString& aFileName, TmmTopic* aTopic);
    // Activates the map's tab when it is open; False for a missing file;
    // otherwise reads it into a new tab. Read errors are shown to the user.
    bool LoadDocFromFile(const QString& aFileName, bool addToMruList, bool aScreenBusy);
    // Opens the home map (HomemapFileName with its path macros expanded).
    bool ShowHomemap(bool IgnoreIfMissing);
    // Writes aMindMap (to aFileName when given, which becomes its file name).
    // False at once while another save runs; a failed save shows why and
    // leaves the map modified with its undo stack.
    bool SaveToFile(TMindMap* aMindMap, const QString& aFileName, bool addToMruList);
    // The one road by which a map leaves the program (asks about unsaved
    // changes). True when the map was closed (or aViewCntr is nullptr).
    bool CloseMapByViewCntr(IMMViewCntr* aViewCntr);
    bool CloseMapByFilePath(const QString& aPath);
    bool CloseActiveViewDocument();
    // From the last tab to the first; stops at the first map that stays open.
    bool CloseAllDocuments();
    bool ActivateDoc(const QString& aFileName);
    bool IsDocLoaded(const QString& aFileName) const;
    static bool IsMindMapDoc(const QString& aFileName);
    bool RenameLoadedMindMap(const QString& aOldPath, const QString& aNewPath);
    bool UpdateMindMapTabCaption(const TMindMap* AMindMap);
    // Hands a file from another start of the program to this one: the main
    // window comes to the front and, when aFileName is not empty, the map opens.
    void HandOverFromOtherInstance(const QString& aFileName);
    // The same for the files of several starts at once: every map opens, and
    // what could not be opened (or opened only in part) is told in one message.
    void HandOverFromOtherInstance(const QStringList& aFileNames);

    // ---- Inserting and deleting topics (mtControllerU_Insert.cpp, _Delete.cpp) ----
    // aInsertAsTask and aAskMainTopicType are accepted and have no effect.
    bool InsertSubTopicBaseOnSelected(bool aInsertAsTask, TmmTopicSide aSide, bool aAskMainTopicType);
    bool InsertSubTopicBaseOnMouseNearTopic(bool aInsertAsTask, TmmTopicSide aSide, bool aAskMainTopicType,
        bool aBaseOnSelectedIfNoMouseNearTopic);
    bool InsertNextSiblingTopicBaseOnSelected(TmmTopicSide aSide, bool aInsertAsTask);
    bool InsertPrevSiblingTopicBaseOnSelected(TmmTopicSide aSide);
    bool InsertParentTopic();
    // The command that adds one floating topic at (X, Y) inches (upper-left
    // corner, or centre when XYisCenter), unexecuted; Y becomes the topic's
    // height. aAttach, aLink and aImage are taken over (each may be nullptr).
    // nullptr without an active map.
    std::unique_ptr<TmtCommand> GetInsertNewFloatingTopicCmd(float X, float& Y, bool XYisCenter,
        const QString& aCaption, std::unique_ptr<TmmAttachment> aAttach, std::unique_ptr<TmmHyperLink> aLink,
        std::unique_ptr<TmmTopicImage> aImage);
    bool InsertNewFloatingTopic(float X, float Y, const QString& aCaption);
    bool InsertNewFloatingText(float X, float Y);
    // One floating topic per caption, stacked downwards from (X, Y). With
    // AttachAs tpLink / tpAttachment property i is a URL / a file for caption i.
    bool InsertFloatingTopicList(float X, float Y, const QStringList& aTopicCaptionList,
        const QStringList& aTopicPropList, TmmTopicProp AttachAs, bool BaseOnSelected,
        bool ForceImageFileAsTopicImage);
    bool InsertMultiSubtopicsFromWindow();
    bool InsertMultiSubtopicsFromString(const QStringList& aStrList);
    bool InsertMultiSubtopicsFromFile();
    bool InsertSubTopicList(const QStringList& aTopicCaptionList, const QStringList& aTopicPropList,
        TmmTopicProp AttachAs, bool BaseOnSelected, bool ForceImageFileAsTopicImage);
    // One sub-topic of aDestParent per inbox note text, before aNextSibling
    // (nullptr: at the end), as one undo step.
    bool InsertMultiSubtopicsByInboxNoteList(
        const QStringList& aNoteTexts, TmmTopic* aDestParent, TmmTopic* aNextSibling);
    bool DeleteSelectedTopic(bool aConfirm, bool aRecalcAllTaskInfo);
    bool DeleteMouseNearTopic();
    bool DeleteSelected();
    bool DeleteSelectedExtraLink();
    // The "Type your text" hint at a new topic, on the first four insertions only.
    void ShowHintForNewlyAddedTopic(int aDuration);
    // Appends to aGroup the removal of aTopic and its whole subtree, children first.
    static void AddRemoveTopicCommands(TmmTopic* aTopic, TmtCommandGroup* aGroup);
    // Font size, frame and link colour and link type of topics about to become
    // children of aTarget.
    static void StyleTopicsForNewParent(TmmTopic* aTarget, TmmTopicList* aTopicList);

    // ---- Moving and re-parenting, alignment (mtControllerU_Move.cpp) ----
    void HandleDragMoveTopic(TMindMap* aMindMap, TmmTopic* aDestTopic, unsigned aShift);
    bool PrepareForChangeParent_CleanAndSortTopicList(
        TmmTopicList* aTopicList, TmmTopicSide aNewSide, TmmTopic* aTargetTopic);
    bool ChangeTopicsPrevSibling(TMindMap* aMindMap, TmmTopicList* aTopics, TmmTopic* aNewPrevSibling,
        TmmTopicSide aNewSide, TmtCommandGroup* aCmdGroup);
    bool CleanAndSortTopicListForChangePrevSibling(TMindMap* aMindMap, TmmTopic* aCurrentParent,
        TmmTopicList* aList, TmmTopicSide aNewSide, bool aAscending);
    bool MoveUpSelectedTopic();
    bool MoveDownSelectedTopic();
    bool AlignTopicsVertically();
    bool AlignSubtopicsVertically();
    bool AlignFloatingTopicsVertically();
    bool CanAlignSelectedSubtopicsVertically() const;
    bool CanAlignSelectedFloatingTopicsVertically() const;
    bool ResetAllTopicPositions();
    bool ReverseChildOrder();

    // ---- Clipboard (mtControllerU_Clipboard.cpp) ----
    void Copy();
    bool Cut();
    bool Paste();
    bool PasteFromClipboard();
    bool CopySelectedTopics(bool CopyAsText, bool CopyAsBmp, bool CopyAsTmmTopics, int MaxBmpWidth);
    bool CutSelectedTopicsToClipboard();
    void CopyTopicImage();
    void CutTopicImage();
    bool PasteAsTopic();
    bool PasteAsText();
    bool PasteAsImage();
    bool PasteAsNotes();
    bool PasteAsHyperlink();
    bool PasteAsAttachment();

    // ---- Formatting (mtControllerU_Format.cpp) ----
    bool SetShapeFontName(const QString& aFontName);
    bool SetShapeFontSize(int aSize);
    bool SetShapeFontColor(TColor aColor);
    bool SetShapeIncludeFontStyle(TFontStyle aStyle, bool aInclude);
    bool SetShapeFillColor(TColor32 aColor);
    bool SetTopicFrameColor(TColor32 aColor);
    bool SetTopicFrame(TmmShapeFrameType aFrame);
    bool SetShapeText(const QString& aText, TmmCommandTarget aCmdTarget);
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

    // ---- Icons, pictures and tags (mtControllerU_Icons.cpp) ----
    bool AddLegacyIconToSelectedTopics(const TmmIcon* aIcon, bool OnlySingleIconPerTopic, int aIdx);
    bool RemoveIconFromSelectedTopics(const QString& aGroupName, const QString& aIconName);
    bool ClearIconsOfSelectedTopics();
    bool PopulateClearIconCommands(TmtCommandGroup* aCmdGroup);
    bool DeleteSelectedIconOfSelectedTopic();
    bool DeleteRightBtnClickedIcon();
    bool DeleteLeftBtnClickedIcon();
    bool AllSelectedTopicsContainsIcon(const QString& aGroupName, const QString& aIconName) const;
    bool SetIconForSelectedTopics(TmmUserIconGroupType AIconGroupType, const QString& aIconName);
    bool SetIconForTopic(TmmTopic* aTopic, TmmUserIconGroupType AIconGroupType, const QString& aIconName);
    bool SetIconForTopicList(
        TmmUserIconGroupType AIconGroupType, const QString& aIconName, TmmTopicList* aTopics);
    bool CirculateToNextIcon(TmmTopic* aTopic, TmmIcon* aCurrIcon);
    bool SelectedIconIsTaskStatusIcon() const;
    bool RightClickedIconIsTaskStatusIcon() const;
    bool LeftClickedIconIsTaskStatusIcon() const;
    bool AddImageToTopic(const TmmTopicImage* aImage);
    bool ClearImage();
    bool DrawTopicImage();
    bool SetTopicTags(const QStringList& aTags);
    bool AddTagToSelectedTopics(const QString& aTag);
    bool RemoveTagFromSelectedTopics(const QString& aTag);

    // ---- Hyperlinks, attachments, notes and inbox drops (mtControllerU_Links.cpp) ----
    bool OpenHyperlink(const TmmHyperLink* aLink);
    void OpenDefaultHyperlink();
    bool ShowAddHyperlinkDlg(TmmTopic* aTopic);
    bool AddHyperlinkList(const QStringList& aTopicCaptionList, const QStringList& aTopicPropList,
        bool BaseOnSelected, bool ShowPanel, bool ForceImageFileAsTopicImage);
    bool ShowAddAttachDlg(TmmTopic* aTopic);
    bool AddAttachmentList(const QStringList& aTopicCaptionList, const QStringList& aTopicPropList,
        bool BaseOnSelected, bool ShowPanel, bool ForceImageFileAsTopicImage);
    void OpenAttachment(int aIdx);
    bool ClearTopicNotes();
    // tpText, tpNotes or tpDocContent; any other value means cancelled.
    TmmTopicProp AskUserInboxNoteDropAsPropType(TmmTopic* aDroppedOnTopic);
    void AppendInboxNotesToTopicNotes(TmmTopic* aTopic, const QStringList& aNoteTexts);
    void AppendInboxNotesToTopicDocument(TmmTopic* aTopic, const QStringList& aNoteTexts);

    // ---- Numbering and task data (mtControllerU_Tasks.cpp) ----
    bool SetChildNumberingFormat(const QString& aFmtStr);
    bool ClearChildNumbering();
    void UpdateSuccessorTaskDate(TmmTopic* aSuccessorTask);
    void UpdateAllParentDependentTaskDate(TmmTopic* aTopic);
    void ModifyTaskDueDateByScheduler(TmmTopic* aTopic, TDateTime aDueDate);
    void ModifyTaskStartDateByScheduler(TmmTopic* aTopic, TDateTime aStartDate);
    void ShowTaskInfoInActiveMap(bool aShow);
    void ShowTaskRelationInActiveMap(bool aShow);
    static QString GetTaskStatusIcoFileName(int aStatus);
    void SetTopicTaskStatus(int aStatus);
    void SetTopicTaskPriority(int aPriority);
    bool SendEmailToSelectedResource();

    // ---- Views, tools, zoom, navigation and search (mtControllerU_Views.cpp) ----
    bool SwitchToMindMapView();
    bool SwitchToOutlineView();
    bool SwitchToGanttView();
    bool SwitchToCalendarView();
    // Switches the active mind-map view to a new tool of aKind unless its
    // current tool is of that kind already.
    void SwitchActiveViewCurrentTool(TmtViewToolKind aKind, bool AssignPreviousToolStatus);
    void StartInsertFloatingTopic();
    void StartInsertFloatingText();
    void StartInsertExtraLink(TmmExtraLinkType aLinkType);
    void SetActiveViewZoom(const QString& aZoomPercentStr);
    bool ExpandSelectedTopic(int aLevel);
    void ExpandMouseNearTopic(int aLevel);
    bool ToggleExpanding();
    bool GotoRootTopic();
    bool GotoLastInsertedTopic();
    void SelectAll();
    void ResetMouseOverTopicAndSelectedTopics();
    void FocusWorkingMap();
    void SearchMap();
    void SearchMapFindNext();
    bool InsertStringIntoActiveEditor(const QString& aStr);
    static bool HasDesktopSaved();
    void ShowTaskInfoSidebar(bool bToggle, bool aFocus);
    void ShowResInfoSidebar(bool bToggle, bool aFocus);

    // ---- Backups (mtControllerU_Backup.cpp) ----
    // Starts a backup of aMindMap's file on disk into the zip archive
    // aTargetZip as entry aEntryName with the comment aRemarks (TZipBackupMgr).
    // Stores aTargetZip as the map's backup target and the UTC time as its last
    // backup time (saved with the map; the map is not marked modified), shows
    // "Backing up the map in background, wait..." and, when the backup ends
    // while a main window is registered, "Backup is done!" or the failure.
    // False, nothing started, for a map without a file.
    bool BackupMindMap(
        TMindMap* aMindMap, const QString& aTargetZip, const QString& aEntryName, const QString& aRemarks);

    // ---- Export, print, mail, spell check, Word import (mtControllerU_Export.cpp) ----
    // The document export of the active map (TNewExportMgr's flow): the whole
    // map (central and floating topics, subtopics included) or the last
    // selected topic's branch. Errors are shown, never raised. nullptr map: Cancelled.
    TExportResult ExportActiveMindMap(TNewExportType aExportType, bool aWholeMap, bool aIncludeSubtopics);
    // A picture (or other map export of the older family) of the active map
    // at the view's zoom: asks for the file name, writes it, shows the finish
    // report. True when a file was written.
    bool ExportActiveMindMapWith(TmmExporterBase& aExporter);
    // The active map's content as a PNG without blank margins; its size in
    // inches at the screen's resolution. False without an active map.
    bool SaveMindMapWithoutBlankMarginAsPng(
        const QString& aFileName, double& aWidthInch, double& aHeightInch);

    // ---- PowerPoint and Word exchange (mtControllerU_Office.cpp) ----
    // The active map as a presentation, its picture drawn at zoom 1.5; the
    // map is not changed. Errors are shown. True when a file was written.
    bool ExportToPPT();
    // The active map as a numbered Word document. Errors are shown. True when
    // a file was written.
    bool OldExportToWordDoc();
    // Asks for a Word document and splits it into topics around aDestNode:
    // inside the central or a floating topic; otherwise where the insert-
    // position dialog says (proposing aDefaultPosition; cancel: false). One
    // undo removes the topics. aErrMsg: what to tell the user when nothing
    // was added (no headings, a blank or unreadable document); empty otherwise.
    bool ImportAndSplitWordDocument(
        TMindMap* aMindMap, TmmTopic* aDestNode, TInsertPosition aDefaultPosition, QString& aErrMsg);
    // "Microsoft Word .docx files (*.docx)" for a file dialog.
    static QString GetWordDocxFileDialogFilter();

    // ---- Print, report export, mail, spell check (mtControllerU_Print.cpp) ----
    // Prints or previews the active map's picture (TmtPrintMM) with the busy
    // state on; no printer: "s_ActionsForm_NoPrinters"; a failure:
    // "NotEnoughMem4Print". True when something was printed or shown.
    bool PrintMindMap(
        TmtPrintMode aPrintMode, int aDpi, bool aForceWhiteBg, bool aIgnoreBlankMargin, bool aPreview);
    // The topic-list report of the active map (preview, print or a file of
    // aExportType) with the map picture as cover; the picture file is removed.
    bool ExportActiveMindMapWithFastReport(TMMExportType aExportType);
    // Mails the active map's file: an unsaved map gets "s_SaveMapFirst";
    // otherwise, after "s_CloseMapFirst" is confirmed, the map closes and its
    // file goes to the mail program. Always false.
    bool EmailActiveMindMap();
    // Checks every visible caption (in the caption editor) and note of the
    // active map in reading order until the spelling dialog is stopped or has
    // no dictionary; with aShowMsg says "s_mtControllerU_SpellCheckFinished".
    // True when a caption was examined.
    bool SpellCheckMindMap(bool aShowMsg);

    // ---- Program folders and per-user files (mtControllerU_Folders.cpp) ----
    // Paths use "/" and, where asked, end in "/". Folders marked "created" are
    // made (with their parents) before the name is returned; the others are
    // only named. Nothing is ever written next to the executable: the
    // per-user folders are the user's XDG folders.
    //
    // The folder of the executable.
    static QString GetAppFolder(bool includePathDelim);
    // The folder of the program's installed, read-only data:
    // <prefix>/share/brindlecove/ beside the executable's bin folder when it
    // exists, else the executable's folder (a build tree). Always with "/".
    static QString GetProgramDataFolder();
    // The program's shared data folder (per user): the XDG data folder of the
    // program, always with a trailing "/"; created.
    static QString GetCommonAppDataFolder(bool aIncludePathDelim = true);
    // The per-user data folder (settings, recent lists, window states); created.
    static QString GetUserAppDataFolder(bool includePathDelim);
    // The user's documents folder (not created).
    static QString GetUserDocFolder(bool includePathDelim);
    // <user data folder>/Temp (not created).
    static QString GetAppTempFolder(bool aIncludePathDelim);
    static QString GetSettingFileName();
    static QString GetMruListFileName();
    static QString GetDesktopIniFile();
    static QString GetHyperLinksMruFilePath();
    static QString GetProjectMruListFileName();
    static QString GetWindowStatesFileName();
    static QString GetInboxDbFileName();
    // <program data>lang (installed with the program; not created).
    static QString GetLangFolder();
    static QString GetChmHelpFileName();
    static QString GetReadMeFileName();
    static QString GetLegacyIconsFolder();
    static QString GetImagesFolder();
    static QString GetTemplateFolder();
    static QString GetSamplesFolder(bool includePathDelim);
    static QString GetFlashDemoFolder();
    static QString GetHunspellDictionaryFileFolder();
    // <common>GTD_Context.txt, written with its five default contexts when missing.
    static QString GetContextListFileName();
    static QString GetProgramUpdaterFolder();
    static QString GetProgramUpdateExeName();
    static QString GetProgramUpdaterIniFileName();
    // The downloader folders (created) and their program and settings files.
    static QString GetDictDownloaderFolder();
    static QString GetDictDownloaderExeName();
    static QString GetDictDownloaderIniFileName();
    static QString GetExtraImagesDownloaderFolder();
    static QString GetExtraImagesDownloaderExeName();
    static QString GetExtraImagesDownloaderIniFileName();
    // <documents>/Homemap.vbrk; the program's template is copied there when
    // the file is missing (best effort).
    static QString GetDefaultHomemapFileName();
    // The report engine's language file in the language folder.
    static QString GetFastReportLangFile();
    // The localized category-names file of the image folder, or "".
    static QString GetImagesFolderNamesFileName();
    // "{userdocs}", "{userappdata}" and "{app}" (case-insensitive) replaced by
    // the documents folder, the common data folder (with its "/") and the
    // program folder.
    static QString ExtractPathMacro(const QString& aPath);
    // A Windows drive path ("X:\..." or "X:/...") to a file that does not
    // exist is looked for under every root the system lists; the first that
    // exists replaces aFileName. False, aFileName unchanged, otherwise.
    static bool GetNewFileNameIfDriveLetterChanged(QString& aFileName);
    // The interface language: the language id the shell set with the
    // translation it loaded (SetUILanguageId; 1033 for the built-in English).
    static int GetUILanguageId();
    static void SetUILanguageId(int aLangId);
    static bool IsUILanguageBuiltin();
    static bool IsSimplifiedChineseUI();
    static bool IsTraditionalChineseUI();
    static bool IsChineseUI();
    static QString GetUpdaterLangFileName(bool withExtension);
    static QString GetSpellDictUpdateInfoUrl();
    // Product texts.
    static QString AppTitle();
    static QString GetWebsite();
    static QString GetSupportEmail();
    static QString GetNewsletterSubscriptionUrl();
    static QString GetCopyrightDesc();
    static QString GetResellerDesc();
    static QString GetResellerWebsite();
    static QString GetResellerWebsiteRedirect();
    static QString GetChinaGovCertificateInfo();
    static QString GetResourceIcoFileName();

    // ---- Start-up ----
    // Sets DefaultFontName from the interface locale (aLcid -1: the user's
    // locale): the traditional Chinese font when the locale is traditional
    // Chinese and the font is installed, else "Verdana".
    static void DeterminDefaultFont(int aLcid);
    // Installs what the lower layers ask of the controller: the settings'
    // home map and default font, the model's application title, busy state,
    // interface language and clipboard hooks, and the message-box title.
    static void InstallModelHooks();

    // ---- Internal operations shared by the documents and insert units ----
    // Asks the main window for a tab with aDoc; on success the tab owns the
    // document, NotifyAfterOpen is announced and the result is True. On
    // failure aDoc stays with the caller.
    bool OpenDocInNewTab(std::unique_ptr<TMindMap>& aDoc);
    // Registers the seven sidebars as observers of aMap inside one bracket.
    void RegisterSidebarObservers(TMindMap* aMap);

private:
    struct TCreateInstance { };
    explicit TmtApp(TCreateInstance);

    bool OpenMapFile(const QString& aFileName);
    bool AskSaveChanges(IMMViewCntr* aViewCntr, bool& aCancelled);
    bool SaveViaSaveAction(IMMViewCntr* aViewCntr);
    void ShowInfoAlert(const QString& aMsg, int aSeconds);
    void ShowErrAlert(const QString& aMsg, int aSeconds);
    // One new sub-topic of aParent before aNextSibling on aSide as one step;
    // the new-topic hint on success.
    bool InsertNewTopic(TmmTopic* aParent, TmmTopic* aNextSibling, TmmTopicSide aSide);

    TmtAppServices& FServices = AppServices();
    QString FAppVer;
    bool FBusy = false;
    std::array<TmtArrowStyle, 4> FArrowStyles;
    bool FRunUpdaterWhenExitApp = false;
    bool FSavingVbrkFile = false;
    // While set, the failures of opening a map are added here instead of
    // being shown one by one.
    QStringList* FCollectedOpenErrors = nullptr;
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
