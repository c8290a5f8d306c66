/*
 * Tests the RTF writer mostly by round trip: a QTextDocument is written to RTF, read into a second
 * document, and the two are compared. The comparison flattens each document into lists of strings,
 * one entry per character and one per block, so a mismatch names the place and the property.
 * BuildSample() supplies the rich document that several tests share, while others build small
 * documents for a single rule. Some tests also search the RTF bytes themselves, because a writer
 * and reader that agree on the same mistake would pass a round trip. Where fonts matter, both
 * documents need the same default font before they are compared.
 */
#include "BrcTest.h"
#include "platform/rtf/mtRtfReader.h"
#include "platform/rtf/mtRtfUtils.h"
#include "platform/rtf/mtRtfWriter.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

namespace {

// Stops the whole test program when a fixture can't be opened, so that a missing file can't pass
// as empty input.
QByteArray WriterFixture(const QString& name)
{
    QFile f(BrcTest::DataPath(QStringLiteral("fuzz_rtf/") + name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return f.readAll();
}

// An absent colour and an explicit NoBrush both give "-", so they compare equal. Any other brush
// gives its colour as #rrggbb, which leaves out alpha.
QString ColorText(const QTextCharFormat& f, QTextFormat::Property p)
{
    if (!f.hasProperty(p) || f.brushProperty(p).style() == Qt::NoBrush)
        return QStringLiteral("-");
    return f.brushProperty(p).color().name();
}

// One line per character: the character and everything the codec keeps of its
// format, resolved against the document's default font.
QStringList CharSignatures(const QTextDocument& doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            // Attributes the run leaves unset are filled in from the default font. With a 10 pt
            // default, a run that says 10 pt and one that says nothing get the same signature.
            const QFont font = f.font().resolve(doc.defaultFont());
            // Weight is reduced to bold or not, with DemiBold (600) as the limit, so 600 and 700
            // count as equal.
            QString sig = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                              .arg(font.families().value(0, font.family()))
                              .arg(font.pointSizeF())
                              .arg(font.weight() >= QFont::DemiBold)
                              .arg(font.italic())
                              .arg(int(f.underlineStyle()))
                              .arg(font.strikeOut())
                              .arg(ColorText(f, QTextFormat::ForegroundBrush),
                                  ColorText(f, QTextFormat::BackgroundBrush))
                              .arg(int(f.verticalAlignment()));
            sig += u'|' + (f.isAnchor() ? f.anchorHref() : QString());
            if (f.isImageFormat()) {
                const QTextImageFormat img = f.toImageFormat();
                // The image name is used for the lookup but stays out of the signature, as the two
                // documents may store the same picture under different names. What counts is the
                // display size, the pixel size and a hash of the pixels.
                QImage pixels = doc.resource(QTextDocument::ImageResource, QUrl(img.name())).value<QImage>();
                // One common pixel format makes the hash independent of how the image was stored.
                // At 32 bits a pixel the rows also have no padding bytes: a 5x4 picture is exactly
                // 80 bytes.
                pixels = pixels.convertToFormat(QImage::Format_ARGB32);
                const QByteArray bytes(
                    reinterpret_cast<const char*>(pixels.constBits()), pixels.sizeInBytes());
                sig += QStringLiteral("|img %1x%2 %3x%4 %5")
                           .arg(img.width())
                           .arg(img.height())
                           .arg(pixels.width())
                           .arg(pixels.height())
                           .arg(QString::fromLatin1(
                               QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
            }
            // Working by character hides how Qt happens to split the text into fragments: one run
            // of "ab" and two equal runs "a" and "b" give the same list. A surrogate pair yields
            // two entries.
            for (QChar c : frag.text())
                out.append(QString(c) + u'|' + sig);
        }
        // The marker keeps empty blocks visible and stops text from moving across a paragraph
        // break unnoticed.
        out.append(QStringLiteral("<end of block>"));
    }
    return out;
}

// Each tab becomes position:type:delimiter, so a delimiter tab at 300 on a full stop reads
// "300:3:.".
QString TabsText(const QList<QTextOption::Tab>& tabs)
{
    QStringList parts;
    for (const QTextOption::Tab& t : tabs)
        parts.append(QStringLiteral("%1:%2:%3").arg(t.position).arg(int(t.type)).arg(t.delimiter));
    return parts.join(u',');
}

// One line per block: structure and paragraph format.
QStringList BlockSignatures(const QTextDocument& doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        QTextCursor c(b);
        // Block indent is folded into the left margin, because the same distance may come back as
        // either. With Qt's default indent width of 40, indent 1 with margin 0 equals indent 0
        // with margin 40.
        QString sig = QStringLiteral("%1|a%2|l%3 r%4 i%5 t%6 b%7|h%8:%9")
                          .arg(b.text())
                          .arg(int(f.alignment() & Qt::AlignHorizontal_Mask))
                          .arg(f.leftMargin() + f.indent() * doc.indentWidth())
                          .arg(f.rightMargin())
                          .arg(f.textIndent())
                          .arg(f.topMargin())
                          .arg(f.bottomMargin())
                          .arg(f.lineHeightType())
                          .arg(f.lineHeight());
        // Direction is recorded as right-to-left or not, so an unset direction and an explicit
        // left-to-right one compare equal.
        sig += QStringLiteral("|tabs %1|pb%2|rtl%3")
                   .arg(TabsText(f.tabPositions()))
                   .arg(int(f.pageBreakPolicy()))
                   .arg(f.layoutDirection() == Qt::RightToLeft);
        // itemText() holds the number together with its prefix and suffix, such as "(2)", so a
        // list that restarts or loses its punctuation shows up here.
        if (QTextList* list = b.textList())
            sig += QStringLiteral("|list %1 %2 %3")
                       .arg(int(list->format().style()))
                       .arg(list->format().indent())
                       .arg(list->itemText(b));
        // Row and column are recorded with the table's size, so text that lands in the wrong cell
        // fails even when the plain text is equal. Column widths are not part of the signature.
        if (QTextTable* t = c.currentTable()) {
            const QTextTableCell cell = t->cellAt(b.position());
            sig += QStringLiteral("|cell %1,%2 of %3x%4")
                       .arg(cell.row())
                       .arg(cell.column())
                       .arg(t->rows())
                       .arg(t->columns());
        }
        out.append(sig);
    }
    return out;
}

// Adds what BlockSignatures() can't show: two neighbouring bullets look alike whether they share a
// list or not. If blocks 3 and 4 are in one list the result is "3", "3"; in two lists it is "3",
// "4". List pointers can't be compared between documents, hence the index.
QStringList ListMembership(const QTextDocument& doc)
{
    // Which blocks share a list: the index of the first block of each list.
    QStringList out;
    QHash<QTextList*, int> first;
    int i = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next(), ++i) {
        QTextList* l = b.textList();
        if (!l) {
            out.append(QStringLiteral("-"));
            continue;
        }
        if (!first.contains(l))
            first.insert(l, i);
        out.append(QString::number(first.value(l)));
    }
    return out;
}

// Goes from coarse to fine, so the first failure is the easiest to read. A failing QCOMPARE
// returns from this helper alone: the test is marked as failed, but the caller carries on with its
// next statement.
void CompareDocuments(const QTextDocument& a, const QTextDocument& b)
{
    QCOMPARE(b.toPlainText(), a.toPlainText());
    QCOMPARE(BlockSignatures(b), BlockSignatures(a));
    QCOMPARE(CharSignatures(b), CharSignatures(a));
    QCOMPARE(ListMembership(b), ListMembership(a));
}

// Starts from an empty format, so the run carries just the properties that set() gives it and
// inherits the others from the document.
QTextCharFormat Run(std::function<void(QTextCharFormat&)> set)
{
    QTextCharFormat f;
    set(f);
    return f;
}

// Unequal sides and one odd pixel off the centre make the picture change when it is flipped or has
// its sides swapped, so the pixel hash in CharSignatures() would notice. Other tests rely on the
// 5x4 size.
QImage SamplePicture()
{
    QImage img(5, 4, QImage::Format_ARGB32);
    img.fill(QColor(10, 200, 30));
    img.setPixel(1, 2, qRgb(250, 0, 0));
    return img;
}

// A document with every feature the codec keeps.
void BuildSample(QTextDocument& doc)
{
    // CharSignatures() resolves runs against this font, so a test that reads the sample back and
    // compares formats has to give the second document the same one.
    doc.setDefaultFont(QFont(BrcTest::TestFontFamily(), 10));
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Plain "));
    c.insertText(QStringLiteral("bold"), Run([](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); }));
    c.insertText(QStringLiteral(" italic"), Run([](QTextCharFormat& f) { f.setFontItalic(true); }));
    c.insertText(QStringLiteral(" dash"),
        Run([](QTextCharFormat& f) { f.setUnderlineStyle(QTextCharFormat::DashUnderline); }));
    c.insertText(QStringLiteral(" wave"),
        Run([](QTextCharFormat& f) { f.setUnderlineStyle(QTextCharFormat::WaveUnderline); }));
    c.insertText(QStringLiteral(" under"), Run([](QTextCharFormat& f) { f.setFontUnderline(true); }));
    c.insertText(QStringLiteral(" strike"), Run([](QTextCharFormat& f) { f.setFontStrikeOut(true); }));
    c.insertText(QStringLiteral(" red on yellow"), Run([](QTextCharFormat& f) {
        f.setForeground(QColor(200, 10, 20));
        f.setBackground(QColor(255, 255, 0));
    }));
    c.insertText(QStringLiteral(" Courier 14.5"), Run([](QTextCharFormat& f) {
        f.setFontFamilies({ QStringLiteral("Courier New") });
        f.setFontPointSize(14.5);
    }));
    // insertText() without a format takes over the format of the character before the cursor, so
    // this x is still Courier New at 14.5 pt.
    c.insertText(QStringLiteral("x"));
    c.insertText(QStringLiteral("2"),
        Run([](QTextCharFormat& f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); }));
    c.insertText(QStringLiteral("H"));
    c.insertText(QStringLiteral("2"),
        Run([](QTextCharFormat& f) { f.setVerticalAlignment(QTextCharFormat::AlignSubScript); }));

    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    centred.setTopMargin(6);
    centred.setBottomMargin(12);
    c.insertBlock(centred);
    // Mixes 1252 letters, Greek, Chinese, a surrogate pair, RTF's own braces and backslash, a tab,
    // a line break inside the paragraph, and the special space and hyphens. Each must come back as
    // the same character.
    c.insertText(QStringLiteral(
        "Café € αβγ 中文 \U0001F600 {x} \\ tab\there\u2028next \u00A0nb soft\u00ADhy non\u2011break"));

    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    right.setLeftMargin(20);
    right.setRightMargin(10);
    // A negative indent makes a hanging first line: with the left margin of 20 it starts at 12.
    // Both signs have to survive the trip.
    right.setTextIndent(-8);
    right.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    c.insertBlock(right);
    c.insertText(QStringLiteral("right"));

    QTextBlockFormat just;
    just.setAlignment(Qt::AlignJustify);
    just.setLineHeight(18, QTextBlockFormat::FixedHeight);
    // Three tab kinds on one paragraph; the last also has to keep its delimiter character, which
    // TabsText() prints.
    just.setTabPositions(
        { QTextOption::Tab(96, QTextOption::RightTab), QTextOption::Tab(200, QTextOption::CenterTab),
            QTextOption::Tab(300, QTextOption::DelimiterTab, u'.') });
    just.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    c.insertBlock(just);
    c.insertText(QStringLiteral("justified\ta\tb\t1.5"));

    QTextBlockFormat minimum;
    minimum.setLineHeight(30, QTextBlockFormat::MinimumHeight);
    minimum.setLayoutDirection(Qt::RightToLeft);
    c.insertBlock(minimum);
    c.insertText(QStringLiteral("مرحبا"));

    // Lists: bullets of three kinds, a nested numbered list, letters and roman numerals.
    const QList<QTextListFormat::Style> styles
        = { QTextListFormat::ListDisc, QTextListFormat::ListCircle, QTextListFormat::ListSquare };
    for (QTextListFormat::Style s : styles) {
        // A fresh block format drops the list of the previous block. The insertBlock() without
        // arguments further down copies the current format instead, list included, and that is how
        // the second bullet joins the first one's list.
        c.insertBlock(QTextBlockFormat());
        QTextListFormat lf;
        lf.setStyle(s);
        QTextList* list = c.createList(lf);
        c.insertText(QStringLiteral("bullet one"));
        c.insertBlock();
        c.insertText(QStringLiteral("bullet two"));
        Q_UNUSED(list);
    }
    c.insertBlock(QTextBlockFormat());
    QTextListFormat numbered;
    numbered.setStyle(QTextListFormat::ListDecimal);
    // With this prefix and suffix the items read "(1)" and "(2)", which differs from Qt's default
    // "1.".
    numbered.setNumberPrefix(QStringLiteral("("));
    numbered.setNumberSuffix(QStringLiteral(")"));
    c.createList(numbered);
    c.insertText(QStringLiteral("first"));
    c.insertBlock();
    c.insertText(QStringLiteral("second"));
    c.insertBlock(QTextBlockFormat());
    QTextListFormat nested;
    nested.setStyle(QTextListFormat::ListLowerAlpha);
    // Qt expresses nesting by the indent of a separate list; no link to the numbered list above is
    // stored.
    nested.setIndent(2);
    c.createList(nested);
    c.insertText(QStringLiteral("nested a"));
    c.insertBlock();
    c.insertText(QStringLiteral("nested b"));
    c.insertBlock(QTextBlockFormat());
    QTextListFormat roman;
    roman.setStyle(QTextListFormat::ListUpperRoman);
    c.createList(roman);
    c.insertText(QStringLiteral("roman"));

    // Links.
    c.insertBlock(QTextBlockFormat());
    c.insertText(QStringLiteral("Go to "));
    // The three targets differ in what needs escaping: quotes inside a web address, backslashes in
    // a file path, and a leading # for a place in the same document.
    c.insertText(QStringLiteral("the site"), Run([](QTextCharFormat& f) {
        f.setAnchor(true);
        f.setAnchorHref(QStringLiteral("https://example.com/a?b=1&c=\"q\""));
        f.setFontUnderline(true);
    }));
    c.insertText(QStringLiteral(", "));
    c.insertText(QStringLiteral("a file"), Run([](QTextCharFormat& f) {
        f.setAnchor(true);
        f.setAnchorHref(QStringLiteral("C:\\Notes\\plan.txt"));
    }));
    c.insertText(QStringLiteral(" or "));
    c.insertText(QStringLiteral("a heading"), Run([](QTextCharFormat& f) {
        f.setAnchor(true);
        f.setAnchorHref(QStringLiteral("#intro"));
    }));

    // Pictures: one with a display size, one at its own size.
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("sample:pic")), SamplePicture());
    c.insertBlock(QTextBlockFormat());
    QTextImageFormat sized;
    sized.setName(QStringLiteral("sample:pic"));
    sized.setWidth(50);
    sized.setHeight(40);
    c.insertText(QStringLiteral("pic "));
    c.insertImage(sized);
    QTextImageFormat natural;
    natural.setName(QStringLiteral("sample:pic"));
    // No width or height is set, so the signature reads "img 0x0 5x4". The reader must leave the
    // size unset here as well, and not fill in 5x4.
    c.insertImage(natural);

    // A table with a two-paragraph cell, then an empty last paragraph.
    c.insertBlock(QTextBlockFormat());
    c.insertText(QStringLiteral("table:"));
    QTextTableFormat tf;
    // The signatures don't cover these widths; outputIsStructurallySound() checks the first one
    // through its cell edge.
    tf.setColumnWidthConstraints({ QTextLength(QTextLength::FixedLength, 100),
        QTextLength(QTextLength::FixedLength, 80), QTextLength(QTextLength::FixedLength, 60) });
    // The cursor moves into the table and Qt keeps an empty paragraph after it. Cells (0,1), (1,0)
    // and (1,2) stay empty on purpose of the test: they must keep their place between the filled
    // ones.
    QTextTable* t = c.insertTable(2, 3, tf);
    t->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("a1"));
    t->cellAt(0, 2).firstCursorPosition().insertText(QStringLiteral("c1"));
    QTextCursor cell = t->cellAt(1, 1).firstCursorPosition();
    cell.insertText(QStringLiteral("b2"), Run([](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); }));
    cell.insertBlock();
    cell.insertText(QStringLiteral("b2 line 2"));
}

} // namespace

class TestRtfWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTripKeepsEverything();
    void fixturesSurviveWriteAndRead_data();
    void fixturesSurviveWriteAndRead();
    void outputIsStructurallySound();
    void characterEncoding_data();
    void characterEncoding();
    void emptyDocument();
    void missingPictureBecomesPlaceholder();
    void absurdLengthsStayBounded();
    void selectionCarriesItsPictures();
    void nestedListsAreLevelsOfOneList();
    void relativeHeadingSizesBecomePoints_data();
    void relativeHeadingSizesBecomePoints();
    void tableAtTheStartHasNoParagraphBefore();
};

void TestRtfWriter::roundTripKeepsEverything()
{
    QTextDocument doc;
    BuildSample(doc);
    const QByteArray rtf = TmtRtfWriter::Write(&doc);
    QTextDocument back;
    // Without the same default font, runs that inherit theirs would resolve differently and fail
    // the comparison.
    back.setDefaultFont(doc.defaultFont());
    const TmtRtfReadResult r = TmtRtfReader::Read(rtf, &back);
    QVERIFY(r.Ok);
    // Ok alone isn't enough, since the reader reports damage separately; the writer's own output
    // must raise neither.
    QVERIFY2(!r.Damaged, qPrintable(r.Error));
    CompareDocuments(doc, back);
    // A second pass changes nothing either.
    QCOMPARE(TmtRtfWriter::Write(&back), rtf);
}

