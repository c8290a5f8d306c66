/*
 * Checks the file helpers on plain path strings and on real files in temporary folders. The path
 * and name tests are mostly tables of inputs and expected results and cover Windows and Linux
 * forms on one machine. The others create files, links and locks, let a helper act on them and
 * look at what is left on disk. Failure cases matter as much as success here: old contents must
 * survive a failed save, and output variables have a defined value after a failed call.
 */
#include "../platform/FileSizeLimit.h"
#include "BrcTest.h"
#include "kz/KzFileUtils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A failed check in here ends this helper but not the calling test, which goes on without the
// file.
void Touch(const QString& path, const QByteArray& bytes = "x")
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestKzFileUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The relative form is written with backslashes and a leading dot or dots for Linux paths too,
    // so a stored link looks the same whichever system made it.
    void relativePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("relative");
        QTest::newRow("windows inside")
            << u"C:\\Maps\\docs\\a.txt"_qs << u"C:\\Maps\\"_qs << u".\\docs\\a.txt"_qs;
        QTest::newRow("windows up") << u"C:\\Other\\a.txt"_qs << u"C:\\Maps"_qs << u"..\\Other\\a.txt"_qs;
        // The base matches although its case differs, while the rest keeps the spelling of the
        // path: "Docs" stays "Docs".
        QTest::newRow("windows ignores case")
            << u"c:\\maps\\Docs\\a.txt"_qs << u"C:\\MAPS"_qs << u".\\Docs\\a.txt"_qs;
        QTest::newRow("linux inside")
            << u"/home/me/maps/docs/a.txt"_qs << u"/home/me/maps/"_qs << u".\\docs\\a.txt"_qs;
        // The common folder is /home/me. The base lies two levels below it in maps/sub, which
        // gives two steps up before x.
        QTest::newRow("linux two up")
            << u"/home/me/x/a.txt"_qs << u"/home/me/maps/sub"_qs << u"..\\..\\x\\a.txt"_qs;
        QTest::newRow("linux case matters") << u"/home/Me/a.txt"_qs << u"/home/me"_qs << u"..\\Me\\a.txt"_qs;
        QTest::newRow("non-ascii") << QString::fromUtf8("/home/me/Karten/\xc3\xbc\xe5\x9c\xb0.vbrk")
                                   << u"/home/me"_qs
                                   << QString::fromUtf8(".\\Karten\\\xc3\xbc\xe5\x9c\xb0.vbrk");
        QTest::newRow("unc") << u"\\\\srv\\share\\maps\\a.txt"_qs << u"\\\\SRV\\share"_qs
                             << u".\\maps\\a.txt"_qs;
    }
    void relativePaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, base);
        QFETCH(QString, relative);
        QCOMPARE(GetRelativePath(path, base), relative);
        QVERIFY(IsRelativeFilePath(relative));
        // Back to the absolute path, spelled with the base's names.
        const QString back = GetAbsolutePath(relative, base);
        QCOMPARE(GetRelativePath(back, base), relative);
        // Going back uses the base's spelling, so c:\maps can return as C:\MAPS. Windows paths are
        // therefore compared without case, and paths that start with a slash exactly.
        QCOMPARE(back.compare(path, path.startsWith(u'/') ? Qt::CaseSensitive : Qt::CaseInsensitive), 0);
    }

    void noRelativePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("base");
        QTest::newRow("other drive") << u"C:\\Maps\\docs\\a.txt"_qs << u"D:\\x"_qs;
        QTest::newRow("linux and drive") << u"/home/me/a.txt"_qs << u"C:\\Maps"_qs;
        QTest::newRow("relative path") << u"docs/a.txt"_qs << u"/home/me"_qs;
    }
    // Where no relative form exists, the path must come back unchanged instead of empty.
    void noRelativePath()
    {
        QFETCH(QString, path);
        QFETCH(QString, base);
        QCOMPARE(GetRelativePath(path, base), path);
    }

    void relativeToFileAndFolderItself()
    {
        // The base is a file here, so its folder /m is what counts and the result starts at docs.
        // The next line compares a folder with itself, where a closing slash makes no difference
        // and the result is a single dot.
        QCOMPARE(GetRelativePath(u"/m/docs/a.txt"_qs, u"/m/map.vbrk"_qs, true, false), u".\\docs\\a.txt"_qs);
        QCOMPARE(GetRelativePath(u"/m/docs"_qs, u"/m/docs/"_qs, false), u"."_qs);
    }

    void absolutePaths_data()
    {
        QTest::addColumn<QString>("rel");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("absolute");
        QTest::newRow("stored windows form on linux")
            << u".\\docs\\a.txt"_qs << u"/home/me/maps"_qs << u"/home/me/maps/docs/a.txt"_qs;
        QTest::newRow("dot dot") << u"..\\x\\.\\a.txt"_qs << u"/home/me/maps/"_qs << u"/home/me/x/a.txt"_qs;
        // The base has one level, so the first step up reaches the root and the other two are
        // dropped.
        QTest::newRow("never above the root") << u"..\\..\\..\\a.txt"_qs << u"/m"_qs << u"/a.txt"_qs;
        // The separators follow the base: a Windows base gives backslashes, a Linux base slashes.
        QTest::newRow("windows base")
            << u".\\docs\\a.txt"_qs << u"C:\\Maps\\"_qs << u"C:\\Maps\\docs\\a.txt"_qs;
        // The base is ignored for an absolute path, but the steps inside it are still resolved.
        QTest::newRow("absolute stays") << u"/srv/x/../a.txt"_qs << u"/home"_qs << u"/srv/a.txt"_qs;
    }
    void absolutePaths()
    {
        QFETCH(QString, rel);
        QFETCH(QString, base);
        QFETCH(QString, absolute);
        QCOMPARE(GetAbsolutePath(rel, base), absolute);
    }

    void nameParts()
    {
        // Only the last extension goes. In the next case the dot belongs to a folder name, so
        // nothing is removed.
        QCOMPARE(RemoveFileExt(u"/a.b/c.tar.gz"_qs), u"/a.b/c.tar"_qs);
        QCOMPARE(RemoveFileExt(u"/a.b/c"_qs), u"/a.b/c"_qs);
        QCOMPARE(ExtractFileNameOnlyNoExt(u"C:\\x\\Report.docx"_qs), u"Report"_qs);
        QCOMPARE(GetSiblingFilePath(u"/m/map.vbrk"_qs, u"map.bak"_qs), u"/m/map.bak"_qs);
        QVERIFY(ContainsDriveSpec(u"C:\\x"_qs));
        QVERIFY(!ContainsDriveSpec(u"/x"_qs));
        QVERIFY(!IsRelativeFilePath(u"C:\\x"_qs));
        QVERIFY(!IsRelativeFilePath(u"/x"_qs));
    }

    void makeValidFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("allowRepeat");
        QTest::addColumn<QString>("expected");
        QTest::newRow("replaced") << u"a:b*c"_qs << u"_"_qs << false << u"a_b_c"_qs;
        // Two bad characters in a row give one replacement unless repeating is allowed, as the
        // next row shows.
        QTest::newRow("no repeated replacement") << u"a:*b"_qs << u"_"_qs << false << u"a_b"_qs;
        QTest::newRow("repeated replacement") << u"a:*b"_qs << u"_"_qs << true << u"a__b"_qs;
        QTest::newRow("dropped") << u"a:*b"_qs << QString() << false << u"ab"_qs;
        QTest::newRow("controls and blanks") << u" \tx\ny/z "_qs << QString() << false << u"xyz"_qs;
        // Once the blanks are gone a single dot is left. That name means the folder itself, so the
        // result is empty.
        QTest::newRow("dot refused") << u" . "_qs << u"_"_qs << false << QString();
        QTest::newRow("dot dot refused") << u".."_qs << u"_"_qs << false << QString();
        // Dropping the colon turns this into two dots. The test for reserved names must therefore
        // come after the replacement, not before it.
        QTest::newRow("dot dot after removal") << u".:."_qs << QString() << false << QString();
        QTest::newRow("three dots allowed") << u"..."_qs << QString() << false << u"..."_qs;
        QTest::newRow("ascii cut at 255 bytes")
            << QString(300, u'a') << QString() << false << QString(255, u'a');
        // Each character takes 2 bytes in UTF-8, so 127 of them make 254 bytes and one more would
        // make 256, over the limit of 255.
        QTest::newRow("two-byte characters cut whole")
            << QString(300, QChar(0xE9)) << QString() << false << QString(127, QChar(0xE9));
        const QString emoji = QString::fromUtf8("\xf0\x9f\x97\xba"); // 4 bytes, 2 UTF-16 units
        // 63 characters of 4 bytes make 252 bytes and a 64th would make 256. The cut must also not
        // fall between the two UTF-16 units of a pair.
        QTest::newRow("surrogate pairs cut whole")
            << emoji.repeated(70) << QString() << false << emoji.repeated(63);
    }
    void makeValidFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, replacement);
        QFETCH(bool, allowRepeat);
        QFETCH(QString, expected);
        const QString r = MakeValidFileName(name, replacement, true, allowRepeat);
        QCOMPARE(r, expected);
        QVERIFY(r.toUtf8().size() <= 255);
    }

    void uniqueNames()
    {
        QTemporaryDir dir;
        const QString report = dir.filePath(u"report.txt"_qs);
        QString name = report;
        // False means that the name was free and has been left as it was.
        QVERIFY(!MakeUniqueFileName(name));
        QCOMPARE(name, report);
        Touch(report);
        Touch(dir.filePath(u"report02.txt"_qs));
        // The first number tried is 02 with two digits. That file exists as well, so the result is
        // report03.
        QVERIFY(MakeUniqueFileName(name));
        QCOMPARE(name, dir.filePath(u"report03.txt"_qs));
        QCOMPARE(GetUniqueFileName(report), dir.filePath(u"report03.txt"_qs));
        // A dangling symbolic link holds its name too.
        QVERIFY(QFile::link(dir.filePath(u"nowhere"_qs), dir.filePath(u"report03.txt"_qs)));
        QCOMPARE(GetUniqueFileName(report), dir.filePath(u"report04.txt"_qs));
        QVERIFY(GenerateTempName(true).startsWith(u"TEMP_"_qs));
    }

    void dialogFilterAndImages()
    {
        QCOMPARE(BuildFileDialogFilter(u"Maps"_qs, u"vbrk"_qs, false), u"Maps|*.vbrk"_qs);
        // The blank and the dot before the extension are removed, so the pattern does not become
        // "*..vbrk".
        QCOMPARE(
            BuildFileDialogFilter(u"Maps"_qs, u" .vbrk"_qs, true), u"Maps|*.vbrk|All Files (*.*)|*.*"_qs);
        // With a blank extension there is no filter at all, not even the entry for all files.
        QCOMPARE(BuildFileDialogFilter(u"Maps"_qs, u" "_qs, true), QString());
        QVERIFY(IsSupportedImageExt(u".PNG"_qs));
        QVERIFY(!IsSupportedImageExt(u".tif"_qs));
        QVERIFY(IsImageFile(u"/x/photo.JpEg"_qs));
        QString found;
        // The first match in list order wins, and a name that consists of nothing but an extension
        // counts. When nothing matches, the output is cleared, as checked below.
        QVERIFY(FindFirstImageFile({ u"readme.txt"_qs, u".JPG"_qs, u"b.png"_qs }, found));
        QCOMPARE(found, u".JPG"_qs);
        QVERIFY(!FindFirstImageFile({ u"readme.txt"_qs }, found));
        QVERIFY(found.isEmpty());
    }

    void fileFacts()
    {
        QTemporaryDir dir;
        const QString f = dir.filePath(u".hidden"_qs);
        Touch(f, "12345");
        QCOMPARE(GetFileSizeByName(f), 5);
        QCOMPARE(GetFileSizeByName(dir.filePath(u"none"_qs)), -1);
        QVERIFY(IsFileHidden(f));
        // A name with a leading dot is not enough; the file must exist to be reported as hidden.
        QVERIFY(!IsFileHidden(dir.filePath(u".none"_qs)));
        QVERIFY(IsExistingFile(f) && !IsExistingFolder(f));
        QVERIFY(IsExistingFolder(dir.path()) && !IsExistingFile(dir.path()));
        QCOMPARE(GetFileModifiedTimeEx(dir.filePath(u"none"_qs), true), 0.0);

        // A file stamped in the future reads as one minute before now.
        QFile file(f);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(3), QFileDevice::FileModificationTime));
        file.close();
        // Builds the current time the way TDateTime counts it: whole days since 30 December 1899
        // plus the fraction of the day, so noon adds 0.5.
        const double now = QDate(1899, 12, 30).daysTo(QDate::currentDate())
            + QTime::currentTime().msecsSinceStartOfDay() / 86400000.0;
        const double clamped = GetFileModifiedTimeEx(f, true);
        // The difference is in days, and times 86400 it is in seconds. It must be 60, give or take
        // 5 for the time that passes between the two readings.
        QVERIFY(qAbs((now - clamped) * 86400.0 - 60.0) < 5.0);
        // Without the clamp the stamp stays three days ahead; 2.9 leaves some room.
        QVERIFY(GetFileModifiedTimeEx(f, false) > now + 2.9);
    }

    void versions()
    {
        // The version is a setting of the whole process. Its three parts are filled up to four
        // with a zero, and once it is emptied below, asking for it raises.
        QCoreApplication::setApplicationVersion(u"1.2.3"_qs);
        QCOMPARE(GetFileVersionStr(), u"1.2.3.0"_qs);
        QVERIFY(GetAppVersionStr(false) == u" v1.2.3.0"_qs);
        QVERIFY(GetAppVersionStr(true).contains(QRegularExpression(u"^ v1\\.2\\.3\\.0 - \\d{8}-\\d{6}$"_qs)));
        QVERIFY_THROWS_EXCEPTION(Exception, GetFileVersionStr(BrcTest::DataPath(u"ini/utf8_bom.ini"_qs)));
        QCoreApplication::setApplicationVersion(QString());
        QVERIFY_THROWS_EXCEPTION(Exception, GetFileVersionStr());
    }

    void deleting()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(u"a"_qs), b = dir.filePath(u"b"_qs);
        Touch(a);
        Touch(b);
        // The missing file is not counted and does not stop the loop: b after it is still deleted,
        // which makes 2.
        QCOMPARE(DeleteFilesInList({ a, dir.filePath(u"none"_qs), b }), 2);
        QVERIFY(!TryDeleteFile(dir.path()));

        // A link to a folder goes, the folder it points to stays whole.
        const QString target = dir.filePath(u"target"_qs);
        QVERIFY(QDir().mkpath(target + u"/sub"_qs));
        Touch(target + u"/sub/keep.txt"_qs);
        const QString link = dir.filePath(u"link"_qs);
        QVERIFY(QFile::link(target, link));
        QVERIFY(ShellDeleteFile(link, false));
        QVERIFY(!PathExists(link));
        QVERIFY(IsExistingFile(target + u"/sub/keep.txt"_qs));
        QVERIFY(ShellDeleteFile(target, false));
        QVERIFY(!PathExists(target));
        QString err;
        // Deleting something that is already gone counts as a failure and fills the error text.
        QVERIFY(!ShellDeleteFile(target, false, true, &err));
        QVERIFY(!err.isEmpty());

        const QString later = dir.filePath(u"later"_qs);
        Touch(later);
        AddFileToDeleteAtShutdown(later);
        // Registering the same file twice must do no harm. Nothing is deleted until the registered
        // files are processed below.
        AddFileToDeleteAtShutdown(later);
        QVERIFY(PathExists(later));
        DeleteFilesRegisteredForShutdown();
        QVERIFY(!PathExists(later));
    }

    void forceDirectories()
    {
        QTemporaryDir dir;
        ForceDirectoriesOrRaise(dir.filePath(u"x/y/z"_qs));
        QVERIFY(IsExistingFolder(dir.filePath(u"x/y/z"_qs)));
        Touch(dir.filePath(u"file"_qs));
        try {
            // A regular file stands where a folder is needed, so the creation must fail. The
            // message has to end with the full path that was asked for.
            ForceDirectoriesOrRaise(dir.filePath(u"file/sub"_qs));
            QFAIL("no exception");
        } catch (const Exception& e) {
            QVERIFY(e.Message().endsWith(u" :"_qs + dir.filePath(u"file/sub"_qs)));
        }
    }

    void waitForLockedFile()
    {
        QTemporaryDir dir;
        const QString f = dir.filePath(u"locked.docx"_qs);
        Touch(f);
        QVERIFY(WaitForFileAccess(f, 100, 10));
        QVERIFY(!WaitForExistingFileAccess(dir.filePath(u"none"_qs), 0, 10)); // at once, no endless wait
        {
            // A flock lock belongs to the open file description, not to the process. The helper's
            // own open of the file therefore conflicts with this one, even inside the same
            // process, and closing the descriptor frees the lock.
            const int fd = ::open(QFile::encodeName(f).constData(), O_RDONLY);
            QVERIFY(fd >= 0);
            QCOMPARE(::flock(fd, LOCK_EX), 0);
            QElapsedTimer t;
            t.start();
            QVERIFY(!WaitForFileAccess(f, 150, 10));
            QVERIFY(t.elapsed() >= 150);
            ::close(fd);
        }
        QVERIFY(WaitForExistingFileAccess(f, 100, 10));

        // Held by another process.
        const QString flock = QStandardPaths::findExecutable(u"flock"_qs);
        // The checks above have already run at this point; only the part with a second process is
        // left out.
        if (flock.isEmpty())
            QSKIP("the flock program is not installed");
        QProcess holder;
        // --no-fork: the lock holder is the process we start, so killing it frees the file.
        holder.start(
            flock, { u"--no-fork"_qs, u"-x"_qs, f, u"sh"_qs, u"-c"_qs, u"echo locked; exec sleep 20"_qs });
        // The shell prints its line after flock has taken the lock, so waiting for that output
        // makes sure the file is held before it is probed.
        QVERIFY(holder.waitForReadyRead(5000));
        QVERIFY(!WaitForFileAccess(f, 100, 10));
        holder.kill();
        holder.waitForFinished(5000);
        QVERIFY(WaitForFileAccess(f, 2000, 10));
    }

    void loadAndRetrySave()
    {
        QTemporaryDir dir;
        const QString f = dir.filePath(u"export.docx"_qs);
        QVERIFY(RetrySaveMemoryStreamToFile("old content", f, 3, 1));
        // The old bytes show that loading replaces the array and does not append to it. The failed
        // load further down must leave the contents alone.
        QByteArray loaded = "stale";
        LoadMemoryStreamFromFile(loaded, f);
        QCOMPARE(loaded, QByteArray("old content"));
        QVERIFY_THROWS_EXCEPTION(EFCreateError, LoadMemoryStreamFromFile(loaded, dir.filePath(u"none"_qs)));
        QCOMPARE(loaded, QByteArray("old content"));
    }

    void failedRetrySaveLeavesOldFileIntact()
    {
        QTemporaryDir dir;
        const QString f = dir.filePath(u"export.docx"_qs);
        Touch(f, "old content");
        // 64 KiB is far above the limit of 4096 bytes set below, so the write has to fail partway.
        const QByteArray big(64 * 1024, 'n');
        try {
            // The limit object lives inside the try block and is destroyed before the handler
            // runs, so the checks afterwards are made without it.
            TFileSizeLimit full(4096);
            RetrySaveMemoryStreamToFile(big, f, 3, 1);
            QFAIL("no exception");
        } catch (const EWriteError& e) {
            // The same failure three times: recorded once, then the last one's message.
            QVERIFY2(
                e.Message().startsWith(u"1: EWriteError: Cannot write file"_qs), qPrintable(e.Message()));
            QCOMPARE(e.Message().count(u"EWriteError"_qs), 1);
        }
        QCOMPARE(ReadAll(f), QByteArray("old content"));
        // Hidden files are listed too, so a temporary file left behind by one of the failed
        // attempts would show up here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"export.docx"_qs });

        // With the folder missing the file cannot be created at all, which raises another
        // exception type than a failed write.
        QVERIFY_THROWS_EXCEPTION(
            EFCreateError, RetrySaveMemoryStreamToFile("x", dir.filePath(u"no/folder/x.bin"_qs), 1, 0));
    }
};

BRC_TEST_MAIN(TestKzFileUtils)
#include "tst_KzFileUtils.moc"
