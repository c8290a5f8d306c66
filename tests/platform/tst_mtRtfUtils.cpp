/*
 * Checks the RTF helpers against fixed expected values: telling RTF from other text, decoding
 * bytes of a Windows code page, mapping a charset number to a code page, and finding the 1252 byte
 * of a character. Each _data() slot supplies rows that QtTest feeds to the slot of the same base
 * name, which fetches them by column name. The tests share no state, so they can run alone.
 */
#include "BrcTest.h"
#include "platform/rtf/mtRtfCodePages.h"
#include "platform/rtf/mtRtfUtils.h"

class TestRtfUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void isRtfText_data();
    void isRtfText();
    void codePages_data();
    void codePages();
    void charsetCodePages();
    void cp1252Bytes();
};

void TestRtfUtils::isRtfText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rtf");
    QTest::newRow("rich edit header") << QStringLiteral("{\\rtf1\\ansi x}") << true;
    QTest::newRow("upper case") << QStringLiteral("{\\RTF1 x}") << true;
    QTest::newRow("mixed case") << QStringLiteral("{\\Rtf") << true;
    QTest::newRow("urtf") << QStringLiteral("{urtf1 x}") << true;
    QTest::newRow("URTF") << QStringLiteral("{URTF1 x}") << true;
    // The signature has to start at the very first character; a single space or line break ahead
    // of it makes the answer false.
    QTest::newRow("leading space") << QStringLiteral(" {\\rtf1 x}") << false;
    QTest::newRow("leading line break") << QStringLiteral("\n{\\rtf1 x}") << false;
    QTest::newRow("too short") << QStringLiteral("{\\rt") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("plain text") << QStringLiteral("rtf1 is a format") << false;
    QTest::newRow("backslash urtf") << QStringLiteral("{\\urtf1") << false;
}

void TestRtfUtils::isRtfText()
{
    QFETCH(QString, text);
    QFETCH(bool, rtf);
    QCOMPARE(IsRtfText(text), rtf);
    // The same row goes in again as UTF-8 bytes, and the answer must not change.
    QCOMPARE(IsRtfText(text.toUtf8()), rtf);
}

// One telling character of each code page the codec must read.
void TestRtfUtils::codePages_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("1250") << 1250 << QByteArray("\xb9") << QStringLiteral("ą");
    QTest::newRow("1251") << 1251 << QByteArray("\xc0") << QStringLiteral("А");
    // 0x80 and 0x9F tell 1252 from Latin-1, where they are control codes and not € and Ÿ.
    QTest::newRow("1252") << 1252 << QByteArray("\xe9\x80\x9f") << QStringLiteral("é€Ÿ");
    // 0x81 has no character in 1252, so it comes out as the control code of the same value.
    QTest::newRow("1252 undefined byte") << 1252 << QByteArray("\x81") << QStringLiteral("\u0081");
    QTest::newRow("1253") << 1253 << QByteArray("\xe1") << QStringLiteral("α");
    QTest::newRow("1254") << 1254 << QByteArray("\xfd") << QStringLiteral("ı");
    QTest::newRow("1255") << 1255 << QByteArray("\xe0") << QStringLiteral("א");
    QTest::newRow("1256") << 1256 << QByteArray("\xc7") << QStringLiteral("ا");
    QTest::newRow("1257") << 1257 << QByteArray("\xe0") << QStringLiteral("ą");
    QTest::newRow("1258") << 1258 << QByteArray("\xf5") << QStringLiteral("ơ");
    QTest::newRow("874") << 874 << QByteArray("\xa1") << QStringLiteral("ก");
    QTest::newRow("932") << 932 << QByteArray("\x93\xfa\x96\x7b") << QStringLiteral("日本");
    QTest::newRow("936") << 936 << QByteArray("\xd6\xd0\xce\xc4") << QStringLiteral("中文");
    QTest::newRow("949") << 949 << QByteArray("\xc7\xd1\xb1\xb9") << QStringLiteral("한국");
    QTest::newRow("950") << 950 << QByteArray("\xa4\xa4\xa4\xe5") << QStringLiteral("中文");
    // 0xD6 opens a two-byte character whose second byte never comes, so it turns into U+FFFD. As
    // codePages() decodes twice, a lead byte kept back would also spoil the second result.
    QTest::newRow("936 dangling lead byte") << 936 << QByteArray("a\xd6") << QStringLiteral("a\uFFFD");
    QTest::newRow("unknown code page reads as 1252") << 99999 << QByteArray("\xe9") << QStringLiteral("é");
}

void TestRtfUtils::codePages()
{
    QFETCH(int, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    TmtRtfTextDecoder decoder;
    QCOMPARE(decoder.Decode(codePage, bytes), text);
    // A second piece decodes afresh (no state left from the first).
    QCOMPARE(decoder.Decode(codePage, bytes), text);
}

void TestRtfUtils::charsetCodePages()
{
    // 0 means that no code page follows from the charset; the unknown 999 gives it too.
    QCOMPARE(MtRtfCodePageForCharset(0), 0);
    QCOMPARE(MtRtfCodePageForCharset(2), 0);
    QCOMPARE(MtRtfCodePageForCharset(128), 932);
    QCOMPARE(MtRtfCodePageForCharset(134), 936);
    QCOMPARE(MtRtfCodePageForCharset(161), 1253);
    QCOMPARE(MtRtfCodePageForCharset(238), 1250);
    QCOMPARE(MtRtfCodePageForCharset(999), 0);
}

void TestRtfUtils::cp1252Bytes()
{
    QCOMPARE(MtRtfCp1252Byte(u'a'), int('a'));
    QCOMPARE(MtRtfCp1252Byte(u'é'), 0xE9);
    QCOMPARE(MtRtfCp1252Byte(u'€'), 0x80);
    QCOMPARE(MtRtfCp1252Byte(u'Ÿ'), 0x9F);
    // Encoding is stricter than decoding: byte 0x81 decodes to U+0081, yet U+0081 gives -1 here.
    QCOMPARE(MtRtfCp1252Byte(0x81), -1);
    QCOMPARE(MtRtfCp1252Byte(u'α'), -1);
}

BRC_TEST_MAIN(TestRtfUtils)
#include "tst_mtRtfUtils.moc"
