// The insert commands of the document editor: tables, pictures, links, lines,
// page breaks, pasting, symbols, notes, fields, bookmarks and captions.

#include "kz/KzClipboardReadU.h"
#include "panels/docedit/mtDocClipboardU.h"
#include "panels/docedit/mtDocEditorCommandsU.h"
#include "panels/docedit/mtDocImportU.h"
#include "panels/richtext/KzRichViewUtilsU.h"
#include "panels/richtext/mtDocStyleSheetU.h"
#include "platform/mtPictureReaderU.h"
#include "platform/rtf/mtRtfReader.h"
#include "platform/rtf/mtRtfUtils.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextTable>
#include <QUrl>
#include <algorithm>

namespace {

// Puts new content at the caret of the rich text editor and edits the objects already there. Most
// commands work on a copy of the editor's cursor inside an edit block, so a command undoes as one
// step, and then hand the moved cursor back to the editor. Notes, fields and pictures are single
// characters whose character format carries their data, and bookmarks are anchor names on a
// character, so finding or changing one means reading the format at a position and writing it
// back. Positions come from the current selection, so picture commands need the picture selected
// first.
constexpr int kPictureMaxWidth = 600;

// The format of one character at aPosition (a cursor's format is the one
// before it).
QTextCharFormat FormatAt(QTextDocument* aDoc, int aPosition)
{
    // Walks the runs of the paragraph that holds the position. A run covers its start but not its
    // end: one at 10 with length 5 answers for 10 to 14, and 15 belongs to the next run.
    const QTextBlock b = aDoc->findBlock(aPosition);
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.position() <= aPosition && aPosition < f.position() + f.length())
            return f.charFormat();
    }
    // No run covers the position, as on the paragraph's closing separator or in an empty
    // paragraph, so the caller gets a default format.
    return QTextCharFormat();
}

// A character format for new objects at the caret: its look, no link.
QTextCharFormat PlainAt(const QTextCursor& aCursor)
{
    // A cursor's format is that of the character before it. Right after a picture or a note it
    // still carries that object's type and index, and text inserted with it would pass for another
    // such object. Font, size and colors stay.
    QTextCharFormat f = aCursor.charFormat();
    f.clearProperty(QTextFormat::IsAnchor);
    f.clearProperty(QTextFormat::AnchorHref);
    f.clearProperty(QTextFormat::AnchorName);
    f.clearProperty(QTextFormat::ObjectType);
    f.clearProperty(QTextFormat::ObjectIndex);
    return f;
}

} // namespace

// Replaces the selection with a table and leaves the caret in its first cell. Counts below 1 are
// refused, and counts above the document format's limits are cut down to them without a message.
void TmtDocEditorCommands::InsertTable(int aRows, int aColumns)
{
    if (!Editable() || aRows < 1 || aColumns < 1)
        return;
    QTextTableFormat f;
    f.setBorder(1);
    f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    f.setBorderBrush(QColor(Qt::black));
    f.setCellPadding(4);
    f.setCellSpacing(0);
    // One line between two cells, as word processors draw it; borders of
    // single cells change only their own lines.
    f.setBorderCollapse(true);
    f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // Equal columns: without widths the layout gives the first column nearly all of it.
    const int columns = std::min(aColumns, int(TmmDocXml::kMaxTableColumns));
    // The shares add up to the full width: 4 columns get 25 percent each. They are worked out from
    // the capped count, the same one insertTable gets, so there is one constraint per column.
    f.setColumnWidthConstraints(
        QList<QTextLength>(columns, QTextLength(QTextLength::PercentageLength, 100.0 / columns)));
    QTextCursor c = FEdit->textCursor();
    c.beginEditBlock();
    c.removeSelectedText();
    // The cells start in the text format at the caret.
    const QTextCharFormat chars = PlainAt(c);
    QTextTable* t = c.insertTable(std::min(aRows, int(TmmDocXml::kMaxTableRows)), columns, f);
    // The cells are new empty paragraphs, so the format goes on the block itself; there is no text
    // yet that could hold it.
    for (int r = 0; r < t->rows(); ++r)
        for (int col = 0; col < t->columns(); ++col)
            t->cellAt(r, col).firstCursorPosition().setBlockCharFormat(chars);
    c.endEditBlock();
    FEdit->setTextCursor(t->cellAt(0, 0).firstCursorPosition());
}

