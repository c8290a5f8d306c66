/*
 * Feeds RTF streams, some from fixture files and some written inline or built in loops, to
 * TmtRtfReader and checks the QTextDocument that comes out. A check usually finds its place by
 * text, through the helpers in the anonymous namespace, and goes on from that block or fragment to
 * its format, list, table or image. The text-focused tests also run RtfToPlainText on the same
 * bytes and expect the same string, so the two paths have to change together. The tests build
 * their own documents and share no state, so they can run alone or in any order.
 */
#include "BrcTest.h"
#include "platform/rtf/mtRtfReader.h"
#include "platform/rtf/mtRtfUtils.h"
#include "platform/rtf/mtRtfWriter.h"

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

namespace {

// A fixture that cannot be opened ends the whole run through qFatal. An empty array would instead
// reach the reader and look like a parsing failure.
QByteArray Fixture(const QString& name)
{
    QFile f(BrcTest::DataPath(QStringLiteral("fuzz_rtf/") + name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return f.readAll();
}

// The char format of the first fragment whose text contains `needle`.
QTextCharFormat FormatOf(const QTextDocument& doc, const QString& needle)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(needle))
                return it.fragment().charFormat();
    return QTextCharFormat();
}

// The whole paragraph must equal `text`, unlike the substring search of FormatOf. The first match
// wins, and a text that is absent gives an invalid block. Tests that look up blocks this way
// therefore use paragraphs with distinct texts.
QTextBlock BlockOf(const QTextDocument& doc, const QString& text)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.text() == text)
            return b;
    return QTextBlock();
}

// Gives the first family of the list. value(0) yields an empty string when the format names no
// family, where at(0) would be out of range.
QString Family(const QTextCharFormat& f) { return f.fontFamilies().toStringList().value(0); }

} // namespace

class TestRtfReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest pairs a test with its rows by name: fixtureText_data() fills the table that
    // fixtureText() then runs through once per row. Rename both or neither, or QFETCH finds no
    // data.
    void fixtureText_data();
    void fixtureText();
    void inlineText_data();
    void inlineText();
    void stringInputTakesLiteralCharacters();
    void notRtfIsAnError();
    void insertReplacesTheSelection();
    void characterFormats();
    void paragraphFormats();
    void bulletedList();
    void numberedList();
    void wordListTable();
    void veryLongListGoesOnInANewList();
    void hyperlinks();
    void hyperlinkInstruction_data();
    void hyperlinkInstruction();
    void pngPicture();
    void jpegAndBinaryPictures();
    void unsupportedPicturesBecomePlaceholders();
    void simpleTable();
    void tableRowsMatchTheStream();
    void manyRowsLandInTheirCells_data();
    void manyRowsLandInTheirCells();
    void cellParagraphKeepsItsFormatAtTheEnd();
    void textBeforeIntblIsInTheCell_data();
    void textBeforeIntblIsInTheCell();
    void hostileInput_data();
    void hostileInput();
    void tooManyColumnsAreCapped();
    void libreOfficeHeadingsAreNoList();
    void rowsWithoutIntblAreOneTable();
};

void TestRtfReader::fixtureText_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::newRow("western accents via \\'hh")
        << QStringLiteral("western.rtf") << QStringLiteral("Café crème brûlée € 5");
    QTest::newRow("greek via \\ansicpg1253") << QStringLiteral("greek.rtf") << QStringLiteral("αβγ Αθήνα");
    QTest::newRow("chinese via \\u") << QStringLiteral("chinese_unicode.rtf")
                                     << QStringLiteral("Chinese: 中文 done");
    QTest::newRow("chinese via \\ansicpg936")
        << QStringLiteral("chinese_936.rtf") << QStringLiteral("中文测试");
    // List markers are not part of the text: they belong to the QTextList of the blocks, so only
    // the item words are expected here. bulletedList() checks the list itself.
    QTest::newRow("bulleted list") << QStringLiteral("bullets.rtf")
                                   << QStringLiteral("Shopping:\nApples\nPears\nPlums\nDone");
    QTest::newRow("numbered list") << QStringLiteral("numbered.rtf")
                                   << QStringLiteral("Steps:\nFirst\nSecond\nThird\nAfter");
    QTest::newRow("hyperlinks") << QStringLiteral("hyperlink.rtf")
                                << QStringLiteral("See https://example.com/docs?a=1 or the site now.");
    // Paragraphs are joined by \n, so this fixture has four blocks. characterFormats() and
    // paragraphFormats() read the same file and depend on these words and their order.
    QTest::newRow("formats") << QStringLiteral("formats.rtf")
                             << QStringLiteral("Plain bold italic under gone red marked mono x2 H2O\n"
                                               "centred\nright\njustified");
    // An inline image takes up one character in a QTextDocument, the object replacement character
    // U+FFFC. Its presence shows that a picture stands at that place, whatever its pixels are.
    QTest::newRow("png picture") << QStringLiteral("picture.rtf") << QStringLiteral("Before \uFFFC after");
    QTest::newRow("word lists") << QStringLiteral("word_lists.rtf")
                                << QStringLiteral("Intro\nFruit\nApple\nPear\nVeg\nalpha\nbeta");
    QTest::newRow("metafiles become placeholders")
        << QStringLiteral("metafile.rtf") << QStringLiteral("Chart: \uFFFC\uFFFC end");
    // Cells come out as blocks in row order. A2 is a cell of two paragraphs, and the blank line
    // before "After" is the empty fourth cell.
    QTest::newRow("table") << QStringLiteral("table.rtf")
                           << QStringLiteral("Before\nA1\nB1\nA2\nsecond line\n\nAfter");
}

void TestRtfReader::fixtureText()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    const QByteArray rtf = Fixture(file);
    QTextDocument doc;
    const TmtRtfReadResult r = TmtRtfReader::Read(rtf, &doc);
    QVERIFY(r.Ok);
    // The reader's own error text becomes the failure message, so a broken fixture tells why it
    // was taken as damaged.
    QVERIFY2(!r.Damaged, qPrintable(r.Error));
    QCOMPARE(doc.toPlainText(), text);
    QCOMPARE(RtfToPlainText(rtf), text);
}

