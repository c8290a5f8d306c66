#pragma once

// Everyday window routines of the utility library: message and input boxes
// that may be called from any thread, the command-links dialog, file dialogs,
// property changes that fire no change signal, focus, cursor and placement.
// Everything except AppMessageBox, MsgBox, MsgBoxErr and InputBoxEx is for the
// GUI thread only.
//
// Message box flags and results use the values of kz/mtUiServices.h
// (MB_* styles, mr* results: OK 1, Cancel 2, Yes 6, No 7).

#include "kz/widgets/KzInputUtils.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QComboBox;
class QMenu;
class QTabWidget;
class QLabel;
class QIcon;

// ---------------------------------------------------------------------------
// Message and input boxes

// Shows a modal box on the calling thread (must be the GUI thread); returns the
// pressed button's mr* value, mrCancel when the box was closed without an
// answer. An empty caption means the application's title. The owner is the
// active modal window, else the active window; without one the box is modal to
// the whole application.
int AppMessageBox(const QString& aText, const QString& aCaption, unsigned aFlags);

// AppMessageBox from any thread: other threads wait for the answer on the GUI
// thread (KzRunOnMainThreadAndWait). When the GUI thread is blocked on other
// threads the box cannot be shown; the text goes to the standard error stream
// and the result is mrCancel. aShow false: nothing shown, result 0.
int MsgBox(const QString& aMsg, const QString& aWindowCaption, bool aShow, unsigned aOptions);
// The same with the error icon and no result.
void MsgBoxErr(const QString& aMsg, const QString& aWindowCaption, bool aShow);
// Warning icon, OK and Cancel; true for OK. GUI thread.
bool MsgBoxConfirm(const QString& aMsg, const QString& aWindowCaption);
// Question icon, Yes and No; true for Yes. GUI thread.
bool MsgBoxYesNo(const QString& aMsg, const QString& aWindowCaption);

// Single-line input box from any thread (marshalled like MsgBox). aValue carries
// the start text in and the entered text out; it is left unchanged when the box
// is cancelled or cannot be shown. aPassword masks the edit field.
bool InputBoxEx(const QString& aCaption, const QString& aPrompt, QString& aValue, bool aPassword);
// The width in pixels a window needs so that the window manager shows its
// whole title: the title as the window system gets it (the application's
// name appended, as Qt does on X11, unless the title ends with it) in a bold
// face, beside the title bar's icon and buttons.
int KzWindowTitleWidth(const QWidget* aWindow);
// Widens aWindow (not narrower than it is) to KzWindowTitleWidth, within the
// screen it is on.
void KzFitWindowToTitle(QWidget* aWindow);
// KzFitWindowToTitle now and each time aWindow is shown.
void KzFitWindowToTitleWhenShown(QWidget* aWindow);

// A dialog of command links. Button i answers -(i + 1); Cancel and closing the
// dialog answer mrCancel. aHints[i], when present, is the note under link i;
// aDefaultIndex names the default link. With a verification text a check box
// shows it, checked when aVerificationChecked comes in true, and its state is
// returned in aVerificationChecked. An empty caption means the application's title.
int ShowCommandLinksDialog(const QString& aTitle, const QString& aText, bool& aVerificationChecked,
    const QStringList& aCaptions, const QStringList& aHints, int aDefaultIndex, const QString& aCaption,
    const QString& aVerificationText);

// ---------------------------------------------------------------------------
// File dialogs. Filters use the "Description|mask|Description|mask" form; a
// mask may list several patterns separated by ";" ("*.txt;*.md").

// aList's first line is the initial file; on success aList holds the chosen
// names, one per line. aAddAllFilesType adds the type "All Files" (*.*).
bool SelectFilesDialog(QStringList& aList, QWidget* aOwner, const QString& aInitialDir,
    const QString& aFilter, bool aAllowNonExisting, bool aMultiSelect, bool aPickFolders,
    bool aAddAllFilesType);
bool SelectFileDialog(QString& aFileName, QWidget* aOwner, const QString& aInitialDir, const QString& aFilter,
    bool aAllowNonExisting, bool aPickFolders);
// Asks before overwriting. The caller's filter gets "|All Files (*.*)|*.*"
// appended; without a filter only "All Files (*.*)" is offered.
bool SaveFileDialog(QString& aFileName, QWidget* aOwner, const QString& aInitialDir, const QString& aFilter);
// The "Description|mask|..." filter as Qt name filters ("Description (mask mask)").
QStringList KzFilterToNameFilters(const QString& aFilter);

// ---------------------------------------------------------------------------
// Properties without their change signals (see TKzSuspendEvent)

// Sets the property aPropName (callers pass "text" or "plainText"); when the
// object has none, a "lines"/"plainText" text property instead. Raises
// EPropertyError "Could not set the property value in SetTextWithoutOnChange"
// when neither exists. Signals are blocked during the change and restored after.
bool SetTextWithoutOnChange(QObject* aObject, const QString& aValue, const QString& aPropName);
// Sets the Boolean property aPropName (e.g. "checked") with the signal aEventName
// (e.g. "clicked" or "toggled") suspended.
void SetBoolPropWithoutEvent(
    QObject* aObject, bool aValue, const QString& aPropName, const QString& aEventName);
