/*
 * Checks keyword search and row deletion in a picture index, using a real database file and real
 * small pictures. Before each test init() rebuilds the picture folder and its index and puts a
 * scripted UI service in place; the test then goes through the single TImgKeywordMgr instance and
 * compares the paths found, or the rows left in the index. The files and that instance are shared
 * state, so cleanup() releases the instance after each test. Paths are compared relative to the
 * picture folder, which keeps the expected values free of machine paths.
 */
#include "BrcImageLibFixture.h"
#include "BrcTest.h"

#include "common/mtAppPathsU.h"
#include "kz/mtUiServices.h"
#include "panels/imagelib/ImgKeywordMgrU.h"
#include "platform/mtExceptions.h"

#include <QFile>

using BrcImageLib::Strs;

namespace {

// Ends in a slash, which the other helpers rely on when they append a relative name or cut the
// folder off a path.
QString Root() { return TmtAppPaths::GetImagesFolder() + QLatin1Char('/'); }
QString LibraryIndex() { return Root() + QStringLiteral("clipartidx.db"); }

// The delivered index of the tests' library: pictures of two categories and
// rows that must never show (a picture that is gone, one outside the root).
const BrcImageLib::TRows& LibraryRows()
{
    // The tests depend on the order and number of these 11 rows. Animals/cat.png has two of them,
    // and the owl row is written with a backslash although its picture lies at Animals/owl.png.
    static const BrcImageLib::TRows rows = {
        { QStringLiteral("Animals/cat.png"), QStringLiteral("cat") },
        { QStringLiteral("Animals/dog.png"), QStringLiteral("dog") },
        { QStringLiteral("Animals/lion.png"), QStringLiteral("big Cat") },
        { QStringLiteral("Animals/cat.png"), QStringLiteral("kitten cat") },
        { QStringLiteral("Animals/tigers.png"), QStringLiteral("CATS") },
        { QStringLiteral("Animals/gone.png"), QStringLiteral("cat") },
        { QStringLiteral("Animals_old/cat2.png"), QStringLiteral("cat") },
        { QStringLiteral("Animals/o'brien.png"), QStringLiteral("it's") },
        { QStringLiteral("People/sale.png"), QStringLiteral("100% off") },
        { QStringLiteral("../outside.png"), QStringLiteral("cat") },
        { QStringLiteral("Animals\\owl.png"), QStringLiteral("owl") },
    };
    return rows;
}

void MakeLibrary()
{
    // Starts from an empty folder so that deletions made by one test do not reach the next.
    QDir(Root()).removeRecursively();
    for (const QString& f :
        Strs({ "Animals/cat.png", "Animals/dog.png", "Animals/lion.png", "Animals/tigers.png",
            "Animals_old/cat2.png", "Animals/o'brien.png", "People/sale.png", "Animals/owl.png" }))
        QVERIFY(BrcImageLib::MakePicture(Root() + f, Qt::red));
    // This picture really exists, just above the root. The search must therefore leave it out for
    // its place and not because it is missing, while gone.png is deliberately not made.
    QVERIFY(BrcImageLib::MakePicture(Root() + QStringLiteral("../outside.png"), Qt::red));
    QVERIFY(BrcImageLib::MakeIndex(LibraryIndex(), LibraryRows()));
}

// Cuts the root off each path. A path from elsewhere keeps its full text behind "OUTSIDE ", so it
// cannot match an expected name and is easy to spot in a failure.
QStringList Relative(const QStringList& aPaths)
{
    QStringList out;
    for (const QString& p : aPaths)
        out << (p.startsWith(Root()) ? p.mid(Root().size()) : QStringLiteral("OUTSIDE ") + p);
    return out;
}

} // namespace