// Small streams for the tokenizer and destination rules.
void TestRtfReader::inlineText_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::newRow("uc1 skips one fallback")
        << QByteArray(R"({\rtf1\uc1 a\u20013?b})") << QStringLiteral("a中b");
    // A hex escape counts as one unit, not as four characters. The two escapes use up the count of
    // 2, and "b" is shown.
    QTest::newRow("uc2 skips two hex escapes")
        << QByteArray(R"({\rtf1\ansi\ansicpg936\uc2 a\u20013\'d6\'d0b})") << QStringLiteral("a中b");
    // With a count of 0 nothing is skipped. The space after the number is the delimiter of the
    // control word and not text, so "x" follows directly.
    QTest::newRow("uc0 skips nothing") << QByteArray(R"({\rtf1\uc0 \u20013 x})") << QStringLiteral("中x");
    QTest::newRow("uc is group-scoped")
        << QByteArray(R"({\rtf1{\uc2 \u20013??}\u25991?x})") << QStringLiteral("中文x");
    // The count is 3 but just one "?" comes before the brace. A brace stops the skipping, so "x"
    // inside the group survives.
    QTest::newRow("fallback ends at a brace")
        << QByteArray(R"({\rtf1\uc3 \u20013?{x}})") << QStringLiteral("中x");
    // RTF numbers are signed 16-bit values, so code units above 32767 are written as negative:
    // -3913 + 65536 = 61623 = 0xF0B7.
    QTest::newRow("negative \\u") << QByteArray(R"({\rtf1\u-3913?})") << QStringLiteral("\uF0B7");
    // The halves are 0xD83D (-10179 + 65536) and 0xDE0A (-8694 + 65536). The fallback "?" between
    // them must not keep them from joining into one character beyond U+FFFF.
    QTest::newRow("surrogate pair") << QByteArray(R"({\rtf1\u-10179?\u-8694?})")
                                    << QString::fromUtf8("\xF0\x9F\x98\x8A");
    QTest::newRow("escaped specials") << QByteArray(R"({\rtf1 a\\b\{c\}})") << QStringLiteral("a\\b{c}");
    // QTextDocument::toPlainText() turns a no-break space into an ordinary one, so \~ appears as a
    // plain space here. The no-break hyphen and the soft hyphen keep their own code points.
    QTest::newRow("control symbols") << QByteArray(R"({\rtf1 a\~b\_c\-d})")
                                     << QStringLiteral("a b\u2011c\u00ADd");
    // Two spaces follow \rquote: the first ends the control word and the second is text, hence the
    // space before the dash. \line stays inside its paragraph but also reads as \n in plain text.
    QTest::newRow("tab, line and quotes") << QByteArray(R"({\rtf1 a\tab b\line c \lquote d\rquote  \emdash})")
                                          << QStringLiteral("a\tb\nc \u2018d\u2019 \u2014");
    QTest::newRow("line ends in the stream are ignored")
        << QByteArray("{\\rtf1 a\r\nb\nc}") << QStringLiteral("abc");
    QTest::newRow("backslash before a line end is a paragraph")
        << QByteArray("{\\rtf1 a\\\nb}") << QStringLiteral("a\nb");
    // The \* mark allows a reader to drop a destination it does not know, nested groups included.
    // The next row has no such mark, so there the unknown word is passed over and its text is
    // shown.
    QTest::newRow("unknown ignorable destination skipped")
        << QByteArray(R"({\rtf1 a{\*\unknownthing hidden {nested}}b})") << QStringLiteral("ab");
    QTest::newRow("unknown plain destination shown")
        << QByteArray(R"({\rtf1 a{\unknownthing shown}b})") << QStringLiteral("ashownb");
    QTest::newRow("info and stylesheet skipped")
        << QByteArray(R"({\rtf1{\info{\title T}}{\stylesheet{\s0 Normal;}}x})") << QStringLiteral("x");
    QTest::newRow("hidden text dropped") << QByteArray(R"({\rtf1 a{\v secret}b})") << QStringLiteral("ab");
    // The same byte value means different letters under two fonts: e9 is é in the document's code
    // page 1252, and й under \f1, whose charset 204 stands for Cyrillic. Decoding must therefore
    // follow the current font.
    QTest::newRow("font charset picks the code page") << QByteArray(
        R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0 Arial;}{\f1\fcharset204 Arial Cyr;}}\f0\'e9\f1\'e9})")
                                                      << QStringLiteral("éй");
    // \cpg in a font entry sets the code page directly, with no \fcharset: byte b9 is ą in 1250.
    QTest::newRow("cpg in the font table")
        << QByteArray(R"({\rtf1\ansi{\fonttbl{\f1\cpg1250 Arial;}}\f1\'b9})") << QStringLiteral("ą");
    QTest::newRow("shift-jis") << QByteArray(R"({\rtf1\ansi\ansicpg932 \'93\'fa\'96\'7b})")
                               << QStringLiteral("日本");
    QTest::newRow("korean") << QByteArray(R"({\rtf1\ansi\ansicpg949 \'c7\'d1})") << QStringLiteral("한");
    QTest::newRow("big5") << QByteArray(R"({\rtf1\ansi\ansicpg950 \'a4\'a4})") << QStringLiteral("中");
    QTest::newRow("windows-1251") << QByteArray(R"({\rtf1\ansi\ansicpg1251 \'cc\'e8\'f0})")
                                  << QStringLiteral("Мир");
    // In code page 936 d6 opens a two-byte character, but the group ends before the second byte.
    // The pending byte has to be flushed as U+FFFD instead of being lost or joined with later
    // text.
    QTest::newRow("lone lead byte") << QByteArray(R"({\rtf1\ansi\ansicpg936 a\'d6})")
                                    << QStringLiteral("a\uFFFD");
    QTest::newRow("upr takes the unicode half")
        << QByteArray(R"({\rtf1{\upr{ansi}{\*\ud{uni\u20013?}}}})") << QStringLiteral("uni中");
    // The three bytes after the delimiter space are `{`, `}` and a backslash. They must be stepped
    // over by count: read as RTF, the backslash would turn the following "b" into a control word.
    QTest::newRow("bin data in text skipped") << QByteArray("{\\rtf1 a\\bin3 {}\\b}") << QStringLiteral("ab");
    QTest::newRow("non-hyperlink field shows its result")
        << QByteArray(R"({\rtf1{\field{\*\fldinst PAGE }{\fldrslt 7}}})") << QStringLiteral("7");
    QTest::newRow("urtf header is utf-8") << QByteArray("{urtf1 caf\xc3\xa9}") << QStringLiteral("café");
    QTest::newRow("upper-case header") << QByteArray(R"({\RTF1 x})") << QStringLiteral("x");
    // \par ends a paragraph, so the last one must not open an empty block after it. The next row
    // shows that empty paragraphs between others are kept.
    QTest::newRow("final par adds no empty paragraph")
        << QByteArray(R"({\rtf1 a\par})") << QStringLiteral("a");
    QTest::newRow("empty paragraphs kept")
        << QByteArray(R"({\rtf1 a\par\par b\par})") << QStringLiteral("a\n\nb");
    QTest::newRow("text after the closing brace ignored")
        << QByteArray(R"({\rtf1 a}b)") << QStringLiteral("a");
    // Word processors write the visible marker as text for readers without list support. Showing
    // it would repeat the number that the list draws.
    QTest::newRow("pntext and listtext skipped")
        << QByteArray(R"({\rtf1{\pntext 1.\tab}{\listtext x\tab}a})") << QStringLiteral("a");
    QTest::newRow("page break") << QByteArray(R"({\rtf1 a\page b})") << QStringLiteral("a\nb");
    // Nested tables are not rebuilt: a nested cell end becomes a tab and a nested row end a new
    // line.
    QTest::newRow("nested cell flattened")
        << QByteArray(R"({\rtf1 a\nestcell b\nestrow c})") << QStringLiteral("a\tb\nc");
    // The three control codes vanish, and their "?" fallbacks still have to be skipped with them.
    QTest::newRow("controls in \\u dropped")
        << QByteArray(R"({\rtf1 a\u0?\u10?\u13?b})") << QStringLiteral("ab");
}