void TestRtfWriter::fixturesSurviveWriteAndRead_data()
{
    QTest::addColumn<QString>("file");
    const QStringList files = { QStringLiteral("western.rtf"), QStringLiteral("greek.rtf"),
        QStringLiteral("chinese_unicode.rtf"), QStringLiteral("chinese_936.rtf"),
        QStringLiteral("bullets.rtf"), QStringLiteral("numbered.rtf"), QStringLiteral("hyperlink.rtf"),
        QStringLiteral("formats.rtf"), QStringLiteral("picture.rtf"), QStringLiteral("word_lists.rtf"),
        QStringLiteral("table.rtf"), QStringLiteral("metafile.rtf") };
    for (const QString& f : files)
        QTest::newRow(qPrintable(f)) << f;
}

void TestRtfWriter::fixturesSurviveWriteAndRead()
{
    QFETCH(QString, file);
    QTextDocument first;
    // The first read is the reference, not the fixture's bytes: what the reader drops at this
    // point is outside the test, and what reached the document has to survive writing and a second
    // read.
    QVERIFY(TmtRtfReader::Read(WriterFixture(file), &first).Ok);
    QTextDocument second;
    QVERIFY(TmtRtfReader::Read(TmtRtfWriter::Write(&first), &second).Ok);
    CompareDocuments(first, second);
}

