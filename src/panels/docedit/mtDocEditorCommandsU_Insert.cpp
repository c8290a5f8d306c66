// The insert and table commands of the document editor and the dialogs
// that ask for their values.

#include "common/MyUtilsLang.h"
#include "kz/mtUiServices.h"
#include "panels/docedit/mtDocEditorCommandsU.h"
#include "panels/docedit/mtDocEditorDialogsU.h"
#include "panels/richtext/KzRichViewUtilsU.h"
#include "panels/richtext/mtDocStyleSheetU.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>
#include <QUrl>
#include <algorithm>

namespace {

constexpr int kPictureMaxWidth = 600;

} // namespace

TmtDocEditorCommands::TCellRange TmtDocEditorCommands::CellRangeAt(const QTextCursor& aCursor)
{
    TCellRange r;
    r.Table = aCursor.currentTable();
    if (!r.Table)
        return r;
    if (aCursor.hasComplexSelection()) {
        aCursor.selectedTableCells(&r.Row, &r.Rows, &r.Col, &r.Cols);
        return r;
    }
    const QTextTableCell cell = r.Table->cellAt(aCursor);
    r.Row = cell.row();
    r.Col = cell.column();
    r.Rows = std::max(1, cell.rowSpan());
    r.Cols = std::max(1, cell.columnSpan());
    return r;
}

// ------------------------------------------------------------------ insert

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
    f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // Equal columns: without widths the layout gives the first column nearly all of it.
    const int columns = std::min(aColumns, int(TmmDocXml::kMaxTableColumns));
    f.setColumnWidthConstraints(
        QList<QTextLength>(columns, QTextLength(QTextLength::PercentageLength, 100.0 / columns)));
    QTextCursor c = FEdit->textCursor();
    c.beginEditBlock();
    c.removeSelectedText();
    // The cells start in the text format at the caret.
    QTextCharFormat chars = c.charFormat();
    chars.clearProperty(QTextFormat::IsAnchor);
    chars.clearProperty(QTextFormat::AnchorHref);
    QTextTable* t = c.insertTable(std::min(aRows, int(TmmDocXml::kMaxTableRows)), columns, f);
    for (int r = 0; r < t->rows(); ++r)
        for (int col = 0; col < t->columns(); ++col)
            t->cellAt(r, col).firstCursorPosition().setBlockCharFormat(chars);
    c.endEditBlock();
    FEdit->setTextCursor(t->cellAt(0, 0).firstCursorPosition());
}

void TmtDocEditorCommands::InsertPicture(const QImage& aImage)
{
    if (!Editable() || aImage.isNull())
        return;
    QTextDocument* doc = FEdit->document();
    QString name;
    do
        name = QStringLiteral("docimg:%1").arg(++FPictureNo);
    while (doc->resource(QTextDocument::ImageResource, QUrl(name)).isValid());
    doc->addResource(QTextDocument::ImageResource, QUrl(name), aImage);
    QTextImageFormat f;
    f.setName(name);
    if (aImage.width() > kPictureMaxWidth) {
        f.setWidth(kPictureMaxWidth);
        f.setHeight(double(aImage.height()) * kPictureMaxWidth / aImage.width());
    }
    FEdit->textCursor().insertImage(f);
}

void TmtDocEditorCommands::InsertHyperlink(const QString& aUrl, const QString& aText)
{
    if (!Editable())
        return;
    QTextCursor c = FEdit->textCursor();
    const QString url = aUrl.trimmed();
    if (url.isEmpty()) {
        if (!c.hasSelection() && c.charFormat().isAnchor()) {
            // The whole link at the caret.
            const QString href = c.charFormat().anchorHref();
            const QTextBlock b = c.block();
            for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                if (frag.charFormat().anchorHref() == href && frag.position() <= c.position()
                    && c.position() <= frag.position() + frag.length()) {
                    c.setPosition(frag.position());
                    c.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
                    break;
                }
            }
            FEdit->setTextCursor(c);
        }
        RemoveHyperlinks();
        return;
    }
    const QTextCharFormat link = LinkFormat(url);
    if (c.hasSelection()) {
        ModifyCharFormats([&](QTextCharFormat& f) { f.merge(link); });
        return;
    }
    const QTextCharFormat plain = c.charFormat();
    QTextCharFormat f = plain;
    f.merge(link);
    c.beginEditBlock();
    c.insertText(aText.isEmpty() ? url : aText, f);
    c.endEditBlock();
    // Typing goes on after the link in plain text.
    QTextCharFormat after = plain;
    after.setAnchor(false);
    after.clearProperty(QTextFormat::AnchorHref);
    FEdit->setTextCursor(c);
    FEdit->setCurrentCharFormat(after);
}

