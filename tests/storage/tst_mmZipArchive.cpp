/*
 * Checks the zip writer and reader against each other, against libzip and against archives built
 * byte by byte with the helpers of mmZipTestBuilder.h. Writer tests add entries, commit to a file
 * and read that file back. Reader tests open raw bytes that may be damaged, and expect an
 * EmmZipError or a failed check, never wrong data. Contents come from Compressible and Random,
 * which give the same bytes for the same size, so expected data is simply made again. All files go
 * into one temporary folder shared by the tests of this class.
 */
#include "BrcTest.h"

#include "mmZipTestBuilder.h"
#include "storage/mmZipArchiveU.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

namespace {
// Joins "0 topic text, 1 topic text, " and so on, then cuts off what goes beyond aSize. The result
// deflates well.
QByteArray Compressible(qsizetype aSize)
{
    QByteArray b;
    b.reserve(aSize);
    int i = 0;
    while (b.size() < aSize)
        b += QByteArray::number(i++) + " topic text, ";
    b.resize(aSize);
    return b;
}
// The generator has a fixed seed, so two calls with one size agree. Such noise does not get
// smaller by deflating, which fullDisk relies on.
QByteArray Random(qsizetype aSize)
{
    QByteArray b(aSize, 0);
    QRandomGenerator rng(42);
    for (char& c : b)
        c = char(rng.generate());
    return b;
}
// The ZIP_ER_* code that opening aBytes raises, 0 when it opens.
int OpenError(const QByteArray& aBytes)
{
    TmmZipReader r;
    try {
        r.OpenBytes(aBytes, QStringLiteral("test.vbrk"));
    } catch (const EmmZipError& e) {
        return e.ZipCode();
    }
    return 0;
}
}

class TestZipArchive : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

    // The folder is shared, so each test uses file names of its own. It is deleted together with
    // the test object.
    QString Path(const char* aName) const { return FDir.filePath(QLatin1String(aName)); }

