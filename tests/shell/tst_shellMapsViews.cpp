// The map view in the real main window: where the window first opens, a map
// whose topics lie outside its stored page, and the floating buttons and hover
// frame once their topic is deleted or the mouse has left the canvas.

#include "BrcShellHost.h"

#include "common/MyUtilsGeo.h"
#include "controller/mtAppDocsU.h"
#include "kz/widgets/KzHintModuleU.h"
#include "model/settings/AppSettingU.h"
#include "model/types/mtFont.h"
#include "storage/mmXmlStorerU.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>

using namespace ShellTest;

namespace {

TmmTopic* MapsChildNamed(TMindMap* aMap, const QString& aText)
{
    for (TmmTopic* t = aMap->GetRootTopic()->GetFirstChild(); t; t = t->GetNextSibling())
        if (Caption(t) == aText)
            return t;
    return nullptr;
}

// The viewport pixel at the centre of aTopic.
QPoint ViewportPointOf(TShellHost& h, const TmmTopic* aTopic)
{
    const TFloatPoint c = aTopic->GetCenterPoint();
    const float z = h.View()->ZoomRate();
    return h.View()->sbClient()->PageToViewport(
        QPoint(TmtHelperGeo::CanvasXToScreen(c.X, z), TmtHelperGeo::CanvasYToScreen(c.Y, z)));
}

// Hovers aTopic with the mouse and lets the idle timer show the buttons.
void Hover(TShellHost& h, const TmmTopic* aTopic)
{
    QWidget* vp = h.View()->sbClient()->viewport();
    const QPoint p = ViewportPointOf(h, aTopic);
    QTest::mouseMove(vp, p + QPoint(1, 0));
    QTest::mouseMove(vp, p);
    QTest::qWait(120);
    TShellHost::Idle();
}

QToolButton* Button(TShellHost& h, const char* aName)
{
    return h.View()->sbClient()->viewport()->findChild<QToolButton*>(QLatin1String(aName));
}

bool AnyButtonShown(TShellHost& h)
{
    for (const char* n : { "btnAddSubTopic", "btnAddSubTopicLeft", "btnDelTopic" })
        if (QToolButton* b = Button(h, n); b && b->isVisible())
            return true;
    return false;
}

bool InsidePage(const TMindMap* aMap, const TmmTopic* aTopic)
{
    const TFloatRect r = aTopic->GetRectF();
    return r.Left >= 0 && r.Top >= 0 && r.Right <= aMap->GetPageWidth() && r.Bottom <= aMap->GetPageHeight();
}

} // namespace

class TestShellMapsViews : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

    void Shot(TShellHost& h, const char* aName)
    {
        h.Main->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(aName)));
    }

