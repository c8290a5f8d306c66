/*
 * Turns a QTextDocument into RTF bytes, body first and header last. TRtfWriterImpl::Run groups the
 * Qt lists, then walks frames, tables and blocks, which append to FOut and register the fonts,
 * colours, heading levels and lists they use. The header is built after that because its tables
 * must hold everything the body refers to by number. The output primitives share FNeedDelim, which
 * tells whether the next literal character needs a space after a control word. A selection is
 * first copied into a temporary document and then takes the same path.
 */
#include "platform/rtf/mtRtfWriter.h"

#include "platform/rtf/mtRtfCodePages.h"
#include "platform/rtf/mtRtfReaderPrivate.h"
#include "platform/rtf/mtRtfUtils.h"
#include "platform/rtf/mtRtfWriterPrivate.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>

namespace {

// An inch is 1440 twips or 96 pixels, and 1440 / 96 = 15.
constexpr qreal kWriterTwipsPerPixel = 15.0;
// Width given to a table whose columns have no fixed width: 6.5 inches.
constexpr int kTableTwips = 9360;

bool IsBullet(QTextListFormat::Style s)
{
    return s == QTextListFormat::ListDisc || s == QTextListFormat::ListCircle
        || s == QTextListFormat::ListSquare;
}

QChar BulletChar(QTextListFormat::Style s)
{
    switch (s) {
    case QTextListFormat::ListCircle:
        return QChar(0x25E6);
    case QTextListFormat::ListSquare:
        return QChar(0x25AA);
    default:
        return QChar(0x2022);
    }
}

// The results are the number format codes of \levelnfc, where 23 stands for a bullet.
int Nfc(QTextListFormat::Style s)
{
    switch (s) {
    case QTextListFormat::ListUpperRoman:
        return 1;
    case QTextListFormat::ListLowerRoman:
        return 2;
    case QTextListFormat::ListUpperAlpha:
        return 3;
    case QTextListFormat::ListLowerAlpha:
        return 4;
    case QTextListFormat::ListDecimal:
        return 0;
    default:
        return 23;
    }
}

QString NumberSuffix(const QTextListFormat& f)
{
    // Qt shows "." when a list has no suffix of its own.
    return f.hasProperty(QTextFormat::ListNumberSuffix) ? f.numberSuffix() : QStringLiteral(".");
}

// Qt counts list indents from 1, RTF levels run from 0 to 8: indent 1 gives level 0, indent 12
// gives 8. The bound also keeps the result a valid index into the nine entries of
// TListGroup::Levels.
int ListLevel(const QTextList* list) { return qBound(0, list->format().indent() - 1, 8); }

// Two lists number alike (their start numbers aside).
bool SameListLook(const QTextListFormat& a, const QTextListFormat& b)
{
    // Suffixes are compared as shown, so a list with an explicit "." matches one that has no
    // suffix property.
    return a.style() == b.style() && a.numberPrefix() == b.numberPrefix()
        && NumberSuffix(a) == NumberSuffix(b);
}

} // namespace

TRtfWriterImpl::TRtfWriterImpl(const QTextDocument* doc)
    : FDoc(doc)
    , FDefFont(doc->defaultFont())
{
    // Registering the default font before any other gives it index 0, the one \deff0 in the header
    // names.
    FontIndex(FDefFont.families().value(0, FDefFont.family()));
}

QByteArray TRtfWriterImpl::Run()
{
    // Must come before the body: paragraphs ask ListId for their \ls number, and a list not
    // grouped by then would become a separate RTF list.
    GroupLists();
    WriteFrame(FDoc->rootFrame(), false);
    QByteArray out = Header();
    out += FOut;
    // Closes the group that the header opened with "{\rtf1".
    out += "}\r\n";
    return out;
}

// ---- output primitives ----

void TRtfWriterImpl::Word(const char* name)
{
    FOut += '\\';
    FOut += name;
    FNeedDelim = true;
}

void TRtfWriterImpl::Word(const char* name, qint64 param)
{
    FOut += '\\';
    FOut += name;
    FOut += QByteArray::number(param);
    FNeedDelim = true;
}

// Appends without escaping. The text must start with a character that cannot continue a control
// word, such as a brace, a backslash or a line end, because the pending delimiter is dropped here.
void TRtfWriterImpl::Raw(const char* text)
{
    FOut += text;
    FNeedDelim = false;
}

