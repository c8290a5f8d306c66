// The inline objects of topic documents (notes and fields) and their numbers.

#include "storage/docxml/mmDocXmlU.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>

// The object type is a property that tables and other formats carry too, so the format's kind is
// tested first.
bool TmmDocXml::IsNote(const QTextFormat& aFormat)
{
    return aFormat.isCharFormat() && aFormat.objectType() == kNoteObject;
}

bool TmmDocXml::IsField(const QTextFormat& aFormat)
{
    return aFormat.isCharFormat() && aFormat.objectType() == kFieldObject;
}

namespace {

// An object's format from the look of the text around it: no link, no bookmark.
QTextCharFormat ObjectBase(const QTextCharFormat& aBase, int aObjectType)
{
    // Works on a copy, so the caller's format keeps its link and bookmarks. Left in, they would
    // make the mark part of the surrounding link and repeat the bookmark's name on it.
    QTextCharFormat f = aBase;
    f.clearProperty(QTextFormat::IsAnchor);
    f.clearProperty(QTextFormat::AnchorHref);
    f.clearProperty(QTextFormat::AnchorName);
    f.setObjectType(aObjectType);
    return f;
}

} // namespace

QTextCharFormat TmmDocXml::NoteFormat(
    TmmDocNoteKind aKind, const QByteArray& aBody, const QTextCharFormat& aBase)
{
    QTextCharFormat f = ObjectBase(aBase, kNoteObject);
    f.setProperty(kNoteKindProperty, int(aKind));
    f.setProperty(kNoteBodyProperty, aBody);
    return f;
}

QTextCharFormat TmmDocXml::FieldFormat(
    TmmDocFieldKind aKind, const QString& aName, const QString& aNumberFormat, const QTextCharFormat& aBase)
{
    QTextCharFormat f = ObjectBase(aBase, kFieldObject);
    f.setProperty(kFieldKindProperty, int(aKind));
    // Only counters carry a name and a number format; page fields are printed as plain digits. An
    // empty format is stored as "1", so a stored counter always has an explicit one.
    if (aKind == dfkSequence) {
        f.setProperty(kFieldNameProperty, aName);
        f.setProperty(kFieldFormatProperty, aNumberFormat.isEmpty() ? QStringLiteral("1") : aNumberFormat);
    }
    return f;
}

// Parses the stored body into a temporary document to get its text. Placeholders of embedded
// objects are removed, since they would show as stray characters; a format that is no note gives
// an empty string.
QString TmmDocXml::NotePlainText(const QTextFormat& aFormat)
{
    if (!IsNote(aFormat))
        return QString();
    QTextDocument body;
    Read(aFormat.property(kNoteBodyProperty).toByteArray(), &body);
    return body.toPlainText().remove(QChar::ObjectReplacementCharacter).trimmed();
}

QString TmmDocXml::FormatNumber(int aNumber, const QString& aNumberFormat)
{
    // Zero and negative numbers have no letter or roman form, and the remainder below would go
    // negative for them: 0 would give the character before "a".
    if (aNumber < 1)
        return QString::number(aNumber);
    if (aNumberFormat == QLatin1String("a") || aNumberFormat == QLatin1String("A")) {
        // a..z, aa..zz, ... as word processors count letters.
        const QChar base = aNumberFormat == QLatin1String("a") ? u'a' : u'A';
        // The letter repeats instead of carrying as in base 26: 1 is "a", 26 is "z", 27 is "aa",
        // 28 is "bb" and 53 is "aaa".
        const int letter = (aNumber - 1) % 26;
        const int times = (aNumber - 1) / 26 + 1;
        return QString(times, QChar(base.unicode() + letter));
    }
    // Roman numerals stop at 3999; from 4000 on the number falls through to digits.
    if ((aNumberFormat == QLatin1String("i") || aNumberFormat == QLatin1String("I")) && aNumber < 4000) {
        static const struct {
            int Value;
            const char* Text;
        } kRoman[] = { { 1000, "m" }, { 900, "cm" }, { 500, "d" }, { 400, "cd" }, { 100, "c" }, { 90, "xc" },
            { 50, "l" }, { 40, "xl" }, { 10, "x" }, { 9, "ix" }, { 5, "v" }, { 4, "iv" }, { 1, "i" } };
        QString out;
        int n = aNumber;
        // Takes the largest value that still fits, which needs the table in falling order with the
        // subtractive pairs in it: 1994 becomes "m", "cm", "xc", "iv".
        for (const auto& r : kRoman)
            for (; n >= r.Value; n -= r.Value)
                out += QLatin1String(r.Text);
        return aNumberFormat == QLatin1String("I") ? out.toUpper() : out;
    }
    return QString::number(aNumber);
}

// ------------------------------------------------------------------ numbers