class TestImgKeywordMgr : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        MakeLibrary();
        FUi = std::make_unique<TmtScriptedUiService>();
        // The guard gets a plain pointer to the service, so the service is made first here and
        // destroyed last in cleanup().
        FGuard = std::make_unique<TmtUiServiceGuard>(FUi.get());
    }
    void cleanup()
    {
        // A kept instance would carry its state into the next test, whose init() replaces the
        // index file underneath it.
        TImgKeywordMgr::ReleaseInstance();
        FGuard.reset();
        FUi.reset();
    }

    void searches_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("cat: cat, Cat and CATS, once per row, existing files inside the root only")
            << QStringLiteral("cat")
            << Strs({ "Animals/cat.png", "Animals/lion.png", "Animals/cat.png", "Animals/tigers.png",
                   "Animals_old/cat2.png" });
        QTest::newRow("upper case finds lower case") << QStringLiteral("DOG") << Strs({ "Animals/dog.png" });
        QTest::newRow("a quote is only text") << QStringLiteral("it's") << Strs({ "Animals/o'brien.png" });
        // If the keyword were pasted into the SQL text, the OR part would match each row. The
        // expected empty result shows that it is searched for as plain text.
        QTest::newRow("SQL in the keyword is only text") << QStringLiteral("x' OR '1'='1") << QStringList {};
        QTest::newRow("_ keeps its wildcard meaning") << QStringLiteral("d_g") << Strs({ "Animals/dog.png" });
        QTest::newRow("% keeps its wildcard meaning")
            << QStringLiteral("100%") << Strs({ "People/sale.png" });
        // The row holds "Animals\owl.png", but the path has to come back with a forward slash and
        // lead to the existing file.
        QTest::newRow("backslash rows of older indexes")
            << QStringLiteral("owl") << Strs({ "Animals/owl.png" });
        QTest::newRow("nothing") << QStringLiteral("zebra") << QStringList {};
    }
    void searches()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, expected);
        QStringList found;
        const bool any = TImgKeywordMgr::Instance()->SearchKeyword(Root(), keyword, found);
        QCOMPARE(Relative(found), expected);
        // The return value says whether anything was found, so it has to agree with the list.
        QCOMPARE(any, !expected.isEmpty());
    }

    void stopsWhenTheWorkerIsAskedToEnd()
    {
        QThread worker;
        // The thread must be running first, because requestInterruption() does nothing on a thread
        // that is not. The search itself runs in the test's own thread; the worker just supplies
        // the request to stop.
        worker.start();
        worker.requestInterruption();
        QStringList found;
        QVERIFY(!TImgKeywordMgr::Instance()->SearchKeyword(Root(), QStringLiteral("cat"), found, &worker));
        QVERIFY(found.isEmpty());
        // A QThread must have finished before it is destroyed, so its event loop is ended and
        // waited for.
        worker.quit();
        worker.wait();
    }

    void deletingACategoryLeavesItsNamesakes()
    {
        // Seven of the 11 rows begin with "Animals/" and go, including the one whose picture is
        // missing. "Animals_old/" merely begins with the same letters and stays.
        QVERIFY(TImgKeywordMgr::Instance()->DeleteFiles(QStringLiteral("Animals/")));
        QCOMPARE(BrcImageLib::IndexRows(LibraryIndex()),
            (Strs({ "Animals_old/cat2.png|cat", "People/sale.png|100% off", "../outside.png|cat",
                "Animals\\owl.png|owl" })));
    }

    void aCategoryPrefixHasNoWildcards()
    {
        // "_" and "%" in a folder name are letters of the name.
        QVERIFY(TImgKeywordMgr::Instance()->DeleteFiles(QStringLiteral("Animal_/")));
        QVERIFY(TImgKeywordMgr::Instance()->DeleteFiles(QStringLiteral("%/")));
        QVERIFY(TImgKeywordMgr::Instance()->DeleteFiles(QString()));
        // As a wildcard, "Animal_/" would have matched "Animals/" and "%/" each path with a slash,
        // and an empty prefix fits all rows. The calls succeed, yet all 11 rows must remain.
        QCOMPARE(BrcImageLib::IndexRows(LibraryIndex()).size(), LibraryRows().size());
    }

    void deletingPicturesRemovesTheirRows()
    {
        QVERIFY(TImgKeywordMgr::Instance()->DeleteFiles(
            QStringList { QStringLiteral("Animals/cat.png"), QStringLiteral("Animals/o'brien.png") }));
        const QStringList rows = BrcImageLib::IndexRows(LibraryIndex());
        // Two pictures but three rows: cat.png is listed under two keywords and o'brien.png under
        // one, so 8 of 11 remain.
        QCOMPARE(rows.size(), LibraryRows().size() - 3);
        QVERIFY(!rows.join(u'\n').contains(QStringLiteral("Animals/cat.png")));
        QVERIFY(!rows.join(u'\n').contains(QStringLiteral("o'brien")));
        QVERIFY(rows.contains(QStringLiteral("Animals_old/cat2.png|cat")));
    }

    void aMissingIndexIsReportedAndNotCreated()
    {
        QFile::remove(LibraryIndex());
        const QString userIndex = TmtAppPaths::GetUserAppDataFolder(true) + QStringLiteral("clipartidx.db");
        // With no index in the library, the path in the user data folder is the one named, and the
        // error message below quotes it.
        QCOMPARE(TImgKeywordMgr::IndexFileName(), userIndex);
        QVERIFY(!TImgKeywordMgr::IsIndexAvailable());
        QStringList found;
        QVERIFY_THROWS_EXCEPTION(
            EAbort, TImgKeywordMgr::Instance()->SearchKeyword(Root(), QStringLiteral("cat"), found));
        QCOMPARE(FUi->Messages.size(), 1);
        QCOMPARE(FUi->Messages[0].Text, QStringLiteral("Missing clip art index file:") + userIndex);
        QVERIFY(!QFile::exists(userIndex));
        // The failed search must not leave a new, empty index behind in either place, since that
        // would look like a valid one next time.
        QVERIFY(!QFile::exists(LibraryIndex()));

        // The index in the user data folder serves when the library has none.
        QVERIFY(BrcImageLib::MakeIndex(
            userIndex, { { QStringLiteral("Animals/dog.png"), QStringLiteral("dog") } }));
        QVERIFY(TImgKeywordMgr::Instance()->SearchKeyword(Root(), QStringLiteral("dog"), found));
        QCOMPARE(Relative(found), Strs({ "Animals/dog.png" }));
        // init() rebuilds just the picture folder, so an index left in the user data folder would
        // still be there for later tests.
        QFile::remove(userIndex);
    }

    void anIndexWithoutItsTableIsRefused()
    {
        QFile::remove(LibraryIndex());
        QVERIFY(BrcImageLib::WithDb(LibraryIndex(),
            [](QSqlDatabase& db) { return QSqlQuery(db).exec(QStringLiteral("CREATE TABLE other (x)")); }));
        QVERIFY_THROWS_EXCEPTION(Exception, TImgKeywordMgr::Instance()->OpenIndexDb());
        // The file opens as a database but lacks the expected table, so the refusal must also
        // leave the manager closed and not half open.
        QVERIFY(!TImgKeywordMgr::Instance()->IsOpen());
    }

    void singletonAccess()
    {
        // Request 0 asks for the instance without making one, so it gives null before the first
        // Instance() call and again after ReleaseInstance().
        QVERIFY(!TImgKeywordMgr::AccessInstance(0));
        TImgKeywordMgr* one = TImgKeywordMgr::Instance();
        QCOMPARE(TImgKeywordMgr::Instance(), one);
        try {
            TImgKeywordMgr::AccessInstance(3);
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("Illegal request 3 in AccessInstance"));
        }
        try {
            // Constructing the class directly has to throw, which keeps Instance() the one way to
            // get an object. QFAIL is reached if it does not.
            TImgKeywordMgr direct;
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("Access class TImgKeywordMgr through Instance only"));
        }
        TImgKeywordMgr::ReleaseInstance();
        QVERIFY(!TImgKeywordMgr::AccessInstance(0));
    }

private:
    // Declared before the guard, so that even without cleanup() the guard is destroyed first,
    // while the service it was given still exists.
    std::unique_ptr<TmtScriptedUiService> FUi;
    std::unique_ptr<TmtUiServiceGuard> FGuard;
};

BRC_TEST_MAIN_WIDGETS(TestImgKeywordMgr)
#include "tst_ImgKeywordMgr.moc"
