// The character, paragraph, style and page commands of the document editor.

#include "panels/docedit/mtDocEditorCommandsU.h"
#include "panels/richtext/KzRichViewUtilsU.h"
#include "panels/richtext/mtDocStyleSheetU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <algorithm>
#include <cmath>

namespace {

// One indent step: 360 twips (a quarter inch) in document pixels.
constexpr double kIndentStep = 24.0;
// Both font size commands clamp to this range, in points, so a typed size of 0 or a step down from
// 1 ends at 1.
constexpr double kMinSize = 1;
constexpr double kMaxSize = 1638;

const QList<double>& StepSizes()
{
    // StepFontSize searches this table with upper_bound and lower_bound, so the sizes must stay in
    // ascending order.
    static const QList<double> sizes = { 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72 };
    return sizes;
}

// Marks count as word characters so that a combining accent does not cut a word in two.
// Apostrophes and hyphens do not count, so "don't" is two words to the commands here.
bool IsWordChar(QChar aChar) { return aChar.isLetterOrNumber() || aChar.isMark() || aChar == u'_'; }

// The word the caret stands inside (not at its start or end); a null cursor
// when there is none.
QTextCursor WordAtCaret(const QTextCursor& aCaret)
{
    const QString text = aCaret.block().text();
    const int p = aCaret.positionInBlock();
    // Both neighbours of the caret must be word characters. In "ab cd" a caret at 1 finds "ab",
    // while a caret at 2, between "b" and the space, finds nothing.
    if (aCaret.hasSelection() || p <= 0 || p >= text.size() || !IsWordChar(text.at(p - 1))
        || !IsWordChar(text.at(p)))
        return QTextCursor();
    int from = p;
    int to = p;
    while (from > 0 && IsWordChar(text.at(from - 1)))
        --from;
    while (to < text.size() && IsWordChar(text.at(to)))
        ++to;
    QTextCursor word(aCaret.document());
    // The offsets from and to count from the start of the block, so the block's own position is
    // added to get document positions.
    word.setPosition(aCaret.block().position() + from);
    word.setPosition(aCaret.block().position() + to, QTextCursor::KeepAnchor);
    return word;
}

bool IsCharacterTemplate(const TmtDocStyleTemplate& aTemplate)
{
    // The answer decides how far ApplyStyleTemplate goes: for a character template it changes text
    // runs and leaves the paragraphs alone.
    const TmtStyleTemplateKind kind = KzRichViewUtils::StyleTemplateKindOfName(aTemplate.Name);
    if (kind == rvstkHyperlink || kind == rvstkFootnoteReference || kind == rvstkEndnoteReference)
        return true;
    // A template of the user's own that sets no paragraph property.
    return kind == rvstkNone && aTemplate.ValidParaProperties == 0 && aTemplate.ValidTextProperties != 0;
}

// Switching off removes the property instead of storing false or zero, so a later hasProperty
// finds nothing. The value argument is evaluated in both cases.
void ClearOrSet(QTextFormat& aFormat, int aProperty, const QVariant& aValue, bool aSet)
{
    if (aSet)
        aFormat.setProperty(aProperty, aValue);
    else
        aFormat.clearProperty(aProperty);
}

} // namespace

// ------------------------------------------------------------------ character

void TmtDocEditorCommands::ModifyCharFormats(const std::function<void(QTextCharFormat&)>& aChange)
{
    if (!Editable())
        return;
    // The change goes to the first of three targets that exists: the selection, the word around
    // the caret, or the format for text typed next.
    QTextCursor c = FEdit->textCursor();
    if (!c.hasSelection()) {
        const QTextCursor word = WordAtCaret(c);
        if (word.isNull()) {
            // There is no text to change here, so the document stays as it is and the new format
            // applies to what is typed at the caret.
            QTextCharFormat f = FEdit->currentCharFormat();
            aChange(f);
            FEdit->setCurrentCharFormat(f);
            return;
        }
        // The word is taken with a separate cursor, so the user's caret stays put and no selection
        // appears.
        c = word;
    }
    ModifyCharFormatsOf(c, aChange);
}