// Stores the pixels as a resource of the document and inserts a character that refers to them by
// name. A null image or a read-only editor changes nothing.
void TmtDocEditorCommands::InsertPicture(const QImage& aImage)
{
    if (!Editable() || aImage.isNull())
        return;
    QTextDocument* doc = FEdit->document();
    QString name;
    // Counts on until a name is free. A name already in use, for instance by a picture that came
    // with the document, would otherwise have its pixels replaced by the new ones.
    do
        name = QStringLiteral("docimg:%1").arg(++FPictureNo);
    while (doc->resource(QTextDocument::ImageResource, QUrl(name)).isValid());
    doc->addResource(QTextDocument::ImageResource, QUrl(name), aImage);
    QTextImageFormat f;
    f.setName(name);
    // Only the shown size shrinks, in proportion, while the resource keeps its full pixels: 1200
    // by 800 is shown as 600 by 400. A narrower picture gets no size properties and shows at its
    // own size.
    if (aImage.width() > kPictureMaxWidth) {
        f.setWidth(kPictureMaxWidth);
        f.setHeight(double(aImage.height()) * kPictureMaxWidth / aImage.width());
    }
    FEdit->textCursor().insertImage(f);
}

// Three cases: an empty address removes links, a selection keeps its text and becomes the link,
// and a bare caret gets new text, which is the address itself when no text is given.
void TmtDocEditorCommands::InsertHyperlink(const QString& aUrl, const QString& aText)
{
    if (!Editable())
        return;
    QTextCursor c = FEdit->textCursor();
    const QString url = aUrl.trimmed();
    if (url.isEmpty()) {
        RemoveHyperlinks();
        return;
    }
    const QTextCharFormat link = LinkFormat(url);
    if (c.hasSelection()) {
        // Merging adds the link's properties to each run's own format, so mixed fonts and sizes
        // within the selection survive.
        ModifyCharFormats([&](QTextCharFormat& f) { f.merge(link); });
        return;
    }
    // Taken before the insertion, because afterwards the cursor's format is that of the link.
    const QTextCharFormat plain = PlainAt(c);
    QTextCharFormat f = plain;
    f.merge(link);
    c.beginEditBlock();
    c.insertText(aText.isEmpty() ? url : aText, f);
    c.endEditBlock();
    // Typing goes on after the link in plain text.
    FEdit->setTextCursor(c);
    // Must follow setTextCursor: the new cursor brings the link's format with it, which would undo
    // a plain format set earlier.
    FEdit->setCurrentCharFormat(plain);
}

// The line is a property of an empty paragraph, not a character. A plain paragraph follows it,
// where the caret ends up.
void TmtDocEditorCommands::InsertHorizontalLine()
{
    if (!Editable())
        return;
    QTextCursor c = FEdit->textCursor();
    c.beginEditBlock();
    c.removeSelectedText();
    // Both new paragraphs start from the current one's format, without its line and page break,
    // which would otherwise show up again. The object index ties a paragraph to its list, so
    // resetting it takes them out of the list.
    QTextBlockFormat plain = c.blockFormat();
    plain.clearProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
    plain.clearProperty(QTextFormat::PageBreakPolicy);
    plain.setObjectIndex(-1);
    QTextBlockFormat line = plain;
    line.setProperty(
        QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
    const QTextCharFormat chars = c.charFormat();
    // A paragraph's length counts its separator, so 1 means empty, and an empty paragraph becomes
    // the line itself. With the caret in the middle of "abcd", the first split puts "cd" in the
    // line paragraph and the second moves it on, leaving "ab", an empty line paragraph and a plain
    // "cd".
    if (c.positionInBlock() > 0 || c.block().length() > 1)
        c.insertBlock(line, chars);
    else
        c.setBlockFormat(line);
    c.insertBlock(plain, chars);
    c.endEditBlock();
    FEdit->setTextCursor(c);
}

// Outside a table the paragraph is split at the caret and the second half is told to start a page.
// The break is merged in, so the half keeps its alignment, margins and list.
void TmtDocEditorCommands::InsertPageBreak()
{
    if (!Editable())
        return;
    QTextCursor c = FEdit->textCursor();
    if (QTextTable* t = c.currentTable()) {
        // In a table the caret's row starts the new page, whole: the break
        // goes before the row (on its first paragraph), the text of the
        // cell stays as it is.
        QTextCursor first = t->cellAt(t->cellAt(c).row(), 0).firstCursorPosition();
        QTextBlockFormat f;
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        first.mergeBlockFormat(f);
        return;
    }
    c.beginEditBlock();
    c.removeSelectedText();
    c.insertBlock();
    QTextBlockFormat f;
    f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    c.mergeBlockFormat(f);
    c.endEditBlock();
    FEdit->setTextCursor(c);
}

void TmtDocEditorCommands::RemovePageBreak()
{
    // Merging a block format can only add or overwrite properties, so the break is removed from a
    // full copy, which is then set. Paragraphs without a break are left untouched.
    const auto clear = [](QTextCursor& c) {
        QTextBlockFormat f = c.blockFormat();
        if (!f.hasProperty(QTextFormat::PageBreakPolicy))
            return;
        f.clearProperty(QTextFormat::PageBreakPolicy);
        c.setBlockFormat(f);
    };
    ForEachBlock([&](QTextCursor& c) {
        clear(c);
        // In a table, the break before the paragraph's row, wherever in the row it is kept.
        if (QTextTable* t = c.currentTable()) {
            const int row = t->cellAt(c).row();
            for (int col = 0; col < t->columns(); ++col) {
                const QTextTableCell cell = t->cellAt(row, col);
                // The walk over a cell also stops at nested frames, for which currentBlock is
                // invalid; those are passed over.
                for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it)
                    if (it.currentBlock().isValid()) {
                        QTextCursor b(it.currentBlock());
                        clear(b);
                    }
            }
        }
    });
}

