/*
 * Tests text lookup through a replaceable hook, the parsing of language files and Delphi-style
 * formatting. KzLangStr passes its key and default to the function in KzLangStrLookup, a global
 * that the tests share, so each lookup test sets the hook it needs first. The installed provider
 * reads from the language manager singleton, whose translation is cleared again at the end.
 */
#include "BrcTest.h"
#include "kz/KzFormatU.h"
#include "kz/KzLangUtilsDkLangProviderU.h"
#include "kz/KzLangUtilsU.h"
#include "kz/KzLanguageManagerU.h"
#include "platform/mtExceptions.h"

class TestKzLang : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultHook()
    {
        KzLangStrLookup = &DefaultLangStrLookup;
        QCOMPARE(KzLangStr(QStringLiteral("lngX"), QStringLiteral("X")), QStringLiteral("X"));
        // With no default text the plain lookup falls back to the key itself.
        QCOMPARE(KzLangStr(QStringLiteral("lngX"), QString()), QStringLiteral("lngX"));
    }
    void installedProvider()
    {
        InstallDkLangStrLookup();
        auto& lm = TKzLanguageManager::Instance();
        lm.SetTranslation({ { QStringLiteral("lngEmpty"), QString() },
            { QStringLiteral("lngKnown"), QStringLiteral("Known") } });
        // The provider marks an unknown key with ERR- only when there is no default to show
        // instead.
        QCOMPARE(KzLangStr(QStringLiteral("lngUnknownKey"), QString()), QStringLiteral("ERR-lngUnknownKey"));
        QCOMPARE(KzLangStr(QStringLiteral("lngUnknownKey"), QStringLiteral("Dflt")), QStringLiteral("Dflt"));
        // A key that is present wins even if its text is empty; the default is for missing keys.
        QCOMPARE(KzLangStr(QStringLiteral("lngEmpty"), QStringLiteral("Dflt")), QString());
        QCOMPARE(KzLangStr(QStringLiteral("lngKnown"), QStringLiteral("Dflt")), QStringLiteral("Known"));
        lm.ClearTranslation();
        KzLangStrLookup = &DefaultLangStrLookup;
    }
    void parseLng()
    {
        // Comment, section and lines without an equals sign are dropped. A line splits at its
        // first equals sign; the key is trimmed, while the value keeps its leading space and loses
        // the carriage return.
        const auto h = TKzLanguageManager::ParseLngText(
            QStringLiteral("; c\n[Constants]\na=one\r\nb = two=2\nc=x\\ny\\\\z\\q\nnoequals\n"));
        QCOMPARE(h.value(QStringLiteral("a")), QStringLiteral("one"));
        QCOMPARE(h.value(QStringLiteral("b")), QStringLiteral(" two=2"));
        // Backslash n becomes a line break and a double backslash a single one; the unknown escape
        // with q stays as it is.
        QCOMPARE(h.value(QStringLiteral("c")), QStringLiteral("x\ny\\z\\q"));
        QCOMPARE(h.size(), 3);
    }
    void format_data()
    {
        QTest::addColumn<QString>("fmt");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("s") << QStringLiteral("File %s!") << QVariantList { QStringLiteral("a") }
                           << QStringLiteral("File a!");
        QTest::newRow("d width") << QStringLiteral("[%5d]") << QVariantList { 42 }
                                 << QStringLiteral("[   42]");
        QTest::newRow("d left") << QStringLiteral("[%-4d]") << QVariantList { 7 } << QStringLiteral("[7   ]");
        // Precision is the least number of digits and does not count the sign, so -5 becomes -005.
        QTest::newRow("d prec") << QStringLiteral("%.3d") << QVariantList { -5 } << QStringLiteral("-005");
        QTest::newRow("x") << QStringLiteral("%x") << QVariantList { 255 } << QStringLiteral("FF");
        QTest::newRow("f") << QStringLiteral("%.2f") << QVariantList { 3.14159 } << QStringLiteral("3.14");
        QTest::newRow("f default") << QStringLiteral("%f") << QVariantList { 2.0 } << QStringLiteral("2.00");
        QTest::newRow("n") << QStringLiteral("%.0n") << QVariantList { 1234567.0 }
                           << QStringLiteral("1,234,567");
        // For e the precision counts all significant digits, here 1.23, and the exponent has three
        // digits.
        QTest::newRow("e") << QStringLiteral("%.3e") << QVariantList { 1234.5 }
                           << QStringLiteral("1.23E+003");
        QTest::newRow("g") << QStringLiteral("%g") << QVariantList { 0.5 } << QStringLiteral("0.5");
        // Argument indexes start at zero, so %1 picks b.
        QTest::newRow("index") << QStringLiteral("%1:s %0:s")
                               << QVariantList { QStringLiteral("a"), QStringLiteral("b") }
                               << QStringLiteral("b a");
        // The star takes the width 3 from the arguments before the value 1 is read.
        QTest::newRow("star") << QStringLiteral("%*d") << QVariantList { 3, 1 } << QStringLiteral("  1");
        QTest::newRow("percent") << QStringLiteral("100%%") << QVariantList {} << QStringLiteral("100%");
    }
    void format()
    {
        QFETCH(QString, fmt);
        QFETCH(QVariantList, args);
        QFETCH(QString, expected);
        QCOMPARE(DelphiFormat(fmt, args), expected);
    }
    void formatMismatchRaises()
    {
        // The three cases are an argument of the wrong type, too few arguments, and a percent sign
        // with nothing after it.
        QVERIFY_THROWS_EXCEPTION(EConvertError, DelphiFormat(QStringLiteral("%d"), { QStringLiteral("x") }));
        QVERIFY_THROWS_EXCEPTION(
            EConvertError, DelphiFormat(QStringLiteral("%s %s"), { QStringLiteral("x") }));
        QVERIFY_THROWS_EXCEPTION(EConvertError, DelphiFormat(QStringLiteral("50%"), {}));
    }
};

BRC_TEST_MAIN(TestKzLang)
#include "tst_KzLang.moc"
