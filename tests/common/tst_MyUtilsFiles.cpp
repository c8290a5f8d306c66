/*
 * Tests for the file helpers on Linux: cleaning file names, taking paths apart, copying and
 * renaming, locks and share modes, temporary names, folder lists, dialog filters and MD5. The
 * helpers are called as static members of TmtHelperFiles, except in the last slot, which goes
 * through mtHelper. Files that the tests make live in a QTemporaryDir of the slot and vanish with
 * it. Lock tests hold the competing lock in this same process, which works only because the locks
 * belong to an open file description and not to the process.
 */
#include "BrcTest.h"
#include "common/MyUtils.h"
#include "kz/mtUiServices.h"

#include <QDir>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns the path so that a file can be made and named in one expression. The QFile is closed on
// return, so the data is written out before the caller uses it.
QString MakeFile(const QString& aPath, const QByteArray& aData = "x")
{
    QFile f(aPath);
    f.open(QIODevice::WriteOnly);
    f.write(aData);
    return aPath;
}

// An open file description holding a lock, as another program would.
class THeldLock {
public:
    // A write lock set through fcntl needs a descriptor open for writing, hence O_RDWR.
    THeldLock(const QString& aPath, bool aRecordLock)
        : FFd(::open(QFile::encodeName(aPath).constData(), O_RDWR | O_CLOEXEC))
    {
        if (aRecordLock) {
            // Zeroed on purpose: start 0 and length 0 cover the whole file, and F_OFD_SETLK
            // requires l_pid to be 0.
            struct flock fl { };
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            // An ordinary F_SETLK lock belongs to the process and would not conflict with a second
            // open in this test. An open file description lock does, as would a lock from another
            // program.
            fcntl(FFd, F_OFD_SETLK, &fl);
        } else {
            ::flock(FFd, LOCK_EX);
        }
    }
    // The descriptor is not duplicated, so closing it drops either kind of lock. The tests use a
    // scope to end the lock.
    ~THeldLock() { ::close(FFd); }

private:
    int FFd;
};

} // namespace

class TestMyUtilsFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void getValidFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("replacer");
        QTest::addColumn<bool>("trim");
        QTest::addColumn<QString>("expected");
        QTest::newRow("colon and trailing blank") << "Plan: 2024 "
                                                  << "_" << true << "Plan_ 2024";
        QTest::newRow("every invalid character") << "a\\b/c*d?e<f>g:h|i\"j"
                                                 << "-" << true << "a-b-c-d-e-f-g-h-i-j";
        // CR LF counts as one character to replace, so one "_" appears and not two.
        QTest::newRow("CR LF pair once, lone LF kept") << "a\r\nb\nc"
                                                       << "_" << true << "a_b\nc";
        // Trimming comes after replacing: "note:" first becomes "note " and then loses the blank.
        QTest::newRow("replacer at the end, trimmed") << "note:"
                                                      << " " << true << "note";
        QTest::newRow("replacer at the end, kept") << "note:"
                                                   << " " << false << "note ";
        QTest::newRow("removal") << "a?b"
                                 << "" << true << "ab";
        // Nothing is left after trimming, and the replacer is not put in its place.
        QTest::newRow("blank") << "   "
                               << "_" << true << "";
    }
    void getValidFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, replacer);
        QFETCH(bool, trim);
        QFETCH(QString, expected);
        QCOMPARE(TmtHelperFiles::GetValidFileName(name, replacer, trim), expected);
    }

    void getValidFileNameKeepsTheLinuxLimit()
    {
        QCOMPARE(TmtHelperFiles::GetValidFileName(QString(300, u'x'), QStringLiteral("_"), true).size(), 255);
        // Two bytes each: never cut inside a character.
        const QString cut
            = TmtHelperFiles::GetValidFileName(QString(200, QChar(0xE9)), QStringLiteral("_"), true);
        // 127 characters take 254 bytes and a 128th would make 256. The input has only 200
        // characters, so a limit counted in characters would not cut it at all.
        QCOMPARE(cut, QString(127, QChar(0xE9)));
        // 60 bytes of letters plus 60 emoji of 4 bytes make 300, so the cut falls among the emoji.
        const QString emoji = QString(60, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80").repeated(60);
        const QString cutEmoji = TmtHelperFiles::GetValidFileName(emoji, QStringLiteral("_"), true);
        QVERIFY(cutEmoji.toUtf8().size() <= 255);
        // An emoji is two UTF-16 units. A trailing high surrogate would mean that one was split in
        // half.
        QVERIFY(!cutEmoji.back().isHighSurrogate());
    }

    void isValidFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "map 1.vbrk" << true;
        // Blanks are allowed inside a name, as in the row above, but cannot be all of it.
        QTest::newRow("blank") << "  " << false;
        QTest::newRow("colon") << "a:b" << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("quote") << "a\"b" << false;
    }
    void isValidFileName()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(TmtHelperFiles::IsValidFileName(name), valid);
    }

    void pathForms_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("leaf");
        QTest::addColumn<bool>("local");
        // A trailing separator does not make the leaf empty: a folder path gives the folder's
        // name. Backslashes count as separators on Linux too.
        QTest::newRow("Windows folder") << "C:\\Maps\\Work\\"
                                        << "Work" << true;
        QTest::newRow("Linux file") << "/home/me/a.vbrk"
                                    << "a.vbrk" << true;
        QTest::newRow("Linux folder") << "/home/me/"
                                      << "me" << true;
        // Two leading separators mark a network path, with either kind of slash, so it is not
        // local although it starts like an absolute path.
        QTest::newRow("network share") << "\\\\server\\share\\x"
                                       << "x" << false;
        QTest::newRow("two slashes") << "//server/share"
                                     << "share" << false;
        QTest::newRow("URL") << "http://example.com/a"
                             << "a" << false;
        // Without a drive or a leading slash a name is not taken as a local path, though it still
        // has a leaf.
        QTest::newRow("bare name") << "readme"
                                   << "readme" << false;
        QTest::newRow("empty") << ""
                               << "" << false;
    }
    void pathForms()
    {
        QFETCH(QString, path);
        QFETCH(QString, leaf);
        QFETCH(bool, local);
        QCOMPARE(TmtHelperFiles::GetPathLeaf(path), leaf);
        QCOMPARE(TmtHelperFiles::IsLocalFilePath(path), local);
    }

    void copyRenameDelete()
    {
        QTemporaryDir dir;
        const QString a = MakeFile(dir.filePath(QStringLiteral("a.txt")), "A");
        const QString b = MakeFile(dir.filePath(QStringLiteral("b.txt")), "B");
        const QString c = dir.filePath(QStringLiteral("c.txt"));
        // Copying onto an existing file must fail. Reading b back below shows that it was not
        // overwritten before the refusal.
        QVERIFY(!TmtHelperFiles::CopyFile(a, b));
        QFile fb(b);
        QVERIFY(fb.open(QIODevice::ReadOnly));
        QCOMPARE(fb.readAll(), QByteArray("B"));
        QVERIFY(TmtHelperFiles::CopyFile(a, c));
        // Renaming keeps to the same rule: c is a valid source, so only the existing target a can
        // stop it, and the next line succeeds with a free name.
        QVERIFY(!TmtHelperFiles::RenameFile(a, c));
        QVERIFY(TmtHelperFiles::RenameFile(c, dir.filePath(QStringLiteral("d.txt"))));
        QVERIFY(TmtHelperFiles::DeleteFile(a, true, false));
        QVERIFY(!QFileInfo::exists(a));
        // The file is already gone, and deleting a missing file reports failure.
        QVERIFY(!TmtHelperFiles::DeleteFile(a, true, true));
    }

    void fileLocks()
    {
        QTemporaryDir dir;
        const QString f = MakeFile(dir.filePath(QStringLiteral("locked.vbrk")));
        // A missing file counts as not locked, so a caller cannot use this as a test for
        // existence.
        QVERIFY(!TmtHelperFiles::IsFileLocked(dir.filePath(QStringLiteral("missing.vbrk"))));
        QVERIFY(!TmtHelperFiles::IsFileLocked(f));
        {
            // First an flock lock, then below a record lock. Linux keeps the two kinds apart, so
            // the check has to look for both.
            THeldLock held(f, false);
            QVERIFY(TmtHelperFiles::IsFileLocked(f));
        }
        {
            THeldLock held(f, true);
            QVERIFY(TmtHelperFiles::IsFileLocked(f));
        }
        // Also shows that the earlier checks left no lock of their own behind.
        QVERIFY(!TmtHelperFiles::IsFileLocked(f));
        // The returned descriptor carries the lock: it holds until FileClose, and a caller that
        // loses the number cannot release it.
        const int h = TmtHelperFiles::LockFile(f);
        QVERIFY(h >= 0);
        QVERIFY(TmtHelperFiles::IsFileLocked(f));
        TmtHelperFiles::FileClose(h);
        QVERIFY(!TmtHelperFiles::IsFileLocked(f));
    }

    void fileOpenModes_data()
    {
        QTest::addColumn<unsigned>("first");
        QTest::addColumn<unsigned>("second");
        QTest::addColumn<bool>("secondOpens");
        // The high digit says what others may do, as the row names tell: 1 exclusive, 2 deny
        // write, 3 deny read, 4 deny none, 0 compatible. Two openers that deny write can share the
        // file.
        QTest::newRow("two readers denying write") << 0x20u << 0x20u << true;
        QTest::newRow("exclusive then reader") << 0x12u << 0x40u << true; // deny none takes no lock
        QTest::newRow("exclusive then deny write") << 0x12u << 0x20u << false;
        QTest::newRow("deny write then exclusive") << 0x20u << 0x12u << false;
        // Unlike deny write, deny read does not go together with itself.
        QTest::newRow("deny read then deny read") << 0x30u << 0x30u << false;
        QTest::newRow("compatible twice") << 0x02u << 0x02u << true;
    }
    void fileOpenModes()
    {
        QFETCH(unsigned, first);
        QFETCH(unsigned, second);
        QFETCH(bool, secondOpens);
        QTemporaryDir dir;
        const QString f = MakeFile(dir.filePath(QStringLiteral("m.bin")));
        const int h1 = TmtHelperFiles::FileOpenW(f, first);
        QVERIFY(h1 >= 0);
        // The first handle is still open here, as its lock must be in force while the second open
        // is tried.
        const int h2 = TmtHelperFiles::FileOpenW(f, second);
        QCOMPARE(h2 >= 0, secondOpens);
        // In the refusing rows h2 is negative, so FileClose is also called with a handle that was
        // never opened.
        TmtHelperFiles::FileClose(h2);
        TmtHelperFiles::FileClose(h1);
    }

    void fileOpenRejectsInvalidModes()
    {
        QTemporaryDir dir;
        const QString f = MakeFile(dir.filePath(QStringLiteral("m.bin")));
        // The file exists, so -1 here comes from the mode: 3 is refused as the low digit and 5 as
        // the high one.
        QCOMPARE(TmtHelperFiles::FileOpenW(f, 0x03), -1);
        QCOMPARE(TmtHelperFiles::FileOpenW(f, 0x50), -1);
        // Opening does not create a missing file.
        QCOMPARE(TmtHelperFiles::FileOpenW(dir.filePath(QStringLiteral("none")), 0x00), -1);
        // A FIFO without a writer must not hang the caller.
        const QString fifo = dir.filePath(QStringLiteral("pipe"));
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // A plain read-only open() of a FIFO waits until someone opens it for writing, so a
        // mistake here shows as a test that hangs and not as one that fails.
        const int h = TmtHelperFiles::FileOpenW(fifo, 0x00);
        QVERIFY(h >= 0);
        TmtHelperFiles::FileClose(h);
        // The lock check has to return on a pipe as well, and reports it as free.
        QVERIFY(!TmtHelperFiles::IsFileLocked(fifo));
    }

    void tempAndLongNames()
    {
        const QString temp = TmtHelperFiles::GetTempDir();
        // Callers may append a name directly, without adding a separator.
        QVERIFY(temp.endsWith(u'/'));
        QVERIFY(QFileInfo(temp).isDir());
        const QString name = TmtHelperFiles::GetTempFileName(QStringLiteral(".tmp"));
        QVERIFY(name.startsWith(temp));
        // The folder, 32 generated characters and the 4 of ".tmp".
        QCOMPARE(name.size(), temp.size() + 32 + 4);
        // Failure is reported as the text "ERROR", not as an empty string, so callers must compare
        // with it.
        QCOMPARE(TmtHelperFiles::GetLongPathName(QStringLiteral("/no/such/path")), QStringLiteral("ERROR"));
        QTemporaryDir dir;
        const QString target = MakeFile(dir.filePath(QStringLiteral("t.txt")));
        QFile::link(target, dir.filePath(QStringLiteral("link.txt")));
        // The folder has to exist, because "sub/.." is resolved through the file system.
        QDir(dir.path()).mkdir(QStringLiteral("sub"));
        // The expected side is made canonical too, since the temporary folder may itself lie
        // behind a link.
        QCOMPARE(TmtHelperFiles::GetLongPathName(dir.filePath(QStringLiteral("sub/../link.txt"))),
            QFileInfo(target).canonicalFilePath());
        QCOMPARE(TmtHelperFiles::MtGetShortPathName(target), target);
        QCOMPARE(TmtHelperFiles::GetShortFileName(target), QStringLiteral("t.txt"));
    }

    void foldersAndTypes()
    {
        QTemporaryDir dir;
        QDir d(dir.path());
        d.mkdir(QStringLiteral("a1"));
        d.mkdir(QStringLiteral("a2"));
        d.mkdir(QStringLiteral("b"));
        // Fits the mask a* but is a file, so it must not be listed; b is a folder that does not
        // fit.
        MakeFile(dir.filePath(QStringLiteral("a3")));
        // The entry put in beforehand must survive: the function adds to the list and does not
        // clear it.
        QStringList list { QStringLiteral("kept") };
        TmtHelperFiles::WideBuildFolderList(dir.path() + QStringLiteral("/a*"), list);
        // Sorted so that the test does not depend on the order in which folders are found.
        list.sort();
        QCOMPARE(list, (QStringList { QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("kept") }));

        const QStringList names { QStringLiteral("/x/a.PNG"), QStringLiteral("/x/b") };
        QVERIFY(TmtHelperFiles::FileNameListContainsType(names, QStringLiteral(".png")));
        QVERIFY(!TmtHelperFiles::FileNameListContainsType(names, QStringLiteral(".jpg")));
        // "/x/b" has no extension, and a lone dot must not match it.
        QVERIFY(!TmtHelperFiles::FileNameListContainsType(names, QStringLiteral(".")));
        QVERIFY(TmtHelperFiles::GetDriveList().contains(QStringLiteral("/")));
    }

    void versionOfOwnProgramOnly()
    {
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3.4"));
        QCOMPARE(
            TmtHelperFiles::GetVersion(QCoreApplication::applicationFilePath()), QStringLiteral("1.2.3.4"));
        // Any other program gives an empty string, as does an empty path.
        QCOMPARE(TmtHelperFiles::GetVersion(QStringLiteral("/bin/sh")), QString());
        QCOMPARE(TmtHelperFiles::GetVersion(QString()), QString());
        // The version is global to the application, so it is put back to empty for the tests that
        // follow.
        QCoreApplication::setApplicationVersion(QString());
    }

    void dialogFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("qt");
        QTest::newRow("one") << "Maps|*.vbrk"
                             << "Maps (*.vbrk)";
        // The mask in the text is replaced by the full list from the mask part, with blanks for
        // semicolons. Pairs are joined by ";;", and *.* becomes * because in Qt's filters *.*
        // would leave out names without a dot.
        QTest::newRow("masks named in the text") << "Text files (*.txt)|*.txt;*.text|All Files (*.*)|*.*"
                                                 << "Text files (*.txt *.text);;All Files (*)";
        QTest::newRow("empty") << ""
                               << "";
    }
    void dialogFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, qt);
        QCOMPARE(TmtHelperFiles::DialogFilterToQt(filter), qt);
    }

    void dialogsGoThroughTheUiService()
    {
        TmtScriptedUiService ui;
        // Declared after ui, so it is destroyed first and never outlives the service it points to.
        TmtUiServiceGuard guard(&ui);
        // One answer for two dialogs: the save dialog uses it up, and the open dialog then finds
        // none and counts as cancelled.
        ui.FileAnswers << QStringLiteral("/maps/new.vbrk");
        QCOMPARE(TmtHelperFiles::GetSaveAsFileName(
                     QStringLiteral("Maps|*.vbrk"), QStringLiteral("/maps/a.vbrk"), true),
            QStringLiteral("/maps/new.vbrk"));
        QCOMPARE(TmtHelperFiles::GetOpenDialogFileName(QStringLiteral("Maps|*.vbrk"), false),
            QString()); // cancelled
        // The cancelled dialog is recorded too, so both really went through the service.
        QCOMPARE(ui.FileDialogTitles.size(), 2);
    }

    void md5()
    {
        // The digest is upper-case hex text, 32 characters, not the 16 raw bytes.
        QCOMPARE(TmtHelperFiles::MD_5_Hash("abc"), QByteArray("900150983CD24FB0D6963F7D28E17F72"));
        // Empty input still has a digest and does not give an empty result.
        QCOMPARE(TmtHelperFiles::MD_5_Hash(""), QByteArray("D41D8CD98F00B204E9800998ECF8427E"));
    }

    void reachableThroughTheUtilityObject()
    {
        QVERIFY(mtHelper->IsValidFileName(QStringLiteral("a")));
        // Only equality is checked, so the extension's case must not matter while the index itself
        // stays open.
        QCOMPARE(mtHelper->GetSystemImageIdxByExt(QStringLiteral(".txt")),
            mtHelper->GetSystemImageIdxByExt(QStringLiteral(".TXT")));
        // This class has no cleanupTestCase, so the last slot releases the helper. Qt Test runs
        // slots in the order of declaration, and a test added below would run after the release.
        ReleaseMtHelper();
    }
};

BRC_TEST_MAIN(TestMyUtilsFiles)
#include "tst_MyUtilsFiles.moc"
