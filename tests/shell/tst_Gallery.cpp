// The screenshot gallery: the real main window, offscreen, at 1600 x 1000 and
// 1280 x 800, pictured into <build folder>/gallery/ in the states a person
// meets: the empty window, a small map in each kind of view, both again in
// the dark skin, every menu of the menu bar open, every docked panel shown,
// and every dialog the program opens. The panels come from the window's list
// of sidebars, the dialogs from running every command of the command table
// that is offered (and every method of the dialog service), so a panel or a
// dialog added to the program appears here without a change to this test.
// Each dialog is pictured and cancelled as soon as it shows.

#include "BrcShellHost.h"

#include "common/MyUtilsLang.h"
#include "common/MyUtilsMsg.h"
#include "controller/mtAppDocsU.h"
#include "controller/mtAppEditsU.h"
#include "kz/KzShellLauncherU.h"
#include "kz/widgets/KzWidgetUiServiceU.h"
#include "model/glyphs/mmGlyphKind.h"
#include "model/topic/mmHyperlinkU.h"
#include "shell/chrome/mtDockAreasU.h"
#include "shell/chrome/mtMainMenusU.h"
#include "view/base/AppSkinsU.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSet>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace ShellTest;

namespace {

TmtApp& GalleryApp() { return TmtApp::Instance(); }

QString GalleryDir()
{
    const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("gallery"));
    QDir().mkpath(dir);
    return dir;
}

// A file name from a caption or object name ("E&xport" -> "Export").
QString GalleryName(QString aText)
{
    aText.remove(QLatin1Char('&'));
    QString out;
    for (const QChar c : aText)
        out += c.isLetterOrNumber() ? c : QLatin1Char('_');
    return out;
}

// The window as a person sees it: the window itself with the floating panels
// and the open menus drawn over it where they are.
QImage GalleryPicture(QWidget* aMain)
{
    QImage img = aMain->grab().toImage();
    QPainter p(&img);
    const QPoint origin = aMain->mapToGlobal(QPoint(0, 0));
    QList<QWidget*> docks;
    QList<QWidget*> menus;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == aMain || !w->isVisible())
            continue;
        if (auto* d = qobject_cast<QDockWidget*>(w); d && d->isFloating())
            docks << w;
        else if (qobject_cast<QMenu*>(w))
            menus << w;
    }
    for (QWidget* w : docks + menus) {
        const QPoint at = w->mapToGlobal(QPoint(0, 0)) - origin;
        p.drawPixmap(at, w->grab());
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawRect(QRect(at, w->size()).adjusted(0, 0, -1, -1));
    }
    return img;
}