void TRtfWriterImpl::HexByte(int value)
{
    FOut += "\\'";
    // The escape needs exactly two digits, so 1 becomes \'01.
    FOut += QByteArray::number(value & 0xFF, 16).rightJustified(2, '0');
    FNeedDelim = false;
}

void TRtfWriterImpl::Text(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\\':
            Raw("\\\\");
            continue;
        case u'{':
            Raw("\\{");
            continue;
        case u'}':
            Raw("\\}");
            continue;
        case u'\t':
            Word("tab");
            continue;
        case QChar::LineSeparator:
            Word("line");
            continue;
        case 0x00A0:
            Raw("\\~");
            continue;
        case 0x00AD:
            Raw("\\-");
            continue;
        case 0x2011:
            Raw("\\_");
            continue;
        default:
            break;
        }
        // Tab and line separator were handled in the switch above, so they do not get lost with
        // the other control characters.
        if (u < 0x20 || u == QChar::ObjectReplacementCharacter || u == 0xFDD0 || u == 0xFDD1)
            continue; // controls, and object and frame marks without their object
        if (u < 0x80) {
            // Without the space, \b followed by the text "ar" would read as the control word \bar.
            // A reader swallows this one space, so a space belonging to the text is written in
            // addition to it.
            if (FNeedDelim)
                FOut += ' ';
            FOut += char(u);
            FNeedDelim = false;
            continue;
        }
        // The byte is meant in code page 1252, which the header declares with \ansicpg1252.
        const int b = MtRtfCp1252Byte(u);
        if (b >= 0) {
            HexByte(b);
            continue;
        }
        FOut += "\\u";
        FOut += QByteArray::number(qint16(u));
        FOut += '?';
        FNeedDelim = false;
    }
}

void TRtfWriterImpl::TextUnicodeOnly(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            FOut += "\\u";
            FOut += QByteArray::number(qint16(u));
            FOut += '?';
            // The '?' has already ended the control word, so a following letter needs no space.
            FNeedDelim = false;
        } else if (u != u';') {
            // ASCII still passes through Text for the escaping of braces and backslashes. A
            // semicolon is dropped because it would end the level text early.
            Text(QStringView(&c, 1));
        }
    }
}

// ---- structure ----

void TRtfWriterImpl::WriteFrame(const QTextFrame* frame, bool inTable)
{
    QTextFrame::iterator it = frame->begin();
    // A block's length includes its separator, so a length of 1 is an empty paragraph.
    if (frame == FDoc->rootFrame() && !it.atEnd() && !it.currentFrame() && it.currentBlock().length() <= 1) {
        // Qt keeps an empty paragraph in front of a table that starts the
        // document; written out it would push the table down a line.
        QTextFrame::iterator next = it;
        ++next;
        if (!next.atEnd() && qobject_cast<const QTextTable*>(next.currentFrame()))
            it = next;
    }
    for (; !it.atEnd(); ++it) {
        if (const QTextFrame* child = it.currentFrame()) {
            const QTextTable* table = qobject_cast<const QTextTable*>(child);
            if (table && !inTable)
                WriteTable(table);
            else
                WriteFrame(child, inTable); // other frames, and tables inside tables, flatten
        } else {
            WriteBlock(it.currentBlock(), inTable, "par");
        }
    }
}

