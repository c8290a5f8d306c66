/*
 * Builds the start page and the panel that lays it over the tab area. The page offers recent maps,
 * samples, tutorials and links to existing actions; each list is refilled by its own Load method,
 * and a click or Enter on a row leads to the same RowClicked method. eventFilter notes the time of
 * the last mouse press, from which a short-lived guard on the window swallows the second half of a
 * double click. TfrmWelcomePanel creates the page, follows the size of the tab area and refreshes
 * the page's texts and file lists when it is shown.
 */
#include "shell/start/WelcomeForm.h"
#include "kz/widgets/KzUiUtils.h"

#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "common/mtAppPathsU.h"
#include "controller/mtAppDocsU.h"
#include "controller/mtAppLangU.h"
#include "controller/mtControllerU.h"
#include "controller/mtShellIntfU.h"
#include "kz/KzExceptionReportU.h"
#include "kz/KzHtmlUtils.h"
#include "kz/KzSysUtils.h"
#include "shell/ActionsForm.h"
#include "shell/about/AboutForm.h"
#include "shell/chrome/mtRecentMapsU.h"
#include "shell/globals/GlobalDM.h"
#include "shell/globals/mtMruListU.h"
#include "shell/start/DemoPlayerU.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QListWidget* WelcomeList(QWidget* aParent, const char* aName)
{
    auto* l = new QListWidget(aParent);
    l->setObjectName(QString::fromLatin1(aName));
    l->setFrameShape(QFrame::NoFrame);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    // A single click opens a row, so rows behave like links: the hand cursor says so, and mouse
    // tracking reports moves without a pressed button, which lets the row under the pointer be
    // highlighted.
    l->setMouseTracking(true);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

QLabel* WelcomeHeading(const QString& aText, QWidget* aParent)
{
    auto* l = new QLabel(aText, aParent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    l->setFont(f);
    return l;
}

// Looks only at the suffix, so Plan.VBRK counts and the file need not exist; OpenDroppedFiles
// checks the file itself.
bool WelcomeIsMapFile(const QString& aFile)
{
    return QFileInfo(aFile).suffix().compare(QStringLiteral("vbrk"), Qt::CaseInsensitive) == 0;
}

// Web addresses and other URLs that are not local are left out, so an empty result means the drag
// holds nothing to open.
QStringList WelcomeLocalFiles(const QMimeData* aData)
{
    QStringList files;
    if (aData && aData->hasUrls())
        for (const QUrl& u : aData->urls())
            if (u.isLocalFile())
                files << u.toLocalFile();
    return files;
}

// The rest of a double click whose first click opened a map from the page:
// the page is gone by then, and the second press would land on the new map
// (a double click on its canvas adds a floating topic). A press (or double
// click) that comes within the double-click interval of the first press, by
// the window system's event times, and its release go nowhere; the first
// mouse press outside that interval ends the guard, and so does a few
// seconds' quiet.
class TWelcomeClickRest : public QObject {
public:
    // The creator keeps no pointer to the guard: the window owns it as its child, and it deletes
    // itself through End.
    TWelcomeClickRest(QWidget* aWindow, ulong aFirstPress)
        : QObject(aWindow)
        , FWindow(aWindow)
        , FFirstPress(aFirstPress)
    {
        // The filter sits on the application because the second press goes to a widget of the
        // newly opened map, not to the page.
        qApp->installEventFilter(this);
        QTimer::singleShot(EndAfterMs, this, [this] { End(); });
    }

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override
    {
        const QEvent::Type type = aEvent->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick
            && type != QEvent::MouseButtonRelease)
            return false;
        // An application filter also sees events of objects that are not widgets, so isWidgetType
        // must be tested before the static_cast. Mouse events of other windows pass untouched.
        if (!aWatched->isWidgetType() || static_cast<QWidget*>(aWatched)->window() != FWindow)
            return false;
        const auto* me = static_cast<QMouseEvent*>(aEvent);
        if (type == QEvent::MouseButtonRelease) {
            // The release of a swallowed press ends the double click.
            if (FSwallowing)
                End();
            // False for the release of the first click, which passes; true after a swallowed
            // press, so that the map does not get a release without its press.
            return FSwallowing;
        }
        // With the first press at 10000 ms and an interval of 400 ms, a press at 10250 is
        // swallowed, while one at 10500 passes and ends the guard. A time stamp before the first
        // press ends it too, instead of wrapping round in the unsigned subtraction.
        if (me->timestamp() >= FFirstPress
            && me->timestamp() - FFirstPress <= ulong(QApplication::doubleClickInterval())) {
            FSwallowing = true;
            return true;
        }
        End();
        return false;
    }

private:
    static constexpr int EndAfterMs = 3000;
    void End()
    {
        qApp->removeEventFilter(this);
        // deleteLater, not delete, since End is called from inside this object's own eventFilter.
        deleteLater();
    }
    QWidget* FWindow;
    ulong FFirstPress;
    bool FSwallowing = false;
};

} // namespace

