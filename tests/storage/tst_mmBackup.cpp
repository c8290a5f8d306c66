/*
 * Backs up a small map file into zip archives in a temporary folder and reads the archives back
 * through libzip, independently of the code under test. Each backup is described by a
 * TBackupParams, which also carries the error code and message back to the caller. Successful runs
 * are checked entry by entry, while failing ones must leave the archive's bytes and the folder's
 * listing as they were. The last tests run backups from several threads at once and in the
 * background, where the result arrives through the event loop.
 */
#include "../platform/FileSizeLimit.h"
#include "BrcTest.h"

#include "kz/KzDateTimeUtilsU.h"
#include "storage/backup/mmBackupU.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace {
// Holds copies, since the names and comments libzip returns belong to the open archive and end
// with it.
struct TEntry {
    QString Name;
    QString Comment;
    QByteArray Data;
};

// Every entry of the archive through libzip; empty when it does not open.
QList<TEntry> Entries(const QString& aZip)
{
    QList<TEntry> out;
    int err = 0;
    // ZIP_CHECKCONS adds consistency checks on opening, so a malformed archive gives an empty list
    // and the callers' count checks fail.
    zip_t* za = zip_open(QFile::encodeName(aZip).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!za)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        TEntry e;
        e.Name = QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), 0));
        zip_uint32_t len = 0;
        const char* c = zip_file_get_comment(za, zip_uint64_t(i), &len, 0);
        // The length is passed along because the comment need not end in a zero byte. An entry
        // without a comment has length 0 and gives an empty string.
        e.Comment = QString::fromUtf8(c, int(len));
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
        // The stat size is the uncompressed one, so the buffer must have it before zip_fread fills
        // it.
        e.Data.resize(qsizetype(st.size));
        zip_fread(f, e.Data.data(), st.size);
        zip_fclose(f);
        out.append(e);
    }
    zip_close(za);
    return out;
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray ReadAll(const QString& aFile)
{
    QFile f(aFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed QVERIFY here marks the test as failed but returns only from this helper, and the
// calling test goes on. The data is flushed when f is destroyed, so it can be read on return.
void WriteAll(const QString& aFile, const QByteArray& aData)
{
    QFile f(aFile);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(aData);
}
}

class TestmmBackup : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString Path(const QString& aName) const { return FDir.filePath(aName); }

    TBackupParams Params(const QString& aZip, const QString& aEntry, const QString& aRemarks)
    {
        TBackupParams p;
        p.BackupTarget = aZip;
        p.FileNameInZip = aEntry;
        p.MindMapFile = Path(QStringLiteral("plan.vbrk"));
        p.Remarks = aRemarks;
        return p;
    }

private Q_SLOTS:
    // Runs before every test and every data row, which matters because some of them overwrite
    // plan.vbrk with other bytes.
    void init() { WriteAll(Path(QStringLiteral("plan.vbrk")), QByteArray("map bytes v1")); }

    void names_data()
    {
        QTest::addColumn<QString>("mapFile");
        QTest::addColumn<QString>("target");
        QTest::newRow("with folder") << u"/home/me/maps/plan.vbrk"_qs << u"/home/me/maps/plan-backup.zip"_qs;
        // Only the last suffix is taken off, so the dot inside the name stays.
        QTest::newRow("dots in name") << u"/m/a.b.vbrk"_qs << u"/m/a.b-backup.zip"_qs;
        QTest::newRow("never saved") << QString() << u"-backup.zip"_qs;
    }
    void names()
    {
        QFETCH(QString, mapFile);
        QFETCH(QString, target);
        QCOMPARE(TZipBackupMgr::DefaultTargetFor(mapFile), target);
        // The 500 milliseconds are cut off, not rounded up to 46 seconds.
        QCOMPARE(TZipBackupMgr::GenerateTimeStampedFileName(EncodeDateTime(2024, 1, 27, 15, 30, 45, 500)),
            u"2024-01-27_153045"_qs);
    }

    void firstBackupThenSecond()
    {
        const QString zipName = Path(QStringLiteral("first.zip"));
        // The tab and the ü show that a remark is kept unchanged, as UTF-8, in the entry's
        // comment.
        TBackupParams p
            = Params(zipName, QStringLiteral("2024-01-27_153045.vbrk"), QStringLiteral("before trip\tü"));
        QVERIFY(TZipBackupMgr(zipName).BackupMindMap(&p));
        QCOMPARE(p.ErrorCode, 0);
        QList<TEntry> e = Entries(zipName);
        QCOMPARE(e.size(), 2);
        QCOMPARE(e[0].Name, u"_Readme.txt"_qs);
        QCOMPARE(QString::fromUtf8(e[0].Data),
            u"This zip archive contains backups of Brindlecove file: "_qs + p.MindMapFile);
        QCOMPARE(e[1].Name, u"2024-01-27_153045.vbrk"_qs);
        QCOMPARE(e[1].Comment, u"before trip\tü"_qs);
        QCOMPARE(e[1].Data, QByteArray("map bytes v1"));

        WriteAll(p.MindMapFile, QByteArray("map bytes v2"));
        TBackupParams q = Params(zipName, QStringLiteral("2024-01-27_160000.vbrk"), QString());
        QVERIFY(TZipBackupMgr(zipName).BackupMindMap(&q));
        e = Entries(zipName);
        QCOMPARE(e.size(), 3);
        QCOMPARE(e[0].Name, u"_Readme.txt"_qs);
        // The first entry keeps the old bytes although the same map file has been rewritten since.
        QCOMPARE(e[1].Data, QByteArray("map bytes v1"));
        QCOMPARE(e[2].Name, u"2024-01-27_160000.vbrk"_qs);
        QCOMPARE(e[2].Comment, QString());
        QCOMPARE(e[2].Data, QByteArray("map bytes v2"));
        // The lock file beside the archive must be gone once the backup is done.
        QVERIFY(!QFile::exists(zipName + QStringLiteral(".lock")));
    }

    void zeroByteTargetIsReplaced()
    {
        const QString zipName = Path(QStringLiteral("empty.zip"));
        WriteAll(zipName, QByteArray());
        TBackupParams p = Params(zipName, QStringLiteral("a.vbrk"), QString());
        QVERIFY(TZipBackupMgr(zipName).BackupMindMap(&p));
        const QList<TEntry> e = Entries(zipName);
        QCOMPARE(e.size(), 2);
        QCOMPARE(e[0].Name, u"_Readme.txt"_qs);
    }

    // The archive's name may come from a map file of someone else's: a link
    // there is refused, and the file it leads to stays byte for byte.
    void anArchiveNameThatIsALinkIsRefused()
    {
        // The link gets a folder of its own, so the listing at the end shows anything left behind.
        const QString sub = Path(QStringLiteral("linked"));
        QVERIFY(QDir().mkpath(sub));
        const QString mine = Path(QStringLiteral("photos.zip"));
        {
            TBackupParams first = Params(mine, QStringLiteral("holiday.vbrk"), QString());
            QVERIFY(TZipBackupMgr(mine).BackupMindMap(&first));
        }
        const QByteArray before = ReadAll(mine);
        const QString zipName = sub + QStringLiteral("/plan-backup.zip");
        // QFile::link takes the existing file first and the name of the link second.
        QVERIFY(QFile::link(mine, zipName));
        TBackupParams p = Params(zipName, QStringLiteral("two.vbrk"), QString());
        QVERIFY(!TZipBackupMgr(zipName).BackupMindMap(&p));
        QVERIFY(p.ErrorCode != 0);
        QCOMPARE(p.ErrorMsg,
            QStringLiteral(
                "Cannot save the backup archive %1: it is a symbolic link to %2, which this program "
                "did not make. Nothing was written, and the file it leads to is as it was. Remove the "
                "link, or put the file itself in its place.")
                .arg(zipName, mine));
        QCOMPARE(ReadAll(mine), before);
        QVERIFY(QFileInfo(zipName).isSymLink());
        QCOMPARE(QDir(sub).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList { u"plan-backup.zip"_qs });
    }

    // A failed backup reports its cause and leaves the archive byte for byte.
    void failureLeavesArchive_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("target is no zip") << u"garbage"_qs;
        QTest::newRow("map file missing") << u"nomap"_qs;
        QTest::newRow("folder not writable") << u"readonly"_qs;
        QTest::newRow("disk full while writing") << u"full"_qs;
    }
    void failureLeavesArchive()
    {
        QFETCH(QString, how);
        const QString sub = Path(how);
        QVERIFY(QDir().mkpath(sub));
        const QString zipName = sub + QStringLiteral("/b.zip");
        if (how == u"garbage"_qs) {
            WriteAll(zipName, QByteArray("this is not an archive"));
        } else {
            TBackupParams p = Params(zipName, QStringLiteral("one.vbrk"), QStringLiteral("one"));
            QVERIFY(TZipBackupMgr(zipName).BackupMindMap(&p));
        }
        const QByteArray before = ReadAll(zipName);
        TBackupParams p = Params(zipName, QStringLiteral("two.vbrk"), QStringLiteral("two"));
        if (how == u"nomap"_qs)
            p.MindMapFile = Path(QStringLiteral("missing.vbrk"));
        if (how == u"readonly"_qs) {
            // Root is not held back by folder permissions. The skip comes before they are changed,
            // so nothing has to be put back.
            if (::geteuid() == 0)
                QSKIP("root writes into read-only folders");
            QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        std::unique_ptr<TFileSizeLimit> limit;
        if (how == u"full"_qs) {
            // A map that does not compress: the new archive outgrows the limit.
            QByteArray noise(200000, 0);
            // The fixed seed gives the same noise on each run.
            QRandomGenerator rng(7);
            for (char& c : noise)
                c = char(rng.generate());
            // Written before the limit is set, so that only the backup itself meets it.
            WriteAll(p.MindMapFile, noise);
            // Leaves 100000 bytes beyond the old archive, too few for 200000 bytes of noise that
            // do not compress.
            limit = std::make_unique<TFileSizeLimit>(rlim_t(before.size() + 100000));
        }
        const bool ok = TZipBackupMgr(zipName).BackupMindMap(&p);
        // The limit and the permissions are put back before the first check, because a failing
        // QVERIFY returns at once and would leave them in force for later tests and for removing
        // the folder.
        limit.reset();
        QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(!ok);
        QVERIFY(p.ErrorCode != 0);
        QVERIFY(!p.ErrorMsg.isEmpty());
        QCOMPARE(ReadAll(zipName), before);
        // No lock or temporary file may stay beside the archive.
        QCOMPARE(QDir(sub).entryList(QDir::Files | QDir::Hidden), QStringList { u"b.zip"_qs });
    }

    // Backups started together into one archive (even with one entry name,
    // as two backups in the same second have) all land.
    void concurrentBackupsAllLand()
    {
        const QString zipName = Path(QStringLiteral("busy.zip"));
        constexpr int N = 6;
        QAtomicInt okCount = 0;
        std::vector<std::thread> threads;
        for (int i = 0; i < N; ++i)
            threads.emplace_back([&, i]() {
                // The thread has its own copy of i, as the loop changes it; the rest is used by
                // reference and outlives the threads, which are joined below.
                TBackupParams p
                    = Params(zipName, QStringLiteral("2024-01-27_153045.vbrk"), QString::number(i));
                if (TZipBackupMgr(zipName).BackupMindMap(&p))
                    okCount.fetchAndAddRelaxed(1);
            });
        for (std::thread& t : threads)
            t.join();
        QCOMPARE(okCount.loadRelaxed(), N);
        const QList<TEntry> e = Entries(zipName);
        // Six backups and one shared readme make 7 entries.
        QCOMPARE(e.size(), N + 1);
        QStringList names, comments;
        for (const TEntry& x : e) {
            names << x.Name;
            if (x.Name != u"_Readme.txt"_qs)
                comments << x.Comment;
        }
        QCOMPARE(names.count(u"_Readme.txt"_qs), 1);
        QVERIFY(names.contains(u"2024-01-27_153045.vbrk"_qs));
        // A name already taken gets a number before its suffix.
        QVERIFY(names.contains(u"2024-01-27_153045-2.vbrk"_qs));
        // removeDuplicates returns how many names it removed, so 0 means that all entry names
        // differ.
        QCOMPARE(names.removeDuplicates(), 0);
        // The threads finish in no fixed order, so the remarks are sorted before comparing.
        comments.sort();
        QCOMPARE(comments, (QStringList { u"0"_qs, u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs }));
    }

    // The result comes back on the GUI thread through the event loop.
    void backgroundRunReportsOnGuiThread()
    {
        const QString zipName = Path(QStringLiteral("bg.zip"));
        for (const bool good : { true, false }) {
            auto p = std::make_unique<TBackupParams>(Params(zipName, QStringLiteral("bg.vbrk"), QString()));
            if (!good)
                p->MindMapFile = Path(QStringLiteral("missing.vbrk"));
            // Starts as the opposite of what is expected, so the check holds only if the callback
            // sets it.
            bool called = false, result = !good;
            QThread* thread = nullptr;
            int code = 0;
            RunBackupInBackground(std::move(p), [&](const TBackupParams& aP, bool aOk) {
                called = true;
                result = aOk;
                code = aP.ErrorCode;
                thread = QThread::currentThread();
            });
            // The callback may not run inside the call: it needs the event loop, which QTRY_VERIFY
            // turns until called is set. That wait also keeps the locals it refers to alive.
            QVERIFY(!called);
            QTRY_VERIFY(called);
            QCOMPARE(result, good);
            QCOMPARE(code == 0, good);
            QCOMPARE(thread, QThread::currentThread());
        }
    }
};

BRC_TEST_MAIN(TestmmBackup)
#include "tst_mmBackup.moc"