// The texts of aWindow that its widgets cut: a label, button, check box,
// group box title or tab shown narrower than its text needs, and the window
// title when the window is too narrow for it beside the window manager's
// buttons. One line per cut text, naming the window and the widget.
QStringList CutTexts(QWidget* aWindow)
{
    QStringList cut;
    const QString where = QString::fromLatin1(aWindow->metaObject()->className());
    const auto shown = [aWindow](QWidget* w) { return w->isVisibleTo(aWindow) && w->width() > 0; };
    const auto note = [&](QWidget* w, const QString& aText, int aNeeded) {
        cut << QStringLiteral("%1 %2 \"%3\": %4 px shown, %5 needed")
                   .arg(where,
                       w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                 : w->objectName(),
                       aText)
                   .arg(w->width())
                   .arg(aNeeded);
    };
    for (QLabel* l : aWindow->findChildren<QLabel*>()) {
        if (!shown(l) || l->wordWrap() || l->text().trimmed().isEmpty())
            continue;
        const int needed = l->sizeHint().width();
        if (needed > l->width() + 1)
            note(l, l->text(), needed);
    }
    for (QAbstractButton* b : aWindow->findChildren<QAbstractButton*>()) {
        if (!shown(b) || b->text().trimmed().isEmpty() || qobject_cast<QToolButton*>(b))
            continue;
        const int needed = b->sizeHint().width();
        if (needed > b->width() + 1)
            note(b, b->text(), needed);
    }
    for (QGroupBox* g : aWindow->findChildren<QGroupBox*>()) {
        if (!shown(g) || g->title().isEmpty())
            continue;
        const int needed = g->fontMetrics().horizontalAdvance(g->title()) + 24;
        if (needed > g->width())
            note(g, g->title(), needed);
    }
    for (QTabBar* t : aWindow->findChildren<QTabBar*>()) {
        if (!shown(t))
            continue;
        for (int i = 0; i < t->count(); ++i) {
            QString text = t->tabText(i);
            text.remove(QLatin1Char('&'));
            const int needed = t->fontMetrics().horizontalAdvance(text) + 12;
            if (t->isTabVisible(i) && t->tabRect(i).width() < needed)
                note(t, text, needed);
        }
    }
    // The title bar: the title in a bold face beside an icon and three
    // buttons; the window system appends the program's name (" — Brindlecove").
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    QString title = aWindow->windowTitle();
    const QString app = QGuiApplication::applicationDisplayName();
    if (!app.isEmpty() && !title.endsWith(app))
        title += QString::fromUtf8(" \u2014 ") + app;
    const int titleNeeded = QFontMetrics(titleFont).horizontalAdvance(title) + 110;
    // A pop-up or frameless window has no title bar to cut the title.
    const bool hasTitleBar = !(aWindow->windowFlags() & Qt::FramelessWindowHint)
        && aWindow->windowType() != Qt::Popup && aWindow->windowType() != Qt::ToolTip;
    if (hasTitleBar && !title.isEmpty() && titleNeeded > aWindow->width())
        note(aWindow, title, titleNeeded);
    return cut;
}

} // namespace