// Applies aChange to the existing format of each run, so a selection of mixed fonts keeps its
// differences in whatever aChange leaves alone. It does not test Editable(); callers do that
// first.
void TmtDocEditorCommands::ModifyCharFormatsOf(
    const QTextCursor& aRange, const std::function<void(QTextCharFormat&)>& aChange)
{
    QTextDocument* doc = FEdit->document();
    // The runs of the selection, cut at the selection's ends. A cell
    // selection covers whole cells, taken cell by cell.
    QList<QPair<int, int>> ranges;
    if (aRange.hasComplexSelection()) {
        int r0 = 0, nr = 0, c0 = 0, nc = 0;
        aRange.selectedTableCells(&r0, &nr, &c0, &nc);
        QTextTable* t = aRange.currentTable();
        for (int r = r0; t && r < r0 + nr; ++r)
            for (int col = c0; col < c0 + nc; ++col) {
                const QTextTableCell cell = t->cellAt(r, col);
                // cellAt gives the same cell for every grid position a merged cell covers.
                // Comparing with the cell's own row and column takes it once: a cell spanning
                // columns 0 and 1 is added at column 0 and skipped at 1.
                if (cell.row() == r && cell.column() == col)
                    ranges.append({ cell.firstPosition(), cell.lastPosition() });
            }
    } else {
        ranges.append({ aRange.selectionStart(), aRange.selectionEnd() });
    }
    // The runs are collected first: changing a format merges and splits the
    // fragments being walked.
    struct TRun {
        int Start, End;
        QTextCharFormat Format;
    };
    QList<TRun> runs;
    for (const auto& [from, to] : ranges) {
        for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
            for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                // The fragment is clipped to the range: for a range of 3 to 8 and a fragment at 5
                // with length 10, the run is 5 to 8. An empty paragraph has no fragments and so
                // yields no run.
                const int s = std::max(from, frag.position());
                const int e = std::min(to, frag.position() + frag.length());
                if (s < e)
                    runs.append({ s, e, frag.charFormat() });
            }
        }
    }
    QTextCursor edit(doc);
    // One edit block makes the whole change a single undo step, however many runs it touches.
    edit.beginEditBlock();
    for (TRun& run : runs) {
        aChange(run.Format);
        QTextCursor part(doc);
        part.setPosition(run.Start);
        part.setPosition(run.End, QTextCursor::KeepAnchor);
        // setCharFormat replaces the format, where a merge could not take away properties that
        // aChange has cleared. The collected positions stay valid because changing formats does
        // not move text.
        part.setCharFormat(run.Format);
    }
    edit.endEditBlock();
}

void TmtDocEditorCommands::SetFontFamily(const QString& aFamily)
{
    if (aFamily.isEmpty())
        return;
    ModifyCharFormats([&](QTextCharFormat& f) { f.setFontFamilies({ aFamily }); });
}

void TmtDocEditorCommands::SetFontSize(double aPoints)
{
    const double size = std::clamp(aPoints, kMinSize, kMaxSize);
    ModifyCharFormats([size](QTextCharFormat& f) { f.setFontPointSize(size); });
}

// Each run steps from its own size, so a selection with several sizes keeps several sizes. Without
// aByOnePoint only the sign of aDelta matters, and the step goes to the neighbouring entry of the
// table.
void TmtDocEditorCommands::StepFontSize(int aDelta, bool aByOnePoint)
{
    const double base = FEdit->document()->defaultFont().pointSizeF();
    ModifyCharFormats([&](QTextCharFormat& f) {
        // A run without a size of its own reports 0; what it shows is the document's default font
        // size, so the step starts there.
        const double cur = f.fontPointSize() > 0 ? f.fontPointSize() : base;
        double next = cur;
        if (aByOnePoint) {
            // Rounding comes first, so 10.5 with a delta of 1 becomes 11 and then 12.
            next = std::round(cur) + aDelta;
        } else if (aDelta > 0) {
            // upper_bound finds the first size greater than the current one: 12 goes to 14, and so
            // does 13. Past the end of the table the step is 10 points, so 72 goes to 82.
            const auto it = std::upper_bound(StepSizes().cbegin(), StepSizes().cend(), cur);
            next = it != StepSizes().cend() ? *it : cur + 10;
        } else {
            // lower_bound finds the first size not below the current one, and the entry before it
            // is the next smaller: 13 goes to 12 and 90 goes to 72. From 8 downwards the step is
            // one point.
            const auto it = std::lower_bound(StepSizes().cbegin(), StepSizes().cend(), cur);
            next = it != StepSizes().cbegin() ? *(it - 1) : cur - 1;
        }
        f.setFontPointSize(std::clamp(next, kMinSize, kMaxSize));
    });
}

void TmtDocEditorCommands::SetTextColor(const QColor& aColor)
{
    // An invalid colour means "back to normal", which is the text colour of the sheet's normal
    // style. It is looked up once, before the runs are walked.
    const QColor normal = NormalCharFormat().foreground().color();
    ModifyCharFormats([&](QTextCharFormat& f) { f.setForeground(aColor.isValid() ? aColor : normal); });
}

