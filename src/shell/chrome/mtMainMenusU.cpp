#include "shell/chrome/mtMainMenusU.h"

#include "common/MyUtilsLang.h"
#include "common/MyUtilsText.h"
#include "controller/mtAppFormatU.h"
#include "controller/mtAppViewsU.h"
#include "controller/mtControllerU.h"
#include "kz/KzExceptionReportU.h"
#include "kz/mtUiServices.h"
#include "model/AppSettingU.h"
#include "model/TMindMap.h"
#include "model/TmmExtraLink.h"
#include "model/mtFont.h"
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
#include <cmath>
#include <memory>

namespace {
const QString Sep = QStringLiteral("|");

TmtApp& App() { return TmtApp::Instance(); }

QString Lng(const char* aKey, const char* aDefault)
{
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

void TmtMainMenus::AddItems(QMenu* aMenu, const QStringList& aItems)
{
    for (const QString& name : aItems) {
        if (name == Sep) {
            aMenu->addSeparator();
            continue;
        }
        if (QAction* a = TableAction(name))
            aMenu->addAction(a);
    }
}

QMenu* TmtMainMenus::AddMenu(const QString& aCaption, const QString& aObjectName, const QStringList& aItems)
{
    QMenu* menu = FWindow->menuBar()->addMenu(aCaption);
    menu->setObjectName(aObjectName);
    if (FActions)
        connect(menu, &QMenu::aboutToShow, FActions, &TfrmActions::UpdateActions);
    AddItems(menu, aItems);
    return menu;
}

QMenu* TmtMainMenus::AddSubMenu(
    QMenu* aParent, const QString& aCaption, const QString& aObjectName, const QStringList& aItems)
{
    QMenu* sub = aParent->addMenu(aCaption);
    sub->setObjectName(aObjectName);
    sub->setIcon(TmtCommandIcons::IconFor(aObjectName));
    if (FActions)
        connect(sub, &QMenu::aboutToShow, FActions, &TfrmActions::UpdateActions);
    AddItems(sub, aItems);
    return sub;
}

QMenu* TmtMainMenus::Menu(const QString& aObjectName) const
{
    return FWindow->menuBar()->findChild<QMenu*>(aObjectName);
}

QList<QToolBar*> TmtMainMenus::Toolbars() const { return { FTbStandard, FTbFormatting, FTbTools }; }

void TmtMainMenus::Build()
{
    TmtCommandIcons::Apply(FActions);
    BuildMenuBar();
    BuildToolbars();
    if (OnRecentMenusBuilt)
        OnRecentMenusBuilt();
    // The boxes follow the table's update pass.
    if (FActions)
        connect(FActions, &TfrmActions::ActionsUpdated, this, &TmtMainMenus::UpdateOwnItems);
    UpdateOwnItems();
}

// ------------------------------------------------------------------ menu bar

void TmtMainMenus::BuildMenuBar()
{
    QMenuBar* bar = FWindow->menuBar();
    bar->clear();
    // Menus of an earlier build go with their actions.
    qDeleteAll(bar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly));

    QMenu* file = AddMenu(QStringLiteral("&File"), QStringLiteral("menuFile"), {});
    QMenu* fileNew = AddSubMenu(file, QStringLiteral("Ne&w"), QStringLiteral("submiFileNew"),
        { QStringLiteral("actFileNewBlank"), QStringLiteral("actFileNewBlankProject"),
            QStringLiteral("actFileNewFromTemp"), Sep });
    fileNew->addMenu(QStringLiteral("&Samples"))->menuAction()->setVisible(false);
    AddItems(file, { QStringLiteral("actFileOpen") });
    FMruMenu = AddSubMenu(file, QStringLiteral("&Recently Opened Maps"), QStringLiteral("miFileMruList"), {});
    AddItems(file,
        { Sep, QStringLiteral("actFileSave"), QStringLiteral("actFileSaveAs"),
            QStringLiteral("actFileSaveAll"), QStringLiteral("actFileClose"),
            QStringLiteral("actFileCloseAll"), Sep });
    AddSubMenu(file, QStringLiteral("&Import"), QStringLiteral("submiFileImport"),
        { QStringLiteral("actFileImportText"), QStringLiteral("actSplitAndImportWordDocOutline") });
    AddItems(file,
        { QStringLiteral("actBackup"), QStringLiteral("actFilePackEmail"), QStringLiteral("actFileEmail"),
            QStringLiteral("actFilePrint"), Sep, QStringLiteral("actFileSecurity"), Sep,
            QStringLiteral("actFileExit") });

    QMenu* exportMenu = AddMenu(QStringLiteral("E&xport"), QStringLiteral("menuExport"),
        { QStringLiteral("actExportToWordDocx"), QStringLiteral("actExportToRtf"),
            QStringLiteral("actExportToSimpleHtml"), QStringLiteral("actExportToPlainText"),
            QStringLiteral("actExportToMarkdown"), Sep, QStringLiteral("miExportJpg"),
            QStringLiteral("miExportPng"), QStringLiteral("miExportGif"), QStringLiteral("miExportBmp"),
            Sep });
    QMenu* legacy = AddSubMenu(exportMenu, QStringLiteral("&Legacy Export Functions"),
        QStringLiteral("submiLegacyExport"),
        { QStringLiteral("actExportPDF"), QStringLiteral("miExportRtf"), QStringLiteral("actExportHtml"),
            QStringLiteral("actExportOdt"), QStringLiteral("actExportOds"), QStringLiteral("actExportDoc"),
            QStringLiteral("actExportXls"), QStringLiteral("actExportTxt") });
    legacy->menuAction()->setVisible(false);
    AddItems(exportMenu, { Sep, QStringLiteral("actExportToPdf"), QStringLiteral("actExportPPT") });

    QMenu* edit = AddMenu(QStringLiteral("&Edit"), QStringLiteral("menuEdit"),
        { QStringLiteral("actEditUndo"), QStringLiteral("actEditRedo"), Sep, QStringLiteral("actEditCut"),
            QStringLiteral("actEditCopy"), QStringLiteral("actEditPaste") });
    AddSubMenu(edit, QStringLiteral("Paste &Special"), QStringLiteral("submiPasteSpecial"),
        { QStringLiteral("actEditPasteAsText"), QStringLiteral("actEditPasteAsNotes"),
            QStringLiteral("actEditPasteAsImage"), QStringLiteral("actEditPasteAsHyperlink"),
            QStringLiteral("actEditPasteAsAttach") });
    AddItems(edit,
        { Sep, QStringLiteral("actMoveUpSelected"), QStringLiteral("actMoveDownSelected"), Sep,
            QStringLiteral("actEditDeleteSelected"), Sep, QStringLiteral("actEditText"),
            QStringLiteral("actEditSelectAll"), QStringLiteral("actEditFilter"), Sep,
            QStringLiteral("actEditFind"), QStringLiteral("actEditFindNext") });

    QMenu* view = AddMenu(QStringLiteral("&View"), QStringLiteral("menuView"),
        { QStringLiteral("actMindMapView"), QStringLiteral("actOutlineView"), Sep,
            QStringLiteral("actViewToggleLeftSidebars"), QStringLiteral("actViewToggleRightSidebars"),
            QStringLiteral("actViewToggleFullScreen") });
    QMenu* toolbars = AddSubMenu(view, QStringLiteral("&Toolbars"), QStringLiteral("submiToolbars"), {});
    FDesktopMenu = AddSubMenu(view, QStringLiteral("&Desktop"), QStringLiteral("submiDesktop"), {});
    AddItems(view,
        { Sep, QStringLiteral("actShowProjectFolder"), QStringLiteral("actViewWelcomePage"),
            QStringLiteral("actViewHomemap"), QStringLiteral("actViewShowFloatingAddRemoveBtns"),
            QStringLiteral("actViewShowPanBtn"), Sep });
    // The registered skins, listed when the submenu opens.
    QMenu* themes
        = AddSubMenu(view, QStringLiteral("User Interface &Theme"), QStringLiteral("submiThemes"), {});
    connect(themes, &QMenu::aboutToShow, this, [themes] {
        themes->clear();
        TAppSkinManager& skins = TAppSkinManager::Inst();
        for (const QString& name : skins.SkinNames()) {
            QAction* a = themes->addAction(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
            a->setCheckable(true);
            a->setChecked(name == skins.CurrentSkinName());
            connect(a, &QAction::triggered, themes, [name] { TAppSkinManager::Inst().SetSkin(name); });
        }
    });
    // The interface languages: one radio item per language file.
    QMenu* langs = AddSubMenu(view,
        LanguageMenuCaption(!QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty()),
        QStringLiteral("submiLangs"), { QStringLiteral("miHelpTranslate"), Sep });
    if (FActions)
        langs->addActions(FActions->LanguageActions());
    AddItems(
        view, { QStringLiteral("actViewShowTaskInfoInMap"), QStringLiteral("actViewShowTaskRelationInMap") });
    FZoomMenu = AddSubMenu(view, QStringLiteral("&Zoom"), QStringLiteral("submiZoom"),
        { QStringLiteral("miZoom025"), QStringLiteral("miZoom050"), QStringLiteral("miZoom075"),
            QStringLiteral("miZoom100"), QStringLiteral("miZoom125"), QStringLiteral("miZoom150"),
            QStringLiteral("miZoom200"), QStringLiteral("miZoom300") });
    // The toolbar items come when the toolbars exist.
    toolbars->setProperty("brcPending", true);

    AddMenu(QStringLiteral("&Insert"), QStringLiteral("menuInsert"),
        { QStringLiteral("actInsertSubTopic"), QStringLiteral("actInsertTask"),
            QStringLiteral("actInsert_StartInsertFloatTopic"),
            QStringLiteral("actInsert_StartInsertFloatingText"), Sep, QStringLiteral("actInsertParentTopic"),
            QStringLiteral("actInsertTopicBefore"), QStringLiteral("actInsertTopicAfter"),
            QStringLiteral("actInsertMultiSubTopics"), Sep, QStringLiteral("actInsertAnnotation"),
            QStringLiteral("actInsertRelation"), QStringLiteral("actInsertRelationStraight"),
            QStringLiteral("actInsertBoundary"), Sep, QStringLiteral("actTopicImgFromFile"),
            QStringLiteral("actInsertLinkedMap"), QStringLiteral("actInsertDateTime") });

    QMenu* topic = AddMenu(QStringLiteral("T&opic"), QStringLiteral("menuTopic"),
        { QStringLiteral("actDocEditor"), QStringLiteral("actDocProperties"), QStringLiteral("actTags"),
            QStringLiteral("actTopicIconGroups") });
    AddSubMenu(topic, QStringLiteral("I&mage"), QStringLiteral("submiTopicImage"),
        { QStringLiteral("actTopicImgFromLib"), QStringLiteral("actTopicImgFromFile"),
            QStringLiteral("actTopicDrawImage"), QStringLiteral("actTopicResetImgSize"), Sep,
            QStringLiteral("actTopicClearImage") });
    AddItems(topic,
        { QStringLiteral("actTopicNotes"), QStringLiteral("actTopicClearNotes"),
            QStringLiteral("actTopicHyperlink"), QStringLiteral("actTopicShowHyperlinks"),
            QStringLiteral("actTopicOpenDefaultLink"), QStringLiteral("actTopicAttachment"),
            QStringLiteral("actTopicShowAttachments"), QStringLiteral("actTopicOthers") });

    AddMenu(QStringLiteral("Fo&rmat"), QStringLiteral("menuFormat"),
        { QStringLiteral("actFormatMapProperties"), QStringLiteral("actFormatShowHintForTopicFormatToolbar"),
            QStringLiteral("actFormatCenterMap"), QStringLiteral("actFormatResetTopicsPositions"),
            QStringLiteral("actFormatReversChildOrder"), Sep, QStringLiteral("actFormatNumbering"),
            QStringLiteral("actFormatAlignVertically") });
    AddMenu(QStringLiteral("&Navigate"), QStringLiteral("menuNavigate"),
        { QStringLiteral("actNavShowLevel1BaseOnSelected"), QStringLiteral("actNavShowLevel2BaseOnSelected"),
            QStringLiteral("actNavShowLevel3BaseOnSelected"),
            QStringLiteral("actNavShowAllLevelBaseOnSelected"),
            QStringLiteral("actNavToggleExpandingBaseOnSelected"), Sep,
            QStringLiteral("actNavGotoCentralTopic"), QStringLiteral("actNavGotoLastTopic"),
            QStringLiteral("actNavFocusMap") });
    AddMenu(QStringLiteral("&Tools"), QStringLiteral("menuTools"),
        { QStringLiteral("actToolCheckSpell"), QStringLiteral("actAbsPathsRel"), Sep,
            QStringLiteral("actToolCustomize"), QStringLiteral("actToolOptions"), Sep,
            QStringLiteral("actHelpCheckUpdate"), QStringLiteral("actHelpUpdaterProxySettings") });
    QMenu* help = AddMenu(QStringLiteral("&Help"), QStringLiteral("menuHelp"),
        { QStringLiteral("actHelpContents"), QStringLiteral("actHelpOnlineQuickStart"),
            QStringLiteral("actHelpIntro"), QStringLiteral("actHelpTutorial") });
    help->addMenu(QStringLiteral("&Samples"))->menuAction()->setVisible(false);
    AddItems(help,
        { Sep, QStringLiteral("actHelpWebsite"), Sep, QStringLiteral("actHelpFeedback"),
            QStringLiteral("actHelpTellFriend"), QStringLiteral("actHelpSubscribeNewsLetter"), Sep,
            QStringLiteral("actHelpAbout") });

    // At the right end: the saved layouts and the tray item.
    FLayoutMenu = bar->addMenu(QStringLiteral("La&yout"));
    FLayoutMenu->setObjectName(QStringLiteral("submiLayout"));
    FMiniToTray = bar->addAction(Lng("lngMiniToTray", "Minimize to Tray"));
    FMiniToTray->setObjectName(QStringLiteral("submiMiniToTray"));
    FMiniToTray->setToolTip(Lng("lngHintSystemTray", "Minimize to tray"));
    WatchMenuEscape();
}

void TmtMainMenus::WatchMenuEscape()
{
    QMenuBar* bar = FWindow->menuBar();
    for (QAction* top : bar->actions())
        if (QMenu* menu = top->menu()) {
            menu->installEventFilter(this);
            connect(menu, &QMenu::aboutToShow, this, [this, bar] {
                QWidget* f = QApplication::focusWidget();
                if (f && f != bar)
                    FFocusBeforeMenu = f;
            });
        }
    if (!FFocusWatch) {
        // A menu opened from the keyboard puts the keys into the menu bar first.
        FFocusWatch
            = connect(qApp, &QApplication::focusChanged, this, [this, bar](QWidget* aOld, QWidget* aNow) {
                  if (aNow == bar && aOld && aOld != bar && aOld->window() == FWindow)
                      FFocusBeforeMenu = aOld;
              });
    }
}

void TmtMainMenus::GiveKeysBackAfterMenu()
{
    QMenuBar* bar = FWindow->menuBar();
    // Escape closed the menu and left the menu bar waiting for menu keys,
    // where every other key would be lost: the keys go back where they were.
    if (!bar->hasFocus() || QApplication::activePopupWidget())
        return;
    if (FFocusBeforeMenu && FFocusBeforeMenu->isVisible() && FFocusBeforeMenu->isEnabled())
        FFocusBeforeMenu->setFocus(Qt::PopupFocusReason);
    else if (OnFocusMap)
        OnFocusMap();
    else
        bar->clearFocus();
}

// ------------------------------------------------------------------ toolbars

QMenu* TmtMainMenus::DropMenu(const QString& aCaption, const QString& aObjectName, const QStringList& aItems)
{
    auto* menu = new QMenu(aCaption, FWindow);
    menu->setObjectName(aObjectName);
    menu->setIcon(TmtCommandIcons::IconFor(aObjectName));
    if (FActions)
        connect(menu, &QMenu::aboutToShow, FActions, &TfrmActions::UpdateActions);
    AddItems(menu, aItems);
    return menu;
}

void TmtMainMenus::AddDropButton(QToolBar* aBar, QMenu* aMenu)
{
    QAction* a = aMenu->menuAction();
    aBar->addAction(a);
    if (auto* b = qobject_cast<QToolButton*>(aBar->widgetForAction(a)))
        b->setPopupMode(QToolButton::InstantPopup);
}

void TmtMainMenus::BuildToolbars()
{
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
    FTbStandard = makeBar(QStringLiteral("Standard Toolbar"), QStringLiteral("ToolbarStandard"));
    QMenu* newMenu = DropMenu(QStringLiteral("New"), QStringLiteral("tiFileNew"),
        { QStringLiteral("actFileNewBlank"), QStringLiteral("actFileNewBlankProject"),
            QStringLiteral("actFileNewFromTemp") });
    AddDropButton(FTbStandard, newMenu);
    FTbMruMenu = DropMenu(QStringLiteral("Open"), QStringLiteral("tiFileMruList"), {});
    if (QAction* open = TableAction(QStringLiteral("actFileOpen"))) {
        FTbStandard->addAction(open);
        if (auto* b = qobject_cast<QToolButton*>(FTbStandard->widgetForAction(open))) {
            b->setMenu(FTbMruMenu);
            b->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
    for (const char* n : { "actFileSave", "actBackup", "actFilePreview", "actEditDeleteSelected",
             "actEditCut", "actEditCopy", "actEditPaste", "actEditUndo", "actEditRedo" })
        if (QAction* a = TableAction(QString::fromLatin1(n)))
            FTbStandard->addAction(a);

    // The standard and the formatting toolbar share the first row (with
    // icons they fit 1280 pixels); the tools toolbar has the second one.
    FTbFormatting = makeBar(QStringLiteral("Formatting Toolbar"), QStringLiteral("ToolbarFormatting"));
    if (QAction* a = TableAction(QStringLiteral("actViewZoomIn"))) {
        FTbFormatting->addAction(a);
        a->setToolTip(QStringLiteral("Ctrl + +"));
    }
    FZoomBox = new QComboBox(FTbFormatting);
    FZoomBox->setObjectName(QStringLiteral("cmbZoom"));
    FZoomBox->setEditable(true);
    FZoomBox->setInsertPolicy(QComboBox::NoInsert);
    FZoomBox->addItems(
        { QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
            QStringLiteral("125%"), QStringLiteral("150%"), QStringLiteral("200%"), QStringLiteral("300%") });
    FZoomBox->setMinimumContentsLength(5);
    FZoomBox->lineEdit()->installEventFilter(this);
    connect(FZoomBox, &QComboBox::activated, this,
        [this](int aIndex) { ApplyZoomText(FZoomBox->itemText(aIndex)); });
    FTbFormatting->addWidget(FZoomBox);
    if (QAction* a = TableAction(QStringLiteral("actViewZoomOut"))) {
        FTbFormatting->addAction(a);
        a->setToolTip(QStringLiteral("Ctrl + -"));
    }
    FTbFormatting->addSeparator();
    AddDropButton(FTbFormatting,
        DropMenu(QStringLiteral("Frame Type"), QStringLiteral("tiFrameType"),
            { QStringLiteral("actShapeNoFrame"), QStringLiteral("actShapeUnderline"),
                QStringLiteral("actShapeRectangle"), QStringLiteral("actShapeRoundedRect"),
                QStringLiteral("actShapeEllipse"), QStringLiteral("actShapeRound") }));
    AddDropButton(FTbFormatting,
        DropMenu(QStringLiteral("Branch Line"), QStringLiteral("tiChildLine"),
            // The angled line's item is hidden.
            { QStringLiteral("actLinkStraightLine"), QStringLiteral("actLinkCurvedLine"),
                QStringLiteral("act90AngledLine"), QStringLiteral("actStraightTaper"),
                QStringLiteral("actCurvedTaper") }));
    AddDropButton(FTbFormatting,
        DropMenu(QStringLiteral("Arrow Style"), QStringLiteral("tiArrowStyle"),
            { QStringLiteral("miArrowStyle0"), QStringLiteral("miArrowStyle1"),
                QStringLiteral("miArrowStyle2"), QStringLiteral("miArrowStyle3") }));
    const QStringList aligns = FActions ? FActions->Names(TmtActionList::ImgAlign) : QStringList();
    AddDropButton(
        FTbFormatting, DropMenu(QStringLiteral("Image Position"), QStringLiteral("tiImagePosition"), aligns));
    FTbFormatting->addSeparator();
    FFontBox = new QFontComboBox(FTbFormatting);
    FFontBox->setObjectName(QStringLiteral("cmbFontsNew"));
    FFontBox->setMaximumWidth(180);
    connect(FFontBox, &QFontComboBox::activated, this,
        [this](int aIndex) { ApplyFontName(FFontBox->itemText(aIndex)); });
    FTbFormatting->addWidget(FFontBox);
    FFontSizeBox = new QComboBox(FTbFormatting);
    FFontSizeBox->setObjectName(QStringLiteral("cmbFontSizeNew"));
    FFontSizeBox->setEditable(true);
    FFontSizeBox->setInsertPolicy(QComboBox::NoInsert);
    for (int s : { 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72 })
        FFontSizeBox->addItem(QString::number(s));
    FFontSizeBox->setMinimumContentsLength(3);
    FFontSizeBox->lineEdit()->installEventFilter(this);
    connect(FFontSizeBox, &QComboBox::activated, this,
        [this](int aIndex) { ApplyFontSizeText(FFontSizeBox->itemText(aIndex)); });
    FTbFormatting->addWidget(FFontSizeBox);
    for (const char* n : { "actFormatBold", "actFormatItalic", "actFormatUnderline", "actFormatStrike" })
        if (QAction* a = TableAction(QString::fromLatin1(n)))
            FTbFormatting->addAction(a);
    AddPaletteButton(TmtPalette::Font, QStringLiteral("tiFontColorPalete"),
        QStringLiteral("miFontColorDefault"), QStringLiteral("miFontColorMore"));
    AddPaletteButton(TmtPalette::Line, QStringLiteral("tiFrameColorPalete"),
        QStringLiteral("miLineColorDefault"), QStringLiteral("miLineColorMore"));
    AddPaletteButton(TmtPalette::Fill, QStringLiteral("tiFillColorPalete"),
        QStringLiteral("miFillColorTransparent"), QStringLiteral("miFillColorMore"));

    FWindow->addToolBarBreak(Qt::TopToolBarArea);
    FTbTools = makeBar(QStringLiteral("Tools Toolbar"), QStringLiteral("ToolbarTools"));
    const auto addTools = [this](const QStringList& aNames) {
        for (const QString& n : aNames)
            if (QAction* a = TableAction(n))
                FTbTools->addAction(a);
    };
    addTools({ QStringLiteral("actViewWelcomePage"), QStringLiteral("actEditFind"),
        QStringLiteral("actEditFilter"), QStringLiteral("actToolMouseTool"),
        QStringLiteral("actToolHandTool"), QStringLiteral("actInsertSubTopic"),
        QStringLiteral("actInsertTopicAfter"), QStringLiteral("actInsert_StartInsertFloatTopic") });
    AddDropButton(FTbTools,
        DropMenu(QStringLiteral("Relation"), QStringLiteral("tiRelation"),
            { QStringLiteral("actInsertRelation"), QStringLiteral("actInsertRelationStraight") }));
    AddDropButton(FTbTools,
        DropMenu(QStringLiteral("View Type"), QStringLiteral("tiViewType"),
            { QStringLiteral("actMindMapView"), QStringLiteral("actOutlineView") }));
    addTools({ QStringLiteral("actDocEditor"), QStringLiteral("actDocProperties"), QStringLiteral("actTags"),
        QStringLiteral("actTopicIconGroups"), QStringLiteral("actTopicNotes"),
        QStringLiteral("actTopicHyperlink"), QStringLiteral("actTopicAttachment") });
    QMenu* image = DropMenu(QStringLiteral("Image"), QStringLiteral("tiImage"),
        { QStringLiteral("actTopicImgFromLib"), QStringLiteral("actTopicImgFromFile"),
            QStringLiteral("actTopicDrawImage"), QStringLiteral("actTopicClearImage") });
    image->menuAction()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    AddDropButton(FTbTools, image);

    // View > Toolbars: one checkable item per toolbar.
    if (QMenu* toolbars = Menu(QStringLiteral("submiToolbars"))) {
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

// ------------------------------------------------------------------ access keys

QChar TmtMainMenus::AccessKey(const QString& aText)
{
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
    QSet<QChar> taken;
    QList<QAction*> clashing;
    for (QAction* a : aItems) {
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
        QList<int> literal; // positions in plain that came from "&&"
        for (int i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('&') && i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                literal << int(plain.size());
                plain += QLatin1Char('&');
                ++i;
            } else if (text[i] != QLatin1Char('&'))
                plain += text[i];
        }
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
        if (free >= 0)
            taken.insert(plain[free].toLower());
    }
}

void TmtMainMenus::EnsureUniqueAccessKeys()
{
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
    const TmtShortcutWalk::TRunner run = [this](QAction* aAction) -> bool {
        if (FActions && FActions->Action(aAction->objectName()) == aAction)
            return FActions->ExecuteAction(aAction->objectName());
        return TmtShortcutWalk::RunPlain(aAction);
    };
    bool matched = false;
    bool ran = TmtShortcutWalk::Dispatch(FWindow->menuBar()->actions(), aKey, run, &matched);
    if (!ran && FTbFormatting) {
        bool tbMatched = false;
        ran = TmtShortcutWalk::Dispatch(FTbFormatting->actions(), aKey, run, &tbMatched);
        matched = matched || tbMatched;
    }
    if (aMatched)
        *aMatched = matched;
    return ran;
}

// ------------------------------------------------------------------ zoom, font and size

QString TmtMainMenus::ValidZoomText(const QString& aText)
{
    QString text = aText.trimmed();
    if (text.isEmpty())
        return QString();
    for (const QChar c : text)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('%'))
            return QString();
    if (!text.endsWith(QLatin1Char('%')))
        text += QLatin1Char('%');
    bool ok = false;
    const int value = text.left(text.size() - 1).toInt(&ok);
    if (!ok || value < 10 || value > 500)
        return QString();
    return QString::number(value) + QLatin1Char('%');
}

QString TmtMainMenus::ZoomText(float aRate)
{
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
    const QString text = ZoomText(view->GetZoomRate());
    if (FZoomMenu && FZoomMenu->title() != text)
        FZoomMenu->setTitle(text);
    if (FZoomBox && FZoomBox->currentText() != text && !FZoomBox->hasFocus())
        FZoomBox->setEditText(text);
}

bool TmtMainMenus::ApplyZoomText(const QString& aText)
{
    const QString text = ValidZoomText(aText);
    if (text.isEmpty() || !App().ActiveMindMapView())
        return false;
    App().Views().SetActiveViewZoom(text);
    if (FZoomBox)
        FZoomBox->setEditText(text);
    UpdateZoomPercentComboBoxTexts();
    return true;
}

bool TmtMainMenus::ApplyFontSizeText(const QString& aText)
{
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
    const bool relation = map && map->GetSelectedExtraLink() && !App().OneOrMoreTopicsSelectedOnMindMapView();
    if (relation && !TmtHelperText::IsTrueTypeFont(aName)) {
        if (IAppGlobalData* g = App().Services().GlobalData)
            g->ShowErr(GetLangStrFmt(QStringLiteral("s_MainForm_NotTrueTypeFont"), { aName }), QString(), 4);
        return false;
    }
    if (AppSettingHooks.SetDefaultFontName)
        AppSettingHooks.SetDefaultFontName(aName);
    return App().Format().SetFontName(aName);
}

void TmtMainMenus::UpdateOwnItems()
{
    const bool mapView = App().ActiveMindMapView() != nullptr && App().IsMindMapViewActive();
    if (FZoomBox)
        FZoomBox->setEnabled(mapView);
    if (FZoomMenu)
        FZoomMenu->setEnabled(mapView);
    TMindMap* map = App().ActiveMindMap();
    TmmExtraLink* link = map ? map->GetSelectedExtraLink() : nullptr;
    UpdateZoomPercentComboBoxTexts();

    const bool shapes = map && App().OneOrMoreTopicsSelectedOnMindMapView();
    if (FFontBox && !FFontBox->hasFocus()) {
        FFontBox->setEnabled(shapes || link);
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
    if (aEvent->type() == QEvent::ChildPolished) {
        // A button the toolbar made for an action (also one the customizer adds).
        auto* bar = qobject_cast<QToolBar*>(aWatched);
        if (bar && Toolbars().contains(bar))
            if (auto* b = qobject_cast<QToolButton*>(static_cast<QChildEvent*>(aEvent)->child()))
                b->installEventFilter(this);
        return false;
    }
    if (aEvent->type() != QEvent::ToolTip)
        return false;
    auto* button = qobject_cast<QToolButton*>(aWatched);
    QAction* action = button ? button->defaultAction() : nullptr;
    if (!action || !Toolbars().contains(qobject_cast<QToolBar*>(button->parentWidget())))
        return false;
    QToolTip::showText(
        static_cast<QHelpEvent*>(aEvent)->globalPos(), TmtCommandIcons::ToolTip(action), button);
    return true;
}

bool TmtMainMenus::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aEvent->type() == QEvent::ChildPolished || aEvent->type() == QEvent::ToolTip)
        return ToolbarEvent(aWatched, aEvent);
    if (aEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(aEvent)->key() == Qt::Key_Escape
        && qobject_cast<QMenu*>(aWatched)) {
        // The menu closes first (and hands the keys to the menu bar).
        QMetaObject::invokeMethod(this, &TmtMainMenus::GiveKeysBackAfterMenu, Qt::QueuedConnection);
        return false;
    }
    const bool zoom = FZoomBox && aWatched == FZoomBox->lineEdit();
    const bool size = FFontSizeBox && aWatched == FFontSizeBox->lineEdit();
    if (!zoom && !size)
        return false;
    if (aEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(aEvent)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const bool applied = zoom ? ApplyZoomText(FZoomBox->currentText())
                                      : ApplyFontSizeText(FFontSizeBox->currentText());
            if (applied && OnFocusMap)
                OnFocusMap();
            return true;
        }
    } else if (aEvent->type() == QEvent::FocusOut && zoom) {
        ApplyZoomText(FZoomBox->currentText());
    }
    return false;
}

// ------------------------------------------------------------------ palettes

namespace {

// The palette's colour grid: sixteen standard colours.
const TColor PaletteGrid[] = { 0x000000, 0x808080, 0x000080, 0x008080, 0x008000, 0x808000, 0x800000, 0x800080,
    0xFFFFFF, 0xC0C0C0, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF };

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

void TmtMainMenus::AddPaletteButton(
    TmtPalette aPalette, const QString& aObjectName, const QString& aFirstItem, const QString& aMoreItem)
{
    QAction* apply = FActions ? FActions->Action(TfrmActions::PaletteActionName(aPalette)) : nullptr;
    if (!apply)
        return;
    auto* menu = new QMenu(apply->text(), FWindow);
    menu->setObjectName(aObjectName);
    connect(menu, &QMenu::aboutToShow, FActions, &TfrmActions::UpdateActions);
    AddItems(menu, { aFirstItem, Sep });
    // The grid: choosing a colour makes it the palette's and sets it on the selection.
    auto* grid = new QWidget(menu);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    for (int i = 0; i < int(std::size(PaletteGrid)); ++i) {
        const TColor c = PaletteGrid[i];
        auto* b = new QToolButton(grid);
        b->setObjectName(QStringLiteral("%1Color%2").arg(aObjectName).arg(i));
        b->setAutoRaise(true);
        b->setIcon(SwatchIcon(WinColorToQColor(c), false));
        b->setToolTip(WinColorToQColor(c).name());
        connect(b, &QToolButton::clicked, this, [this, menu, aPalette, c] {
            menu->close();
            FActions->SetPaletteColor(aPalette, c);
            FActions->ExecuteAction(TfrmActions::PaletteActionName(aPalette));
        });
        layout->addWidget(b, i / 8, i % 8);
    }
    auto* gridAction = new QWidgetAction(menu);
    gridAction->setDefaultWidget(grid);
    menu->addAction(gridAction);
    // The grid is there exactly when the palette's colour action may run.
    connect(apply, &QAction::changed, grid, [grid, apply] { grid->setEnabled(apply->isEnabled()); });
    AddItems(menu, { Sep, aMoreItem });

    auto* button = new QToolButton(FTbFormatting);
    button->setObjectName(aObjectName + QStringLiteral("Button"));
    button->setDefaultAction(apply);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    FTbFormatting->addWidget(button);
    FPaletteButtons[static_cast<int>(aPalette)] = button;
    connect(FActions, &TfrmActions::PaletteColorChanged, this,
        [this](TmtPalette aChanged) { UpdatePaletteIcon(aChanged); });
    UpdatePaletteIcon(aPalette);
}

void TmtMainMenus::UpdatePaletteIcon(TmtPalette aPalette)
{
    QAction* apply = FActions ? FActions->Action(TfrmActions::PaletteActionName(aPalette)) : nullptr;
    if (!apply)
        return;
    const TColor c = FActions->PaletteColor(aPalette);
    apply->setIcon(TmtCommandIcons::IconWithColorBar(TmtCommandIcons::Glyph(apply->objectName()),
        WinColorToQColor(c), aPalette == TmtPalette::Fill && c == 0x1FFFFFFF));
}

QToolButton* TmtMainMenus::PaletteButton(const QString& aObjectName) const
{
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
    FTbFormatting->show();
    if (aShowHint)
        aShowHint(FTbFormatting, GetLangStr(QStringLiteral("sTopicFmtTBHint")));
    // The "Frame Type" button blinks: hidden, shown, three times, 200 ms a state.
    QMenu* frames = FWindow->findChild<QMenu*>(QStringLiteral("tiFrameType"));
    QWidget* button = frames ? FTbFormatting->widgetForAction(frames->menuAction()) : nullptr;
    if (!button)
        return;
    // The toolbar lays its buttons out again (and shows them) whenever it
    // changes, so the button keeps its place and fades out instead.
    QPointer<QWidget> guard(button);
    for (int step = 0; step < 6; ++step)
        QTimer::singleShot(200 * step, button, [guard, step] {
            if (!guard)
                return;
            if (step == 5) {
                guard->setGraphicsEffect(nullptr);
                return;
            }
            auto* fade = qobject_cast<QGraphicsOpacityEffect*>(guard->graphicsEffect());
            if (!fade) {
                fade = new QGraphicsOpacityEffect(guard);
                guard->setGraphicsEffect(fade);
            }
            fade->setOpacity(step % 2 == 1 ? 1.0 : 0.0);
        });
}
