#pragma once

// TmtMainMenus: the main window's menu bar and its three toolbars, built from
// the command table: each command names its places (TmtActionSpec::In, a
// TmtMenu and a rank), and each menu and toolbar lists the commands that name
// it, by rank, among its own items (submenus, drop-down buttons, boxes). The
// window's own commands are the table's Window list; besides them the
// formatting toolbar holds the zoom, font and font-size boxes and the three
// colour palettes, which follow the table's update pass.
//
// Shortcuts: the table's actions keep their shortcuts for display only (Qt's
// shortcut system never runs them); the window runs them through Dispatch
// (see TmtShortcutWalk), first over the menus, then, when no menu item ran,
// over the formatting toolbar, and a key that no menu or toolbar item has
// runs the window's command that has it (Ctrl+Tab, the next map).
//
// GUI thread only; owned by the main window.

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QFontComboBox;
class QMainWindow;
class QMenu;
class QMenuBar;
class QToolButton;
class QWidget;
#include <QToolBar>
class TfrmActions;
enum class TmtMenu : int;
enum class TmtPalette : int;

class TmtMainMenus : public QObject {
    Q_OBJECT
public:
    TmtMainMenus(QMainWindow* aWindow, TfrmActions* aActions);
    ~TmtMainMenus() override;

    // Builds the menu bar (into aWindow->menuBar()) and adds the toolbars.
    void Build();

    QMenu* Menu(const QString& aObjectName) const;
    // The commands with a place in a menu or toolbar that Build did not make
    // (a TmtMenu nobody builds); empty when every place is shown.
    QStringList Unplaced() const;
    QToolBar* ToolbarStandard() const { return FTbStandard; }
    QToolBar* ToolbarFormatting() const { return FTbFormatting; }
    QToolBar* ToolbarTools() const { return FTbTools; }
    QList<QToolBar*> Toolbars() const;
    QMenu* RecentMapsMenu() const { return FMruMenu; }
    QMenu* ToolbarRecentMapsMenu() const { return FTbMruMenu; }
    QMenu* DesktopMenu() const { return FDesktopMenu; }
    QMenu* LayoutMenu() const { return FLayoutMenu; }
    QMenu* ZoomMenu() const { return FZoomMenu; }
    QAction* MiniToTrayItem() const { return FMiniToTray; }
    QComboBox* ZoomBox() const { return FZoomBox; }
    QFontComboBox* FontBox() const { return FFontBox; }
    QComboBox* FontSizeBox() const { return FFontSizeBox; }
    // Gives every item of a menu (and of the menu bar) an access key of its
    // own: a later item whose key is taken moves its "&" to the next free
    // letter of its caption (none when it has no free letter).
    void EnsureUniqueAccessKeys();
    static void MakeAccessKeysUnique(const QList<QAction*>& aItems);
    // The access key of a caption (lower case), or a null QChar.
    static QChar AccessKey(const QString& aText);
    // The caption of the View menu's language submenu, in English and in
    // Chinese; aChineseFont: a font of the machine draws Chinese.
    static QString LanguageMenuCaption(bool aChineseFont);

    // The shortcut walk over the menus, then (when no menu item ran) over the
    // formatting toolbar, then (when no item of either has the key) over the
    // window's commands outside them. aMatched: whether any item had the key.
    bool Dispatch(const QKeySequence& aKey, bool* aMatched = nullptr);
    // Whether a menu, toolbar or command of the window has aKey.
    bool CarriesKey(const QKeySequence& aKey) const;