void TmtDocEditorCommands::SetTextBackColor(const QColor& aColor)
{
    ModifyCharFormats([&](QTextCharFormat& f) {
        if (aColor.isValid())
            f.setBackground(aColor);
        else
            f.clearBackground();
    });
}

void TmtDocEditorCommands::ClearTextFormat() { ModifyCharFormats(ClearedTextFormat()); }

// Returns the change instead of making it, so that ClearTextFormat can use it on the selection or
// word and ClearFormat on a whole paragraph. The function holds this, so it must not outlive the
// command object.
std::function<void(QTextCharFormat&)> TmtDocEditorCommands::ClearedTextFormat() const
{
    return [this, normal = NormalCharFormat()](QTextCharFormat& f) {
        QTextCharFormat n = normal;
        // A link keeps its address and its link look; the rest of its formatting goes back to
        // normal.
        if (f.isAnchor())
            n.merge(LinkFormat(f.anchorHref()));
        // Objects and bookmarks stay what they are.
        for (const int keep : { int(QTextFormat::ObjectType), int(QTextFormat::AnchorName),
                 TmmDocXml::kNoteKindProperty, TmmDocXml::kNoteBodyProperty, TmmDocXml::kFieldKindProperty,
                 TmmDocXml::kFieldNameProperty, TmmDocXml::kFieldFormatProperty })
            if (f.hasProperty(keep))
                n.setProperty(keep, f.property(keep));
        // The cleared format is merged into the image's own format, because replacing that format
        // would lose the image name and size.
        if (f.isImageFormat()) {
            QTextImageFormat img = f.toImageFormat();
            img.merge(n);
            n = img;
        }
        f = n;
    };
}

void TmtDocEditorCommands::RemoveHyperlinks()
{
    if (!Editable())
        return;
    QTextCursor c = FEdit->textCursor();
    // With a bare caret, ModifyCharFormats would reach no more than the word at the caret, so the
    // link's fragment is selected first.
    if (!c.hasSelection() && c.charFormat().isAnchor()) {
        // The whole link at the caret.
        const QString href = c.charFormat().anchorHref();
        const QTextBlock b = c.block();
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            // Both ends count as inside, so a caret just before or just after the fragment matches
            // too. Comparing the address keeps a neighbouring link with another address from being
            // taken.
            if (frag.charFormat().anchorHref() == href && frag.position() <= c.position()
                && c.position() <= frag.position() + frag.length()) {
                c.setPosition(frag.position());
                c.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
                break;
            }
        }
        // ModifyCharFormats reads the editor's own selection, so the range must be set there
        // before the call. It remains selected afterwards.
        FEdit->setTextCursor(c);
    }
    const QTextCharFormat normal = NormalCharFormat();
    ModifyCharFormats([&](QTextCharFormat& f) {
        if (!f.isAnchor())
            return;
        // Colour and underline are what LinkFormat puts on a link, so these two return to normal
        // along with the anchor. Bold, size and other formatting of the text stay.
        f.clearProperty(QTextFormat::IsAnchor);
        f.clearProperty(QTextFormat::AnchorHref);
        f.setForeground(normal.foreground());
        f.setFontUnderline(normal.fontUnderline());
    });
}