// ------------------------------------------------------------------ the page

TfrmWelcome::TfrmWelcome(QWidget* aParent, TfrmActions* aActions, TmtRecentMaps* aRecent)
    : TfrmBase(aParent)
    , FActions(aActions)
    , FRecent(aRecent)
{
    Q_ASSERT(aActions);
    setObjectName(QStringLiteral("frmWelcome"));
    setAcceptDrops(true);
    setAutoFillBackground(true);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    // Title band.
    auto* title = new QWidget(this);
    title->setObjectName(QStringLiteral("pnlTitle"));
    title->setAutoFillBackground(true);
    QPalette tp = title->palette();
    tp.setColor(QPalette::Window, Qt::black);
    tp.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(tp);
    auto* tl = new QHBoxLayout(title);
    tl->setContentsMargins(16, 10, 16, 10);
    FImgLogo = new TmtAppLogoBox(title);
    FImgLogo->setFixedHeight(ScaleControlSize(72));
    // The page's eventFilter opens the About box when the mouse is released on the logo.
    FImgLogo->installEventFilter(this);
    tl->addWidget(FImgLogo);
    auto* names = new QVBoxLayout;
    FLblProductName = new QLabel(title);
    FLblProductName->setObjectName(QStringLiteral("lblProductName"));
    FLblProductName->setTextFormat(Qt::RichText);
    FLblSlogan = new QLabel(title);
    FLblSlogan->setObjectName(QStringLiteral("lblSlogan"));
    FLblSlogan->setTextFormat(Qt::RichText);
    names->addWidget(FLblProductName);
    names->addWidget(FLblSlogan);
    tl->addLayout(names, 1);
    FLnkHomeMap = ActionLink(title, "actViewHomemap", "sWelcomeHomeMap");
    FLnkHomeMap->setObjectName(QStringLiteral("lnkHomeMap"));
    FLnkHomeMap->hide();
    tl->addWidget(FLnkHomeMap, 0, Qt::AlignBottom);
    main->addWidget(title);

    // Body: recent maps | samples and tutorials | new map.
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("pnlBody"));
    auto* bl = new QHBoxLayout(body);
    bl->setContentsMargins(16, 12, 16, 12);
    bl->setSpacing(16);

    FColLeft = new QWidget(body);
    auto* ll = new QVBoxLayout(FColLeft);
    ll->setContentsMargins(0, 0, 0, 0);
    FLblRecentMaps = WelcomeHeading(QString(), FColLeft);
    FLblRecentMaps->setObjectName(QStringLiteral("lblRecentMaps"));
    ll->addWidget(FLblRecentMaps);
    FGrdMru = WelcomeList(FColLeft, "grdMru");
    FGrdMru->setContextMenuPolicy(Qt::CustomContextMenu);
    ll->addWidget(FGrdMru, 1);
    ll->addWidget(ActionLink(FColLeft, "actFileOpen"), 0, Qt::AlignLeft);
    bl->addWidget(FColLeft, 1);

    auto* mid = new QWidget(body);
    auto* ml = new QVBoxLayout(mid);
    ml->setContentsMargins(0, 0, 0, 0);
    FPcHelp = new QTabWidget(mid);
    FPcHelp->setObjectName(QStringLiteral("pcHelp"));
    FGrdSamples = WelcomeList(FPcHelp, "grdSamples");
    FGrdTutorials = WelcomeList(FPcHelp, "grdTutorials");
    FPcHelp->addTab(FGrdSamples, QString());
    FPcHelp->addTab(FGrdTutorials, QString());
    FPcHelp->setCurrentIndex(0);
    ml->addWidget(FPcHelp, 1);
    ml->addWidget(ActionLink(mid, "actHelpContents"), 0, Qt::AlignLeft);
    bl->addWidget(mid, 1);

    FColRight = new QWidget(body);
    auto* rl = new QVBoxLayout(FColRight);
    rl->setContentsMargins(0, 0, 0, 0);
    FLblNewMap = WelcomeHeading(QString(), FColRight);
    FLblNewMap->setObjectName(QStringLiteral("lblNewMap"));
    rl->addWidget(FLblNewMap);
    rl->addWidget(ActionLink(FColRight, "actFileNewBlank"), 0, Qt::AlignLeft);
    rl->addWidget(ActionLink(FColRight, "actFileNewBlankProject"), 0, Qt::AlignLeft);
    rl->addStretch(1);
    bl->addWidget(FColRight, 1);
    main->addWidget(body, 1);

    // Bottom band.
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* bo = new QVBoxLayout(bottom);
    bo->setContentsMargins(16, 4, 16, 8);
    bo->setSpacing(0);
    bo->addWidget(ActionLink(bottom, "actHelpSubscribeNewsLetter", "sWelcomeSubscribe"), 0, Qt::AlignLeft);
    bo->addWidget(ActionLink(bottom, "actHelpTellFriend", "sWelcomeTellFriend"), 0, Qt::AlignLeft);
    main->addWidget(bottom);

    connect(FGrdMru, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* i) { MruRowClicked(FGrdMru->row(i)); });
    connect(FGrdSamples, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* i) { SampleRowClicked(FGrdSamples->row(i)); });
    connect(FGrdTutorials, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* i) { TutorialRowClicked(FGrdTutorials->row(i)); });
    connect(FGrdMru, &QListWidget::customContextMenuRequested, this, [this](const QPoint& aPos) {
        const int row = FGrdMru->row(FGrdMru->itemAt(aPos));
        // Over empty space itemAt gives null and the row is -1, so no menu opens there.
        if (row >= 0) {
            QMenu* menu = MruPopupMenu(row);
            RunItemsAfterClose(menu);
            // popup returns at once, so the menu must outlive this call; FMruMenu keeps it.
            menu->popup(FGrdMru->viewport()->mapToGlobal(aPos));
        }
    });
    // Enter on a row does what a click does; a press on a row is the first
    // click of what may be a double click.
    for (QListWidget* l : { FGrdMru, FGrdSamples, FGrdTutorials }) {
        // Key presses arrive at the list itself but mouse presses at its viewport, so both need
        // the filter.
        l->installEventFilter(this);
        l->viewport()->installEventFilter(this);
    }

    // The player must exist before LoadTutorialList, and the labels and links before the two calls
    // that give them their texts.
    FPlayer = std::make_unique<TDemoPlayer>();
    ScaleControlsForCurrentDpi();
    UpdateControlVisibilities();
    LoadRecentMindMapList();
    LoadSampleList();
    LoadTutorialList();
}

