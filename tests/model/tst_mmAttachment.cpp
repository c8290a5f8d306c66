/*
 * Checks how an attachment decides whether a file may be loaded, how its bytes move between file,
 * memory and stream, and what happens to its state when it is copied or reset. Files are made in
 * one temporary folder that lives as long as the test object. Where a question or notice may
 * appear, a scripted UI service stands in for the real one, and its answers must be queued before
 * the call that asks. A second group of tests works on the attachment object alone, with a fake
 * process in place of an opened document.
 */
#include "BrcTest.h"

#include "kz/KzLangUtilsDkLangProviderU.h"
#include "kz/mtUiServices.h"
#include "model/topic/mmAttachmentU.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
// The attachment owns and destroys the process, so what happened to it is recorded through
// pointers to variables of the test, which can still be read once this object is gone.
struct TFakeProcess : ImmAttachmentProcess {
    int* Stops;
    bool* Destroyed;
    TFakeProcess(int* s, bool* d)
        : Stops(s)
        , Destroyed(d)
    {
    }
    ~TFakeProcess() override { *Destroyed = true; }
    void StopWaiting() override { ++*Stops; }
};
}

class TestAttachment : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

    // Returns an empty string when the file cannot be created or sized. Calling it again with the
    // same name resizes the existing file, as the rows of largeFileQuestion do with big.bin.
    QString MakeFile(const QString& aName, qint64 aSize)
    {
        const QString path = FDir.filePath(aName);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(aSize)) // sparse: no disk space used
            return QString();
        return path;
    }

