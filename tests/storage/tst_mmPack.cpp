/*
 * Packs mind maps with their linked files into zip archives and examines the result with
 * TmmZipReader, libzip and, where installed, the unzip program. The usual path is LinkedMap(),
 * then MmCollectPackFiles(), which lists the linked files and shortens their links inside the map,
 * then MmPackMindMap(), which writes the archive. Most tests share the temporary folder FDir, so
 * files of one test remain for the next and targets have different names. The concurrency test has
 * a folder of its own and starts this same program again as two child processes, which enter
 * through TestmmPackEarlyMain().
 */
#include "BrcTest.h"

#include "mmWriterChild.h"

#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmHyperlinkU.h"
#include "storage/backup/mmPackU.h"
#include "storage/mmXmlStorerU.h"
#include "storage/mmZipArchiveU.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <zip.h>

namespace {
void WritePackFile(const QString& aFile, const QByteArray& aData)
{
    // The data reaches the disk when f goes out of scope, so a caller can read the file as soon as
    // this returns.
    QFile f(aFile);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(aData);
}

// A file that cannot be opened reads as empty, so comparing with non-empty contents also proves
// that the file exists.
QByteArray ReadPackFile(const QString& aFile)
{
    QFile f(aFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList LinksOf(TMindMap* aMap)
{
    QStringList out;
    // The links come out in topic order, the root's before those of its subtopic, and the tests
    // compare them by position. A topic may have no list at all, hence the null check below.
    const auto topics = aMap->GetTopicList(0, false, true, true, false, false, false);
    for (qsizetype i = 0; i < topics->Count(); ++i)
        if (TmmHyperlinkList* l = topics->Items(i)->GetHyperlinkList())
            for (int k = 0; k < l->Count(); ++k)
                out << l->Items(k)->Url();
    return out;
}

// Runs unzip with a password on aZip into aDir; true when it extracted.
bool Unzip(const QString& aZip, const QString& aPassword, const QString& aDir)
{
    QProcess p;
    // A question read from standard input meets end of file at once instead of waiting for an
    // answer. The -o option spares the question about overwriting.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral("unzip"),
        { QStringLiteral("-o"), QStringLiteral("-P"), aPassword, aZip, QStringLiteral("-d"), aDir });
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
}

class TestmmPack : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString Path(const QString& aName) const { return FDir.filePath(aName); }

    // A saved map "/maps/plan.vbrk" whose topics link to: an absolute file, a
    // file relative to the map, a missing file, a web address and a folder.
    std::unique_ptr<TMindMap> LinkedMap()
    {
        // Only the folders and the two linked files are created on disk. The map itself gets a
        // file name but is not written, which is why packPlainKeepsUncheckedOut() can expect no
        // files in "maps".
        QDir().mkpath(Path(QStringLiteral("maps/docs")));
        QDir().mkpath(Path(QStringLiteral("other")));
        WritePackFile(Path(QStringLiteral("other/budget.xlsx")), QByteArray("budget"));
        WritePackFile(Path(QStringLiteral("maps/docs/notes.txt")), QByteArray("notes"));
        auto map = std::make_unique<TMindMap>(true, true);
        TmtUpdateScope scope(map.get());
        TmmTopic* root = map->AddRootTopic();
        root->SetShapeText(QStringLiteral("Plan: Q1/Q2"));
        root->AddHyperlink(Path(QStringLiteral("other/budget.xlsx")), QStringLiteral("Budget"), false);
        auto* a = new TmmTopic(map.get());
        root->InsertSubTopicBefore(a, nullptr);
        a->SetShapeText(QStringLiteral("A"));
        // A relative link with a backslash: it has to be found as maps/docs/notes.txt next to the
        // map's file name.
        a->AddHyperlink(QStringLiteral("docs\\notes.txt"), QString(), false);
        a->AddHyperlink(Path(QStringLiteral("gone.pdf")), QString(), false);
        a->AddHyperlink(QStringLiteral("https://example.org/x.txt"), QString(), false);
        a->AddHyperlink(Path(QStringLiteral("other")), QString(), false);
        map->SetFileName(Path(QStringLiteral("maps/plan.vbrk")));
        return map;
    }

private Q_SLOTS:
    void proposedName_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("name");
        // Each invalid character becomes a space, so the colon plus the space after it leave two
        // spaces in "Plan  Q1 Q2".
        QTest::newRow("invalid characters") << u"Plan: Q1/Q2"_qs << u"Plan  Q1 Q2.zip"_qs;
        // The line break, two characters long, becomes a single space, and the outer spaces go.
        QTest::newRow("line break") << u" Goals\r\n2025 "_qs << u"Goals 2025.zip"_qs;
        // Nothing usable is left of the text, and the name is then the bare extension.
        QTest::newRow("all invalid") << u"<>"_qs << u".zip"_qs;
    }
    void proposedName()
    {
        QFETCH(QString, root);
        QFETCH(QString, name);
        QCOMPARE(MmProposedPackName(root), name);
    }