void TRtfWriterImpl::WriteTable(const QTextTable* table)
{
    const QTextTableFormat tf = table->format();
    const int cols = table->columns();
    QList<qint64> right;
    const QList<QTextLength> widths = tf.columnWidthConstraints();
    // \cellx takes the right edge of a cell, not its width, so the widths are summed up. Three
    // columns without constraints get 9360 / 3 = 3120 each and the edges 3120, 6240 and 9360; a
    // fixed width of 100 pixels adds 1500, one of 25 percent adds 2340.
    qint64 x = 0;
    for (int c = 0; c < cols; ++c) {
        int w = kTableTwips / qMax(1, cols);
        if (c < widths.size()) {
            const QTextLength& l = widths.at(c);
            if (l.type() == QTextLength::FixedLength)
                w = MtRtfTwips(l.rawValue());
            else if (l.type() == QTextLength::PercentageLength)
                w = MtRtfBoundedInt(kTableTwips * l.rawValue() / 100.0, 1, kTableTwips * 100);
        }
        // A width of at least 1 makes each edge lie right of the one before. The cap on each width
        // and the 64-bit sum keep the addition from overflowing.
        x += qBound(1, w, 1 << 24);
        right.append(x);
    }
    const bool borders = tf.border() > 0;
    for (int r = 0; r < table->rows(); ++r) {
        // Every row carries its own full definition, with the same edges each time, ahead of its
        // cells.
        Word("trowd");
        Word("trgaph", 108);
        Word("trleft", 0);
        for (int c = 0; c < cols; ++c) {
            if (borders) {
                for (const char* side : { "clbrdrt", "clbrdrl", "clbrdrb", "clbrdrr" }) {
                    Word(side);
                    Word("brdrs");
                    Word("brdrw", 10);
                }
            }
            Word("cellx", right.at(c));
        }
        Raw("\r\n");
        for (int c = 0; c < cols; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // For each position a spanning cell covers, cellAt returns that same cell with the row
            // and column of its top left corner. Only the corner passes this test, so the content
            // is written once.
            if (cell.row() != r || cell.column() != c) {
                // A position covered by a spanning cell: an empty cell keeps the grid.
                Word("pard");
                Word("intbl");
                Word("cell");
                Raw("\r\n");
                continue;
            }
            // Every block of the cell ends with \par except the last, which \cell ends.
            QList<QTextBlock> blocks;
            // Going by blocks rather than by frames flattens a table inside the cell: its blocks
            // lie between the cell's first and last position and come out as ordinary paragraphs
            // of this cell.
            for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
                if (b.position() > cell.lastCursorPosition().position())
                    break;
                blocks.append(b);
            }
            for (qsizetype i = 0; i < blocks.size(); ++i)
                WriteBlock(blocks.at(i), true, i + 1 == blocks.size() ? "cell" : "par");
        }
        Word("row");
        Raw("\r\n");
    }
}

// Writes one paragraph in a fixed order: properties, character format, list marker, runs,
// terminator. \pard and \plain reset what the paragraph before left behind, so the property
// writers only need to emit what differs from the defaults.
void TRtfWriterImpl::WriteBlock(const QTextBlock& block, bool inTable, const char* terminator)
{
    WriteParagraphProps(block, inTable);
    Word("plain");
    // This format stands outside any group, while the marker and the runs are enclosed in their
    // own. It is therefore in force again at the terminator and gives an empty paragraph its font
    // and size.
    WriteCharProps(block.charFormat());
    if (block.textList())
        WriteListText(block);
    WriteRuns(block);
    Word(terminator);
    Raw("\r\n");
}

void TRtfWriterImpl::WriteParagraphProps(const QTextBlock& block, bool inTable)
{
    const QTextBlockFormat bf = block.blockFormat();
    Word("pard");
    // A heading paragraph: its style and outline level (levels past 9 as 9).
    if (const int heading = std::min(bf.headingLevel(), 9); heading >= 1) {
        // Remembers the level for WriteStyleSheet, which defines only the styles used. Level 2
        // sets bit 2 and writes \s2 with \outlinelevel1, as outline levels count from 0.
        FHeadings |= 1 << heading;
        Word("s", heading);
        Word("outlinelevel", heading - 1);
    }
    if (inTable)
        Word("intbl");
    const QTextList* list = block.textList();
    if (list) {
        Word("ls", ListId(list));
        Word("ilvl", ListLevel(list));
    }
    // Left alignment writes nothing, since \pard has already set it.
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignJustify)
        Word(bf.boolProperty(TmtRtfWriter::kDistributeProperty) ? "qd" : "qj");
    else if (a & Qt::AlignHCenter)
        Word("qc");
    else if (a & (Qt::AlignRight))
        Word("qr");
    if (bf.layoutDirection() == Qt::RightToLeft)
        Word("rtlpar");
    qreal left = bf.leftMargin() + bf.indent() * FDoc->indentWidth();
    qreal first = bf.textIndent();
    if (list) {
        // The list indent places the text, the marker hangs 360 twips before it.
        left += list->format().indent() * FDoc->indentWidth();
        // 360 twips are 24 pixels. A list of indent 1 in a document with an indent width of 40
        // pixels, and no other margins, gives \fi-360 and \li600.
        first -= 360 / kWriterTwipsPerPixel;
    }
    // The test is made on the rounded twips, so a tiny length that rounds to 0 is left out; \pard
    // has already set these values to 0.
    if (MtRtfTwips(first) != 0)
        Word("fi", MtRtfTwips(first));
    if (MtRtfTwips(left) != 0)
        Word("li", MtRtfTwips(left));
    if (MtRtfTwips(bf.rightMargin()) != 0)
        Word("ri", MtRtfTwips(bf.rightMargin()));
    if (MtRtfTwips(bf.topMargin()) != 0)
        Word("sb", MtRtfTwips(bf.topMargin()));
    if (MtRtfTwips(bf.bottomMargin()) != 0)
        Word("sa", MtRtfTwips(bf.bottomMargin()));
    switch (bf.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        // With \slmult1 the value counts in 240ths of a single line, so 150 percent becomes
        // \sl360.
        Word("sl", MtRtfBoundedInt(bf.lineHeight() * 240.0 / 100.0, 0, 1 << 20));
        Word("slmult", 1);
        break;
    case QTextBlockFormat::FixedHeight:
        // A negative \sl is an exact height, a positive one a minimum: 20 pixels give \sl-300 here
        // and \sl300 in the case below.
        Word("sl", -MtRtfTwips(bf.lineHeight()));
        Word("slmult", 0);
        break;
    case QTextBlockFormat::MinimumHeight:
        Word("sl", MtRtfTwips(bf.lineHeight()));
        Word("slmult", 0);
        break;
    default:
        break;
    }
    // The alignment word applies to the \tx that follows it, so it has to come first; a left tab
    // has no such word.
    for (const QTextOption::Tab& tab : bf.tabPositions()) {
        if (tab.type == QTextOption::RightTab)
            Word("tqr");
        else if (tab.type == QTextOption::CenterTab)
            Word("tqc");
        else if (tab.type == QTextOption::DelimiterTab)
            Word("tqdec");
        Word("tx", MtRtfTwips(tab.position));
    }
    if (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        Word("pagebb");
}