private Q_SLOTS:
    void initTestCase() { GetAppSetting().HomemapFileName = FDir.filePath(QStringLiteral("Homemap.vbrk")); }
    void cleanupTestCase() { TKzHintModule::FreeInst(); }

    // Bounds never saved, or saved off every screen, give a window over most
    // of the available screen, centred on it; bounds saved on screen stay.
    void firstStartPlacement_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<bool>("kept");
        QTest::newRow("never saved") << QRect(800, 800, 800, 800) << false;
        QTest::newRow("off screen") << QRect(5000, 4000, 700, 500) << false;
        QTest::newRow("saved on screen") << QRect(30, 20, 400, 300) << true;
    }
    void firstStartPlacement()
    {
        QFETCH(QRect, saved);
        QFETCH(bool, kept);
        TShellHost h;
        TmmAppSetting& s = GetAppSetting();
        s.MainFormMaximized = false;
        s.MainFormPos = { saved.x(), saved.y() };
        s.MainFormSize = { saved.width(), saved.height() };
        h.Main->ApplySavedBounds();
        TShellHost::Idle();
        const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect g = h.Main->geometry();
        if (kept) {
            QCOMPARE(h.Main->pos(), saved.topLeft()); // the frame's corner, as saved
            QCOMPARE(h.Main->size(), saved.size());
            return;
        }
        QVERIFY2(avail.contains(g),
            qPrintable(QStringLiteral("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())));
        QVERIFY(g.width() >= avail.width() * 3 / 4 && g.height() >= avail.height() * 3 / 4);
        QVERIFY(
            qAbs(g.center().x() - avail.center().x()) <= 2 && qAbs(g.center().y() - avail.center().y()) <= 2);
    }

    // A map whose topics lie outside the page stored with it opens with a page
    // that holds them, unmodified; its last topic can be brought on screen.
    void mapWithTopicsOutsideItsPageOpensWhole()
    {
        const QString path = FDir.filePath(QStringLiteral("outside.vbrk"));
        QStringList names;
        for (int i = 1; i <= 24; ++i)
            names << QStringLiteral("T%1").arg(i);
        {
            TShellHost h;
            TMindMap* map = h.NewMapWith(QStringLiteral("Root"), names);
            // Written by a program that keeps its own page: every topic far
            // to the right of and below the stored page.
            map->MoveOrigin(map->GetPageWidth() * 3, map->GetPageHeight() * 2);
            TmmXmlStorer storer;
            QVERIFY(storer.SaveToFile(map, path, 0));
            TmmXmlStorer reader;
            const auto stored = reader.LoadFromFile(path, QString());
            QVERIFY(stored);
            QVERIFY(!InsidePage(stored.get(), stored->GetRootTopic())); // the fixture shows the fault
        }
        TShellHost h;
        QVERIFY(AppDocs().LoadDocFromFile(path, false, false));
        TShellHost::Idle();
        TMindMap* map = h.Map();
        QVERIFY(map);
        QVERIFY(!map->GetIsDirty());
        QVERIFY(InsidePage(map, map->GetRootTopic()));
        for (TmmTopic* t = map->GetRootTopic()->GetFirstChild(); t; t = t->GetNextSibling())
            QVERIFY2(InsidePage(map, t), qPrintable(Caption(t)));

        TmmTopic* last = MapsChildNamed(map, QStringLiteral("T24"));
        QVERIFY(last);
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(last);
        }
        h.Cntr()->EnsureLastSelectedTopicVisibleInCurrentView();
        TShellHost::Idle();
        QVERIFY(h.View()->sbClient()->viewport()->rect().contains(ViewportPointOf(h, last)));
        Shot(h, "tst_shellMapsViews_outside.png");
    }

    // Deleting the hovered topic takes its floating buttons and hover frame away.
    void deletingTheHoveredTopicTakesItsButtonsAway()
    {
        TShellHost h;
        GetAppSetting().ShowSmallFloatingButtons = true;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A"), QStringLiteral("B") });
        h.Canvas()->setFocus();
        TmmTopic* a = MapsChildNamed(map, QStringLiteral("A"));
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(a);
        }
        Hover(h, a);
        QVERIFY(AnyButtonShown(h));
        h.Key(Qt::Key_Delete);
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Root(B)"));
        QVERIFY(!AnyButtonShown(h));

        // The hovered (unselected) topic deleted with its own minus button.
        TmmTopic* b = MapsChildNamed(map, QStringLiteral("B"));
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(map->GetRootTopic());
        }
        Hover(h, b);
        QCOMPARE(map->GetMouseOverGlyph(), static_cast<TmtGlyph*>(b));
        QToolButton* del = Button(h, "btnDelTopic");
        QVERIFY(del && del->isVisible());
        del->click();
        TShellHost::Idle();
        QCOMPARE(Tree(map->GetRootTopic()), QStringLiteral("Root"));
        QVERIFY(map->GetMouseOverGlyph() == nullptr);
        QVERIFY(!AnyButtonShown(h));
        Shot(h, "tst_shellMapsViews_deleted.png");
    }

    // The mouse leaving the canvas leaves nothing hovered.
    void leavingTheCanvasClearsTheHover()
    {
        TShellHost h;
        GetAppSetting().ShowSmallFloatingButtons = true;
        TMindMap* map = h.NewMapWith(QStringLiteral("Root"), { QStringLiteral("A"), QStringLiteral("B") });
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(map->GetRootTopic());
        }
        TmmTopic* b = MapsChildNamed(map, QStringLiteral("B"));
        Hover(h, b);
        QCOMPARE(map->GetMouseOverGlyph(), static_cast<TmtGlyph*>(b));
        QVERIFY(AnyButtonShown(h));
        QWidget* viewport = h.View()->sbClient()->viewport();
        QCursor::setPos(viewport->mapToGlobal(QPoint(-20, -20)));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(viewport, &leave);
        TShellHost::Idle();
        QVERIFY(map->GetMouseOverGlyph() == nullptr);
        QVERIFY(map->GetMouseNearTopic() == nullptr);
        QVERIFY(!AnyButtonShown(h));
        QCOMPARE(h.View()->sbClient()->viewport()->cursor().shape(), Qt::ArrowCursor);
    }
};

BRC_TEST_MAIN_WIDGETS(TestShellMapsViews)
#include "tst_shellMapsViews.moc"
