#pragma once

// TfrmActions: the command table. Every user command of the program is one
// QAction, registered once under its name ("actFileSave") in one of the
// lists below; menus, toolbars, popup menus and shortcuts all use that one
// action. The main window's own commands (frame types, branch lines, arrow
// styles, picture exports, zoom steps, tab switching, the colour palettes)
// are the Window list of the same table.
//
// An action is described by a TmtActionSpec: caption ("&" marks the access
// key), shortcut(s), hint, visibility, its icon glyph, its places in the main
// window's menus and toolbars, an update rule and an execute handler.
// The rules of the enabled state:
//   - an update rule sets the enabled (and checked, and for a few actions
//     visible) state from the active map;
//   - without an update rule, an action with an execute handler is enabled,
//     one without is disabled; a command the program does not offer is
//     hidden (Hide()) and has neither.
// The states are computed in one pass (UpdateActions) that runs when the
// program is idle after a change (RequestUpdate coalesces requests into one
// pass), before a menu of the table shows, and for one action before it runs.
// After each pass the table emits ActionsUpdated, so that controls that are
// not actions (the zoom, font and size boxes) follow in the same pass.
//
// Adding a command: one Add(...) statement in the list's Add...Lists function
// (ActionsForm_Lists.cpp, ActionsForm_Tools.cpp, ActionsForm_Window.cpp, or
// the File and New lists in ActionsForm.cpp) declares all of it: caption,
// shortcuts and hint, .Icon(glyph), .In(menu, rank) for each menu or toolbar
// it stands in, .En(rule) and .Ex(handler). The menus, the toolbars and the
// icons are built from these entries (chrome/mtMainMenusU.cpp holds only the
// menus' own items: submenus, boxes, the palette grids); the canvas popup
// menus are the view's. A handler that needs the main window reaches it
// through the controller's services (TmtApp::Services().MainForm, .Dialogs)
// or a TmtActionsHost function. Every command has a row in
// tests/shell/tst_mtCommandModel.cpp with its enabled states, and running it
// must change something a person sees.
//
// The table serves the controller as IAppActions (saving a map that is being
// closed). GUI thread only.

#include "controller/mtShellIntfU.h"
#include "export/NewExportInterfaceU.h"
#include "model/types/mtColorU.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QTimer;
class QWidget;
class TMindMap;
class TfrmSelectExportScope;
class TmtLanguages;

// The twelve action lists, in the order of the table.
enum class TmtActionList : int {
    Others,
    Edit,
    View,
    Insert,
    Topic,
    Format,
    Tool,
    File,
    Navigate,
    Exporter,
    ImgAlign,
    New,
    Window
};

// The menus, submenus, toolbars and toolbar drop-down menus of the main
// window that hold commands of the table (chrome/mtMainMenusU.cpp builds them).
enum class TmtMenu : int {
    File,
    FileNew,
    FileImport,
    Export,
    LegacyExport,
    Edit,
    PasteSpecial,
    View,
    Languages,
    Zoom,
    Insert,
    Topic,
    TopicImage,
    Format,
    Navigate,
    Tools,
    Help,
    StandardBar, // the standard toolbar
    NewDrop, // its New button's menu
    FormattingBar,
    FrameTypeDrop,
    BranchLineDrop,
    ArrowStyleDrop,
    ImagePositionDrop,
    FontPalette, // the colour palettes' menus
    LinePalette,
    FillPalette,
    ToolsBar,
    RelationDrop,
    ViewTypeDrop,
    ImageDrop,
    Count
};

// A command's place in a menu or toolbar. The rank orders the items of the
// container (the table's and the container's own); the hundreds are groups:
// a separator stands between two items whose ranks differ in the hundreds.
// Items of one rank keep the order of the table.
struct TmtActionPlace {
    TmtMenu Menu;
    int Rank;
};

// The three colour palettes of the formatting toolbar.
enum class TmtPalette : int { Font, Line, Fill };

struct TmtActionSpec {
    QString Name;
    TmtActionList List = TmtActionList::Others;
    QString Caption;
    QList<QKeySequence> Shortcuts;
    QString Hint;
    std::function<bool()> Enabled; // the update rule; empty: none
    std::function<bool()> Checked; // empty: not checkable
    std::function<void()> Execute; // empty: none
    bool Visible = true;
    std::function<bool()> Shown; // empty: Visible holds; else the update pass shows the action by this rule
    QString CaptionKey; // not empty: the caption is this language text (looked up again on a language change)
    int Glyph = 0; // code point of the icon font (Material Design Icons); 0: none
    std::vector<TmtActionPlace> Places; // where the menus and toolbars show it

