/*
 * Builds the menu bar and the three toolbars of the main window from a table of commands, and
 * keeps the zoom, font and size boxes in step with the active map. Fill merges the table's
 * commands with items made here, by rank. Menus have to be built before toolbars, because
 * BuildMenuBar resets the record of filled menus and BuildToolbars looks up a submenu of View.
 * Afterwards the table's ActionsUpdated signal refreshes the boxes, entries in the boxes go
 * through the Apply methods to the view and format services, and Dispatch finds a key's command by
 * walking the same menus and the formatting toolbar.
 */
#include "shell/chrome/mtMainMenusU.h"

#include "common/MyUtilsLang.h"
#include "common/MyUtilsText.h"
#include "common/mtAppServicesU.h"
#include "controller/mtAppFormatU.h"
#include "controller/mtAppViewsU.h"
#include "controller/mtControllerU.h"
#include "kz/KzExceptionReportU.h"
#include "kz/mtUiServices.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/map/TMindMap.h"
#include "model/settings/AppSettingU.h"
#include "model/types/mtFont.h"
#include "shell/ActionsForm.h"
#include "shell/chrome/mtCommandIconsU.h"
#include "shell/chrome/mtShortcutDispatchU.h"
#include "view/base/AppSkinsU.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QWidgetAction>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {
TmtApp& App() { return TmtApp::Instance(); }

QString Lng(const char* aKey, const char* aDefault)
{
    // An empty lookup result counts as no translation, so a caption falls back to aDefault instead
    // of showing blank.
    const QString s = GetLangStr(QString::fromLatin1(aKey));
    return s.isEmpty() ? QString::fromUtf8(aDefault) : s;
}
} // namespace

TmtMainMenus::TmtMainMenus(QMainWindow* aWindow, TfrmActions* aActions)
    : QObject(aWindow)
    , FWindow(aWindow)
    , FActions(aActions)
{
}

TmtMainMenus::~TmtMainMenus() = default;

QAction* TmtMainMenus::TableAction(const QString& aName) const
{
    return FActions ? FActions->Action(aName) : nullptr;
}

void TmtMainMenus::Fill(QWidget* aContainer, TmtMenu aMenu, const std::vector<TOwnItem>& aOwn)
{
    // Own points into the caller's list, which outlives the call. The callbacks run before Fill
    // returns, so they may capture the caller's locals by reference.
    struct TEntry {
        int Rank;
        QAction* Action; // nullptr: an own item
        const TOwnItem* Own;
    };
    std::vector<TEntry> entries;
    for (const TOwnItem& o : aOwn)
        entries.push_back({ o.Rank, nullptr, &o });
    // One entry for each place, so a command can stand in several menus. A name for which the
    // table has no action is left out.
    if (FActions)
        for (const TmtActionSpec& s : FActions->Specs())
            for (const TmtActionPlace& p : s.Places)
                if (p.Menu == aMenu)
                    if (QAction* a = FActions->Action(s.Name))
                        entries.push_back({ p.Rank, a, nullptr });
    // The stable sort keeps the order of insertion for equal ranks: an own item comes before a
    // table command, and table commands keep the table's order.
    std::stable_sort(entries.begin(), entries.end(),
        [](const TEntry& aLeft, const TEntry& aRight) { return aLeft.Rank < aRight.Rank; });
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The hundreds of a rank form a group, and a separator goes where the group changes: 140
        // and 150 both give 1 and stand together, while 150 and 210 give 1 and 2 and are parted.
        // The first entry never has a separator before it.
        if (i > 0 && entries[i].Rank / 100 != entries[i - 1].Rank / 100) {
            // As QMenu::addSeparator and QToolBar::addSeparator make it.
            auto* separator = new QAction(aContainer);
            separator->setSeparator(true);
            aContainer->addAction(separator);
        }
        if (entries[i].Action)
            aContainer->addAction(entries[i].Action);
        else
            entries[i].Own->Add();
    }
    // Marks the menu for Unplaced. BuildMenuBar gives the list its size, and at() throws for a
    // menu that lies outside it.
    FFilled.at(static_cast<std::size_t>(aMenu)) = true;
}

QStringList TmtMainMenus::Unplaced() const
{
    // Collects the commands that name a menu no Fill has built. A name is added for each such
    // place, so it can appear more than once.
    QStringList names;
    if (FActions)
        for (const TmtActionSpec& s : FActions->Specs())
            for (const TmtActionPlace& p : s.Places)
                if (static_cast<std::size_t>(p.Menu) >= FFilled.size()
                    || !FFilled[static_cast<std::size_t>(p.Menu)])
                    names << s.Name;
    return names;
}

QMenu* TmtMainMenus::AddMenu(const QString& aCaption, const QString& aObjectName)
{
    QMenu* menu = FWindow->menuBar()->addMenu(aCaption);
    menu->setObjectName(aObjectName);
    // The table refreshes its actions just before the menu shows, so the items open in their
    // current state.
    if (FActions)
        connect(menu, &QMenu::aboutToShow, FActions, &TfrmActions::UpdateActions);
    return menu;
}

QMenu* TmtMainMenus::AddSubMenu(
    QMenu* aParent, const QString& aCaption, const QString& aObjectName, int aGlyph)
{
    QMenu* sub = aParent->addMenu(aCaption);
    sub->setObjectName(aObjectName);
    sub->setIcon(TmtCommandIcons::Icon(aGlyph));
    if (FActions)
        connect(sub, &QMenu::aboutToShow, FActions, &TfrmActions::UpdateActions);
    return sub;
}

QMenu* TmtMainMenus::Menu(const QString& aObjectName) const
{
    // The search is recursive, so submenus are found as well as top-level menus. Menus made by
    // DropMenu belong to the window and are not found here.
    return FWindow->menuBar()->findChild<QMenu*>(aObjectName);
}

QList<QToolBar*> TmtMainMenus::Toolbars() const { return { FTbStandard, FTbFormatting, FTbTools }; }