class TestGallery : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QString FFixture;
    TKzRecordingShellLauncher FLauncher;
    std::unique_ptr<TKzShellLauncherGuard> FLauncherGuard;
    std::unique_ptr<TShellHost> FHost;
    QStringList FSaved;
    QStringList FDialogsSeen;
    QStringList FCutTexts;

    void Save(const QImage& aImage, const QString& aName)
    {
        const QString file = QDir(GalleryDir()).filePath(aName + QStringLiteral(".png"));
        QVERIFY2(!aImage.isNull() && aImage.save(file), qPrintable(file));
        FSaved << aName;
    }

    void SetSize(const QSize& aSize)
    {
        TShellHost& h = *FHost;
        h.Main->setWindowState(Qt::WindowNoState);
        h.Main->resize(aSize);
        // At the screen's corner, so that the menus open where they belong
        // (a popup is kept on the screen, which is smaller than the window).
        h.Main->move(0, 0);
        h.Main->show();
        h.Main->activateWindow();
        TShellHost::Idle();
        QTest::qWait(20);
        TShellHost::Idle();
    }

    static TmmTopic* Find(TMindMap* aMap, const QString& aCaption)
    {
        for (qsizetype i = 0; i < aMap->GetGlyphList()->Count(); ++i)
            if (TmmTopic* t = GlyphAsTopic(aMap->GetGlyphList()->Items(i)); t && Caption(t) == aCaption)
                return t;
        return nullptr;
    }

    // The small map of the pictures, opened afresh in the only tab with
    // "Design" selected; what was open before goes unsaved.
    void OpenMap()
    {
        TShellHost& h = *FHost;
        h.Ui.MessageAnswers = QList<int>(8, mrNo);
        QVERIFY(GalleryApp().Docs().CloseAllDocuments());
        h.Ui.MessageAnswers.clear();
        h.Main->SetFullScreen(false);
        const QString work = FDir.filePath(QStringLiteral("Launch plan.vbrk"));
        QFile::remove(work);
        QVERIFY(QFile::copy(FFixture, work));
        QVERIFY(GalleryApp().Docs().LoadDocFromFile(work, false, false));
        TShellHost::Idle();
        TMindMap* map = h.Map();
        QVERIFY(map);
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(Find(map, QStringLiteral("Design")));
        }
        h.Canvas()->setFocus();
        TShellHost::Idle();
        h.Actions->UpdateActions();
    }

    void CloseMaps()
    {
        FHost->Ui.MessageAnswers = QList<int>(8, mrNo);
        GalleryApp().Docs().CloseAllDocuments();
        FHost->Ui.MessageAnswers.clear();
        TShellHost::Idle();
    }

    // Pictures the modal window that shows while aRun runs (and any window
    // that opens on its own), cancelling each; aName names the pictures.
    void PictureDialogs(const QString& aName, const std::function<void()>& aRun)
    {
        TShellHost& h = *FHost;
        QSet<QWidget*> before;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                before.insert(w);
        int n = 0;
        const auto picture = [&](QWidget* aWindow) {
            TShellHost::Idle();
            const QString name = QStringLiteral("dialog_%1%2_%3")
                                     .arg(aName, n ? QStringLiteral("_%1").arg(n + 1) : QString(),
                                         QString::fromLatin1(aWindow->metaObject()->className()));
            ++n;
            Save(aWindow->grab().toImage(), name);
            FDialogsSeen << name;
            for (const QString& c : CutTexts(aWindow))
                FCutTexts << name + QStringLiteral(": ") + c;
        };
        BrcTest::TModalAnswerer poll(15, true);
        poll.Before = picture;
        aRun();
        TShellHost::Idle();
        QTest::qWait(30);
        poll.Stop();
        // Windows that are not modal.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (before.contains(w) || !w->isVisible() || w == h.Main || qobject_cast<QMenu*>(w)
                || qobject_cast<QDockWidget*>(w) || w->windowType() == Qt::ToolTip)
                continue;
            picture(w);
            w->close();
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        FLauncherGuard = std::make_unique<TKzShellLauncherGuard>(&FLauncher);
        QDir(GalleryDir()).removeRecursively();
        FHost = std::make_unique<TShellHost>();
        TShellHost& h = *FHost;
        // "Launch plan": four main topics, two of them with subtopics, notes
        // and a hyperlink on "Design".
        TMindMap* map = h.NewMapWith(QStringLiteral("Launch plan"),
            { QStringLiteral("Research"), QStringLiteral("Design"), QStringLiteral("Build"),
                QStringLiteral("Release") });
        QVERIFY(map);
        const auto addSubs = [&](const QString& aParent, const QStringList& aKids) {
            for (const QString& k : aKids) {
                {
                    TmtUpdateScope scope(map);
                    map->SelectSingleGlyph(Find(map, aParent));
                }
                QVERIFY(GalleryApp().Edits().InsertSubTopicBaseOnSelected(false, msUnspecified, false));
                TmtUpdateScope scope(map);
                GalleryApp().GetLastSelectedTopic()->SetShapeText(k);
            }
        };
        addSubs(QStringLiteral("Research"), { QStringLiteral("Interviews"), QStringLiteral("Survey") });
        addSubs(QStringLiteral("Build"),
            { QStringLiteral("Prototype"), QStringLiteral("Beta"), QStringLiteral("Fixes") });
        {
            TmtUpdateScope scope(map);
            TmmTopic* design = Find(map, QStringLiteral("Design"));
            design->AddHyperlink(
                QStringLiteral("https://example.org/design"), QStringLiteral("Brief"), false);
        }
        FFixture = FDir.filePath(QStringLiteral("fixture/Launch plan.vbrk"));
        QVERIFY(QDir().mkpath(QFileInfo(FFixture).absolutePath()));
        QVERIFY(GalleryApp().Docs().SaveToFile(map, FFixture, false));
        CloseMaps();
    }

    void cleanupTestCase()
    {
        TAppSkinManager::Inst().SetSkin(LightSkinName());
        FHost.reset();
        FLauncherGuard.reset();
        qInfo("gallery: %d pictures in %s", int(FSaved.size()), qPrintable(GalleryDir()));
    }

    void windowStates_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1600x1000") << QSize(1600, 1000);
        QTest::newRow("1280x800") << QSize(1280, 800);
    }
    // The window empty and with the map, in the light and the dark skin, the
    // map in each kind of view, and every menu of the menu bar open.
    void windowStates()
    {
        QFETCH(QSize, size);
        TShellHost& h = *FHost;
        const QString tag = QStringLiteral("%1x%2_").arg(size.width()).arg(size.height());
        CloseMaps();
        SetSize(size);
        QCOMPARE(h.Main->size(), size);
        for (const QString& skin : { LightSkinName(), DarkSkinName() }) {
            TAppSkinManager::Inst().SetSkin(skin);
            const QString dark = skin == DarkSkinName() ? QStringLiteral("_dark") : QString();
            CloseMaps();
            TShellHost::Idle();
            Save(GalleryPicture(h.Main), tag + QStringLiteral("empty") + dark);
            OpenMap();
            Save(GalleryPicture(h.Main), tag + QStringLiteral("map") + dark);
        }
        TAppSkinManager::Inst().SetSkin(LightSkinName());
        OpenMap();

        // The other kinds of view of the same map.
        TfrmMMViewCntr* cntr = h.Cntr();
        QVERIFY(cntr);
        h.Actions->ExecuteAction(QStringLiteral("actOutlineView"));
        TShellHost::Idle();
        Save(GalleryPicture(h.Main), tag + QStringLiteral("view_outline"));
        if (cntr->SwitchToGanttView()) {
            TShellHost::Idle();
            Save(GalleryPicture(h.Main), tag + QStringLiteral("view_gantt"));
        }
        if (cntr->SwitchToCalendarView()) {
            TShellHost::Idle();
            Save(GalleryPicture(h.Main), tag + QStringLiteral("view_calendar"));
        }
        h.Actions->ExecuteAction(QStringLiteral("actMindMapView"));
        TShellHost::Idle();

        // Every menu of the menu bar, open under its title.
        QMenuBar* bar = h.Main->menuBar();
        for (QAction* top : bar->actions()) {
            QMenu* menu = top->menu();
            if (!menu || !top->isVisible())
                continue;
            menu->popup(bar->mapToGlobal(bar->actionGeometry(top).bottomLeft()));
            TShellHost::Idle();
            QVERIFY(menu->isVisible());
            Save(GalleryPicture(h.Main), tag + QStringLiteral("menu_") + GalleryName(top->text()));
            menu->close();
            TShellHost::Idle();
        }
    }

    void panels_data() { windowStates_data(); }
    // Every docked panel of the window, shown with the map open.
    void panels()
    {
        QFETCH(QSize, size);
        TShellHost& h = *FHost;
        const QString tag = QStringLiteral("%1x%2_").arg(size.width()).arg(size.height());
        SetSize(size);
        OpenMap();
        const QList<QDockWidget*> docks = h.Main->Docks()->Sidebars();
        QVERIFY(!docks.isEmpty());
        QHash<QDockWidget*, bool> shown;
        for (QDockWidget* d : docks)
            shown.insert(d, !d->isHidden());
        for (QDockWidget* d : docks) {
            h.Main->Docks()->ShowSidebar(d->objectName(), false);
            TShellHost::Idle();
            QTest::qWait(20);
            QVERIFY2(d->isVisible(), qPrintable(d->objectName()));
            Save(GalleryPicture(h.Main), tag + QStringLiteral("panel_") + GalleryName(d->objectName()));
            if (!shown.value(d))
                d->hide();
            TShellHost::Idle();
        }
    }

    // Every dialog: each offered command of the table runs with the map open
    // and a topic selected; each method of the dialog service runs once. The
    // window is as small as a person's laptop screen (1,280 x 800), and no
    // dialog cuts a text or its title.
    void dialogs()
    {
        TShellHost& h = *FHost;
        SetSize(QSize(1280, 800));
        QElapsedTimer clock;
        clock.start();
        // Commands that end the window's state rather than open a dialog.
        const QSet<QString> skip { QStringLiteral("actFileExit"), QStringLiteral("actFileClose"),
            QStringLiteral("actFileCloseAll"), QStringLiteral("actViewToggleFullScreen"),
            QStringLiteral("actRestoreMainForm") };
        QStringList names;
        for (const TmtActionSpec& s : h.Actions->Specs())
            if (!skip.contains(s.Name) && !s.Name.startsWith(QLatin1String("actLanguage_")))
                names << s.Name;
        OpenMap();
        for (const QString& name : names) {
            // The map again as it was when the last command changed it (or the window).
            TMindMap* map = h.Map();
            TmmTopic* design = map ? Find(map, QStringLiteral("Design")) : nullptr;
            if (h.Main->GetTabCount() != 1 || !design || map->GetIsDirty() || h.Selected() != design
                || !h.Cntr()->IsMindMapViewActive() || h.Main->FullScreen())
                OpenMap();
            QAction* a = h.Actions->Action(name);
            if (!a->isVisible() || !h.Actions->IsEnabled(name))
                continue;
            PictureDialogs(name, [&] { h.Actions->ExecuteAction(name); });
            h.Main->SetFullScreen(false);
        }

        // The dialog service, each method once.
        IAppDialogs* dialogs = GalleryApp().Services().Dialogs;
        QVERIFY(dialogs);
        OpenMap();
        TMindMap* map = h.Map();
        TmmTopic* design = Find(map, QStringLiteral("Design"));
        TmmTopic* build = Find(map, QStringLiteral("Build"));
        PictureDialogs(QStringLiteral("ShowHompmapSetting"), [&] { dialogs->ShowHompmapSetting(); });
        PictureDialogs(QStringLiteral("ShowAddAttachDlg"), [&] {
            TmtAddAttachResult r;
            dialogs->ShowAddAttachDlg(map->GetFileName(), r);
        });
        PictureDialogs(QStringLiteral("ShowMapBgDlg"), [&] {
            TmtMapBgResult r;
            dialogs->ShowMapBgDlg(map, false, 22, r);
        });
        PictureDialogs(QStringLiteral("EditTopicImage"), [&] { dialogs->EditTopicImage(design); });
        PictureDialogs(QStringLiteral("ShowPrintMMOptionsDlg"), [&] { dialogs->ShowPrintMMOptionsDlg(); });
        PictureDialogs(QStringLiteral("ShowSelectNodeInsertPositionDlg"),
            [&] { dialogs->ShowSelectNodeInsertPositionDlg(design, ipInsideAsChild); });
        PictureDialogs(QStringLiteral("InputMultiTopicsText"), [&] { dialogs->InputMultiTopicsText(); });
        PictureDialogs(QStringLiteral("InputExtraLinkCaption"), [&] {
            TmmTaskDependType type = tdtNone;
            QString caption = QStringLiteral("depends on");
            dialogs->InputExtraLinkCaption(design, build, type, caption);
        });
        PictureDialogs(QStringLiteral("EditHyperlink"), [&] {
            TmmHyperLink link;
            link.SetCaption(QStringLiteral("Brief"));
            link.SetUrl(QStringLiteral("https://example.org/design"));
            dialogs->EditHyperlink(design, link, true);
        });
        PictureDialogs(QStringLiteral("ChooseCommandLink"), [&] {
            dialogs->ChooseCommandLink(QStringLiteral("Open the map"), QStringLiteral("How to open it?"),
                { QStringLiteral("In a new tab"), QStringLiteral("In this tab") });
        });
        // The boxes of the widget service, which the scripted service stands in
        // for above: the relation caption's question (its prompt is its title),
        // and a message box.
        PictureDialogs(QStringLiteral("WidgetInputQuery"), [&] {
            const QString text = GetLangStr(QStringLiteral("sInputRelationCap"));
            QString value;
            TKzWidgetUiService::Instance().InputQuery(text, text, value);
        });
        PictureDialogs(QStringLiteral("WidgetMessageBox"), [&] {
            TKzWidgetUiService::Instance().MessageBox(
                GetLangStrFmt(
                    QStringLiteral("s_mtControllerU_DoYouWantToSave"), { QStringLiteral("Launch plan") }),
                TmtHelperMsg::MsgBoxCaption(), MB_ICONQUESTION | MB_YESNOCANCEL);
        });
        CloseMaps();
        QVERIFY2(!FDialogsSeen.isEmpty(), "no dialog was pictured");
        QVERIFY2(FCutTexts.isEmpty(),
            qPrintable(QStringLiteral("cut texts:\n") + FCutTexts.join(QLatin1Char('\n'))));
        qInfo("gallery: %d dialogs in %lld ms", int(FDialogsSeen.size()), clock.elapsed());
    }
};

BRC_TEST_MAIN_WIDGETS(TestGallery)
#include "tst_Gallery.moc"