// What a word processor needs to open the file, checked without one.
void TestRtfWriter::outputIsStructurallySound()
{
    QTextDocument doc;
    BuildSample(doc);
    const QByteArray rtf = TmtRtfWriter::Write(&doc);
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0"));
    // The file ends in a brace and a line break, three bytes in total, which the brace check below
    // counts on.
    QVERIFY(rtf.endsWith("}\r\n"));
    // Characters beyond ASCII have to appear as escapes, so no byte may have its top bit set.
    for (char ch : rtf)
        QVERIFY2(uchar(ch) < 0x80, "RTF output must be 7-bit");

    // Braces balance and the outer group closes last.
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char ch = rtf.at(i);
        if (ch == '\\') {
            ++i; // an escaped brace or backslash is text
            continue;
        }
        // Depth may return to 0 at one place only, the last brace. In an output of 100 bytes that
        // is index 97, followed by the line break; an outer group that closes earlier fails here.
        if (ch == '{')
            ++depth;
        else if (ch == '}' && --depth == 0)
            QCOMPARE(i, rtf.size() - 3);
        QVERIFY(depth >= 0);
    }
    QCOMPARE(depth, 0);

    // Every font, colour and list the body names is declared in the header.
    const qsizetype bodyStart = rtf.indexOf("\\viewkind4");
    const QString header = QString::fromLatin1(rtf.left(bodyStart));
    const QString body = QString::fromLatin1(rtf.mid(bodyStart));
    const qsizetype fonts = header.count(QRegularExpression(QStringLiteral("\\{\\\\f\\d+\\\\fnil")));
    const qsizetype colours = header.count(QStringLiteral("\\red"));
    // Finds the highest number used with one control word, or -1 if the word doesn't occur. The
    // digits must follow the word directly, so a search for \f skips \fs20 and \cf2.
    auto maxParam = [&body](const QString& word) {
        int m = -1;
        QRegularExpressionMatchIterator it
            = QRegularExpression(QStringLiteral("\\\\%1(-?\\d+)(?![a-z])").arg(word)).globalMatch(body);
        while (it.hasNext())
            m = qMax(m, it.next().captured(1).toInt());
        return m;
    };
    // Fonts count from 0 and must stay below the number declared, whereas colour 0 is the default
    // and the declared ones start at 1. With three of each, \f2 and \cf3 are the highest allowed.
    QVERIFY(maxParam(QStringLiteral("f")) < fonts);
    QVERIFY(maxParam(QStringLiteral("cf")) <= colours);
    QVERIFY(maxParam(QStringLiteral("highlight")) <= colours);
    const int lists = maxParam(QStringLiteral("ls"));
    // The sample has lists, so finding none is a failure; without this check the loop would pass
    // by doing nothing.
    QVERIFY(lists > 0);
    for (int i = 1; i <= lists; ++i)
        QVERIFY(
            header.contains(QStringLiteral("\\listoverride\\listid%1\\listoverridecount0\\ls%1}").arg(i)));

    // Pictures are whole PNG files.
    QRegularExpressionMatchIterator pics
        = QRegularExpression(QStringLiteral("\\\\pngblip[^\\r]*\\r\\n([0-9a-f\\r\\n]+)\\}"))
              .globalMatch(body);
    int count = 0;
    while (pics.hasNext()) {
        // The digits are wrapped over several lines, so the line breaks have to go before
        // decoding. Two digits make a byte, hence the even length.
        QString hex = pics.next().captured(1);
        hex.remove(u'\r').remove(u'\n');
        QCOMPARE(hex.size() % 2, 0);
        const QImage img = QImage::fromData(QByteArray::fromHex(hex.toLatin1()), "PNG");
        // The file holds the picture's own 5x4 pixels, even for the one displayed at 50x40.
        QCOMPARE(img.size(), QSize(5, 4));
        ++count;
    }
    // Both images use the same resource, and each is written out in full.
    QCOMPARE(count, 2);
    // The quote is escaped twice: the field instruction turns " into \", and RTF then doubles that
    // backslash, giving \\" in the file.
    QVERIFY(body.contains(
        QStringLiteral("{\\field{\\*\\fldinst{HYPERLINK \"https://example.com/a?b=1&c=\\\\\"q\\\\\"\"}}")));
    // A target starting with # loses that sign and becomes the \l switch, whose backslash is
    // doubled in RTF.
    QVERIFY(body.contains(QStringLiteral("HYPERLINK \\\\l \"intro\"")));
    QVERIFY(body.contains(QStringLiteral("\\trowd")));
    // Cell edges are in twips, 1440 to the inch. At 96 units to the inch one unit is 15 twips, so
    // the first column of 100 ends at 1500.
    QVERIFY(body.contains(QStringLiteral("\\cellx1500")));
}