void TRtfWriterImpl::WriteListText(const QTextBlock& block)
{
    const QTextList* list = block.textList();
    const QTextListFormat lf = list->format();
    // The group keeps the marker's format from reaching the paragraph's text.
    Raw("{");
    Word("listtext");
    Word("plain");
    WriteCharProps(block.charFormat());
    if (IsBullet(lf.style())) {
        Text(QString(BulletChar(lf.style())));
    } else {
        // The marker as word processors number it: Qt 6.4 always starts at 1,
        // the list's stored start number is what \levelstartat says.
        const QVariant start = lf.property(kRtfListStartProperty);
        // itemNumber counts from 0, so the third item of a list starting at 5 shows 2 + 5 = 7.
        // Other styles take Qt's own marker text.
        if (start.isValid() && lf.style() == QTextListFormat::ListDecimal)
            Text(QString(lf.numberPrefix() + QString::number(list->itemNumber(block) + start.toInt())
                + NumberSuffix(lf)));
        else
            Text(list->itemText(block));
    }
    Word("tab");
    Raw("}");
}

int TRtfWriterImpl::ListId(const QTextList* list)
{
    auto it = FListIdx.constFind(list);
    if (it != FListIdx.constEnd())
        return *it;
    // Not met by GroupLists (a list outside the walked blocks): a list of its own.
    TListGroup g;
    g.Levels[size_t(ListLevel(list))] = list;
    FLists.append(g);
    // Ids count from 1, so the size after appending is the id of the new group, and the group sits
    // at index id - 1.
    const int id = int(FLists.size());
    FListIdx.insert(list, id);
    return id;
}

// Word processors keep an outline's hierarchy only when its levels belong to one
// list (\ls) and differ by \ilvl; Qt holds each level as a list of its own. A
// list joins the list of the block before it when it sits at a deeper level
// than an item still open there and that level is not yet defined otherwise.
// Several Qt lists may share a level (the sub-lists of two items): RTF restarts
// a level after an item of a lower one, as the reader does.
void TRtfWriterImpl::GroupLists()
{
    int cur = -1; // group of the previous block, -1 after a block outside lists
    std::array<const QTextList*, 9> open {}; // per level, the list of the current group's last item
    for (QTextBlock b = FDoc->begin(); b.isValid(); b = b.next()) {
        const QTextList* list = b.textList();
        if (!list) {
            cur = -1;
            continue;
        }
        const int level = ListLevel(list);
        int g = -1;
        auto it = FListIdx.constFind(list);
        if (it != FListIdx.constEnd()) {
            // A list seen before stays in its group, even when ordinary paragraphs came in
            // between.
            g = *it - 1;
        } else {
            // Take items at levels 0, 1, 0, 1 from the lists A, B, A, C. A founds a group and B
            // joins it under A. The second item of A closes level 1, then C joins too if it looks
            // like B, and all four share one \ls. If C looks different, it founds a group of its
            // own.
            if (cur >= 0 && level > 0) {
                const bool parentOpen = std::any_of(
                    open.begin(), open.begin() + level, [](const QTextList* l) { return l != nullptr; });
                const QTextList* def = FLists.at(cur).Levels[size_t(level)];
                if (parentOpen && (!def || SameListLook(def->format(), list->format())))
                    g = cur;
            }
            if (g < 0) {
                FLists.append(TListGroup());
                g = int(FLists.size()) - 1;
            }
            FListIdx.insert(list, g + 1);
            // Only the first list at a level defines it; later ones that joined have the same
            // look, so the definition fits them too.
            if (!FLists[g].Levels[size_t(level)])
                FLists[g].Levels[size_t(level)] = list;
        }
        // Changing groups, or coming back after a paragraph outside lists, leaves no item open
        // under which a deeper list could join.
        if (g != cur)
            open.fill(nullptr);
        open[size_t(level)] = list;
        // An item closes all deeper levels.
        std::fill(open.begin() + level + 1, open.end(), nullptr);
        cur = g;
    }
}

