/*
 * Checks the helper's conversions between text and other forms. The XML part escapes attribute
 * values and CDATA, turns them back and compares the two ends, since the way back need not restore
 * the exact input: line breaks become CR LF and control characters are lost. The date part writes
 * and reads a fixed 19-character form and checks which exceptions bad input raises. The remaining
 * tables pin down numbering, URL and mail recognition, integer parsing and language ids, mostly by
 * values on both sides of a limit.
 */
#include "BrcTest.h"
#include "common/MyUtils.h"
#include "kz/KzDateTimeUtilsU.h"
#include "platform/mtExceptions.h"

#include <QXmlStreamReader>

class TestMyUtilsTextConv : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void attrValueRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        // Kept apart from the input because the round trip is not always exact: a single LF comes
        // back as CR LF.
        QTest::addColumn<QString>("back");
        QTest::newRow("mixed") << QStringLiteral("a b & \"q\" 'x' &lt; <y>\ttab\nline")
                               << QStringLiteral("a b & \"q\" 'x' &lt; <y>\ttab\r\nline");
        // The ampersand is itself escaped, so a typed "&nbsp;" travels as "&amp;nbsp;". Undoing
        // "&amp;" first and the other markers after it would turn the user's text into a blank.
        QTest::newRow("markers written by the user")
            << QStringLiteral("&nbsp;&amp;&#13;&quot;") << QStringLiteral("&nbsp;&amp;&#13;&quot;");
        QTest::newRow("every break becomes CR LF")
            << QStringLiteral("a\rb\r\nc\n") << QStringLiteral("a\r\nb\r\nc\r\n");
        // The literal is split before the b because a hexadecimal escape takes in every hex digit
        // that follows, and b is one.
        QTest::newRow("control characters dropped") << QStringLiteral("a\x01\x0b\x1f"
                                                                      "b")
                                                    << QStringLiteral("ab");
        QTest::newRow("empty") << QString() << QString();
    }
    void attrValueRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QString, back);
        const QString escaped = mtHelper->NormalizeXmlNodeAttrValue(text);
        // An XML parser turns raw tabs and line breaks in an attribute value into blanks, and
        // quotes or angle brackets would upset the markup, so none of them may remain.
        for (QChar c : { u' ', u'<', u'>', u'"', u'\'', u'\t', u'\n', u'\r' })
            QVERIFY2(!escaped.contains(c), qPrintable(escaped));
        QCOMPARE(mtHelper->DenormalizeXmlNodeAttrValue(escaped), back);
    }

    void attrValueForm()
    {
        // Pins the stored form, which the round trip alone can't do. CR LF becomes a single
        // "&#13;", and a blank becomes "&nbsp;" as plain characters.
        QCOMPARE(mtHelper->NormalizeXmlNodeAttrValue(QStringLiteral("a <b> & 'c'\r\n\"d\"\t")),
            QStringLiteral("a&nbsp;&lt;b&gt;&nbsp;&amp;&nbsp;&apos;c&apos;&#13;&quot;d&quot;&#9;"));
    }

    void cdata()
    {
        const QString text = QStringLiteral("x]]>y]]]>z\x03");
        const QString escaped = mtHelper->NormalizeXmlCData(text);
        // Each "]]>" is replaced by one \x03. In "]]]>" the first bracket is not part of the end
        // mark and stays. The \x03 at the end of the input is dropped, since it would otherwise
        // come back as a "]]>" that was never there.
        QCOMPARE(escaped, QStringLiteral("x\x03y]\x03z"));
        QVERIFY(!escaped.contains(QStringLiteral("]]>")));
        QCOMPARE(mtHelper->DenormalizeXmlCData(escaped), QStringLiteral("x]]>y]]]>z"));
        QCOMPARE(mtHelper->NormalizeXmlCData(QString()), QString());
        // QStringLiteral takes its length from the literal, so the leading \x00 is a real
        // character here and does not end the string. Of the control characters only tab, LF and
        // CR are kept.
        QCOMPARE(mtHelper->RemoveXmlUnsupportedCtrlChar(QStringLiteral("\x00\x08\ta\n\r\x0c\x0e")),
            QStringLiteral("\ta\n\r"));
    }

    void readCDataText_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("text");
        // The blanks before the section are skipped, and the second section is not appended to the
        // first.
        QTest::newRow("the first section") << "<Note>  <![CDATA[a <b> & c]]><![CDATA[second]]></Note><Next/>"
                                           << "a <b> & c";
        QTest::newRow("after plain text") << "<Note>plain<![CDATA[data]]></Note><Next/>"
                                          << "data";
        // Only sections directly inside the element count, but the child must still be read past.
        QTest::newRow("not in a child") << "<Note><Inner><![CDATA[deep]]></Inner></Note><Next/>"
                                        << "";
        QTest::newRow("none") << "<Note>plain</Note><Next/>"
                              << "";
        QTest::newRow("empty element") << "<Note/><Next/>"
                                       << "";
    }
    void readCDataText()
    {
        QFETCH(QString, xml);
        QFETCH(QString, text);
        // XML allows a single top element, so Root is put around Note and its sibling Next.
        QXmlStreamReader reader(QStringLiteral("<Root>") + xml + QStringLiteral("</Root>"));
        QVERIFY(reader.readNextStartElement()); // Root
        QVERIFY(reader.readNextStartElement()); // Note
        QCOMPARE(TmtHelperText::ReadCDataText(reader), text);
        // The reader has to stop on the end tag of Note whatever was found; stopping earlier or
        // later would make the caller lose its place among the siblings.
        QVERIFY(reader.isEndElement());
        QCOMPARE(reader.name(), QStringLiteral("Note"));
        QVERIFY(reader.readNextStartElement());
        QCOMPARE(reader.name(), QStringLiteral("Next")); // the reader goes on after the element
    }

    void mapDateTimeText()
    {
        // Seconds and milliseconds are zero. The text form has no milliseconds, so other values
        // there would not survive the round trip.
        const double v = EncodeDateTime(2024, 1, 27, 9, 5, 0, 0);
        QCOMPARE(mtHelper->DateTimeToStr(v), QStringLiteral("2024_01_27_09_05_00"));
        QCOMPARE(mtHelper->StrToDateTime(QStringLiteral("2024_01_27_09_05_00")), v);
        // Separators are not checked.
        QCOMPARE(mtHelper->StrToDateTime(QStringLiteral("2024-01-27 09:05:00")), v);
        // One digit short of the 19 characters of the form; the length is refused before the parts
        // are read as numbers.
        const QString shortText = QStringLiteral("2024_01_27_09_05_0");
        try {
            mtHelper->StrToDateTime(shortText);
            // Reached only if nothing was thrown. QFAIL returns from the test at once.
            QFAIL("accepted 18 characters");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("wrong date time string: ") + shortText);
        }
        try {
            // The length is right, so the error comes from the month part, and the message names
            // just that part.
            mtHelper->StrToDateTime(QStringLiteral("2024_0x_27_09_05_00"));
            QFAIL("accepted a letter");
        } catch (const EConvertError& e) {
            QCOMPARE(e.Message(), QStringLiteral("'0x' is not a valid integer value"));
        }
        // Every part is a number, but February has no 30th day, so the conversion fails all the
        // same.
        QVERIFY_THROWS_EXCEPTION(
            EConvertError, mtHelper->StrToDateTime(QStringLiteral("2024_02_30_09_05_00")));
    }

    void strToTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        // Values that are too large are cut to the limits of a day and not refused: 25 becomes 23
        // and 75 becomes 59.
        QTest::newRow("clamped") << QStringLiteral("25:75") << true << 23 << 59;
        QTest::newRow("hour only") << QStringLiteral(" 7 ") << true << 7 << 0;
        // A bad minute does not make the whole text fail; it counts as 0.
        QTest::newRow("minute not a number") << QStringLiteral("8:x") << true << 8 << 0;
        QTest::newRow("negative hour") << QStringLiteral("-3:05") << true << 0 << 5;
        // The only failing row. Both outputs are still set to 0, so a caller never sees its old
        // values.
        QTest::newRow("empty") << QStringLiteral("  ") << false << 0 << 0;
    }
    void strToTime()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, hour);
        QFETCH(int, minute);
        // 99 is neither a valid hour nor a valid minute, so an output left untouched would show.
        uint16_t h = 99, m = 99;
        QCOMPARE(mtHelper->StrToTime(text, h, m), ok);
        QCOMPARE(int(h), hour);
        QCOMPARE(int(m), minute);
    }

    void startOfTheQuarter()
    {
        // Noon on May 31: the time of day has to go as well as the day and the month.
        QCOMPARE(mtHelper->StartOfTheQuarter(EncodeDate(2024, 5, 31) + 0.5), EncodeDate(2024, 4, 1));
        QCOMPARE(mtHelper->StartOfTheQuarter(EncodeDate(2024, 1, 1)), EncodeDate(2024, 1, 1));
        QCOMPARE(mtHelper->StartOfTheQuarter(EncodeDate(2023, 12, 31)), EncodeDate(2023, 10, 1));
        QVERIFY(!mtHelper->GetCurrThreadShortDateFmt().isEmpty());
    }

    void numbering_data()
    {
        QTest::addColumn<bool>("roman");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<QString>("text");
        QTest::newRow("abc 1") << false << 1 << true << QStringLiteral("A");
        QTest::newRow("abc 26") << false << 26 << true << QStringLiteral("Z");
        QTest::newRow("abc 27") << false << 27 << true << QStringLiteral("AA");
        // The letter is repeated, not counted on as in a spreadsheet, where 28 would be AB. For
        // 28, (28 - 1) % 26 = 1 gives B and (28 - 1) / 26 + 1 = 2 gives its length; 53 gives A
        // three times.
        QTest::newRow("abc 28") << false << 28 << true << QStringLiteral("BB");
        QTest::newRow("abc 52") << false << 52 << true << QStringLiteral("ZZ");
        QTest::newRow("abc 53") << false << 53 << true << QStringLiteral("AAA");
        QTest::newRow("abc 78 lower") << false << 78 << false << QStringLiteral("zzz");
        QTest::newRow("abc 3 lower") << false << 3 << false << QStringLiteral("c");
        // There is no letter for zero or below, so the text is empty; the Roman rows below follow
        // the same rule.
        QTest::newRow("abc 0") << false << 0 << true << QString();
        QTest::newRow("abc negative") << false << -5 << true << QString();
        QTest::newRow("roman 0") << true << 0 << true << QString();
        QTest::newRow("roman negative") << true << -4 << true << QString();
        QTest::newRow("roman 1994") << true << 1994 << true << QStringLiteral("MCMXCIV");
        QTest::newRow("roman 4 lower") << true << 4 << false << QStringLiteral("iv");
        QTest::newRow("roman 49 lower") << true << 49 << false << QStringLiteral("xlix");
        // Nothing stands above M, so thousands are simply repeated.
        QTest::newRow("roman 4000") << true << 4000 << true << QStringLiteral("MMMM");
    }
    void numbering()
    {
        QFETCH(bool, roman);
        QFETCH(int, value);
        QFETCH(bool, upper);
        QFETCH(QString, text);
        QCOMPARE(
            roman ? mtHelper->IntToRoman(value, upper) : mtHelper->IntToABCNumberingStr(value, upper), text);
    }

    void isUrl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("url");
        QTest::newRow("www prefix") << QStringLiteral("www.example.com") << true;
        QTest::newRow("no scheme, no www") << QStringLiteral("example.com") << false;
        QTest::newRow("space") << QStringLiteral("www.exa mple.com") << false;
        QTest::newRow("non-ASCII") << QStringLiteral("www.ex\u00e4mple.com") << false;
        QTest::newRow("double dot") << QStringLiteral("www.a..com") << false;
        QTest::newRow("trailing dot") << QStringLiteral("www.example.com.") << false;
        QTest::newRow("scheme anywhere") << QStringLiteral("see:http://x") << true;
        QTest::newRow("upper-case scheme") << QStringLiteral("HTTPS://X.ORG") << true;
        QTest::newRow("news") << QStringLiteral("news:abc") << true;
        // 6 characters are too few, while the 8 of "news:abc" are enough.
        QTest::newRow("news too short") << QStringLiteral("news:a") << false;
        QTest::newRow("mailto") << QStringLiteral("mailto:ab@cd.com") << true;
        QTest::newRow("mailto too short") << QStringLiteral("mailto:a@b.c") << false;
        QTest::newRow("ftps") << QStringLiteral("ftps://a.b.com") << true;
        // The only dot stands before the scheme. In the accepted row above, the dots come after
        // it.
        QTest::newRow("ftps with early dot") << QStringLiteral("a.ftps://bcdef") << false;
    }
    void isUrl()
    {
        QFETCH(QString, text);
        QFETCH(bool, url);
        QCOMPARE(mtHelper->IsUrl(text), url);
    }

    void isEmail_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("email");
        // With the next row this marks the lower limit: the same form passes at 13 characters and
        // fails at 12.
        QTest::newRow("12 characters") << QStringLiteral("abc@defg.com") << false;
        QTest::newRow("13 characters") << QStringLiteral("abcd@defg.com") << true;
        QTest::newRow("dotted local part") << QStringLiteral("john.smith@example.com") << true;
        // The dot must come after the @; the one in the local part does not count.
        QTest::newRow("dot only before @") << QStringLiteral("john.smith@examplecom") << false;
        // 13 characters, so it is not the length that rules this out but the dot next to the @.
        QTest::newRow("dot right after @") << QStringLiteral("abcdefgh@.com") << false;
        // The prefix alone decides, in any case of letters: the text is short and has no @.
        QTest::newRow("mailto") << QStringLiteral("MAILTO:x") << true;
        QTest::newRow("space") << QStringLiteral("abcd @defg.com") << false;
        QTest::newRow("trailing dot") << QStringLiteral("abcd@defg.com.") << false;
    }
    void isEmail()
    {
        QFETCH(QString, text);
        QFETCH(bool, email);
        QCOMPARE(mtHelper->IsEmail(text), email);
    }

    void smallTests()
    {
        QVERIFY(mtHelper->IsOutlookLink(QStringLiteral("Outlook:0000ABCD")));
        QVERIFY(!mtHelper->IsOutlookLink(QStringLiteral("outlook")));
        for (const char* rtf : { "{\\rtf1\\ansi", "{\\RTF1", "{urtf1", "{URtf" })
            QVERIFY2(mtHelper->IsRTFW(QString::fromLatin1(rtf)), rtf);
        // The mark must be at the very start; even one blank before it is too many.
        QVERIFY(!mtHelper->IsRTFW(QStringLiteral(" {\\rtf1")));
        QVERIFY(!mtHelper->IsRTFW(QStringLiteral("{\\rt")));
        // These three letters lie outside ASCII and still give false. The emoji below, which takes
        // a surrogate pair in UTF-16, gives true, so the name alone does not tell the rule.
        QVERIFY(!mtHelper->ContainsNoneASCIICharacter(QStringLiteral("\u00e4\u00f6\u4e2d")));
        QVERIFY(mtHelper->ContainsNoneASCIICharacter(QStringLiteral("a\U0001F600")));
        QVERIFY(mtHelper->IsAlpha(u'a') && mtHelper->IsAlpha(u'Z'));
        QVERIFY(!mtHelper->IsAlpha(u'\u00e4') && !mtHelper->IsAlpha(u'1'));
    }

    void tryIntToStr_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::newRow("trimmed") << QStringLiteral(" 42 ") << true << 42;
        QTest::newRow("negative") << QStringLiteral("-7") << true << -7;
        // A leading "$" marks a hexadecimal number: 1F is 31.
        QTest::newRow("hex") << QStringLiteral("$1F") << true << 31;
        QTest::newRow("letters") << QStringLiteral("4x") << false << -1;
        // One more than the largest 32-bit int; it fails and does not wrap round to a negative
        // number.
        QTest::newRow("overflow") << QStringLiteral("2147483648") << false << -1;
        QTest::newRow("empty") << QString() << false << -1;
    }
    void tryIntToStr()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        int v = -1;
        // Goes from text to integer, whatever the name says. After a failure v still reads -1.
        QCOMPARE(mtHelper->TryIntToStr(text, v), ok);
        QCOMPARE(v, value);
    }

    void stringHelpers()
    {
        QCOMPARE(mtHelper->ReverseStr(QStringLiteral("abc")), QStringLiteral("cba"));
        QCOMPARE(mtHelper->SentenceCase(QStringLiteral("hello World")), QStringLiteral("Hello World"));
        QCOMPARE(
            mtHelper->SentenceCase(QStringLiteral("\u00dfx")), QStringLiteral("SSx")); // full case mapping
        QString s = QStringLiteral("--a-");
        // Returns how many characters were taken off and shortens s itself; the "-" at the end
        // stays.
        QCOMPARE(mtHelper->LeftTrimCharsByChar(s, u'-'), 2);
        QCOMPARE(s, QStringLiteral("a-"));
        // Positions count from 1, which leaves 0 free for "not found" and for an empty search
        // text.
        QCOMPARE(mtHelper->WidePos(QStringLiteral("lo"), QStringLiteral("hello")), 4);
        QCOMPARE(mtHelper->WidePos(QString(), QStringLiteral("hello")), 0);
        // The last argument says whether case matters.
        QVERIFY(mtHelper->WideContainsStr(QStringLiteral("Hello"), QStringLiteral("hELL"), false));
        QVERIFY(!mtHelper->WideContainsStr(QStringLiteral("Hello"), QStringLiteral("hELL"), true));
        QCOMPARE(mtHelper->WStr(mtHelper->AStr(QStringLiteral("abc"))), QStringLiteral("abc"));
    }

    void languages()
    {
        // Pairs of input and expected id: 4 and 4100 fold into 2052, 3076 into 1028, and the
        // others come back unchanged.
        const QList<QPair<int, int>> dk { { 4, 2052 }, { 2052, 2052 }, { 4100, 2052 }, { 1028, 1028 },
            { 3076, 1028 }, { 1033, 1033 } };
        for (const auto& [lcid, id] : dk)
            QCOMPARE(mtHelper->LcidToDKLangId(lcid), id);
        QVERIFY(mtHelper->IsArabicLcid(1025));
        // 16385 is 16 * 1024 + 1: primary language 1 with sub-language 16, which is still
        // accepted, while 17 below is not.
        QVERIFY(mtHelper->IsArabicLangId(16385));
        QVERIFY(!mtHelper->IsArabicLcid(17409)); // sub-language 17
        QVERIFY(!mtHelper->IsArabicLcid(1033));
        // Taken from the system locale, so the test holds on an Arabic machine as well as on any
        // other.
        const bool arabic = QLocale::system().language() == QLocale::Arabic;
        QCOMPARE(mtHelper->IsOSArabicLang(), arabic);
        QCOMPARE(mtHelper->IsOSArabicLang(true), arabic);
        const TPageMeasureUnits unit = mtHelper->GetUserDefaultMeasureUnit();
        // Depends on the user's settings, so only the set of possible answers is checked.
        QVERIFY(unit == pmMillimeters || unit == pmInches);
    }
};

BRC_TEST_MAIN(TestMyUtilsTextConv)
#include "tst_MyUtilsTextConv.moc"