    void collectRewritesExistingFilesOnly()
    {
        auto map = LinkedMap();
        const QList<TmmPackFile> files = MmCollectPackFiles(map.get(), map->GetFileName());
        // Of the five links only two lead to existing files. The folder "other" exists too, but a
        // folder is not collected.
        QCOMPARE(files.size(), 2);
        QCOMPARE(files[0].Path, QFileInfo(Path(QStringLiteral("other/budget.xlsx"))).absoluteFilePath());
        QCOMPARE(files[1].Path, QFileInfo(Path(QStringLiteral("maps/docs/notes.txt"))).absoluteFilePath());
        QVERIFY(files[0].Checked && files[1].Checked);
        // Collecting changes the map in place: the two collected links become bare names and the
        // other three keep their text. Collecting must therefore come before packing.
        QCOMPARE(LinksOf(map.get()),
            (QStringList { u"budget.xlsx"_qs, u"notes.txt"_qs, Path(QStringLiteral("gone.pdf")),
                u"https://example.org/x.txt"_qs, Path(QStringLiteral("other")) }));
    }

    void packPlainKeepsUncheckedOut()
    {
        auto map = LinkedMap();
        const QString mapFile = map->GetFileName();
        QList<TmmPackFile> files = MmCollectPackFiles(map.get(), mapFile);
        // Unchecking drops notes.txt from the archive, but its link was already shortened by the
        // collecting, so the packed map still says "notes.txt".
        files[1].Checked = false;
        TmmPackOptions o;
        o.TargetFile = Path(QStringLiteral("plain.zip"));
        o.Comment = QStringLiteral("For Ann ü");
        MmPackMindMap(map.get(), mapFile, files, o);

        TmmZipReader r;
        r.OpenFile(o.TargetFile);
        // Entry 0 is the map and the checked files follow in list order, so index 1 is budget.xlsx
        // here and in packWithPassword().
        QCOMPARE(r.Count(), 2);
        QCOMPARE(r.EntryName(0), u"plan.vbrk"_qs);
        QCOMPARE(r.EntryName(1), u"budget.xlsx"_qs);
        QVERIFY(!r.HasEncryptedEntries());
        QCOMPARE(r.Extract(1), QByteArray("budget"));
        int err = 0;
        zip_t* za = zip_open(QFile::encodeName(o.TargetFile).constData(), ZIP_RDONLY, &err);
        QVERIFY(za);
        int len = 0;
        // The comment's length comes separately in len, and the text belongs to the archive, so it
        // is copied into a QString before zip_close(). The "ü" shows whether it was stored as
        // UTF-8.
        const char* c = zip_get_archive_comment(za, &len, 0);
        QCOMPARE(QString::fromUtf8(c, len), o.Comment);
        zip_close(za);

        // The packed map names its linked files by their bare names.
        const QString out = Path(QStringLiteral("plain-map.vbrk"));
        WritePackFile(out, r.Extract(0));
        std::unique_ptr<TMindMap> back = TmmXmlStorer().LoadFromFile(out, QString());
        QVERIFY(back);
        // The first two links are the root's and the first one of topic A, the two that collecting
        // rewrote.
        QCOMPARE(LinksOf(back.get()).mid(0, 2), (QStringList { u"budget.xlsx"_qs, u"notes.txt"_qs }));
        // Linked files are read, never written; no temporary file is left.
        QCOMPARE(ReadPackFile(Path(QStringLiteral("other/budget.xlsx"))), QByteArray("budget"));
        QCOMPARE(QDir(Path(QStringLiteral("maps"))).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(QDir(FDir.path()).entryList({ u"*.~temp*"_qs }, QDir::Files | QDir::Hidden), QStringList());
    }

    // The person packs onto a name that is a link of theirs: as a map save,
    // the file at the end of the link gets the archive and the link stays.
    void packThroughThePersonsLink()
    {
        auto map = LinkedMap();
        const QString mapFile = map->GetFileName();
        QVERIFY(QDir(FDir.path()).mkpath(QStringLiteral("synced")));
        const QString real = Path(QStringLiteral("synced/plan.zip"));
        // The link needs an existing file with other contents behind it, so that the archive read
        // from there later can only come from this pack.
        WritePackFile(real, "last week's archive");
        TmmPackOptions o;
        o.TargetFile = Path(QStringLiteral("linked.zip"));
        QVERIFY(QFile::link(real, o.TargetFile));
        MmPackMindMap(map.get(), mapFile, MmCollectPackFiles(map.get(), mapFile), o);
        // A pack that put a new file in place of the target name would leave an ordinary file here
        // and the old contents in "synced".
        QVERIFY(QFileInfo(o.TargetFile).isSymLink());
        TmmZipReader r;
        r.OpenFile(real);
        QCOMPARE(r.EntryName(0), u"plan.vbrk"_qs);
        QCOMPARE(QDir(Path(QStringLiteral("synced"))).entryList(QDir::Files | QDir::Hidden),
            QStringList { u"plan.zip"_qs });
    }

    // What a password reads of an entry: its contents, or "<refused>" when
    // the open or the read fails. The traditional method checks a password
    // against one byte of the entry's header, so about one wrong password in
    // 256 gets past the open; what it then reads fails the CRC check.
    static QByteArray ReadEntryWith(zip_t* aZip, zip_uint64_t aIndex, const char* aPassword)
    {
        zip_file_t* f = zip_fopen_index_encrypted(aZip, aIndex, 0, aPassword);
        if (!f)
            return QByteArrayLiteral("<refused>");
        QByteArray all;
        char buf[4096];
        zip_int64_t n = 0;
        // The entry is read to its end because the CRC can be judged only after the last byte.
        // zip_fread() gives 0 at the end and a negative value on failure, and n keeps that value
        // for the return, where bytes read before a failure are dropped.
        while ((n = zip_fread(f, buf, sizeof buf)) > 0)
            all.append(buf, qsizetype(n));
        zip_fclose(f);
        return n < 0 ? QByteArrayLiteral("<refused>") : all;
    }

    void packWithPassword_data()
    {
        QTest::addColumn<bool>("traditional");
        QTest::newRow("AES-256") << false;
        QTest::newRow("traditional") << true;
    }
    void packWithPassword()
    {
        QFETCH(bool, traditional);
        auto map = LinkedMap();
        const QList<TmmPackFile> files = MmCollectPackFiles(map.get(), map->GetFileName());
        TmmPackOptions o;
        o.TargetFile = Path(traditional ? QStringLiteral("trad.zip") : QStringLiteral("aes.zip"));
        o.Password = QStringLiteral("s3cret");
        o.TraditionalEncryption = traditional;
        MmPackMindMap(map.get(), map->GetFileName(), files, o);

        int err = 0;
        zip_t* za = zip_open(QFile::encodeName(o.TargetFile).constData(), ZIP_RDONLY, &err);
        QVERIFY(za);
        zip_stat_t st;
        QCOMPARE(zip_stat_index(za, 1, 0, &st), 0);
        // Looks at the method recorded for the entry itself, since a successful read with the
        // password would not tell the two methods apart.
        QCOMPARE(int(st.encryption_method), traditional ? int(ZIP_EM_TRAD_PKWARE) : int(ZIP_EM_AES_256));
        // All three attempts are finished and the archive closed before their results are checked,
        // because a failing QVERIFY or QCOMPARE leaves the function at once.
        const bool openedWithout = zip_fopen_index(za, 1, 0) != nullptr;
        const QByteArray rightRead = ReadEntryWith(za, 1, "s3cret");
        const QByteArray wrongRead = ReadEntryWith(za, 1, "wrong");
        zip_close(za);
        QVERIFY(!openedWithout);
        QCOMPARE(rightRead, QByteArray("budget"));
        // Compares with the real contents and not with "<refused>", so the test needs only that a
        // wrong password does not yield the file.
        QVERIFY(wrongRead != QByteArray("budget"));

        // The checks through libzip are done by now, so a skip loses only the cross-check with
        // another program.
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
            QSKIP("unzip is not installed");
        // Gives "out-0" for AES and "out-1" for the traditional method, so neither row sees files
        // extracted by the other.
        const QString outDir = Path(QStringLiteral("out-") + QString::number(traditional));
        QVERIFY(!Unzip(o.TargetFile, QStringLiteral("wrong"), outDir));
        // A failed extraction may still leave a file behind; that is accepted as long as it does
        // not hold the real contents.
        QVERIFY(!QFile::exists(outDir + QStringLiteral("/budget.xlsx"))
            || ReadPackFile(outDir + QStringLiteral("/budget.xlsx")) != QByteArray("budget"));
        // Info-ZIP's unzip reads the traditional method only.
        if (traditional) {
            QVERIFY(Unzip(o.TargetFile, QStringLiteral("s3cret"), outDir));
            QCOMPARE(ReadPackFile(outDir + QStringLiteral("/budget.xlsx")), QByteArray("budget"));
        }
    }

    // Two packs into one archive at once, by two processes, many times: the
    // archive is always the whole one of a pack that reported success, a link
    // to it stays a link, and nothing else is left beside it.
    void concurrentPacksIntoOneArchive()
    {
        // A folder apart from FDir, because the listings at the end of each round must find
        // exactly one file.
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("real")));
        const QString real = dir.filePath(QStringLiteral("real/archive.zip"));
        const QString link = dir.filePath(QStringLiteral("link.zip"));
        // The link's target is relative and so counts from the link's own folder, not from the
        // working directory of a process.
        QVERIFY(QFile::link(QStringLiteral("real/archive.zip"), link));
        TWriterChildren packs(QCoreApplication::applicationFilePath(),
            { BrcTest::SelfArguments() + QStringList { u"--pack-child"_qs, link },
                BrcTest::SelfArguments() + QStringList { u"--pack-child"_qs, link } });
        for (int round = 0; round < 20; ++round) {
            const QString n = QString::number(round);
            // The round number is part of both texts, so an archive left from round 3 cannot pass
            // for one of round 4.
            const QStringList packed = packs.Round({ u"A"_qs + n + u" 0"_qs, u"B"_qs + n + u" 0"_qs });
            QVERIFY(packs.AllRunning());
            // One of the two packs may fail in a round, but not both.
            QVERIFY(!packed.isEmpty());
            QVERIFY(QFileInfo(link).isSymLink());
            TmmZipReader r;
            r.OpenFile(real);
            QCOMPARE(r.Count(), 1);
            const QString copy = dir.filePath(QStringLiteral("copy.vbrk"));
            WriteAll(copy, r.Extract(0));
            // An archive mixed from two packs or cut short would fail at the latest here, when the
            // extracted map is loaded.
            std::unique_ptr<TMindMap> back = TmmXmlStorer().LoadFromFile(copy, QString());
            QVERIFY(back);
            const QString text = back->GetRootTopic()->GetText().join(QString());
            QVERIFY2(packed.contains(text), qPrintable(text + u" not in "_qs + packed.join(u',')));
            // The copy lies in the folder that is listed next and would otherwise count as a
            // leftover.
            QFile::remove(copy);
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                QStringList { u"link.zip"_qs });
            QCOMPARE(QDir(dir.filePath(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden),
                QStringList { u"archive.zip"_qs });
        }
    }

    // Two linked files with one name: nothing is written, the message names both.
    void duplicateNamesFailBeforeWriting()
    {
        auto map = LinkedMap();
        // "Notes.txt" and "notes.txt" differ only in case and still count as one name.
        WritePackFile(Path(QStringLiteral("other/Notes.txt")), QByteArray("other notes"));
        map->GetRootTopic()->AddHyperlink(Path(QStringLiteral("other/Notes.txt")), QString(), false);
        const QList<TmmPackFile> files = MmCollectPackFiles(map.get(), map->GetFileName());
        // Collecting accepts both files; the clash is reported only by MmPackMindMap().
        QCOMPARE(files.size(), 3);
        TmmPackOptions o;
        o.TargetFile = Path(QStringLiteral("dup.zip"));
        // With an older archive already at the target, the last check can tell that the failed
        // pack neither emptied nor replaced it.
        WritePackFile(o.TargetFile, QByteArray("older archive"));
        try {
            MmPackMindMap(map.get(), map->GetFileName(), files, o);
            QFAIL("packed two files of one name");
        } catch (const Exception& e) {
            QVERIFY2(e.Message().contains(QStringLiteral("other/Notes.txt"))
                    && e.Message().contains(QStringLiteral("docs/notes.txt")),
                qPrintable(e.Message()));
        }
        QCOMPARE(ReadPackFile(o.TargetFile), QByteArray("older archive"));
    }
};

namespace {
// The other program of concurrentPacksIntoOneArchive: packs a map whose
// central topic reads the text of each round into aTarget (WriteRounds).
int TestmmPackEarlyMain(int argc, char** argv)
{
    // An ordinary test run has no --pack-child argument and gets -1 before an application object
    // is created. The count of 3 is the program name, the switch and the target.
    if (argc != 3 || qstrcmp(argv[1], "--pack-child") != 0)
        return -1;
    QGuiApplication app(argc, argv);
    BrcTest::InitApp();
    const QString target = QString::fromLocal8Bit(argv[2]);
    return WriteRounds([&](const QString& aText, int) {
        // Each round builds a new map in memory, so "/maps/plan.vbrk" need not exist. The empty
        // file list is why the parent process expects exactly one entry in the archive.
        const std::unique_ptr<TMindMap> map = MapReading(aText);
        TmmPackOptions o;
        o.TargetFile = target;
        MmPackMindMap(map.get(), QStringLiteral("/maps/plan.vbrk"), {}, o);
    });
}
}

BRC_TEST_MAIN_EARLY(TestmmPack, TestmmPackEarlyMain)
#include "tst_mmPack.moc"