private Q_SLOTS:
    void roundTrip()
    {
        // 6 << 20 is 6291456 bytes, 6 MiB.
        const QByteArray big = Compressible(6 << 20); // compressed in chunks on several threads
        const QByteArray noise = Random(300000);
        TmmZipWriter w;
        w.AddEntry(QStringLiteral("images\\abc"), noise);
        w.AddEntry(QStringLiteral("notes\\abc"), QByteArray());
        w.AddEntry(QStringLiteral("Docs\\abc.xml"), big);
        w.AddEntry(QStringLiteral("mindmap.xml"), "<MindMap/>");
        // Backslashes become slashes when an entry is added, so this is the name of the first
        // entry again. The refusal leaves the writer usable: the commit below still holds four
        // entries.
        QVERIFY_THROWS_EXCEPTION(EmmZipError, w.AddEntry(QStringLiteral("images/abc"), "x"));
        w.Commit(Path("a.vbrk"));

        TmmZipReader r;
        r.OpenFile(Path("a.vbrk"));
        QCOMPARE(r.Count(), 4);
        QCOMPARE(r.EntryName(0), QStringLiteral("images/abc"));
        QCOMPARE(r.EntryName(3), QStringLiteral("mindmap.xml"));
        // IndexOf takes both kinds of slash but tells upper from lower case.
        QCOMPARE(r.IndexOf(u"images\\abc"), 0);
        QCOMPARE(r.IndexOf(u"images/abc"), 0);
        QCOMPARE(r.IndexOf(u"images/ABC"), -1);
        QVERIFY(r.AllNamesSafe());
        QVERIFY(!r.HasEncryptedEntries());
        QCOMPARE(r.Extract(0), noise);
        QCOMPARE(r.Extract(1), QByteArray());
        QCOMPARE(r.Extract(r.IndexOf(u"Docs/abc.xml")), big);
        // Results come in the order asked for, not in archive order: many[1] is entry 2.
        const QList<QByteArray> many = r.ExtractMany({ 3, 2, 0, 1 });
        QCOMPARE(many[0], QByteArray("<MindMap/>"));
        QCOMPARE(many[1], big);
        QCOMPARE(many[2], noise);
        // Work on each entry runs on the thread that read it, once per entry.
        std::vector<std::atomic<int>> calls(4);
        // k is the position in the request, not the entry index. The counters are atomic because
        // the calls may run on several threads, and what is left in aData becomes the result.
        const QList<QByteArray> sizes
            = r.ExtractMany({ 3, 2, 0, 1 }, nullptr, [&](qsizetype k, QByteArray& aData) {
                  calls[size_t(k)].fetch_add(1);
                  aData = QByteArray::number(aData.size());
              });
        for (qsizetype k = 0; k < 4; ++k) {
            QCOMPARE(calls[size_t(k)].load(), 1);
            QCOMPARE(sizes[k], QByteArray::number(many[k].size()));
        }
        QVERIFY(r.TestAll());
    }

    // What the writer makes passes libzip's own consistency check (local and
    // central headers agree) and reads back there with its CRCs checked.
    void libzipChecksWhatIsWritten_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("level");
        QTest::newRow("a few entries") << 4 << 2;
        QTest::newRow("stored") << 4 << 0;
        // The plain end record counts entries in 16 bits, at most 65535, so 70,000 need the zip64
        // form.
        QTest::newRow("70,000 entries: zip64 end record") << 70000 << 2;
    }
    void libzipChecksWhatIsWritten()
    {
        QFETCH(int, count);
        QFETCH(int, level);
        // Entry 1 is large noise. The others repeat their number i % 50 times: entry 3 is "333",
        // entry 51 is "51", and entries 0 and 50 are empty.
        const auto dataOf
            = [](int i) { return i == 1 ? Random(300000) : QByteArray::number(i).repeated(i % 50); };
        TmmZipWriter w;
        w.SetCompressionLevel(level);
        // Entry 2 gets a name with a non-ASCII letter, which is looked up again at the end.
        for (int i = 0; i < count; ++i)
            w.AddEntry(i == 2 ? QStringLiteral("Attachments/\u00FC%1").arg(i) : QStringLiteral("e/%1").arg(i),
                dataOf(i));
        w.Commit(Path("checked.vbrk"));
        int error = 0;
        zip_t* za = zip_open(
            QFile::encodeName(Path("checked.vbrk")).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        QVERIFY2(za, qPrintable(QString::number(error)));
        QCOMPARE(zip_get_num_entries(za, 0), zip_int64_t(count));
        // Entries 0 to 10 are all read, then every 4999th: 5009, 10008 and so on up to 69996. That
        // makes 25 of the 70,000.
        for (int i = 0; i < count; i += i < 10 ? 1 : 4999) {
            const QByteArray expected = dataOf(i);
            zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
            QVERIFY(f);
            // One byte more than expected is offered, so an entry that is too long shows up in n.
            QByteArray got(expected.size() + 1, 0);
            const zip_int64_t n = zip_fread(f, got.data(), zip_uint64_t(got.size()));
            QCOMPARE(zip_fclose(f), 0); // the CRC agrees
            got.resize(qsizetype(n));
            QCOMPARE(got, expected);
        }
        QCOMPARE(QString::fromUtf8(zip_get_name(za, 2, 0)), QStringLiteral("Attachments/\u00FC2"));
        zip_discard(za);
    }

    // Committing over an existing file replaces it. None of the entries written before may show
    // through.
    void commitStartsFromEmpty()
    {
        TmmZipWriter w;
        w.AddEntry(QStringLiteral("old"), "1");
        w.AddEntry(QStringLiteral("mindmap.xml"), "2");
        w.Commit(Path("b.vbrk"));
        TmmZipWriter w2;
        w2.AddEntry(QStringLiteral("new"), "3");
        w2.Commit(Path("b.vbrk"));
        TmmZipReader r;
        r.OpenFile(Path("b.vbrk"));
        QCOMPARE(r.Count(), 1);
        QCOMPARE(r.EntryName(0), QStringLiteral("new"));
    }

    void storedWhenLevelZero()
    {
        TmmZipWriter w;
        w.SetCompressionLevel(0);
        w.AddEntry(QStringLiteral("x"), Compressible(10000));
        w.Commit(Path("c.vbrk"));
        // Deflated, this text would be far smaller than 10000 bytes. Stored, the headers come on
        // top of it.
        QVERIFY(QFileInfo(Path("c.vbrk")).size() > 10000);
        TmmZipReader r;
        r.OpenFile(Path("c.vbrk"));
        QCOMPARE(r.Extract(0), Compressible(10000));
    }

    void emptyArchive()
    {
        TmmZipWriter w;
        w.Commit(Path("empty.zip"));
        TmmZipReader r;
        r.OpenFile(Path("empty.zip"));
        QCOMPARE(r.Count(), 0);
    }

    void password()
    {
        // Blanks at both ends and letters outside ASCII: the password is used as UTF-8 bytes,
        // without trimming.
        const QByteArray pw = QStringLiteral(" pässwörd ").toUtf8();
        TmmZipWriter w;
        w.SetPassword(pw);
        w.AddEntry(QStringLiteral("images/a"), Random(5000));
        w.AddEntry(QStringLiteral("mindmap.xml"), Compressible(5000));
        w.Commit(Path("p.vbrk"));

        TmmZipReader r;
        r.OpenFile(Path("p.vbrk"));
        QVERIFY(r.IsEncrypted(0));
        QVERIFY(r.IsEncrypted(1));
        // The names can be read without the password, the contents cannot.
        QVERIFY_THROWS_EXCEPTION(EmmZipError, r.Extract(1));
        // The password can be changed on an open reader, and the next read uses the new one.
        r.SetPassword("wrong");
        QVERIFY(!r.TestAll());
        std::vector<char> failed;
        r.ExtractMany({ 0, 1 }, &failed);
        // With a list for failures, ExtractMany does not raise but marks each entry that could not
        // be read.
        QCOMPARE(failed, (std::vector<char> { 1, 1 }));
        r.SetPassword(pw.trimmed()); // the password counts exactly as typed
        QVERIFY(!r.TestAll());
        r.SetPassword(pw);
        QVERIFY(r.TestAll());
        QCOMPARE(r.Extract(1), Compressible(5000));
        QCOMPARE(r.ExtractMany({ 0 })[0], Random(5000));
    }

    void hostileArchives_data()
    {
        QTest::addColumn<QByteArray>("zip");
        QTest::addColumn<int>("openError");
        QTest::newRow("garbage") << Random(5000) << int(ZIP_ER_NOZIP);
        QTest::newRow("empty file") << QByteArray() << int(ZIP_ER_NOZIP);
        TRawZipEntry huge = RawStored("big", "x");
        // Only one byte of data is there. The archive has to be refused when it is opened, before
        // anyone reserves memory for the declared size. The value stays below 0xFFFFFFFF, which
        // would point to a zip64 field.
        huge.Size = 0xFFFFFFF0u; // about 4 GiB declared
        QTest::newRow("4 GiB declared") << BuildRawZip({ huge }) << int(ZIP_ER_INCONS);
        // One entry more than the limit is claimed while the archive holds a single one.
        QTest::newRow("more entries than the cap") << ClaimEntryCount(
            BuildRawZip({ RawStored("a", "x") }), uint64_t(TmmZipLimits::MaxEntryCount()) + 1)
                                                   << int(ZIP_ER_INCONS);
        QByteArray cut = BuildRawZip({ RawStored("a", Compressible(1000)) });
        // The end record without a comment has 22 bytes. With 10 of them gone, no complete one can
        // be found.
        cut.chop(10);
        QTest::newRow("truncated end record") << cut << int(ZIP_ER_NOZIP);
    }
    void hostileArchives()
    {
        QFETCH(QByteArray, zip);
        QFETCH(int, openError);
        QCOMPARE(OpenError(zip), openError);
    }

    void brokenEntries_data()
    {
        QTest::addColumn<QByteArray>("zip");
        TRawZipEntry shortDeclared = RawDeflated("a", Compressible(1000));
        // Unpacking gives 1000 bytes, so the reader has to stop at the declared 10 and report the
        // mismatch.
        shortDeclared.Size = 10;
        QTest::newRow("more data than declared") << BuildRawZip({ shortDeclared, RawStored("b", "sound") });
        TRawZipEntry longDeclared = RawDeflated("a", Compressible(1000));
        longDeclared.Size = 5000;
        QTest::newRow("less data than declared") << BuildRawZip({ longDeclared, RawStored("b", "sound") });
        TRawZipEntry badCrc = RawDeflated("a", Compressible(1000));
        // Flipping one bit of the stored checksum leaves the data sound, so only the CRC check can
        // notice.
        badCrc.Crc ^= 1;
        QTest::newRow("crc mismatch") << BuildRawZip({ badCrc, RawStored("b", "sound") });
        TRawZipEntry badStoredCrc = RawStored("a", "abc");
        badStoredCrc.Crc ^= 1;
        QTest::newRow("stored crc mismatch") << BuildRawZip({ badStoredCrc, RawStored("b", "sound") });
        TRawZipEntry garbage = RawDeflated("a", Compressible(1000));
        // Size and CRC still belong to the original text; only the packed bytes are replaced by
        // noise.
        garbage.Data = Random(200);
        QTest::newRow("not deflate data") << BuildRawZip({ garbage, RawStored("b", "sound") });
    }
    // Each archive holds the broken entry "a" and a sound entry "b".
    void brokenEntries()
    {
        QFETCH(QByteArray, zip);
        TmmZipReader r;
        r.OpenBytes(zip, QStringLiteral("x"));
        QVERIFY_THROWS_EXCEPTION(EmmZipError, r.Extract(0));
        // Without a list for failures, one broken entry makes the whole call raise, even though
        // "b" is sound.
        QVERIFY_THROWS_EXCEPTION(EmmZipError, r.ExtractMany({ 0, 1 }));
        QVERIFY(!r.TestAll());
        QVERIFY(!r.LastZipMessage().isEmpty());
        // Asked to, the others are read all the same.
        std::vector<char> failed;
        const QList<QByteArray> got = r.ExtractMany({ 1, 0 }, &failed);
        // The marks follow the request { 1, 0 }: position 0 is the sound "b", position 1 the
        // broken "a".
        QCOMPARE(failed, (std::vector<char> { 0, 1 }));
        QCOMPARE(got[0], QByteArray("sound"));
        QVERIFY(got[1].isEmpty());
        // The work done on each entry as it is read sees only sound entries,
        // and what it leaves is the result.
        std::vector<int> seen(2, 0);
        const QList<QByteArray> worked
            = r.ExtractMany({ 1, 0 }, &failed, [&](qsizetype k, QByteArray& aData) {
                  ++seen[size_t(k)];
                  aData.prepend("seen ");
              });
        // The callback was never called for the broken entry, so its result stays empty.
        QCOMPARE(seen, (std::vector<int> { 1, 0 }));
        QCOMPARE(worked[0], QByteArray("seen sound"));
        QVERIFY(worked[1].isEmpty());
    }

    // Archives that are exactly what a plain writer makes have their directory
    // read here, all others through libzip; either way every entry comes back
    // under its name with its bytes.
    void everyEntryUnderItsName_data()
    {
        QTest::addColumn<QByteArray>("zip");
        QTest::addColumn<QList<QByteArray>>("names");
        QTest::addColumn<QList<QByteArray>>("data");
        // The last entry is a folder: its name ends in a slash and it has no data.
        std::vector<TRawZipEntry> plain { RawStored("mindmap.xml", "<MindMap/>"),
            RawDeflated("notes/a.rtf", Compressible(3000)), RawStored("images/", QByteArray()) };
        // Builds the expected values along with the row. Names are expected with slashes. For a
        // deflated entry (method 8) Data holds packed bytes, so its content is taken to be
        // Compressible(3000), and any deflated entry added here must be made from that.
        const auto row
            = [](const char* aTag, const QByteArray& aZip, const std::vector<TRawZipEntry>& aEntries) {
                  QList<QByteArray> names;
                  QList<QByteArray> data;
                  for (const TRawZipEntry& e : aEntries) {
                      names << QByteArray(e.Name).replace('\\', '/');
                      data << (e.Method == 8 ? Compressible(3000) : e.Data);
                  }
                  QTest::newRow(aTag) << aZip << names << data;
              };
        row("plain", BuildRawZip(plain), plain);
        QByteArray commented = BuildRawZip(plain);
        // The end record closes with the comment length in two bytes, low byte first. 7 is the
        // length of "comment", which is appended below.
        commented[commented.size() - 2] = 7; // comment length
        row("comment after the end record", commented + "comment", plain);
        std::vector<TRawZipEntry> slashed = plain;
        slashed.push_back(RawStored("images\\b", "backslash"));
        row("backslash in a name", BuildRawZip(slashed), slashed);
        std::vector<TRawZipEntry> named = slashed;
        named.push_back(RawStored("Attachments/\xC3\xBC.txt", "umlaut"));
        row("non-ASCII name", BuildRawZip(named), named);
        // More entries than the end record can count: a zip64 end record.
        std::vector<TRawZipEntry> many;
        for (int i = 0; i < 70000; ++i)
            many.push_back(RawStored("e/" + QByteArray::number(i), QByteArray::number(i)));
        row("70,000 entries", BuildRawZip(many), many);
    }
    void everyEntryUnderItsName()
    {
        QFETCH(QByteArray, zip);
        QFETCH(QList<QByteArray>, names);
        QFETCH(QList<QByteArray>, data);
        TmmZipReader r;
        r.OpenBytes(zip, QStringLiteral("x"));
        QCOMPARE(r.Count(), int64_t(names.size()));
        QList<int64_t> all;
        for (qsizetype i = 0; i < names.size(); ++i) {
            QCOMPARE(r.EntryName(i), QString::fromUtf8(names[i]));
            QCOMPARE(r.IndexOf(QString::fromUtf8(names[i])), int64_t(i));
            QCOMPARE(r.EntrySize(i), int64_t(data[i].size()));
            all << i;
        }
        QVERIFY(!r.HasDuplicateNames());
        const QList<QByteArray> got = r.ExtractMany(all);
        QCOMPARE(got, data);
        // Single reads are slower to repeat, so just each 997th entry is taken: 71 of the 70,000,
        // and only the first one in the small archives.
        for (qsizetype i = 0; i < names.size(); i += 997)
            QCOMPARE(r.Extract(i), data[i]);
        QVERIFY(r.TestAll());
    }

    // Entries read in place (without libzip) give what libzip gives, also when
    // a local header is damaged.
    void inPlaceReadsAgreeWithLibzip_data()
    {
        QTest::addColumn<int>("damage");
        QTest::newRow("intact") << 0;
        QTest::newRow("local header signature damaged") << 1;
        QTest::newRow("local header name runs past the end") << 2;
    }
    void inPlaceReadsAgreeWithLibzip()
    {
        QFETCH(int, damage);
        QByteArray zip = BuildRawZip({ RawStored("a", "stored text"), RawDeflated("b", Compressible(5000)),
            RawDeflated("c", Compressible(300)) });
        // Finds the second local header, the one of "b". The search starts one byte after the
        // first signature so as not to find that one again.
        const qsizetype second = zip.indexOf("PK\x03\x04", zip.indexOf("PK\x03\x04") + 1);
        QVERIFY(second > 0);
        // The last byte of the signature changes from 4 to 9.
        if (damage == 1)
            zip[second + 3] = 9;
        // Bytes 26 and 27 hold the length of the name. 0xFFFF makes it 65535 bytes, more than the
        // whole archive has.
        if (damage == 2)
            zip[second + 26] = zip[second + 27] = char(0xFF);
        TmmZipReader r;
        r.OpenBytes(zip, QStringLiteral("x"));
        for (int64_t i = 0; i < r.Count(); ++i) {
            QByteArray one;
            bool oneFails = false;
            try {
                one = r.Extract(i);
            } catch (const EmmZipError&) {
                oneFails = true;
            }
            QByteArray many;
            bool manyFails = false;
            try {
                many = r.ExtractMany({ i }).value(0);
            } catch (const EmmZipError&) {
                manyFails = true;
            }
            // The test does not say whether a damaged entry can be read, only that both ways
            // agree. When both fail, both arrays are empty and compare equal.
            QCOMPARE(manyFails, oneFails);
            QCOMPARE(many, one);
        }
    }

    void hostileNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << QByteArray("images/abc") << true;
        QTest::newRow("folder") << QByteArray("images/") << true;
        QTest::newRow("parent") << QByteArray("../../etc/passwd") << false;
        QTest::newRow("inner parent") << QByteArray("images/../../x") << false;
        // Backslashes separate folders as well, so ".." between them must be found too.
        QTest::newRow("backslash parent") << QByteArray("images\\..\\..\\x") << false;
        QTest::newRow("absolute") << QByteArray("/etc/passwd") << false;
        QTest::newRow("drive") << QByteArray("C:\\Windows\\x") << false;
        // The literal is split because b is a hex digit and would be read as part of \x01.
        QTest::newRow("control character") << QByteArray("a\x01"
                                                         "b")
                                           << false;
        QTest::newRow("empty part") << QByteArray("a//b") << false;
    }
    void hostileNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, safe);
        // Unsafe either way: libzip refuses the archive, or the names are found unsafe.
        TmmZipReader r;
        bool opened = true;
        try {
            r.OpenBytes(
                BuildRawZip({ RawStored(name, "x"), RawStored("mindmap.xml", "<a/>") }), QStringLiteral("x"));
        } catch (const EmmZipError&) {
            opened = false;
        }
        // AllNamesSafe is asked only when the archive did open.
        QCOMPARE(opened && r.AllNamesSafe(), safe);
    }

    void duplicateNames()
    {
        TmmZipReader r;
        // The bytes of the two names differ, but they are the same once the backslash is turned
        // into a slash.
        r.OpenBytes(
            BuildRawZip({ RawStored("images/a", "1"), RawStored("images\\a", "2") }), QStringLiteral("x"));
        QVERIFY(r.HasDuplicateNames());
    }

    void fifoIsRefusedWithoutBlocking()
    {
        const QString fifo = Path("pipe.vbrk");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        TmmZipReader r;
        // Opening a FIFO for reading normally waits until someone opens it for writing. Nobody
        // does here, so a reader that simply opened it would hang the test.
        QVERIFY_THROWS_EXCEPTION(EmmZipError, r.OpenFile(fifo));
        QVERIFY_THROWS_EXCEPTION(EmmZipError, r.OpenFile(Path("missing.vbrk")));
    }

    // A disk that fills up half-way: the write fails, the half-written file is removed.
    void fullDisk()
    {
        // By default this signal ends the process when a file outgrows the limit. Ignored, it lets
        // the write fail with an error, much as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        // Only the soft limit is lowered, so it can be raised again without special rights. The
        // 300000 bytes of noise do not shrink below 100000, so the write fails part of the way
        // through.
        small.rlim_cur = 100000;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        TmmZipWriter w;
        w.AddEntry(QStringLiteral("images/a"), Random(300000));
        bool raised = false;
        try {
            w.Commit(Path("full.vbrk"));
        } catch (const EmmZipError& e) {
            raised = true;
            QCOMPARE(e.ZipCode(), int(ZIP_ER_WRITE));
        }
        // The old limit is put back before the checks below, so that it does not affect files
        // written later.
        setrlimit(RLIMIT_FSIZE, &old);
        QVERIFY(raised);
        QVERIFY(!QFile::exists(Path("full.vbrk")));
    }
};

BRC_TEST_MAIN(TestZipArchive)
#include "tst_mmZipArchive.moc"