void TestRtfWriter::characterEncoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("rtf");
    // The leading space ends the control word before the text, and the brace closes the run's
    // group.
    QTest::newRow("ascii") << QStringLiteral("abc") << QByteArray(" abc}");
    QTest::newRow("1252 letter") << QStringLiteral("é") << QByteArray("\\'e9");
    QTest::newRow("1252 euro") << QStringLiteral("€") << QByteArray("\\'80");
    QTest::newRow("greek") << QStringLiteral("α") << QByteArray("\\u945?");
    QTest::newRow("cjk above 0x7fff") << QStringLiteral("中") << QByteArray("\\u20013?");
    QTest::newRow("private use as negative") << QStringLiteral("\uF0B7") << QByteArray("\\u-3913?");
    // Each half is written on its own: 0xD83D is 55357 - 65536 = -10179, and 0xDE00 is 56832 -
    // 65536 = -8704.
    QTest::newRow("surrogate pair") << QStringLiteral("\U0001F600") << QByteArray("\\u-10179?\\u-8704?");
    QTest::newRow("braces and backslash") << QStringLiteral("{\\}") << QByteArray("\\{\\\\\\}");
    // The space after \tab ends the control word and isn't text. Without it the b would be read as
    // part of the word.
    QTest::newRow("tab") << QStringLiteral("a\tb") << QByteArray("a\\tab b");
    QTest::newRow("line break") << QStringLiteral("a\u2028b") << QByteArray("a\\line b");
}