private Q_SLOTS:
    void initTestCase() { InstallDkLangStrLookup(); }

    // The limit starts from 50 x 1024 x 1024 = 52428800 bytes, but the question comes only from
    // three bytes above it. The rows with 52428802 and 52428803 fix the exact point of change.
    void largeFileQuestion_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("asks");
        QTest::newRow("exactly 50 MB") << qint64(52428800) << false;
        QTest::newRow("2 bytes more") << qint64(52428802) << false;
        QTest::newRow("3 bytes more") << qint64(52428803) << true;
    }
    void largeFileQuestion()
    {
        QFETCH(qint64, size);
        QFETCH(bool, asks);
        const QString path = MakeFile(QStringLiteral("big.bin"), size);
        QVERIFY(!path.isEmpty());
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        // The answer is queued for every row, but only a row that asks uses it up.
        ui.MessageAnswers << mrCancel;
        const bool ok = TmmAttachment::CheckCanLoadFile(path, true, true);
        QCOMPARE(ui.Messages.size(), asks ? 1 : 0);
        QCOMPARE(ok, !asks); // Cancel refuses the large file
        if (asks) {
            QVERIFY(ui.Messages[0].Text.startsWith(QStringLiteral("The size of the file [") + path));
            QCOMPARE(ui.Messages[0].Flags, unsigned(MB_OKCANCEL | MB_ICONWARNING));
            // Cancel was consumed by the first call, so the second one gets this OK and accepts
            // the same file.
            ui.MessageAnswers << mrOk;
            QVERIFY(TmmAttachment::CheckCanLoadFile(path, true, true));
        }
        // With false as the last argument even the file above the limit is accepted.
        QVERIFY(TmmAttachment::CheckCanLoadFile(path, true, false)); // no confirmation asked for
    }

    void missingFile()
    {
        // A missing file is reported by a toast that closes after five seconds, not by a message
        // box that needs an answer.
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        const QString path = FDir.filePath(QStringLiteral("missing.txt"));
        QVERIFY(!TmmAttachment::CheckCanLoadFile(path, true, true));
        QCOMPARE(ui.Toasts.size(), 1);
        QCOMPARE(ui.Toasts[0].Msg, QStringLiteral("File does not exist: ") + path);
        QCOMPARE(int(ui.Toasts[0].Type), int(ntError));
        QCOMPARE(ui.Toasts[0].CloseTimeoutMs, 5000);
    }

    void lockedFile()
    {
        const QString path = MakeFile(QStringLiteral("locked.txt"), 10);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
        QVERIFY(fd >= 0);
        // A flock lock belongs to one opening of the file, so a second opening conflicts with it
        // even inside the same process. That lets the test play the other program itself.
        QCOMPARE(::flock(fd, LOCK_EX), 0);
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        QVERIFY(MmIsFileLocked(path));
        QVERIFY(!TmmAttachment::CheckCanLoadFile(path, true, true));
        TmmAttachment a;
        // Known content is loaded first, to show that a failed LoadFromFile leaves the old bytes
        // in place.
        a.LoadFromBytes("old");
        QVERIFY(!a.LoadFromFile(path));
        QCOMPARE(a.DataStream(), QByteArray("old"));
        // A locked file is refused silently, unlike a missing one, so telling the user is left to
        // the caller.
        QVERIFY(ui.Toasts.isEmpty() && ui.Messages.isEmpty());
        ::close(fd);
        // Closing the only descriptor released the lock. A path that does not exist counts as not
        // locked.
        QVERIFY(!MmIsFileLocked(path));
        QVERIFY(!MmIsFileLocked(FDir.filePath(QStringLiteral("nothing-here"))));
    }

    void folderIsNotAttached()
    {
        TmtScriptedUiService ui;
        TmtUiServiceGuard guard(&ui);
        // A path that exists is not enough: a folder is refused by the check and by the load
        // itself.
        QVERIFY(!TmmAttachment::CheckCanLoadFile(FDir.path(), true, true));
        TmmAttachment a;
        QVERIFY(!a.LoadFromFile(FDir.path()));
    }

    void bytesRoundTrip()
    {
        const QString path = FDir.filePath(QStringLiteral("data.bin"));
        {
            // The inner block destroys the file object, which flushes and closes it before the
            // attachment reads the path.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The length is given because the data starts with a zero byte, where a plain C string
            // would end: 2 bytes, 7 letters and 1 byte make 10.
            f.write(QByteArray("\x00\x01payload\xff", 10));
        }
        TmmAttachment a;
        QVERIFY(a.LoadFromFile(path));
        QCOMPARE(a.DataStream().size(), 10);
        for (int i = 0; i < 2; ++i) { // every save writes every byte
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            QVERIFY(a.SaveToStream(out));
            QCOMPARE(out.data(), a.DataStream());
        }
        const QString copy = FDir.filePath(QStringLiteral("copy.bin"));
        QVERIFY(a.SaveToFile(copy));
        QFile c(copy);
        QVERIFY(c.open(QIODevice::ReadOnly));
        QCOMPARE(c.readAll(), a.DataStream());
    }

    // Only the last dot separates the extension, which keeps its dot. Without a dot the extension
    // is empty and the whole name remains.
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("noExt");
        QTest::newRow("two dots") << QStringLiteral("report.final.docx") << QStringLiteral(".docx")
                                  << QStringLiteral("report.final");
        QTest::newRow("no extension") << QStringLiteral("README") << QString() << QStringLiteral("README");
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(QString, ext);
        QFETCH(QString, noExt);
        TmmAttachment a;
        a.SetFileName(name);
        QCOMPARE(a.GetFileExt(), ext);
        QCOMPARE(a.GetFileNameNoExt(), noExt);
    }

    void assignAndOpenState()
    {
        // Both variables are declared before src, so the fake process can still write to them if
        // src destroys it at the end of the test.
        int stops = 0;
        bool destroyed = false;
        TmmAttachment src;
        src.SetFileName(QStringLiteral("a.txt"));
        src.SetDateModified(45000.5);
        src.LoadFromBytes("abc");
        src.SetTempFileName(QStringLiteral("/tmp/x/a.txt"));
        src.SetOpenProcess(std::make_unique<TFakeProcess>(&stops, &destroyed));
        TmmAttachment dst;
        // Assign copies name, date and bytes but not the open process, so the copy is not opened
        // while the source still is.
        dst.Assign(src);
        QCOMPARE(dst.FileName(), QStringLiteral("a.txt"));
        QCOMPARE(dst.DateModified(), 45000.5);
        QCOMPARE(dst.DataStream(), QByteArray("abc"));
        QVERIFY(!dst.IsOpened());
        QVERIFY(src.IsOpened());
        // The reset tells the process to stop waiting exactly once and then destroys it. The
        // attachment counts as closed afterwards, and its temporary file time is back to 0.
        src.ResetStatusFields();
        QCOMPARE(stops, 1);
        QVERIFY(destroyed);
        QVERIFY(!src.IsOpened());
        QCOMPARE(src.TempFileDateTime(), 0.0);
    }
};

BRC_TEST_MAIN(TestAttachment)
#include "tst_mmAttachment.moc"
