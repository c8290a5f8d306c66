/*
 * Turns a QTextDocument into a Word .docx package, in two steps that must run in this order. Build
 * walks the document frame by frame, table by table and block by block and streams the body XML
 * into memory; on the way it collects what other parts of the package need: relationships, PNG
 * pictures and the texts of footnotes and endnotes. Commit then writes these collections, together
 * with a fixed style sheet and fixed list definitions, into a zip file. The parts refer to one
 * another by ids, style names and file names made up in separate methods, so a change to one side
 * has to be made on the other as well. A note's text goes through a second builder of the same
 * class, which yields one XML element and no package.
 */
#include "export/mtDocxWriterU.h"

#include "export/mtImageExportersU.h"
#include "storage/docxml/mmDocXmlU.h"
#include "storage/mmZipArchiveU.h"
#include "storage/mmZipDeflateU.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <QXmlStreamWriter>
#include <cmath>
#include <memory>

namespace {

// The stream writer finds a prefix by comparing namespace strings, so elements and attributes
// written with W or R get the "w" or "r" declared for them; a string that differs in one character
// would get a prefix made up on the spot.
const QString W = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString R = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString kRelsNs = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
// Ends in a slash because DocumentRels appends the short type to it: "image" becomes
// ".../relationships/image".
const QString kRelBase
    = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");

// The text width of the page the document is set on (A4, 1-inch margins), twips.
constexpr double kTextWidthTwips = 11906 - 2 * 1440;

// Document pixels (96 per inch) to EMU (914400 per inch).
qint64 PxToEmu(double aPx) { return qint64(std::llround(aPx * 9525.0)); }

// Holds the state of one document, or of one note, while it is written. An instance is meant for a
// single pass: the buffer, the ids and the collected parts keep growing and are not reset.
class TDocxBuilder {
public:
    // The document is kept by reference and has to outlive the builder. FX writes straight into
    // FBody through the pointer given here, so FBody is complete as soon as the last element has
    // been closed.
    explicit TDocxBuilder(const QTextDocument& aDoc)
        : FDoc(aDoc)
        , FX(&FBody)
    {
    }

    // ---- notes, fields and merged cells

    // The text of a note as one <w:footnote> or <w:endnote> element (with its
    // namespace declared on it), its first paragraph opening with the note's
    // mark. Pictures and external links of a note's text are left out: they
    // would need relationships of the notes' part.
    static QByteArray NoteElement(const QTextDocument& aBody, bool aEndnote, int aId)
    {
        // A builder of its own gives the note a separate buffer and stream, so the paragraph of
        // the main text that is still open is not disturbed. Its relationships, media and bookmark
        // counter vanish with it, and FInNote keeps the writing methods from adding pictures or
        // outside links that would depend on them.
        TDocxBuilder b(aBody);
        b.FInNote = true;
        b.FNoteMark = aEndnote ? QStringLiteral("endnoteRef") : QStringLiteral("footnoteRef");
        b.FX.setAutoFormatting(false);
        // Declared before the first element is opened, so it lands on the note's element. No XML
        // declaration is written, because AddNoteParts puts these bytes into the middle of a
        // larger part.
        b.FX.writeNamespace(W, QStringLiteral("w"));
        b.FX.writeStartElement(W, aEndnote ? QStringLiteral("endnote") : QStringLiteral("footnote"));
        b.FX.writeAttribute(W, QStringLiteral("id"), QString::number(aId));
        // The first paragraph written calls WriteNoteMark, which clears FNoteMark. A mark that is
        // still set afterwards therefore tells that no paragraph came out of the frame.
        b.WriteFrame(aBody.rootFrame());
        if (!b.FNoteMark.isEmpty()) {
            // An empty note: a paragraph for its mark.
            b.FX.writeStartElement(W, QStringLiteral("p"));
            b.WriteNoteMark();
            b.FX.writeEndElement();
        }
        b.FX.writeEndElement();
        return b.FBody;
    }

    // The mark a note's text starts with, once.
    void WriteNoteMark()
    {
        // Empty in the builder of the main document, so the call in WriteBlock does nothing there.
        if (FNoteMark.isEmpty())
            return;
        FX.writeStartElement(W, QStringLiteral("r"));
        FX.writeStartElement(W, QStringLiteral("rPr"));
        FX.writeEmptyElement(W, QStringLiteral("vertAlign"));
        FX.writeAttribute(W, QStringLiteral("val"), QStringLiteral("superscript"));
        FX.writeEndElement();
        FX.writeEmptyElement(W, FNoteMark);
        FX.writeEndElement();
        // Clearing it is what limits the mark to the first paragraph of the note.
        FNoteMark.clear();
    }

    // A note's mark or a field; false for any other fragment.
    bool WriteDocObject(const QTextFragment& aFrag)
    {
        // Qt joins neighbouring characters of equal format into one fragment, so two equal fields
        // side by side arrive together. The loop writes one object per character: a fragment at
        // position 40 with length 2 gives the fields at 40 and 41, each with the value belonging
        // to its own position.
        const QTextCharFormat cf = aFrag.charFormat();
        if (!TmmDocXml::IsNote(cf) && !TmmDocXml::IsField(cf))
            return false;
        for (int i = 0; i < aFrag.length(); ++i) {
            if (TmmDocXml::IsNote(cf))
                WriteNoteReference(cf);
            else
                WriteField(cf, aFrag.position() + i);
        }
        // Also true for a note reference that was skipped inside another note; otherwise
        // WriteFragment would go on and write the placeholder character as a run.
        return true;
    }

