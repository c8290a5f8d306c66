// File > Save As that cannot write the name chosen (a folder that is a file,
// a file-size limit): the person is told, and the map stays the map of its
// file: the window's title and tab, the recent maps and the next Ctrl+S all
// name that file, never the one that was not written.

#include "BrcShellHost.h"

#include "../export/FileLimitTestSupport.h"
#include "controller/mtAppDocsU.h"
#include "shell/chrome/mtRecentMapsU.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

using namespace ShellTest;

class TestSaveAsFailed : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void failedSaveAsKeepsTheMapsFile_data()
    {
        QTest::addColumn<bool>("saved"); // the map has a file of its own before
        QTest::addColumn<bool>("sizeLimit"); // else the chosen folder is a file
        QTest::newRow("a folder that is a file") << true << false;
        QTest::newRow("a file-size limit") << true << true;
        QTest::newRow("a new map, a folder that is a file") << false << false;
    }
    void failedSaveAsKeepsTheMapsFile()
    {
        QFETCH(bool, saved);
        QFETCH(bool, sizeLimit);
        QTemporaryDir dir;
        TShellHost h;
        TMindMap* map = h.NewMapWith(QStringLiteral("Plan"), { QStringLiteral("One") });
        const QString own = dir.filePath(QStringLiteral("plan.vbrk"));
        if (saved) {
            h.Ui.FileAnswers << own;
            h.Actions->ExecuteAction(QStringLiteral("actFileSaveAs"));
            TShellHost::Idle();
            QVERIFY(QFile::exists(own));
        }
        const QString titleBefore = h.Main->windowTitle();
        const QStringList recentBefore = h.Main->RecentMaps()->Items();
        {
            TmtUpdateScope scope(map);
            map->SelectSingleGlyph(map->GetRootTopic());
        }
        TShellHost::Idle();
        h.Key(Qt::Key_Insert);
        h.Key(Qt::Key_T);
        h.Key(Qt::Key_Return);
        const QString changedTitle = h.Main->windowTitle();
        QVERIFY2(changedTitle.contains(u"*]"_qs), qPrintable(changedTitle));

        QString target = dir.filePath(QStringLiteral("sent-copy.vbrk"));
        if (!sizeLimit) {
            QFile blocker(dir.filePath(QStringLiteral("out")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            target = dir.filePath(QStringLiteral("out/sent-copy.vbrk"));
        }
        {
            std::unique_ptr<TFileSizeLimit> limit;
            if (sizeLimit)
                limit = std::make_unique<TFileSizeLimit>(200);
            h.Ui.FileAnswers << target;
            h.Actions->ExecuteAction(QStringLiteral("actFileSaveAs"));
            TShellHost::Idle();
        }
        QVERIFY(!QFile::exists(target));
        QCOMPARE(h.Ui.Messages.size(), 1);
        QCOMPARE(h.Main->windowTitle(), changedTitle);
        QCOMPARE(h.Main->RecentMaps()->Items(), recentBefore);
        QCOMPARE(map->GetFileName(), saved ? own : QString());

        // The next Ctrl+S: into the map's own file, or, for a new map, by asking for a name.
        const int dialogs = h.Ui.FileDialogTitles.size();
        const QString next = dir.filePath(QStringLiteral("asked.vbrk"));
        if (!saved)
            h.Ui.FileAnswers << next;
        if (h.Canvas())
            h.Canvas()->setFocus();
        h.Key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(h.Ui.FileDialogTitles.size(), dialogs + (saved ? 0 : 1));
        if (saved)
            QCOMPARE(h.Main->windowTitle(), titleBefore);
        QVERIFY2(!h.Main->windowTitle().contains(u'*') && !h.Main->windowTitle().contains(u"sent-copy"_qs),
            qPrintable(h.Main->windowTitle()));
        QCOMPARE(map->GetFileName(), saved ? own : next);
        QFile written(saved ? own : next);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(!QFile::exists(target));
    }
};

BRC_TEST_MAIN_WIDGETS(TestSaveAsFailed)
#include "tst_saveAsFailed.moc"