void TmtDocEditorCommands::InsertHorizontalLine()
{
    if (!Editable())
        return;
    QTextCursor c = FEdit->textCursor();
    c.beginEditBlock();
    c.removeSelectedText();
    QTextBlockFormat plain = c.blockFormat();
    plain.clearProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
    plain.clearProperty(QTextFormat::PageBreakPolicy);
    plain.setObjectIndex(-1);
    QTextBlockFormat line = plain;
    line.setProperty(
        QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
    const QTextCharFormat chars = c.charFormat();
    if (c.positionInBlock() > 0 || c.block().length() > 1)
        c.insertBlock(line, chars);
    else
        c.setBlockFormat(line);
    c.insertBlock(plain, chars);
    c.endEditBlock();
    FEdit->setTextCursor(c);
}

void TmtDocEditorCommands::InsertPageBreak()
{
    if (!Editable())
        return;
    QTextCursor c = FEdit->textCursor();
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
    ForEachBlock([](QTextCursor& c) {
        QTextBlockFormat f = c.blockFormat();
        if (!f.hasProperty(QTextFormat::PageBreakPolicy))
            return;
        f.clearProperty(QTextFormat::PageBreakPolicy);
        c.setBlockFormat(f);
    });
}

void TmtDocEditorCommands::PasteAsText()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!Editable() || !data || !data->hasText())
        return;
    QTextCursor c = FEdit->textCursor();
    c.insertText(data->text());
    FEdit->setTextCursor(c);
}

// ------------------------------------------------------------------ table

void TmtDocEditorCommands::InsertRows(bool aBelow)
{
    const TCellRange r = CellRangeAt(FEdit->textCursor());
    if (!Editable() || !r.Table)
        return;
    r.Table->insertRows(aBelow ? r.Row + r.Rows : r.Row, r.Rows);
}

void TmtDocEditorCommands::InsertColumns(bool aRight)
{
    const TCellRange r = CellRangeAt(FEdit->textCursor());
    if (!Editable() || !r.Table)
        return;
    const int count = std::min(r.Cols, int(TmmDocXml::kMaxTableColumns) - r.Table->columns());
    if (count > 0)
        r.Table->insertColumns(aRight ? r.Col + r.Cols : r.Col, count);
}

void TmtDocEditorCommands::DeleteRows()
{
    const TCellRange r = CellRangeAt(FEdit->textCursor());
    if (Editable() && r.Table)
        r.Table->removeRows(r.Row, r.Rows);
}

void TmtDocEditorCommands::DeleteColumns()
{
    const TCellRange r = CellRangeAt(FEdit->textCursor());
    if (Editable() && r.Table)
        r.Table->removeColumns(r.Col, r.Cols);
}

void TmtDocEditorCommands::DeleteTable()
{
    const TCellRange r = CellRangeAt(FEdit->textCursor());
    if (Editable() && r.Table)
        r.Table->removeRows(0, r.Table->rows());
}

void TmtDocEditorCommands::MergeCells()
{
    const QTextCursor c = FEdit->textCursor();
    QTextTable* t = c.currentTable();
    if (!Editable() || !t || !c.hasComplexSelection())
        return;
    t->mergeCells(c);
}

void TmtDocEditorCommands::SplitCells()
{
    const QTextCursor c = FEdit->textCursor();
    QTextTable* t = c.currentTable();
    if (!Editable() || !t)
        return;
    const QTextTableCell cell = t->cellAt(c);
    if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
        t->splitCell(cell.row(), cell.column(), 1, 1);
}

