/*
 * Checks that measuring text line by line through a cache gives the same size as Qt measuring the
 * whole text in one go. WholeText is the reference and works on a device with the same resolution
 * as the helper's. The first tests compare sizes, from a table of pinned values and from random
 * lines; the later ones read the cache's layout counter before and after a call to see how many
 * lines were really laid out. The helper's cache is shared, so it is emptied before every test.
 */
#include "BrcTest.h"
#include "common/MyUtils.h"
#include "platform/mtScreenDpi.h"

#include <QFontMetrics>
#include <QImage>
#include <QRandomGenerator>

namespace {

QFont MeasureFont(qreal aPoints, bool aBold = false)
{
    QFont f(BrcTest::TestFontFamily());
    f.setPointSizeF(aPoints);
    f.setBold(aBold);
    return f;
}

// The device the helper measures on.
QImage Device()
{
    // One pixel is enough: nothing is drawn, and only the resolution matters for the metrics.
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    // Dots per inch to dots per metre: 96 / 0.0254 is 3779.5, rounded to 3780. The vertical DPI is
    // used for both directions.
    const int dpm = qRound(TmtScreenDpi::PixPerInchY() / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    return image;
}

// Qt's measure of the whole text at once, without the cache.
QSize WholeText(const QStringList& aLines, const QFont& aFont, int aWrapWidth)
{
    const QImage device = Device();
    const QFontMetrics fm(aFont, &device);
    QString text = aLines.join(u'\n');
    // CR LF has to go before the single CR; the other way round each CR LF would become two breaks
    // and add an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // Only a negative width means no wrap. Zero is a real width at which every possible break is
    // taken. The height of 0 in the rectangle does not limit the result.
    return (aWrapWidth < 0 ? fm.boundingRect(QRect(), 0, text)
                           : fm.boundingRect(QRect(0, 0, aWrapWidth, 0), Qt::TextWordWrap, text))
        .size();
}

// The running number makes every line different, so no line can be served from the entry of
// another.
QStringList Caption(int aLines)
{
    QStringList lines;
    for (int i = 1; i <= aLines; ++i)
        lines << QStringLiteral("Line %1 of the caption, with some words after it").arg(i);
    return lines;
}

} // namespace

class TestMyUtilsTextMeasureCache : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function and every data row, so the first measurement in each starts
    // with nothing stored.
    void init() { mtHelper->MeasureCache().Clear(); }
    // The pinned sizes and the divisions by 96 below hold at this resolution only.
    void cleanup() { BrcTest::SetDpi(96); }