void TmtMainMenus::Build()
{
    // The order matters: BuildToolbars adds to the FFilled list that BuildMenuBar resets, and it
    // needs the submiToolbars menu to exist. OnRecentMenusBuilt comes after both, when FMruMenu in
    // the File menu and FTbMruMenu on the toolbar are there to be filled.
    TmtCommandIcons::Apply(FActions);
    BuildMenuBar();
    BuildToolbars();
    if (OnRecentMenusBuilt)
        OnRecentMenusBuilt();
    // The boxes follow the table's update pass.
    if (FActions)
        connect(FActions, &TfrmActions::ActionsUpdated, this, &TmtMainMenus::UpdateOwnItems);
    // Called once by hand, because the signal reports later update passes and the boxes would keep
    // their initial state until the next one.
    UpdateOwnItems();
}

// ------------------------------------------------------------------ menu bar

// The menu bar's own items: the submenus (with their glyphs) and the hidden
// copies of the samples (TmtSamplesMenus fills them), at their ranks among
// the table's commands (TmtActionSpec::In).
void TmtMainMenus::BuildMenuBar()
{
    using M = TmtMenu;
    QMenuBar* bar = FWindow->menuBar();
    bar->clear();
    // Menus of an earlier build go with their actions.
    qDeleteAll(bar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly));
    // Every menu counts as unfilled again, the toolbars and their drop-downs included, until its
    // own Fill has run.
    FFilled.assign(static_cast<std::size_t>(TmtMenu::Count), false);
    const auto hiddenSamples = [](QMenu* aParent) {
        aParent->addMenu(QStringLiteral("&Samples"))->menuAction()->setVisible(false);
    };
    const auto subMenu
        = [this](QMenu* aParent, const QString& aCaption, const char* aName, int aGlyph, TmtMenu aMenu) {
              QMenu* sub = AddSubMenu(aParent, aCaption, QString::fromLatin1(aName), aGlyph);
              Fill(sub, aMenu);
              return sub;
          };

    QMenu* file = AddMenu(QStringLiteral("&File"), QStringLiteral("menuFile"));
    // The own items at 10 and 30 belong to the first group and Import at 210 to a later one, so a
    // separator stands somewhere between them. Each callback adds its submenu at the end of the
    // menu at the moment Fill reaches its rank, which is what puts it in the right place.
    Fill(file, M::File,
        { { 10,
              [&] {
                  QMenu* fileNew = AddSubMenu(file, QStringLiteral("Ne&w"), QStringLiteral("submiFileNew"),
                      0xF0EED /* file-plus-outline */);
                  Fill(fileNew, M::FileNew, { { 110, [&] { hiddenSamples(fileNew); } } });
              } },
            { 30,
                [&] {
                    FMruMenu = AddSubMenu(file, QStringLiteral("&Recently Opened Maps"),
                        QStringLiteral("miFileMruList"), 0xF02DA /* history */);
                } },
            { 210, [&] {
                 subMenu(
                     file, QStringLiteral("&Import"), "submiFileImport", 0xF02FA /* import */, M::FileImport);
             } } });

    QMenu* exportMenu = AddMenu(QStringLiteral("E&xport"), QStringLiteral("menuExport"));
    Fill(exportMenu, M::Export, { { 210, [&] {
                                       // The submenu is filled although it is hidden, so its
                                       // commands count as placed and Unplaced does not list them.
                                       subMenu(exportMenu, QStringLiteral("&Legacy Export Functions"),
                                           "submiLegacyExport", 0, M::LegacyExport)
                                           ->menuAction()
                                           ->setVisible(false);
                                   } } });

    QMenu* edit = AddMenu(QStringLiteral("&Edit"), QStringLiteral("menuEdit"));
    Fill(edit, M::Edit, { { 140, [&] {
                               subMenu(edit, QStringLiteral("Paste &Special"), "submiPasteSpecial",
                                   0xF0192 /* content-paste */, M::PasteSpecial);
                           } } });

    QMenu* view = AddMenu(QStringLiteral("&View"), QStringLiteral("menuView"));
    QMenu* toolbars = nullptr;
    Fill(view, M::View,
        { { 140,
              [&] {
                  toolbars = AddSubMenu(view, QStringLiteral("&Toolbars"), QStringLiteral("submiToolbars"),
                      0xF09AD /* toolbox-outline */);
              } },
            { 150,
                [&] {
                    FDesktopMenu = AddSubMenu(view, QStringLiteral("&Desktop"),
                        QStringLiteral("submiDesktop"), 0xF1489 /* view-dashboard-variant-outline */);
                } },
            { 310,
                [&] {
                    // The registered skins, listed when the submenu opens.
                    QMenu* themes = AddSubMenu(view, QStringLiteral("User Interface &Theme"),
                        QStringLiteral("submiThemes"), 0xF050E /* theme-light-dark */);
                    connect(themes, &QMenu::aboutToShow, this, [themes] {
                        // clear() deletes the items of the last opening, which the menu owns, and
                        // their connections go with them. The list therefore follows the skins
                        // registered now and does not grow from one opening to the next.
                        themes->clear();
                        TAppSkinManager& skins = TAppSkinManager::Inst();
                        for (const QString& name : skins.SkinNames()) {
                            // A doubled "&" shows as a plain one, so a skin called "A&B" keeps its
                            // name on screen instead of getting B as access key. The handler below
                            // captures the unchanged name, which is the one SetSkin has to
                            // receive.
                            QAction* a = themes->addAction(
                                QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
                            a->setCheckable(true);
                            a->setChecked(name == skins.CurrentSkinName());
                            connect(a, &QAction::triggered, themes,
                                [name] { TAppSkinManager::Inst().SetSkin(name); });
                        }
                    });
                } },
            // The interface languages: one radio item per language file.
            { 320,
                [&] {
                    subMenu(view,
                        LanguageMenuCaption(
                            !QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty()),
                        "submiLangs", 0xF05CA /* translate */, M::Languages);
                } },
            { 350, [&] {
                 // Kept in a field because UpdateZoomPercentComboBoxTexts replaces this title with
                 // the current zoom, such as "100%", as soon as there is a map view.
                 FZoomMenu
                     = subMenu(view, QStringLiteral("&Zoom"), "submiZoom", 0xF0349 /* magnify */, M::Zoom);
             } } });
    // The toolbar items come when the toolbars exist.
    toolbars->setProperty("brcPending", true);

    Fill(AddMenu(QStringLiteral("&Insert"), QStringLiteral("menuInsert")), M::Insert);

    QMenu* topic = AddMenu(QStringLiteral("T&opic"), QStringLiteral("menuTopic"));
    Fill(topic, M::Topic, { { 25, [&] {
                                 subMenu(topic, QStringLiteral("I&mage"), "submiTopicImage",
                                     0xF0976 /* image-outline */, M::TopicImage);
                             } } });

    Fill(AddMenu(QStringLiteral("Fo&rmat"), QStringLiteral("menuFormat")), M::Format);
    Fill(AddMenu(QStringLiteral("&Navigate"), QStringLiteral("menuNavigate")), M::Navigate);
    Fill(AddMenu(QStringLiteral("&Tools"), QStringLiteral("menuTools")), M::Tools);
    QMenu* help = AddMenu(QStringLiteral("&Help"), QStringLiteral("menuHelp"));
    Fill(help, M::Help, { { 50, [&] { hiddenSamples(help); } } });

    // At the right end: the saved layouts and the tray item.
    FLayoutMenu = bar->addMenu(QStringLiteral("La&yout"));
    FLayoutMenu->setObjectName(QStringLiteral("submiLayout"));
    FMiniToTray = bar->addAction(Lng("lngMiniToTray", "Minimize to Tray"));
    FMiniToTray->setObjectName(QStringLiteral("submiMiniToTray"));
    FMiniToTray->setToolTip(Lng("lngHintSystemTray", "Minimize to tray"));
    // Last, because it watches the top-level menus that the bar holds at this moment; a menu added
    // afterwards would not hand its keys back after Escape.
    WatchMenuEscape();
}