// Takes only the text from the clipboard. A clipboard that does not answer is reported to the
// user, and nothing is pasted.
void TmtDocEditorCommands::PasteAsText()
{
    const TKzClipboardSnapshot clip = KzClipboardForPaste(kcwText);
    if (!clip.Answered) {
        MtDocClipboardDidNotAnswer();
        return;
    }
    PasteAs(clip.Data, QStringLiteral("text/plain"));
}

// Pastes one chosen form of the data. A picture is inserted directly; the other forms go alone
// into a fresh data object handed to the host's paste. False means that the editor is read-only,
// that there is nothing usable or that no paste handler is set.
bool TmtDocEditorCommands::PasteAs(const QMimeData* aData, const QString& aFormat)
{
    if (!Editable() || !aData)
        return false;
    if (aFormat == QLatin1String("image") && MtClipboardHasPicture(*aData)) {
        // Read within the pictures' bounds before a decoder sees it.
        QImage image = TmtPictureReader::FromMimeData(
            *aData, TmmDocXml::kMaxPictureSide, MtDocImportLimits().MaxPicturePixels);
        // Picture bytes that do not decode show as the placeholder picture.
        if (image.isNull())
            image = MtRtfPlaceholderPicture();
        InsertPicture(image);
        return true;
    }
    // The chosen format alone, pasted as Ctrl+V pastes it: within the
    // editor's limits, read off the window's thread.
    QMimeData one;
    // HTML or a picture that was asked for but is absent falls through to the plain text, if there
    // is any. Missing RTF does not: the data stays empty and the call returns false.
    if (aFormat == QLatin1String("text/html") && aData->hasHtml()) {
        one.setHtml(aData->html());
    } else if (aFormat == QLatin1String("text/rtf")) {
        // RTF goes by two names. The first one present is taken and passed on as text/rtf, so the
        // host has one name to look for.
        for (const QString& mime : { QStringLiteral("text/rtf"), QStringLiteral("application/rtf") })
            if (aData->hasFormat(mime)) {
                one.setData(QStringLiteral("text/rtf"), aData->data(mime));
                break;
            }
    } else if (aData->hasText()) {
        one.setText(aData->text());
    }
    if (one.formats().isEmpty() || !FHost.Paste)
        return false;
    // The data object lives on this stack frame, so the pointer is valid only until the call
    // returns.
    FHost.Paste(&one);
    return true;
}

void TmtDocEditorCommands::InsertSymbol(const QString& aText)
{
    if (!Editable() || aText.isEmpty())
        return;
    QTextCursor c = FEdit->textCursor();
    // insertText replaces a selection, so none has to be removed first.
    c.insertText(aText, PlainAt(c));
    FEdit->setTextCursor(c);
}

// ------------------------------------------------------------------ notes and fields

