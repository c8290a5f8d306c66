// The laid-out text block draws exactly what QPainter::drawText draws with the
// same flags, and has the size the text routines measure.

#include "BrcTest.h"

#include "common/MyUtils.h"
#include "painter/mmPaintText.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

class TestPaintText : public QObject {
    Q_OBJECT

    static QImage Canvas()
    {
        QImage image(360, 160, QImage::Format_ARGB32_Premultiplied);
        const int dpm = qRound(96 / 0.0254);
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        image.fill(0xFFF4F0E0);
        return image;
    }

private Q_SLOTS:
    void drawsAsDrawText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<int>("align");
        QTest::addColumn<bool>("strikeOut");
        const int v = Qt::AlignVCenter;
        const int hv = Qt::AlignVCenter | Qt::AlignHCenter;
        QTest::newRow("one line") << QStringLiteral("Central Topic") << 10 << false << v << false;
        QTest::newRow("centred") << QStringLiteral("Central Topic") << 14 << false << hv << false;
        QTest::newRow("ampersand is text") << QStringLiteral("Salt & pepper") << 9 << false << v << false;
        QTest::newRow("lines") << QStringLiteral("Line one\nline two is longer\nthree") << 10 << false << hv
                               << false;
        QTest::newRow("wrapped") << QStringLiteral("A text long enough to wrap at the width of the box") << 10
                                 << true << v << false;
        QTest::newRow("wrapped centred")
            << QStringLiteral("A text long enough to wrap at the width of the box") << 11 << true << hv
            << false;
        QTest::newRow("blanks and tab") << QStringLiteral("  lead\tand trail  ") << 12 << false << v << false;
        QTest::newRow("strike-out") << QStringLiteral("Done task") << 10 << false << v << true;
        QTest::newRow("no vertical centring")
            << QStringLiteral("Tag") << 8 << false << int(Qt::AlignHCenter) << false;
    }
    void drawsAsDrawText()
    {
        QFETCH(QString, text);
        QFETCH(int, pointSize);
        QFETCH(bool, wrap);
        QFETCH(int, align);
        QFETCH(bool, strikeOut);
        QFont font(BrcTest::TestFontFamily());
        font.setPointSize(pointSize);
        font.setStrikeOut(strikeOut);
        const QRectF box(12, 17, 150, 41);

        QImage expected = Canvas();
        {
            QPainter p(&expected);
            p.setFont(font);
            p.setPen(Qt::darkBlue);
            p.drawText(box, Qt::TextDontClip | align | (wrap ? Qt::TextWordWrap : 0), text);
        }
        QImage actual = Canvas();
        TmmTextBlock block;
        block.Layout(text, font, &actual, wrap, box.width());
        {
            QPainter p(&actual);
            p.setPen(Qt::darkBlue);
            block.Draw(p, box, align);
        }
        QCOMPARE(actual, expected);
    }

    // The block's size is the size the text routines measure (no flags, or
    // word wrap at a width), so drawn text fits its measured rectangle.
    void sizeAsMeasured()
    {
        QFont font(BrcTest::TestFontFamily());
        font.setPointSize(10);
        const QString text = QStringLiteral("First line\nand a second, longer line of the text");
        const QImage device = Canvas();
        TmmTextBlock block;
        block.Layout(text, font, &device, false, 0);
        QStringList lines = text.split(u'\n');
        QCOMPARE(qCeil(block.Width()), mtHelper->GetStringListWidth(lines, font));
        QCOMPARE(qCeil(block.Height()), mtHelper->GetStringListHeight(lines, font));

        block.Layout(text, font, &device, true, 96);
        const float inches = mtHelper->GetTextHeight(text, font, 1.0f, 96, 96);
        QCOMPARE(qCeil(block.Height()), qRound(inches * 96));
    }

    // A text of pages draws on a small device exactly what the whole text
    // draws there, from a layout of little more than the part that shows.
    void longTextDrawsItsVisiblePart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<int>("align");
        // The topic's top, above the device's top when it is scrolled down.
        QTest::addColumn<int>("top");
        // Whether a little more than what shows is laid out.
        QTest::addColumn<bool>("cheap");
        const QString words = QStringLiteral("The quick brown fox jumps over the lazy dog. ");
        QString paragraph;
        while (paragraph.size() < 200000)
            paragraph += words;
        QString lines;
        for (int i = 1; lines.size() < 200000; ++i)
            lines += QStringLiteral("Line %1 of the caption\n").arg(i);
        QString longFirst = QString(150000, u'w') + QStringLiteral("\nsecond line\nthird line");
        const QString tabs = QString(lines).replace(u' ', u'\t').replace(u'\n', QStringLiteral("\r\n"));
        QString foreign = lines;
        foreign.insert(100, QStringLiteral("\u4E2D\u6587 \U0001F600"));
        // Lines of one to four rows at the box's width.
        QString wrappedLines;
        for (int i = 1; wrappedLines.size() < 200000; ++i)
            wrappedLines += QStringLiteral("Line %1 ").arg(i) + words.repeated(i % 7) + u'\n';
        const QString wrappedTabs
            = QString(wrappedLines).replace(u' ', u'\t').replace(u'\n', QStringLiteral("\r\n"));
        // A number broken over two lines is kept together by the line breaking
        // rules; lines without letters lead the text.
        QString numbers = QStringLiteral("1,000\n2,000.\n");
        for (int i = 1; numbers.size() < 200000; ++i)
            numbers += QStringLiteral("Item %1 costs 1,000.\n%2 units ").arg(i).arg(i * 7)
                + words.repeated(i % 5) + u'\n';
        QString wrappedForeign = wrappedLines;
        wrappedForeign.insert(100, QStringLiteral("\u4E2D\u6587 \U0001F600"));
        QTest::newRow("one wrapped paragraph") << paragraph << true << 0 << 17 << true;
        QTest::newRow("lines, not wrapped") << lines << false << 0 << 17 << true;
        QTest::newRow("lines, centred") << lines << false << int(Qt::AlignHCenter) << 17 << true;
        QTest::newRow("a first line wider than the device") << longFirst << false << 0 << 17 << true;
        QTest::newRow("tabs and returns") << tabs << false << 0 << 17 << true;
        QTest::newRow("lines, scrolled far down") << lines << false << 0 << -60003 << true;
        QTest::newRow("lines, centred, scrolled")
            << lines << false << int(Qt::AlignHCenter) << -45000 << true;
        QTest::newRow("tabs and returns, scrolled") << tabs << false << 0 << -30001 << true;
        // A line with glyphs of other fonts may be higher: laid out from the top.
        QTest::newRow("other fonts above, scrolled") << foreign << false << 0 << -30001 << false;
        QTest::newRow("wrapped lines, scrolled far down") << wrappedLines << true << 0 << -60003 << true;
        QTest::newRow("wrapped lines, scrolled a little") << wrappedLines << true << 0 << -45 << true;
        QTest::newRow("wrapped lines, centred, scrolled")
            << wrappedLines << true << int(Qt::AlignHCenter) << -45000 << true;
        QTest::newRow("wrapped tabs and returns, scrolled") << wrappedTabs << true << 0 << -30001 << true;
        QTest::newRow("wrapped numbers over lines, scrolled") << numbers << true << 0 << -50007 << true;
        QTest::newRow("wrapped, other fonts above, scrolled")
            << wrappedForeign << true << 0 << -10001 << false;
    }
    void longTextDrawsItsVisiblePart()
    {
        QFETCH(QString, text);
        QFETCH(bool, wrap);
        QFETCH(int, align);
        QFETCH(int, top);
        QFETCH(bool, cheap);
        QFont font(BrcTest::TestFontFamily());
        font.setPointSize(10);
        // The topic's rectangle holds the whole text, as wide as its widest
        // line that is not cut; the device shows a part.
        const QRectF box(12, top, 300, 1.0e7);

        QImage expected = Canvas();
        {
            QPainter p(&expected);
            p.setFont(font);
            p.setPen(Qt::darkBlue);
            QString drawn = text;
            drawn.replace(u'\t', u' ').replace(u'\r', u' ');
            p.drawText(box, Qt::TextDontClip | align | (wrap ? Qt::TextWordWrap : 0), drawn);
        }
        QImage actual = Canvas();
        TmmTextBlock block;
        block.Layout(text, font, &actual, wrap, box.width(),
            QSizeF(actual.width() - box.left(), actual.height() - box.top()), qMax<qreal>(0, -box.top()));
        QVERIFY(block.IsPartial());
        if (cheap)
            QVERIFY2(block.LaidOutChars() < 20000, qPrintable(QString::number(block.LaidOutChars())));
        {
            QPainter p(&actual);
            p.setPen(Qt::darkBlue);
            block.Draw(p, box, align);
        }
        QCOMPARE(actual, expected);
    }

    // A text of pages scrolled to its end, in a box as high as the text (as
    // a topic's text rectangle is): the part laid out reaches the text's end
    // and draws what drawText of the whole text draws there, centred on the
    // box as drawText centres the whole text.
    void textEndInViewDrawsAsDrawText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<int>("align");
        // Where the text's last row lies: pixels above the device's bottom.
        QTest::addColumn<int>("endAbove");
        // Whether a little more than what shows is laid out.
        QTest::addColumn<bool>("cheap");
        const QString words = QStringLiteral("The quick brown fox jumps over the lazy dog. ");
        QString lines;
        for (int i = 1; lines.size() < 100000; ++i)
            lines += QStringLiteral("Line %1 of the caption\n").arg(i);
        lines += QStringLiteral("The last line");
        QString wrappedLines;
        for (int i = 1; wrappedLines.size() < 100000; ++i)
            wrappedLines += QStringLiteral("Line %1 ").arg(i) + words.repeated(i % 7) + u'\n';
        wrappedLines
            += QStringLiteral("The last line, long enough to wrap at the width of the box, ends here");
        const QString crlf = QString(lines).replace(u'\n', QStringLiteral("\r\n"));
        const QString wrappedCrlf = QString(wrappedLines).replace(u'\n', QStringLiteral("\r\n"));
        QString paragraph;
        while (paragraph.size() < 100000)
            paragraph += words;
        QString foreign = wrappedLines;
        foreign.insert(100, QStringLiteral("\u4E2D\u6587 \U0001F600"));
        const int v = Qt::AlignVCenter;
        const int hv = Qt::AlignVCenter | Qt::AlignHCenter;
        QTest::newRow("lines") << lines << false << v << 40 << true;
        QTest::newRow("lines, centred") << lines << false << hv << 40 << true;
        QTest::newRow("lines, the last at the top") << lines << false << v << 150 << true;
        QTest::newRow("lines, CR LF") << crlf << false << v << 40 << true;
        QTest::newRow("lines, top aligned") << lines << false << 0 << 40 << true;
        QTest::newRow("wrapped lines") << wrappedLines << true << v << 40 << true;
        QTest::newRow("wrapped lines, centred") << wrappedLines << true << hv << 40 << true;
        QTest::newRow("wrapped lines, the last row at the top") << wrappedLines << true << v << 150 << true;
        QTest::newRow("wrapped lines, CR LF") << wrappedCrlf << true << v << 40 << true;
        QTest::newRow("wrapped lines, top aligned") << wrappedLines << true << 0 << 40 << true;
        QTest::newRow("one wrapped paragraph") << paragraph << true << v << 40 << false;
        QTest::newRow("wrapped, other fonts above") << foreign << true << v << 40 << false;
    }
    void textEndInViewDrawsAsDrawText()
    {
        QFETCH(QString, text);
        QFETCH(bool, wrap);
        QFETCH(int, align);
        QFETCH(int, endAbove);
        QFETCH(bool, cheap);
        QFont font(BrcTest::TestFontFamily());
        font.setPointSize(10);
        QImage expected = Canvas();
        QString drawn = text;
        drawn.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u' ');
        // The box is as high as Qt measures the text, and 2 pixels more.
        const int flags = Qt::TextDontClip | align | (wrap ? Qt::TextWordWrap : 0);
        const QFontMetrics fm(font, &expected);
        const int height
            = fm.boundingRect(QRect(0, 0, 300, 0), flags & ~Qt::AlignVertical_Mask, drawn).height();
        QVERIFY(height > 5000);
        const QRectF box(12, expected.height() - endAbove - height, 300, height + 2);
        {
            QPainter p(&expected);
            p.setFont(font);
            p.setPen(Qt::darkBlue);
            p.drawText(box, flags, drawn);
        }
        QImage actual = Canvas();
        TmmTextBlock block;
        block.Layout(text, font, &actual, wrap, box.width(),
            QSizeF(actual.width() - box.left(), actual.height() - box.top()), qMax<qreal>(0, -box.top()));
        if (cheap) {
            QVERIFY(block.IsPartial());
            QVERIFY2(block.LaidOutChars() < 20000, qPrintable(QString::number(block.LaidOutChars())));
        }
        {
            QPainter p(&actual);
            p.setPen(Qt::darkBlue);
            block.Draw(p, box, align);
        }
        QCOMPARE(actual, expected);
    }

    // A wrapped text of pages scrolled down and up again through one cached
    // block, which keeps what it learnt of the lines above the view: each
    // frame draws what drawText of the whole text draws there.
    void scrolledWrappedTextDrawsAsDrawText()
    {
        QFont font(BrcTest::TestFontFamily());
        font.setPointSize(10);
        const QString words = QStringLiteral("The quick brown fox jumps over the lazy dog. ");
        QString text;
        for (int i = 1; text.size() < 120000; ++i)
            text += QStringLiteral("Line %1 ").arg(i) + words.repeated(i % 6) + u'\n';
        TmmCachedText cached;
        for (const int scrolled : { 400, 2000, 2017, 9000, 30000, 9100, 700, 0 }) {
            const QRectF box(12, -scrolled, 300, 1.0e7);
            QImage expected = Canvas();
            {
                QPainter p(&expected);
                p.setFont(font);
                p.setPen(Qt::darkBlue);
                p.drawText(box, Qt::TextDontClip | Qt::TextWordWrap, text);
            }
            QImage actual = Canvas();
            const TmmTextBlock& block = cached.Get(text, font, &actual, true, box.width(),
                QSizeF(actual.width() - box.left(), actual.height() - box.top()), qMax<qreal>(0, -box.top()));
            QVERIFY2(block.LaidOutChars() < 20000, qPrintable(QString::number(block.LaidOutChars())));
            {
                QPainter p(&actual);
                p.setPen(Qt::darkBlue);
                block.Draw(p, box, 0);
            }
            QVERIFY2(actual == expected, qPrintable(QStringLiteral("scrolled by %1").arg(scrolled)));
        }
    }

    // A part laid out before is laid out again when more of the text comes
    // into view, and a short text is always laid out whole.
    void partLaidOutAgainWhenMoreShows()
    {
        QFont font(BrcTest::TestFontFamily());
        font.setPointSize(10);
        const QImage device = Canvas();
        QString text;
        for (int i = 1; text.size() < 100000; ++i)
            text += QStringLiteral("Line %1\n").arg(i);
        TmmCachedText cached;
        const qsizetype small = cached.Get(text, font, &device, false, 0, QSizeF(300, 100)).LaidOutChars();
        QCOMPARE(cached.Get(text, font, &device, false, 0, QSizeF(300, 50)).LaidOutChars(), small);
        const TmmTextBlock& more = cached.Get(text, font, &device, false, 0, QSizeF(300, 2000));
        QVERIFY(more.IsPartial());
        QVERIFY(more.LaidOutChars() > small);
        QVERIFY(!cached.Get(text, font, &device, false, 0).IsPartial());

        TmmTextBlock shortText;
        shortText.Layout(QStringLiteral("Line 1\nLine 2"), font, &device, false, 0, QSizeF(1, 1));
        QVERIFY(!shortText.IsPartial());
    }

    // Laid out again only when an input changes.
    void cachedUntilInputChanges()
    {
        QFont font(BrcTest::TestFontFamily());
        font.setPointSize(10);
        const QImage device = Canvas();
        TmmCachedText cached;
        const TmmTextBlock* first = &cached.Get(QStringLiteral("Topic"), font, &device, false, 0);
        const qreal width = first->Width();
        QCOMPARE(cached.Get(QStringLiteral("Topic"), font, &device, false, 0).Width(), width);
        QVERIFY(cached.Get(QStringLiteral("Topic text"), font, &device, false, 0).Width() > width);
        font.setPointSize(20);
        QVERIFY(cached.Get(QStringLiteral("Topic"), font, &device, false, 0).Width() > width);
    }
};

BRC_TEST_MAIN(TestPaintText)
#include "tst_mmPaintText.moc"
