/*
 * Turns a QTextDocument into Markdown text. One writer object walks the frames in document order
 * and appends finished lines to a single output string, so blocks have to be visited as they read.
 * Inline text takes three steps: a block's fragments become pieces of one look, neighbouring
 * pieces with the same link form a run, and each run is escaped and wrapped in emphasis markers. A
 * small line state passes through all pieces of a block, because whether a character needs a
 * backslash depends on what was written before it on the line. The open list levels and the
 * in-list flag carry over from one block to the next.
 */
#include "export/mtMarkdownWriterU.h"

#include <QFont>
#include <QList>
#include <QStringList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <algorithm>

namespace {

// Where inline text goes: a paragraph or list item (line breaks are hard
// breaks), a heading (one line) or a table cell (one line, breaks as <br>).
enum class TInlinePlace { Paragraph, Heading, Cell };

struct TStyle {
    bool Bold = false;
    bool Italic = false;
    bool Strike = false;
    bool operator==(const TStyle&) const = default;
    bool Any() const { return Bold || Italic || Strike; }
};

// One run of a block: text of one look, or one picture.
struct TPiece {
    // Both Text and Picture are empty for a picture whose format has no name; such a piece writes
    // nothing.
    QString Text;
    TStyle Style;
    QString Href;
    QString Picture; // the picture's resource name; Text is empty then
};

bool IsLineBreak(QChar c)
{
    // Qt keeps a line break within a block as LineSeparator, so one block's text can span several
    // lines.
    return c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == u'\n' || c == u'\r';
}

bool IsBlank(QChar c) { return c.isSpace() || IsLineBreak(c); }

// Punctuation as a CommonMark reader sees it around emphasis markers.
bool IsPunct(QChar c)
{
    if (c.unicode() < 128)
        return c.unicode() > 32 && c.unicode() < 127 && !c.isLetterOrNumber();
    return c.isPunct() || c.isSymbol();
}

// Characters that are markup wherever they stand.
bool AlwaysEscaped(QChar c)
{
    // '|' is here because an unescaped one in a cell's text would start a new column, '<' and '&'
    // because they could open a tag or an entity.
    switch (c.unicode()) {
    case '\\':
    case '`':
    case '*':
    case '_':
    case '[':
    case ']':
    case '<':
    case '>':
    case '&':
    case '|':
    case '~':
        return true;
    default:
        return false;
    }
}

class TMarkdownWriter {
public:
    TMarkdownWriter(const QTextDocument& aDoc, const std::function<QString(const QString&)>& aPictureLink)
        : FDoc(aDoc)
        , FPictureLink(aPictureLink)
    {
    }

    QString Write()
    {
        // Blocks are appended to FOut, so a writer object serves for one call.
        WriteFrame(FDoc.rootFrame());
        while (FOut.endsWith(u'\n'))
            FOut.chop(1);
        // A document without content gives an empty string, not a lone newline.
        if (!FOut.isEmpty())
            FOut += u'\n';
        return FOut;
    }

private:
    struct TListLevel {
        int Indent = 0; // the list's nesting (QTextListFormat::indent)
        // An item "- x" at the left edge has 2 here, an item "10. x" has 4: the width of indent,
        // marker and space together.
        int Content = 0; // the column its items' text starts at
    };

    // The state of escaping along one block's text.
    struct TLineState {
        bool LineStart = true;
        bool DigitRun = false; // digits at a line's start so far
    };