void TmtMainMenus::WatchMenuEscape()
{
    // Two things work together here. The handlers below note in FFocusBeforeMenu which widget had
    // the keys before a menu was opened, and the event filter on each top-level menu sees Escape
    // and queues GiveKeysBackAfterMenu, which reads that note.
    QMenuBar* bar = FWindow->menuBar();
    for (QAction* top : bar->actions())
        if (QMenu* menu = top->menu()) {
            menu->installEventFilter(this);
            connect(menu, &QMenu::aboutToShow, this, [this, bar] {
                // If the bar already has the focus, the menu was reached through it and the focus
                // watch has noted the real widget. Writing the bar over that note would lose the
                // place to return to.
                QWidget* f = QApplication::focusWidget();
                if (f && f != bar)
                    FFocusBeforeMenu = f;
            });
        }
    // BuildMenuBar makes new menus each time and they need new filters, but the connection to the
    // application is made once; a second one would do the same work twice.
    if (!FFocusWatch) {
        // A menu opened from the keyboard puts the keys into the menu bar first.
        FFocusWatch
            = connect(qApp, &QApplication::focusChanged, this, [this, bar](QWidget* aOld, QWidget* aNow) {
                  // Only a widget in the main window itself is noted. A focus that comes from
                  // another top-level window, such as a floating panel, leaves the earlier note as
                  // it is.
                  if (aNow == bar && aOld && aOld != bar && aOld->window() == FWindow)
                      FFocusBeforeMenu = aOld;
              });
    }
}

void TmtMainMenus::GiveKeysBackAfterMenu()
{
    // Runs queued, after the Escape has been handled. If it closed just a submenu, the parent menu
    // is still the active popup and nothing is moved; the same holds when the focus has already
    // left the bar.
    QMenuBar* bar = FWindow->menuBar();
    // Escape closed the menu and left the menu bar waiting for menu keys,
    // where every other key would be lost: the keys go back where they were.
    if (!bar->hasFocus() || QApplication::activePopupWidget())
        return;
    // A widget that was hidden or disabled in the meantime cannot use the keys, so they go to the
    // map instead. Without a callback for that, the bar at least gives up the focus, so that it no
    // longer swallows keys.
    if (FFocusBeforeMenu && FFocusBeforeMenu->isVisible() && FFocusBeforeMenu->isEnabled())
        FFocusBeforeMenu->setFocus(Qt::PopupFocusReason);
    else if (OnFocusMap)
        OnFocusMap();
    else
        bar->clearFocus();
}

// ------------------------------------------------------------------ toolbars

QMenu* TmtMainMenus::DropMenu(const QString& aCaption, const QString& aObjectName, int aGlyph, TmtMenu aMenu)
{
    // The window owns this menu, not the menu bar, so a rebuild of the menu bar does not delete
    // it. ShowTopicFormatToobarHint relies on that ownership when it looks for "tiFrameType" among
    // the window's children.
    auto* menu = new QMenu(aCaption, FWindow);
    menu->setObjectName(aObjectName);
    menu->setIcon(TmtCommandIcons::Icon(aGlyph));
    if (FActions)
        connect(menu, &QMenu::aboutToShow, FActions, &TfrmActions::UpdateActions);
    Fill(menu, aMenu);
    return menu;
}

void TmtMainMenus::AddDropButton(QToolBar* aBar, QMenu* aMenu)
{
    // The bar gets the menu's own action and makes a button for it, which can be looked up at
    // once. InstantPopup lets a click anywhere on the button open the menu, as there is no command
    // behind it to run.
    QAction* a = aMenu->menuAction();
    aBar->addAction(a);
    if (auto* b = qobject_cast<QToolButton*>(aBar->widgetForAction(a)))
        b->setPopupMode(QToolButton::InstantPopup);
}

