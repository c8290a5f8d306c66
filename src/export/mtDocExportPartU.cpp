#include "export/mtDocExportPartU.h"

#include "storage/docxml/mmDocXmlU.h"

#include <QList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <algorithm>

namespace {

struct TReplacement {
    QString Text; // empty: the object goes without a trace
    QTextCharFormat Format;
};

// Replaces every note and field object of aDoc by what aReplace gives for
// it, visited in document order (table cells included).
void ReplaceObjects(QTextDocument& aDoc,
    const std::function<TReplacement(int aPosition, const QTextCharFormat& aObject)>& aReplace)
{
    struct TObject {
        int Position;
        TReplacement With;
    };
    QList<TObject> objects;
    for (QTextBlock b = aDoc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const QTextCharFormat cf = frag.charFormat();
            if (!TmmDocXml::IsNote(cf) && !TmmDocXml::IsField(cf))
                continue;
            // Objects of one look side by side share a fragment: one each.
            for (int i = 0; i < frag.length(); ++i)
                objects.append({ frag.position() + i, aReplace(frag.position() + i, cf) });
        }
    // From the end, so that the positions before stay where they are.
    for (auto it = objects.crbegin(); it != objects.crend(); ++it) {
        QTextCursor c(&aDoc);
        c.setPosition(it->Position);
        c.setPosition(it->Position + 1, QTextCursor::KeepAnchor);
        if (it->With.Text.isEmpty())
            c.removeSelectedText();
        else
            c.insertText(it->With.Text, it->With.Format);
    }
}

// An object's look as plain text: the object and its data taken off.
QTextCharFormat TextFormatOf(const QTextCharFormat& aObject)
{
    QTextCharFormat f = aObject;
    f.setObjectType(QTextFormat::NoObject);
    for (const int p : { TmmDocXml::kNoteKindProperty, TmmDocXml::kNoteBodyProperty,
             TmmDocXml::kFieldKindProperty, TmmDocXml::kFieldNameProperty, TmmDocXml::kFieldFormatProperty })
        f.clearProperty(p);
    return f;
}

// A stretch of text and the format it gets.
struct TFormatRun {
    int Position, Length;
    QTextCharFormat Format;
};

// Gives each run of aDoc its format (after the runs were all found: setting
// a format may merge or split the fragments a walk goes by).
void SetFormats(QTextDocument& aDoc, const QList<TFormatRun>& aRuns)
{
    for (const TFormatRun& r : aRuns) {
        QTextCursor c(&aDoc);
        c.setPosition(r.Position);
        c.setPosition(r.Position + r.Length, QTextCursor::KeepAnchor);
        c.setCharFormat(r.Format);
    }
}

} // namespace

QString TmtExportNotes::MarkText(const QString& aLabel) const
{
    return FSuperscript ? aLabel : u'[' + aLabel + u']';
}

void TmtExportNotes::Flatten(QTextDocument& aPart)
{
    FPendingFootnotes.clear();
    const TmmDocObjectNumbers numbers(&aPart);
    ReplaceObjects(aPart, [&](int aPosition, const QTextCharFormat& aObject) {
        TReplacement r { QString(), TextFormatOf(aObject) };
        if (TmmDocXml::IsField(aObject)) {
            r.Text = numbers.FieldText(aPosition, aObject);
            return r;
        }
        const bool endnote = aObject.intProperty(TmmDocXml::kNoteKindProperty) == dnkEndnote;
        const QString label = endnote ? TmmDocXml::FormatNumber(++FEndnotes, QStringLiteral("i"))
                                      : QString::number(++FFootnotes);
        (endnote ? FPendingEndnotes : FPendingFootnotes)
            .append({ label, aObject.property(TmmDocXml::kNoteBodyProperty).toByteArray() });
        r.Text = MarkText(label);
        r.Format.setProperty(kMarkProperty, true);
        if (FSuperscript)
            r.Format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        return r;
    });
}

void TmtExportNotes::AppendFootnotes(QTextCursor& aCursor, const TReadBody& aRead)
{
    AppendNotes(aCursor, FPendingFootnotes, aRead);
    FPendingFootnotes.clear();
}

void TmtExportNotes::AppendEndnotes(QTextCursor& aCursor, const TReadBody& aRead)
{
    AppendNotes(aCursor, FPendingEndnotes, aRead);
    FPendingEndnotes.clear();
}

void TmtExportNotes::AppendNotes(QTextCursor& aCursor, const QList<TNote>& aNotes, const TReadBody& aRead)
{
    for (const TNote& note : aNotes) {
        aCursor.movePosition(QTextCursor::End);
        if (!aCursor.document()->isEmpty())
            aCursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        // The note's own paragraph opens with its mark on the line, so
        // that the number and the text are read as one line.
        aCursor.insertText(MarkText(note.Label) + u' ', QTextCharFormat());
        QTextDocument body;
        if (aRead && aRead(note.Body, body)) {
            // Notes do not nest: a mark inside a note's text goes; a field
            // shows its value.
            const TmmDocObjectNumbers numbers(&body);
            ReplaceObjects(body, [&](int aPosition, const QTextCharFormat& aObject) {
                return TReplacement { TmmDocXml::IsField(aObject) ? numbers.FieldText(aPosition, aObject)
                                                                  : QString(),
                    TextFormatOf(aObject) };
            });
            if (!body.isEmpty())
                aCursor.insertFragment(QTextDocumentFragment(&body));
        }
        aCursor.movePosition(QTextCursor::End);
    }
}