void TestRtfReader::inlineText()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QTextDocument doc;
    const TmtRtfReadResult r = TmtRtfReader::Read(rtf, &doc);
    QVERIFY(r.Ok);
    QCOMPARE(doc.toPlainText(), text);
    QCOMPARE(RtfToPlainText(rtf), text);
}

// In string input, characters such as 日 stand for themselves although \ansicpg1253 has no code for
// them. The code page still rules the hex escapes: e1 becomes α.
void TestRtfReader::stringInputTakesLiteralCharacters()
{
    QTextDocument doc;
    QVERIFY(TmtRtfReader::ReadString(QStringLiteral(R"({\rtf1\ansi\ansicpg1253 日本 é \'e1})"), &doc).Ok);
    QCOMPARE(doc.toPlainText(), QStringLiteral("日本 é α"));
}

void TestRtfReader::notRtfIsAnError()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("old"));
    // The header has to start at the first byte, so one leading space is enough for refusal. The
    // old text is gone all the same: a failed Read() leaves an empty document.
    const TmtRtfReadResult r = TmtRtfReader::Read(" {\\rtf1 x}", &doc);
    QVERIFY(!r.Ok);
    QVERIFY(!r.Error.isEmpty());
    QCOMPARE(doc.toPlainText(), QString());
    QCOMPARE(RtfToPlainText("plain words"), QString());
}

void TestRtfReader::insertReplacesTheSelection()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("Hello cruel world"));
    QTextCursor c(&doc);
    // Positions 6 to 11 select "cruel" and leave the spaces on both sides, which is why the result
    // has spaces around the inserted text.
    c.setPosition(6);
    c.setPosition(11, QTextCursor::KeepAnchor);
    QVERIFY(TmtRtfReader::Insert(Fixture(QStringLiteral("picture.rtf")), c).Ok);
    QCOMPARE(doc.toPlainText(), QStringLiteral("Hello Before \uFFFC after world"));
    const QTextImageFormat img = FormatOf(doc, QString(QChar::ObjectReplacementCharacter)).toImageFormat();
    // The format carries just a name. The pixels must have been added as a resource to the target
    // document, or the inserted image could not be drawn there.
    QCOMPARE(
        doc.resource(QTextDocument::ImageResource, QUrl(img.name())).value<QImage>().size(), QSize(4, 3));
    // One undo brings back the old text, so removing the selection and inserting the new content
    // must form a single edit block.
    doc.undo();
    QCOMPARE(doc.toPlainText(), QStringLiteral("Hello cruel world"));

    QTextCursor end(&doc);
    end.movePosition(QTextCursor::End);
    QVERIFY(TmtRtfReader::InsertString(QStringLiteral("{\\rtf1 {\\b bold} 中}"), end).Ok);
    QCOMPARE(doc.toPlainText(), QStringLiteral("Hello cruel worldbold 中"));
    QCOMPARE(FormatOf(doc, QStringLiteral("bold")).fontWeight(), int(QFont::Bold));
    // Unlike Read(), an insert of something that is no RTF leaves the document as it was. That
    // matters because the text around the cursor belongs to the user.
    QVERIFY(!TmtRtfReader::InsertString(QStringLiteral("plain"), end).Ok);
    QCOMPARE(doc.toPlainText(), QStringLiteral("Hello cruel worldbold 中"));
}

void TestRtfReader::characterFormats()
{
    QTextDocument doc;
    QVERIFY(TmtRtfReader::Read(Fixture(QStringLiteral("formats.rtf")), &doc).Ok);
    const QTextCharFormat plain = FormatOf(doc, QStringLiteral("Plain"));
    QCOMPARE(Family(plain), QStringLiteral("Calibri"));
    QCOMPARE(plain.fontPointSize(), 11.0);
    QCOMPARE(plain.fontWeight(), int(QFont::Normal));
    QVERIFY(!plain.fontItalic());
    // The property itself must be missing. Comparing colours would not do, since a brush that is
    // not set also reports black.
    QVERIFY(!plain.hasProperty(QTextFormat::ForegroundBrush));

    QCOMPARE(FormatOf(doc, QStringLiteral("bold")).fontWeight(), int(QFont::Bold));
    QVERIFY(FormatOf(doc, QStringLiteral("italic")).fontItalic());
    QCOMPARE(FormatOf(doc, QStringLiteral("under")).underlineStyle(), QTextCharFormat::SingleUnderline);
    QVERIFY(FormatOf(doc, QStringLiteral("gone")).fontStrikeOut());
    QCOMPARE(FormatOf(doc, QStringLiteral("red")).foreground().color(), QColor(255, 0, 0));
    QCOMPARE(FormatOf(doc, QStringLiteral("marked")).background().color(), QColor(255, 255, 0));
    const QTextCharFormat mono = FormatOf(doc, QStringLiteral("mono"));
    QCOMPARE(Family(mono), QStringLiteral("Courier New"));
    QCOMPARE(mono.fontPointSize(), 14.0);
    // The search gives the first fragment with a "2", which is the one in "x2". The subscript of
    // "H2O" holds the same digit, so it needs the loop below.
    QCOMPARE(FormatOf(doc, QStringLiteral("2")).verticalAlignment(), QTextCharFormat::AlignSuperScript);
    QTextBlock first = doc.begin();
    QTextBlock::iterator it = first.begin();
    QTextCharFormat sub;
    // In the first paragraph the two digits stand at offsets 46 and 49, both past 40. The loop
    // runs on after a match and overwrites `sub`, so the last one, from "H2O", is what counts.
    for (; !it.atEnd(); ++it)
        if (it.fragment().text() == QStringLiteral("2") && it.fragment().position() > first.position() + 40)
            sub = it.fragment().charFormat();
    QCOMPARE(sub.verticalAlignment(), QTextCharFormat::AlignSubScript);
}