void TmtDocEditorCommands::InsertObject(const std::function<QTextCharFormat(const QTextCharFormat&)>& aFormat)
{
    if (!Editable())
        return;
    QTextCursor c = FEdit->textCursor();
    c.beginEditBlock();
    c.removeSelectedText();
    c.insertText(QString(QChar::ObjectReplacementCharacter), aFormat(PlainAt(c)));
    c.endEditBlock();
    FEdit->setTextCursor(c);
}

// Any kind other than an endnote is stored as a footnote.
void TmtDocEditorCommands::InsertNote(int aKind, const QByteArray& aBody)
{
    InsertObject([&](const QTextCharFormat& aBase) {
        return TmmDocXml::NoteFormat(aKind == dnkEndnote ? dnkEndnote : dnkFootnote, aBody, aBase);
    });
}

// Returns the position of the note's character, or -1. A selection counts only if it is exactly
// that one character; without one, the character just before the caret is tested, so a caret at 8
// looks at 7.
int TmtDocEditorCommands::NoteAtCaret() const
{
    const QTextCursor c = FEdit->textCursor();
    QTextDocument* doc = FEdit->document();
    int pos = -1;
    if (c.hasSelection() && c.selectionEnd() - c.selectionStart() == 1)
        pos = c.selectionStart();
    else if (!c.hasSelection() && c.position() > 0)
        pos = c.position() - 1;
    if (pos < 0 || doc->characterAt(pos) != QChar::ObjectReplacementCharacter)
        return -1;
    return TmmDocXml::IsNote(FormatAt(doc, pos)) ? pos : -1;
}

// Expects the position of a note's character, as NoteAtCaret returns it. An unchanged body stops
// here, so that no empty change lands in the undo history.
void TmtDocEditorCommands::SetNoteBody(int aPosition, const QByteArray& aBody)
{
    QTextDocument* doc = FEdit->document();
    QTextCharFormat f = FormatAt(doc, aPosition);
    if (!Editable() || !TmmDocXml::IsNote(f)
        || f.property(TmmDocXml::kNoteBodyProperty).toByteArray() == aBody)
        return;
    // The copy holds the note's whole format, so setting it in place of the old one changes the
    // body alone.
    f.setProperty(TmmDocXml::kNoteBodyProperty, aBody);
    QTextCursor c(doc);
    c.setPosition(aPosition);
    c.setPosition(aPosition + 1, QTextCursor::KeepAnchor);
    c.setCharFormat(f);
}

// A kind outside 0 to 2 is pulled to the nearer end before the cast, so 7 becomes 2. The name is
// trimmed first and then cut to 64 characters.
void TmtDocEditorCommands::InsertField(int aKind, const QString& aName, const QString& aNumberFormat)
{
    InsertObject([&](const QTextCharFormat& aBase) {
        return TmmDocXml::FieldFormat(
            TmmDocFieldKind(std::clamp(aKind, 0, 2)), aName.trimmed().left(64), aNumberFormat, aBase);
    });
}

// ------------------------------------------------------------------ bookmarks

bool TmtDocEditorCommands::InsertBookmark(const QString& aName)
{
    // The names Word takes: a letter first, then letters, digits and "_".
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,39}$"));
    if (!Editable() || !valid.match(aName).hasMatch())
        return false;
    QTextDocument* doc = FEdit->document();
    QTextCursor c = FEdit->textCursor();
    // This outer edit block joins the removal of the old mark, a possible inserted character and
    // the new mark into one undo step.
    QTextCursor edit(doc);
    edit.beginEditBlock();
    DeleteBookmark(aName); // a name marks one place
    int pos = c.selectionStart();
    if (!c.hasSelection()) {
        if (c.block().length() <= 1) {
            // An empty paragraph: a zero-width character carries the mark.
            QTextCursor ins(doc);
            ins.setPosition(pos);
            ins.insertText(QString(QChar(0x200B)), PlainAt(c));
        } else if (c.atBlockEnd()) {
            // The caret stands on the paragraph's separator, which no run covers, so the last
            // character takes the mark: with the caret at 12, that is character 11.
            pos = c.position() - 1;
        }
    }
    // Read only now, after the old mark is gone and a zero-width character may have been added.
    // Names of other bookmarks on the character are kept.
    QTextCharFormat f = FormatAt(doc, pos);
    QStringList names = f.anchorNames();
    names.append(aName);
    f.setAnchorNames(names);
    QTextCursor mark(doc);
    mark.setPosition(pos);
    mark.setPosition(pos + 1, QTextCursor::KeepAnchor);
    mark.setCharFormat(f);
    edit.endEditBlock();
    return true;
}