void TestRtfWriter::characterEncoding()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, rtf);
    QTextDocument doc;
    doc.setPlainText(text);
    const QByteArray out = TmtRtfWriter::Write(&doc);
    // The expected bytes are searched for anywhere in the output, so the rows don't depend on the
    // header or paragraph settings.
    QVERIFY2(out.contains(rtf), out.constData());
    QTextDocument back;
    QVERIFY(TmtRtfReader::Read(out, &back).Ok);
    QCOMPARE(back.toPlainText(), doc.toPlainText());
}

void TestRtfWriter::emptyDocument()
{
    QTextDocument doc;
    QTextDocument back;
    // Old text in the target shows that Read() replaces the content. An empty QTextDocument still
    // has one block, so that is the count to expect.
    back.setPlainText(QStringLiteral("old"));
    QVERIFY(TmtRtfReader::Read(TmtRtfWriter::Write(&doc), &back).Ok);
    QCOMPARE(back.blockCount(), 1);
    QCOMPARE(back.toPlainText(), QString());
}

void TestRtfWriter::missingPictureBecomesPlaceholder()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextImageFormat f;
    // No resource is registered under this name, so the writer has no pixels to write.
    f.setName(QStringLiteral("nowhere:gone"));
    f.setWidth(30);
    f.setHeight(20);
    c.insertImage(f);
    QTextDocument back;
    QVERIFY(TmtRtfReader::Read(TmtRtfWriter::Write(&doc), &back).Ok);
    QCOMPARE(back.toPlainText(), QString(QChar::ObjectReplacementCharacter));
    const QTextImageFormat img = back.begin().begin().fragment().charFormat().toImageFormat();
    // The display size comes from the image format and survives, although the pixels behind it are
    // now those of the placeholder.
    QCOMPARE(img.width(), 30.0);
    QCOMPARE(img.height(), 20.0);
    QCOMPARE(back.resource(QTextDocument::ImageResource, QUrl(img.name())).value<QImage>().size(),
        MtRtfPlaceholderPicture().size());
}

// Documents built elsewhere (an HTML paste, a script) may hold any length.
void TestRtfWriter::absurdLengthsStayBounded()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextBlockFormat bf;
    // In twips this would be 1.5e13, far beyond a 32-bit integer, so the length must be limited
    // before it is converted.
    bf.setLeftMargin(1e12);
    // NaN makes each ordinary comparison false, so a plain range check can let it through.
    bf.setLineHeight(std::numeric_limits<qreal>::quiet_NaN(), QTextBlockFormat::FixedHeight);
    c.setBlockFormat(bf);
    QTextCharFormat cf;
    cf.setFontPointSize(1e9);
    c.insertText(QStringLiteral("big"), cf);
    QTextTableFormat tf;
    // Cell edges add up along the row, so the running sum needs a limit as well as each width.
    tf.setColumnWidthConstraints(
        { QTextLength(QTextLength::FixedLength, 1e15), QTextLength(QTextLength::FixedLength, 1e15) });
    c.insertTable(1, 2, tf);
    const QByteArray rtf = TmtRtfWriter::Write(&doc);
    // \fs counts half-points, so 3276 stands for 1638 pt.
    QVERIFY(rtf.contains("\\fs3276"));
    QTextDocument back;
    const TmtRtfReadResult r = TmtRtfReader::Read(rtf, &back);
    QVERIFY(r.Ok && !r.Damaged);
    QCOMPARE(back.toPlainText(), doc.toPlainText());
    // 22 inches at 96 units to the inch are 2112.
    QCOMPARE(back.begin().blockFormat().leftMargin(), 22 * 96.0); // the reader's 22-inch cap
}

