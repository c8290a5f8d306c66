// What a closed map leaves behind on the real shell: after a person opens a
// map, filters it, edits it (an undo step), copies a topic, saves it under a
// new name and closes every map, no topic of it is left alive (in the
// topic pool, undo stacks, panels or caches) and its filter database is
// closed; the copied topics stay for a paste until another program takes the
// clipboard.

#include "BrcShellHost.h"

#include "model/map/mmSlotPoolU.h"

#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QTemporaryDir>

using namespace ShellTest;

class TestMemoryRelease : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void closedMapsLeaveNoTopicAlive()
    {
        TShellHost h;
        QTemporaryDir dir;
        const std::size_t before = MmLiveTopicCount();
        const QStringList databasesBefore = QSqlDatabase::connectionNames();

        const QString file = dir.filePath(QStringLiteral("filter_tags.vbrk"));
        QVERIFY(QFile::copy(QStringLiteral(BRC_TEST_DATA_DIR "/filter/filter_tags.vbrk"), file));
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        TmtShell::OpenCommandLineMap(file);
        TShellHost::Idle();
        QVERIFY(h.Map());
        QVERIFY(MmLiveTopicCount() > before);
        h.Canvas()->setFocus();

        // Filtered by text through the quick filter (Ctrl+K).
        h.Key(Qt::Key_K, Qt::ControlModifier);
        auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(box);
        QTest::keyClicks(box, QStringLiteral("a"));
        QTRY_VERIFY(h.Map()->IsFiltered());
        h.Key(Qt::Key_Escape);

        // A new sub-topic (an undo step) and a copy of it on the clipboard.
        h.Canvas()->setFocus();
        h.Map()->SelectSingleGlyph(h.Map()->GetRootTopic());
        h.Key(Qt::Key_Insert);
        h.Key(Qt::Key_Escape);
        QVERIFY(h.Act("actEditUndo")->isEnabled());
        h.Key(Qt::Key_C, Qt::ControlModifier);

        h.Ui.FileAnswers << dir.filePath(QStringLiteral("saved as.vbrk"));
        h.Act("actFileSaveAs")->trigger();
        TShellHost::Idle();
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("saved as.vbrk"))));

        h.Act("actFileCloseAll")->trigger();
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            TShellHost::Idle();
        }
        QVERIFY(!h.Map());
        // No database the map opened is left open (the image library's
        // keyword index, opened and closed on its own schedule, may have
        // closed meanwhile).
        for (const QString& name : QSqlDatabase::connectionNames())
            QVERIFY2(databasesBefore.contains(name), qPrintable(name));
        // The copied topic waits for a paste into another map...
        QVERIFY(MmLiveTopicCount() > before);
        // ...until another program puts something on the clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("from another program"));
        TShellHost::Idle();
        QCOMPARE(MmLiveTopicCount(), before);
    }
};

BRC_TEST_MAIN_WIDGETS(TestMemoryRelease)
#include "tst_mtMemoryRelease.moc"
