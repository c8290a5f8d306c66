/*
 * Measures and wraps text through the shared helper and compares the results with pinned values or
 * with each other. The measuring tests depend on the screen DPI, which is injected and set back to
 * 96 after every test, and on one bundled font, so that the pixel values can be fixed. The
 * wrapping tests work on characters alone: a table gives the exact output, and a random run checks
 * that no input character is lost or changed. The rest covers font comparison, trimming of
 * indentation and line lengths.
 */
#include "BrcTest.h"
#include "common/MyUtils.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

namespace {
const QString CRLF = QStringLiteral("\r\n");
// A line may end after a space, a hyphen or a tab; the character itself stays on the line it ends.
const QString kBreakChars = QStringLiteral(" -\t");

// The size is in points, so the pixel size follows the DPI in force when the text is measured.
QFont TestFont() { return QFont(BrcTest::TestFontFamily(), 10); }
}

class TestMyUtilsText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test function and every data row, so the 130 dpi row can't leak into tests
    // that reckon with 96.
    void cleanup() { BrcTest::SetDpi(96); }

    // Pinned values of the bundled DejaVu Sans at 10 pt: they change only when
    // the measuring device stops following the injected DPI.
    void measuresAtInjectedDpi_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("96 dpi") << 96 << 73 << 15;
        // Not simply the 96 dpi row scaled up: 73 * 130 / 96 would be about 99, but the font is
        // laid out anew at the larger size and gives 101.
        QTest::newRow("130 dpi") << 130 << 101 << 21;
    }
    void measuresAtInjectedDpi()
    {
        QFETCH(int, dpi);
        QFETCH(int, width);
        QFETCH(int, height);
        BrcTest::SetDpi(dpi);
        const QString text = QStringLiteral("Hello world");
        QCOMPARE(mtHelper->GetTextWidth(text, TestFont()), width);
        QCOMPARE(mtHelper->GetTextHeight(text, TestFont()), height);
        // Measuring twice gives the same (the device is reused).
        QCOMPARE(mtHelper->GetTextWidth(text, TestFont()), width);

        const int lineH = mtHelper->GetStringListHeight({ text }, TestFont());
        // The line height of a list may be larger than the height of a single text, so the two are
        // not interchangeable.
        QVERIFY(lineH >= height);
        QCOMPARE(mtHelper->GetStringListHeight({ text, text, text }, TestFont()), 3 * lineH);
        QCOMPARE(mtHelper->GetStringListHeight({}, TestFont()), lineH); // one empty line
        // The width of a list is that of its widest line; the short "a" adds nothing.
        QCOMPARE(mtHelper->GetStringListWidth({ QStringLiteral("a"), text }, TestFont()),
            mtHelper->GetStringListWidth({ text }, TestFont()));

        // Start values that no measurement can give, so an output left unset would show.
        float w = -1, h = -1;
        mtHelper->GetTextWidthAndHeightInInch(text, TestFont(), w, h);
        QCOMPARE(w, float(double(mtHelper->GetStringListWidth({ text }, TestFont())) / dpi));
        QCOMPARE(h, float(double(lineH) / dpi));
        // Every line break form counts once.
        mtHelper->GetTextWidthAndHeightInInch(QStringLiteral("a\r\nb\rc\nd"), TestFont(), w, h);
        // Three breaks make four lines. Taking CR LF as two breaks would give five.
        QCOMPARE(h, float(4.0 * lineH / dpi));
        mtHelper->GetTextWidthAndHeightInInch(QString(), TestFont(), w, h);
        QCOMPARE(w, 0.0f);
    }

    void wrappedHeightInInches()
    {
        const QString text = QStringLiteral("one two three four five six");
        const float line = float(double(mtHelper->GetStringListHeight({ text }, TestFont())) / 96);
        QCOMPARE(mtHelper->GetTextHeight(text, TestFont(), 10.0f), line); // wide enough
        // Each word needs about 0.3 in: at 0.45 in there are several lines.
        const float narrow = mtHelper->GetTextHeight(text, TestFont(), 0.45f);
        // 0.45 in at 96 dpi is 43.2 px of room. The call below asks for 0.9 in at 48 dpi, which is
        // the same 43.2 px, and must therefore give the same height.
        QVERIFY2(narrow >= 3 * line, qPrintable(QString::number(narrow)));
        // The wrap width follows the X DPI, the division the Y DPI.
        QCOMPARE(mtHelper->GetTextHeight(text, TestFont(), 0.9f, 48, 96), narrow);
    }

    void wordWidths()
    {
        // The widest line of the column-1 wrap keeps its trailing break character.
        QCOMPARE(mtHelper->GetLongestWordWidth(QStringLiteral("a ccccc bb"), TestFont()),
            mtHelper->GetTextWidth(QStringLiteral("ccccc "), TestFont()));
        // "aaa bbb " with its trailing blank is exactly 8 characters and fills the column, so the
        // long word starts the second line. The result is the width of the wider of the two.
        QCOMPARE(mtHelper->GetWrappedTextWidth(QStringLiteral("aaa bbb cccccccc"), TestFont(), 8),
            mtHelper->GetStringListWidth(
                { QStringLiteral("aaa bbb "), QStringLiteral("cccccccc") }, TestFont()));
    }

    void fontQueries()
    {
        QVERIFY(mtHelper->IsTrueTypeFont(BrcTest::TestFontFamily()));
        QFont a = TestFont();
        QFont b = TestFont();
        QVERIFY(mtHelper->SameFont(a, b));
        b.setItalic(true);
        QVERIFY(!mtHelper->SameFont(a, b));
        // Starts again from the plain font, so that the next check differs in size only and not in
        // italics too.
        b = TestFont();
        b.setPointSize(11);
        QVERIFY(!mtHelper->SameFont(a, b));
    }

    void canvasExtent()
    {
        QImage img(10, 10, QImage::Format_ARGB32_Premultiplied);
        // 3780 dots per metre are 96 dpi (3780 * 0.0254 = 96.01), which makes the painter measure
        // as the helper does.
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
        QPainter p(&img);
        p.setFont(TestFont());
        const TSize s = mtHelper->CanvasTextExtent(p, QStringLiteral("Hello world"));
        QCOMPARE(s.cx, mtHelper->GetTextWidth(QStringLiteral("Hello world"), TestFont()));
        // The height belongs to the font and not to the text: "x" has no ascender, yet it gives
        // the same value.
        QCOMPARE(s.cy, mtHelper->CanvasTextHeight(p, QStringLiteral("x")));
    }

    void myWrapText_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("maxCol");
        QTest::addColumn<QString>("wrapped");
        // "The quick " is 10 characters, so the blank that allows the break still fits into the
        // column.
        QTest::newRow("break char stays at the line end")
            << QStringLiteral("The quick brown fox") << 10
            << (QStringLiteral("The quick ") + CRLF + QStringLiteral("brown fox"));
        // "known-" fills all 6 columns; the hyphen is kept and counts as part of the line.
        QTest::newRow("hyphen") << QStringLiteral("well-known-fact") << 6
                                << (QStringLiteral("well-") + CRLF + QStringLiteral("known-") + CRLF
                                       + QStringLiteral("fact"));
        // The word has 10 letters in 5 columns. It is not cut; the break waits for the next break
        // character, and the line is longer than asked for.
        QTest::newRow("long word stays whole") << QStringLiteral(
            "abcdefghij kl") << 5 << (QStringLiteral("abcdefghij ") + CRLF + QStringLiteral("kl"));
        QTest::newRow("existing break kept, no second one")
            << (QStringLiteral("abc def") + CRLF + QStringLiteral("gh")) << 80
            << (QStringLiteral("abc def") + CRLF + QStringLiteral("gh"));
        QTest::newRow("last line may fill the column")
            << QStringLiteral("ab cd") << 5 << QStringLiteral("ab cd");
        // With 6 characters for 5 columns the text goes back to the blank after "ab" and breaks
        // there.
        QTest::newRow("one more character wraps")
            << QStringLiteral("ab cde") << 5 << (QStringLiteral("ab ") + CRLF + QStringLiteral("cde"));
        // The line is over its 4 columns already at the first blank, but a break inserted there
        // would leave a line of blanks before the CR LF.
        QTest::newRow("blanks before an existing break: no second break")
            << (QStringLiteral("abcd  ") + CRLF + QStringLiteral("e")) << 4
            << (QStringLiteral("abcd  ") + CRLF + QStringLiteral("e"));
        QTest::newRow("only blanks follow: nothing inserted")
            << QStringLiteral("abcd   ") << 3 << QStringLiteral("abcd   ");
        QTest::newRow("apostrophe is ordinary")
            << QStringLiteral("don't stop me now") << 8
            << (QStringLiteral("don't ") + CRLF + QStringLiteral("stop me ") + CRLF + QStringLiteral("now"));
        // "there friend'" would need 13 columns of 12, so the quoted part is broken between its
        // words like any other text.
        QTest::newRow("breaks inside a quoted part")
            << QStringLiteral("say 'hello there friend' ok") << 12
            << (QStringLiteral("say 'hello ") + CRLF + QStringLiteral("there ") + CRLF
                   + QStringLiteral("friend' ok"));
        QTest::newRow("empty") << QString() << 5 << QString();
    }
    void myWrapText()
    {
        QFETCH(QString, line);
        QFETCH(int, maxCol);
        QFETCH(QString, wrapped);
        QCOMPARE(mtHelper->MyWrapText(line, CRLF, kBreakChars, maxCol), wrapped);
    }

    // Wrapping only inserts break strings, and ends on any input.
    void wrapOnlyInsertsBreaks()
    {
        // A fixed seed gives the same 3000 lines in every run, so a failure can be repeated.
        QRandomGenerator rng(42);
        // Must not contain "#", the break string used below: removing every "#" from the result
        // then gives back exactly the input.
        const QString alphabet = QStringLiteral("ab -'\"\t|");
        for (int i = 0; i < 3000; ++i) {
            QString line;
            const int len = rng.bounded(40);
            for (int k = 0; k < len; ++k)
                line += alphabet.at(rng.bounded(int(alphabet.size())));
            // Yields -1 to 11, so a zero and a negative column are tried as well and must not loop
            // forever.
            const int maxCol = rng.bounded(-1, 12);
            QString wrapped = mtHelper->MyWrapText(line, QStringLiteral("#"), kBreakChars, maxCol);
            QCOMPARE(wrapped.remove(u'#'), line);
        }
    }

    void shouldTextBeWrapped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxCol");
        QTest::addColumn<bool>("wrap");
        QTest::newRow("empty") << QString() << 5 << false;
        QTest::newRow("short") << QStringLiteral("short text") << 20 << false;
        QTest::newRow("long") << QStringLiteral("a long line here") << 8 << true;
        QTest::newRow("only the second line is long") << QStringLiteral("ok\na long line here") << 8 << true;
        // Longer than the column, but without a place to break, so wrapping would change nothing.
        QTest::newRow("single long word") << QStringLiteral("abcdefghijkl") << 5 << false;
        QTest::newRow("exactly the column") << QStringLiteral("ab cd") << 5 << false;
        // The plain wrap never breaks after an unclosed quote (MyWrapText would).
        QTest::newRow("unclosed quote") << QStringLiteral("don't break this long line") << 8 << false;
    }
    void shouldTextBeWrapped()
    {
        QFETCH(QString, text);
        QFETCH(int, maxCol);
        QFETCH(bool, wrap);
        QCOMPARE(mtHelper->ShouldTextBeWrapped(text, maxCol), wrap);
    }

    void trimStrList_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("keepIndent");
        QTest::addColumn<QStringList>("trimmed");
        // The smallest indent, 4, is taken off each line: 8 blanks become 4. Trailing blanks go in
        // any case.
        QTest::newRow("common indent removed")
            << QStringList { QStringLiteral("    a"), QStringLiteral("        b  "), QStringLiteral("    c") }
            << true << QStringList { QStringLiteral("a"), QStringLiteral("    b"), QStringLiteral("c") };
        // The empty line has an indent of 0, which becomes the common one; only the line ends are
        // trimmed.
        QTest::newRow("an empty line keeps all indentation")
            << QStringList { QStringLiteral("    a "), QString(), QStringLiteral("  b\t") } << true
            << QStringList { QStringLiteral("    a"), QString(), QStringLiteral("  b") };
        // The line of 4 blanks sets the common indent to 4, so 6 becomes 2 and 8 becomes 4, and
        // the line itself ends up empty.
        QTest::newRow("blank-only line counts its length")
            << QStringList { QStringLiteral("      a"), QStringLiteral("    "), QStringLiteral("        b") }
            << true << QStringList { QStringLiteral("  a"), QString(), QStringLiteral("    b") };
        // A tab counts as one character of indentation, not as a number of columns.
        QTest::newRow("tabs are blanks")
            << QStringList { QStringLiteral("\ta"), QStringLiteral("\t\tb") } << true
            << QStringList { QStringLiteral("a"), QStringLiteral("\tb") };
        QTest::newRow("without keepIndent both ends") << QStringList { QStringLiteral("  a  "),
            QStringLiteral("\tb\r") } << false << QStringList { QStringLiteral("a"), QStringLiteral("b") };
        QTest::newRow("empty list") << QStringList {} << true << QStringList {};
    }
    void trimStrList()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, keepIndent);
        QFETCH(QStringList, trimmed);
        // Works in place: lines is both the input and the result.
        mtHelper->TrimStrList(lines, keepIndent);
        QCOMPARE(lines, trimmed);
    }

    void lineCounts()
    {
        // Only leading blanks are counted, and a tab counts as one; the blank inside "a b" below
        // is left out.
        QCOMPARE(mtHelper->GetSpaceCount(QStringLiteral("\t \t ")), 4);
        QCOMPARE(mtHelper->GetSpaceCount(QStringLiteral("  a b")), 2);
        QCOMPARE(mtHelper->GetSpaceCount(QString()), 0);
        const QStringList l { QStringLiteral("ab"), QStringLiteral("abcd"), QString() };
        QCOMPARE(mtHelper->MaxLineLen(l), 4);
        QCOMPARE(mtHelper->GetMaxLineCharCount(l), 4);
    }
};

BRC_TEST_MAIN(TestMyUtilsText)
#include "tst_MyUtilsText.moc"