TfrmWelcome::~TfrmWelcome() = default;

// Builds a button that looks like a link and triggers an existing action. The action name and the
// optional text key are kept as properties, because UpdateControlVisibilities sets the caption
// later and again after a language change. A name without an action gives a disabled button.
QPushButton* TfrmWelcome::ActionLink(QWidget* aParent, const char* aAction, const char* aTextKey)
{
    QAction* act = FActions ? FActions->Action(QString::fromLatin1(aAction)) : nullptr;
    auto* b = new QPushButton(aParent);
    b->setObjectName(QStringLiteral("lnk_") + QString::fromLatin1(aAction));
    b->setProperty("brcAction", QString::fromLatin1(aAction));
    b->setProperty("brcTextKey", aTextKey ? QString::fromLatin1(aTextKey) : QString());
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::TabFocus);
    b->setStyleSheet(QStringLiteral("QPushButton { color: #1a5fa8; text-decoration: underline; border: none;"
                                    " text-align: left; padding: 2px; }"));
    if (act) {
        b->setIcon(act->icon());
        // act is also the context object, so the connection ends with the action and the captured
        // pointer is not used after that.
        connect(b, &QPushButton::clicked, act, [act] { act->activate(QAction::Trigger); });
    } else
        b->setEnabled(false);
    FLinks << b;
    return b;
}

