/*
 * Checks the string helpers by comparing their results with literal expected text. The tables pin
 * down edge cases such as null strings, characters that change length when upper-cased, and counts
 * larger than the text. Most checks are independent of each other, but the number checks read the
 * system locale, so they build their expected text from the same locale. The language lookup is a
 * global hook: the last test replaces it and puts the default back before its final check.
 */
#include "BrcTest.h"
#include "kz/KzLangUtilsU.h"
#include "kz/KzStrUtils.h"

#include <QSet>

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself:
// it fills the table, and the slot of the same name without the suffix then runs once for each
// row. The column names and types must match the QFETCH calls exactly, or the row fails at run
// time instead of at compile time.
class TestKzStrUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void replaceStrEx_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("oldPattern");
        QTest::addColumn<QString>("newPattern");
        // The flags are two bits that combine: 1 replaces all matches instead of only the first,
        // and 2 ignores case. So 3 means all matches in any case, and 0 means the first exact
        // match.
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("expected");
        const QString t = QStringLiteral("aXbxc");
        const QString x = QStringLiteral("x");
        const QString dd = QStringLiteral("--");
        QTest::newRow("all, any case") << t << x << dd << 3 << QStringLiteral("a--b--c");
        QTest::newRow("all, case-sensitive") << t << x << dd << 1 << QStringLiteral("aXb--c");
        // The first exact match is the small x at index 3. The capital X at index 1 is passed
        // over, not counted as the first match.
        QTest::newRow("first, case-sensitive") << t << x << dd << 0 << QStringLiteral("aXb--c");
        QTest::newRow("first, any case") << t << x << dd << 2 << QStringLiteral("a--bxc");
        // The search goes on behind the replaced match. In "aaa" the match covers indexes 0 and 1,
        // so only the last "a" is left, which is too short to match again, giving "ba".
        QTest::newRow("no overlap") << QStringLiteral("aaa") << QStringLiteral("aa") << QStringLiteral("b")
                                    << 1 << QStringLiteral("ba");
        QTest::newRow("same length") << QStringLiteral("abcabc") << QStringLiteral("BC")
                                     << QStringLiteral("XY") << 3 << QStringLiteral("aXYaXY");
        QTest::newRow("shorter, tail kept") << QStringLiteral("one, two, three") << QStringLiteral(", ")
                                            << QStringLiteral(",") << 1 << QStringLiteral("one,two,three");
        QTest::newRow("case kept outside") << QStringLiteral("Hello World") << QStringLiteral("WORLD")
                                           << QStringLiteral("there") << 2 << QStringLiteral("Hello there");
        // Full upper-casing turns "ß" into "SS" and would shift every later position.
        QTest::newRow("after sharp s")
            << QStringLiteral("Straße mit X und x") << x << dd << 3 << QStringLiteral("Straße mit -- und --");
        // Ignoring case compares character by character, so ß does not match the two letters SS.
        // Only the real ß is replaced.
        QTest::newRow("sharp s pattern") << QStringLiteral("aßbSSc") << QStringLiteral("ß")
                                         << QStringLiteral("ss") << 3 << QStringLiteral("assbSSc");
        // This symbol takes two UTF-16 units in a QString, so the first "ab" starts at index 3,
        // not 2. Positions must be counted in units, or the cut would be off by one.
        QTest::newRow("non-BMP before match") << QStringLiteral("\U0001D11E ab AB") << QStringLiteral("ab")
                                              << QStringLiteral("c") << 3 << QStringLiteral("\U0001D11E c c");
        QTest::newRow("no letters in pattern")
            << QStringLiteral("1+2+3") << QStringLiteral("+") << QStringLiteral(" plus ") << 3
            << QStringLiteral("1 plus 2 plus 3");
        // An empty pattern matches at every position, so it has to be handled apart: the text
        // comes back unchanged. QString() is null, but Qt compares null and empty strings as
        // equal, so these rows accept either as an empty result.
        QTest::newRow("empty pattern") << t << QString() << dd << 3 << t;
        QTest::newRow("empty text") << QString() << x << dd << 3 << QString();
        QTest::newRow("no match") << t << QStringLiteral("q") << dd << 3 << t;
        QTest::newRow("delete") << QStringLiteral("a-b-c") << QStringLiteral("-") << QString() << 1
                                << QStringLiteral("abc");
    }
    void replaceStrEx()
    {
        QFETCH(QString, text);
        QFETCH(QString, oldPattern);
        QFETCH(QString, newPattern);
        QFETCH(int, flags);
        QFETCH(QString, expected);
        QCOMPARE(ReplaceStrEx(text, oldPattern, newPattern, flags), expected);
    }

    void fastReplace()
    {
        // The two shortcuts differ only in case handling here: FastReplaceStr leaves the capital X
        // alone, while FastReplaceText replaces both letters.
        QCOMPARE(FastReplaceStr(QStringLiteral("aXbxc"), QStringLiteral("x"), QStringLiteral("-")),
            QStringLiteral("aXb-c"));
        QCOMPARE(FastReplaceText(QStringLiteral("aXbxc"), QStringLiteral("x"), QStringLiteral("-")),
            QStringLiteral("a-b-c"));
    }

    void collapseSpaces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("collapsed");
        QTest::newRow("between words") << QStringLiteral("a   b") << QStringLiteral("a b");
        // Runs are shortened to one space, not trimmed, so a space remains at the start. The next
        // row shows the same at the end, and that tabs do not count as spaces.
        QTest::newRow("leading run") << QStringLiteral("   a") << QStringLiteral(" a");
        QTest::newRow("tabs kept") << QStringLiteral("a\t\tb  ") << QStringLiteral("a\t\tb ");
    }
    void collapseSpaces()
    {
        QFETCH(QString, text);
        QFETCH(QString, collapsed);
        QCOMPARE(CollapseSpaces(text), collapsed);
    }

    void stripControlChars_data()
    {
        QTest::addColumn<bool>("removeBackspace");
        QTest::addColumn<bool>("removeLineBreaks");
        QTest::addColumn<QString>("expected");
        // The tab, 0x01 and 0x1F are gone in all three rows. The two switches cover only the
        // backspace and the CR and LF pair.
        QTest::newRow("remove all") << true << true << QStringLiteral("abcd");
        QTest::newRow("keep backspace") << false << true << QStringLiteral("ab\bcd");
        QTest::newRow("keep line breaks") << true << false << QStringLiteral("a\r\nbcd");
    }
    void stripControlChars()
    {
        QFETCH(bool, removeBackspace);
        QFETCH(bool, removeLineBreaks);
        QFETCH(QString, expected);
        // The two control characters are added as QChar values because a hex escape takes in every
        // hex digit after it: written in one literal, the final d would become part of the number.
        const QString text = QStringLiteral("a\r\nb\b\tc") + QChar(0x01) + QChar(0x1F) + QStringLiteral("d");
        QCOMPARE(StripControlChars(text, removeBackspace, removeLineBreaks), expected);
    }

    void parts()
    {
        const QString kv = QStringLiteral("key = value");
        QCOMPARE(GetTextAfter(QStringLiteral("key=value"), QStringLiteral("=")), QStringLiteral("value"));
        // When the separator does not occur, GetTextAfter and GetTextBefore return the whole text,
        // not an empty string. A caller cannot tell from the result alone that the separator was
        // missing.
        QCOMPARE(GetTextAfter(QStringLiteral("key=value"), QStringLiteral(":")), QStringLiteral("key=value"));
        // Passing true trims the blanks next to the separator, so "key = value" splits into "key"
        // and "value".
        QCOMPARE(GetTextAfter(kv, QStringLiteral("="), true), QStringLiteral("value"));
        QCOMPARE(GetTextBefore(kv, QStringLiteral("="), true), QStringLiteral("key"));
        QCOMPARE(GetTextBefore(kv, QStringLiteral("#"), false), kv);
        QCOMPARE(RemoveSuffix(QStringLiteral("a, b, "), QStringLiteral(", ")), QStringLiteral("a, b"));
        // The suffix is compared with case, so ".txt" does not remove ".TXT".
        QCOMPARE(
            RemoveSuffix(QStringLiteral("File.TXT"), QStringLiteral(".txt")), QStringLiteral("File.TXT"));
        QCOMPARE(DeleteLastChars(QStringLiteral("abc"), 2), QStringLiteral("a"));
        // A count beyond the length leaves the text as it is, while a count equal to the length
        // empties it. With "abc", 4 gives "abc" but 3 gives an empty string.
        QCOMPARE(DeleteLastChars(QStringLiteral("abc"), 4), QStringLiteral("abc"));
        QCOMPARE(DeleteLastChars(QStringLiteral("abc"), 3), QString());
        QCOMPARE(DeleteFirstChars(QStringLiteral("abc"), 1), QStringLiteral("bc"));
        QCOMPARE(DeleteFirstChars(QStringLiteral("abc"), 3), QString());
        // The separator goes only between two parts, so an empty first part gives no leading "; ".
        // This lets a list be built up from an empty string.
        QCOMPARE(
            AppendWithSeparator(QString(), QStringLiteral("b"), QStringLiteral("; ")), QStringLiteral("b"));
        QCOMPARE(AppendWithSeparator(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("; ")),
            QStringLiteral("a; b"));
        QCOMPARE(EncloseInParentheses(QStringLiteral("x")), QStringLiteral("(x)"));
    }

    void sameStrEx_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("same");
        QTest::newRow("ascii case") << QStringLiteral("Abc") << QStringLiteral("aBC") << false << true;
        QTest::newRow("ascii case, sensitive")
            << QStringLiteral("Abc") << QStringLiteral("aBC") << true << false;
        // Ignoring case folds only ASCII letters, so Ä and ä stay different even though Unicode
        // pairs them.
        QTest::newRow("non-ascii letters differ")
            << QStringLiteral("Ä") << QStringLiteral("ä") << false << false;
        QTest::newRow("both empty") << QString() << QStringLiteral("") << false << true;
        QTest::newRow("empty and text") << QString() << QStringLiteral("a") << false << false;
        // The codes of [ and { are 0x5B and 0x7B, which differ by 0x20 just as A and a do. Folding
        // by that bit without first checking for a letter would wrongly call them equal.
        QTest::newRow("not letters") << QStringLiteral("[") << QStringLiteral("{") << false << false;
    }
    void sameStrEx()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, same);
        QCOMPARE(SameStrEx(a, b, caseSensitive), same);
    }

    void maskMiddle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("expected");
        // Half of ten is five, but the result keeps the same number of characters on both sides:
        // two and two remain, and six are masked.
        QTest::newRow("half of ten") << QStringLiteral("0123456789") << 50 << QStringLiteral("01******89");
        QTest::newRow("all") << QStringLiteral("abcd") << 100 << QStringLiteral("****");
        QTest::newRow("none") << QStringLiteral("abcd") << 0 << QStringLiteral("abcd");
        // Percentages above 100 act like 100, so the mask never grows longer than the text.
        QTest::newRow("over 100") << QStringLiteral("abcd") << 300 << QStringLiteral("****");
        QTest::newRow("empty") << QString() << 50 << QString();
    }
    void maskMiddle()
    {
        QFETCH(QString, text);
        QFETCH(int, percent);
        QFETCH(QString, expected);
        QCOMPARE(MaskMiddleOfString(text, percent, QLatin1Char('*')), expected);
    }

    void numbers()
    {
        // Zero counts as one digit, which a loop that divides until nothing is left would miss.
        // The other values sit on both sides of a power of ten, up to the largest int.
        QCOMPARE(DigitCount(0), 1);
        QCOMPARE(DigitCount(9), 1);
        QCOMPARE(DigitCount(10), 2);
        QCOMPARE(DigitCount(999999999), 9);
        QCOMPARE(DigitCount(1000000000), 10);
        QCOMPARE(DigitCount(2147483647), 10);
        // ClampInt changes its argument in place, so the variable is checked after each call.
        int v = -5;
        ClampInt(v, 0, 10);
        QCOMPARE(v, 0);
        v = 15;
        ClampInt(v, 0, 10);
        QCOMPARE(v, 10);
        QCOMPARE(FormatThousands(0), QStringLiteral("0"));
        QCOMPARE(FormatThousands(999), QStringLiteral("999"));
        const QChar sep = QLocale::system().groupSeparator().at(0);
        QCOMPARE(FormatThousands(-1234567),
            QStringLiteral("-1") + sep + QStringLiteral("234") + sep + QStringLiteral("567"));
        // The smallest qint64 has no positive counterpart, so negating it before formatting would
        // overflow.
        QCOMPARE(
            FormatThousands(std::numeric_limits<qint64>::min()).size(), 26); // 19 digits, 6 separators, sign
        const QString currency = QLocale::system().currencySymbol();
        // Blanks and the currency symbol of the system locale are ignored. Text that is not a
        // whole number, such as "4.5", gives 0 instead of being rounded.
        QCOMPARE(CurrencyStrToIntDef(QStringLiteral(" 42 ") + currency), 42);
        QCOMPARE(CurrencyStrToIntDef(QStringLiteral("-7")), -7);
        QCOMPARE(CurrencyStrToIntDef(QStringLiteral("4.5")), 0);
    }

    void randomCodes()
    {
        const QString digits = QStringLiteral("23456789");
        // Ten characters are asked for from a pool of eight, and with true the result stops at
        // eight, the size of the pool.
        const QString code8 = RandomCharsFrom(digits, 10, true);
        QCOMPARE(code8.size(), 8);
        for (const QChar c : code8)
            QVERIFY(digits.contains(c));
        QCOMPARE(RandomCharsFrom(QString(), 3, false), QString());

        QString s = QStringLiteral("abcdefgh");
        // The shuffle works in place. Its order is random, so the check sorts a copy and only
        // proves that no character was lost, added or changed.
        ShuffleString(s, false);
        QString sorted = s;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, QStringLiteral("abcdefgh"));

        // The result is random, so one round could pass by luck. Each code of 12 must hold exactly
        // 3 digits and 2 of the given special characters, which leaves 7 others, and none of the
        // look-alikes 0, 1, l, o and O.
        for (int round = 0; round < 50; ++round) {
            const QString code = GenerateRandomCode(12, 3, 2, true, QStringLiteral("#!"));
            QCOMPARE(code.size(), 12);
            int nDigits = 0, nSpecial = 0;
            for (const QChar c : code) {
                nDigits += digits.contains(c);
                nSpecial += (c == QLatin1Char('#') || c == QLatin1Char('!'));
                QVERIFY(!QStringLiteral("01loO").contains(c));
            }
            QCOMPARE(nDigits, 3);
            QCOMPARE(nSpecial, 2);
        }
    }

    void varRecToStr_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("int") << QVariant(-12) << QStringLiteral("-12");
        QTest::newRow("int64") << QVariant(qint64(1) << 40) << QStringLiteral("1099511627776");
        QTest::newRow("bool") << QVariant(true) << QStringLiteral("True");
        QTest::newRow("char") << QVariant(QChar(u'x')) << QStringLiteral("x");
        QTest::newRow("float") << QVariant(2.5) << QStringLiteral("2.5");
        QTest::newRow("string") << QVariant(QStringLiteral("s")) << QStringLiteral("s");
        // The value is stored as a QObject pointer, and the text is the class name taken from the
        // object's meta-object, so it names the derived class. A void pointer carries no such
        // information and gives an empty string.
        QTest::newRow("object") << QVariant::fromValue<QObject*>(this) << QStringLiteral("TestKzStrUtils");
        QTest::newRow("pointer") << QVariant::fromValue<void*>(this) << QString();
    }
    void varRecToStr()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QCOMPARE(VarRecToStr(value), expected);
    }

    void joinStringList()
    {
        const QStringList l { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") };
        QCOMPARE(JoinStringList(l, QStringLiteral(", ")), QStringLiteral("a, b, c"));
        // An empty list gives an empty string, without any separator.
        QCOMPARE(JoinStringList({}, QStringLiteral(", ")), QString());
    }

    void langStrUnquoted()
    {
        // The hook knows one name and hands back the caller's default for all others. That default
        // is empty in the call for "lngMissing", so the result is empty too.
        KzLangStrLookup = [](const QString& aName, void*, const QString& aDefault, QString& aResult) {
            aResult = aName == QLatin1String("lngDont") ? QStringLiteral("Don't 'x'") : aDefault;
        };
        QCOMPARE(GetLangStrUnquoted(QStringLiteral("lngDont")), QStringLiteral("Dont x"));
        QCOMPARE(GetLangStrUnquoted(QStringLiteral("lngMissing")), QString());
        // With the default lookup back in place, the name itself comes back as the text, and its
        // quote is removed like any other.
        KzLangStrLookup = &DefaultLangStrLookup;
        QCOMPARE(GetLangStrUnquoted(QStringLiteral("lng'Key")), QStringLiteral("lngKey"));
    }
};

// The class with Q_OBJECT is declared in a source file, so the moc output must be included here,
// below the class.
BRC_TEST_MAIN(TestKzStrUtils)
#include "tst_KzStrUtils.moc"