// Returns the case that was chosen, 0 for lower, 1 for title and 2 for upper, or -1 when there is
// nothing to convert: a read-only document, no word at the caret, a cell selection or text without
// letters.
int TmtDocEditorCommands::CycleCharacterCase()
{
    if (!Editable())
        return -1;
    QTextCursor range = FEdit->textCursor();
    if (!range.hasSelection())
        range = WordAtCaret(range);
    if (range.isNull() || !range.hasSelection() || range.hasComplexSelection())
        return -1;
    const QString text = range.selectedText();
    bool anyLetter = false;
    bool allLower = true;
    bool allUpper = true;
    for (const QChar ch : text) {
        if (ch.isLetter()) {
            anyLetter = true;
            // Testing for "not upper" and "not lower" lets letters without case, such as Chinese
            // ones, pass both tests, so they do not make a text count as mixed.
            allLower = allLower && !ch.isUpper();
            allUpper = allUpper && !ch.isLower();
        }
    }
    if (!anyLetter)
        return -1;
    // all lower -> Title Case -> UPPER -> lower; mixed text -> UPPER.
    const int target = allUpper ? 0 : allLower ? 1 : 2;
    // aWordStart is passed by reference so that it carries over from one fragment to the next: a
    // word whose second half is bold still gets one capital.
    const auto convert = [target](const QString& aText, bool& aWordStart) {
        QString out;
        for (const QChar ch : aText) {
            if (ch == QChar::ObjectReplacementCharacter) {
                out += ch;
                continue;
            }
            // The conversion works on a string because the result can be longer than one
            // character: the upper case of "ß" is "SS".
            const QString one(ch);
            out += target == 0 ? one.toLower()
                : target == 2  ? one.toUpper()
                : aWordStart   ? one.toUpper()
                               : one.toLower();
            aWordStart = !IsWordChar(ch);
        }
        return out;
    };
    QTextDocument* doc = FEdit->document();
    struct TPiece {
        int Start;
        int Length;
        QString Text;
        QTextCharFormat Format;
    };
    QList<TPiece> pieces;
    const int from = range.selectionStart();
    const int to = range.selectionEnd();
    for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        // A selection can begin in the middle of a word, and then its first letter is no word
        // start: "orld" out of "world" stays "orld" in title case. When from is 0 the first test
        // is already true, so position -1 is not read.
        bool start = b.position() >= from || !IsWordChar(doc->characterAt(from - 1));
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int s = std::max(from, frag.position());
            const int e = std::min(to, frag.position() + frag.length());
            if (s >= e)
                continue;
            const QTextCharFormat cf = frag.charFormat();
            const QString part = frag.text().mid(s - frag.position(), e - s);
            // Images, notes and fields are left untouched, and the text after one starts a new
            // word.
            if (cf.isImageFormat() || TmmDocXml::IsNote(cf) || TmmDocXml::IsField(cf)) {
                start = true;
                continue;
            }
            const QString changed = convert(part, start);
            // Keeping just the pieces that change avoids rewriting text that already has the
            // wanted case.
            if (changed != part)
                pieces.append({ s, e - s, changed, cf });
        }
    }
    // Returning here avoids an empty undo step; the caller still learns which case was chosen.
    if (pieces.isEmpty())
        return target;
    QTextCursor edit(doc);
    edit.beginEditBlock();
    // From the end: a change of length (German sharp s) moves what follows.
    int newEnd = to;
    for (auto it = pieces.crbegin(); it != pieces.crend(); ++it) {
        QTextCursor part(doc);
        part.setPosition(it->Start);
        part.setPosition(it->Start + it->Length, QTextCursor::KeepAnchor);
        // The new text replaces the selected piece and takes the piece's own format, so mixed
        // formatting inside the range survives.
        part.insertText(it->Text, it->Format);
        newEnd += int(it->Text.size()) - it->Length;
    }
    edit.endEditBlock();
    // Replacing the text disturbs the user's selection, so it is set again with the new end:
    // "Straße" at 0 to 6 becomes "STRASSE" at 0 to 7. If the word was found from a bare caret,
    // nothing is selected.
    if (FEdit->textCursor().hasSelection()) {
        QTextCursor sel(doc);
        sel.setPosition(from);
        sel.setPosition(newEnd, QTextCursor::KeepAnchor);
        FEdit->setTextCursor(sel);
    }
    return target;
}

QTextCharFormat TmtDocEditorCommands::NormalCharFormat() const
{
    QTextCharFormat f;
    int no = 0;
    if (FSheet) {
        // A negative index, meaning no normal style was found, becomes style 0.
        no = std::max(0, KzRichViewUtils::FindTextStyleIndexByKind(*FSheet, rvstkNormal, 0));
        FSheet->TextStyleOrDefault(no).ApplyToCharFormat(f);
    }
    // The style number travels with the format, so the text remains tied to a style of the sheet.
    // Without a sheet it is 0 and the format holds nothing else.
    f.setProperty(TmmDocXml::kTextStyleNoProperty, no);
    return f;
}

QTextCharFormat TmtDocEditorCommands::LinkFormat(const QString& aUrl) const
{
    // Sets colour, underline and the anchor and nothing more, so merging this into a text format
    // keeps its font and size.
    QTextCharFormat f;
    const TmtDocTextStyle* style
        = FSheet ? KzRichViewUtils::FindTextStyleByKind(*FSheet, rvstkHyperlink, 0) : nullptr;
    if (style) {
        f.setForeground(WinColorToQColor(style->Color));
        f.setFontUnderline(style->Underline);
    } else {
        f.setForeground(QColor(0x00, 0x00, 0xFF));
        f.setFontUnderline(true);
    }
    f.setAnchor(true);
    f.setAnchorHref(aUrl);
    return f;
}

// ------------------------------------------------------------------ paragraph