int TRtfWriterImpl::FontIndex(const QString& family)
{
    auto it = FFontIdx.constFind(family);
    if (it != FFontIdx.constEnd())
        return *it;
    const int idx = int(FFonts.size());
    FFonts.append(family);
    FFontIdx.insert(family, idx);
    return idx;
}

// Opacity is masked off, so colours that differ only in alpha share one entry.
int TRtfWriterImpl::ColorIndex(const QColor& c)
{
    const QRgb rgb = c.rgb() & 0xFFFFFF;
    auto it = FColorIdx.constFind(rgb);
    if (it != FColorIdx.constEnd())
        return *it;
    FColors.append(QColor::fromRgb(rgb));
    const int idx = int(FColors.size()); // index 0 is "automatic"
    FColorIdx.insert(rgb, idx);
    return idx;
}

// ---- header ----

QByteArray TRtfWriterImpl::Header()
{
    // The tables are written through the same primitives as the body.
    QByteArray body;
    // Sets the finished body aside so that the primitives can fill FOut with the header; the swaps
    // at the end put the body back.
    body.swap(FOut);
    FNeedDelim = false;

    Raw("{");
    Word("rtf", 1);
    Word("ansi");
    Word("ansicpg", 1252);
    Word("deff", 0);
    Word("nouicompat");
    Word("deflang", 1033);
    Word("deftab", MtRtfTwips(FDoc->defaultTextOption().tabStopDistance()));
    Raw("{");
    Word("fonttbl");
    for (qsizetype i = 0; i < FFonts.size(); ++i) {
        Raw("{");
        Word("f", i);
        Word("fnil");
        Word("fcharset", 0);
        QString name = FFonts.at(i);
        // A semicolon ends a font table entry, so it cannot be part of a name.
        name.remove(u';');
        Text(name);
        Raw(";}");
    }
    Raw("}\r\n{");
    Word("colortbl");
    // The bare semicolon is entry 0, the automatic colour, which is why ColorIndex hands out
    // numbers from 1.
    Raw(" ;");
    for (const QColor& c : FColors) {
        Word("red", c.red());
        Word("green", c.green());
        Word("blue", c.blue());
        Raw(";");
    }
    Raw("}\r\n");
    WriteStyleSheet();
    WriteListTable();
    // \* lets a reader that does not know this destination skip the whole group.
    Raw("{\\*");
    Word("generator");
    Text(u"Brindlecove");
    Raw(";}");
    Word("viewkind", 4);
    Word("uc", 1);
    Raw("\r\n");

    QByteArray header;
    header.swap(FOut);
    FOut.swap(body);
    return header;
}

void TRtfWriterImpl::WriteStyleSheet()
{
    // Only a document with headings has styles: "heading N" with its outline
    // level, which word processors show in their navigator and table of
    // contents (the paragraphs carry their look themselves).
    if (!FHeadings)
        return;
    Raw("{");
    Word("stylesheet");
    Raw("{");
    // Style 0 is the one that \sbasedon0 and \snext0 of the headings refer to.
    Word("s", 0);
    Text(u"Normal;");
    Raw("}");
    for (int level = 1; level <= 9; ++level) {
        if (!(FHeadings & (1 << level)))
            continue;
        Raw("{");
        Word("s", level);
        Word("outlinelevel", level - 1);
        Word("sbasedon", 0);
        Word("snext", 0);
        Text(QStringLiteral("heading %1;").arg(level));
        Raw("}");
    }
    Raw("}\r\n");
}

