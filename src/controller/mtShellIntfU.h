#pragma once

// What the controller needs of the application shell: the main window with
// its tabs of maps, recent files, start page, panels and progress indicator;
// the command table's Save action; the modal dialogs the controller opens; and
// the global data module's desktop alerts and spell checker. The shell layer
// implements these plain interfaces and registers them with the controller
// (TmtApp::SetServices); tests register fakes.
//
// Common rules: GUI thread only; nothing here is owned by the controller; a
// dialog that is cancelled or closed answers False / empty and changes nothing.

#include "controller/mtViewIntfU.h"
#include "model/map/TMindMap.h"
#include "model/types/mtColorU.h"

#include <QString>
#include <QStringList>

class TmmHyperLink;
class TmmTopic;

// The main window (one per program).
//
// Tabs: the window's tab control holds one view container per map tab. Tab
// indexes run from 0 to GetTabCount() - 1 in the order shown. A tab may be
// without a container for a moment while it is being built; such a tab answers
// nullptr and the controller skips it.
class IAppMainForm {
public:
    virtual ~IAppMainForm() = default;

    // Creates a view container for aDoc on a new tab (caption from the map),
    // makes it the active tab, centres its mind-map view and adds the map to the
    // opened-maps menu. On success the container owns aDoc (and frees it when
    // destroyed); on failure the caller keeps it. True on success. An
    // exception raised after the new tab holds aDoc leaves it there (the tab
    // owns it, and the caller finds it among the tabs).
    virtual bool AddDocToPageControl(TMindMap* aDoc) = 0;
    virtual int GetTabCount() const = 0;
    // The container of tab aIndex; nullptr for an index out of range or a tab
    // without a container.
    virtual IMMViewCntr* GetTabViewCntr(int aIndex) const = 0;
    // The active tab, -1 when there is none.
    virtual int GetActiveTabIndex() const = 0;
    // Makes tab aIndex the active one (the container then announces
    // ustBecomeActive to its document's observers).
    virtual void SetActiveTabIndex(int aIndex) = 0;
    // The index of the tab that hosts aViewCntr; -1 when none.
    virtual int FindTab(const IMMViewCntr* aViewCntr) const = 0;
    // Removes the opened-maps menu entry and the tab of aViewCntr and destroys
    // the container, which frees its document. aViewCntr is invalid afterwards.
    virtual void RemoveMapTab(IMMViewCntr* aViewCntr) = 0;
    // Sets the caption of aViewCntr's tab; False when it has no tab.
    virtual bool SetTabCaption(IMMViewCntr* aViewCntr, const QString& aCaption) = 0;

    // Caption "[" + active tab caption + "] - " + application title, or the
    // application title alone.
    virtual void UpdateWindowTitle() = 0;
    // Reloads the recent-files menus (aForce: also when nothing changed).
    virtual void LoadMruList(bool aForce) = 0;
    // Puts aFileName at the top of the recent-files list (moved when present).
    virtual void AddToMruList(const QString& aFileName) = 0;
    // Shows the start page when aShow or when no map is open, else hides it.
    virtual void ShowHideWelcomePage(bool aShow, bool aShowTutorialHint) = 0;

    // Panels for the selected topic.
    virtual void ShowNotesPanel(bool aShow, bool aFocus) = 0;
    virtual void HideNotesPanel_WhenFloating() = 0;
    virtual void ShowHyperlinksPanel() = 0;
    virtual void ShowAttachPanel() = 0;
    // Task and resource information sidebars (none exist in this program).
    virtual void ShowTaskInfoSidebar(bool bToggle, bool aFocus) = 0;
    virtual void ShowResInfoSidebar(bool bToggle, bool aFocus) = 0;

    // True while the window is shown.
    virtual bool IsMainFormVisible() const = 0;
    // Shows or hides the progress indicator and starts or stops its animation;
    // when turning it on the window repaints at once, so the indicator shows
    // before the long work starts.
    virtual void ShowBusyIndicator(bool aBusy) = 0;
    // How far the opening of aFileName has come, in percent; -1 when it is
    // over. Called on the GUI thread while it is busy with the opening: the
    // progress shows at once (nothing here waits for the event loop).
    virtual void ShowLoadProgress(const QString& aFileName, int aPercent)
    {
        (void)aFileName;
        (void)aPercent;
    }
    // Raises and activates the window (another start of the program handed
    // this instance a file, or only asked it to come to the front).
    virtual void BringToFront() = 0;
    // When the control with the keyboard focus is one of the program's
    // rich-text editors, inserts aText at its caret as plain text; True when
    // it did. Without such an editor (the default) nothing happens.
    virtual bool InsertTextIntoFocusedEditor(const QString& aText)
    {
        (void)aText;
        return false;
    }
};