void TmtDocEditorCommands::ForEachBlock(const std::function<void(QTextCursor&)>& aWork)
{
    if (!Editable())
        return;
    const QTextCursor sel = FEdit->textCursor();
    QTextDocument* doc = FEdit->document();
    QTextCursor edit(doc);
    edit.beginEditBlock();
    // The last block is compared by identity and is worked on before the loop stops, so a bare
    // caret gives one paragraph. A selection that ends at the very start of a paragraph includes
    // that paragraph.
    const QTextBlock last = doc->findBlock(sel.selectionEnd());
    for (QTextBlock b = doc->findBlock(sel.selectionStart()); b.isValid(); b = b.next()) {
        // The work receives a cursor at the start of the block without a selection, so its block
        // format calls affect this block alone.
        QTextCursor bc(b);
        aWork(bc);
        if (b == last)
            break;
    }
    edit.endEditBlock();
}

void TmtDocEditorCommands::SetAlignment(Qt::Alignment aAlign, bool aDistribute)
{
    ForEachBlock([aAlign, aDistribute](QTextCursor& c) {
        QTextBlockFormat f = c.blockFormat();
        f.setAlignment(aAlign);
        // The flag is removed for any ordinary alignment; otherwise a paragraph once distributed
        // would keep the mark. Since a merge cannot remove a property, the full format is written
        // back.
        ClearOrSet(f, TmmDocXml::kDistributeProperty, true, aDistribute);
        c.setBlockFormat(f);
    });
}

void TmtDocEditorCommands::ChangeIndent(int aDelta)
{
    ForEachBlock([aDelta](QTextCursor& c) {
        QTextBlockFormat f = c.blockFormat();
        // The margin stops at zero: with a margin of 10 and a delta of -1, 10 - 24 gives -14,
        // which becomes 0.
        f.setLeftMargin(std::max(0.0, f.leftMargin() + aDelta * kIndentStep));
        c.setBlockFormat(f);
    });
}

void TmtDocEditorCommands::SetLineSpacing(int aPercent)
{
    ForEachBlock([aPercent](QTextCursor& c) {
        // An empty format that holds just the line height is merged, so the other paragraph
        // settings stay. A value of 150 means one and a half times the normal height.
        QTextBlockFormat f;
        f.setLineHeight(aPercent, QTextBlockFormat::ProportionalHeight);
        c.mergeBlockFormat(f);
    });
}

void TmtDocEditorCommands::SetParagraphBackColor(const QColor& aColor)
{
    ForEachBlock([&aColor](QTextCursor& c) {
        QTextBlockFormat f = c.blockFormat();
        if (aColor.isValid())
            f.setBackground(aColor);
        else
            f.clearBackground();
        c.setBlockFormat(f);
    });
}

void TmtDocEditorCommands::SetParagraphSpacing(
    double aLeft, double aRight, double aFirst, double aBefore, double aAfter)
{
    ForEachBlock([=](QTextCursor& c) {
        QTextBlockFormat f;
        f.setLeftMargin(std::max(0.0, aLeft));
        f.setRightMargin(std::max(0.0, aRight));
        // The first line indent is the one value not held at zero or above, since a negative one
        // makes a hanging indent.
        f.setTextIndent(aFirst);
        f.setTopMargin(std::max(0.0, aBefore));
        f.setBottomMargin(std::max(0.0, aAfter));
        c.mergeBlockFormat(f);
    });
}

void TmtDocEditorCommands::SetIndents(double aLeft, double aFirst, double aRight)
{
    ForEachBlock([=](QTextCursor& c) {
        QTextBlockFormat f;
        f.setLeftMargin(std::max(0.0, aLeft));
        f.setTextIndent(aFirst);
        f.setRightMargin(std::max(0.0, aRight));
        c.mergeBlockFormat(f);
    });
}

