#pragma once

// TmtApp: the application controller, the one object through which user
// actions reach the model. It keeps what every operation shares: the services
// of the upper layers, the active document, container and view, the selection
// queries, command execution with undo and redo, the busy state and the life
// cycle. The operations themselves belong to its concerns, one class and one
// header each, owned by the controller and reached through a free accessor
// declared in the concern's header (AppDocs(), AppEdits(), ...), so that a
// caller includes only the concern it uses:
//   TmtAppDocs       controller/mtAppDocsU.h       new, open, save, close, activate, rename, backups
//   TmtAppEdits      controller/mtAppEditsU.h      inserting, deleting, moving topics, alignment
//   TmtAppClipboard  controller/mtAppClipboardU.h  clipboard operations
//   TmtAppFormat     controller/mtAppFormatU.h     formatting operations
//   TmtAppIcons      controller/mtAppIconsU.h      icons, pictures and tags
//   TmtAppLinks      controller/mtAppLinksU.h      hyperlinks, attachments, notes and inbox drops
//   TmtAppTasks      controller/mtAppTasksU.h      numbering of sub-topics and task data
//   TmtAppViews      controller/mtAppViewsU.h      views, tools, zoom, navigation and search
//   TmtAppOutput     controller/mtAppOutputU.h     exports, printing, mail, spell check, Word exchange
// Program folders and product texts need no controller: common/mtAppPathsU.h.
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
// Ownership: the controller owns its concerns and nothing of the model.
// Documents belong to their view containers and are freed when their tab is
// removed; commands handed to ExecuteCommand pass to the document's stacks or
// are freed.
//
// Re-entrancy: observers may call back into the controller while they are
// notified, so every operation reads the active document again through
// ActiveDoc instead of keeping it across a notification. GUI thread only.
//
// Implemented in mtControllerU.cpp; the concerns in mtControllerU_<concern>.cpp.

// Everything named by pointer or reference is declared below, and a file that
// uses one of those includes its header.
#include "common/mtAppServicesU.h"

#include <QString>
#include <memory>

// controller/mtViewIntfU.h, mtShellIntfU.h, mtPanelIntfU.h
class IMMView;
class IMMViewCntr;
// (IAppMainForm and the other services: common/mtAppServicesU.h)
enum TmtViewToolKind : int;
enum TInsertPosition : int;
// model/
class TMindMap;
class TmmTopic;
class TmtCommand;
class TmtDrawingDoc;

// controller/mtAppFormatU.h
enum TmmCommandTarget : int;
// the controller's concerns, each in its own header (controller/mtApp*U.h)
class TmtAppClipboard;
class TmtAppDocs;
class TmtAppEdits;
class TmtAppFormat;
class TmtAppIcons;
class TmtAppLinks;
class TmtAppOutput;
class TmtAppTasks;
class TmtAppViews;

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
    bool GetRunUpdaterWhenExitApp() const { return FRunUpdaterWhenExitApp; }
    void SetRunUpdaterWhenExitApp(bool aValue) { FRunUpdaterWhenExitApp = aValue; }

    // ---- The concerns (each declared in its own header; callers that need
    // nothing else reach them through AppDocs(), AppEdits() and the like) ----
    TmtAppDocs& Docs() const { return *FDocs; }
    TmtAppEdits& Edits() const { return *FEdits; }
    TmtAppClipboard& Clipboard() const { return *FClipboard; }
    TmtAppFormat& Format() const { return *FFormat; }
    TmtAppIcons& Icons() const { return *FIcons; }
    TmtAppLinks& Links() const { return *FLinks; }
    TmtAppTasks& Tasks() const { return *FTasks; }
    TmtAppViews& Views() const { return *FViews; }
    TmtAppOutput& Output() const { return *FOutput; }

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

    // ---- Start-up ----
    // Sets DefaultFontName from the interface locale (aLcid -1: the user's
    // locale): the traditional Chinese font when the locale is traditional
    // Chinese and the font is installed, else "Verdana".
    static void DeterminDefaultFont(int aLcid);
    // Installs what the lower layers ask of the controller: the settings'
    // home map and default font, the model's application title, busy state,
    // interface language and clipboard hooks, and the message-box title.
    static void InstallModelHooks();

private:
    struct TCreateInstance { };
    explicit TmtApp(TCreateInstance);

    // The alerts of the concerns' operations.
    friend class TmtAppClipboard;
    friend class TmtAppDocs;
    friend class TmtAppEdits;
    friend class TmtAppFormat;
    friend class TmtAppIcons;
    friend class TmtAppLinks;
    friend class TmtAppOutput;
    friend class TmtAppTasks;
    friend class TmtAppViews;
    void ShowInfoAlert(const QString& aMsg, int aSeconds);
    void ShowErrAlert(const QString& aMsg, int aSeconds);

    TmtAppServices& FServices = AppServices();
    QString FAppVer;
    bool FBusy = false;
    bool FRunUpdaterWhenExitApp = false;
    std::unique_ptr<TmtAppDocs> FDocs;
    std::unique_ptr<TmtAppEdits> FEdits;
    std::unique_ptr<TmtAppClipboard> FClipboard;
    std::unique_ptr<TmtAppFormat> FFormat;
    std::unique_ptr<TmtAppIcons> FIcons;
    std::unique_ptr<TmtAppLinks> FLinks;
    std::unique_ptr<TmtAppTasks> FTasks;
    std::unique_ptr<TmtAppViews> FViews;
    std::unique_ptr<TmtAppOutput> FOutput;
};
