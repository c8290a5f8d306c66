/*
 * Checks the conversions between typed values and the text kept in XML attributes: floats,
 * colours, integers, booleans, dates, font styles and escaped text. Qt Test calls a slot named
 * X_data first, then runs X once for each row it added, and QFETCH picks the columns by name. Str
 * gives the readers their std::string, and RaisedMessage turns an exception into its message so
 * that the exact wording can be compared. The quick date and escaping forms are held against the
 * general helpers, which serve as the reference. Random input comes from fixed seeds, so a failure
 * repeats on the next run.
 */
#include "BrcTest.h"

#include "common/MyUtilsText.h"
#include "platform/mtExceptions.h"
#include "storage/mmXmlValuesU.h"

#include <cmath>
#include <limits>
#include <random>

namespace {
std::string Str(const QString& s) { return s.toStdString(); }

// Runs aRead and returns the message it raised (empty when it did not raise).
template <class F> QString RaisedMessage(F aRead)
{
    try {
        aRead();
    } catch (const Exception& e) {
        return e.Message();
    }
    // An empty result means nothing was raised, so comparing it with an expected message also
    // fails when bad input is accepted.
    return QString();
}
}

class TestXmlValues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void floatWritten_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        // The float nearest to 0.1 is 0.10000000149011612 as a double. Cut to fifteen significant
        // digits that gives this text, not "0.1".
        QTest::newRow("0.1") << 0.1f << "0.100000001490116";
        QTest::newRow("zero") << 0.0f << "0";
        // The sign of a negative zero is lost in the text.
        QTest::newRow("negative zero") << -0.0f << "0";
        QTest::newRow("one") << 1.0f << "1";
        QTest::newRow("negative half") << -2.5f << "-2.5";
        // The float nearest to 123456.789 is exactly 123456.7890625, so the digits end by
        // themselves after thirteen.
        QTest::newRow("fifteen digits") << 123456.789f << "123456.7890625";
        // The exponent has a capital E, no padding zeros and, as the 1e20 row shows, no plus sign.
        QTest::newRow("small uses exponent") << 1e-5f << "9.99999974737875E-6";
        QTest::newRow("large uses exponent") << 1e20f << "1.00000002004088E20";
        QTest::newRow("empty float sentinel") << -8.0f / 9.0f << "-0.888888895511627";
        // The reader rejects "NAN" (see floatRejected_data), so NaN has to be written as a number
        // to be readable again.
        QTest::newRow("nan is never written") << std::numeric_limits<float>::quiet_NaN() << "0";
    }
    void floatWritten()
    {
        QFETCH(float, value);
        QFETCH(QString, text);
        QCOMPARE(FloatToXml(value), text);
    }

    void floatRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("value");
        QTest::newRow("exponent") << "1E-5" << 0.00001f;
        QTest::newRow("lower-case exponent") << "2.5e3" << 2500.0f;
        QTest::newRow("fifteen digits") << "0.100000001490116" << 0.1f;
        QTest::newRow("sign and blanks") << " +4.25 " << 4.25f;
        QTest::newRow("no leading digit") << ".5" << 0.5f;
        // 1E-400 is below the range of a double too. It reads as zero, while a value that is too
        // large is an error.
        QTest::newRow("underflow is zero") << "1E-400" << 0.0f;
    }
    void floatRead()
    {
        QFETCH(QString, text);
        QFETCH(float, value);
        QCOMPARE(XmlToFloat(Str(text)), value);
    }

    void floatRejected_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("comma") << "0,5";
        QTest::newRow("empty") << "";
        QTest::newRow("nan") << "NAN";
        QTest::newRow("infinity") << "INF";
        // The largest float is about 3.4E38. 1E39 would fit a double, so the range check has to be
        // made for single precision.
        QTest::newRow("beyond single") << "1E39";
        QTest::newRow("trailing letters") << "1.5cm";
        QTest::newRow("lone exponent") << "1E";
    }
    void floatRejected()
    {
        QFETCH(QString, text);
        // The message quotes the input unchanged, for empty text as a pair of quotes with nothing
        // between.
        QCOMPARE(RaisedMessage([&] { XmlToFloat(Str(text)); }),
            QStringLiteral("'%1' is not a valid floating point value").arg(text));
    }

    void floatRoundTrip()
    {
        std::mt19937 rng(7);
        std::uniform_int_distribution<uint32_t> bits;
        for (int i = 0; i < 20000; ++i) {
            uint32_t b = bits(rng);
            float f;
            // Copying the bytes takes the random bits as a float without a conversion, so tiny,
            // huge and negative values all turn up.
            std::memcpy(&f, &b, 4);
            // Bit patterns with all exponent bits set are infinities or NaN, about 1 in 256. They
            // have no text that reads back.
            if (!std::isfinite(f))
                continue;
            // QCOMPARE on two floats allows a relative difference of about 1 in 100000. A negative
            // zero passes as well, since it compares equal to 0.
            QCOMPARE(XmlToFloat(Str(FloatToXml(f))), f);
        }
    }

    void colour()
    {
        QCOMPARE(ColorToXml(0xFF000000u), QStringLiteral("4278190080"));
        QCOMPARE(XmlToColor("4278190080"), 0xFF000000u);
        // A negative number is taken modulo 2^32: 4294967296 - 16777216 = 4278190080, which is
        // 0xFF000000.
        QCOMPARE(XmlToColor("-16777216"), 0xFF000000u);
        QCOMPARE(XmlToColor("4294900203"), 0xFFFEF9EBu);
        QCOMPARE(XmlToColor("$FF"), 0xFFu);
        QCOMPARE(RaisedMessage([] { XmlToColor(""); }), QStringLiteral("'' is not a valid cardinal value"));
        QCOMPARE(
            RaisedMessage([] { XmlToColor("1.5"); }), QStringLiteral("'1.5' is not a valid cardinal value"));
        // Twenty nines do not fit in 64 unsigned bits either, so the overflow has to be noticed
        // while the number is parsed.
        QCOMPARE(RaisedMessage([] { XmlToColor("99999999999999999999"); }),
            QStringLiteral("'99999999999999999999' is not a valid cardinal value"));
    }

    void integer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "12" << true << 12;
        QTest::newRow("negative") << "-3" << true << -3;
        QTest::newRow("hex") << "$1F" << true << 31;
        QTest::newRow("largest") << "2147483647" << true << 2147483647;
        // One above the largest int. The value column is not looked at when valid is false.
        QTest::newRow("too large") << "2147483648" << false << 0;
        QTest::newRow("fraction") << "1.5" << false << 0;
        // Integers are stricter than floats here: floatRead accepts blanks around the number.
        QTest::newRow("trailing blank") << "7 " << false << 0;
        QTest::newRow("empty") << "" << false << 0;
    }
    void integer()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, value);
        if (valid)
            QCOMPARE(XmlToInt(Str(text)), value);
        else
            QCOMPARE(RaisedMessage([&] { XmlToInt(Str(text)); }),
                QStringLiteral("'%1' is not a valid integer value").arg(text));
    }

    void boolean_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value"); // -1 = invalid
        // The text "-1" means true. The -1 in the value column of other rows is only this table's
        // mark for invalid text.
        QTest::newRow("-1") << "-1" << 1;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("other number") << "2" << 1;
        QTest::newRow("True") << "True" << 1;
        QTest::newRow("FALSE") << "FALSE" << 0;
        QTest::newRow("yes") << "yes" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void boolean()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        if (value < 0)
            QCOMPARE(RaisedMessage([&] { XmlToBool(Str(text)); }),
                QStringLiteral("'%1' is not a valid boolean value").arg(text));
        else
            QCOMPARE(XmlToBool(Str(text)), value == 1);
        // Wrapped in QLatin1String so that the characters are compared. True is written as "-1",
        // which the reader above takes as true.
        QCOMPARE(QLatin1String(BoolToXml(true)), QLatin1String("-1"));
        QCOMPARE(QLatin1String(BoolToXml(false)), QLatin1String("0"));
    }

    void dateTime()
    {
        const TDateTime t = XmlToDateTime("2024_02_29_13_45_07");
        QCOMPARE(DateTimeToXml(t), QStringLiteral("2024_02_29_13_45_07"));
        // The text must have exactly 19 characters. This one has 18 and the next one 20.
        QCOMPARE(RaisedMessage([] { XmlToDateTime("2024_02_29_13_45_0"); }),
            QStringLiteral("wrong date time string: 2024_02_29_13_45_0"));
        QCOMPARE(RaisedMessage([] { XmlToDateTime("2024_02_29_13_45_077"); }),
            QStringLiteral("wrong date time string: 2024_02_29_13_45_077"));
    }

    // The reader's quick date form agrees with the general date reader: the
    // same value, or the same error.
    void dateTimeReadLikeGeneral_data()
    {
        QTest::addColumn<QString>("text");
        // Valid dates up to the limits of the year range are mixed with other separators,
        // impossible dates and times, signs, blanks and letters. No row says which outcome is
        // right; the general reader decides.
        for (const char* t : { "2024_02_29_13_45_07", "1899_12_30_00_00_00", "0001_01_01_23_59_59",
                 "9999_12_31_00_00_01", "2024-02-29 13:45:07", "2023_02_29_10_00_00", "2024_13_01_10_00_00",
                 "2024_01_01_24_00_00", "2024_01_01_10_60_00", "0000_01_01_10_00_00", "2024_01_01_+1_00_00",
                 "2024_01_01_ 1_00_00", "2024_01_01_1a_00_00", "abcd_ef_gh_ij_kl_mn" })
            QTest::newRow(t) << QString::fromLatin1(t);
        // The middle dot takes two bytes in UTF-8, so this text has 19 characters but 21 bytes.
        QTest::newRow("non-ASCII separator") << QStringLiteral("2024\u00B702\u00B729_13_45_07");
    }
    void dateTimeReadLikeGeneral()
    {
        QFETCH(QString, text);
        const std::string bytes = Str(text);
        // Both start from the same value, so when both readers raise, the comparison of the
        // results still holds.
        TDateTime quick = -1, general = -1;
        const QString quickError = RaisedMessage([&] { quick = XmlToDateTime(bytes); });
        const QString generalError = RaisedMessage([&] { general = TmtHelperText::StrToDateTime(text); });
        QCOMPARE(quickError, generalError);
        QCOMPARE(quick, general);
    }

    // The attribute text escaping gives the general helper's text both ways.
    void attrTextLikeGeneral_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("plain") << QStringLiteral("Topic");
        QTest::newRow("every marked character") << QStringLiteral("a & b < c > d\te 'f' \"g\"");
        QTest::newRow("line breaks") << QStringLiteral("1\r\n2\r3\n4\n\r5\r\n\r\n");
        // The \x02 stands between CR and LF, so both forms must agree on whether dropping it
        // leaves one line break or two.
        QTest::newRow("control characters dropped") << QStringLiteral("a\x01b\r\x02\nc\x1F");
        QTest::newRow("markers typed by the user")
            << QStringLiteral("&lt; &amp;lt; &nbsp &#13; &#9;&apos;&quot;&amp;");
        QTest::newRow("broken markers") << QStringLiteral("&& &;& &lt &#13 &amp");
        QTest::newRow("non-ASCII") << QStringLiteral("\u00E9t\u00E9 \u4E2D\U0001F600");
    }
    void attrTextLikeGeneral()
    {
        QFETCH(QString, text);
        QCOMPARE(EscapeAttrText(text), TmtHelperText::NormalizeXmlNodeAttrValue(text));
        // The raw text is unescaped as well, not just escaped output, so that broken and
        // hand-typed markers are covered.
        QCOMPARE(UnescapeAttrText(text), TmtHelperText::DenormalizeXmlNodeAttrValue(text));
        const QString escaped = TmtHelperText::NormalizeXmlNodeAttrValue(text);
        QCOMPARE(UnescapeAttrText(escaped), TmtHelperText::DenormalizeXmlNodeAttrValue(escaped));
        // The reader's form works on the UTF-8 bytes of the value.
        std::string scratch;
        QCOMPARE(
            UnescapeAttrUtf8(text.toStdString(), scratch), TmtHelperText::DenormalizeXmlNodeAttrValue(text));
        QCOMPARE(UnescapeAttrUtf8(escaped.toStdString(), scratch),
            TmtHelperText::DenormalizeXmlNodeAttrValue(escaped));
    }

    // The writer's own date formatter gives the general formatter's text.
    void dateTimeFastForm()
    {
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> days(-100000.0, 2900000.0);
        char buf[32];
        for (int i = 0; i < 2000; ++i) {
            const TDateTime t = days(rng);
            // The formatter returns the length, and only that many characters of the buffer are
            // read.
            const int n = FormatXmlDateTime(t, buf);
            QCOMPARE(QString::fromLatin1(buf, n), DateTimeToXml(t));
        }
        // 45000.999999999 is about 86 microseconds before midnight, where rounding would carry
        // into the next day. The last value lies just under half a second after noon.
        for (TDateTime t : { 29221.0, 0.0, 45000.999999999, 45000.5 + 0.4999 / 86400 }) {
            const int n = FormatXmlDateTime(t, buf);
            QCOMPARE(QString::fromLatin1(buf, n), DateTimeToXml(t));
        }
    }

    void fontStyle()
    {
        QCOMPARE(FontStyleToXml(0), QString());
        QCOMPARE(FontStyleToXml(fsBold | fsStrikeOut), QStringLiteral("fsBold,fsStrikeOut"));
        QCOMPARE(XmlToFontStyle("fsBold,fsStrikeOut"), TFontStyles(fsBold | fsStrikeOut));
        QCOMPARE(XmlToFontStyle("[fsItalic, fsUnderline]"), TFontStyles(fsItalic | fsUnderline));
        QCOMPARE(XmlToFontStyle(""), TFontStyles(0));
        // An unknown name is skipped without an error, and the known ones still count.
        QCOMPARE(XmlToFontStyle("fsShadow,fsBold"), TFontStyles(fsBold));
        // Case, blanks, empty parts and even a bracket inside a name are ignored.
        QCOMPARE(XmlToFontStyle(" FSBOLD ,,fsIta]lic,"), TFontStyles(fsBold | fsItalic));
        // The literal is split because the f of "fsUnderline" is a hex digit and would become part
        // of \xA0. The two bytes are a no-break space in UTF-8, which is trimmed like a blank.
        QCOMPARE(XmlToFontStyle("\xC2\xA0"
                                "fsUnderline\xC2\xA0"
                                ",fsbold"),
            TFontStyles(fsUnderline | fsBold));
    }
};

BRC_TEST_MAIN(TestXmlValues)
#include "tst_mmXmlValues.moc"
