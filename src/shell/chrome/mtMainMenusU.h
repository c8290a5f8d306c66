#pragma once

// TmtMainMenus: the main window's menu bar and its three toolbars, built from
// the command table by action name (an action the table does not have is left
// out). Besides the table's commands it owns the items the window handles
// itself: the frame-type and branch-line actions, the arrow styles, the zoom
// items and the zoom, font and font-size boxes of the formatting toolbar.
//
// Shortcuts: the table's actions keep their shortcuts for display only; the
// window runs them through Dispatch (see TmtShortcutWalk), first over the
// menus, then, when no menu item ran, over the formatting toolbar.
//
// GUI thread only; owned by the main window.

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QAction;
class QActionGroup;
class QComboBox;
class QFontComboBox;
class QMainWindow;
class QMenu;
class QMenuBar;
#include <QToolBar>
class TfrmActions;

class TmtMainMenus : public QObject {
    Q_OBJECT
public:
    TmtMainMenus(QMainWindow* aWindow, TfrmActions* aActions);
    ~TmtMainMenus() override;

    // Builds the menu bar (into aWindow->menuBar()) and adds the toolbars.
    void Build();

    QMenu* Menu(const QString& aObjectName) const;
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

    // A window-owned action (frame types, line types, arrow styles, zoom items).
    QAction* OwnAction(const QString& aName) const;

    // The shortcut walk over the menus, then (when no menu item ran) over the
    // formatting toolbar. aMatched: whether any item had the key.
    bool Dispatch(const QKeySequence& aKey, bool* aMatched = nullptr);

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

    // The Export menu's picture and outlined-RTF items (aItem: "miExportJpg",
    // "miExportPng", "miExportGif", "miExportBmp", "miExportRtf"): asks for a
    // file name and writes the active map; a picture needs the mind-map view.
    static void ExportActiveMap(const QString& aItem);

    // Called after a zoom or size box applied a typed value with Enter.
    std::function<void()> OnFocusMap;
    // Called with the recent-maps menus so their owner fills them.
    std::function<void()> OnRecentMenusBuilt;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    // aItems: action names, "|" for a separator.
    void AddItems(QMenu* aMenu, const QStringList& aItems);
    QMenu* AddMenu(const QString& aCaption, const QString& aObjectName, const QStringList& aItems);
    QMenu* AddSubMenu(
        QMenu* aParent, const QString& aCaption, const QString& aObjectName, const QStringList& aItems);
    QAction* TableAction(const QString& aName) const;
    QAction* NewOwnAction(const QString& aName, const QString& aCaption, std::function<void()> aRun);
    void BuildOwnActions();
    void BuildMenuBar();
    void BuildToolbars();
    QMenu* DropMenu(const QString& aCaption, const QString& aObjectName, const QStringList& aItems);
    void AddDropButton(QToolBar* aBar, QMenu* aMenu);

    QMainWindow* FWindow;
    TfrmActions* FActions;
    QList<QAction*> FOwnActions;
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
    QList<QAction*> FArrowItems;
};