void TmtDocEditorCommands::SelectTablePart(int aWhat)
{
    QTextCursor c = FEdit->textCursor();
    const TCellRange r = CellRangeAt(c);
    if (!r.Table)
        return;
    int r0 = r.Row, r1 = r.Row + r.Rows - 1, c0 = r.Col, c1 = r.Col + r.Cols - 1;
    if (aWhat == 0 || aWhat == 2) {
        r0 = 0;
        r1 = r.Table->rows() - 1;
    }
    if (aWhat == 0 || aWhat == 1) {
        c0 = 0;
        c1 = r.Table->columns() - 1;
    }
    c.setPosition(r.Table->cellAt(r0, c0).firstPosition());
    c.setPosition(r.Table->cellAt(r1, c1).lastPosition(), QTextCursor::KeepAnchor);
    FEdit->setTextCursor(c);
}

void TmtDocEditorCommands::SetCellAlignment(QTextCharFormat::VerticalAlignment aAlign)
{
    const TCellRange r = CellRangeAt(FEdit->textCursor());
    if (!Editable() || !r.Table)
        return;
    QTextCursor edit(FEdit->document());
    edit.beginEditBlock();
    for (int row = r.Row; row < r.Row + r.Rows; ++row)
        for (int col = r.Col; col < r.Col + r.Cols; ++col) {
            QTextTableCell cell = r.Table->cellAt(row, col);
            if (cell.row() != row || cell.column() != col)
                continue; // covered by a merged cell
            QTextTableCellFormat f = cell.format().toTableCellFormat();
            if (aAlign == QTextCharFormat::AlignNormal)
                f.clearProperty(QTextFormat::TextVerticalAlignment);
            else
                f.setVerticalAlignment(aAlign);
            cell.setFormat(f);
        }
    edit.endEditBlock();
}

// ------------------------------------------------------------------ dialogs

void TmtDocEditorCommands::RunParagraphDialog()
{
    const QTextBlockFormat f = FEdit->textCursor().blockFormat();
    TmtParagraphValues v { f.leftMargin(), f.rightMargin(), f.textIndent(), f.topMargin(), f.bottomMargin() };
    if (RunParagraphValuesDialog(FForm, v))
        SetParagraphSpacing(v.Left, v.Right, v.First, v.Before, v.After);
}

void TmtDocEditorCommands::RunInsertTableDialog()
{
    int rows = 2, cols = 3;
    if (RunTableSizeDialog(FForm, rows, cols))
        InsertTable(rows, cols);
}

void TmtDocEditorCommands::RunInsertPicture()
{
    const QString file = UiService().GetOpenFileName(Caption(QStringLiteral("actInsertPicture")), QString(),
        QStringLiteral("Pictures (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.svg)"));
    if (file.isEmpty())
        return;
    QImageReader reader(file);
    const QSize size = reader.size();
    QImage img;
    // The limits of the stored form, checked before the pixels are decoded.
    if (size.width() <= TmmDocXml::kMaxPictureSide && size.height() <= TmmDocXml::kMaxPictureSide
        && qint64(size.width()) * size.height() <= TmmDocXml::kMaxPicturePixels)
        img = reader.read();
    if (img.isNull()) {
        UiService().MessageBox(GetLangStrFmt(QStringLiteral("sDocEditorPictureFailed"), { file }), QString(),
            MB_OK | MB_ICONERROR);
        return;
    }
    InsertPicture(img);
}

void TmtDocEditorCommands::RunInsertHyperlink()
{
    const QTextCursor c = FEdit->textCursor();
    QString url = c.charFormat().isAnchor() ? c.charFormat().anchorHref() : QString();
    if (!UiService().InputQuery(Caption(QStringLiteral("actInsertHyperlink")).remove(QLatin1Char('&')),
            GetLangStr(QStringLiteral("sDocEditorLinkPrompt")), url))
        return;
    InsertHyperlink(url);
}