// The toolbars' own items: the drop-down buttons (with their glyphs), the
// zoom, font and size boxes and the palette buttons, at their ranks among the
// table's commands (TmtActionSpec::In).
void TmtMainMenus::BuildToolbars()
{
    using M = TmtMenu;
    // The event filter is set on the bar and not on its buttons, because those do not exist yet.
    // ToolbarEvent meets each button through the bar's ChildPolished event and puts the filter on
    // it then.
    const auto makeBar = [this](const QString& aCaption, const QString& aName) {
        auto* bar = new QToolBar(aCaption, FWindow);
        bar->setObjectName(aName);
        const int icon = TmtCommandIcons::ToolbarIconSize();
        bar->setIconSize(QSize(icon, icon));
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // Its buttons' tooltips carry the caption and the shortcut.
        bar->installEventFilter(this);
        FWindow->addToolBar(Qt::TopToolBarArea, bar);
        return bar;
    };
    const auto dropButton
        = [this](QToolBar* aBar, const QString& aCaption, const char* aName, int aGlyph, TmtMenu aMenu) {
              QMenu* menu = DropMenu(aCaption, QString::fromLatin1(aName), aGlyph, aMenu);
              AddDropButton(aBar, menu);
              return menu;
          };
    // A drop-down button as an own item of aBar at aRank.
    const auto drop = [dropButton](int aRank, QToolBar* aBar, const char* aCaption, const char* aName,
                          int aGlyph, TmtMenu aMenu) {
        // Captured by value, because the callback runs later inside Fill, when the parameters of
        // this lambda are gone. aBar is copied too, so the toolbar field must be set before drop
        // is called with it.
        return TOwnItem { aRank,
            [=] { dropButton(aBar, QString::fromLatin1(aCaption), aName, aGlyph, aMenu); } };
    };
    FTbStandard = makeBar(QStringLiteral("Standard Toolbar"), QStringLiteral("ToolbarStandard"));
    QMenu* newMenu = DropMenu(
        QStringLiteral("New"), QStringLiteral("tiFileNew"), 0xF0EED /* file-plus-outline */, M::NewDrop);
    FTbMruMenu = new QMenu(QStringLiteral("Open"), FWindow);
    FTbMruMenu->setObjectName(QStringLiteral("tiFileMruList"));
    if (FActions)
        connect(FTbMruMenu, &QMenu::aboutToShow, FActions, &TfrmActions::UpdateActions);
    Fill(FTbStandard, M::StandardBar, { { 5, [&] { AddDropButton(FTbStandard, newMenu); } } });
    // Open's button drops the recent maps down.
    if (QAction* open = TableAction(QStringLiteral("actFileOpen")))
        if (auto* b = qobject_cast<QToolButton*>(FTbStandard->widgetForAction(open))) {
            // The button goes on running the open command when clicked, and just its arrow shows
            // the menu. If the command has no button on this bar, the menu simply stays without
            // one.
            b->setMenu(FTbMruMenu);
            b->setPopupMode(QToolButton::MenuButtonPopup);
        }

    // The standard and the formatting toolbar share the first row (with
    // icons they fit 1280 pixels); the tools toolbar has the second one.
    FTbFormatting = makeBar(QStringLiteral("Formatting Toolbar"), QStringLiteral("ToolbarFormatting"));
    // The ranks make three groups here: the zoom box at 20, the drop-down buttons from 110 to 140,
    // and the font, size and palette controls from 210 to 290. Separators fall between the groups,
    // and table commands with ranks in between are sorted in among them.
    Fill(FTbFormatting, M::FormattingBar,
        { { 20, [&] { AddZoomBox(); } },
            drop(110, FTbFormatting, "Frame Type", "tiFrameType", 0xF0832 /* shape-outline */,
                M::FrameTypeDrop),
            drop(120, FTbFormatting, "Branch Line", "tiChildLine", 0xF0561 /* vector-polyline */,
                M::BranchLineDrop),
            drop(130, FTbFormatting, "Arrow Style", "tiArrowStyle", 0xF0443 /* ray-start-arrow */,
                M::ArrowStyleDrop),
            drop(140, FTbFormatting, "Image Position", "tiImagePosition", 0xF160D /* image-text */,
                M::ImagePositionDrop),
            { 210, [&] { AddFontBox(); } }, { 220, [&] { AddFontSizeBox(); } },
            { 270,
                [&] {
                    AddPaletteButton(TmtPalette::Font, QStringLiteral("tiFontColorPalete"), M::FontPalette);
                } },
            { 280,
                [&] {
                    AddPaletteButton(TmtPalette::Line, QStringLiteral("tiFrameColorPalete"), M::LinePalette);
                } },
            { 290, [&] {
                 AddPaletteButton(TmtPalette::Fill, QStringLiteral("tiFillColorPalete"), M::FillPalette);
             } } });
    const std::pair<const char*, const char*> zoomTips[]
        = { { "actViewZoomIn", "Ctrl + +" }, { "actViewZoomOut", "Ctrl + -" } };
    for (const auto& [name, tip] : zoomTips)
        if (QAction* a = TableAction(QString::fromLatin1(name)))
            a->setToolTip(QString::fromLatin1(tip));

    // The break has to be added before the tools toolbar, since it ends the row for whatever is
    // added next.
    FWindow->addToolBarBreak(Qt::TopToolBarArea);
    FTbTools = makeBar(QStringLiteral("Tools Toolbar"), QStringLiteral("ToolbarTools"));
    Fill(FTbTools, M::ToolsBar,
        { drop(45, FTbTools, "Relation", "tiRelation", 0xF0559 /* vector-curve */, M::RelationDrop),
            drop(50, FTbTools, "View Type", "tiViewType", 0xF06D0 /* eye-outline */, M::ViewTypeDrop),
            { 90, [&] {
                 QMenu* image = dropButton(
                     FTbTools, QStringLiteral("Image"), "tiImage", 0xF0976 /* image-outline */, M::ImageDrop);
                 // Shown only: the key runs the Topic menu's image library
                 // through the window's dispatch, never through Qt's
                 // shortcuts, where it would clash with that command.
                 image->menuAction()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
                 image->menuAction()->setShortcutContext(Qt::WidgetShortcut);
             } } });

    // View > Toolbars: one checkable item per toolbar.
    if (QMenu* toolbars = Menu(QStringLiteral("submiToolbars"))) {
        // The captions are matched by position and must stay in the order of Toolbars(): standard,
        // formatting, tools. They replace the text that the toggle action takes from the toolbar,
        // to give the items access keys.
        const QString captions[] = { QStringLiteral("&Standard Toolbar"),
            QStringLiteral("&Formatting Toolbar"), QStringLiteral("&Tools") };
        int i = 0;
        for (QToolBar* bar : Toolbars()) {
            QAction* t = bar->toggleViewAction();
            t->setText(captions[i++]);
            toolbars->addAction(t);
        }
    }
}