void TfrmWelcome::UpdateControlVisibilities()
{
    FLblRecentMaps->setText(GetLangStr(QStringLiteral("sWelcomeRecentMaps")));
    FLblNewMap->setText(GetLangStr(QStringLiteral("sWelcomeNewMap")));
    FPcHelp->setTabText(FPcHelp->indexOf(FGrdSamples), GetLangStr(QStringLiteral("sWelcomeSamples")));
    FPcHelp->setTabText(FPcHelp->indexOf(FGrdTutorials), GetLangStr(QStringLiteral("sWelcomeTutorials")));
    // Link captions without access-key marks.
    for (QPushButton* b : std::as_const(FLinks)) {
        const QString key = b->property("brcTextKey").toString();
        QString text = key.isEmpty() ? QString() : GetLangStr(key);
        // The text of the key comes first; without a key, or when its text is empty, the action's
        // own caption is used.
        if (text.isEmpty())
            if (QAction* a = FActions->Action(b->property("brcAction").toString()))
                text = a->text();
        b->setText(text.remove(QLatin1Char('&')));
    }
}

void TfrmWelcome::ScaleControlsForCurrentDpi()
{
    const QString name = TmtAppPaths::AppTitle();
    // A title of 9 letters is split into 4 and 5; the second part gets its own colour in the span
    // below.
    const int half = name.size() / 2;
    const QString font
        = TmtAppLang::IsSimplifiedChineseUI() ? QStringLiteral("宋体") : QStringLiteral("Helvetica");
    // The product's Chinese name follows in full-width brackets; a language
    // without one gives a blank (or no) text, and nothing shows.
    QString chinese = GetLangStr(QStringLiteral("lngChineseProdName"));
    if (chinese.trimmed().isEmpty())
        chinese.clear();
    else
        chinese = QStringLiteral("（") + chinese.toHtmlEscaped() + QStringLiteral("）");
    // The second arg call fills %2 to %5 in one pass, so a percent sign in the title cannot be
    // taken for a placeholder. The title's parts are escaped because the label shows rich text.
    FLblProductName->setText(
        QStringLiteral("<p style=\"font-size: %1pt; font-family: %2\">%3"
                       "<span style=\"color:#99ccff\">%4</span>%5</p>")
            .arg(ScaleFontSize(32))
            .arg(font, name.left(half).toHtmlEscaped(), name.mid(half).toHtmlEscaped(), chinese));
    // The slogan goes in unescaped, so markup in its text takes effect.
    FLblSlogan->setText(QStringLiteral("<p style=\"font-size: %1pt; font-family: %2\">%3</p>")
                            .arg(ScaleFontSize(17))
                            .arg(font, GetLangStr(QStringLiteral("lngProdSloganHtml"))));
    for (QListWidget* l : { FGrdMru, FGrdSamples, FGrdTutorials }) {
        QFont f = l->font();
        f.setPointSize(ScaleFontSize(9, 9));
        l->setFont(f);
        l->setIconSize(QSize(ScaleControlSize(22, 16), ScaleControlSize(22, 16)));
    }
}

void TfrmWelcome::changeEvent(QEvent* aEvent)
{
    TfrmBase::changeEvent(aEvent);
    // Another interface language: the labels and links in its words.
    if (aEvent->type() == QEvent::LanguageChange) {
        // This method also writes the product name and the slogan, so a language change needs it
        // as well as UpdateControlVisibilities.
        ScaleControlsForCurrentDpi();
        UpdateControlVisibilities();
        LoadTutorialList(); // the row that leads to the online tutorials
    }
}