    // Pinned sizes of the bundled DejaVu Sans at 96 dpi, as the whole text
    // measured at once gives them (a line of 10 pt is 16 px high).
    void measuresAsTheWholeText_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<qreal>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("wrapWidth"); // pixels; -1 = no wrap
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        const QString hello = QStringLiteral("Hello world");
        QTest::newRow("one line") << QStringList { hello } << 10.0 << false << -1 << 73 << 16;
        // The width comes from the middle line, the height from all three: 3 * 16 = 48.
        QTest::newRow("the widest line in the middle")
            << QStringList { QStringLiteral("ab"), hello, QStringLiteral("x") } << 10.0 << false << -1 << 73
            << 48;
        QTest::newRow("an empty line between")
            << QStringList { QStringLiteral("a"), QString(), QStringLiteral("b") } << 10.0 << false << -1 << 9
            << 48;
        // The empty line at the end still counts: 2 * 16 = 32.
        QTest::newRow("an empty last line")
            << QStringList { QStringLiteral("a"), QString() } << 10.0 << false << -1 << 8 << 32;
        QTest::newRow("no lines: one empty line") << QStringList {} << 10.0 << false << -1 << 0 << 16;
        // The tab is not stretched to a tab stop, so its place in the line does not matter and the
        // line can be measured on its own.
        QTest::newRow("a tab measures as a space")
            << QStringList { QStringLiteral("a\tb"), QStringLiteral("c") } << 10.0 << false << -1 << 21 << 32;
        // One list entry may hold several lines: "a", "b" and "c" give 48 px from two entries.
        QTest::newRow("a line break inside a line")
            << QStringList { QStringLiteral("a\r\nb"), QStringLiteral("c") } << 10.0 << false << -1 << 9
            << 48;
        QTest::newRow("14 pt bold") << QStringList { hello, QStringLiteral("ab") } << 14.0 << true << -1
                                    << 122 << 46;
        QTest::newRow("8 pt") << QStringList { hello, QStringLiteral("ab") } << 8.0 << false << -1 << 62
                              << 26;
        // 80 px are five lines of 16. The width is listed as well, but the wrapped calls return a
        // height only.
        QTest::newRow("word wrap at 96 px") << QStringList {
            QStringLiteral("The quick brown fox jumps over the lazy dog"), QStringLiteral("second line")
        } << 10.0 << false << 96 << 81 << 80;
        // Each word on a line of its own, but ",1A" stays whole: the number
        // rule runs on from the "1" of the line before the "V" line.
        QTest::newRow("wrap at nothing, a number across line breaks")
            << QStringList { QString(), QStringLiteral(" b1"), QStringLiteral("V"), QStringLiteral(",1A") }
            << 10.0 << false << 0 << 22 << 80;
        // The digits stay together even with no room at all: two lines, not four.
        QTest::newRow("wrap at nothing, a line of digits")
            << QStringList { QStringLiteral("abc"), QStringLiteral("123") } << 10.0 << false << 0 << 25 << 32;
        // Right-to-left text next to left-to-right text: the direction of one line must not affect
        // the size of the other.
        QTest::newRow("right to left") << QStringList { QStringLiteral("abc"),
            QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd") }
                                       << 10.0 << false << -1 << 61 << 32;
        QTest::newRow("two scripts") << QStringList { QStringLiteral("abc"),
            QString::fromUtf8("\u03b1\u03b2\u03b3") }
                                     << 10.0 << false << -1 << 25 << 32;
    }
    void measuresAsTheWholeText()
    {
        QFETCH(QStringList, lines);
        QFETCH(qreal, points);
        QFETCH(bool, bold);
        QFETCH(int, wrapWidth);
        QFETCH(int, width);
        QFETCH(int, height);
        const QFont font = MeasureFont(points, bold);
        // Twice: measured, then from the cache.
        for (int pass = 0; pass < 2; ++pass) {
            if (wrapWidth < 0) {
                QCOMPARE(mtHelper->GetStringListSize(lines, font), QSize(width, height));
                QCOMPARE(mtHelper->GetStringListWidth(lines, font), width);
                QCOMPARE(mtHelper->GetStringListHeight(lines, font), height);
            } else {
                // The wrap width goes in and the height comes out in inches: 96 px are 1.0 in, and
                // 80 px come back as 80 / 96.
                QCOMPARE(
                    mtHelper->GetStringListHeight(lines, font, float(wrapWidth) / 96), float(height / 96.0));
                // The same text as one string with breaks must be as high as the list of its
                // lines.
                QCOMPARE(mtHelper->GetTextHeight(lines.join(u'\n'), font, float(wrapWidth) / 96),
                    float(height / 96.0));
            }
        }
    }

    // Random short lines of letters, digits, punctuation, tabs, a pictograph
    // and a combining mark: every measure equals the whole text's.
    void matchesTheWholeTextOnMixedLines()
    {
        const QString alphabet = QString::fromUtf8("ab AV,.-()[]12 \t&$%/:\u2605\U0001F600\u00e9\u0301");
        QList<QString> chars;
        for (qsizetype i = 0; i < alphabet.size();) {
            // A character outside the 16-bit range is stored as two code units. They are kept
            // together, since picking only one of them would put half a character into a line.
            const qsizetype n = alphabet.at(i).isHighSurrogate() ? 2 : 1;
            chars << alphabet.mid(i, n);
            i += n;
        }
        // A fixed seed, so that every run measures the same 400 texts.
        QRandomGenerator random(89);
        const QFont font = MeasureFont(10);
        for (int k = 0; k < 400; ++k) {
            QStringList lines;
            for (int l = int(random.bounded(1, 6)); l > 0; --l) {
                QString line;
                // Yields 0 to 8 characters, so empty lines turn up at the start, in the middle and
                // at the end.
                for (int n = int(random.bounded(9)); n > 0; --n)
                    line += chars.at(random.bounded(int(chars.size())));
                lines << line;
            }
            const QString what = QStringLiteral("\"") + lines.join(QStringLiteral("\" \"")) + u'"';
            for (const int wrap : { -1, 0, 48 }) {
                const QSize whole = WholeText(lines, font, wrap);
                // Wrapped measuring returns no width, so the reference width is filled in and only
                // the height is really compared. Multiplying by 96 and rounding turns the inches
                // back into whole pixels.
                const QSize measured = wrap < 0
                    ? mtHelper->GetStringListSize(lines, font)
                    : QSize(whole.width(),
                        qRound(mtHelper->GetStringListHeight(lines, font, float(wrap) / 96) * 96));
                // The message shows the lines and the wrap width, as the random text could not be
                // told otherwise.
                QVERIFY2(measured == whole,
                    qPrintable(what + QStringLiteral(" at wrap ") + QString::number(wrap)));
            }
        }
    }