void TmtDocEditorCommands::SetParagraphBorder(
    double aWidth, const QColor& aColor, int aPenStyle, double aPadding, int aSides, const QColor& aBack)
{
    // A border needs both a width and at least one known side; otherwise all five border
    // properties are removed below.
    const bool on = aWidth > 0 && (aSides & dsAll);
    ForEachBlock([&](QTextCursor& c) {
        QTextBlockFormat f = c.blockFormat();
        ClearOrSet(f, TmmDocXml::kBorderWidthProperty, std::min(aWidth, 100.0), on);
        ClearOrSet(f, TmmDocXml::kBorderColorProperty, aColor.isValid() ? aColor : QColor(Qt::black), on);
        ClearOrSet(f, TmmDocXml::kBorderStyleProperty, std::clamp(aPenStyle, 1, 5), on);
        ClearOrSet(f, TmmDocXml::kBorderPaddingProperty, std::clamp(aPadding, 0.0, 1000.0), on);
        ClearOrSet(f, TmmDocXml::kBorderSidesProperty, aSides & dsAll, on);
        if (on) {
            // Room for the border between the text and its neighbours.
            const double room = std::min(aWidth, 100.0) + std::clamp(aPadding, 0.0, 1000.0) + 1;
            if ((aSides & dsLeft) && f.leftMargin() < room)
                f.setLeftMargin(room);
            if ((aSides & dsRight) && f.rightMargin() < room)
                f.setRightMargin(room);
            if ((aSides & dsTop) && f.topMargin() < room)
                f.setTopMargin(room);
            if ((aSides & dsBottom) && f.bottomMargin() < room)
                f.setBottomMargin(room);
        }
        // The fill is independent of the border: an invalid colour removes the paragraph's
        // background even when a border is being set.
        if (aBack.isValid())
            f.setBackground(aBack);
        else
            f.clearBackground();
        c.setBlockFormat(f);
    });
}

void TmtDocEditorCommands::SetWordWrap(bool aWrap)
{
    ForEachBlock([aWrap](QTextCursor& c) {
        QTextBlockFormat f = c.blockFormat();
        ClearOrSet(f, QTextFormat::BlockNonBreakableLines, true, !aWrap);
        c.setBlockFormat(f);
    });
}

void TmtDocEditorCommands::SetTextFlow(int aClear)
{
    ForEachBlock([aClear](QTextCursor& c) {
        QTextBlockFormat f = c.blockFormat();
        // A value outside dclLeft to dclBoth removes the property, which restores normal flow.
        ClearOrSet(f, TmmDocXml::kClearProperty, aClear, aClear >= dclLeft && aClear <= dclBoth);
        c.setBlockFormat(f);
    });
}

