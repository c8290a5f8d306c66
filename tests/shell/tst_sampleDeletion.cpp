// The sample map "Project Plan" as the program ships it, on the real shell
// with real keys: a deletion marks it modified though no other topic moves,
// and closing it asks before the deletion could be lost.

#include "BrcShellHost.h"

#include "controller/mtAppDocsU.h"
#include "kz/mtUiServices.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace ShellTest;

class TestSampleDeletion : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

private Q_SLOTS:
    // The sample map "Project Plan" as it ships: a deletion made with the
    // keys marks it modified, though no other topic moves, and closing it
    // (Ctrl+W) asks; Cancel keeps it open, unsaved.
    void deletionInTheSampleAsksBeforeClosing_data()
    {
        QTest::addColumn<QString>("selectKeys"); // "end": Ctrl+Home, Right; "all": Ctrl+A
        // The map afterwards; the sub-topics of a left-side topic listed from
        // the bottom up, in the order the map keeps them.
        QTest::addColumn<QString>("tree");
        QTest::newRow("the last main topic on the right")
            << u"end"_qs
            << u"Website Relaunch(Goals(More visitors from search,Faster pages,A clear way to contact us),"
               "Phases(5. Launch,4. Test,3. Build,2. Design,1. Research),"
               "Risks(Old links break,Budget,Content late))"_qs;
        QTest::newRow("everything selected") << u"all"_qs << u"Website Relaunch"_qs;
    }
    void deletionInTheSampleAsksBeforeClosing()
    {
        QFETCH(QString, selectKeys);
        QFETCH(QString, tree);
        const QString sample
            = QCoreApplication::applicationDirPath() + QStringLiteral("/../src/Samples/Project Plan.vbrk");
        QVERIFY2(QFileInfo(sample).isFile(), qPrintable(sample));
        const QString file = FDir.filePath(QStringLiteral("Project Plan.vbrk"));
        QFile::remove(file);
        QVERIFY(QFile::copy(sample, file));
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        TShellHost h;
        QVERIFY(AppDocs().LoadDocFromFile(file, false, false));
        TShellHost::Idle();
        TMindMap* map = h.Map();
        QVERIFY(map);
        QCOMPARE(h.Main->windowTitle(), QStringLiteral("[Project Plan] - Brindlecove"));
        h.Canvas()->setFocus();
        if (selectKeys == u"end"_qs) {
            h.Key(Qt::Key_Home, Qt::ControlModifier);
            h.Key(Qt::Key_Right);
            QCOMPARE(Caption(h.Selected()), QStringLiteral("Team"));
        } else {
            h.Key(Qt::Key_A, Qt::ControlModifier);
        }
        h.Key(Qt::Key_Delete);
        QCOMPARE(Tree(map->GetRootTopic()), tree);
        QVERIFY(map->GetIsDirty());
        QCOMPARE(h.Main->windowTitle(), QStringLiteral("[Project Plan*] - Brindlecove"));
        h.Main->grab().save(BrcTest::ShotPath(QStringLiteral("sample_after_delete_%1.png").arg(selectKeys)));
        // Ctrl+W asks; Cancel keeps the map open and the file as it was.
        h.Ui.Messages.clear();
        h.Ui.MessageAnswers = { mrCancel };
        h.Key(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(h.Ui.Messages.size(), 1);
        QCOMPARE(h.Ui.Messages.first().Text,
            QStringLiteral("Content or status has been changed. Do you want to save [Project Plan]?"));
        QCOMPARE(h.Map(), map);
        QVERIFY(map->GetIsDirty());
        QCOMPARE(h.Main->windowTitle(), QStringLiteral("[Project Plan*] - Brindlecove"));
        // No closes it without saving (File > Close: the canvas, which has the keys, goes with the map).
        h.Ui.MessageAnswers = { mrNo };
        h.Act("actFileClose")->trigger();
        TShellHost::Idle();
        QCOMPARE(h.Main->GetTabCount(), 0);
        QCOMPARE(h.Ui.Messages.size(), 2);
    }
};

BRC_TEST_MAIN_WIDGETS(TestSampleDeletion)
#include "tst_sampleDeletion.moc"
