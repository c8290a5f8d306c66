/*
 * Exercises TmtIniFile from outside, by writing bytes to a temporary file, loading them, editing
 * through the typed Read and Write methods, and comparing what is read back or saved. Conversions
 * and name checks run on an instance without a file name, where edits stay in memory; loading,
 * encodings, failed saves and merging go through real files. An edit reaches the disk when
 * UpdateFile or TryUpdateFile is called, so the tests call one of them before they compare the
 * bytes of a file. Many expectations are exact bytes, so a change in spacing, line ends or key
 * order shows up as a failure.
 */
#include "BrcTest.h"
#include "FileSizeLimit.h"
#include "platform/mtIniFileU.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file. Comparisons with
// non-empty expected bytes therefore still fail when the file is missing.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The checks return from this helper only: after a failure the calling test is marked failed but
// runs on. The file is closed when f goes out of scope, so the bytes are on disk before the caller
// opens it with TmtIniFile.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Section name for tests in which the section itself does not matter.
const QString S = QStringLiteral("S");

// aBefore, one NUL byte, aAfter.
QByteArray WithNul(const char* aBefore, const char* aAfter)
{
    // The NUL has to be added as a single char, because QByteArray built from a C string ends at
    // the first NUL and would lose everything behind it.
    return QByteArray(aBefore) + '\0' + QByteArray(aAfter);
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row and picks up the columns with QFETCH, so column
// names and types must agree in both.
class TestMtIniFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsDelphiFileAndKeepsItUnchanged()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("legacy.ini"));
        // Works on a copy, since the UpdateFile below may write to its file and the sample must
        // stay as it is for later runs.
        QVERIFY(QFile::copy(BrcTest::DataPath(QStringLiteral("ini/legacy_crlf.ini")), path));
        const QByteArray original = ReadAll(path);

        TmtIniFile ini(path);
        QCOMPARE(ini.LoadStatus(), ilsOk);
        // Section and key are asked for in another case than the file has them, which must not
        // matter.
        QCOMPARE(ini.ReadString(QStringLiteral("main"), QStringLiteral("NAME"), QString()),
            QStringLiteral("Alpha Beta"));
        // The first of duplicate keys wins, whatever the case.
        QCOMPARE(ini.ReadInteger(QStringLiteral("Main"), QStringLiteral("count"), 0), 7);
        // The duplicate key is listed once, and names come back in the spelling and order of the
        // file, not in the case used for the lookup.
        QCOMPARE(ini.ReadSection(QStringLiteral("Main")), QStringList({ u"Name"_qs, u"Count"_qs }));
        QCOMPARE(ini.ReadSections(), QStringList({ u"Main"_qs, u"Paths"_qs }));
        QCOMPARE(ini.ReadString(QStringLiteral("Paths"), QStringLiteral("Home"), QString()),
            QStringLiteral("C:\\Users\\me\\Documents\\Brindlecove"));
        // An empty value exists and is not the default.
        QVERIFY(ini.ValueExists(QStringLiteral("Paths"), QStringLiteral("Empty")));
        QCOMPARE(
            ini.ReadString(QStringLiteral("Paths"), QStringLiteral("Empty"), QStringLiteral("d")), QString());
        QCOMPARE(ini.ReadString(QStringLiteral("Paths"), QStringLiteral("Missing"), QStringLiteral("d")),
            QStringLiteral("d"));
        QCOMPARE(ini.ReadSectionValues(QStringLiteral("main")),
            QStringList({ u"Name=Alpha Beta"_qs, u"Count=7"_qs }));

        // Writing an unchanged value back changes nothing; comments, blank lines,
        // spacing and CRLF line ends survive a save.
        ini.WriteString(QStringLiteral("Main"), QStringLiteral("Name"), QStringLiteral("Alpha Beta"));
        // Modified compares by effect, not by call: a write that leaves the value as it was does
        // not count as an edit.
        QVERIFY(!ini.Modified());
        ini.UpdateFile();
        QCOMPARE(ReadAll(path), original);
    }

    void editKeepsKeyOrder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        {
            // A missing file has a status of its own but does not stop anything: the instance
            // starts empty and the first save creates the file. The inner block ends its life, so
            // the next instance has to get everything from disk.
            TmtIniFile ini(path);
            QCOMPARE(ini.LoadStatus(), ilsNoFile);
            ini.WriteBool(QStringLiteral("TmtSettingBase"), QStringLiteral("CreateNewDocOnStartup"), false);
            ini.WriteBool(QStringLiteral("TmtSettingBase"), QStringLiteral("ShapeAntialised"), true);
            ini.WriteInteger(QStringLiteral("TmtSettingBase"), QStringLiteral("TextAntialisingLevel"), 2);
            ini.WriteString(QStringLiteral("TmmAppSetting"), QStringLiteral("DefaultNoteFontName"),
                QStringLiteral("Arial"));
            ini.UpdateFile();
        }
        // Booleans are stored as 0 and 1, a new file gets plain LF line ends, and a blank line
        // separates one section from the next.
        QCOMPARE(ReadAll(path),
            QByteArray(
                "[TmtSettingBase]\nCreateNewDocOnStartup=0\nShapeAntialised=1\nTextAntialisingLevel=2\n"
                "\n[TmmAppSetting]\nDefaultNoteFontName=Arial\n"));
        {
            TmtIniFile ini(path);
            // The lower-case names must find the existing line. It keeps its place and its
            // spelling, so ShapeAntialised=1 becomes ShapeAntialised=0 and no second key is added.
            ini.WriteBool(QStringLiteral("tmtsettingbase"), QStringLiteral("shapeantialised"), false);
            // A new key joins the end of its own section, ahead of [TmmAppSetting], while the new
            // section MRUList below goes to the end of the file.
            ini.WriteString(
                QStringLiteral("TmtSettingBase"), QStringLiteral("AppRoot"), QStringLiteral("/opt/b"));
            ini.WriteInteger(QStringLiteral("MRUList"), QStringLiteral("Count"), 0);
            ini.DeleteKey(QStringLiteral("TmtSettingBase"), QStringLiteral("CreateNewDocOnStartup"));
            ini.UpdateFile();
        }
        QCOMPARE(ReadAll(path),
            QByteArray("[TmtSettingBase]\nShapeAntialised=0\nTextAntialisingLevel=2\nAppRoot=/opt/b\n"
                       "\n[TmmAppSetting]\nDefaultNoteFontName=Arial\n\n[MRUList]\nCount=0\n"));
        TmtIniFile ini(path);
        QCOMPARE(
            ini.ReadBool(QStringLiteral("TmtSettingBase"), QStringLiteral("ShapeAntialised"), true), false);
        // Not saved afterwards: the erased section must be gone from the instance's own view at
        // once.
        ini.EraseSection(QStringLiteral("tmmappsetting"));
        QCOMPARE(ini.ReadSections(), QStringList({ u"TmtSettingBase"_qs, u"MRUList"_qs }));
    }

    void newKeyGoesAfterLastKeyOfItsSection()
    {
        TmtIniFile ini;
        // Section A has a comment but no key, and the comment above [C] sits directly below the
        // last key of B. These are the two cases in which the place for a new key is not obvious.
        ini.SetStrings(
            { u"[A]"_qs, u"; about A"_qs, u""_qs, u"[B]"_qs, u"x=1"_qs, u"; about C"_qs, u"[C]"_qs });
        ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));
        ini.WriteString(QStringLiteral("B"), QStringLiteral("y"), QStringLiteral("2"));
        // With no key in A, k=v goes below the comment and above the blank line. In B, y=2 follows
        // x=1 directly, so that "; about C" stays next to the section it describes.
        QCOMPARE(ini.GetStrings(),
            QStringList({ u"[A]"_qs, u"; about A"_qs, u"k=v"_qs, u""_qs, u"[B]"_qs, u"x=1"_qs, u"y=2"_qs,
                u"; about C"_qs, u"[C]"_qs }));
        // HasSection asks for the header line, SectionExists for a header with at least one key,
        // so the empty section C passes the first and fails the second.
        QVERIFY(ini.HasSection(QStringLiteral("C")));
        QVERIFY(!ini.SectionExists(QStringLiteral("C"))); // no key in it
        QVERIFY(ini.SectionExists(QStringLiteral("b")));
    }

    // A boolean is read as an integer: zero is false, another integer is true, and text that is no
    // integer gives the default. So "$10", which is 16, is true.
    void readBool_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("dflt");
        QTest::addColumn<bool>("expected");
        QTest::newRow("0") << u"0"_qs << true << false;
        QTest::newRow("1") << u"1"_qs << false << true;
        QTest::newRow("any other integer") << u"-5"_qs << false << true;
        QTest::newRow("hex") << u"$10"_qs << false << true;
        // The word "true" is tried with both defaults. With one alone, a reader that understood
        // the word could not be told from one that falls back.
        QTest::newRow("word is default (true)") << u"true"_qs << true << true;
        QTest::newRow("word is default (false)") << u"true"_qs << false << false;
        QTest::newRow("empty is default") << QString() << true << true;
    }
    void readBool()
    {
        QFETCH(QString, text);
        QFETCH(bool, dflt);
        QFETCH(bool, expected);
        TmtIniFile ini;
        // Stored with WriteString so that the raw text of the row reaches ReadBool, and not the 0
        // or 1 that WriteBool would make of it.
        ini.WriteString(S, QStringLiteral("b"), text);
        QCOMPARE(ini.ReadBool(S, QStringLiteral("b"), dflt), expected);
    }

    // The default used is -7, a number none of the valid texts stands for, so an expected -7 means
    // that the text was rejected.
    void readInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << u"42"_qs << 42;
        QTest::newRow("blanks trimmed") << u"  -42 "_qs << -42;
        QTest::newRow("dollar hex") << u"$FF"_qs << 255;
        QTest::newRow("0x hex") << u"0x10"_qs << 16;
        QTest::newRow("negative hex") << u"-$10"_qs << -16;
        // Hex digits are taken as a 32-bit pattern: $FFFFFFFF has all bits set and is -1 as a
        // signed int. The next row needs a 33rd bit and is rejected.
        QTest::newRow("hex fills 32 bits") << u"$FFFFFFFF"_qs << -1;
        QTest::newRow("hex too wide") << u"$100000000"_qs << -7;
        // Written as a subtraction because 2147483648 does not fit an int, so the literal with a
        // minus sign in front would have a wider type.
        QTest::newRow("min") << u"-2147483648"_qs << int(-2147483647 - 1);
        // One above the largest int. Unlike hex, a decimal number does not wrap to a negative one
        // but gives the default.
        QTest::newRow("overflow") << u"2147483648"_qs << -7;
        QTest::newRow("trailing text") << u"12abc"_qs << -7;
        QTest::newRow("float") << u"1.5"_qs << -7;
    }
    void readInteger()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        TmtIniFile ini;
        ini.WriteString(S, QStringLiteral("i"), text);
        QCOMPARE(ini.ReadInteger(S, QStringLiteral("i"), -7), expected);
    }

    // The text uses a point whatever the locale, a capital E with no plus sign or padding zeros,
    // and no more digits than needed: 0.1 stays "0.1", and 100.0 loses its fraction.
    void floats_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("tenth") << 0.1 << u"0.1"_qs;
        QTest::newRow("negative") << -2.5 << u"-2.5"_qs;
        QTest::newRow("large") << 1e20 << u"1E20"_qs;
        QTest::newRow("small") << 1.5e-6 << u"1.5E-6"_qs;
        QTest::newRow("integral") << 100.0 << u"100"_qs;
    }
    void floats()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        TmtIniFile ini;
        ini.WriteFloat(S, QStringLiteral("f"), value);
        QCOMPARE(ini.ReadString(S, QStringLiteral("f"), QString()), text);
        // QCOMPARE on doubles accepts a tiny relative difference, about one part in 10^12, so this
        // checks the round trip closely but not bit for bit.
        QCOMPARE(ini.ReadFloat(S, QStringLiteral("f"), -1), value);
    }
    // A decimal comma is accepted on reading, so "1,5" gives 1.5. Text left over after the number
    // rejects the whole value rather than yielding its first part.
    void floatReadsCommaAndFallsBack()
    {
        TmtIniFile ini;
        ini.WriteString(S, QStringLiteral("comma"), QStringLiteral("1,5"));
        ini.WriteString(S, QStringLiteral("bad"), QStringLiteral("1.5x"));
        QCOMPARE(ini.ReadFloat(S, QStringLiteral("comma"), 0), 1.5);
        QCOMPARE(ini.ReadFloat(S, QStringLiteral("bad"), 9), 9.0);
    }

    void dateTimes()
    {
        TmtIniFile ini;
        // Dates are doubles: whole days counted from 1899-12-30, plus the time as a fraction of a
        // day. Here 10:20:30 is 37230 seconds, and 37230 / 86400 is about 0.4309.
        const double stamp = 45356.0 + (10 * 3600 + 20 * 60 + 30) / 86400.0; // 2024-03-05 10:20:30
        ini.WriteDateTime(S, QStringLiteral("dt"), stamp);
        QCOMPARE(ini.ReadString(S, QStringLiteral("dt"), QString()), QStringLiteral("2024-03-05 10:20:30"));
        // The stored text has whole seconds, and a fraction such as 0.4309 is not exact in binary,
        // so a tolerance is needed; 1e-8 of a day is a little under a millisecond.
        QVERIFY(qAbs(ini.ReadDateTime(S, QStringLiteral("dt"), 0) - stamp) < 1e-8);
        // A value without a fraction is written as the date alone, with no 00:00:00 behind it.
        ini.WriteDateTime(S, QStringLiteral("midnight"), 45356.0);
        QCOMPARE(ini.ReadString(S, QStringLiteral("midnight"), QString()), QStringLiteral("2024-03-05"));
        ini.WriteString(S, QStringLiteral("iso"), QStringLiteral("2024-03-05T10:20:30"));
        QVERIFY(qAbs(ini.ReadDateTime(S, QStringLiteral("iso"), 0) - stamp) < 1e-8);
        // The text holds a time as well, but ReadDate gives only the whole days.
        QCOMPARE(ini.ReadDate(S, QStringLiteral("iso"), 0), 45356.0);
        // 0.75 of a day is 18 hours; a time is stored without a date.
        ini.WriteTime(S, QStringLiteral("t"), 0.75);
        QCOMPARE(ini.ReadString(S, QStringLiteral("t"), QString()), QStringLiteral("18:00:00"));
        QCOMPARE(ini.ReadTime(S, QStringLiteral("t"), 0), 0.75);
        ini.WriteString(S, QStringLiteral("bad"), QStringLiteral("soon"));
        QCOMPARE(ini.ReadDateTime(S, QStringLiteral("bad"), 29221.0), 29221.0);
    }

    // The same text in three encodings. bomWritten tells whether the saved file must start with
    // the UTF-8 mark, which holds for a file that came with any mark, the UTF-16 one included.
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("bomWritten");
        // The literal is split after \x9f because the "e" that follows is a hex digit and would be
        // taken into the escape.
        const QByteArray text = "[Texte]\nGru\xc3\x9f=Stra\xc3\x9f"
                                "e \xe2\x80\x94 \xe5\x9c\xb0\xe5\x9b\xbe\n";
        QTest::newRow("utf-8") << text << false;
        QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF" + text) << true;
        const QString s = QString::fromUtf8(text);
        QByteArray utf16("\xFF\xFE");
        // utf16() gives the units in the machine's byte order, which matches the little-endian
        // mark FF FE on a little-endian machine. Each unit is two bytes, hence the doubled size.
        utf16.append(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
        QTest::newRow("utf-16 with mark") << utf16 << true;
    }
    void encodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, bomWritten);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.ini"));
        WriteAll(path, bytes);
        TmtIniFile ini(path);
        QCOMPARE(ini.LoadStatus(), ilsOk);
        const QString expected = QString::fromUtf8("Stra\xc3\x9f"
                                                   "e \xe2\x80\x94 \xe5\x9c\xb0\xe5\x9b\xbe");
        QCOMPARE(
            ini.ReadString(QStringLiteral("texte"), QString::fromUtf8("GRU\xc3\x9f"), QString()), expected);
        ini.WriteString(
            QStringLiteral("Texte"), QStringLiteral("Neu"), QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
        ini.UpdateFile();
        const QByteArray saved = ReadAll(path);
        QCOMPARE(saved.startsWith("\xEF\xBB\xBF"), bomWritten);
        // The new line is UTF-8 in all three rows, so a file that was UTF-16 has been converted by
        // the save.
        QVERIFY(saved.endsWith("Neu=\xc3\xa9t\xc3\xa9\n"));
        QCOMPARE(
            TmtIniFile(path).ReadString(QStringLiteral("Texte"), QString::fromUtf8("Gru\xc3\x9f"), QString()),
            expected);
    }
    void legacySingleByteFileReadsAsLatin1()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.ini"));
        // A lone E9 followed by a line end is not valid UTF-8. It must be read as Latin-1, where
        // E9 is an e with an acute accent, and the status still is ilsOk.
        WriteAll(path, QByteArray("[A]\nName=Caf\xe9\n"));
        TmtIniFile ini(path);
        QCOMPARE(ini.LoadStatus(), ilsOk);
        QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("Name"), QString()),
            QString::fromUtf8("Caf\xc3\xa9"));
    }

    // Lines of an older single-byte file keep their bytes when the file is
    // saved again; changed and new lines are UTF-8, and each line reads back as
    // it was written.
    void legacyBytesSurviveASave()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.ini"));
        // The Latin-1 byte stands in a comment, a section name and values, so each kind of line
        // has to keep its own bytes through the save.
        WriteAll(path,
            QByteArray("; Caf\xe9 notes\r\n[Caf\xe9]\r\nName=Caf\xe9\r\nOther=na\xefve\r\nAscii=1\r\n"));
        TmtIniFile ini(path);
        const QString cafe = QString::fromUtf8("Caf\xc3\xa9");
        QCOMPARE(ini.ReadString(cafe, QStringLiteral("Name"), QString()), cafe);
        // What a settings object does: read every value and write it back.
        for (const QString& key : ini.ReadSection(cafe))
            ini.WriteString(cafe, key, ini.ReadString(cafe, key, QString()));
        ini.WriteString(cafe, QStringLiteral("Other"), QString::fromUtf8("\xe5\x9c\xb0"));
        // The same text as in Name, but on a new line: Name keeps its single byte E9, while New is
        // saved as the two bytes C3 A9.
        ini.WriteString(cafe, QStringLiteral("New"), cafe);
        ini.UpdateFile();
        QCOMPARE(ReadAll(path),
            QByteArray("; Caf\xe9 notes\r\n[Caf\xe9]\r\nName=Caf\xe9\r\nOther=\xe5\x9c\xb0\r\nAscii=1\r\n"
                       "New=Caf\xc3\xa9\r\n"));
        // The file now mixes Latin-1 and UTF-8 lines. It reads back correctly only if each line is
        // decoded by itself and not the file as a whole.
        const TmtIniFile back(path);
        QCOMPARE(back.ReadString(cafe, QStringLiteral("Name"), QString()), cafe);
        QCOMPARE(
            back.ReadString(cafe, QStringLiteral("Other"), QString()), QString::fromUtf8("\xe5\x9c\xb0"));
        QCOMPARE(back.ReadString(cafe, QStringLiteral("New"), QString()), cafe);
    }

    // A line with binary data in it costs that line only: every other line is
    // read, and a save writes them back as they were, without the damaged one.
    void damagedLineCostsThatLineOnly_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("keys"); // what reads back, in order
        QTest::addColumn<QByteArray>("saved"); // the file after a save that changed nothing
        QTest::newRow("settings, NUL inside a key")
            << WithNul("[TmtSettingBase]\nMainFormPos.cx=10\nMainForm", "Pos.cy=20\nAskedUserUiLanguage=1\n")
            << "TmtSettingBase" << QStringList { u"MainFormPos.cx=10"_qs, u"AskedUserUiLanguage=1"_qs }
            << QByteArray("[TmtSettingBase]\nMainFormPos.cx=10\nAskedUserUiLanguage=1\n");
        QTest::newRow("recent maps, NUL inside a path")
            << WithNul("[MRU]\r\nMRU1=/maps/a.vbrk\r\nMRU2=/maps/", "b.vbrk\r\nMRU3=/maps/c.vbrk\r\n")
            << "MRU" << QStringList { u"MRU1=/maps/a.vbrk"_qs, u"MRU3=/maps/c.vbrk"_qs }
            << QByteArray("[MRU]\r\nMRU1=/maps/a.vbrk\r\nMRU3=/maps/c.vbrk\r\n");
        // Combines both cases: losing the line with the NUL must not make the Latin-1 line above
        // it change its bytes.
        QTest::newRow("recent maps, NUL and a Latin-1 name")
            << WithNul("[MRU]\nMRU1=/maps/caf\xe9.vbrk\nMRU2=", "\nMRU3=/maps/c.vbrk\n") << "MRU"
            << QStringList { QString::fromUtf8("MRU1=/maps/caf\xc3\xa9.vbrk"), u"MRU3=/maps/c.vbrk"_qs }
            << QByteArray("[MRU]\nMRU1=/maps/caf\xe9.vbrk\nMRU3=/maps/c.vbrk\n");
    }
    void damagedLineCostsThatLineOnly()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QStringList, keys);
        QFETCH(QByteArray, saved);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.ini"));
        WriteAll(path, file);
        TmtIniFile ini(path);
        // Damage is reported by a status of its own, while the remaining lines are loaded and
        // usable.
        QCOMPARE(ini.LoadStatus(), ilsDamagedLines);
        QVERIFY2(ini.LoadError().contains(QStringLiteral("1 of the")), qPrintable(ini.LoadError()));
        QCOMPARE(ini.ReadSectionValues(section), keys);
        // What a settings object does: every value read and written back.
        for (const QString& key : ini.ReadSection(section))
            ini.WriteString(section, key, ini.ReadString(section, key, QString()));
        // The values written back are the ones just read, yet the save has to replace the file so
        // that the damaged line goes from the disk too.
        ini.UpdateFile();
        QCOMPARE(ReadAll(path), saved);
    }

    // With a byte-order mark, lines that are not UTF-8 keep their bytes too.
    void byteOrderMarkAndSingleByteLines()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("MRUList.ini"));
        // After the mark, MRU1 has a lone Latin-1 byte and MRU2 proper UTF-8. The mark must not
        // force the first to be read as broken UTF-8.
        WriteAll(path,
            QByteArray(
                "\xEF\xBB\xBF[MRU]\r\nMRU1=/maps/caf\xe9.vbrk\r\nMRU2=/maps/\xc3\xa9t\xc3\xa9.vbrk\r\n"));
        TmtIniFile ini(path);
        QCOMPARE(ini.LoadStatus(), ilsOk);
        QCOMPARE(
            ini.ReadString(u"MRU"_qs, u"MRU1"_qs, QString()), QString::fromUtf8("/maps/caf\xc3\xa9.vbrk"));
        QCOMPARE(ini.ReadString(u"MRU"_qs, u"MRU2"_qs, QString()),
            QString::fromUtf8("/maps/\xc3\xa9t\xc3\xa9.vbrk"));
        ini.WriteString(u"MRU"_qs, u"MRU1"_qs, ini.ReadString(u"MRU"_qs, u"MRU1"_qs, QString()));
        ini.WriteString(u"MRU"_qs, u"MRU3"_qs, u"/maps/new.vbrk"_qs);
        ini.UpdateFile();
        QCOMPARE(ReadAll(path),
            QByteArray("\xEF\xBB\xBF[MRU]\r\nMRU1=/maps/caf\xe9.vbrk\r\nMRU2=/maps/\xc3\xa9t\xc3\xa9.vbrk\r\n"
                       "MRU3=/maps/new.vbrk\r\n"));
    }

    void unreadableFilesReadAsEmptyWithStatus()
    {
        QTemporaryDir dir;
        const QString garbage = dir.filePath(QStringLiteral("garbage.ini"));
        // 7919 is odd, so the multiples taken modulo 256 run through all 256 byte values before
        // they repeat: 0, 239, 222 and so on. The data is the same in each run and has a NUL as
        // its first byte.
        QByteArray bytes;
        for (int i = 0; i < 4096; ++i)
            bytes.append(char((i * 7919) % 256));
        WriteAll(garbage, bytes);
        TmtIniFile bin(garbage);
        QCOMPARE(bin.LoadStatus(), ilsNotText);
        QVERIFY(!bin.LoadError().isEmpty());
        QVERIFY(bin.ReadSections().isEmpty());
        QCOMPARE(bin.ReadInteger(QStringLiteral("A"), QStringLiteral("B"), 5), 5);

        // A folder exists but cannot be read as a file, which is told apart both from a missing
        // file and from content that is not text.
        TmtIniFile folder(dir.path());
        QCOMPARE(folder.LoadStatus(), ilsUnreadable);
        QVERIFY(folder.ReadSections().isEmpty());
    }

    // Each row would read back as something else if it were written as it stands. The first value
    // would become three lines, k=a, [Evil] and x=1; the key "a=b" with value v would give a=b=v,
    // which reads as key a.
    void namesAndValuesCannotInjectLines_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("line break in value") << S << u"k"_qs << u"a\n[Evil]\nx=1"_qs;
        QTest::newRow("carriage return in value") << S << u"k"_qs << u"a\rb"_qs;
        QTest::newRow("NUL in value") << S << u"k"_qs << QStringLiteral("a") + QChar(0);
        QTest::newRow("equals in key") << S << u"a=b"_qs << u"v"_qs;
        // A key of blanks only counts as empty.
        QTest::newRow("empty key") << S << u" "_qs << u"v"_qs;
        QTest::newRow("comment key") << S << u";k"_qs << u"v"_qs;
        QTest::newRow("section-like key") << S << u"[k]"_qs << u"v"_qs;
        QTest::newRow("line break in section") << u"A\nB"_qs << u"k"_qs << u"v"_qs;
    }
    void namesAndValuesCannotInjectLines()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        TmtIniFile ini;
        // Gives the instance some content first, so that the comparison after the exception can
        // show both a lost line and a half-made edit, such as a section header added before the
        // key was refused.
        ini.WriteString(S, QStringLiteral("keep"), QStringLiteral("1"));
        const QStringList before = ini.GetStrings();
        QVERIFY_THROWS_EXCEPTION(EIniFileException, ini.WriteString(section, key, value));
        QCOMPARE(ini.GetStrings(), before);
    }

    void failedSaveLeavesOldFileWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        const QByteArray old = "[TmtSettingBase]\nMainFormMaximized=1\n";
        WriteAll(path, old);
        TmtIniFile ini(path);
        // The lines from Key1000 on have 13 bytes each, so they alone take 13,000 bytes and the
        // save must run into the 4,096-byte limit below.
        for (int i = 0; i < 2000; ++i)
            ini.WriteInteger(QStringLiteral("Big"), QStringLiteral("Key%1").arg(i), i);
        {
            TFileSizeLimit full(4096); // the device "fills up" after 4 KiB
            QString err;
            // Both ways of saving meet the same failure: TryUpdateFile returns false with a
            // message naming the file, UpdateFile throws. The limit ends with this block, so the
            // save after it can succeed.
            QVERIFY(!ini.TryUpdateFile(&err));
            QVERIFY2(err.contains(path), qPrintable(err));
            QVERIFY_THROWS_EXCEPTION(EIniFileException, ini.UpdateFile());
        }
        QCOMPARE(ReadAll(path), old);
        // Hidden files are listed too, so a partly written temporary file left behind would be
        // found even if its name began with a dot.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"settings.ini"_qs });
        QVERIFY(ini.Modified()); // the edits are still there for another try
        ini.UpdateFile();
        QCOMPARE(TmtIniFile(path).ReadInteger(QStringLiteral("Big"), QStringLiteral("Key1999"), 0), 1999);
    }

    // Two running instances of the program with the same settings file: each
    // save keeps what the other wrote in between, key by key; a key both
    // changed has the value of the last save.
    void instancesMergePerKey()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        WriteAll(path, "; kept\n[S]\nshared=1\nfirst=1\nsecond=1\ngone=1\n\n[Other]\nx=1\n");
        // Both instances load the file before either saves, so each starts from the same old
        // values.
        TmtIniFile first(path);
        TmtIniFile second(path);
        first.WriteString(S, QStringLiteral("first"), QStringLiteral("A"));
        first.WriteString(S, QStringLiteral("shared"), QStringLiteral("A"));
        first.UpdateFile();
        // second still holds first=1 from its own load. Its save must put only the keys it changed
        // into the file's current content; writing out its whole memory would undo first=A.
        second.WriteString(S, QStringLiteral("second"), QStringLiteral("B"));
        second.WriteString(S, QStringLiteral("shared"), QStringLiteral("B"));
        // A deletion has to be carried into the merge like a changed value, or the line still in
        // the file would bring the key back.
        second.DeleteKey(S, QStringLiteral("gone"));
        second.WriteString(QStringLiteral("New"), QStringLiteral("y"), QStringLiteral("2"));
        second.UpdateFile();
        const QByteArray merged = "; kept\n[S]\nshared=B\nfirst=A\nsecond=B\n\n[Other]\nx=1\n\n[New]\ny=2\n";
        QCOMPARE(ReadAll(path), merged);
        // What the second wrote stays when the first saves again without changes.
        first.UpdateFile();
        QCOMPARE(ReadAll(path), merged);
        // first loaded second=1 and never changed it. After its save it holds B, so saving also
        // takes the other instance's values into memory.
        QCOMPARE(first.ReadString(S, QStringLiteral("second"), QString()), QStringLiteral("B"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"settings.ini"_qs });
    }

    // A line far longer than any setting costs that line only, and is never
    // held in memory whole.
    void aHugeLineCostsOnlyThatLine()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        QByteArray text = "[S]\nbefore=1\nhuge=";
        // The value alone is 10 bytes over the limit, so the line is too long however "huge=" is
        // counted.
        text += QByteArray(TmtIniFile::MaxLineBytes + 10, 'x');
        // The long line ends in CRLF and the others in LF. Skipping it must consume the whole line
        // end, or a stray one would turn up in the saved file.
        text += "\r\nafter=2\n";
        WriteAll(path, text);
        TmtIniFile ini(path);
        QCOMPARE(ini.LoadStatus(), ilsDamagedLines);
        QCOMPARE(
            ini.LoadError(), QStringLiteral("1 line(s) longer than 1 MiB of \"%1\" were left out").arg(path));
        QCOMPARE(ini.ReadSectionValues(S), QStringList({ u"before=1"_qs, u"after=2"_qs }));
        ini.UpdateFile();
        QCOMPARE(ReadAll(path), QByteArray("[S]\nbefore=1\nafter=2\n"));
    }

    // The settings file's name is the program's own: a link there is refused
    // and the file it leads to stays as it was.
    void aLinkAtTheNameIsNotWrittenThrough()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("notes.txt"));
        WriteAll(target, "[S]\nmine=1\n");
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        // On Unix this makes a symbolic link at path that leads to target.
        QVERIFY(QFile::link(target, path));
        TmtIniFile ini(path);
        QCOMPARE(ini.ReadInteger(S, QStringLiteral("mine"), 0), 1); // read, as any file
        ini.WriteInteger(S, QStringLiteral("mine"), 2);
        QString err;
        QVERIFY(!ini.TryUpdateFile(&err));
        // The full message is compared, so a change to its wording has to be made here as well.
        QCOMPARE(err,
            QStringLiteral(
                "Cannot save the settings file %1: it is a symbolic link to %2, which this program "
                "did not make. Nothing was written, and the file it leads to is as it was. Remove "
                "the link, or put the file itself in its place.")
                .arg(path, target));
        QCOMPARE(ReadAll(target), QByteArray("[S]\nmine=1\n"));
        // Together with the line above this rules out both ways of going wrong: writing through
        // the link would change the target, and replacing the name would turn the link into a
        // plain file.
        QVERIFY(QFileInfo(path).isSymLink());
    }

    void saveIntoMissingFolderIsReported()
    {
        QTemporaryDir dir;
        // Loading with a path in a missing folder does not throw; the failure comes with the save,
        // which does not create the folders.
        TmtIniFile ini(dir.filePath(QStringLiteral("no/such/folder/a.ini")));
        ini.WriteInteger(S, QStringLiteral("k"), 1);
        QVERIFY_THROWS_EXCEPTION(EIniFileException, ini.UpdateFile());
        // An instance without a file name has nowhere to save to, so TryUpdateFile returns false.
        // The error text may be left out by the caller.
        TmtIniFile memoryOnly;
        QVERIFY(!memoryOnly.TryUpdateFile());
    }
};

// The class with Q_OBJECT is defined in this source file, so the code moc generates for it is
// included below; without it the class would not link.
BRC_TEST_MAIN(TestMtIniFile)
#include "tst_mtIniFile.moc"