    // A caption of 2,000 lines measured, then edited: only the changed line
    // is laid out again, and the size is the whole text's.
    void editOfOneLineLaysOutOnlyThatLine_data()
    {
        QTest::addColumn<int>("wrapWidth");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("laidOut");
        for (const int wrap : { -1, 192 }) {
            const QByteArray how = wrap < 0 ? "unwrapped, " : "wrapped, ";
            QTest::newRow(QByteArray(how + "a line changed").constData())
                << wrap << QStringLiteral("change") << 1;
            QTest::newRow(QByteArray(how + "a line inserted").constData())
                << wrap << QStringLiteral("insert") << 1;
            // Nothing new to lay out: all the lines that remain were stored by the first
            // measurement.
            QTest::newRow(QByteArray(how + "a line removed").constData())
                << wrap << QStringLiteral("remove") << 0;
            // The last line stands at the edge of the text and is tested apart from those in the
            // middle.
            QTest::newRow(QByteArray(how + "the last line changed").constData())
                << wrap << QStringLiteral("last") << 1;
        }
    }
    void editOfOneLineLaysOutOnlyThatLine()
    {
        QFETCH(int, wrapWidth);
        QFETCH(QString, edit);
        QFETCH(int, laidOut);
        const QFont font = MeasureFont(10);
        auto measure = [&](const QStringList& aLines) {
            return wrapWidth < 0
                ? mtHelper->GetStringListSize(aLines, font)
                : QSize(0, qRound(mtHelper->GetStringListHeight(aLines, font, float(wrapWidth) / 96) * 96));
        };
        // Wrapped sizes carry a width of 0 here and in measure, so that comparing them compares
        // the heights.
        auto whole = [&](const QStringList& aLines) {
            const QSize s = WholeText(aLines, font, wrapWidth);
            return wrapWidth < 0 ? s : QSize(0, s.height());
        };
        QStringList lines = Caption(2000);
        QCOMPARE(measure(lines), whole(lines));
        // Read after the first measurement, so the 2000 lines laid out there are not counted.
        const int64_t before = mtHelper->MeasureCache().LayoutCount();
        if (edit == QStringLiteral("change"))
            lines[1000] += QStringLiteral(" and a few words more to make it wrap once again");
        else if (edit == QStringLiteral("insert"))
            lines.insert(1000, QStringLiteral("A new line"));
        else if (edit == QStringLiteral("remove"))
            lines.removeAt(1000);
        else
            lines.last() += u'x';
        QCOMPARE(measure(lines), whole(lines));
        QCOMPARE(mtHelper->MeasureCache().LayoutCount() - before, int64_t(laidOut));
    }

    // A caption whose lines repeat lays each different line out once.
    void repeatedLinesAreLaidOutOnce()
    {
        const QFont font = MeasureFont(10);
        QStringList lines;
        // 1500 lines, but only three different ones, the empty line among them.
        for (int i = 0; i < 500; ++i)
            lines << QStringLiteral("The same line again") << QString() << QStringLiteral("and another one");
        const int64_t before = mtHelper->MeasureCache().LayoutCount();
        QCOMPARE(mtHelper->GetStringListSize(lines, font), WholeText(lines, font, -1));
        // The three lines, and the first and the last line of the text, which
        // stand at its edges.
        QCOMPARE(mtHelper->MeasureCache().LayoutCount() - before, int64_t(5));
    }

    // A store smaller than the text keeps what fits: measuring again lays
    // lines out again, with the same result.
    void storeIsBounded()
    {
        // A cache of its own, so the small limit does not touch the one inside the helper.
        TmtTextMeasureCache cache(1000);
        const QImage device = Device();
        const QFont font = MeasureFont(10);
        const QStringList lines = Caption(200);
        const QSize size = cache.Measure(lines, font, &device, -1);
        QCOMPARE(size, WholeText(lines, font, -1));
        // The same text in strings of its own, so that it is measured again.
        QStringList again;
        // A plain copy of a QString shares its data with the original; building it from pointer
        // and length makes new data.
        for (const QString& line : lines)
            again << QString(line.constData(), line.size());
        const int64_t before = cache.LayoutCount();
        QCOMPARE(cache.Measure(again, font, &device, -1), size);
        // Not all 200 lines need a new layout, as some are still stored. More than 150 shows that
        // the limit was kept and older lines were given up.
        QVERIFY(cache.LayoutCount() - before > 150);
    }
};

BRC_TEST_MAIN(TestMyUtilsTextMeasureCache)
#include "tst_MyUtilsTextMeasureCache.moc"