    // The zoom box's rule for typed text: only digits and "%", a "%" appended
    // when missing, an integer from 10 to 500 before it. The normalised text
    // ("75%") or an empty string when the text is refused.
    static QString ValidZoomText(const QString& aText);
    // "###%" of a zoom rate (1.25 -> "125%").
    static QString ZoomText(float aRate);
    // Shows the active map view's zoom in the box and as the Zoom menu's caption.
    void UpdateZoomPercentComboBoxTexts();
    // The idle update of the window's own items: zoom box and menu, arrow
    // styles, the font and size boxes.
    void UpdateOwnItems();
    // Applies a typed or chosen zoom text (refused text changes nothing); True when applied.
    bool ApplyZoomText(const QString& aText);
    // Applies a typed font size (an integer); True when applied.
    bool ApplyFontSizeText(const QString& aText);
    // Applies a chosen font: refused with an alert for a relationship line
    // when it is no TrueType font; otherwise the program's current default
    // topic font and the selection's font.
    bool ApplyFontName(const QString& aName);

    // Makes the formatting toolbar visible, points to it with a balloon
    // (through aShowHint) and lets its "Frame Type" button blink.
    void ShowTopicFormatToobarHint(const std::function<void(QWidget*, const QString&)>& aShowHint);
    // The palette button of a colour action ("tiFontColorPalete"...).
    QToolButton* PaletteButton(const QString& aObjectName) const;

    // Called after a zoom or size box applied a typed value with Enter.
    std::function<void()> OnFocusMap;
    // Called with the recent-maps menus so their owner fills them.
    std::function<void()> OnRecentMenusBuilt;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    // An item of a menu or toolbar of its own (a submenu, a box, a button),
    // made by Add at its rank among the table's commands.
    struct TOwnItem {
        int Rank;
        std::function<void()> Add;
    };
    // Adds to aContainer (a QMenu or QToolBar) the commands placed in aMenu
    // and aOwn, by rank, with a separator where the hundreds of the rank change.
    void Fill(QWidget* aContainer, TmtMenu aMenu, const std::vector<TOwnItem>& aOwn = {});
    QMenu* AddMenu(const QString& aCaption, const QString& aObjectName);
    // aGlyph: the submenu's icon (0: none).
    QMenu* AddSubMenu(QMenu* aParent, const QString& aCaption, const QString& aObjectName, int aGlyph);
    QAction* TableAction(const QString& aName) const;
    void BuildMenuBar();
    void AddPaletteButton(TmtPalette aPalette, const QString& aObjectName, TmtMenu aMenu);
    void AddPaletteGrid(QMenu* aMenu, TmtPalette aPalette, QAction* aApply);
    void UpdatePaletteIcon(TmtPalette aPalette);
    void BuildToolbars();
    QMenu* DropMenu(const QString& aCaption, const QString& aObjectName, int aGlyph, TmtMenu aMenu);
    void AddDropButton(QToolBar* aBar, QMenu* aMenu);
    // The formatting toolbar's boxes.
    void AddZoomBox();
    void AddFontBox();
    void AddFontSizeBox();
    // Tooltips of the toolbar buttons (caption and shortcut).
    bool ToolbarEvent(QObject* aWatched, QEvent* aEvent);
    // Escape in a menu of the menu bar gives the keys back to the control that
    // had them before the menu opened (the map), not to the menu bar.
    void WatchMenuEscape();
    void GiveKeysBackAfterMenu();

    QMainWindow* FWindow;
    TfrmActions* FActions;
    QPointer<QWidget> FFocusBeforeMenu;
    QMetaObject::Connection FFocusWatch;
    QPointer<QToolBar> FTbStandard;
    QPointer<QToolBar> FTbFormatting;
    QPointer<QToolBar> FTbTools;
    QMenu* FMruMenu = nullptr;
    QMenu* FTbMruMenu = nullptr;
    QMenu* FDesktopMenu = nullptr;
    QMenu* FLayoutMenu = nullptr;
    QMenu* FZoomMenu = nullptr;
    QAction* FMiniToTray = nullptr;
    QComboBox* FZoomBox = nullptr;
    QFontComboBox* FFontBox = nullptr;
    QComboBox* FFontSizeBox = nullptr;
    QToolButton* FPaletteButtons[3] = {};
    // Which TmtMenu values (by number) the last build filled.
    std::vector<bool> FFilled;
};
