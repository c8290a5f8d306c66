// Content from outside put into the notes panel of the real shell, as a
// person loads and pastes it: Load From File and every paste read as the
// document editor reads (its limits, its readers, beside the window), refuse
// what is beyond a limit with a message naming the file (or the clipboard)
// and the limit, and read only a regular file (a pipe never holds the window).

#include "NotesShellSupport.h"

#include "model/topic/TmmTopic.h"
#include "panels/docedit/mtDocImportU.h"
#include "panels/notes/NotesSidebar.h"
#include "panels/notes/mtNotesEditorU.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace DocShell;

namespace NotesImportTest {

QString WriteNotesFile(const QString& aFile, const QByteArray& aBytes)
{
    QFile f(aFile);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(aBytes);
    return aFile;
}

// The limits of the insertions for one test; the program's own again after it.
struct TLimits {
    TLimits() = default;
    ~TLimits() { MtDocImportTuning() = TmtDocImportTuning(); }
    TLimits(const TLimits&) = delete;
    TLimits& operator=(const TLimits&) = delete;
    TmmRichImportLimits* operator->() { return &MtDocImportTuning().Limits; }
};

using NotesShell::TNotesHost;

} // namespace NotesImportTest

using namespace NotesImportTest;

class TestNotesImportOnShell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Load From File reads RTF and text as before, and refuses a file
    // beyond the editor's limits with a message naming it and the limit.
    void loadFromFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("maxCharacters"); // 0: the editor's own limits
        QTest::addColumn<int>("maxParagraph");
        QTest::addColumn<QString>("notes"); // the topic's notes after; empty: refused
        QTest::addColumn<QString>("message");
        QTest::newRow("RTF") << u"notes.rtf"_qs << QByteArray("{\\rtf1 Hello {\\b bold} words}") << 0 << 0
                             << u"Hello bold words"_qs << QString();
        QTest::newRow("text") << u"notes.txt"_qs << QByteArray("first line\nsecond line") << 0 << 0
                              << u"first line\nsecond line"_qs << QString();
        QTest::newRow("text of 21 characters")
            << u"long.txt"_qs << QByteArray("abcdefghij\nklmnopqrst") << 20 << 0 << QString()
            << u"The file \"long.txt\" is too large to insert: it has more than 20 characters, the most the "
               "editor takes at once."_qs;
        QTest::newRow("RTF with a paragraph of 11 characters")
            << u"long.rtf"_qs << QByteArray("{\\rtf1 short\\par abcdefghijk}") << 0 << 10 << QString()
            << u"The file \"long.rtf\" is too large to insert: it has a paragraph of more than 10 "
               u"characters, "
               "the most the editor takes in one paragraph."_qs;
    }
    void loadFromFile()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(int, maxCharacters);
        QFETCH(int, maxParagraph);
        QFETCH(QString, notes);
        QFETCH(QString, message);
        TLimits limits;
        if (maxCharacters > 0)
            limits->MaxCharacters = maxCharacters;
        if (maxParagraph > 0)
            limits->MaxParagraphCharacters = maxParagraph;
        QTemporaryDir dir;
        TNotesHost h;
        QVERIFY(h.Side);
        h.LoadFromFile(WriteNotesFile(dir.filePath(file), content));
        if (!message.isEmpty()) {
            QTRY_COMPARE(h.H.H.Ui.Messages.size(), 1);
            QCOMPARE(h.Shown(), message);
            QCOMPARE(h.H.H.Ui.Messages.first().Flags, unsigned(MB_OK | MB_ICONERROR));
            QCOMPARE(h.Notes()->toPlainText(), QString());
            QCOMPARE(h.StoredNotes(), QString());
            return;
        }
        QTRY_COMPARE(h.Notes()->toPlainText(), notes);
        QVERIFY2(h.H.H.Ui.Messages.isEmpty(), qPrintable(h.Shown()));
        QCOMPARE(h.StoredNotes().replace(u"\r\n"_qs, u"\n"_qs), notes);
    }

    // A pipe given as the file is refused before it is opened: the window
    // never waits for a writer.
    void loadFromFilePipeRefused()
    {
        QTemporaryDir dir;
        const QString pipe = dir.filePath(QStringLiteral("pipe.txt"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        TNotesHost h;
        QVERIFY(h.Side);
        // Were the pipe opened for reading, the window would wait for a
        // writer for good: one comes after a bound, so that such a fault
        // fails the test instead of hanging it.
        std::mutex lock;
        std::condition_variable over;
        bool done = false;
        std::thread writer([&] {
            std::unique_lock l(lock);
            if (over.wait_for(l, std::chrono::seconds(10), [&] { return done; }))
                return;
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
        h.LoadFromFile(pipe);
        {
            std::lock_guard l(lock);
            done = true;
        }
        over.notify_all();
        writer.join();
        QTRY_COMPARE(h.H.H.Ui.Messages.size(), 1);
        QCOMPARE(h.Shown(), u"The file \"pipe.txt\" cannot be read: it is not a regular file."_qs);
        QCOMPARE(h.Notes()->toPlainText(), QString());
    }

    // Plain text pasted into the notes, by Ctrl+V, the Paste button or Paste
    // Special, keeps to the editor's limits: beyond them it is refused with
    // a message; exactly the most goes in.
    void pasteWithinTheLimits_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: it goes in
        const QString tooLarge
            = u"What is on the clipboard is too large to paste: it has more than 20 characters, "
              "the most the editor takes at once."_qs;
        const QString over = u"abcdefghij\nklmnopqrst"_qs; // 21
        const QString exactly = u"abcdefghij\nklmnopqrs"_qs; // 20
        for (const QString& how : { u"ctrl+v"_qs, u"actPaste"_qs, u"actPasteSpecial"_qs }) {
            QTest::addRow("%s, 21 characters", qPrintable(how)) << how << over << tooLarge;
            QTest::addRow("%s, 20 characters", qPrintable(how)) << how << exactly << QString();
        }
    }
    void pasteWithinTheLimits()
    {
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TLimits limits;
        limits->MaxCharacters = 20;
        TNotesHost h;
        QVERIFY(h.Side);
        auto* mime = new QMimeData;
        mime->setText(text);
        QApplication::clipboard()->setMimeData(mime);
        ShellTest::TShellHost::Idle();
        if (how == u"ctrl+v") {
            h.H.H.Main->activateWindow();
            (void)QTest::qWaitForWindowActive(h.H.H.Main);
            h.Notes()->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(h.Notes(), Qt::Key_V, Qt::ControlModifier);
        } else {
            QAction* a = h.Side->ActionByName(how);
            QVERIFY2(a->isEnabled(), "the paste is not offered");
            a->trigger();
        }
        if (!message.isEmpty()) {
            QTRY_COMPARE(h.H.H.Ui.Messages.size(), 1);
            QCOMPARE(h.Shown(), message);
            QCOMPARE(h.Notes()->toPlainText(), QString());
            return;
        }
        QTRY_COMPARE(h.Notes()->toPlainText(), text);
        QVERIFY2(h.H.H.Ui.Messages.isEmpty(), qPrintable(h.Shown()));
        QCOMPARE(h.StoredNotes().replace(u"\r\n"_qs, u"\n"_qs), text);
    }
};

BRC_TEST_MAIN_WIDGETS(TestNotesImportOnShell)
#include "tst_NotesImportOnShell.moc"
