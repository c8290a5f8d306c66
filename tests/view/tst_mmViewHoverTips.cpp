// Resting the mouse on a topic's notes indicator or on one of its icons shows
// the notes or the icon's name as a tooltip, word for word. A map is outside
// input: notes or an icon name that read as a picture tag naming a file (a
// named pipe nobody writes to, /dev/zero, a large file) open no file, and the
// window goes on answering.

#include "BrcFileOpenWatch.h"
#include "ViewTestHost.h"

#include "kz/widgets/KzHintModuleU.h"
#include "model/types/mmIconU.h"

#include <QTemporaryDir>
#include <QToolTip>
#include <sys/stat.h>

using ViewTest::FindTopic;
using ViewTest::THost;

namespace {

// The viewport point at the middle of aRect (page inches) of the view.
QPoint ViewportPointOfRect(THost& aHost, const TFloatRect& aRect)
{
    const float z = aHost.View->ZoomRate();
    const float x = (aRect.Left + aRect.Right) / 2;
    const float y = (aRect.Top + aRect.Bottom) / 2;
    return aHost.Canvas()->PageToViewport(
        QPoint(TmtHelperGeo::CanvasXToScreen(x, z), TmtHelperGeo::CanvasYToScreen(y, z)));
}

} // namespace

class TestViewHoverTips : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hoverOpensNoFileTheTextNames_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("file");
        for (const char* part : { "notes", "icon" })
            for (const char* file : { "pipe", "zero", "large" })
                QTest::newRow(
                    qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(part), QLatin1String(file))))
                    << QString::fromLatin1(part) << QString::fromLatin1(file);
    }
    void hoverOpensNoFileTheTextNames()
    {
        QFETCH(QString, part);
        QFETCH(QString, file);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = BrcTest::MakeCostlyFile(QDir(dir.path()), file);
        QVERIFY(!target.isEmpty());
        const QString empty = dir.filePath(QStringLiteral("empty"));
        QVERIFY(QFile(empty).open(QIODevice::WriteOnly));
        const QString text = QStringLiteral("<img src=\"%1\"> see here").arg(target);

        auto map = ViewTest::BuildMap(2, 1, 0);
        TmmTopic* r1 = FindTopic(*map, QStringLiteral("R1"));
        {
            TmtUpdateScope scope(map.get());
            if (part == u"notes") {
                r1->SetExtraNotesText(text);
                r1->UpdateIndicatorIcons(true);
            } else {
                auto icons = std::make_unique<TmmIconList>(true, r1);
                auto* icon = new TmmIcon(igtFlag);
                icon->SetIconName(text);
                icons->Add(icon);
                r1->SetIcons(std::move(icons));
            }
            r1->CalcSize(true, true);
        }
        ViewTest::ArrangeAll(*map);
        auto host = THost::Create(std::move(map), QSize(1000, 700));
        const TFloatRect rect = part == u"notes" ? r1->GetIndicatorIconsRectF() : r1->GetIconRectF(0);
        // The notes indicator is the first of the indicator icons: its square.
        TFloatRect on = rect;
        if (part == u"notes")
            on.Right = on.Left + (on.Bottom - on.Top);
        const QPoint p = ViewportPointOfRect(*host, on);
        QCOMPARE(r1->GetAreaPartAtPt({ (on.Left + on.Right) / 2, (on.Top + on.Bottom) / 2 }),
            part == u"notes" ? tapNotesIcon : tapIcons);

        BrcTest::TFileOpenWatch watch({ target }, empty);
        QTest::mouseMove(host->Viewport(), p - QPoint(30, 30));
        QTest::mouseMove(host->Viewport(), p);
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 10000);
        // The text shows as it stands, its tag as letters.
        const QString shown = QToolTip::text();
        QVERIFY2(watch.Opened().isEmpty(), qPrintable(watch.Opened().join(u' ')));
        QVERIFY2(!shown.contains(QStringLiteral("<img")), qPrintable(shown));
        QVERIFY2(
            shown.contains(QStringLiteral("&lt;img src=\"") + target + QStringLiteral("\"&gt; see here")),
            qPrintable(shown));
        QToolTip::hideText();
    }

    // A new topic shows a hint balloon; balloons go while the application lives.
    void cleanupTestCase() { TKzHintModule::FreeInst(); }
};

BRC_TEST_MAIN_WIDGETS(TestViewHoverTips)

#include "tst_mmViewHoverTips.moc"