void TRtfWriterImpl::WriteListTable()
{
    if (FLists.isEmpty())
        return;
    Raw("{\\*");
    Word("listtable");
    for (qsizetype i = 0; i < FLists.size(); ++i) {
        const TListGroup& group = FLists.at(i);
        // Levels no list defines look like the group's first defined level.
        const QTextList* fallback = nullptr;
        for (const QTextList* l : group.Levels)
            if (l && !fallback)
                fallback = l;
        const int id = int(i + 1);
        Raw("{");
        Word("list");
        Word("listtemplateid", id);
        Word("listhybrid");
        // All nine levels are written, whether or not a list uses them.
        for (int lvl = 0; lvl < 9; ++lvl) {
            const QTextList* def = group.Levels[size_t(lvl)] ? group.Levels[size_t(lvl)] : fallback;
            const QTextListFormat lf = def ? def->format() : QTextListFormat();
            const int start
                = lf.property(kRtfListStartProperty).isValid() ? lf.intProperty(kRtfListStartProperty) : 1;
            Raw("{");
            Word("listlevel");
            Word("levelnfc", Nfc(lf.style()));
            Word("levelnfcn", Nfc(lf.style()));
            Word("leveljc", 0);
            Word("leveljcn", 0);
            Word("levelfollow", 0);
            Word("levelstartat", start);
            Raw("{");
            Word("leveltext");
            if (IsBullet(lf.style())) {
                // A level text begins with its length as a raw byte, here 1 for the single bullet.
                // The \levelnumbers group stays empty because there is no number to fill in.
                HexByte(1);
                TextUnicodeOnly(QString(BulletChar(lf.style())));
                Raw(";}{");
                Word("levelnumbers");
                Raw(";}");
            } else {
                QString prefix = lf.numberPrefix();
                QString suffix = NumberSuffix(lf);
                // Removed before the length is taken, because the count must match the characters
                // written.
                prefix.remove(u';');
                suffix.remove(u';');
                const int len = int(qMin<qsizetype>(prefix.size() + 1 + suffix.size(), 255));
                HexByte(len);
                TextUnicodeOnly(prefix);
                // The raw level byte marks where the number goes. Prefix "(" and suffix ")" at
                // level 0 give the length \'03, then "(", \'00 and ")", and \levelnumbers holds
                // \'02, the place of that mark counted from 1.
                HexByte(lvl);
                TextUnicodeOnly(suffix);
                Raw(";}{");
                Word("levelnumbers");
                HexByte(int(qMin<qsizetype>(prefix.size() + 1, 255)));
                Raw(";}");
            }
            Word("fi", -360);
            // Level 0 is indented by 720 twips, level 2 by 2160.
            Word("li", 720 * (lvl + 1));
            Raw("}");
        }
        Word("listid", id);
        Raw("}\r\n");
    }
    Raw("}\r\n{\\*");
    Word("listoverridetable");
    for (qsizetype i = 0; i < FLists.size(); ++i) {
        Raw("{");
        Word("listoverride");
        // List id and \ls number are the same value, so the \ls that paragraphs take from ListId
        // leads straight to the list at index \ls - 1.
        Word("listid", i + 1);
        Word("listoverridecount", 0);
        Word("ls", i + 1);
        Raw("}");
    }
    Raw("}\r\n");
}

QByteArray TmtRtfWriter::Write(const QTextDocument* doc)
{
    if (!doc)
        return QByteArray();
    TRtfWriterImpl w(doc);
    return w.Run();
}

QByteArray TmtRtfWriter::WriteSelection(const QTextCursor& selection)
{
    const QTextDocument* src = selection.document();
    if (!src)
        return QByteArray();
    QTextDocument tmp;
    // The writer resolves fonts against the default font, multiplies indents by the indent width
    // and takes \deftab from the text option. With other defaults in the temporary document, the
    // same text would come out with different sizes and indents.
    tmp.setDefaultFont(src->defaultFont());
    tmp.setIndentWidth(src->indentWidth());
    tmp.setDefaultTextOption(src->defaultTextOption());
    // Has to precede the copying of images, which finds the names by walking the inserted text.
    QTextCursor(&tmp).insertFragment(selection.selection());
    // A fragment carries image names but not the images.
    MtRtfCopyImageResources(tmp, *src, tmp);
    return Write(&tmp);
}