void TestRtfWriter::selectionCarriesItsPictures()
{
    QTextDocument doc;
    BuildSample(doc);
    QTextCursor sel(&doc);
    // An index into the plain text serves as a cursor position here, because a paragraph break
    // takes one place in both.
    const int start = doc.toPlainText().indexOf(QStringLiteral("pic "));
    sel.setPosition(start);
    // Six positions: the four characters of "pic " and one object character for each image.
    sel.setPosition(start + 6, QTextCursor::KeepAnchor);
    const QByteArray rtf = TmtRtfWriter::WriteSelection(sel);
    QTextDocument back;
    QVERIFY(TmtRtfReader::Read(rtf, &back).Ok);
    QCOMPARE(back.toPlainText(), QStringLiteral("pic \uFFFC\uFFFC"));
    QVERIFY(!CharSignatures(back).join(u'\n').contains(QStringLiteral("img 50x40 32x32")));
    // The real 5x4 pixels must arrive, not just the image name, since the new document has no
    // resource of its own to look it up in.
    QVERIFY(CharSignatures(back).join(u'\n').contains(QStringLiteral("img 50x40 5x4")));
}

// Word processors keep an outline's hierarchy only when its levels are levels
// (\\ilvl) of one list (\\ls); Qt keeps each level as a list of its own.
void TestRtfWriter::nestedListsAreLevelsOfOneList()
{
    QTextDocument doc;
    doc.setDefaultFont(QFont(BrcTest::TestFontFamily(), 10));
    QTextCursor c(&doc);
    // createList() turns the cursor's current block into the first item, so a new block has to be
    // inserted before each call.
    auto list = [&c](QTextListFormat::Style style, int indent) {
        QTextListFormat lf;
        lf.setStyle(style);
        lf.setIndent(indent);
        return c.createList(lf);
    };
    // Adds to a list that already exists, which is how the outline returns to an outer level after
    // a deeper one.
    auto item = [&c](QTextList* l, const QString& text) {
        c.insertBlock(QTextBlockFormat());
        l->add(c.block());
        c.insertText(text);
    };
    c.insertText(QStringLiteral("intro"));
    c.insertBlock(QTextBlockFormat());
    QTextList* top = list(QTextListFormat::ListDecimal, 1);
    c.insertText(QStringLiteral("one"));
    c.insertBlock(QTextBlockFormat());
    QTextList* subOfOne = list(QTextListFormat::ListDecimal, 2);
    c.insertText(QStringLiteral("one.one"));
    item(subOfOne, QStringLiteral("one.two"));
    c.insertBlock(QTextBlockFormat());
    QTextList* third = list(QTextListFormat::ListLowerAlpha, 3);
    c.insertText(QStringLiteral("deep"));
    item(top, QStringLiteral("two"));
    c.insertBlock(QTextBlockFormat());
    // A second Qt list with the same style and indent as subOfOne. Both have to become level 1 of
    // the same RTF list, yet with numbering of their own.
    QTextList* subOfTwo = list(QTextListFormat::ListDecimal, 2);
    c.insertText(QStringLiteral("two.one"));
    Q_UNUSED(third);
    Q_UNUSED(subOfTwo);
    // A list of its own after the outline.
    c.insertBlock(QTextBlockFormat());
    list(QTextListFormat::ListUpperRoman, 1);
    c.insertText(QStringLiteral("roman"));

    const QByteArray rtf = TmtRtfWriter::Write(&doc);
    const QString body = QString::fromLatin1(rtf.mid(rtf.indexOf("\\viewkind4")));
    auto paraOf = [&body](const QString& text) {
        // The space in front and the brace behind make the match exact: " one}" doesn't hit
        // "one.one". From there the search goes back to the nearest \pard, where the paragraph's
        // settings start.
        const qsizetype end = body.indexOf(u' ' + text + u'}');
        return body.mid(body.lastIndexOf(QStringLiteral("\\pard"), end), 40);
    };
    QVERIFY2(
        paraOf(QStringLiteral("one")).startsWith(QStringLiteral("\\pard\\ls1\\ilvl0")), qPrintable(body));
    // The level is the Qt indent less one: indents 1, 2 and 3 become \ilvl0, \ilvl1 and \ilvl2.
    QVERIFY(paraOf(QStringLiteral("one.two")).startsWith(QStringLiteral("\\pard\\ls1\\ilvl1")));
    QVERIFY(paraOf(QStringLiteral("deep")).startsWith(QStringLiteral("\\pard\\ls1\\ilvl2")));
    QVERIFY(paraOf(QStringLiteral("two")).startsWith(QStringLiteral("\\pard\\ls1\\ilvl0")));
    QVERIFY(paraOf(QStringLiteral("two.one")).startsWith(QStringLiteral("\\pard\\ls1\\ilvl1")));
    QVERIFY(paraOf(QStringLiteral("roman")).startsWith(QStringLiteral("\\pard\\ls2\\ilvl0")));
    // The five Qt lists come down to two RTF lists, the outline and the roman one.
    QVERIFY(!body.contains(QStringLiteral("\\ls3")));
    // Each level of the one list is numbered in its own style.
    const QString header = QString::fromLatin1(rtf.left(rtf.indexOf("\\viewkind4")));
    const QString firstList = header.mid(header.indexOf(QStringLiteral("{\\list\\listtemplateid1")));
    // The piece before the first level is skipped, and the next three are the levels used by the
    // outline.
    const QStringList levels = firstList.split(QStringLiteral("{\\listlevel")).mid(1, 3);
    QCOMPARE(levels.size(), 3);
    QVERIFY(levels.at(0).startsWith(QStringLiteral("\\levelnfc0")));
    QVERIFY(levels.at(1).startsWith(QStringLiteral("\\levelnfc0")));
    // In RTF, number format 0 is decimal and 4 is lower-case letters.
    QVERIFY(levels.at(2).startsWith(QStringLiteral("\\levelnfc4")));

    // Read back: the same lists, and the second sub-list numbers from 1 again.
    QTextDocument back;
    back.setDefaultFont(doc.defaultFont());
    QVERIFY(TmtRtfReader::Read(rtf, &back).Ok);
    CompareDocuments(doc, back);
    QTextBlock twoOne = back.begin();
    while (twoOne.isValid() && twoOne.text() != QStringLiteral("two.one"))
        twoOne = twoOne.next();
    // If the text isn't found, the loop ends on an invalid block, which has no list, and the test
    // stops here.
    QVERIFY(twoOne.textList());
    // Had the numbering run on from the first sub-list, with its two items, this would read "3.".
    QCOMPARE(twoOne.textList()->itemText(twoOne), QStringLiteral("1."));
}