    // Does two things under one id: stores the note's element for AddNoteParts and writes the
    // superscript reference to it into the current paragraph.
    void WriteNoteReference(const QTextCharFormat& aFormat)
    {
        if (FInNote)
            return; // notes do not nest
        const bool endnote = aFormat.intProperty(TmmDocXml::kNoteKindProperty) == dnkEndnote;
        // Footnotes and endnotes are numbered apart, since they end up in separate parts: the
        // first footnote and the first endnote both get id 2. The id is taken from the list's size
        // before the note is appended.
        QList<QByteArray>& notes = endnote ? FEndnotes : FFootnotes;
        // Ids 0 and 1 are the separators every notes part starts with.
        const int id = int(notes.size()) + 2;
        // The note's text is stored as serialized document XML in a property of the character
        // format. It is read into a temporary document that has to live only until NoteElement
        // returns, as that hands back finished bytes.
        QTextDocument body;
        TmmDocXml::Read(aFormat.property(TmmDocXml::kNoteBodyProperty).toByteArray(), &body);
        notes.append(NoteElement(body, endnote, id));
        FX.writeStartElement(W, QStringLiteral("r"));
        FX.writeStartElement(W, QStringLiteral("rPr"));
        FX.writeEmptyElement(W, QStringLiteral("vertAlign"));
        FX.writeAttribute(W, QStringLiteral("val"), QStringLiteral("superscript"));
        FX.writeEndElement();
        FX.writeEmptyElement(
            W, endnote ? QStringLiteral("endnoteReference") : QStringLiteral("footnoteReference"));
        FX.writeAttribute(W, QStringLiteral("id"), QString::number(id));
        FX.writeEndElement();
    }

    // A field as a simple field with its value now as the shown result.
    void WriteField(const QTextCharFormat& aFormat, int aPosition)
    {
        // Made at the first field and kept for the later ones, so a document without fields does
        // not pay for it. It works on the builder's own document, which for a note is the note's
        // text.
        if (!FNumbers)
            FNumbers = std::make_unique<TmmDocObjectNumbers>(&FDoc);
        QString instr;
        // Page number and page count map to Word's PAGE and NUMPAGES; any other kind is written as
        // a named counter, a SEQ field.
        switch (aFormat.intProperty(TmmDocXml::kFieldKindProperty)) {
        case dfkPageNumber:
            instr = QStringLiteral(" PAGE ");
            break;
        case dfkPageCount:
            instr = QStringLiteral(" NUMPAGES ");
            break;
        default: {
            // The counter's name is one word of the field's instruction: only
            // letters, digits and '_' (a blank as '_'), so a name from a file
            // cannot add switches or quotes to it.
            QString name;
            // simplified() trims the name and folds runs of white space into one blank before the
            // filter. "My  fig. 1" thus becomes "My_fig_1", and a name made of nothing but
            // punctuation becomes empty and falls back to "Figure" below.
            for (const QChar c : aFormat.stringProperty(TmmDocXml::kFieldNameProperty).simplified())
                if (c.isLetterOrNumber() || c == u'_')
                    name += c;
                else if (c == u' ')
                    name += u'_';
            const QString fmt = aFormat.stringProperty(TmmDocXml::kFieldFormatProperty);
            // In Word the letter case of the switch word decides the case of the number, hence the
            // pairs that differ in nothing else. A format outside these four gives ARABIC.
            const QString style = fmt == QLatin1String("a") ? QStringLiteral("alphabetic")
                : fmt == QLatin1String("A")                 ? QStringLiteral("ALPHABETIC")
                : fmt == QLatin1String("i")                 ? QStringLiteral("roman")
                : fmt == QLatin1String("I")                 ? QStringLiteral("ROMAN")
                                                            : QStringLiteral("ARABIC");
            // A counter "Table" with format "i" gives " SEQ Table \* roman ". The doubled
            // backslash is C++ escaping for one.
            instr = QStringLiteral(" SEQ %1 \\* %2 ")
                        .arg(name.isEmpty() ? QStringLiteral("Figure") : name, style);
            break;
        }
        }
        FX.writeStartElement(W, QStringLiteral("fldSimple"));
        FX.writeAttribute(W, QStringLiteral("instr"), instr);
        QTextCharFormat plain = aFormat;
        plain.setObjectType(QTextFormat::NoObject);
        // The run inside the field is the text Word shows until it recalculates the field itself,
        // so a counter reads right as soon as the file is opened.
        WriteRun(plain, FNumbers->FieldText(aPosition, aFormat));
        FX.writeEndElement();
    }

    // A grid place covered by a cell that starts in a column before it (in
    // the same or an earlier row): that cell's w:gridSpan stands for it.
    static bool CoveredFromTheLeft(const QTextTableCell& aCell, int aCol) { return aCell.column() < aCol; }

    // The properties of a cell with spans: w:gridSpan for columns, w:vMerge
    // for rows ("restart" where the merged cell starts, continued below).
    void WriteCellSpan(const QTextTableCell& aCell, int aRow)
    {
        // For a place inside a merged cell Qt hands out the merged cell itself, with the row and
        // column where it starts. A cell of 2 by 2 at row 0, column 0 gets gridSpan 2 with vMerge
        // "restart" in row 0, and gridSpan 2 with a bare vMerge, meaning "continue", in row 1.
        const bool starts = aCell.row() == aRow;
        if (aCell.columnSpan() <= 1 && aCell.rowSpan() <= 1)
            return;
        FX.writeStartElement(W, QStringLiteral("tcPr"));
        // gridSpan has to stand before vMerge, as the schema fixes the order of the children of
        // tcPr. It is repeated in the continued rows, or these would come out with too few
        // columns.
        if (aCell.columnSpan() > 1) {
            FX.writeEmptyElement(W, QStringLiteral("gridSpan"));
            FX.writeAttribute(W, QStringLiteral("val"), QString::number(aCell.columnSpan()));
        }
        if (aCell.rowSpan() > 1) {
            FX.writeEmptyElement(W, QStringLiteral("vMerge"));
            if (starts)
                FX.writeAttribute(W, QStringLiteral("val"), QStringLiteral("restart"));
        }
        FX.writeEndElement();
    }