void TmtDocEditorCommands::DeleteBookmark(const QString& aName)
{
    if (!Editable())
        return;
    QTextDocument* doc = FEdit->document();
    // The places are collected before anything changes, because a format change can split or join
    // the runs being walked. Formatting moves no text, so the stored positions stay right.
    QList<QPair<int, int>> places;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(aName))
                places.append({ it.fragment().position(), it.fragment().length() });
    if (places.isEmpty())
        return;
    QTextCursor edit(doc);
    edit.beginEditBlock();
    for (const auto& [pos, len] : places) {
        // A run has one format throughout, so the one at its start stands for its whole length.
        QTextCharFormat f = FormatAt(doc, pos);
        QStringList names = f.anchorNames();
        names.removeAll(aName);
        if (names.isEmpty())
            f.clearProperty(QTextFormat::AnchorName);
        else
            f.setAnchorNames(names);
        QTextCursor c(doc);
        c.setPosition(pos);
        c.setPosition(pos + len, QTextCursor::KeepAnchor);
        c.setCharFormat(f);
    }
    edit.endEditBlock();
}

// Lists bookmarks in document order. A name found on several runs is reported once, at its first
// position.
QList<QPair<QString, int>> TmtDocEditorCommands::Bookmarks() const
{
    QList<QPair<QString, int>> out;
    QSet<QString> seen;
    const QTextDocument* doc = FEdit->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
            for (const QString& n : it.fragment().charFormat().anchorNames())
                if (!seen.contains(n)) {
                    seen.insert(n);
                    out.append({ n, it.fragment().position() });
                }
    return out;
}

// ------------------------------------------------------------------ objects

int TmtDocEditorCommands::SelectedPicture() const
{
    const QTextCursor c = FEdit->textCursor();
    if (!c.hasSelection() || c.selectionEnd() - c.selectionStart() != 1)
        return -1;
    return FormatAt(FEdit->document(), c.selectionStart()).isImageFormat() ? c.selectionStart() : -1;
}

// A size of zero or less drops the property, which leaves that side to the picture's own
// dimensions; a larger one is capped at the longest side the document format allows.
void TmtDocEditorCommands::SetPictureProperties(double aWidth, double aHeight)
{
    const int pos = SelectedPicture();
    if (!Editable() || pos < 0)
        return;
    QTextImageFormat f = FormatAt(FEdit->document(), pos).toImageFormat();
    if (aWidth > 0)
        f.setWidth(std::min(aWidth, double(TmmDocXml::kMaxPictureSide)));
    else
        f.clearProperty(QTextFormat::ImageWidth);
    if (aHeight > 0)
        f.setHeight(std::min(aHeight, double(TmmDocXml::kMaxPictureSide)));
    else
        f.clearProperty(QTextFormat::ImageHeight);
    QTextCursor c(FEdit->document());
    c.setPosition(pos);
    c.setPosition(pos + 1, QTextCursor::KeepAnchor);
    c.setCharFormat(f);
}

void TmtDocEditorCommands::SetPicturePosition(int aPosition, int aVAlign)
{
    const int pos = SelectedPicture();
    if (!Editable() || pos < 0)
        return;
    QTextDocument* doc = FEdit->document();
    const QTextCharFormat old = FormatAt(doc, pos);
    QTextImageFormat f = old.toImageFormat();
    // A floating picture's format points to the frame object that placed it. The link is dropped
    // so that the reinserted picture does not stay tied to the old frame.
    f.setObjectIndex(-1);
    f.clearProperty(QTextFormat::ObjectIndex);
    if (aVAlign == QTextCharFormat::AlignNormal)
        f.clearProperty(QTextFormat::TextVerticalAlignment);
    else
        f.setVerticalAlignment(QTextCharFormat::VerticalAlignment(aVAlign));
    QTextCursor c(doc);
    c.beginEditBlock();
    c.setPosition(pos);
    c.setPosition(pos + 1, QTextCursor::KeepAnchor);
    // Floating needs a frame object, which insertImage creates, so changing the format in place
    // would not be enough. The picture is taken out and put back; a position other than left or
    // right puts it in the line of text.
    c.removeSelectedText();
    if (aPosition == QTextFrameFormat::FloatLeft || aPosition == QTextFrameFormat::FloatRight)
        c.insertImage(f, QTextFrameFormat::Position(aPosition));
    else
        c.insertImage(f);
    c.endEditBlock();
    // One character replaced one character, so the picture is at the same position. Selecting it
    // again lets the next picture command find it.
    QTextCursor sel(doc);
    sel.setPosition(pos);
    sel.setPosition(pos + 1, QTextCursor::KeepAnchor);
    FEdit->setTextCursor(sel);
}