void TmtMainMenus::AddZoomBox()
{
    FZoomBox = new QComboBox(FTbFormatting);
    FZoomBox->setObjectName(QStringLiteral("cmbZoom"));
    FZoomBox->setEditable(true);
    // Without NoInsert, a typed value such as "130" would be added to the list of fixed steps when
    // Return is pressed.
    FZoomBox->setInsertPolicy(QComboBox::NoInsert);
    FZoomBox->addItems(
        { QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
            QStringLiteral("125%"), QStringLiteral("150%"), QStringLiteral("200%"), QStringLiteral("300%") });
    FZoomBox->setMinimumContentsLength(5);
    // The activated signal below covers a choice from the list. Typed text is handled by
    // eventFilter on the line edit, when Return is pressed or the box loses the focus.
    FZoomBox->lineEdit()->installEventFilter(this);
    connect(FZoomBox, &QComboBox::activated, this,
        [this](int aIndex) { ApplyZoomText(FZoomBox->itemText(aIndex)); });
    FTbFormatting->addWidget(FZoomBox);
}

void TmtMainMenus::AddFontBox()
{
    FFontBox = new QFontComboBox(FTbFormatting);
    FFontBox->setObjectName(QStringLiteral("cmbFontsNew"));
    FFontBox->setMaximumWidth(180);
    // activated is sent when the user picks an entry and not when the program sets the text.
    // UpdateOwnItems can therefore show the font of the selection without that font being applied
    // back to it.
    connect(FFontBox, &QFontComboBox::activated, this,
        [this](int aIndex) { ApplyFontName(FFontBox->itemText(aIndex)); });
    FTbFormatting->addWidget(FFontBox);
}

void TmtMainMenus::AddFontSizeBox()
{
    FFontSizeBox = new QComboBox(FTbFormatting);
    FFontSizeBox->setObjectName(QStringLiteral("cmbFontSizeNew"));
    FFontSizeBox->setEditable(true);
    FFontSizeBox->setInsertPolicy(QComboBox::NoInsert);
    // These are suggestions, not limits: any whole number typed into the box goes to
    // ApplyFontSizeText.
    for (int s : { 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72 })
        FFontSizeBox->addItem(QString::number(s));
    FFontSizeBox->setMinimumContentsLength(3);
    FFontSizeBox->lineEdit()->installEventFilter(this);
    connect(FFontSizeBox, &QComboBox::activated, this,
        [this](int aIndex) { ApplyFontSizeText(FFontSizeBox->itemText(aIndex)); });
    FTbFormatting->addWidget(FFontSizeBox);
}

// ------------------------------------------------------------------ access keys

QChar TmtMainMenus::AccessKey(const QString& aText)
{
    // Finds the first single "&" and returns the character after it in lower case, so that "&File"
    // and "&file" clash. "Save && &Quit" gives "q", because the doubled marker is skipped as a
    // pair. A caption without a marker, or with one as its last character, gives a null QChar.
    for (int i = 0; i + 1 < aText.size(); ++i) {
        if (aText[i] != QLatin1Char('&'))
            continue;
        if (aText[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return aText[i + 1].toLower();
    }
    return QChar();
}

void TmtMainMenus::MakeAccessKeysUnique(const QList<QAction*>& aItems)
{
    // Works in two passes. In the first, the earliest item with a key keeps it and later ones are
    // set aside; in the second, each of those gets a key that is still free. As the first pass is
    // complete before a key is given out, no item loses its own key to a moved one. With "&Copy"
    // and "&Close", the second becomes "C&lose" if "l" is free.
    QSet<QChar> taken;
    QList<QAction*> clashing;
    for (QAction* a : aItems) {
        // Hidden items are passed over, so the hidden copies of the samples do not use up a key
        // that a visible item could have.
        if (a->isSeparator() || !a->isVisible())
            continue;
        const QChar key = AccessKey(a->text());
        if (key.isNull())
            continue;
        if (taken.contains(key))
            clashing << a;
        else
            taken.insert(key);
    }
    for (QAction* a : clashing) {
        // The caption without its marker ("&&" stays a literal "&").
        QString plain;
        const QString text = a->text();
        // The positions are needed to double these characters again when the caption is rebuilt.
        // "Cut && &Paste" becomes the plain text "Cut & Paste" with position 4 noted; if "p" is
        // taken and "c" is free, the result is "&Cut && Paste".
        QList<int> literal; // positions in plain that came from "&&"
        for (int i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('&') && i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                literal << int(plain.size());
                plain += QLatin1Char('&');
                ++i;
            } else if (text[i] != QLatin1Char('&'))
                plain += text[i];
        }
        // Stays -1 when each letter and digit of the caption is taken. The caption is then written
        // without a marker, since no key is better than a second claim to one in use.
        int free = -1;
        for (int i = 0; i < plain.size() && free < 0; ++i)
            if (plain[i].isLetterOrNumber() && !taken.contains(plain[i].toLower()))
                free = i;
        QString result;
        for (int i = 0; i < plain.size(); ++i) {
            if (i == free)
                result += QLatin1Char('&');
            result += plain[i];
            if (literal.contains(i))
                result += QLatin1Char('&');
        }
        a->setText(result);
        // The key just given counts as taken for the clashing items that follow, which would
        // otherwise be given the same one.
        if (free >= 0)
            taken.insert(plain[free].toLower());
    }
}

void TmtMainMenus::EnsureUniqueAccessKeys()
{
    // Access keys have to differ only within one menu, so the bar and each menu below it are
    // treated as separate sets. The lambda calls itself and so needs a named std::function to
    // refer to. It sees what the menus hold at the time of the call: the theme submenu is empty
    // until it first opens.
    const std::function<void(QMenu*)> walk = [&walk](QMenu* aMenu) {
        MakeAccessKeysUnique(aMenu->actions());
        for (QAction* a : aMenu->actions())
            if (a->menu())
                walk(a->menu());
    };
    MakeAccessKeysUnique(FWindow->menuBar()->actions());
    for (QAction* top : FWindow->menuBar()->actions())
        if (top->menu())
            walk(top->menu());
}

QString TmtMainMenus::LanguageMenuCaption(bool aChineseFont)
{
    // "Language" also in Chinese, so a person who reads Chinese finds the
    // menu; where no font of the machine draws Chinese (the caption would show
    // two boxes) the word is written in Latin letters.
    return aChineseFont ? QString::fromUtf8("&Language (\u8BED\u8A00)")
                        : QString::fromUtf8("&Language (Y\u01D4y\u00E1n)");
}

// ------------------------------------------------------------------ dispatch

bool TmtMainMenus::Dispatch(const QKeySequence& aKey, bool* aMatched)
{
    // An action belongs to the table only if the table returns the very same object for its name;
    // comparing the pointers keeps another action with an equal name apart. Table commands run
    // through ExecuteAction and anything else through RunPlain.
    const TmtShortcutWalk::TRunner run = [this](QAction* aAction) -> bool {
        if (FActions && FActions->Action(aAction->objectName()) == aAction)
            return FActions->ExecuteAction(aAction->objectName());
        return TmtShortcutWalk::RunPlain(aAction);
    };
    // Two results are kept apart: ran says that a command was carried out, matched that some item
    // has the key. An item can match without running, and in that case the window's own commands
    // further down are not searched.
    bool matched = false;
    bool ran = TmtShortcutWalk::Dispatch(FWindow->menuBar()->actions(), aKey, run, &matched);
    if (!ran && FTbFormatting) {
        // A flag of its own, so that a toolbar search without a match cannot wipe out a match
        // already found in the menus.
        bool tbMatched = false;
        ran = TmtShortcutWalk::Dispatch(FTbFormatting->actions(), aKey, run, &tbMatched);
        matched = matched || tbMatched;
    }
    if (!matched) {
        // A command of the window in no menu or toolbar: its first one with the key.
        for (QAction* a : FWindow->actions())
            if (TmtShortcutWalk::FindItem(a, aKey)) {
                matched = true;
                ran = run(a);
                break;
            }
    }
    // The caller may pass nullptr when it just wants to know whether something ran.
    if (aMatched)
        *aMatched = matched;
    return ran;
}

bool TmtMainMenus::CarriesKey(const QKeySequence& aKey) const
{
    // Looks for the key without running anything. The search is wider than that of Dispatch, which
    // reads no toolbar but the formatting one: a key shown on the tools toolbar alone, like the
    // image button's, counts here as carried.
    const auto any = [&aKey](const QList<QAction*>& aTops) {
        return std::any_of(aTops.begin(), aTops.end(),
            [&aKey](QAction* aTop) { return TmtShortcutWalk::FindItem(aTop, aKey) != nullptr; });
    };
    if (any(FWindow->menuBar()->actions()) || any(FWindow->actions()))
        return true;
    for (const QToolBar* bar : Toolbars())
        if (any(bar->actions()))
            return true;
    return false;
}

// ------------------------------------------------------------------ zoom, font and size

QString TmtMainMenus::ValidZoomText(const QString& aText)
{
    // Turns typed text into the one form the view is given, or into an empty string if it is no
    // valid zoom. "150" and " 150% " both give "150%" and "075" gives "75%", while "9", "501" and
    // "12.5" are refused; 10 and 500 are the accepted ends.
    QString text = aText.trimmed();
    if (text.isEmpty())
        return QString();
    // isDigit also accepts the digits of other scripts, hence the extra limit to ASCII.
    for (const QChar c : text)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('%'))
            return QString();
    if (!text.endsWith(QLatin1Char('%')))
        text += QLatin1Char('%');
    bool ok = false;
    // The test above lets a stray "%" through, and this conversion catches it: "1%5" and "50%%"
    // fail here, as do a lone "%" and a number too large for an int.
    const int value = text.left(text.size() - 1).toInt(&ok);
    if (!ok || value < 10 || value > 500)
        return QString();
    return QString::number(value) + QLatin1Char('%');
}