// ---------------------------------------------------------------- headings

namespace {

// The words of a text as the comparison of headings sees them: letters and
// digits only, case folded.
QString HeadingKey(const QString& aText)
{
    QString key;
    for (const QChar c : aText)
        if (c.isLetterOrNumber())
            key += c;
    return key.toCaseFolded();
}

// The Word outline import names a topic after the first 60 characters of
// its paragraph's text (notes, fields and pictures are no text there).
constexpr int kImportCaptionLength = 60;

QString ImportedText(const QTextBlock& aBlock)
{
    QString text = aBlock.text();
    text.remove(QChar::ObjectReplacementCharacter);
    text.remove(QChar(0x200B)); // an empty bookmark's carrier
    return text;
}

} // namespace

TmtDocOpening MmDocOpening(const QTextDocument& aPart, const QString& aCaption)
{
    const QTextBlock first = aPart.begin();
    if (!first.isValid() || first.textList() || QTextCursor(first).currentTable())
        return TmtDocOpening::Apart;
    const QString caption = HeadingKey(aCaption);
    if (caption.isEmpty())
        return TmtDocOpening::Apart;
    const QString text = ImportedText(first);
    if (HeadingKey(text) == caption)
        return TmtDocOpening::OwnHeading;
    if (HeadingKey(text.left(kImportCaptionLength)) != caption)
        return TmtDocOpening::Apart;
    return first.blockFormat().headingLevel() > 0 ? TmtDocOpening::OwnHeading : TmtDocOpening::CaptionCutFrom;
}

void MmMakeOpeningHeading(
    QTextDocument& aPart, int aLevel, const QTextBlockFormat& aBlock, const QTextCharFormat& aChar)
{
    const QTextBlock first = aPart.begin();
    QTextBlockFormat bf = aBlock;
    bf.setHeadingLevel(aLevel);
    // A page break before or after the paragraph (a Word document's, kept
    // by the outline import) stays with the heading it becomes.
    bf.setPageBreakPolicy(bf.pageBreakPolicy() | first.blockFormat().pageBreakPolicy());
    QTextCursor(first).setBlockFormat(bf);
    QTextCursor(first).setBlockCharFormat(aChar);
    QList<TFormatRun> runs;
    for (auto it = first.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid())
            continue;
        const QTextCharFormat own = frag.charFormat();
        if (own.isImageFormat())
            continue;
        QTextCharFormat f = aChar;
        if (TmmDocXml::IsNote(own) || TmmDocXml::IsField(own)) {
            // The object itself, in the heading's look.
            f = own;
            f.merge(aChar);
        } else {
            // Where a link goes and the bookmarks here are part of the text.
            if (own.isAnchor()) {
                f.setAnchor(true);
                f.setAnchorHref(own.anchorHref());
            }
            if (!own.anchorNames().isEmpty())
                f.setAnchorNames(own.anchorNames());
        }
        runs.append({ frag.position(), frag.length(), f });
    }
    SetFormats(aPart, runs);
}

void MmShiftHeadingsBelow(QTextDocument& aPart, int aTopicLevel, bool aSkipOpening)
{
    const QTextBlock from = aSkipOpening ? aPart.begin().next() : aPart.begin();
    int outermost = 0;
    for (QTextBlock b = from; b.isValid(); b = b.next()) {
        const int level = b.blockFormat().headingLevel();
        if (level > 0 && (outermost == 0 || level < outermost))
            outermost = level;
    }
    if (outermost == 0)
        return;
    for (QTextBlock b = from; b.isValid(); b = b.next()) {
        const int level = b.blockFormat().headingLevel();
        if (level <= 0)
            continue;
        QTextBlockFormat bf;
        bf.setHeadingLevel(std::min(9, std::max(1, aTopicLevel) + level - outermost + 1));
        QTextCursor(b).mergeBlockFormat(bf);
    }
}

QString MmHeadingText(const QTextBlock& aBlock)
{
    QString text;
    for (auto it = aBlock.begin(); !it.atEnd(); ++it)
        if (it.fragment().isValid()
            && !it.fragment().charFormat().boolProperty(TmtExportNotes::kMarkProperty))
            text += it.fragment().text();
    return text.simplified();
}

// ---------------------------------------------------------------- links

void MmDropScriptLinks(QTextDocument& aDoc)
{
    QList<TFormatRun> runs;
    for (QTextBlock b = aDoc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid() || !frag.charFormat().isAnchor())
                continue;
            // Browsers ignore blanks and control characters in a scheme.
            QString scheme;
            for (const QChar c : frag.charFormat().anchorHref()) {
                if (c == u':')
                    break;
                if (c.unicode() > 0x20)
                    scheme += c.toLower();
            }
            if (scheme != u"javascript" && scheme != u"vbscript" && scheme != u"data")
                continue;
            QTextCharFormat plain = frag.charFormat();
            plain.setAnchor(false);
            plain.setAnchorHref(QString());
            runs.append({ frag.position(), frag.length(), plain });
        }
    SetFormats(aDoc, runs);
}
