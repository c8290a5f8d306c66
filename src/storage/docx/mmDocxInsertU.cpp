// Blocks of a read Word document turned into rich text at a cursor.

#include "storage/docx/mmDocxReaderU.h"

#include "platform/mtPictureReaderU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <map>
#include <utility>

namespace {

class TInserter {
public:
    TInserter(const TmmDocxDocument& aDoc, QTextCursor& aCursor)
        : FDoc(aDoc)
        , FC(aCursor)
    {
    }

    // aAtEmptyBlock: the cursor stands in an empty paragraph that the first
    // block takes over (a new document, a new cell, the place after a table).
    void Blocks(const QList<TmmDocxBlock>& aBlocks, qsizetype aFirst, qsizetype aLast, bool aAtEmptyBlock)
    {
        bool atEmpty = aAtEmptyBlock;
        for (qsizetype i = aFirst; i <= aLast && i < aBlocks.size(); ++i) {
            const TmmDocxBlock& b = aBlocks[i];
            if (b.Table)
                Table(*b.Table, atEmpty);
            else
                Paragraph(b, atEmpty);
        }
    }

private:
    void Paragraph(const TmmDocxBlock& aBlock, bool& aAtEmpty)
    {
        if (aAtEmpty) {
            FC.setBlockFormat(aBlock.Format);
            // Merged, not set: in a table cell the first paragraph's block
            // character format carries the cell's own format (its spans).
            if (!aBlock.Runs.isEmpty())
                FC.mergeBlockCharFormat(aBlock.Runs.first().Format);
        } else {
            FC.insertBlock(
                aBlock.Format, aBlock.Runs.isEmpty() ? QTextCharFormat() : aBlock.Runs.first().Format);
        }
        aAtEmpty = false;
        for (const TmmDocxRun& r : aBlock.Runs) {
            if (r.Picture >= 0)
                Picture(r);
            else if (r.Note >= 0)
                Note(r);
            else if (r.Field >= 0)
                FC.insertText(QString(QChar::ObjectReplacementCharacter),
                    TmmDocXml::FieldFormat(TmmDocFieldKind(std::clamp(r.Field, 0, int(dfkSequence))),
                        r.FieldName, r.FieldFormat, r.Format));
            else
                FC.insertText(r.Text, r.Format);
        }
        if (aBlock.ListId > 0) {
            const std::pair<int, int> key(aBlock.ListId, aBlock.ListLevel);
            if (auto it = FLists.find(key); it != FLists.end()) {
                it->second->add(FC.block());
            } else {
                QTextListFormat lf;
                lf.setStyle(aBlock.ListStyle);
                lf.setIndent(aBlock.ListLevel + 1);
                FLists[key] = FC.createList(lf);
            }
        }
    }

    void Picture(const TmmDocxRun& aRun)
    {
        QTextDocument* doc = FC.document();
        const QUrl url(QStringLiteral("docx:%1").arg(aRun.Picture));
        QImage image = doc->resource(QTextDocument::ImageResource, url).value<QImage>();
        if (image.isNull()) {
            if (aRun.Picture >= FDoc.Pictures.size())
                return;
            image = TmtPictureReader::Read(
                FDoc.Pictures[aRun.Picture].Data, TmmDocXml::kMaxPictureSide, TmmDocXml::kMaxPicturePixels);
            if (image.isNull())
                return; // a picture that does not decode is left out
            doc->addResource(QTextDocument::ImageResource, url, image);
        }
        QTextImageFormat img;
        img.merge(aRun.Format);
        img.setName(url.toString());
        img.setWidth(aRun.PictureWidth > 0 ? aRun.PictureWidth : image.width());
        img.setHeight(aRun.PictureHeight > 0 ? aRun.PictureHeight : image.height());
        FC.insertImage(img);
    }

    // A note's mark; its text goes into the mark in stored form.
    void Note(const TmmDocxRun& aRun)
    {
        if (aRun.Note >= FDoc.Notes.size())
            return;
        const TmmDocxNote& note = FDoc.Notes[aRun.Note];
        QTextDocument body;
        QTextCursor c(&body);
        TInserter(FDoc, c).Blocks(note.Blocks, 0, note.Blocks.size() - 1, true);
        FC.insertText(QString(QChar::ObjectReplacementCharacter),
            TmmDocXml::NoteFormat(
                note.Kind == dnkEndnote ? dnkEndnote : dnkFootnote, TmmDocXml::Write(&body), aRun.Format));
    }

    void Table(const TmmDocxTable& aTable, bool& aAtEmpty)
    {
        if (aTable.Rows <= 0 || aTable.Columns <= 0)
            return;
        // The table goes in at the cursor: after the current paragraph, or in
        // place of the empty one the cursor stands in.
        FC.movePosition(QTextCursor::EndOfBlock);
        QTextTableFormat tf;
        tf.setBorder(1);
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        tf.setCellPadding(4);
        tf.setCellSpacing(0);
        QTextTable* table = FC.insertTable(aTable.Rows, aTable.Columns, tf);
        for (const TmmDocxCell& c : aTable.Cells) {
            const int rs = std::min(c.RowSpan, aTable.Rows - c.Row);
            const int cs = std::min(c.ColumnSpan, aTable.Columns - c.Column);
            if (rs > 1 || cs > 1)
                table->mergeCells(c.Row, c.Column, rs, cs);
        }
        for (const TmmDocxCell& c : aTable.Cells) {
            const QTextTableCell cell = table->cellAt(c.Row, c.Column);
            if (!cell.isValid() || cell.row() != c.Row || cell.column() != c.Column)
                continue;
            QTextCursor cc = cell.firstCursorPosition();
            TInserter inner(FDoc, cc);
            inner.Blocks(c.Blocks, 0, c.Blocks.size() - 1, true);
        }
        FC = table->lastCursorPosition();
        FC.movePosition(QTextCursor::NextBlock);
        aAtEmpty = true;
    }

    const TmmDocxDocument& FDoc;
    QTextCursor& FC;
    // The lists of this container by list number and level.
    std::map<std::pair<int, int>, QTextList*> FLists;
};

} // namespace

void MmDocxInsertBlocks(const TmmDocxDocument& aDoc, int aFirst, int aLast, QTextCursor& aCursor)
{
    if (aFirst < 0 || aFirst > aLast)
        return;
    const bool atEmpty = aCursor.block().length() <= 1 && aCursor.atBlockEnd();
    TInserter(aDoc, aCursor).Blocks(aDoc.Blocks, aFirst, aLast, atEmpty);
}