QString TmtMainMenus::ZoomText(float aRate)
{
    // Rounded and not cut off, because a float rate is seldom exact: 1.15 is stored slightly low
    // and gives about 114.999998, which has to show as "115%".
    return QString::number(qRound(double(aRate) * 100.0)) + QLatin1Char('%');
}

void TmtMainMenus::UpdateZoomPercentComboBoxTexts()
{
    IMMView* view = App().ActiveMindMapView();
    if (!view) {
        // No map: the box shows no zoom.
        if (FZoomBox && !FZoomBox->hasFocus() && !FZoomBox->currentText().isEmpty())
            FZoomBox->setEditText(QString());
        return;
    }
    // Texts are set only when they differ, and the box is left alone while it has the focus, so a
    // refresh does not overwrite what is being typed. The menu title has no such condition and
    // follows the view at once.
    const QString text = ZoomText(view->GetZoomRate());
    if (FZoomMenu && FZoomMenu->title() != text)
        FZoomMenu->setTitle(text);
    if (FZoomBox && FZoomBox->currentText() != text && !FZoomBox->hasFocus())
        FZoomBox->setEditText(text);
}

bool TmtMainMenus::ApplyZoomText(const QString& aText)
{
    // Gives false, and changes nothing, for text that is no valid zoom or when there is no map
    // view. The caller uses this to decide whether the focus may leave the box.
    const QString text = ValidZoomText(aText);
    if (text.isEmpty() || !App().ActiveMindMapView())
        return false;
    App().Views().SetActiveViewZoom(text);
    // Set directly, because the refresh below skips a box that has the focus, which it has when
    // Return was pressed in it. This is what turns a typed "150" into "150%".
    if (FZoomBox)
        FZoomBox->setEditText(text);
    UpdateZoomPercentComboBoxTexts();
    return true;
}

bool TmtMainMenus::ApplyFontSizeText(const QString& aText)
{
    // Whole numbers only: "12" is passed on, while "12.5" and empty text end here. The range is
    // not checked in this method; whatever SetFontSize answers is returned.
    bool ok = false;
    const int size = aText.trimmed().toInt(&ok);
    if (!ok)
        return false;
    return App().Format().SetFontSize(size);
}

bool TmtMainMenus::ApplyFontName(const QString& aName)
{
    if (aName.isEmpty())
        return false;
    TMindMap* map = App().ActiveMindMap();
    // The selected relation decides only when no topic is selected as well. Its font has to be a
    // TrueType font, so any other name is refused with a message before a setting or the map is
    // touched.
    const bool relation = map && map->GetSelectedExtraLink() && !App().OneOrMoreTopicsSelectedOnMindMapView();
    if (relation && !TmtHelperText::IsTrueTypeFont(aName)) {
        if (IAppGlobalData* g = App().Services().GlobalData)
            g->ShowErr(GetLangStrFmt(QStringLiteral("s_MainForm_NotTrueTypeFont"), { aName }), QString(), 4);
        return false;
    }
    // The name becomes the default font first, whatever SetFontName then answers, so a choice made
    // with nothing selected still has this effect.
    if (ImmAppSettingServices* services = AppServices().AppSettings)
        services->SetDefaultFontName(aName);
    return App().Format().SetFontName(aName);
}