    TmtActionSpec& Icon(int aCode)
    {
        Glyph = aCode;
        return *this;
    }
    TmtActionSpec& In(TmtMenu aMenu, int aRank)
    {
        Places.push_back({ aMenu, aRank });
        return *this;
    }

    TmtActionSpec& En(std::function<bool()> aRule)
    {
        Enabled = std::move(aRule);
        return *this;
    }
    TmtActionSpec& Chk(std::function<bool()> aRule)
    {
        Checked = std::move(aRule);
        return *this;
    }
    TmtActionSpec& Ex(std::function<void()> aHandler)
    {
        Execute = std::move(aHandler);
        return *this;
    }
    TmtActionSpec& Hide()
    {
        Visible = false;
        return *this;
    }
    TmtActionSpec& Show(std::function<bool()> aRule)
    {
        Shown = std::move(aRule);
        return *this;
    }
};

// What the table needs of the main window (set by the shell; empty functions do nothing).
struct TmtActionsHost {
    QWidget* Window = nullptr; // parent of dialogs; the actions' shortcuts live in it
    std::function<void()> CloseWindow;
    std::function<void(bool aShow, bool aTutorialHint)> ShowHideWelcomePage;
    std::function<void()> UpdateZoomTexts;
    // The window's chrome: full screen, the docked sides, named layouts, options, toolbars.
    std::function<bool()> IsFullScreen;
    std::function<void()> ToggleFullScreen;
    std::function<void(bool aLeft)> ToggleSidebars;
    std::function<void()> SaveLayout;
    std::function<void()> DeleteLayout;
    std::function<void()> ShowOptions;
    std::function<void()> ShowRelationStyleOptions;
    std::function<void()> CustomizeToolbars;
    // Shows (or, with aToggle, toggles) the notes sidebar.
    std::function<void(bool aToggle)> ShowNotes;
    std::function<void()> ShowDocProperties;
    std::function<void()> ShowHyperlinksPanel;
    std::function<void()> ShowAttachPanel;
    // Makes the formatting toolbar visible and points the user to it.
    std::function<void()> ShowTopicFormatToolbarHint;
    // Brings the window back from the tray (or to the front).
    std::function<void()> RestoreMainForm;
    // Shows (or, with aToggle, toggles) the image library sidebar.
    std::function<void(bool aToggle)> ShowImageLib;
    // Toggles the filter sidebar; a sidebar that shows takes the focus.
    std::function<void()> ShowFilterSidebar;
    // Shows (or, with aToggle, toggles) the icon groups sidebar.
    std::function<void(bool aToggle)> ShowIconGroups;
    // Shows the project folder sidebar and focuses it.
    std::function<void()> ShowProjectFolder;
};

class TfrmActions : public QObject, public IAppActions {
    Q_OBJECT
public:
    explicit TfrmActions(const TmtActionsHost& aHost, QObject* aParent = nullptr);
    ~TfrmActions() override;

    // The action named aName; nullptr for an unknown name.
    QAction* Action(const QString& aName) const;
    // The description of every action, in table order.
    const std::vector<TmtActionSpec>& Specs() const { return FSpecs; }
    const TmtActionSpec* Spec(const QString& aName) const;
    // The state the last update gave aName's rule (hidden actions included,
    // which Qt reports as disabled); False for an unknown name.
    bool IsEnabled(const QString& aName) const;
    // Runs the update rule of every action now.
    void UpdateActions();
    // Updates one action and, when it is enabled, runs it; True when it ran.
    bool ExecuteAction(const QString& aName);
    // Asks for one update pass when the program is idle (requests coalesce).
    void RequestUpdate();
    // How many update passes ran (tests see the coalescing).
    int UpdatePassCount() const { return FUpdatePasses; }
    // The names of a list's actions, in table order.
    QStringList Names(TmtActionList aList) const;