// Captions the selected picture or, failing that, the table around the caret; with neither,
// nothing happens. An empty paragraph is made beside the object first, then formatted and filled.
void TmtDocEditorCommands::InsertCaption(const QString& aLabel, const QString& aText, bool aAbove)
{
    if (!Editable())
        return;
    QTextDocument* doc = FEdit->document();
    const int picture = SelectedPicture();
    QTextTable* table = picture < 0 ? FEdit->textCursor().currentTable() : nullptr;
    if (picture < 0 && !table)
        return;
    QTextCursor c(doc);
    c.beginEditBlock();
    if (picture >= 0) {
        // Above, the split leaves the empty paragraph before the picture's own, so the cursor
        // steps back into it. Below, the cursor is already in the new one.
        c.setPosition(picture);
        c.movePosition(aAbove ? QTextCursor::StartOfBlock : QTextCursor::EndOfBlock);
        c.insertBlock();
        if (aAbove)
            c.movePosition(QTextCursor::PreviousBlock);
    } else if (aAbove) {
        // The paragraph Qt keeps in front of a table: a new one at its end.
        c.setPosition(table->firstPosition() - 1);
        // An empty paragraph in front of the table is used as it is; one with text gets a new
        // paragraph after it.
        if (c.block().length() > 1)
            c.insertBlock();
    } else {
        // This is the start of the paragraph after the table. The split pushes its text down, and
        // the cursor goes back to the empty paragraph between.
        c.setPosition(table->lastPosition() + 1);
        c.insertBlock();
        c.movePosition(QTextCursor::PreviousBlock);
    }
    // The "caption" template of the sheet when it has one.
    QTextBlockFormat bf;
    QTextCharFormat cf;
    if (FSheet) {
        if (const TmtDocStyleTemplate* t
            = KzRichViewUtils::FindStyleTemplateByKind(*FSheet, rvstkCaption, 0)) {
            // Copied, so that the template's values hold whatever the next calls do to the sheet.
            const TmtDocStyleTemplate tmpl = *t;
            const int textNo = KzRichViewUtils::GetTextStyleNoForStyleTemplate(
                *FSheet, tmpl, nullptr, TmtStylePropMask(), clBlack, QString());
            const int paraNo
                = KzRichViewUtils::GetParaStyleNoForStyleTemplate(*FSheet, tmpl, rvaLeft, TmtStylePropMask());
            cf = FSheet->TextStyleOrDefault(textNo).ToCharFormat();
            cf.setProperty(TmmDocXml::kTextStyleNoProperty, textNo);
            FSheet->ParaStyleOrDefault(paraNo).ApplyToBlockFormat(bf);
            bf.setProperty(TmmDocXml::kParaStyleNoProperty, paraNo);
        }
    }
    // The style number is set only when a template was found, so its absence calls for the
    // fallback look, bold italic.
    if (!cf.hasProperty(TmmDocXml::kTextStyleNoProperty)) {
        cf.setFontItalic(true);
        cf.setFontWeight(QFont::Bold);
    }
    // Replaces the format inherited from the neighboring paragraph, so the caption does not take
    // over its list, alignment or page break.
    c.setBlockFormat(bf);
    c.setBlockCharFormat(cf);
    const QString label = aLabel.trimmed().isEmpty() ? QStringLiteral("Figure") : aLabel.trimmed().left(64);
    c.insertText(label + QLatin1Char(' '), cf);
    // The number is a sequence field named after the label, so "Figure" and "Table" captions carry
    // different sequence names. With the text " A map " the caption reads "Figure", the number, "A
    // map", one space apart.
    c.insertText(QString(QChar::ObjectReplacementCharacter),
        TmmDocXml::FieldFormat(dfkSequence, label, QStringLiteral("1"), cf));
    if (!aText.trimmed().isEmpty())
        c.insertText(QLatin1Char(' ') + aText.trimmed(), cf);
    c.endEditBlock();
    FEdit->setTextCursor(c);
}