    // The notes' parts, their relationships and content types (nothing
    // without notes).
    void AddNoteParts(TmmZipWriter& aZip, QByteArray& aContentTypes)
    {
        // One table drives both kinds of notes. Root serves as the root element, the file name and
        // the relationship type at once, so these three cannot drift apart.
        const struct {
            const QList<QByteArray>* Notes;
            const char* Root;
            const char* Element;
        } parts[] = { { &FFootnotes, "footnotes", "footnote" }, { &FEndnotes, "endnotes", "endnote" } };
        for (const auto& part : parts) {
            if (part.Notes->isEmpty())
                continue;
            const QByteArray root(part.Root);
            const QByteArray element(part.Element);
            QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:" + root
                + " xmlns:w=\"" + W.toUtf8() + "\">";
            // Takes id 0, and the continuation separator below takes id 1. WriteNoteReference
            // counts on this when it starts at 2.
            xml += "<w:" + element
                + " w:type=\"separator\" w:id=\"0\"><w:p><w:r><w:separator/></w:r></w:p></w:" + element + ">";
            xml += "<w:" + element
                + " w:type=\"continuationSeparator\" "
                  "w:id=\"1\"><w:p><w:r><w:continuationSeparator/></w:r></w:p></w:"
                + element + ">";
            for (const QByteArray& note : *part.Notes)
                xml += note;
            xml += "</w:" + root + ">";
            aZip.AddEntry(QStringLiteral("word/") + QLatin1String(part.Root) + QStringLiteral(".xml"), xml);
            // The target is relative to the folder of document.xml, so "footnotes.xml" means
            // "word/footnotes.xml". This adds to FRels, which is why Commit calls this method
            // before it writes the relationships.
            AddRel(QLatin1String(part.Root), QLatin1String(part.Root) + QStringLiteral(".xml"), false);
            // The new entry ends in "</Types>" itself, so replacing the closing tag puts the entry
            // in front of it and leaves a closing tag for the second kind of notes to find.
            const QByteArray type = "<Override PartName=\"/word/" + root
                + ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml."
                + root + "+xml\"/></Types>";
            aContentTypes.replace("</Types>", type);
        }
    }

    // Writes the main document part into FBody and fills the lists that Commit reads. Nothing goes
    // to disk here.
    void Build()
    {
        FX.setAutoFormatting(false);
        FX.writeStartDocument(QStringLiteral("1.0"), true);
        // Namespaces declared before the first start element all land on the root, so the many
        // elements below carry short prefixes and no declarations of their own.
        FX.writeNamespace(W, QStringLiteral("w"));
        FX.writeNamespace(R, QStringLiteral("r"));
        // This and the two drawing namespaces after it serve WriteImage, which repeats the same
        // strings; they have to stay equal for the declared prefixes to be used.
        FX.writeNamespace(
            QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"),
            QStringLiteral("wp"));
        FX.writeNamespace(
            QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main"), QStringLiteral("a"));
        FX.writeNamespace(QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/picture"),
            QStringLiteral("pic"));
        FX.writeStartElement(W, QStringLiteral("document"));
        FX.writeStartElement(W, QStringLiteral("body"));
        WriteFrame(FDoc.rootFrame());
        // Word wants a paragraph after a final table and a section at the end.
        FX.writeEmptyElement(W, QStringLiteral("p"));
        // A4 in twips (1440 per inch) with margins of one inch. kTextWidthTwips assumes the same
        // page, 11906 - 2 * 1440 = 9026, so a change of size or margin has to be made in both
        // places for table widths to fit.
        FX.writeStartElement(W, QStringLiteral("sectPr"));
        FX.writeEmptyElement(W, QStringLiteral("pgSz"));
        FX.writeAttribute(W, QStringLiteral("w"), QStringLiteral("11906"));
        FX.writeAttribute(W, QStringLiteral("h"), QStringLiteral("16838"));
        FX.writeEmptyElement(W, QStringLiteral("pgMar"));
        for (const char* side : { "top", "right", "bottom", "left" })
            FX.writeAttribute(W, QString::fromLatin1(side), QStringLiteral("1440"));
        FX.writeEndElement(); // sectPr
        FX.writeEndElement(); // body
        FX.writeEndElement(); // document
        FX.writeEndDocument();
    }

    // Expects Build to have run: the body, the relationships, the media and the notes are taken as
    // they stand then.
    void Commit(const QString& aFileName)
    {
        TmmZipWriter zip;
        zip.SetCompressionLevel(6);
        QByteArray contentTypes = ContentTypes();
        // Comes before the content types and the relationships are written, because a document
        // with notes adds entries to both.
        AddNoteParts(zip, contentTypes);
        zip.AddEntry(QStringLiteral("[Content_Types].xml"), contentTypes);
        zip.AddEntry(QStringLiteral("_rels/.rels"),
            QByteArrayLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                "2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
                "</Relationships>"));
        zip.AddEntry(QStringLiteral("word/document.xml"), FBody);
        zip.AddEntry(QStringLiteral("word/styles.xml"), Styles());
        zip.AddEntry(QStringLiteral("word/numbering.xml"), Numbering());
        // Written after the last call that can add a relationship; one added later would leave an
        // id in the body that leads nowhere.
        zip.AddEntry(QStringLiteral("word/_rels/document.xml.rels"), DocumentRels());
        // A PNG is deflated already: stored as it is rather than deflated again.
        for (int i = 0; i < FMedia.size(); ++i)
            zip.AddPackedEntry(
                QStringLiteral("word/media/image%1.png").arg(i + 1), MmDeflate(FMedia[i], 0, false));
        zip.Commit(aFileName);
    }

private:
    // One relationship of document.xml. Type is the short name that goes behind kRelBase; Target
    // is a path relative to "word/", or a full address when External is set.
    struct TRel {
        QString Id, Type, Target;
        bool External = false;
    };