    // The colours of the formatting toolbar's palettes (Windows colours; the
    // fill palette's "Transparent" is 0x1FFFFFFF, no colour). The colour
    // actions set them on the selection.
    TColor PaletteColor(TmtPalette aPalette) const { return FPalette[static_cast<int>(aPalette)]; }
    void SetPaletteColor(TmtPalette aPalette, TColor aColor);
    // The colour action of a palette ("actFormatFontColor"...).
    static QString PaletteActionName(TmtPalette aPalette);

Q_SIGNALS:
    // An update pass ended.
    void ActionsUpdated();
    // A palette's colour changed.
    void PaletteColorChanged(TmtPalette aPalette);

public:
    // ---- Interface language (ActionsForm_Lang.cpp) ----------------------------
    // Registers one checkable action "actLanguage_<id>" per language of
    // aLanguages (not owned; must outlive the table), checked for the current
    // language; running one calls aChoose with its id. Call once, before the
    // menu bar is built.
    void AddLanguageActions(TmtLanguages* aLanguages, std::function<void(int aLangId)> aChoose);
    // The language actions in list order.
    QList<QAction*> LanguageActions() const;
    // Captions and hints in the current language: an action's caption is the
    // language text "<name>.Caption" (its hint "<name>.Hint") when the
    // language has one, its CaptionKey's text when it has one, else the
    // built-in English.
    void ApplyLanguage();

    // ---- IAppActions ---------------------------------------------------------
    bool ExecuteSaveAction(TMindMap* aMap) override;
    // The result of the last save started by Save or Save As.
    bool SaveAccepted() const { return FSaveAccepted; }

    // ---- Enabling conditions (through the controller, at the moment asked) ----
    static bool HasMap();
    static bool HasCntr();
    static bool HasTabs();
    static bool MapView();
    static bool Editing();
    static bool Topics();
    static bool OneTopic();
    static bool TopicsOnView();
    static bool OneTopicOnView();
    static bool Relation();
    static bool Saving();

    // The export-scope dialog, created on first use and kept for later exports.
    TfrmSelectExportScope* SelectExportScopeDlg();

    // The file name Save As proposes for aMap: its file's name without folder,
    // or its central topic's text made a valid file name.
    static QString ProposedFileName(const TMindMap* aMap);

private:
    TmtActionSpec& Add(TmtActionList aList, const QString& aName, const QString& aCaption,
        const QList<QKeySequence>& aShortcuts = {}, const QString& aHint = QString());
    void AddFileLists();
    void AddEditLists();
    void AddInsertTopicFormatLists();
    void AddToolHelpLists();
    void AddWindowList();
    // Creates the QActions of the specs that have none yet.
    void CreateActions();
    void UpdateAction(int aIndex);
    void Trigger(int aIndex);

    // File commands.
    void FileOpen();
    bool SaveMap(TMindMap* aMap);
    bool SaveMapAs(TMindMap* aMap);
    void SaveAll();
    void CopyFilePath();
    void AbsPathsToRel();
    void InsertTopicBefore();
    void InsertTopicAfter();
    void InsertSubTopic();
    void InsertLinkedMap();
    void FormatBold();
    void CenterMap();
    void ToggleExpandingOfTopic();
    void HelpManual();
    void HelpIntro();
    void HelpMail(bool aFeedback);
    void InsertDateTime();
    void InsertAtMouse(bool aFloatingText);
    void InsertForMouseNearTopic(TmmTopicSide aSide, bool aAsk);
    void TopicImageFromFile();
    void ApplyPaletteColor(TmtPalette aPalette);
    void ChoosePaletteColor(TmtPalette aPalette);
    // The Export menu's picture and outlined-RTF items ("miExportPng"...).
    void ExportPicture(const QString& aItem);
    // Export, backup, pack (ActionsForm_Export.cpp).
    void ExportStep(TNewExportType aExportType);
    void Backup();
    void LocateBackupArchive();
    void PackAndEmail();

    TmtActionsHost FHost;
    std::vector<TmtActionSpec> FSpecs;
    std::vector<QAction*> FActions;
    std::vector<bool> FEnabled;
    QHash<QString, int> FIndex;
    QTimer* FUpdateTimer;
    int FUpdatePasses = 0;
    bool FSaveAccepted = false;
    // A child of the window (owned by it), or owned here when there is no window.
    QPointer<TfrmSelectExportScope> FSelectExportScopeDlg;
    int FFirstLanguageAction = -1;
    TColor FPalette[3];
};