void TestRtfReader::paragraphFormats()
{
    QTextDocument doc;
    QVERIFY(TmtRtfReader::Read(Fixture(QStringLiteral("formats.rtf")), &doc).Ok);
    const QTextBlockFormat first = doc.begin().blockFormat();
    // Twips become pixels by division by 15: an inch has 1440 twips and 96 pixels. The paragraph
    // spacing of 200 twips is therefore 13.33 pixels.
    QCOMPARE(first.bottomMargin(), 200 / 15.0);
    QCOMPARE(first.lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
    // With ProportionalHeight the value is a percentage, not a length.
    QCOMPARE(first.lineHeight(), 115.0);
    QCOMPARE(BlockOf(doc, QStringLiteral("centred")).blockFormat().alignment(), Qt::AlignHCenter);
    QCOMPARE(BlockOf(doc, QStringLiteral("right")).blockFormat().alignment(), Qt::AlignRight);
    QCOMPARE(BlockOf(doc, QStringLiteral("justified")).blockFormat().alignment(), Qt::AlignJustify);

    QTextDocument doc2;
    // The first paragraph covers lengths, signs and tabs: \li720 is 48 pixels, \ri360 is 24,
    // \fi-180 is -12 and \sb120 is 8. The \pard before the second paragraph resets them, so that
    // its page break and line height stand alone.
    QVERIFY(TmtRtfReader::Read(
        R"({\rtf1\deftab1440\pard\li720\ri360\fi-180\sb120\sl-300\tqr\tx2880\tx4320 a\tab b\par)"
        R"(\pard\pagebb\sl360\slmult0 c\par})",
        &doc2)
                .Ok);
    const QTextBlockFormat a = doc2.begin().blockFormat();
    QCOMPARE(a.leftMargin(), 48.0);
    QCOMPARE(a.rightMargin(), 24.0);
    QCOMPARE(a.textIndent(), -12.0);
    QCOMPARE(a.topMargin(), 8.0);
    // The sign of \sl picks the kind of line height: -300 means exactly 300 / 15 = 20 pixels. The
    // positive \sl360 with \slmult0 in the second paragraph is a minimum instead.
    QCOMPARE(a.lineHeightType(), int(QTextBlockFormat::FixedHeight));
    QCOMPARE(a.lineHeight(), 20.0);
    QCOMPARE(a.tabPositions().size(), 2);
    QCOMPARE(a.tabPositions().at(0).position, 192.0);
    // \tqr applies to the next \tx and then ends: the stop at 2880 twips (192 pixels) aligns
    // right, and the one at 4320 is a plain left tab again.
    QCOMPARE(a.tabPositions().at(0).type, QTextOption::RightTab);
    QCOMPARE(a.tabPositions().at(1).type, QTextOption::LeftTab);
    const QTextBlockFormat c = doc2.begin().next().blockFormat();
    QCOMPARE(c.pageBreakPolicy(), QTextFormat::PageBreak_AlwaysBefore);
    QCOMPARE(c.lineHeightType(), int(QTextBlockFormat::MinimumHeight));
    // \deftab is a setting of the whole document, so it lands in the default text option and not
    // in a block format: 1440 / 15 = 96.
    QCOMPARE(doc2.defaultTextOption().tabStopDistance(), 96.0);
}

void TestRtfReader::bulletedList()
{
    QTextDocument doc;
    QVERIFY(TmtRtfReader::Read(Fixture(QStringLiteral("bullets.rtf")), &doc).Ok);
    QTextList* list = BlockOf(doc, QStringLiteral("Apples")).textList();
    QVERIFY(list);
    QCOMPARE(list->format().style(), QTextListFormat::ListDisc);
    QCOMPARE(list->count(), 3);
    // Comparing pointers shows that the items share one list object. Three lists of one item each
    // would look alike for bullets but break numbering.
    QCOMPARE(BlockOf(doc, QStringLiteral("Plums")).textList(), list);
    QVERIFY(!BlockOf(doc, QStringLiteral("Shopping:")).textList());
    QVERIFY(!BlockOf(doc, QStringLiteral("Done")).textList());
    // \li720 with the list's 40-pixel indent: 8 pixels remain as margin.
    QCOMPARE(BlockOf(doc, QStringLiteral("Pears")).blockFormat().leftMargin(), 8.0);
}

void TestRtfReader::numberedList()
{
    QTextDocument doc;
    QVERIFY(TmtRtfReader::Read(Fixture(QStringLiteral("numbered.rtf")), &doc).Ok);
    QTextList* list = BlockOf(doc, QStringLiteral("First")).textList();
    QVERIFY(list);
    QCOMPARE(list->format().style(), QTextListFormat::ListDecimal);
    QCOMPARE(list->count(), 3);
    // Qt works out the item text from the block's place in its list, so "3." proves the order and
    // the suffix as well as the membership.
    QCOMPARE(list->itemText(BlockOf(doc, QStringLiteral("Third"))), QStringLiteral("3."));
    QVERIFY(!BlockOf(doc, QStringLiteral("After")).textList());
}

void TestRtfReader::wordListTable()
{
    QTextDocument doc;
    QVERIFY(TmtRtfReader::Read(Fixture(QStringLiteral("word_lists.rtf")), &doc).Ok);
    QTextList* fruit = BlockOf(doc, QStringLiteral("Fruit")).textList();
    QTextList* apple = BlockOf(doc, QStringLiteral("Apple")).textList();
    QTextList* alpha = BlockOf(doc, QStringLiteral("alpha")).textList();
    QVERIFY(fruit && apple && alpha);
    // "Veg" comes after the nested items and must return to the list that "Fruit" began. A new
    // list at this point would restart the numbering in an ordered one.
    QCOMPARE(BlockOf(doc, QStringLiteral("Veg")).textList(), fruit);
    QCOMPARE(BlockOf(doc, QStringLiteral("Pear")).textList(), apple);
    QCOMPARE(fruit->format().style(), QTextListFormat::ListDisc);
    QCOMPARE(fruit->format().indent(), 1);
    QCOMPARE(apple->format().style(), QTextListFormat::ListCircle);
    QCOMPARE(apple->format().indent(), 2);
    QCOMPARE(alpha->format().style(), QTextListFormat::ListLowerAlpha);
    // The parentheses come from the list format's prefix and suffix, and "b" from being the second
    // item.
    QCOMPARE(alpha->itemText(BlockOf(doc, QStringLiteral("beta"))), QStringLiteral("(b)"));
}

void TestRtfReader::veryLongListGoesOnInANewList()
{
    // The numbering is set once, and no later \pard clears it, so all 1200 paragraphs inherit it.
    // \pntxta gives the text after the number, here a full stop.
    QByteArray rtf = "{\\rtf1\\pard{\\*\\pn\\pnlvlbody\\pndec{\\pntxta.}}";
    for (int i = 1; i <= 1200; ++i)
        rtf += "item " + QByteArray::number(i) + "\\par ";
    rtf += "}";
    QTextDocument doc;
    QVERIFY(TmtRtfReader::Read(rtf, &doc).Ok);
    QTextList* first = BlockOf(doc, QStringLiteral("item 1")).textList();
    QTextList* second = BlockOf(doc, QStringLiteral("item 501")).textList();
    // A list is closed at 500 items, so the items fall into 1-500, 501-1000 and 1001-1200. The
    // checks take both sides of the second list: item 501 opens it and item 1000 still belongs to
    // it.
    QVERIFY(first && second && first != second);
    QCOMPARE(first->count(), 500);
    QCOMPARE(BlockOf(doc, QStringLiteral("item 1000")).textList(), second);
    // The continuation keeps its numbers where word processors show them.
    const QByteArray out = TmtRtfWriter::Write(&doc);
    QVERIFY(out.contains("\\levelstartat501"));
    // Item 1200 sits in the third list, so its number shows that the start value is carried over
    // more than one break.
    QVERIFY(out.contains(" 1200.\\tab}"));
}

void TestRtfReader::hyperlinks()
{
    QTextDocument doc;
    QVERIFY(TmtRtfReader::Read(Fixture(QStringLiteral("hyperlink.rtf")), &doc).Ok);
    const QTextCharFormat auto1 = FormatOf(doc, QStringLiteral("docs?a=1"));
    QVERIFY(auto1.isAnchor());
    QCOMPARE(auto1.anchorHref(), QStringLiteral("https://example.com/docs?a=1"));
    const QTextCharFormat named = FormatOf(doc, QStringLiteral("the site"));
    QCOMPARE(named.anchorHref(), QStringLiteral("https://example.org/"));
    QCOMPARE(named.underlineStyle(), QTextCharFormat::SingleUnderline);
    QCOMPARE(named.foreground().color(), QColor(0, 0, 255));
    // The link must end with its field: the text after it may not inherit the anchor.
    QVERIFY(!FormatOf(doc, QStringLiteral("now")).isAnchor());
}

void TestRtfReader::hyperlinkInstruction_data()
{
    QTest::addColumn<QByteArray>("inst");
    QTest::addColumn<QString>("href");
    QTest::newRow("quoted") << QByteArray(R"(HYPERLINK "http://a/b")") << QStringLiteral("http://a/b");
    QTest::newRow("bare") << QByteArray("HYPERLINK http://a/b ") << QStringLiteral("http://a/b");
    // The raw string holds two backslashes, which RTF reads as one, so the field instruction is
    // `HYPERLINK \l "sec1"`. The \l switch names a place inside the document, which becomes a #
    // fragment.
    QTest::newRow("anchor only") << QByteArray(R"(HYPERLINK \\l "sec1")") << QStringLiteral("#sec1");
    QTest::newRow("url and anchor") << QByteArray(R"(HYPERLINK "http://a/" \\l "x" \\o "tip")")
                                    << QStringLiteral("http://a/#x");
    // Two layers of escaping are undone: the four backslashes in the stream are two in the
    // instruction text after RTF decoding, and one in the final path.
    QTest::newRow("escaped backslashes")
        << QByteArray(R"(HYPERLINK "C:\\\\dir\\\\f.txt")") << QStringLiteral("C:\\dir\\f.txt");
    QTest::newRow("lower case") << QByteArray(R"(hyperlink "x")") << QStringLiteral("x");
    // A field of another kind gives text without a link. The null string equals the empty href of
    // a format that has no anchor.
    QTest::newRow("other field") << QByteArray(R"(PAGE \\* MERGEFORMAT)") << QString();
}

void TestRtfReader::hyperlinkInstruction()
{
    QFETCH(QByteArray, inst);
    QFETCH(QString, href);
    QTextDocument doc;
    // The instruction and the result sit in an extra group of their own, so the reader has to
    // collect text from nested groups inside both destinations.
    QVERIFY(TmtRtfReader::Read("{\\rtf1{\\field{\\*\\fldinst{" + inst + "}}{\\fldrslt{link}}}}", &doc).Ok);
    QCOMPARE(FormatOf(doc, QStringLiteral("link")).anchorHref(), href);
}

void TestRtfReader::pngPicture()
{
    QTextDocument doc;
    QVERIFY(TmtRtfReader::Read(Fixture(QStringLiteral("picture.rtf")), &doc).Ok);
    const QTextCharFormat f = FormatOf(doc, QString(QChar::ObjectReplacementCharacter));
    QVERIFY(f.isImageFormat());
    const QTextImageFormat img = f.toImageFormat();
    QCOMPARE(img.width(), 8.0); // \picwgoal120 twips: shown at twice its 4 x 3 pixels
    QCOMPARE(img.height(), 6.0);
    QVERIFY(img.name().startsWith(QStringLiteral("rtfimage:")));
    // The stored image keeps its own pixel size and the scaling lives in the format alone, so no
    // detail is lost by the display size.
    const QImage pixels = doc.resource(QTextDocument::ImageResource, QUrl(img.name())).value<QImage>();
    QCOMPARE(pixels.size(), QSize(4, 3));
    QCOMPARE(QColor(pixels.pixel(2, 1)), QColor(255, 0, 0));
}

void TestRtfReader::jpegAndBinaryPictures()
{
    QTextDocument doc;
    const TmtRtfReadResult r = TmtRtfReader::Read(Fixture(QStringLiteral("jpeg_and_bin.rtf")), &doc);
    QVERIFY(r.Ok && !r.Damaged);
    QCOMPARE(doc.toPlainText(), QStringLiteral("jpeg \uFFFC png \uFFFC end"));
    QList<QTextImageFormat> images;
    // The images are collected in text order from the first paragraph, so index 0 is the JPEG and
    // index 1 the PNG.
    for (QTextBlock::iterator it = doc.begin().begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat())
            images.append(it.fragment().charFormat().toImageFormat());
    QCOMPARE(images.size(), 2);
    const QImage jpeg = doc.resource(QTextDocument::ImageResource, QUrl(images.at(0).name())).value<QImage>();
    QCOMPARE(jpeg.size(), QSize(8, 8));
    // JPEG is lossy, so the colour is tested against a threshold. The PNG below is lossless and
    // can be compared exactly.
    QVERIFY(QColor(jpeg.pixel(4, 4)).blue() > 200);
    QCOMPARE(images.at(0).width(), 16.0);
    const QImage png = doc.resource(QTextDocument::ImageResource, QUrl(images.at(1).name())).value<QImage>();
    QCOMPARE(png.size(), QSize(3, 2));
    QCOMPARE(QColor(png.pixel(1, 1)), QColor(0, 255, 0));
    QVERIFY(!images.at(1).hasProperty(QTextFormat::ImageWidth)); // shown at its own size
}

void TestRtfReader::unsupportedPicturesBecomePlaceholders()
{
    QTextDocument doc;
    QVERIFY(TmtRtfReader::Read(Fixture(QStringLiteral("metafile.rtf")), &doc).Ok);
    QList<QTextImageFormat> images;
    for (QTextBlock::iterator it = doc.begin().begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat())
            images.append(it.fragment().charFormat().toImageFormat());
    QCOMPARE(images.size(), 2);
    // The placeholder takes the display size stated in the stream, so the layout stays the same
    // even though the picture itself cannot be shown.
    QCOMPARE(images.at(0).width(), 100.0);
    QCOMPARE(images.at(0).height(), 50.0);
    QCOMPARE(images.at(1).width(), 20.0);
    const QImage ph = doc.resource(QTextDocument::ImageResource, QUrl(images.at(0).name())).value<QImage>();
    QVERIFY(!ph.isNull());
}

void TestRtfReader::simpleTable()
{
    QTextDocument doc;
    QVERIFY(TmtRtfReader::Read(Fixture(QStringLiteral("table.rtf")), &doc).Ok);
    // A cursor placed in a block knows the table around it, so a cell's text is enough to reach
    // its table. Outside a table currentTable() is null.
    QTextCursor c(BlockOf(doc, QStringLiteral("A1")));
    QTextTable* t = c.currentTable();
    QVERIFY(t);
    QCOMPARE(t->rows(), 2);
    QCOMPARE(t->columns(), 2);
    // \cellx gives the right edge of a cell, so a column's width is the distance from the edge
    // before it. For the second column that is 2000 twips.
    QCOMPARE(t->format().columnWidthConstraints().at(1).rawValue(), 2000 / 15.0);
    QVERIFY(t->format().border() > 0);
    // Selects from the first to the last position in the cell. selectedText() separates paragraphs
    // with U+2029 and not with \n, hence that character in the expected text of A2.
    auto cellText = [t](int r, int col) {
        QTextCursor cc = t->cellAt(r, col).firstCursorPosition();
        cc.setPosition(t->cellAt(r, col).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return cc.selectedText();
    };
    QCOMPARE(cellText(0, 1), QStringLiteral("B1"));
    QCOMPARE(cellText(1, 0), QStringLiteral("A2\u2029second line"));
    QCOMPARE(cellText(1, 1), QString());
    QVERIFY(!QTextCursor(BlockOf(doc, QStringLiteral("After"))).currentTable());
}

// A paragraph's \\intbl holds for the whole paragraph, wherever it stands in
// it: the text before it is the table's (as Word and LibreOffice read it).
void TestRtfReader::textBeforeIntblIsInTheCell_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::newRow("text, then \\intbl") << QByteArray(
        R"({\rtf1 Before\par\trowd\cellx2000\cellx4000\pard Cell A1\intbl\cell Cell B1\cell\row)"
        R"(\pard After\par})") << QStringLiteral("Before\nCell A1\nCell B1\nAfter");
    QTest::newRow("\\intbl inside the text") << QByteArray(
        R"({\rtf1 Before\par\trowd\cellx2000\cellx4000\pard Cell \intbl A1\cell Cell B1\cell\row)"
        R"(\pard After\par})") << QStringLiteral("Before\nCell A1\nCell B1\nAfter");
    // A QTextDocument has a block in front of a table even when nothing comes before it. That
    // empty block is the leading \n in the expected text.
    QTest::newRow("at the start of the document") << QByteArray(
        R"({\rtf1\trowd\cellx2000\cellx4000\pard Cell A1\intbl\cell Cell B1\cell\row\pard After\par})")
                                                  << QStringLiteral("\nCell A1\nCell B1\nAfter");
}

void TestRtfReader::textBeforeIntblIsInTheCell()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QTextDocument doc;
    QVERIFY(TmtRtfReader::Read(rtf, &doc).Ok);
    QTextCursor c(BlockOf(doc, QStringLiteral("Cell B1")));
    QTextTable* t = c.currentTable();
    QVERIFY(t);
    QCOMPARE(t->rows(), 1);
    QCOMPARE(t->columns(), 2);
    // The whole content of the cell is compared, so a paragraph split at the place of \intbl would
    // show up as a U+2029.
    QTextCursor first = t->cellAt(0, 0).firstCursorPosition();
    first.setPosition(t->cellAt(0, 0).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    QCOMPARE(first.selectedText(), QStringLiteral("Cell A1"));
    QCOMPARE(doc.toPlainText(), text);
}

void TestRtfReader::tableRowsMatchTheStream()
{
    QByteArray rtf = "{\\rtf1 ";
    for (int r = 0; r < 5; ++r)
        rtf += "\\trowd\\cellx1000\\pard\\intbl r" + QByteArray::number(r) + "\\cell\\row ";
    rtf += "\\pard after}";
    QTextDocument doc;
    QVERIFY(TmtRtfReader::Read(rtf, &doc).Ok);
    QTextTable* t = QTextCursor(BlockOf(doc, QStringLiteral("r0"))).currentTable();
    QVERIFY(t);
    // The row definition is repeated in front of each row, but rows that follow one another must
    // extend the same table instead of starting five.
    QCOMPARE(t->rows(), 5);
    QCOMPARE(doc.toPlainText(), QStringLiteral("\nr0\nr1\nr2\nr3\nr4\nafter"));
}

// Rows grow in batches sized by the \\row words still ahead; every table keeps
// exactly its own rows, also when a later table takes the budget, and every
// cell holds its own text.
void TestRtfReader::manyRowsLandInTheirCells_data()
{
    QTest::addColumn<QList<int>>("tables");
    // The numbers are row counts, one for each table of the document, in stream order.
    QTest::newRow("one long table") << QList<int> { 3000 };
    QTest::newRow("short then long") << QList<int> { 7, 2500 };
    QTest::newRow("long then short") << QList<int> { 2500, 3 };
}

void TestRtfReader::manyRowsLandInTheirCells()
{
    QFETCH(QList<int>, tables);
    QByteArray rtf = "{\\rtf1 ";
    for (qsizetype t = 0; t < tables.size(); ++t) {
        for (int r = 0; r < tables.at(t); ++r) {
            // The id joins table and row number, such as "1.42", and the letter in front tells the
            // column. A cell text that lands in the wrong place can thus be told from the right
            // one.
            const QByteArray id = QByteArray::number(t) + "." + QByteArray::number(r);
            rtf += "\\trowd\\cellx1000\\cellx2000\\pard\\intbl a" + id + "\\cell\\pard\\intbl b" + id
                + "\\cell\\row\n";
        }
        // Without this paragraph the next table's rows would follow directly and be taken into the
        // table before.
        rtf += "\\pard between\\par\n";
    }
    rtf += "}";
    QTextDocument doc;
    const TmtRtfReadResult r = TmtRtfReader::Read(rtf, &doc);
    QVERIFY(r.Ok && !r.Damaged);
    for (qsizetype t = 0; t < tables.size(); ++t) {
        const QString first = QStringLiteral("a%1.0").arg(t);
        QTextTable* table = QTextCursor(BlockOf(doc, first)).currentTable();
        QVERIFY(table);
        QCOMPARE(table->rows(), tables.at(t));
        QCOMPARE(table->columns(), 2);
        // The first, middle and last row are sampled: 0, 1250 and 2499 for a table of 2500.
        // Looking at both ends catches texts shifted by a row, and the middle one lies between
        // batches of growth.
        for (int row : { 0, tables.at(t) / 2, tables.at(t) - 1 }) {
            QCOMPARE(table->cellAt(row, 0).firstCursorPosition().block().text(),
                QStringLiteral("a%1.%2").arg(t).arg(row));
            QCOMPARE(table->cellAt(row, 1).firstCursorPosition().block().text(),
                QStringLiteral("b%1.%2").arg(t).arg(row));
        }
    }
    QCOMPARE(doc.toPlainText().count(QStringLiteral("between")), tables.size());
}

void TestRtfReader::cellParagraphKeepsItsFormatAtTheEnd()
{
    // The paragraph's format is the one at \\cell; the end of the input must
    // not apply the format of its text again (that once left a deleted list behind).
    QTextDocument doc;
    // The text "a" is read under a bullet. After it, still in the same paragraph, the list turns
    // to decimal and the alignment to centred. The state at \cell has to win for both.
    QVERIFY(TmtRtfReader::Read(
        R"({\rtf1\trowd\cellx1000\pard\intbl{\*\pn\pnlvlblt{\pntxtb\'b7}}a{\*\pn\pnlvlbody\pndec}\qc\cell\row})",
        &doc)
                .Ok);
    const QTextBlock a = BlockOf(doc, QStringLiteral("a"));
    QVERIFY(a.textList());
    QCOMPARE(a.textList()->format().style(), QTextListFormat::ListDecimal);
    QCOMPARE(a.blockFormat().alignment(), Qt::AlignHCenter);
}

// Damaged and hostile streams: a best-effort document, never a crash.
void TestRtfReader::hostileInput_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("damaged"); // 1 damaged, 0 sound, -1 either
    QTest::addColumn<QString>("text");
    // Two groups are still open at the end of the input. The text up to there is kept and the
    // result is marked as damaged.
    QTest::newRow("cut short") << QByteArray(R"({\rtf1 abc{\b de)") << 1 << QStringLiteral("abcde");
    QTest::newRow("cut in a control word") << QByteArray(R"({\rtf1 abc\)") << 1 << QStringLiteral("abc");
    // One hex digit makes no byte, so the "4" comes out as ordinary text.
    QTest::newRow("cut in a hex escape") << QByteArray(R"({\rtf1 abc\'4)") << 1 << QStringLiteral("abc4");
    // The first closing brace ends the document, and what follows is not read. The surplus braces
    // are therefore no damage.
    QTest::newRow("extra closing braces") << QByteArray(R"({\rtf1 a}}}b)") << 0 << QStringLiteral("a");
    QByteArray deep = "{\\rtf1 a";
    // A reader that calls itself for each group could run out of stack at 100000 levels. The text
    // on the way down, at the bottom and after the way back must still arrive, though the stream
    // counts as damaged.
    deep += QByteArray(100000, '{') + "b" + QByteArray(100000, '}') + "c}";
    QTest::newRow("deep nesting") << deep << 1 << QStringLiteral("abc");
    QTest::newRow("huge numbers") << QByteArray(
        R"({\rtf1\fs99999999999999999999\li-99999999999999\cf4294967297\uc99999 x\u99999999 y})")
                                  << 0 << QStringLiteral("x\uFFFD");
    // The count exceeds the input, so the rest, closing brace included, is taken as binary data.
    // That leaves the group open, hence damaged.
    QTest::newRow("huge bin") << QByteArray(R"({\rtf1 a\bin999999999999 xyz})") << 1 << QStringLiteral("a");
    // A negative count skips nothing, and the reader must not step backwards either.
    QTest::newRow("negative bin") << QByteArray(R"({\rtf1 a\bin-5 b})") << 0 << QStringLiteral("ab");
    QByteArray garbage = "{\\rtf1 ";
    for (int i = 0; i < 4096; ++i)
        garbage += char((i * 7919 + 13) % 256);
    garbage += '}';
    QTest::newRow("binary garbage") << garbage << -1 << QString();
    QByteArray cols = "{\\rtf1\\trowd";
    for (int i = 0; i < 500; ++i)
        cols += "\\cellx" + QByteArray::number(i * 10);
    cols += "\\intbl a\\cell";
    for (int i = 0; i < 200; ++i)
        cols += "b\\cell";
    cols += "\\row}";
    QTest::newRow("too many columns") << cols << 0 << QString();
    // The header claims dimensions that the few bytes present cannot back up. The picture must end
    // as a placeholder, and the stream itself still counts as sound.
    QTest::newRow("picture with a lying header") << QByteArray(
        "{\\rtf1{\\pict\\pngblip 89504e470d0a1a0a0000000d49484452"
        "7fffffff7fffffff0802000000}}") << 0 << QStringLiteral("\uFFFC");
    QTest::newRow("stray cell and row") << QByteArray(R"({\rtf1\row a\cell\row\row b})") << 0 << QString();
    QTest::newRow("field without result")
        << QByteArray(R"({\rtf1{\field{\*\fldinst HYPERLINK x}}a})") << 0 << QStringLiteral("a");
    // The stream names list 5 at level 99 but defines no lists, so both indexes lead nowhere and
    // the paragraph's text has to come through regardless.
    QTest::newRow("list index without table")
        << QByteArray(R"({\rtf1\ls5\ilvl99 a\par})") << 0 << QStringLiteral("a");
    QTest::newRow("font table without end")
        << QByteArray(R"({\rtf1{\fonttbl{\f0\fcharset128 \'93\'fa)") << 1 << QString();
}

void TestRtfReader::hostileInput()
{
    QFETCH(QByteArray, rtf);
    QFETCH(int, damaged);
    QFETCH(QString, text);
    QTextDocument doc;
    const TmtRtfReadResult r = TmtRtfReader::Read(rtf, &doc);
    // Ok means that the input was recognised as RTF, and it stays true for damaged streams.
    // Damaged tells whether something had to be patched up.
    QVERIFY(r.Ok);
    if (damaged >= 0)
        QCOMPARE(r.Damaged, damaged == 1);
    QCOMPARE(r.Error.isEmpty(), !r.Damaged);
    // A null string in a row means "no expected text", which is not the same as an empty literal.
    // Such rows still go through the comparison with RtfToPlainText below.
    if (!text.isNull())
        QCOMPARE(doc.toPlainText(), text);
    QCOMPARE(RtfToPlainText(rtf), doc.toPlainText());
}

void TestRtfReader::tooManyColumnsAreCapped()
{
    QByteArray rtf = "{\\rtf1\\trowd";
    for (int i = 1; i <= 500; ++i)
        rtf += "\\cellx" + QByteArray::number(i * 10);
    rtf += "\\pard\\intbl ";
    // 200 filled cells under 500 defined edges: the table has to be limited by columns, and the
    // surplus cell texts must still find a place.
    for (int i = 0; i < 200; ++i)
        rtf += "c" + QByteArray::number(i) + "\\cell ";
    rtf += "\\row}";
    QTextDocument doc;
    QVERIFY(TmtRtfReader::Read(rtf, &doc).Ok);
    QTextTable* t = QTextCursor(BlockOf(doc, QStringLiteral("c0"))).currentTable();
    QVERIFY(t);
    QCOMPARE(t->columns(), TmtRtfReader::kMaxTableColumns);
    // The cells past the cap become paragraphs of the last cell.
    const QTextBlock last = BlockOf(doc, QStringLiteral("c199"));
    QCOMPARE(QTextCursor(last).currentTable(), t);
    QCOMPARE(t->cellAt(last.position()).column(), TmtRtfReader::kMaxTableColumns - 1);
}

// LibreOffice ties its headings to an outline list whose levels show no
// number (\\levelnfc255): they are headings of their outline level, in no list.
void TestRtfReader::libreOfficeHeadingsAreNoList()
{
    // This file lies in the import folder, so it is opened here directly and not through
    // Fixture(), which looks in fuzz_rtf.
    QFile f(BrcTest::DataPath(QStringLiteral("import/lo_headings.rtf")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QTextDocument doc;
    const TmtRtfReadResult r = TmtRtfReader::Read(f.readAll(), &doc);
    QVERIFY(r.Ok && !r.Damaged);
    QCOMPARE(doc.toPlainText(),
        QStringLiteral("Roots chapter\nRoots body text.\nLeaves section\nLeaves body text."));
    // One string per block puts list membership, heading level and text into a single comparison.
    // Level 0 is body text, so "2:Leaves section" is a heading of level 2 outside any list.
    QStringList seen; // "heading level:text", "*" in front of a list item
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        seen << (b.textList() ? u"*"_qs : QString()) + QString::number(b.blockFormat().headingLevel()) + u':'
                + b.text();
    QCOMPARE(seen,
        (QStringList { u"1:Roots chapter"_qs, u"0:Roots body text."_qs, u"2:Leaves section"_qs,
            u"0:Leaves body text."_qs }));
    // Their look stays: bold, 15.5 and 13.5 points.
    QCOMPARE(FormatOf(doc, QStringLiteral("Roots chapter")).fontPointSize(), 15.5);
    QCOMPARE(FormatOf(doc, QStringLiteral("Leaves section")).fontWeight(), int(QFont::Bold));
}

// Rows one after the other are one table, also when their paragraphs do not
// say \\intbl (LibreOffice reads this file as one table of two rows).
void TestRtfReader::rowsWithoutIntblAreOneTable()
{
    QFile f(BrcTest::DataPath(QStringLiteral("import/table_rows_without_intbl.rtf")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QTextDocument doc;
    QVERIFY(TmtRtfReader::Read(f.readAll(), &doc).Ok);
    QTextTable* t = QTextCursor(BlockOf(doc, QStringLiteral("North"))).currentTable();
    QVERIFY(t);
    QCOMPARE(t->rows(), 2);
    QCOMPARE(t->columns(), 2);
    // The two cell texts must lead to the same table object, not just to tables of the same shape.
    QCOMPARE(QTextCursor(BlockOf(doc, QStringLiteral("West"))).currentTable(), t);
    QCOMPARE(t->cellAt(1, 0).firstCursorPosition().block().text(), QStringLiteral("East"));
    QVERIFY(!QTextCursor(BlockOf(doc, QStringLiteral("Before the table."))).currentTable());
    QVERIFY(!QTextCursor(BlockOf(doc, QStringLiteral("After the table."))).currentTable());
    int tables = 0;
    // The direct child frames of the root are counted if they are tables. A second table made from
    // one of the rows would raise the count to 2.
    for (QTextFrame* frame : doc.rootFrame()->childFrames())
        tables += qobject_cast<QTextTable*>(frame) ? 1 : 0;
    QCOMPARE(tables, 1);
}

// The class with Q_OBJECT is declared in this .cpp and not in a header, so the moc file has to be
// included after it for the meta-object code to see the class.
BRC_TEST_MAIN(TestRtfReader)
#include "tst_mtRtfReader.moc"
