// The Word helpers that need no word processor (version and style names,
// save formats, lock-file names) and the conversions through LibreOffice.

#include "BrcTest.h"

#include "export/office/KzMsOfficeUtilsU.h"
#include "export/office/KzMsWordUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Most tests here call static helpers with plain values and need no other program. The file tests
// work in temporary folders of their own, and only extractText depends on an installed
// LibreOffice, skipping itself without one.
class TestKzMsWordUtils : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this first and then runs versions() once for each row, with the row's name in
    // the failure report.
    void versions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        QTest::newRow("2000") << "9.0" << 9 << "Word 2000";
        QTest::newRow("2003") << "11.0" << 11 << "Word 2003";
        QTest::newRow("2007") << "12.0" << 12 << "Word 2007";
        QTest::newRow("2010") << "14.0" << 14 << "Word 2010";
        QTest::newRow("2016") << "16.0" << 16 << "Word 2016";
        // Above 16 there is no name for a single version: the general name carries the number in
        // brackets. The text also shows that a version without a decimal part is read.
        QTest::newRow("later") << "17" << 17 << "Word 2019 or Above (17)";
        // Text that is no number gives -1, and the name function takes -1 like any number it has
        // no name for, so it lands in the same general name.
        QTest::newRow("comma is not a decimal point") << "16,0" << -1 << "Word 2019 or Above (-1)";
        QTest::newRow("not a number") << "sixteen" << -1 << "Word 2019 or Above (-1)";
    }
    void versions()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QFETCH(QString, name);
        QCOMPARE(TKzMsWordUtils::ParseWordVerNumber(text), number);
        // Starts from the expected number, not from the parser's result, so a parsing error and a
        // naming error can be told apart.
        QCOMPARE(TKzMsWordUtils::VersionNumToVersionName(number), name);
    }

    void versionTests()
    {
        // Both sides of the limit are tested: 12 is the first version that counts, 11 the last
        // that does not. The next line does so for a strict limit, where 14 itself is still out.
        QVERIFY(TKzMsWordUtils::IsWord2007OrAbove(12) && !TKzMsWordUtils::IsWord2007OrAbove(11));
        QVERIFY(TKzMsWordUtils::IsGreaterThanWord2010(15) && !TKzMsWordUtils::IsGreaterThanWord2010(14));
        QVERIFY(TKzMsWordUtils::IsWordVersionSupport_ShowAllWinInTaskBar_Option(14));
        QVERIFY(!TKzMsWordUtils::IsWordVersionSupport_ShowAllWinInTaskBar_Option(10));
        // The flag decides about the leading dot: true gives ".docx", false gives "doc" without
        // one.
        QCOMPARE(TKzMsWordUtils::GetWordDocDefaultExt(12, true), QStringLiteral(".docx"));
        QCOMPARE(TKzMsWordUtils::GetWordDocDefaultExt(11, false), QStringLiteral("doc"));
        QCOMPARE(TKzMsWordUtils::GetWordTemplateFileDefaultExt(16, false), QStringLiteral("dotx"));
        // Upper case is accepted. Since 0 is a real answer, the one for ".doc", only -1 can mean
        // that there is no format, as for ".odt" below.
        QCOMPARE(TKzMsWordUtils::GetWordAPISaveAsFormat_ByFileExt(QStringLiteral(".DOCX")), 12);
        QCOMPARE(TKzMsWordUtils::GetWordAPISaveAsFormat_ByFileExt(QStringLiteral(".doc")), 0);
        QCOMPARE(TKzMsWordUtils::GetWordAPISaveAsFormat_ByFileExt(QStringLiteral(".rtf")), 6);
        QCOMPARE(TKzMsWordUtils::GetWordAPISaveAsFormat_ByFileExt(QStringLiteral(".txt")), 7);
        QCOMPARE(TKzMsWordUtils::GetWordAPISaveAsFormat_ByFileExt(QStringLiteral(".odt")), -1);
    }

    void headingNames_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("styleName");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("levelName");
        // Heading styles are numbered -(level + 1): level 1 gives -2 and level 9 gives -10. Level
        // 10 leaves the pattern: it is body text with style -1, and its style name and level name
        // differ.
        QTest::newRow("1") << 1 << "Heading 1" << -2 << "Heading 1";
        QTest::newRow("9") << 9 << "Heading 9" << -10 << "Heading 9";
        QTest::newRow("body text") << 10 << "Normal" << -1 << "Body Text";
    }
    void headingNames()
    {
        QFETCH(int, level);
        // QTEST compares the result with the column of that name in the current row, so these
        // columns need no QFETCH.
        QTEST(TKzMsWordUtils::GetHeadingStyleNameByLevel(level), "styleName");
        QTEST(TKzMsWordUtils::GetHeadingStyleByLevel(level), "style");
        QTEST(TKzMsWordUtils::GetOutlineLevelName(level), "levelName");
    }

    void ownerFiles()
    {
        QTemporaryDir dir;
        const QString doc = dir.filePath(QStringLiteral("Report.docx"));
        // The lock name is "~$" before the file name with its first two characters dropped, with
        // one dropped, or whole: "port", "eport", "Report". The comparison fixes this order too.
        QCOMPARE(TKzMsWordUtils::GetPossibleOwnerFilePaths(doc),
            (QStringList { dir.filePath(QStringLiteral("~$port.docx")),
                dir.filePath(QStringLiteral("~$eport.docx")),
                dir.filePath(QStringLiteral("~$Report.docx")) }));
        // Filled beforehand, so that the check for an empty string proves the function clears it
        // when it finds no lock file.
        QString owner = QStringLiteral("x");
        QVERIFY(!TKzMsWordUtils::HasOwnerFile(doc, owner));
        QVERIFY(owner.isEmpty());
        // The second of the three names is created, so a search that stopped after the first would
        // miss it. An empty file is enough.
        QFile lock(dir.filePath(QStringLiteral("~$eport.docx")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.close();
        QVERIFY(TKzMsWordUtils::HasOwnerFile(doc, owner));
        QCOMPARE(owner, dir.filePath(QStringLiteral("~$eport.docx")));
    }

    void missingFiles()
    {
        QTemporaryDir dir;
        const QString gone = dir.filePath(QStringLiteral("gone.doc"));
        try {
            TKzMsWordUtils::ConvertFile(gone, dir.filePath(QStringLiteral("out.docx")));
            // Reached only when the call returns normally, which counts as a failure.
            QFAIL("no exception");
        } catch (const EKzOfficeError& e) {
            QCOMPARE(e.Message(), QStringLiteral("File does NOT exist: ") + gone);
        }
        try {
            TKzMsWordUtils::ExtractPlainTextFromWordFile(gone);
            QFAIL("no exception");
        } catch (const EKzOfficeError& e) {
            QCOMPARE(e.Message(), QStringLiteral("File does NOT exist: ") + gone);
        }
    }

    // The text of a document, through one LibreOffice conversion (ConvertFile
    // to text); the source is left as it was.
    void extractText()
    {
        if (TKzMsOfficeUtils::FindOffice().isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        QTemporaryDir dir;
        const QString rtf = dir.filePath(QStringLiteral("notes.rtf"));
        // The escape \'e9 is one byte of the ANSI code page; it must come back as the letter é, so
        // the test covers the character conversion as well as the line breaks.
        const QByteArray content
            = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 First line\\par Caf\\'e9 second line\\par}";
        QFile f(rtf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        // Closing writes the buffered bytes out, so that the converter, a process of its own,
        // finds the whole file.
        f.close();
        const QString text = TKzMsWordUtils::ExtractPlainTextFromWordFile(rtf);
        // Trimming drops the end of the last paragraph, and removing "\r" makes the check hold for
        // either kind of line ending.
        QCOMPARE(text.trimmed().split(QLatin1Char('\n')).replaceInStrings(QStringLiteral("\r"), QString()),
            (QStringList { QStringLiteral("First line"), QStringLiteral("Café second line") }));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
        // The text file made on the way must not stay beside the source.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("notes.rtf") });
    }

    void unknownTargetFormat()
    {
        QTemporaryDir dir;
        // The source has to exist, empty as it is: otherwise the error for a missing file would
        // satisfy the check below, which looks only at the exception's type.
        const QString src = dir.filePath(QStringLiteral("a.rtf"));
        QFile f(src);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY_THROWS_EXCEPTION(
            EKzOfficeError, TKzMsWordUtils::ConvertFile(src, dir.filePath(QStringLiteral("a.xyz"))));
    }
};

BRC_TEST_MAIN(TestKzMsWordUtils)
#include "tst_KzMsWordUtils.moc"