    void WriteFrame(QTextFrame* aFrame)
    {
        for (QTextFrame::iterator it = aFrame->begin(); !it.atEnd(); ++it) {
            // The iterator stands either on a child frame or on a block; currentFrame() is null in
            // the second case.
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child))
                    WriteTable(table);
                else
                    WriteFrame(child);
            } else if (it.currentBlock().isValid())
                WriteBlock(it.currentBlock());
        }
    }

    // A block of its own, separated from the one before by a blank line.
    void Block(const QString& aText)
    {
        // FOut already ends in a newline here, so one more makes the blank line.
        if (!FOut.isEmpty())
            FOut += u'\n';
        FOut += aText + u'\n';
        FInList = false;
    }

    void WriteBlock(const QTextBlock& aBlock)
    {
        if (aBlock.textList()) {
            WriteListItem(aBlock);
            return;
        }
        // Any block outside a list closes all open levels, even an empty paragraph that writes
        // nothing. A deeper item that follows starts at column 0 again, where a leftover indent
        // could turn it into a code block.
        FLists.clear();
        const int level = aBlock.blockFormat().headingLevel();
        if (level > 0) {
            // Markdown knows six heading levels, so deeper ones are written as level 6. An empty
            // heading keeps its '#' marks alone.
            QString line(std::min(level, 6), u'#');
            const QString text = Inline(aBlock, TInlinePlace::Heading, QString());
            if (!text.isEmpty())
                line += u' ' + text;
            Block(line);
            return;
        }
        const QString text = Inline(aBlock, TInlinePlace::Paragraph, QString());
        if (!text.trimmed().isEmpty())
            Block(text);
    }

    void WriteListItem(const QTextBlock& aBlock)
    {
        QTextList* list = aBlock.textList();
        const int indent = std::max(1, list->format().indent());
        // Levels as deep as this one or deeper are finished; what remains last is the parent. With
        // "- a" at indent 1 (Content 2), a numbered item at indent 2 becomes "  1. b" (Content 5),
        // and the next item at indent 1 removes both and starts at column 0.
        while (!FLists.isEmpty() && FLists.last().Indent >= indent)
            FLists.removeLast();
        const int base = FLists.isEmpty() ? 0 : FLists.last().Content;
        QString marker;
        switch (list->format().style()) {
        case QTextListFormat::ListDisc:
        case QTextListFormat::ListCircle:
        case QTextListFormat::ListSquare:
        case QTextListFormat::ListStyleUndefined:
            marker = QStringLiteral("-");
            break;
        default:
            // itemNumber counts from 0. Lettered and Roman lists come here too and get plain
            // decimal numbers.
            marker = QString::number(list->itemNumber(aBlock) + 1) + u'.';
        }
        const QString prefix = QString(base, u' ') + marker + u' ';
        FLists.append({ indent, int(prefix.size()) });
        // Lines after a hard break are indented to the item's text column, so they stay part of
        // the item.
        const QString text = Inline(aBlock, TInlinePlace::Paragraph, QString(prefix.size(), u' '));
        // The items of one list follow each other; a blank line before the list.
        if (!FInList && !FOut.isEmpty())
            FOut += u'\n';
        FOut += (text.isEmpty() ? prefix.trimmed() : prefix + text) + u'\n';
        FInList = true;
    }

    // The text of each paragraph from aIt to the end of its frame, as a
    // cell shows it; a table nested in the cell (Markdown has none) is
    // flattened into them, its cells' paragraphs one after the other as they
    // read, row by row.
    void CellParts(QTextFrame::iterator aIt, QStringList& aParts)
    {
        for (; !aIt.atEnd(); ++aIt) {
            if (QTextFrame* inner = aIt.currentFrame()) {
                CellParts(inner->begin(), aParts);
            } else if (aIt.currentBlock().isValid()) {
                // Lists and headings inside a cell keep only their text, since a cell is a single
                // line and has no place for their markers.
                const QString t = Inline(aIt.currentBlock(), TInlinePlace::Cell, QString());
                if (!t.trimmed().isEmpty())
                    aParts << t.trimmed();
            }
        }
    }

    void WriteTable(QTextTable* aTable)
    {
        FLists.clear();
        const int rows = aTable->rows(), cols = aTable->columns();
        if (rows <= 0 || cols <= 0)
            return;
        QStringList lines;
        for (int r = 0; r < rows; ++r) {
            QStringList cells;
            for (int c = 0; c < cols; ++c) {
                // cellAt returns the same merged cell for every position it covers, so its own row
                // and column tell the first one. The other positions stay empty but are still
                // written, which keeps the column count equal in all rows: a first row merged over
                // two columns gives "| text |  |".
                const QTextTableCell cell = aTable->cellAt(r, c);
                QStringList parts;
                // A merged cell's text stands in its first row and column.
                if (cell.row() == r && cell.column() == c)
                    CellParts(cell.begin(), parts);
                cells << parts.join(QStringLiteral("<br>"));
            }
            lines << QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
            if (r == 0) {
                // A Markdown table needs the rule under its first row to be read as a table, so
                // the first row always serves as the header.
                QStringList rule;
                for (int c = 0; c < cols; ++c)
                    rule << QStringLiteral("---");
                lines << QStringLiteral("| ") + rule.join(QStringLiteral(" | ")) + QStringLiteral(" |");
            }
        }
        Block(lines.join(u'\n'));
    }

    // ---------------------------------------------------------------- inline

    static TStyle StyleOf(const QTextCharFormat& aFormat)
    {
        TStyle s;
        // Medium still counts as normal text; DemiBold and heavier become bold.
        s.Bold = aFormat.fontWeight() > QFont::Medium;
        s.Italic = aFormat.fontItalic();
        s.Strike = aFormat.fontStrikeOut();
        return s;
    }

    static QList<TPiece> PiecesOf(const QTextBlock& aBlock)
    {
        QList<TPiece> pieces;
        for (QTextBlock::iterator it = aBlock.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const QTextCharFormat cf = frag.charFormat();
            const QString href = cf.isAnchor() ? cf.anchorHref() : QString();
            if (cf.isImageFormat()) {
                // Equal pictures standing side by side share one fragment, one character for each,
                // so the fragment's length is the number of pictures.
                for (int i = 0; i < frag.length(); ++i)
                    pieces.append({ QString(), TStyle(), href, cf.toImageFormat().name() });
                continue;
            }
            QString text = frag.text();
            text.remove(QChar::ObjectReplacementCharacter);
            if (text.isEmpty())
                continue;
            TStyle style = StyleOf(cf);
            // A heading is bold by itself.
            if (aBlock.blockFormat().headingLevel() > 0)
                style.Bold = false;
            // Fragments also split on properties Markdown cannot show, such as colour. Joining
            // them keeps a bold "ab" in two colours as one "**ab**", where two pieces would need
            // markers in the middle of the word.
            if (!pieces.isEmpty() && pieces.last().Picture.isEmpty() && pieces.last().Style == style
                && pieces.last().Href == href)
                pieces.last().Text += text;
            else
                pieces.append({ text, style, href, QString() });
        }
        return pieces;
    }

    // aText escaped for the place, line breaks written as the place has them.
    QString Escape(const QString& aText, TInlinePlace aPlace, const QString& aContIndent, TLineState& aState)
    {
        QString out;
        for (qsizetype i = 0; i < aText.size(); ++i) {
            const QChar c = aText[i];
            if (IsLineBreak(c)) {
                // Dropping '\r' makes "\r\n" one break instead of two.
                if (c == u'\r')
                    continue;
                if (aPlace == TInlinePlace::Heading) {
                    if (!out.endsWith(u' '))
                        out += u' ';
                    continue;
                }
                if (aPlace == TInlinePlace::Cell) {
                    out += QStringLiteral("<br>");
                    continue;
                }
                // Blanks before the break go first, so that the backslash directly follows the
                // text.
                while (out.endsWith(u' ') || out.endsWith(u'\t'))
                    out.chop(1);
                // Backslash and newline form the hard break. The next line starts with a fresh
                // state, so its first character is checked for block markup again.
                out += QStringLiteral("\\\n") + aContIndent;
                aState = TLineState();
                continue;
            }
            // Blanks opening a line would make it a code block or vanish.
            if (aState.LineStart && aPlace == TInlinePlace::Paragraph && (c == u' ' || c == u'\t'))
                continue;
            // '#' is escaped anywhere in a heading because closing '#' marks would be dropped by a
            // reader. At a line's start '-' and '+' could open a list and '=' could turn the line
            // above into a heading. After leading digits '.' or ')' would make a numbered item:
            // "12. May" becomes "12\. May", while "v12." stays as it is.
            if (AlwaysEscaped(c))
                out += u'\\';
            else if (c == u'#' && (aState.LineStart || aPlace == TInlinePlace::Heading))
                out += u'\\';
            else if (aState.LineStart && (c == u'-' || c == u'+' || c == u'='))
                out += u'\\';
            else if (aState.DigitRun && (c == u'.' || c == u')'))
                out += u'\\';
            out += c;
            // DigitRun must be computed before LineStart is cleared, as the first digit of a line
            // is recognised by LineStart.
            aState.DigitRun = (aState.LineStart || aState.DigitRun) && c.isDigit();
            aState.LineStart = false;
        }
        return out;
    }

    // A bare destination is kept only when it has no blanks, brackets or backslashes. Otherwise it
    // is put in angle brackets, where parentheses need no escaping: "a b(1).png" becomes
    // "<a%20b(1).png>". Control characters are dropped, and an empty address gives "<>".
    static QString LinkDestination(const QString& aHref)
    {
        bool plain = !aHref.isEmpty();
        for (QChar c : aHref)
            if (c.unicode() <= 32 || c == u'(' || c == u')' || c == u'<' || c == u'>' || c == u'\\')
                plain = false;
        if (plain)
            return aHref;
        QString out = QStringLiteral("<");
        for (QChar c : aHref) {
            if (c == u'<')
                out += QStringLiteral("%3C");
            else if (c == u'>')
                out += QStringLiteral("%3E");
            else if (c == u'\\')
                out += QStringLiteral("\\\\");
            else if (c == u' ')
                out += QStringLiteral("%20");
            else if (c.unicode() >= 32)
                out += c;
        }
        return out + u'>';
    }

    // The pieces [aFrom, aTo) of one link (or of no link). aBefore and aAfter
    // are the characters around them (0: the block's edge).
    QString Run(const QList<TPiece>& aPieces, qsizetype aFrom, qsizetype aTo, QChar aBefore, QChar aAfter,
        TInlinePlace aPlace, const QString& aContIndent, TLineState& aState)
    {
        QString out;
        bool prevEmphasisTouches = false; // the run before ended in a marker
        for (qsizetype k = aFrom; k < aTo; ++k) {
            const TPiece& p = aPieces[k];
            if (!p.Picture.isEmpty()) {
                // A picture is left out when there is no link function or when it returns an empty
                // string.
                const QString link = FPictureLink ? FPictureLink(p.Picture) : QString();
                if (!link.isEmpty())
                    out += QStringLiteral("![](") + LinkDestination(link) + u')';
                aState = TLineState { false, false };
                prevEmphasisTouches = false;
                continue;
            }
            const QString& t = p.Text;
            // Markers must touch the text they enclose: "** a**" is not read as bold. Blanks at
            // both ends are therefore split off and written outside the markers.
            qsizetype a = 0, b = t.size();
            while (a < b && IsBlank(t[a]))
                ++a;
            while (b > a && IsBlank(t[b - 1]))
                --b;
            const QString lead = t.left(a), core = t.mid(a, b - a), trail = t.mid(b);
            out += Escape(lead, aPlace, aContIndent, aState);
            if (core.isEmpty() || !p.Style.Any()) {
                out += Escape(core, aPlace, aContIndent, aState);
                out += Escape(trail, aPlace, aContIndent, aState);
                prevEmphasisTouches = false;
                continue;
            }
            // The characters next to the markers, as the reader sees them.
            QChar before = aBefore;
            // A neighbouring picture counts as ')' before the text and as '!' after it, the edge
            // characters of "![](...)". The test for empty Text also protects back() and front(),
            // which need a character.
            if (!lead.isEmpty())
                before = u' ';
            else if (k > aFrom)
                before = aPieces[k - 1].Picture.isEmpty() && !aPieces[k - 1].Text.isEmpty()
                    ? aPieces[k - 1].Text.back()
                    : QChar(u')');
            QChar after = aAfter;
            if (!trail.isEmpty())
                after = u' ';
            else if (k + 1 < aTo)
                after = aPieces[k + 1].Picture.isEmpty() && !aPieces[k + 1].Text.isEmpty()
                    ? aPieces[k + 1].Text.front()
                    : QChar(u'!');
            // CommonMark does not open emphasis between a letter and punctuation, nor close it
            // between punctuation and a letter. A bold "(x)" right after "a" would show its
            // asterisks, so it is written "a<strong>(x)</strong>".
            const bool opensBadly
                = IsPunct(core.front()) && !before.isNull() && !IsBlank(before) && !IsPunct(before);
            const bool closesBadly
                = IsPunct(core.back()) && !after.isNull() && !IsBlank(after) && !IsPunct(after);
            // Strikeout uses tags since plain CommonMark has no marker for it. Tags also separate
            // two styled pieces that touch, whose asterisks would merge: bold "a" and italic "b"
            // give "**a**<em>b</em>".
            const bool html
                = p.Style.Strike || opensBadly || closesBadly || (lead.isEmpty() && prevEmphasisTouches);
            QString open, close;
            if (html) {
                // Closing tags are prepended while opening ones are appended, so they nest
                // properly: "<strong><em>x</em></strong>".
                if (p.Style.Bold) {
                    open += QStringLiteral("<strong>");
                    close.prepend(QStringLiteral("</strong>"));
                }
                if (p.Style.Italic) {
                    open += QStringLiteral("<em>");
                    close.prepend(QStringLiteral("</em>"));
                }
                if (p.Style.Strike) {
                    open += QStringLiteral("<del>");
                    close.prepend(QStringLiteral("</del>"));
                }
            } else {
                open = QString(p.Style.Bold ? 2 : 0, u'*') + QString(p.Style.Italic ? 1 : 0, u'*');
                close = open;
            }
            out += open;
            // The text after an opening marker is not at a line's start any more.
            aState = TLineState { false, false };
            out += Escape(core, aPlace, aContIndent, aState);
            out += close;
            out += Escape(trail, aPlace, aContIndent, aState);
            // Only asterisks can merge with the next marker, so a piece closed by a tag or
            // followed by a blank does not count.
            prevEmphasisTouches = trail.isEmpty() && !html;
        }
        return out;
    }

    QString Inline(const QTextBlock& aBlock, TInlinePlace aPlace, const QString& aContIndent)
    {
        const QList<TPiece> pieces = PiecesOf(aBlock);
        TLineState state;
        QString out;
        for (qsizetype i = 0; i < pieces.size();) {
            // Pieces are grouped by address, so a link with several looks inside stays one link
            // with the emphasis within its brackets. An empty address means no link.
            const QString href = pieces[i].Href;
            qsizetype j = i;
            while (j < pieces.size() && pieces[j].Href == href)
                ++j;
            if (!href.isEmpty()) {
                out += u'[';
                state.LineStart = false;
                state.DigitRun = false;
                out += Run(pieces, i, j, u'[', u']', aPlace, aContIndent, state);
                // Text next to a link sees the link's outer characters, ')' before and '[' after,
                // while the link's own text sees its brackets. A null character stands for the
                // block's edge.
                out += QStringLiteral("](") + LinkDestination(href) + u')';
            } else
                out += Run(pieces, i, j, i > 0 ? QChar(u')') : QChar(),
                    j < pieces.size() ? QChar(u'[') : QChar(), aPlace, aContIndent, state);
            i = j;
        }
        while (out.endsWith(u' ') || out.endsWith(u'\t') || out.endsWith(u'\n'))
            out.chop(1);
        // A hard break at the very end of a block breaks nothing (an odd
        // number of backslashes ends in one).
        qsizetype backslashes = 0;
        // A literal backslash is written as two, so text ending in one leaves an even number and
        // is kept. If a hard break follows it there are three, and only the last is removed.
        while (backslashes < out.size() && out[out.size() - 1 - backslashes] == u'\\')
            ++backslashes;
        if (backslashes % 2 == 1)
            out.chop(1);
        return out;
    }

    // Both references are kept, not copied, so the document and the function must outlive the
    // writer.
    const QTextDocument& FDoc;
    const std::function<QString(const QString&)>& FPictureLink;
    QString FOut;
    QList<TListLevel> FLists;
    // True while the last thing written was a list item; it keeps the blank line to the first item
    // of a list.
    bool FInList = false;
};

} // namespace

// aPictureLink receives a picture's resource name and returns the address to write for it. The
// writer lives only within this call, so a temporary function may be passed.
QString MmDocumentToMarkdown(
    const QTextDocument& aDoc, const std::function<QString(const QString& aPictureName)>& aPictureLink)
{
    return TMarkdownWriter(aDoc, aPictureLink).Write();
}