void SetItemIndexWithoutOnChange(QComboBox* aCombo, int aIndex);

// ---------------------------------------------------------------------------
// Focus, cursor and state

// False for nil, for a control that cannot take the focus, and when focusing fails.
bool TryFocusControl(QWidget* aControl);
// Busy: the wait cursor over the whole application; not busy: the normal cursor.
// False when aEnabled is false or the cursor already is the wanted one.
bool SetBusyCursor(bool aBusy, bool aEnabled);
// The focus widget lies inside aForm (aForm itself not counted); without a focus
// widget, aForm is the active window.
bool IsFocusInside(QWidget* aForm);
// aForm is a live widget of this application.
bool IsFormAlive(QWidget* aForm);
// The control and all its parents are visible (nil counts as showing).
bool IsControlShowing(QWidget* aControl);
bool IsMouseOverControl(QWidget* aControl);
TShiftState GetCurrentShiftState();

// ---------------------------------------------------------------------------
// Placement

// Top-left position that centres aForm on the primary screen.
QPoint CalcScreenCenteredPos(QWidget* aForm);
void SetBoundsFromRect(QWidget* aControl, const QRect& aRect);
// Moves the group so that it is centred in its parent; spacing stays. Nothing
// when a control is inside a layout.
void CenterControlsHorizontally(const QList<QWidget*>& aControls);
// Maximises aForm (when in normal state) unless it lies fully inside aRect.
bool MaximizeIfNotFitting(QWidget* aForm, const QRect& aRect);
bool MaximizeIfLargerThanScreen(QWidget* aForm);
// Shows aForm (a dialog) modally over aParentForm. Over a modal parent it sits
// 40 pixels right of and below the parent's top-left corner; otherwise it is
// centred on the parent. Returns the dialog's result.
int ShowModalEx(class QDialog* aForm, QWidget* aParentForm, bool aStayOnTop);
// Pops aMenu up below aButton's bottom-left corner.
void PopupMenuBelowButton(QWidget* aButton, QMenu* aMenu);
// Stops (aLock) or resumes drawing of aForm; resuming repaints it with its children.
void LockWindowRedraw(QWidget* aForm, bool aLock);

// ---------------------------------------------------------------------------
// Other

// Enables or disables every QAction owned by aComponent or its descendants.
void SetActionListsEnabled(QObject* aComponent, bool aEnabled);
// The nearest parent (aControl itself with aIncludeSelf) that inherits aClassName.
QWidget* FindParentByClass(QWidget* aControl, const char* aClassName, bool aIncludeSelf);
// The class name of a widget's window (its meta-object class name); empty for nil.
QString GetWindowClassNameStr(QWidget* aWindow);
void AssignImageListIconToImage(const QList<QIcon>& aImageList, QLabel* aImage, int aIndex);
// Hides the tab bar; the pages stay.
void HidePageControlTabs(QTabWidget* aPageControl);

// ---------------------------------------------------------------------------
// Menus, skins and dock panels

class TmtDockablePanel;
class QMainWindow;

// Fills aMruMenu with one entry per line of aMruList, in list order. A menu that
// already has entries is left alone unless aRefill.
void FillMruMenuItems(QMenu* aMruMenu, const QStringList& aMruList, bool aRefill);
// A direct entry is visible, or a sub-menu entry has a visible entry (recursive).
bool HasVisibleSubItem(const QMenu* aMenu);
// Makes every entry of aMenu and of its submenus run its command once the
// menu has closed and the key or click that chose it has been handled, from
// the event loop. A command may wait with the window answering, open a
// dialog, change or close what the menu belongs to; under the menu's own
// event handler (which goes on using the menu and its entries after the
// entry fires) that ends the program, and a menu that deletes itself on
// close (Qt's standard text-editor menu) may be gone before the handler
// returns. Each entry is shown by a stand-in of the menu's own that follows
// its action (caption, icon, shortcut, enabled, checked and visible state);
// the action itself stays where else it is (toolbars, shortcuts). An action
// the menu owns is kept until its command has run. Entries added later are
// taken over when the menu is about to show: call this after connecting the
// menu's own aboutToShow handlers that fill it. Submenus the menu made are
// taken over too; a submenu another owner shares with it, and widget
// actions, are left as they are. GUI thread only.
void RunItemsAfterClose(QMenu* aMenu);
enum TKzSkinState : int { kssNormal, kssDisabled, kssHot, kssPushed };
// Text colour of toolbar items and the panel colour of the current style in a state.
QColor GetSkinToolbarItemTextColor(TKzSkinState aState);
QColor GetSkinPanelColor(TKzSkinState aState);
// The panel is showing and shows more than its title bar.
bool IsDockablePanelExpanded(const TmtDockablePanel* aPanel);
// Docked panels of aArea in aDock (all areas for Qt::NoDockWidgetArea), or only
// the visible ones.
int GetDockPanelCount(const QMainWindow* aDock, Qt::DockWidgetArea aArea, bool aVisibleOnly);