void TmtMainMenus::UpdateOwnItems()
{
    // An active map is not enough: the zoom controls also need the map view itself to be the one
    // in use.
    const bool mapView = App().ActiveMindMapView() != nullptr && App().IsMindMapViewActive();
    if (FZoomBox)
        FZoomBox->setEnabled(mapView);
    if (FZoomMenu)
        FZoomMenu->setEnabled(mapView);
    TMindMap* map = App().ActiveMindMap();
    TmmExtraLink* link = map ? map->GetSelectedExtraLink() : nullptr;
    UpdateZoomPercentComboBoxTexts();

    const bool shapes = map && App().OneOrMoreTopicsSelectedOnMindMapView();
    // A box that has the focus is skipped completely, so that an update pass neither replaces
    // half-typed text nor disables the box under the cursor.
    if (FFontBox && !FFontBox->hasFocus()) {
        FFontBox->setEnabled(shapes || link);
        // Selected topics come before a selected relation, and with neither the box is emptied.
        // The size box below follows the same order.
        const QString name = shapes ? App().Format().GetFontNameOfSelectedShapes()
            : link                  ? link->GetFont()->GetName()
                                    : QString();
        if (FFontBox->currentText() != name)
            FFontBox->setEditText(name);
    }
    if (FFontSizeBox && !FFontSizeBox->hasFocus()) {
        FFontSizeBox->setEnabled(shapes || link);
        int size = 0;
        QString text;
        // When the topics yield no size, the size of a selected relation is shown if there is one;
        // otherwise the text stays empty.
        if (shapes && App().Format().GetFontSizeOfSelectedShapes(size))
            text = QString::number(size);
        else if (link)
            text = QString::number(link->GetFont()->GetSize());
        if (FFontSizeBox->currentText() != text)
            FFontSizeBox->setEditText(text);
    }
}

bool TmtMainMenus::ToolbarEvent(QObject* aWatched, QEvent* aEvent)
{
    // Handles the two event types that eventFilter sends here: ChildPolished on a toolbar leads to
    // a filter on the new button, and ToolTip on such a button shows our own text.
    if (aEvent->type() == QEvent::ChildPolished) {
        // A button the toolbar made for an action (also one the customizer adds).
        auto* bar = qobject_cast<QToolBar*>(aWatched);
        if (bar && Toolbars().contains(bar))
            if (auto* b = qobject_cast<QToolButton*>(static_cast<QChildEvent*>(aEvent)->child()))
                b->installEventFilter(this);
        // Not consumed, so the toolbar still handles its new child itself.
        return false;
    }
    if (aEvent->type() != QEvent::ToolTip)
        return false;
    auto* button = qobject_cast<QToolButton*>(aWatched);
    QAction* action = button ? button->defaultAction() : nullptr;
    // The parent must be one of the three toolbars. A button without a default action, or one that
    // sits elsewhere, keeps the tooltip Qt would show.
    if (!action || !Toolbars().contains(qobject_cast<QToolBar*>(button->parentWidget())))
        return false;
    QToolTip::showText(
        static_cast<QHelpEvent*>(aEvent)->globalPos(), TmtCommandIcons::ToolTip(action), button);
    // Consumed, so that Qt does not put the action's plain tooltip in place of this one.
    return true;
}

bool TmtMainMenus::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    // One filter serves the toolbars and their buttons, the top-level menus, and the line edits of
    // the zoom and size boxes. Event type and watched object tell them apart, in that order, and
    // whatever matches nothing goes on unchanged.
    if (aEvent->type() == QEvent::ChildPolished || aEvent->type() == QEvent::ToolTip)
        return ToolbarEvent(aWatched, aEvent);
    if (aEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(aEvent)->key() == Qt::Key_Escape
        && qobject_cast<QMenu*>(aWatched)) {
        // The menu closes first (and hands the keys to the menu bar).
        QMetaObject::invokeMethod(this, &TmtMainMenus::GiveKeysBackAfterMenu, Qt::QueuedConnection);
        return false;
    }
    // The boxes may not exist yet, as the menus are filtered before the toolbars are built; the
    // tests for null come before lineEdit() for that reason.
    const bool zoom = FZoomBox && aWatched == FZoomBox->lineEdit();
    const bool size = FFontSizeBox && aWatched == FFontSizeBox->lineEdit();
    if (!zoom && !size)
        return false;
    if (aEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(aEvent)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Text that was applied sends the focus to the map. Text that was refused leaves it in
            // the box, where it can be corrected. The key is consumed in both cases, so the combo
            // box does not handle Return a second time.
            const bool applied = zoom ? ApplyZoomText(FZoomBox->currentText())
                                      : ApplyFontSizeText(FFontSizeBox->currentText());
            if (applied && OnFocusMap)
                OnFocusMap();
            return true;
        }
    } else if (aEvent->type() == QEvent::FocusOut && zoom) {
        // Leaving the zoom box applies its text too. If that text is no valid zoom, nothing is
        // changed and the next refresh restores the real value, because the box no longer has the
        // focus. A typed size is not applied this way; it needs Return.
        ApplyZoomText(FZoomBox->currentText());
    }
    return false;
}

// ------------------------------------------------------------------ palettes

namespace {

// The palette's colour grid: sixteen standard colours.
const TColor PaletteGrid[] = { 0x000000, 0x808080, 0x000080, 0x008080, 0x008000, 0x808000, 0x800000, 0x800080,
    0xFFFFFF, 0xC0C0C0, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF };

// Draws a small square inside a transparent picture. The grey outline keeps a light colour visible
// on a light menu; with aNone the square is white with a diagonal stroke, and aColor is not used.
QIcon SwatchIcon(const QColor& aColor, bool aNone)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.setBrush(aNone ? QBrush(Qt::white) : QBrush(aColor));
    p.drawRect(1, 1, 13, 13);
    if (aNone)
        p.drawLine(2, 13, 13, 2);
    return QIcon(pm);
}

} // namespace