namespace {

// Walks every block of a frame in document order, table cells included.
template <class F> void ForEachBlockOf(const QTextFrame* aFrame, const F& aVisit)
{
    for (QTextFrame::iterator it = aFrame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame* child = it.currentFrame()) {
            if (const auto* table = qobject_cast<const QTextTable*>(child)) {
                for (int r = 0; r < table->rows(); ++r)
                    for (int c = 0; c < table->columns(); ++c) {
                        const QTextTableCell cell = table->cellAt(r, c);
                        // A merged cell is returned for every grid position it covers. Visiting it
                        // only at its top left corner keeps its blocks from being counted twice: a
                        // cell spanning columns 0 and 1 is skipped at column 1.
                        if (cell.row() != r || cell.column() != c)
                            continue;
                        for (QTextFrame::iterator ci = cell.begin(); !ci.atEnd(); ++ci) {
                            if (const QTextFrame* inner = ci.currentFrame())
                                ForEachBlockOf(inner, aVisit);
                            else
                                aVisit(ci.currentBlock());
                        }
                    }
            } else {
                ForEachBlockOf(child, aVisit);
            }
        } else {
            aVisit(it.currentBlock());
        }
    }
}

} // namespace

// Numbers notes and counters and collects page starts in one walk, all keyed by character position
// as the document stands now. Without a document both stay empty, so each position has number 0
// and lies on page 1.
TmmDocObjectNumbers::TmmDocObjectNumbers(const QTextDocument* aDoc)
{
    if (!aDoc)
        return;
    // Footnotes and endnotes count separately, at index 0 and 1.
    int notes[2] = { 0, 0 };
    QHash<QString, int> counters;
    bool breakAfter = false;
    ForEachBlockOf(aDoc->rootFrame(), [&](const QTextBlock& aBlock) {
        const QTextFormat::PageBreakFlags pb = aBlock.blockFormat().pageBreakPolicy();
        // A break after one block and a break before the next ask for the same page start, so they
        // add one entry. A break before the very first block adds none, as nothing precedes it.
        if ((breakAfter || (pb & QTextFormat::PageBreak_AlwaysBefore)) && aBlock.position() > 0) {
            // In a table the break moves the paragraph's whole row to the new page.
            const QTextCursor in(aBlock);
            int start = aBlock.position();
            if (const QTextTable* t = in.currentTable())
                start = t->cellAt(t->cellAt(in).row(), 0).firstPosition();
            if (start > 0)
                FPageStarts.append(start);
        }
        breakAfter = pb & QTextFormat::PageBreak_AlwaysAfter;
        for (QTextBlock::iterator it = aBlock.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat cf = frag.charFormat();
            if (TmmDocXml::IsNote(cf)) {
                const int kind = cf.intProperty(TmmDocXml::kNoteKindProperty) == dnkEndnote ? 1 : 0;
                // Neighbouring objects with equal formats can share one fragment, so each
                // character gets its own number: two equal notes at positions 7 and 8 become 1 and
                // 2.
                for (int i = 0; i < frag.length(); ++i)
                    FNumbers.insert(frag.position() + i, ++notes[kind]);
            } else if (TmmDocXml::IsField(cf)
                && cf.intProperty(TmmDocXml::kFieldKindProperty) == dfkSequence) {
                // A name seen for the first time starts from 0, so its first field shows 1. The
                // number format is not part of the key: fields of one name share a count even when
                // they print it differently.
                int& n = counters[cf.stringProperty(TmmDocXml::kFieldNameProperty)];
                for (int i = 0; i < frag.length(); ++i)
                    FNumbers.insert(frag.position() + i, ++n);
            }
        }
    });
    // Table cells are visited row by row, which is document order; a row
    // breaks its page once, however many of its paragraphs ask for it.
    std::sort(FPageStarts.begin(), FPageStarts.end());
    // A repeated start would count as an extra page in PageAt, which also relies on the sorted
    // order for its binary search.
    FPageStarts.erase(std::unique(FPageStarts.begin(), FPageStarts.end()), FPageStarts.end());
}

// 0 means that no note or counter stands at the position.
int TmmDocObjectNumbers::NumberAt(int aPosition) const { return FNumbers.value(aPosition, 0); }

int TmmDocObjectNumbers::PageAt(int aPosition) const
{
    // Counts the starts at or before the position, so a start already belongs to its new page.
    // With starts 10 and 40, position 9 is on page 1, 10 on page 2 and 40 on page 3.
    return int(std::upper_bound(FPageStarts.cbegin(), FPageStarts.cend(), aPosition) - FPageStarts.cbegin())
        + 1;
}

QString TmmDocObjectNumbers::FieldText(int aPosition, const QTextFormat& aFormat) const
{
    switch (aFormat.intProperty(TmmDocXml::kFieldKindProperty)) {
    case dfkPageNumber:
        return QString::number(PageAt(aPosition));
    case dfkPageCount:
        return QString::number(PageCount());
    // Counters end here; one whose position has no number prints as "0".
    default:
        return TmmDocXml::FormatNumber(
            NumberAt(aPosition), aFormat.stringProperty(TmmDocXml::kFieldFormatProperty));
    }
}