void TmtDocEditorCommands::ToggleList(bool aNumbered)
{
    const QTextList* list = FEdit->textCursor().currentList();
    // Qt's list styles are negative numbers: the bullets are -1 to -3, and decimal, letters and
    // Roman numerals run from -4 downwards. "Less than or equal to ListDecimal" therefore means
    // any numbered style.
    const bool numbered = list && list->format().style() <= QTextListFormat::ListDecimal;
    if (list && numbered == aNumbered)
        ApplyListStyle(0); // off: the selected items leave the list
    else
        ApplyListStyle(aNumbered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
}

void TmtDocEditorCommands::ApplyListStyle(int aStyle, const QString& aPrefix, const QString& aSuffix)
{
    if (!Editable())
        return;
    QTextCursor c = FEdit->textCursor();
    c.beginEditBlock();
    QTextList* list = c.block().textList();
    if (aStyle == 0) {
        for (QTextBlock b = c.document()->findBlock(c.selectionStart());
             b.isValid() && b.position() <= c.selectionEnd(); b = b.next()) {
            // The list is looked up for each block, because the selection may run through several
            // lists and plain paragraphs.
            if (QTextList* l = b.textList()) {
                l->remove(b);
                QTextCursor bc(b);
                QTextBlockFormat bf = bc.blockFormat();
                // QTextList::remove passes the list's indent on to the block, so without this the
                // paragraph would stay indented after leaving the list.
                bf.setIndent(0);
                bc.setBlockFormat(bf);
            }
        }
    } else {
        // An existing list keeps its other settings, such as its indent. Its format belongs to the
        // list as a whole, so items outside the selection change too.
        QTextListFormat f = list ? list->format() : QTextListFormat();
        f.setStyle(QTextListFormat::Style(aStyle));
        if (!list)
            f.setIndent(1);
        // An empty prefix or suffix is removed, so that a reused list does not keep one from its
        // earlier style.
        ClearOrSet(f, QTextFormat::ListNumberPrefix, aPrefix, !aPrefix.isEmpty());
        ClearOrSet(f, QTextFormat::ListNumberSuffix, aSuffix, !aSuffix.isEmpty());
        if (list)
            list->setFormat(f); // the list changes its markers
        else
            c.createList(f);
    }
    c.endEditBlock();
}

void TmtDocEditorCommands::ClearFormat()
{
    if (!Editable())
        return;
    QTextCursor c = FEdit->textCursor();
    // The helpers below open edit blocks of their own; inside this outer one they join into a
    // single undo step.
    c.beginEditBlock();
    QTextBlockFormat para;
    if (FSheet)
        FSheet->ParaStyleOrDefault(0).ApplyToBlockFormat(para);
    para.setProperty(TmmDocXml::kParaStyleNoProperty, 0);
    ForEachBlock([&para](QTextCursor& bc) {
        QTextBlockFormat f = para;
        const QTextBlockFormat old = bc.blockFormat();
        // The object index is what ties a block to its list. Since setBlockFormat replaces
        // everything, leaving it out would drop the paragraph from its list.
        if (old.objectIndex() >= 0)
            f.setObjectIndex(old.objectIndex());
        bc.setBlockFormat(f);
    });
    if (c.hasSelection()) {
        ClearTextFormat();
    } else {
        // Without a selection the caret's whole paragraph is cleared: a
        // heading becomes normal text, not only the word at the caret.
        QTextCursor whole(c.block());
        whole.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        if (whole.hasSelection())
            ModifyCharFormatsOf(whole, ClearedTextFormat());
        // The block's own character format covers what the runs do not, such as an empty
        // paragraph, and the editor's current format covers the text typed next.
        whole.setBlockCharFormat(NormalCharFormat());
        FEdit->setCurrentCharFormat(NormalCharFormat());
    }
    c.endEditBlock();
}

// ------------------------------------------------------------------ styles

void TmtDocEditorCommands::RefreshStyleBox()
{
    if (!FStyleBox)
        return;
    // Clearing and refilling the box changes its current index; unblocked signals would report
    // that as if the user had picked a style.
    const QSignalBlocker block(FStyleBox);
    FStyleBox->clear();
    if (!FSheet)
        return;
    for (const TmtDocStyleTemplate& t : FSheet->StyleTemplates)
        FStyleBox->addItem(t.Name);
}

void TmtDocEditorCommands::FillStyleMenu(QMenu* aMenu)
{
    aMenu->clear();
    if (!FSheet)
        return;
    for (const TmtDocStyleTemplate& t : FSheet->StyleTemplates) {
        const QString name = t.Name;
        // The action keeps a copy of the name and finds the template again when triggered, because
        // the template reference may no longer be valid by then.
        QAction* a = aMenu->addAction(name, this, [this, name] { ApplyStyleTemplate(name); });
        a->setEnabled(Editable());
    }
}

bool TmtDocEditorCommands::ApplyStyleTemplate(const QString& aName)
{
    if (!FSheet || !Editable())
        return false;
    // The name must match exactly, including case; an unknown name changes nothing and gives
    // false.
    const auto it = std::find_if(FSheet->StyleTemplates.cbegin(), FSheet->StyleTemplates.cend(),
        [&](const TmtDocStyleTemplate& t) { return t.Name == aName; });
    if (it == FSheet->StyleTemplates.cend())
        return false;
    // A copy: finding the styles may add to the sheet that holds the template.
    const TmtDocStyleTemplate tmpl = *it;
    const int textNo = KzRichViewUtils::GetTextStyleNoForStyleTemplate(
        *FSheet, tmpl, nullptr, TmtStylePropMask(), clBlack, QString());
    QTextCharFormat text = FSheet->TextStyleOrDefault(textNo).ToCharFormat();
    text.setProperty(TmmDocXml::kTextStyleNoProperty, textNo);
    if (IsCharacterTemplate(tmpl)) {
        ModifyCharFormats([&](QTextCharFormat& f) { f.merge(text); });
        UpdateState();
        return true;
    }
    const int paraNo
        = KzRichViewUtils::GetParaStyleNoForStyleTemplate(*FSheet, tmpl, rvaLeft, TmtStylePropMask());
    int level = 0;
    const bool heading = KzRichViewUtils::StyleTemplateKindOfName(aName, &level) == rvstkHeading;
    QTextBlockFormat para;
    FSheet->ParaStyleOrDefault(paraNo).ApplyToBlockFormat(para);
    para.setProperty(TmmDocXml::kParaStyleNoProperty, paraNo);
    // Heading levels run from 1 to 6 in Qt. A deeper heading still gets its paragraph style but is
    // marked with level 0.
    para.setHeadingLevel(heading && level <= 6 ? level : 0);
    QTextCursor c = FEdit->textCursor();
    // This outer edit block joins the paragraph and text changes into one undo step.
    c.beginEditBlock();
    ForEachBlock([&](QTextCursor& bc) {
        QTextBlockFormat f = bc.blockFormat();
        // Merging keeps what the style does not set, such as the paragraph's membership in a list.
        f.merge(para);
        if (!heading)
            f.setHeadingLevel(0);
        bc.setBlockFormat(f);
        QTextCursor whole(bc.block());
        whole.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        // The text style goes over the whole paragraph, even if only part of it is selected. Being
        // a merge, it leaves link addresses and other properties it does not set in place.
        whole.mergeCharFormat(text);
        // This lets an empty paragraph, which has no text to format, take the style as well.
        whole.mergeBlockCharFormat(text);
    });
    c.endEditBlock();
    UpdateState();
    return true;
}

bool TmtDocEditorCommands::AddStyleTemplate(const QString& aName, bool aCharacterOnly)
{
    const QString name = aName.trimmed();
    // Names are compared without regard to case, so "Title" is refused when "title" exists.
    if (!FSheet || !Editable() || name.isEmpty()
        || std::any_of(FSheet->StyleTemplates.cbegin(), FSheet->StyleTemplates.cend(),
            [&](const TmtDocStyleTemplate& t) { return t.Name.compare(name, Qt::CaseInsensitive) == 0; }))
        return false;
    TmtDocStyleTemplate t;
    t.Id = FSheet->NewTemplateId();
    t.Name = name;
    t.QuickAccess = true;
    t.TextProps.StyleName = name;
    // The new template copies the look at the caret: the current character format and, unless it
    // is for characters only, the format of the caret's paragraph.
    t.TextProps.AssignCharFormat(FEdit->currentCharFormat());
    t.ValidTextProperties = AllTextProps;
    if (!aCharacterOnly) {
        t.ParaProps.StyleName = name;
        t.ParaProps.AssignBlockFormat(FEdit->textCursor().blockFormat());
        // IsCharacterTemplate treats a template with no valid paragraph properties as a character
        // one, so this mask is what makes the new style apply to whole paragraphs.
        t.ValidParaProperties = AllParaProps;
    }
    // The template must be in the sheet before ApplyStyleTemplate is called, since that finds it
    // by name.
    FSheet->StyleTemplates.append(t);
    RefreshStyleBox();
    Q_EMIT StyleSheetChanged();
    return ApplyStyleTemplate(name);
}

// ------------------------------------------------------------------ page

void TmtDocEditorCommands::SetBackground(const QColor& aColor, const QImage& aPicture, int aStyle)
{
    if (!Editable())
        return;
    // The page background is kept in the format of the document's root frame, so it is part of the
    // document and can be undone.
    QTextFrame* root = FEdit->document()->rootFrame();
    QTextFrameFormat f = root->frameFormat();
    if (aColor.isValid())
        f.setBackground(aColor);
    else
        f.clearBackground();
    // Picture and style go together: a null picture removes both, whatever aStyle says.
    ClearOrSet(f, TmmDocXml::kBackgroundPictureProperty, aPicture, !aPicture.isNull());
    ClearOrSet(f, TmmDocXml::kBackgroundStyleProperty, std::clamp(aStyle, 0, 2), !aPicture.isNull());
    QTextCursor edit(FEdit->document());
    edit.beginEditBlock();
    root->setFrameFormat(f);
    edit.endEditBlock();
}

void TmtDocEditorCommands::SetBackgroundColor(const QColor& aColor)
{
    const QTextFrameFormat f = FEdit->document()->rootFrame()->frameFormat();
    // SetBackground rewrites colour, picture and style together, so the present picture and style
    // are handed back to keep them. Without a stored picture the value is a null image, and none
    // is set.
    SetBackground(aColor, f.property(TmmDocXml::kBackgroundPictureProperty).value<QImage>(),
        f.intProperty(TmmDocXml::kBackgroundStyleProperty));
}

void TmtDocEditorCommands::SetFillColor(int aTarget, const QColor& aColor)
{
    switch (aTarget) {
    case 0:
        SetTextBackColor(aColor);
        return;
    case 1:
        SetParagraphBackColor(aColor);
        return;
    default:
        break;
    }
    // Targets other than 0 and 1 need a table; with the caret outside one, nothing happens.
    const TCellRange r = CellRangeAt(FEdit->textCursor());
    if (!Editable() || !r.Table)
        return;
    QTextCursor edit(FEdit->document());
    edit.beginEditBlock();
    // Target 2 fills the cells of the range, and any other remaining value fills the table as a
    // whole. In both cases an invalid colour removes the fill.
    if (aTarget == 2) {
        ForEachCell(r, [&](QTextTableCell& aCell) {
            QTextCharFormat f = aCell.format();
            if (aColor.isValid())
                f.setBackground(aColor);
            else
                f.clearBackground();
            aCell.setFormat(f);
        });
    } else {
        QTextTableFormat f = r.Table->format();
        if (aColor.isValid())
            f.setBackground(aColor);
        else
            f.clearBackground();
        r.Table->setFormat(f);
    }
    edit.endEditBlock();
}