// The rows hold icons taken from the style when they were made, so the lists are rebuilt to pick
// up the new ones.
void TfrmWelcome::UIThemeSwitched()
{
    LoadRecentMindMapList();
    LoadSampleList();
    LoadTutorialList();
}

// ------------------------------------------------------------------ recent maps

void TfrmWelcome::LoadRecentMindMapList()
{
    FGrdMru->clear();
    if (!FRecent)
        return;
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const QString& path : FRecent->Items()) {
        const QString name = QFileInfo(path).completeBaseName().trimmed();
        // A path without a base name, such as one that ends in a slash, would give a blank row.
        if (name.isEmpty())
            continue;
        auto* item = new QListWidgetItem(icon, name, FGrdMru);
        item->setToolTip(TKzHtmlUtils::PlainToolTip(path));
        // The path travels with the row, because skipped entries make row numbers differ from the
        // positions in FRecent.
        item->setData(Qt::UserRole, path);
    }
}

QString TfrmWelcome::MruPathOfRow(int aRow) const
{
    // item gives null for a row out of range, so callers get an empty path and stop there.
    const QListWidgetItem* item = FGrdMru->item(aRow);
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void TfrmWelcome::MruRowClicked(int aRow)
{
    const QString path = MruPathOfRow(aRow);
    if (path.isEmpty())
        return;
    // Disabled while the map loads, so that further clicks in the list cannot start another load.
    FGrdMru->setEnabled(false);
    // self turns null if the page is deleted before the end, and the list is then not enabled
    // again.
    QPointer<TfrmWelcome> self(this);
    try {
        if (QFileInfo(path).isFile()) {
            if (AppDocs().LoadDocFromFile(path, true, true))
                GuardTheRestOfTheClick();
        } else {
            mtHelper->MsgBoxErr(GetLangStrFmt(QStringLiteral("s_XFileDoseNotExist"), { path }));
            if (self)
                LoadRecentMindMapList();
        }
    } catch (...) {
        // Caught here so that the exception does not leave the slot and the list still gets
        // enabled below.
        KzReportCurrentException(QStringLiteral("TfrmWelcome.MruClick"));
    }
    if (self)
        FGrdMru->setEnabled(true);
}

void TfrmWelcome::GuardTheRestOfTheClick()
{
    // Only a row opened by a mouse click has a second click to come.
    if (FLastPressTime != 0 && window())
        new TWelcomeClickRest(window(), FLastPressTime);
    // Cleared so that one mouse press starts at most one guard.
    FLastPressTime = 0;
}

// One menu object is kept and refilled on each call; clear deletes the old items, which belong to
// it. The items capture the path and not the row, so they still fit after the list has been
// reloaded.
QMenu* TfrmWelcome::MruPopupMenu(int aRow)
{
    if (!FMruMenu) {
        FMruMenu = new QMenu(this);
        FMruMenu->setObjectName(QStringLiteral("pmMru"));
    }
    FMruMenu->clear();
    const QString path = MruPathOfRow(aRow);
    // The test runs when an item is chosen, not when the menu opens, and it tells the person about
    // a missing file itself. Callers only have to stop on true.
    const auto missing = [path] {
        if (QFileInfo::exists(path))
            return false;
        if (IAppGlobalData* g = TmtApp::Instance().Services().GlobalData)
            g->ShowErr(
                GetLangStr(QStringLiteral("lngFileNotFound")) + QStringLiteral(": ") + path, QString(), 4);
        return true;
    };
    QAction* copy = FMruMenu->addAction(GetLangStr(QStringLiteral("sWelcomeCopyPath")));
    copy->setObjectName(QStringLiteral("miCopyFilePath"));
    connect(copy, &QAction::triggered, this, [path, missing] {
        if (missing())
            return;
        SetClipboardTextRetry(path, 10, 100);
        if (IAppGlobalData* g = TmtApp::Instance().Services().GlobalData)
            g->ShowInfo(GetLangStr(QStringLiteral("lngDone")), QString(), 4);
    });
    QAction* show = FMruMenu->addAction(GetLangStr(QStringLiteral("sWelcomeShowInFolder")));
    show->setObjectName(QStringLiteral("miShowInFolder"));
    connect(show, &QAction::triggered, this, [path, missing] {
        if (!missing())
            TmtHelperFiles::SelectFileInExplorer(path, true);
    });
    QAction* remove = FMruMenu->addAction(GetLangStr(QStringLiteral("sWelcomeRemoveFromList")));
    remove->setObjectName(QStringLiteral("miRemoveFromList"));
    // Removal does not ask missing first, so the entry of a deleted file can be taken out too.
    connect(remove, &QAction::triggered, this, [this, path] { RemoveFromRecentList(path); });
    return FMruMenu;
}

void TfrmWelcome::RemoveFromRecentList(const QString& aPath)
{
    if (!FRecent)
        return;
    // The window's list may hold entries not yet written: write it, take the
    // entry out of the file, and read the list back.
    FRecent->SaveMruList();
    TmtMruList list(20);
    list.LoadFromFile(FRecent->FileName(), QStringLiteral("MRUList"));
    list.Remove(aPath);
    list.SaveToFile(FRecent->FileName(), QStringLiteral("MRUList"));
    // Without reading the file back, the window's list would keep the entry and could write it out
    // again at its next save.
    FRecent->LoadMruList(true);
    LoadRecentMindMapList();
}

// ------------------------------------------------------------------ samples

void TfrmWelcome::LoadSampleList()
{
    FGrdSamples->clear();
    FSampleFiles.clear();
    const QDir dir(TmtAppLang::GetSamplesFolder(false));
    QStringList names = dir.entryList({ QStringLiteral("*.vbrk") }, QDir::Files, QDir::Name);
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    // Rows and FSampleFiles grow in the same loop, so a row number is also the index of its file
    // in SampleRowClicked.
    for (const QString& n : names) {
        FSampleFiles << dir.filePath(n);
        new QListWidgetItem(icon, QFileInfo(n).completeBaseName(), FGrdSamples);
    }
}

void TfrmWelcome::SampleRowClicked(int aRow)
{
    if (aRow < 0 || aRow >= FSampleFiles.size())
        return;
    // The page may be deleted while the map opens, so self is tested before a member is used
    // again.
    QPointer<TfrmWelcome> self(this);
    bool ok = false;
    try {
        ok = AppDocs().LoadDocFromFile(FSampleFiles[aRow], false, true);
    } catch (...) {
        KzReportCurrentException(QStringLiteral("TfrmWelcome.SampleClick"));
    }
    if (ok && self)
        GuardTheRestOfTheClick();
    // A failed load refreshes the rows, which drops samples that are no longer in the folder.
    if (!ok && self)
        LoadSampleList();
}

// ------------------------------------------------------------------ tutorials

void TfrmWelcome::LoadTutorialList()
{
    FGrdTutorials->clear();
    // The playlist is read again on each refill, so videos that were added or removed since then
    // are taken into account.
    FPlayer->LoadPlaylist();
    const QStringList names = FPlayer->DemoList();
    // Without a playable video a single explanatory row fills the list, and this flag tells
    // TutorialRowClicked that the row is not a video but leads to the tutorial action.
    FShowingTutorialPlaceholder = names.isEmpty();
    const QIcon icon = style()->standardIcon(QStyle::SP_MediaPlay);
    if (FShowingTutorialPlaceholder)
        new QListWidgetItem(
            icon, GetLangStr(QStringLiteral("s_WelcomeForm_NoLocalVideoTutorial")), FGrdTutorials);
    else
        for (const QString& n : names)
            new QListWidgetItem(icon, n, FGrdTutorials);
}

void TfrmWelcome::TutorialRowClicked(int aRow)
{
    if (aRow < 0)
        return;
    if (FShowingTutorialPlaceholder) {
        FActions->ExecuteAction(QStringLiteral("actHelpTutorial"));
        return;
    }
    // The rows match DemoList one to one here, and a row the player does not have just gives
    // False.
    FPlayer->PlayDemoByIdx(aRow);
}

void TfrmWelcome::ShowTutorialHint()
{
    // The hint points at a widget on the page, so it is left out while the tabs are not visible;
    // ShowHide therefore shows the panel before it calls this.
    if (!FPcHelp->isVisible())
        return;
    // The tutorials tab comes to the front first, as the list the hint points at would otherwise
    // be hidden behind the samples.
    FPcHelp->setCurrentWidget(FGrdTutorials);
    if (TdmGlobal* g = TdmGlobal::Instance())
        g->ShowHint(FGrdTutorials, GetLangStr(QStringLiteral("sTutorialVideo")), bpLeftUp, 3000);
}

void TfrmWelcome::SetFocus()
{
    if (isVisible() && isEnabled()) {
        setFocus();
        // The focus ends on the recent maps, so the arrow keys and Enter work there at once.
        FGrdMru->setFocus();
    }
}

// ------------------------------------------------------------------ drops and keys

void TfrmWelcome::dragEnterEvent(QDragEnterEvent* aEvent)
{
    if (!WelcomeLocalFiles(aEvent->mimeData()).isEmpty())
        aEvent->acceptProposedAction();
}

// Repeats the test of dragEnterEvent, so the drop stays accepted during the move only for drags
// with local files.
void TfrmWelcome::dragMoveEvent(QDragMoveEvent* aEvent)
{
    if (!WelcomeLocalFiles(aEvent->mimeData()).isEmpty())
        aEvent->acceptProposedAction();
}

void TfrmWelcome::dropEvent(QDropEvent* aEvent)
{
    const QStringList files = WelcomeLocalFiles(aEvent->mimeData());
    if (files.isEmpty())
        return;
    aEvent->acceptProposedAction();
    // The drag source waits for the drop to end; the maps open afterwards.
    QPointer<TfrmWelcome> self(this);
    // The queued call runs after this handler has returned. The file names are copied into it,
    // because the event and its mime data are gone by then.
    QMetaObject::invokeMethod(
        this,
        [self, files] {
            if (self)
                self->OpenDroppedFiles(files);
        },
        Qt::QueuedConnection);
}

void TfrmWelcome::OpenDroppedFiles(const QStringList& aFiles)
{
    // Refused files are gathered and named in one message after the loop, so they do not hold up
    // the maps dropped with them. An exception from one map is reported and the next file is still
    // tried.
    QStringList refused;
    for (const QString& f : aFiles) {
        if (WelcomeIsMapFile(f) && QFileInfo(f).isFile() && TmtAppDocs::IsMindMapDoc(f)) {
            try {
                AppDocs().LoadDocFromFile(f, true, true);
            } catch (...) {
                KzReportCurrentException(QStringLiteral("TfrmWelcome.Drop"));
            }
        } else
            refused << QDir::toNativeSeparators(f);
    }
    if (!refused.isEmpty())
        mtHelper->MsgBoxErr(
            GetLangStrFmt(QStringLiteral("sWelcomeNotAMap"), { refused.join(QLatin1Char('\n')) }));
}

bool TfrmWelcome::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aWatched == FImgLogo && aEvent->type() == QEvent::MouseButtonRelease) {
        TfrmAbout::ShowAboutBox(window());
        return true;
    }
    // The time stamp of the event is noted, not the clock, so that TWelcomeClickRest can compare
    // it with those of later presses. The event is passed on, and the list still sees its click.
    if (aEvent->type() == QEvent::MouseButtonPress)
        FLastPressTime = static_cast<QMouseEvent*>(aEvent)->timestamp();
    if (aEvent->type() == QEvent::KeyPress) {
        // A row opened by key has no second click to swallow, so the time of an older mouse press
        // is dropped.
        FLastPressTime = 0;
        auto* k = static_cast<QKeyEvent*>(aEvent);
        auto* list = qobject_cast<QListWidget*>(aWatched);
        // The cast gives null for the viewports and the logo, so only the lists themselves react
        // to Enter, and only with a current row.
        if (list && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && list->currentRow() >= 0) {
            const int row = list->currentRow();
            if (list == FGrdMru)
                MruRowClicked(row);
            else if (list == FGrdSamples)
                SampleRowClicked(row);
            else
                TutorialRowClicked(row);
            // Nothing of the page is used after the row's method, which may have led to the page's
            // deletion.
            return true;
        }
    }
    return TfrmBase::eventFilter(aWatched, aEvent);
}