// The command table (the action lists of the shell).
class IAppActions {
public:
    virtual ~IAppActions() = default;
    // Saves aMap the way the Save action saves the active map: a map without
    // file name asks for one; a map whose file was read-only when opened asks
    // "The file is readonly, do you want to save as another name?"; otherwise
    // TmtAppDocs::SaveToFile(aMap, "", true). True when the save was accepted
    // (the map is saved).
    virtual bool ExecuteSaveAction(TMindMap* aMap) = 0;
};

// Where the insert-position dialog puts imported topics.
enum TInsertPosition : int { ipNone, ipAboveAsSibling, ipUnderneathAsSibling, ipInsideAsChild };

// What the add-attachment dialog chose.
struct TmtAddAttachResult {
    QString FullPath; // the chosen file
    QString FileName; // the attachment's name
    bool EditNow = false; // open the file for editing at once
    bool IsNewFile = false; // the dialog created a new empty file (the caller deletes it after loading)
};

// What the map background dialog chose.
struct TmtMapBgResult {
    TColor32 BgColor = 0; // ARGB
    int IconSize = 0; // pixels
    TmmGradientType Gradient = gtNone;
    bool ShowShadow = false;
};

// The modal dialogs the controller opens. Each returns False (or an empty or
// "none" value) when cancelled.
class IAppDialogs {
public:
    virtual ~IAppDialogs() = default;
    // The options window on its General page with the home-map hint; True on
    // OK (the setting HomemapFileName may have changed).
    virtual bool ShowHompmapSetting() = 0;
    // "Attach A File To The Topic", with aMapFileName as the map the file is
    // attached to; True on OK with aResult filled.
    virtual bool ShowAddAttachDlg(const QString& aMapFileName, TmtAddAttachResult& aResult) = 0;
    // "Current Map Property" for aMindMap, starting from aIconSize; True on OK
    // with aResult filled.
    virtual bool ShowMapBgDlg(
        TMindMap* aMindMap, bool ShowIconSizeHint, int aIconSize, TmtMapBgResult& aResult)
        = 0;
    // "Edit Topic Image": the picture editor for aTopic; True when the picture changed.
    virtual bool EditTopicImage(TmmTopic* aTopic) = 0;
    // "Map Printing Options"; True on OK.
    virtual bool ShowPrintMMOptionsDlg() = 0;
    // "Insert Position": where imported topics go relative to aDestNode;
    // ipNone when cancelled.
    virtual TInsertPosition ShowSelectNodeInsertPositionDlg(
        TmmTopic* aDestNode, TInsertPosition aDefaultPosition)
        = 0;
    // "Insert multiple topics in linear mode": the typed text on OK, else "".
    virtual QString InputMultiTopicsText() = 0;
    // The relationship caption dialog, pre-filled with aDependType and
    // aCaption; True on OK with both updated.
    virtual bool InputExtraLinkCaption(
        TmmTopic* aSourceTopic, TmmTopic* aTargetTopic, TmmTaskDependType& aDependType, QString& aCaption)
        = 0;
    // The hyperlink dialog for aTopic, filled from aLink (caption, address,
    // "Is Default", that box enabled only when aAllowDefault); True on OK with
    // aLink updated (line breaks removed from the address).
    virtual bool EditHyperlink(TmmTopic* aTopic, TmmHyperLink& aLink, bool aAllowDefault) = 0;
    // A command-link dialog titled aTitle asking aText with one large button
    // per entry of aChoices (in order); the index chosen, -1 when cancelled
    // (the default).
    virtual int ChooseCommandLink(const QString& aTitle, const QString& aText, const QStringList& aChoices)
    {
        (void)aTitle;
        (void)aText;
        (void)aChoices;
        return -1;
    }
};

// The global data module: desktop alerts and the spell checker.
class IAppGlobalData {
public:
    virtual ~IAppGlobalData() = default;
    // Desktop alerts shown for aSeconds; an empty aHeader gives the default header.
    virtual void ShowInfo(const QString& aMsg, const QString& aHeader, int aSeconds) = 0;
    virtual void ShowErr(const QString& aMsg, const QString& aHeader, int aSeconds) = 0;
    // Runs the spelling dialog on aEditor when the selected dictionary is
    // available; otherwise shows why and returns False.
    virtual bool CheckSpell(ImtEditControl* aEditor, bool aShowDialog) = 0;
    // The dialog's stop button sets this flag; the controller reads and resets it.
    virtual bool GetSpellCheckStopped() const = 0;
    virtual void ResetSpellCheckStopped() = 0;
    // Whether CheckSpell would stop at a word of aText (its dialog would
    // show), asked without an editor or a window; True when no dictionary
    // is available, so that CheckSpell can say why. This one answers True
    // always: every text goes through CheckSpell.
    virtual bool HasMisspelling(const QString& aText)
    {
        (void)aText;
        return true;
    }
};