    // Walks a frame in reading order. A child frame that is not a table has no counterpart in the
    // output: its blocks are written in place, as if they stood directly in the parent.
    void WriteFrame(QTextFrame* aFrame)
    {
        for (auto it = aFrame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child))
                    WriteTable(table);
                else
                    WriteFrame(child);
            } else if (it.currentBlock().isValid())
                WriteBlock(it.currentBlock());
        }
    }

    // Writes the grid row by row, one tc per place that is not covered from the left. Borders are
    // the same for any table, and the widths come from WriteTableGrid.
    void WriteTable(QTextTable* aTable)
    {
        FX.writeStartElement(W, QStringLiteral("tbl"));
        FX.writeStartElement(W, QStringLiteral("tblPr"));
        // Width 0 of type "auto" leaves the overall width to Word, which works it out from the
        // grid and the contents.
        FX.writeEmptyElement(W, QStringLiteral("tblW"));
        FX.writeAttribute(W, QStringLiteral("w"), QStringLiteral("0"));
        FX.writeAttribute(W, QStringLiteral("type"), QStringLiteral("auto"));
        FX.writeStartElement(W, QStringLiteral("tblBorders"));
        for (const char* side : { "top", "left", "bottom", "right", "insideH", "insideV" }) {
            FX.writeEmptyElement(W, QString::fromLatin1(side));
            FX.writeAttribute(W, QStringLiteral("val"), QStringLiteral("single"));
            // Border sizes count eighths of a point, so 4 is a line of half a point.
            FX.writeAttribute(W, QStringLiteral("sz"), QStringLiteral("4"));
        }
        FX.writeEndElement(); // tblBorders
        FX.writeEndElement(); // tblPr
        WriteTableGrid(aTable);
        for (int r = 0; r < aTable->rows(); ++r) {
            FX.writeStartElement(W, QStringLiteral("tr"));
            for (int col = 0; col < aTable->columns(); ++col) {
                // Gives the merged cell for every place it covers, so the same cell comes back
                // several times. With a cell over columns 0 and 1, column 0 writes it and column 1
                // is skipped; a place covered from above is still written, as the continued part
                // of the merge.
                const QTextTableCell cell = aTable->cellAt(r, col);
                if (CoveredFromTheLeft(cell, col))
                    continue;
                FX.writeStartElement(W, QStringLiteral("tc"));
                WriteCellSpan(cell, r);
                // A cell covered by a span still needs its paragraph; its text is in the spanning cell.
                const bool wrote = cell.row() == r && cell.column() == col && WriteFlattened(cell.begin());
                // Word demands at least one paragraph in a cell and treats the file as damaged
                // without it. The text itself is written in the one place where row and column
                // match the start of the cell, so it does not appear twice.
                if (!wrote)
                    FX.writeEmptyElement(W, QStringLiteral("p"));
                FX.writeEndElement(); // tc
            }
            FX.writeEndElement(); // tr
        }
        FX.writeEndElement(); // tbl
    }

    // The paragraphs from aIt to the end of its frame; a table nested in a
    // cell (and any other frame) is flattened into them, its cells'
    // paragraphs one after the other as they read, row by row. True when
    // any paragraph was written.
    bool WriteFlattened(QTextFrame::iterator aIt)
    {
        bool wrote = false;
        for (; !aIt.atEnd(); ++aIt) {
            if (QTextFrame* inner = aIt.currentFrame()) {
                // The recursive call stands to the left of "||" on purpose: the other way round, a
                // nested table would be skipped once a paragraph had been written before it.
                wrote = WriteFlattened(inner->begin()) || wrote;
            } else if (aIt.currentBlock().isValid()) {
                WriteBlock(aIt.currentBlock());
                wrote = true;
            }
        }
        return wrote;
    }

    // The table's grid, which a Word table must have: one column width
    // (twips) per column, from the table's own widths where it has them,
    // the rest sharing what is left of the page's text width.
    void WriteTableGrid(QTextTable* aTable)
    {
        // At least one column, so the grid is not left empty and the width list has an entry.
        const int cols = std::max(1, aTable->columns());
        const QList<QTextLength> constraints = aTable->format().columnWidthConstraints();
        QList<double> widths(cols, 0.0);
        double fixed = 0;
        int open = 0;
        for (int c = 0; c < cols; ++c) {
            // A table may have fewer constraints than columns; a default length is of variable
            // type, so such a column counts as open.
            const QTextLength l = c < constraints.size() ? constraints[c] : QTextLength();
            // A fixed length is in pixels, and 1440 twips over 96 pixels per inch makes 15: a
            // column of 120 pixels gets 1800 twips. A percentage refers to the text width, so 50
            // gives 4513.
            if (l.type() == QTextLength::FixedLength)
                widths[c] = l.rawValue() * 15.0;
            else if (l.type() == QTextLength::PercentageLength)
                widths[c] = kTextWidthTwips * l.rawValue() / 100.0;
            // A constraint of zero width or less is treated as if it were missing and joins the
            // open columns.
            if (widths[c] > 0)
                fixed += widths[c];
            else
                ++open;
        }
        // With one column of 1800 twips and two open ones each open column gets (9026 - 1800) / 2
        // = 3613. When the fixed columns use up the page, the open ones still get 360 twips, a
        // quarter of an inch, and the table grows wider than the text. Without open columns the
        // division is avoided.
        const double share = open > 0 ? std::max(kTextWidthTwips - fixed, 360.0 * open) / open : 0;
        FX.writeStartElement(W, QStringLiteral("tblGrid"));
        for (int c = 0; c < cols; ++c) {
            FX.writeEmptyElement(W, QStringLiteral("gridCol"));
            const double w = widths[c] > 0 ? widths[c] : share;
            // Keeps the width a whole number between 1 twip and 22 inches (31680 twips), whatever
            // the table's own constraints say.
            FX.writeAttribute(W, QStringLiteral("w"), QString::number(std::clamp(qRound(w), 1, 31680)));
        }
        FX.writeEndElement(); // tblGrid
    }

    // A heading keeps with what follows it when that is its own text, not
    // when another heading follows: a run of headings then flows over a page
    // break like any text instead of moving to the next page as a block.
    static bool KeepsWithNext(const QTextBlock& aBlock)
    {
        // Level 0 is ordinary text, which gets no keepNext from here.
        const int heading = aBlock.blockFormat().headingLevel();
        if (heading < 1)
            return false;
        // The next block in document order, which may lie in another frame, such as the first cell
        // of a table that follows the heading. The last block of the document has none and is not
        // kept.
        const QTextBlock next = aBlock.next();
        return next.isValid() && next.blockFormat().headingLevel() < 1;
    }

    // Writes one paragraph: properties, then a pending note mark, then the fragments. A block
    // without fragments still gives an empty paragraph, so blank lines survive.
    void WriteBlock(const QTextBlock& aBlock)
    {
        const QTextBlockFormat bf = aBlock.blockFormat();
        FX.writeStartElement(W, QStringLiteral("p"));
        // pPr has to be the first child of the paragraph, and its own children follow the schema's
        // order: style, keepNext, page break, numbering, alignment. A new property has to go in at
        // its place in that order.
        FX.writeStartElement(W, QStringLiteral("pPr"));
        const int heading = bf.headingLevel();
        // Refers to the styles "Heading1" to "Heading9" that Styles() defines; a deeper level is
        // written as 9.
        if (heading >= 1) {
            FX.writeEmptyElement(W, QStringLiteral("pStyle"));
            FX.writeAttribute(
                W, QStringLiteral("val"), QStringLiteral("Heading%1").arg(std::min(heading, 9)));
        }
        if (KeepsWithNext(aBlock))
            FX.writeEmptyElement(W, QStringLiteral("keepNext"));
        if (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            FX.writeEmptyElement(W, QStringLiteral("pageBreakBefore"));
        if (QTextList* list = aBlock.textList()) {
            // Qt counts list indents from 1 and Word from 0, so indent 1 becomes ilvl 0. The upper
            // bound 8 is the last of the nine levels that Numbering() defines.
            const QTextListFormat lf = list->format();
            const bool numbered = lf.style() == QTextListFormat::ListDecimal
                || lf.style() == QTextListFormat::ListLowerAlpha
                || lf.style() == QTextListFormat::ListUpperAlpha
                || lf.style() == QTextListFormat::ListLowerRoman
                || lf.style() == QTextListFormat::ListUpperRoman;
            FX.writeStartElement(W, QStringLiteral("numPr"));
            FX.writeEmptyElement(W, QStringLiteral("ilvl"));
            FX.writeAttribute(W, QStringLiteral("val"), QString::number(std::clamp(lf.indent() - 1, 0, 8)));
            FX.writeEmptyElement(W, QStringLiteral("numId"));
            // Number 1 is the bullet list and 2 the decimal one, as set up in Numbering().
            // Lettered and roman lists are sent to number 2 as well.
            FX.writeAttribute(W, QStringLiteral("val"), numbered ? QStringLiteral("2") : QStringLiteral("1"));
            FX.writeEndElement();
        }
        // Masks off the vertical bits. Left alignment writes nothing, since it is Word's default
        // for a paragraph.
        const Qt::Alignment al = bf.alignment() & Qt::AlignHorizontal_Mask;
        if (al & (Qt::AlignHCenter | Qt::AlignRight | Qt::AlignJustify)) {
            FX.writeEmptyElement(W, QStringLiteral("jc"));
            // Distributed paragraphs spread their last line too.
            FX.writeAttribute(W, QStringLiteral("val"),
                al & Qt::AlignHCenter                                 ? QStringLiteral("center")
                    : al & Qt::AlignRight                             ? QStringLiteral("right")
                    : bf.boolProperty(TmmDocXml::kDistributeProperty) ? QStringLiteral("distribute")
                                                                      : QStringLiteral("both"));
        }
        FX.writeEndElement(); // pPr
        // After the properties and before the text, so the mark is the first thing in the note's
        // first paragraph.
        WriteNoteMark();
        for (auto it = aBlock.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (frag.isValid())
                WriteFragment(frag);
        }
        FX.writeEndElement(); // p
    }

    // Notes and fields are dealt with first, then the bookmarks in front of the fragment, then its
    // link, and inside the link the picture or the text.
    void WriteFragment(const QTextFragment& aFrag)
    {
        if (WriteDocObject(aFrag))
            return;
        const QTextCharFormat cf = aFrag.charFormat();
        // A bookmark of no width in front of the text is enough as the goal of a link. Start and
        // end are paired by the same id, and the name is what an address of the form "#name" leads
        // to.
        for (const QString& name : cf.anchorNames()) {
            const QString id = QString::number(FBookmark++);
            FX.writeEmptyElement(W, QStringLiteral("bookmarkStart"));
            FX.writeAttribute(W, QStringLiteral("id"), id);
            FX.writeAttribute(W, QStringLiteral("name"), name);
            FX.writeEmptyElement(W, QStringLiteral("bookmarkEnd"));
            FX.writeAttribute(W, QStringLiteral("id"), id);
        }
        const QString href = cf.isAnchor() ? cf.anchorHref() : QString();
        // An address "#intro" becomes the anchor "intro" and needs no relationship, so it works in
        // notes too. Any other address needs one; inside a note the link is dropped and its text
        // is kept.
        if (!href.isEmpty() && !(FInNote && !href.startsWith(u'#'))) {
            FX.writeStartElement(W, QStringLiteral("hyperlink"));
            if (href.startsWith(u'#'))
                FX.writeAttribute(W, QStringLiteral("anchor"), href.mid(1));
            else
                FX.writeAttribute(R, QStringLiteral("id"), AddRel(QStringLiteral("hyperlink"), href, true));
        }
        if (cf.isImageFormat()) {
            if (!FInNote)
                WriteImage(cf.toImageFormat());
        } else {
            WriteRun(cf, aFrag.text());
        }
        // Has to be the same condition as the one that opened the hyperlink, or the end tags would
        // no longer match the start tags.
        if (!href.isEmpty() && !(FInNote && !href.startsWith(u'#')))
            FX.writeEndElement();
    }

    // The children stand in the order the schema gives for rPr, from the fonts to the underline. A
    // property the format does not set is left out, so that the paragraph's style decides it.
    void WriteRunProps(const QTextCharFormat& cf)
    {
        FX.writeStartElement(W, QStringLiteral("rPr"));
        // Word takes one name here, so the first family of the list is used and the fallbacks are
        // lost.
        const QStringList families = cf.fontFamilies().toStringList();
        if (!families.isEmpty()) {
            FX.writeEmptyElement(W, QStringLiteral("rFonts"));
            FX.writeAttribute(W, QStringLiteral("ascii"), families.first());
            FX.writeAttribute(W, QStringLiteral("hAnsi"), families.first());
        }
        // Word knows bold as on or off: weights from DemiBold up count as bold, lighter ones do
        // not.
        if (cf.fontWeight() >= QFont::DemiBold)
            FX.writeEmptyElement(W, QStringLiteral("b"));
        if (cf.fontItalic())
            FX.writeEmptyElement(W, QStringLiteral("i"));
        if (cf.fontStrikeOut())
            FX.writeEmptyElement(W, QStringLiteral("strike"));
        if (cf.foreground().style() != Qt::NoBrush) {
            FX.writeEmptyElement(W, QStringLiteral("color"));
            // Word wants the colour without the hash sign: "#1f3a5c" is written as "1F3A5C".
            FX.writeAttribute(W, QStringLiteral("val"), cf.foreground().color().name().mid(1).toUpper());
        }
        // Word counts half points, so 10.5 points become 21. A format without a point size, such
        // as one sized in pixels, gives 0 here and keeps the style's size.
        if (cf.fontPointSize() > 0) {
            FX.writeEmptyElement(W, QStringLiteral("sz"));
            FX.writeAttribute(W, QStringLiteral("val"), QString::number(qRound(cf.fontPointSize() * 2)));
        }
        // Links are underlined even if their format does not say so, since no hyperlink style is
        // defined.
        if (cf.fontUnderline() || cf.isAnchor()) {
            FX.writeEmptyElement(W, QStringLiteral("u"));
            FX.writeAttribute(W, QStringLiteral("val"), QStringLiteral("single"));
        }
        FX.writeEndElement();
    }

    void WriteRun(const QTextCharFormat& cf, const QString& aText)
    {
        FX.writeStartElement(W, QStringLiteral("r"));
        WriteRunProps(cf);
        // Line separators and tabs have their own elements; characters XML cannot hold are dropped.
        QString chunk;
        // Closes the text gathered so far as one element. "a<tab>b" gives the text "a", a tab
        // element and the text "b", in a single run.
        const auto flush = [&] {
            if (chunk.isEmpty())
                return;
            FX.writeStartElement(W, QStringLiteral("t"));
            // Without it Word strips blanks at the ends of a text element, and words on both sides
            // of a format change would run together.
            FX.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            FX.writeCharacters(chunk);
            FX.writeEndElement();
            chunk.clear();
        };
        // Goes by UTF-16 units. Both halves of a surrogate pair pass the tests and stay next to
        // each other, so characters beyond the basic plane are kept.
        for (QChar ch : aText) {
            if (ch == QChar::LineSeparator || ch == u'\n') {
                flush();
                FX.writeEmptyElement(W, QStringLiteral("br"));
            } else if (ch == u'\t') {
                flush();
                FX.writeEmptyElement(W, QStringLiteral("tab"));
            } else if (ch.unicode() >= 0x20 || ch == u'\r') {
                // The carriage return and the object replacement character, which Qt puts where an
                // embedded object stands, are left out here, as are the two values XML does not
                // allow.
                if (ch != u'\r' && ch != QChar::ObjectReplacementCharacter && ch.unicode() != 0xFFFE
                    && ch.unicode() != 0xFFFF)
                    chunk += ch;
            }
        }
        // Text after the last break or tab is still waiting in chunk.
        flush();
        FX.writeEndElement(); // r
    }

    // Stores the picture as PNG and writes an inline drawing that points to it. A name without a
    // usable image in the document's resources writes nothing and leaves no media or relationship
    // behind.
    void WriteImage(const QTextImageFormat& aFmt)
    {
        const QVariant res = FDoc.resource(QTextDocument::ImageResource, QUrl(aFmt.name()));
        QImage image = res.value<QImage>();
        if (image.isNull())
            return;
        FMedia.append(MmEncodePng(image));
        // Counted after the append, so the first picture is image1.png. Commit derives the same
        // name from the list index plus one, so entries must not be removed or reordered.
        const int n = int(FMedia.size());
        const QString rid
            = AddRel(QStringLiteral("image"), QStringLiteral("media/image%1.png").arg(n), false);
        // The format's size wins over the picture's own. A missing height follows from the width
        // in proportion: an 800 by 600 picture set to a width of 400 gets 400 * 600 / 800 = 300,
        // written as 3810000 by 2857500 EMU.
        double w = aFmt.width() > 0 ? aFmt.width() : image.width();
        double h = aFmt.height() > 0 ? aFmt.height() : w * image.height() / std::max(1, image.width());
        const QString cx = QString::number(PxToEmu(w)), cy = QString::number(PxToEmu(h));
        const QString wp
            = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing");
        const QString a = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
        const QString pic = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/picture");
        FX.writeStartElement(W, QStringLiteral("r"));
        FX.writeStartElement(W, QStringLiteral("drawing"));
        FX.writeStartElement(wp, QStringLiteral("inline"));
        FX.writeEmptyElement(wp, QStringLiteral("extent"));
        // Drawing attributes such as this carry no namespace, unlike those of the "w" elements, so
        // they are written without one.
        FX.writeAttribute(QStringLiteral("cx"), cx);
        FX.writeAttribute(QStringLiteral("cy"), cy);
        FX.writeEmptyElement(wp, QStringLiteral("docPr"));
        FX.writeAttribute(QStringLiteral("id"), QString::number(n));
        FX.writeAttribute(QStringLiteral("name"), QStringLiteral("Picture %1").arg(n));
        FX.writeStartElement(a, QStringLiteral("graphic"));
        FX.writeStartElement(a, QStringLiteral("graphicData"));
        FX.writeAttribute(QStringLiteral("uri"), pic);
        FX.writeStartElement(pic, QStringLiteral("pic"));
        FX.writeStartElement(pic, QStringLiteral("nvPicPr"));
        FX.writeEmptyElement(pic, QStringLiteral("cNvPr"));
        FX.writeAttribute(QStringLiteral("id"), QString::number(n));
        FX.writeAttribute(QStringLiteral("name"), QStringLiteral("image%1.png").arg(n));
        FX.writeEmptyElement(pic, QStringLiteral("cNvPicPr"));
        FX.writeEndElement(); // nvPicPr
        FX.writeStartElement(pic, QStringLiteral("blipFill"));
        FX.writeEmptyElement(a, QStringLiteral("blip"));
        // The link to the file: this id leads through the relationships to "media/imageN.png". It
        // is the one attribute in the drawing that needs the "r" prefix.
        FX.writeAttribute(R, QStringLiteral("embed"), rid);
        FX.writeStartElement(a, QStringLiteral("stretch"));
        // An empty fillRect stretches the picture over the whole shape, so the size comes from the
        // extents alone.
        FX.writeEmptyElement(a, QStringLiteral("fillRect"));
        FX.writeEndElement();
        FX.writeEndElement(); // blipFill
        FX.writeStartElement(pic, QStringLiteral("spPr"));
        FX.writeStartElement(a, QStringLiteral("xfrm"));
        FX.writeEmptyElement(a, QStringLiteral("off"));
        FX.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
        FX.writeAttribute(QStringLiteral("y"), QStringLiteral("0"));
        // Repeats the size from the extent element above: that one reserves the room in the line,
        // this one sizes the shape.
        FX.writeEmptyElement(a, QStringLiteral("ext"));
        FX.writeAttribute(QStringLiteral("cx"), cx);
        FX.writeAttribute(QStringLiteral("cy"), cy);
        FX.writeEndElement(); // xfrm
        FX.writeStartElement(a, QStringLiteral("prstGeom"));
        FX.writeAttribute(QStringLiteral("prst"), QStringLiteral("rect"));
        FX.writeEndElement();
        FX.writeEndElement(); // spPr
        FX.writeEndElement(); // pic
        FX.writeEndElement(); // graphicData
        FX.writeEndElement(); // graphic
        FX.writeEndElement(); // inline
        FX.writeEndElement(); // drawing
        FX.writeEndElement(); // r
    }

    // Registers a target and returns the id to write into the body. Equal targets are not merged;
    // a link used twice gets two entries.
    QString AddRel(const QString& aType, const QString& aTarget, bool aExternal)
    {
        // The first id is rId10, clear of rId1 and rId2, which DocumentRels gives to the styles
        // and the numbering. The ids stay unique as long as FRels only grows.
        const QString id = QStringLiteral("rId%1").arg(FRels.size() + 10);
        FRels.append({ id, aType, aTarget, aExternal });
        return id;
    }

    // Lists the parts that are written for any document; the pictures are covered by the default
    // for "png". AddNoteParts adds the notes' parts to a copy of this text and relies on the
    // closing tag.
    QByteArray ContentTypes() const
    {
        return QByteArrayLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" "
            "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Default Extension=\"png\" ContentType=\"image/png\"/>"
            "<Override PartName=\"/word/document.xml\" "
            "ContentType=\"application/"
            "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
            "<Override PartName=\"/word/styles.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
            "<Override PartName=\"/word/numbering.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml\"/>"
            "</Types>");
    }

    // Turns FRels into the relationships part of document.xml, with the two fixed parts in front.
    QByteArray DocumentRels() const
    {
        QByteArray out;
        QXmlStreamWriter x(&out);
        x.writeStartDocument(QStringLiteral("1.0"), true);
        x.writeDefaultNamespace(kRelsNs);
        x.writeStartElement(kRelsNs, QStringLiteral("Relationships"));
        const auto rel
            = [&](const QString& aId, const QString& aType, const QString& aTarget, bool aExternal) {
                  x.writeEmptyElement(kRelsNs, QStringLiteral("Relationship"));
                  x.writeAttribute(QStringLiteral("Id"), aId);
                  x.writeAttribute(QStringLiteral("Type"), kRelBase + aType);
                  x.writeAttribute(QStringLiteral("Target"), aTarget);
                  // Without this mode a web address would be looked up as a part inside the
                  // package.
                  if (aExternal)
                      x.writeAttribute(QStringLiteral("TargetMode"), QStringLiteral("External"));
              };
        rel(QStringLiteral("rId1"), QStringLiteral("styles"), QStringLiteral("styles.xml"), false);
        rel(QStringLiteral("rId2"), QStringLiteral("numbering"), QStringLiteral("numbering.xml"), false);
        for (const TRel& r : FRels)
            rel(r.Id, r.Type, r.Target, r.External);
        x.writeEndElement();
        x.writeEndDocument();
        return out;
    }

    // The style sheet is the same for any document; the look of a particular heading comes from
    // the formats WriteRunProps writes on its runs, which take precedence over the style.
    static QByteArray Styles()
    {
        QByteArray out;
        QXmlStreamWriter x(&out);
        x.writeStartDocument(QStringLiteral("1.0"), true);
        x.writeNamespace(W, QStringLiteral("w"));
        x.writeStartElement(W, QStringLiteral("styles"));
        x.writeStartElement(W, QStringLiteral("style"));
        x.writeAttribute(W, QStringLiteral("type"), QStringLiteral("paragraph"));
        x.writeAttribute(W, QStringLiteral("default"), QStringLiteral("1"));
        x.writeAttribute(W, QStringLiteral("styleId"), QStringLiteral("Normal"));
        x.writeEmptyElement(W, QStringLiteral("name"));
        x.writeAttribute(W, QStringLiteral("val"), QStringLiteral("Normal"));
        x.writeEndElement();
        // Indexed by level - 1: level 1 has 40, which is 20 points, and level 9 has 20, which is
        // 10 points.
        static constexpr int kSizes[9] = { 40, 32, 28, 26, 24, 22, 22, 20, 20 }; // half points
        for (int level = 1; level <= 9; ++level) {
            x.writeStartElement(W, QStringLiteral("style"));
            x.writeAttribute(W, QStringLiteral("type"), QStringLiteral("paragraph"));
            x.writeAttribute(W, QStringLiteral("styleId"), QStringLiteral("Heading%1").arg(level));
            x.writeEmptyElement(W, QStringLiteral("name"));
            // Lower-case "heading 1" is the name of Word's built-in style, so Word takes these for
            // its own headings. The paragraphs refer to the styleId, not to this name.
            x.writeAttribute(W, QStringLiteral("val"), QStringLiteral("heading %1").arg(level));
            x.writeEmptyElement(W, QStringLiteral("basedOn"));
            x.writeAttribute(W, QStringLiteral("val"), QStringLiteral("Normal"));
            x.writeEmptyElement(W, QStringLiteral("next"));
            x.writeAttribute(W, QStringLiteral("val"), QStringLiteral("Normal"));
            x.writeEmptyElement(W, QStringLiteral("qFormat"));
            x.writeStartElement(W, QStringLiteral("pPr"));
            x.writeEmptyElement(W, QStringLiteral("spacing"));
            // Spacing in twips, 20 to the point: 12 points before the heading and 3 after it.
            x.writeAttribute(W, QStringLiteral("before"), QStringLiteral("240"));
            x.writeAttribute(W, QStringLiteral("after"), QStringLiteral("60"));
            x.writeEmptyElement(W, QStringLiteral("outlineLvl"));
            // Outline levels count from 0. They make the headings show up in Word's navigation
            // pane and in tables of contents.
            x.writeAttribute(W, QStringLiteral("val"), QString::number(level - 1));
            x.writeEndElement();
            x.writeStartElement(W, QStringLiteral("rPr"));
            x.writeEmptyElement(W, QStringLiteral("b"));
            x.writeEmptyElement(W, QStringLiteral("sz"));
            x.writeAttribute(W, QStringLiteral("val"), QString::number(kSizes[level - 1]));
            x.writeEndElement();
            x.writeEndElement(); // style
        }
        x.writeEndElement();
        x.writeEndDocument();
        return out;
    }

    // Defines two list patterns of nine levels, bullets and decimal numbers, and one list number
    // for each; WriteBlock picks between these numbers.
    static QByteArray Numbering()
    {
        QByteArray out;
        QXmlStreamWriter x(&out);
        x.writeStartDocument(QStringLiteral("1.0"), true);
        x.writeNamespace(W, QStringLiteral("w"));
        x.writeStartElement(W, QStringLiteral("numbering"));
        for (int abs = 0; abs < 2; ++abs) {
            x.writeStartElement(W, QStringLiteral("abstractNum"));
            x.writeAttribute(W, QStringLiteral("abstractNumId"), QString::number(abs));
            for (int lvl = 0; lvl < 9; ++lvl) {
                x.writeStartElement(W, QStringLiteral("lvl"));
                x.writeAttribute(W, QStringLiteral("ilvl"), QString::number(lvl));
                x.writeEmptyElement(W, QStringLiteral("start"));
                x.writeAttribute(W, QStringLiteral("val"), QStringLiteral("1"));
                x.writeEmptyElement(W, QStringLiteral("numFmt"));
                x.writeAttribute(W, QStringLiteral("val"),
                    abs == 0 ? QStringLiteral("bullet") : QStringLiteral("decimal"));
                QString text;
                if (abs == 0)
                    text = QString(QChar(0x2022));
                else
                    for (int k = 1; k <= lvl + 1; ++k)
                        text += QStringLiteral("%%1.").arg(k);
                x.writeEmptyElement(W, QStringLiteral("lvlText"));
                x.writeAttribute(W, QStringLiteral("val"), text);
                x.writeStartElement(W, QStringLiteral("pPr"));
                x.writeEmptyElement(W, QStringLiteral("ind"));
                // Half an inch (720 twips) more per level; the hanging 360 puts the mark a quarter
                // of an inch to the left of the text.
                x.writeAttribute(W, QStringLiteral("left"), QString::number(720 * (lvl + 1)));
                x.writeAttribute(W, QStringLiteral("hanging"), QStringLiteral("360"));
                x.writeEndElement();
                x.writeEndElement(); // lvl
            }
            x.writeEndElement();
        }
        // The numbers have to come after all the patterns in this part. Number 1 points to pattern
        // 0 (bullets), number 2 to pattern 1 (decimal).
        for (int num = 1; num <= 2; ++num) {
            x.writeStartElement(W, QStringLiteral("num"));
            x.writeAttribute(W, QStringLiteral("numId"), QString::number(num));
            x.writeEmptyElement(W, QStringLiteral("abstractNumId"));
            x.writeAttribute(W, QStringLiteral("val"), QString::number(num - 1));
            x.writeEndElement();
        }
        x.writeEndElement();
        x.writeEndDocument();
        return out;
    }

    const QTextDocument& FDoc;
    // Has to stay declared before FX: members are built in this order, and FX is given the address
    // of this buffer when it is built.
    QByteArray FBody;
    QXmlStreamWriter FX;
    QList<TRel> FRels;
    // The PNG bytes of the pictures; the entry at index i is the file image(i + 1).png.
    QList<QByteArray> FMedia;
    // The next bookmark id, raised by one for each anchor name written.
    int FBookmark = 0;
    // Notes: the texts (one element each) of the document's footnotes and endnotes.
    QList<QByteArray> FFootnotes;
    QList<QByteArray> FEndnotes;
    bool FInNote = false; // writing a note's text
    QString FNoteMark; // the mark a note's text still has to start with
    std::unique_ptr<TmmDocObjectNumbers> FNumbers; // the fields' values
};

} // namespace

// Reads the document without changing it. The target file comes into play in Commit, after the
// whole body has been built in memory.
void MmWriteDocx(const QTextDocument& aDoc, const QString& aFileName)
{
    TDocxBuilder b(aDoc);
    b.Build();
    b.Commit(aFileName);
}