void TfrmWelcome::keyPressEvent(QKeyEvent* aEvent)
{
    // Esc from any control of the page (keys the controls leave come here).
    if (aEvent->key() == Qt::Key_Escape && aEvent->modifiers() == Qt::NoModifier) {
        // The panel sets this callback and passes the request on to its own. Without a callback
        // Esc is still consumed.
        if (OnHideRequested)
            OnHideRequested();
        aEvent->accept();
        return;
    }
    TfrmBase::keyPressEvent(aEvent);
}

// ------------------------------------------------------------------ the panel

TfrmWelcomePanel::TfrmWelcomePanel(QWidget* aTabArea, TfrmActions* aActions, TmtRecentMaps* aRecent)
    : QFrame(aTabArea)
    , FTabArea(aTabArea)
{
    setObjectName(QStringLiteral("pnlWelcome"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(1, 1, 1, 1);
    lay->setSpacing(0);
    FCaption = new QLabel(GetLangStr(QStringLiteral("lngStartPage")), this);
    FCaption->setObjectName(QStringLiteral("lblWelcomeCaption"));
    FCaption->setContentsMargins(8, 3, 8, 3);
    FCaption->setMaximumHeight(26);
    lay->addWidget(FCaption);
    FPage = new TfrmWelcome(this, aActions, aRecent);
    // The panel's own callback is looked up when the request comes, not now, so the owner can set
    // or change it after construction.
    FPage->OnHideRequested = [this] {
        if (OnHideRequested)
            OnHideRequested();
    };
    lay->addWidget(FPage, 1);
    // Resizes of the tab area reach the panel through this filter, which calls PlaceOverTabs.
    aTabArea->installEventFilter(this);
    hide();
}

void TfrmWelcomePanel::PlaceOverTabs()
{
    const QSize area = FTabArea->size();
    // The inset is a twelfth of the shorter side: an area of 1200 by 720 gives min(60, 100) = 60,
    // and if scaling leaves that unchanged the panel is 1080 by 600 at 60, 60. The max calls below
    // keep the size from going negative when the inset is large for the area.
    const int inset = TmtFormSupport::ScaleControlSize(std::min(area.height() / 12, area.width() / 12));
    const QRect r(
        inset, inset, std::max(0, area.width() - 2 * inset), std::max(0, area.height() - 2 * inset));
    if (geometry() != r)
        setGeometry(r);
}

void TfrmWelcomePanel::ShowHide(bool aShow, bool aTutorialHint)
{
    if (!aShow) {
        hide();
        return;
    }
    FCaption->setText(GetLangStr(QStringLiteral("lngStartPage")));
    // Resizes are not followed while the panel is hidden, so its place is worked out anew before
    // each show; raise then puts it above its siblings.
    PlaceOverTabs();
    show();
    raise();
    FPage->UpdateControlVisibilities();
    // Maps may have been opened and samples changed while the panel was hidden, so both lists are
    // read again. The tutorials keep the rows they have.
    FPage->LoadRecentMindMapList();
    FPage->LoadSampleList();
    if (aTutorialHint)
        FPage->ShowTutorialHint();
    // Must come after show, because SetFocus does nothing while the page is not visible.
    FPage->SetFocus();
}

void TfrmWelcomePanel::changeEvent(QEvent* aEvent)
{
    QFrame::changeEvent(aEvent);
    // The page updates its own texts in its changeEvent; only the caption belongs to the panel.
    if (aEvent->type() == QEvent::LanguageChange)
        FCaption->setText(GetLangStr(QStringLiteral("lngStartPage")));
}

bool TfrmWelcomePanel::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    // The event is only watched, not consumed: it goes on to the base class, and the tab area
    // still handles its own resize.
    if (aWatched == FTabArea && aEvent->type() == QEvent::Resize && isVisible())
        PlaceOverTabs();
    return QFrame::eventFilter(aWatched, aEvent);
}
