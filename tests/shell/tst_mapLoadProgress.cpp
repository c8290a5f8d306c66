// Opening a map on the real shell shows how far the opening has come: the
// status bar names the file and a bar fills while the map is read, and both
// go once the map's tab is there.

#include "BrcShellHost.h"

#include "storage/mmXmlStorerU.h"

#include <QProgressBar>
#include <QStatusBar>
#include <QTemporaryDir>

using ShellTest::TShellHost;

namespace {

QString LoadProgressArtifact(const QString& aName)
{
    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
    QDir().mkpath(shots);
    return shots + QLatin1Char('/') + aName;
}

// A map of aCount topics under the central topic "Plan", each with notes:
// its document is read in several pieces.
void SaveLargeMap(const QString& aFile, int aCount)
{
    TMindMap map(true, true);
    {
        TmtUpdateScope scope(&map);
        TmmTopic* root = map.AddRootTopic();
        root->SetShapeText(QStringLiteral("Plan"));
        TmmTopic* parent = root;
        for (int i = 0; i < aCount; ++i) {
            auto* t = new TmmTopic(&map);
            t->SetShapeText(QStringLiteral("Step %1").arg(i));
            parent->InsertSubTopicBefore(t, nullptr);
            t->AddExtraNotes("{\\rtf1 notes}", QStringLiteral("Notes of step %1").arg(i));
            if (i % 100 == 99)
                parent = t;
        }
    }
    TmmXmlStorer().SaveToFile(&map, aFile, 5);
}

} // namespace

class TestMapLoadProgress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void progressShowsWhileAMapOpens()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("big plan.vbrk"));
        SaveLargeMap(file, 2000);
        TShellHost host;
        auto* bar = host.Main->findChild<QProgressBar*>(QStringLiteral("pbLoad"));
        QVERIFY(bar);
        QVERIFY(!bar->isVisible());
        QList<int> seen;
        QStringList messages;
        QImage shot;
        QObject::connect(bar, &QProgressBar::valueChanged, bar, [&](int aValue) {
            seen << aValue;
            messages << host.Main->statusBar()->currentMessage();
            if (!bar->isVisible())
                messages << QStringLiteral("(bar hidden)");
            if (aValue >= 50 && shot.isNull())
                shot = host.Main->grab().toImage();
        });
        TmtShell::OpenCommandLineMap(file);
        QVERIFY(host.Map());
        QCOMPARE(ShellTest::Caption(host.Map()->GetRootTopic()), u"Plan"_qs);
        // Filled step by step up to the layout, never back.
        QVERIFY2(seen.size() >= 4, qPrintable(QString::number(seen.size())));
        QVERIFY(seen.first() <= 20);
        QVERIFY(seen.last() >= 90);
        for (qsizetype i = 1; i < seen.size(); ++i)
            QVERIFY2(seen[i] > seen[i - 1],
                qPrintable(QStringLiteral("%1 after %2").arg(seen[i]).arg(seen[i - 1])));
        messages.removeDuplicates();
        QCOMPARE(messages, QStringList { u"Opening big plan.vbrk ..."_qs });
        // Gone with the opening.
        QVERIFY(!bar->isVisible());
        QCOMPARE(host.Main->statusBar()->currentMessage(), QString());
        QVERIFY(!shot.isNull());
        shot.save(LoadProgressArtifact(QStringLiteral("map-load-progress.png")));
    }
};

BRC_TEST_MAIN_WIDGETS(TestMapLoadProgress)
#include "tst_mapLoadProgress.moc"