void TestRtfWriter::relativeHeadingSizesBecomePoints_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("points");
    // Qt keeps HTML headings as a size step of the document's default font (12 pt here).
    QTest::newRow("h1") << QStringLiteral("<h1>Title</h1><p>body</p>") << QStringLiteral("Title") << 24.0;
    QTest::newRow("h2") << QStringLiteral("<h2>Part</h2><p>body</p>") << QStringLiteral("Part") << 18.0;
    // RTF stores half-points, so sizes are rounded to 0.5: h3 is 12 x 1.2 = 14.4, written as 29
    // half-points, which reads back as 14.5. In the same way, small is 12 x 0.8 = 9.6 and becomes
    // 9.5.
    QTest::newRow("h3") << QStringLiteral("<h3>Sub</h3><p>body</p>") << QStringLiteral("Sub") << 14.5;
    QTest::newRow("small") << QStringLiteral("<p><small>tiny</small></p>") << QStringLiteral("tiny") << 9.5;
    QTest::newRow("body") << QStringLiteral("<h1>Title</h1><p>body</p>") << QStringLiteral("body") << 12.0;
}

void TestRtfWriter::relativeHeadingSizesBecomePoints()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QFETCH(qreal, points);
    QTextDocument doc;
    doc.setDefaultFont(QFont(BrcTest::TestFontFamily(), 12));
    doc.setHtml(html);
    QTextDocument back;
    // The default differs from the source's 12 pt on purpose of the check: even body text has to
    // carry its size in the file, and a run without one would report 0.
    back.setDefaultFont(QFont(BrcTest::TestFontFamily(), 10));
    QVERIFY(TmtRtfReader::Read(TmtRtfWriter::Write(&doc), &back).Ok);
    QTextBlock b = back.begin();
    while (b.isValid() && b.text() != text)
        b = b.next();
    QVERIFY(b.isValid());
    QCOMPARE(b.begin().fragment().charFormat().fontPointSize(), points);
}

void TestRtfWriter::tableAtTheStartHasNoParagraphBefore()
{
    QTextDocument doc;
    doc.setDefaultFont(QFont(BrcTest::TestFontFamily(), 10));
    QTextCursor c(&doc);
    // Qt keeps an empty block ahead of a table at the start of a document. Written as a paragraph,
    // it would show up as a blank line above the table.
    QTextTable* t = c.insertTable(2, 2);
    t->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("a1"));
    t->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("b2"));
    const QByteArray rtf = TmtRtfWriter::Write(&doc);
    const QByteArray body = rtf.mid(rtf.indexOf("\\viewkind4"));
    // The search for \par also hits \pard, so neither may come before the first row; a body
    // without any passes as well.
    QVERIFY2(body.indexOf("\\par") < 0 || body.indexOf("\\par") > body.indexOf("\\trowd"), body.constData());
    QTextDocument back;
    back.setDefaultFont(doc.defaultFont());
    QVERIFY(TmtRtfReader::Read(rtf, &back).Ok);
    CompareDocuments(doc, back);
    // The table must not gain or lose the leading block on a second pass.
    QCOMPARE(TmtRtfWriter::Write(&back), rtf);
}

BRC_TEST_MAIN(TestRtfWriter)
#include "tst_mtRtfWriter.moc"