void TmtMainMenus::AddPaletteGrid(QMenu* aMenu, TmtPalette aPalette, QAction* aApply)
{
    // Choosing a colour makes it the palette's and sets it on the selection.
    auto* grid = new QWidget(aMenu);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    for (int i = 0; i < int(std::size(PaletteGrid)); ++i) {
        // Copied for each button, since its click handler captures the value and runs long after
        // the loop. The handler passes on the TColor as it is; the converted colour serves the
        // icon and the tooltip.
        const TColor c = PaletteGrid[i];
        auto* b = new QToolButton(grid);
        b->setObjectName(QStringLiteral("%1Color%2").arg(aMenu->objectName()).arg(i));
        b->setAutoRaise(true);
        b->setIcon(SwatchIcon(WinColorToQColor(c), false));
        b->setToolTip(WinColorToQColor(c).name());
        connect(b, &QToolButton::clicked, this, [this, aMenu, aPalette, c] {
            // Closed by hand, because a click on a widget embedded in a menu does not close it as
            // choosing an ordinary item does.
            aMenu->close();
            // The colour is stored before the command runs, since the command takes the colour
            // from the palette and would otherwise apply the previous one.
            FActions->SetPaletteColor(aPalette, c);
            FActions->ExecuteAction(TfrmActions::PaletteActionName(aPalette));
        });
        // Eight buttons to a row: index 7 is the last of row 0, and index 9 goes to row 1, column
        // 1.
        layout->addWidget(b, i / 8, i % 8);
    }
    auto* gridAction = new QWidgetAction(aMenu);
    gridAction->setDefaultWidget(grid);
    aMenu->addAction(gridAction);
    // The grid is there exactly when the palette's colour action may run.
    connect(aApply, &QAction::changed, grid, [grid, aApply] { grid->setEnabled(aApply->isEnabled()); });
}

void TmtMainMenus::AddPaletteButton(TmtPalette aPalette, const QString& aObjectName, TmtMenu aMenu)
{
    QAction* apply = FActions ? FActions->Action(TfrmActions::PaletteActionName(aPalette)) : nullptr;
    // Without the table's command there is nothing the button could apply, so no button is made
    // and its slot in FPaletteButtons is not set.
    if (!apply)
        return;
    auto* menu = new QMenu(apply->text(), FWindow);
    menu->setObjectName(aObjectName);
    connect(menu, &QMenu::aboutToShow, FActions, &TfrmActions::UpdateActions);
    // At rank 110 the grid follows the table commands below 100, parted from them by a separator
    // if there are any.
    Fill(menu, aMenu, { { 110, [&] { AddPaletteGrid(menu, aPalette, apply); } } });

    auto* button = new QToolButton(FTbFormatting);
    button->setObjectName(aObjectName + QStringLiteral("Button"));
    // The default action gives the button its icon and its click, which applies the palette's
    // current colour again. The arrow opens the menu where another colour is chosen.
    button->setDefaultAction(apply);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    FTbFormatting->addWidget(button);
    FPaletteButtons[static_cast<int>(aPalette)] = button;
    connect(FActions, &TfrmActions::PaletteColorChanged, this,
        [this](TmtPalette aChanged) { UpdatePaletteIcon(aChanged); });
    // The first icon is drawn here, because the signal above reports only later changes of colour.
    UpdatePaletteIcon(aPalette);
}

void TmtMainMenus::UpdatePaletteIcon(TmtPalette aPalette)
{
    QAction* apply = FActions ? FActions->Action(TfrmActions::PaletteActionName(aPalette)) : nullptr;
    if (!apply)
        return;
    const TColor c = FActions->PaletteColor(aPalette);
    // The icon is set on the command itself, so the new colour bar appears wherever that command
    // is shown and not just on this button. The last argument can be true for the Fill palette
    // alone; another palette with the same value passes false.
    apply->setIcon(TmtCommandIcons::IconWithColorBar(FActions->Spec(apply->objectName())->Glyph,
        WinColorToQColor(c), aPalette == TmtPalette::Fill && c == 0x1FFFFFFF));
}

QToolButton* TmtMainMenus::PaletteButton(const QString& aObjectName) const
{
    // Compares the name of the menu, such as "tiFillColorPalete", because the button's own name
    // has "Button" added to it. Slots without a button are passed over.
    for (QToolButton* b : FPaletteButtons)
        if (b && b->menu() && b->menu()->objectName() == aObjectName)
            return b;
    return nullptr;
}

// ------------------------------------------------------------------ format toolbar hint

void TmtMainMenus::ShowTopicFormatToobarHint(const std::function<void(QWidget*, const QString&)>& aShowHint)
{
    if (!FTbFormatting)
        return;
    // The bar is shown even if the user had hidden it, since the hint would otherwise point at
    // nothing.
    FTbFormatting->show();
    if (aShowHint)
        aShowHint(FTbFormatting, GetLangStr(QStringLiteral("sTopicFmtTBHint")));
    // The "Frame Type" button blinks: hidden, shown, three times, 200 ms a state.
    QMenu* frames = FWindow->findChild<QMenu*>(QStringLiteral("tiFrameType"));
    // The menu can exist while its button is not on the bar; widgetForAction then gives nullptr
    // and the blinking is left out.
    QWidget* button = frames ? FTbFormatting->widgetForAction(frames->menuAction()) : nullptr;
    if (!button)
        return;
    // The toolbar lays its buttons out again (and shows them) whenever it
    // changes, so the button keeps its place and fades out instead.
    QPointer<QWidget> guard(button);
    // All six timers start now. The button is invisible at 0, 400 and 800 ms and visible at 200
    // and 600 ms; the step at 1000 ms removes the effect, which leaves it visible. With the button
    // as context, steps still waiting are dropped if it is deleted.
    for (int step = 0; step < 6; ++step)
        QTimer::singleShot(200 * step, button, [guard, step] {
            if (!guard)
                return;
            if (step == 5) {
                // Setting nullptr also deletes the effect, so the button is painted the normal way
                // again and keeps nothing of the blinking.
                guard->setGraphicsEffect(nullptr);
                return;
            }
            auto* fade = qobject_cast<QGraphicsOpacityEffect*>(guard->graphicsEffect());
            // Made by the first step and reused by the next ones. If two runs overlap, the last
            // step of the earlier one removes the effect, and the following step of the later one
            // makes a new one here.
            if (!fade) {
                fade = new QGraphicsOpacityEffect(guard);
                guard->setGraphicsEffect(fade);
            }
            fade->setOpacity(step % 2 == 1 ? 1.0 : 0.0);
        });
}
