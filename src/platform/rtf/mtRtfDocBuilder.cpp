#include "platform/rtf/mtRtfReader.h"
#include "platform/rtf/mtRtfReaderPrivate.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>

namespace {

// Document lengths are pixels at 96 per inch: 15 twips each.
constexpr qreal kTwipsPerPixel = 15.0;

qreal Px(int twips) { return twips / kTwipsPerPixel; }

} // namespace

TRtfDocBuilder::TRtfDocBuilder(QTextDocument* doc, TListResolver resolver)
    : FDoc(doc)
    , FCur(doc)
    , FResolve(std::move(resolver))
{
}

void TRtfDocBuilder::InsertText(const QString& text, const QTextCharFormat& fmt, const TRtfParaState& para)
{
    if (text.isEmpty())
        return;
    Prepare(para);
    FCur.insertText(text, fmt);
    FBlockUsed = true;
    FLastPara = para;
    FLastChar = fmt;
}

void TRtfDocBuilder::InsertImage(const QTextImageFormat& fmt, const TRtfParaState& para)
{
    Prepare(para);
    FCur.insertImage(fmt);
    FBlockUsed = true;
    FLastPara = para;
}

void TRtfDocBuilder::InsertObject(const QTextCharFormat& fmt, const TRtfParaState& para)
{
    Prepare(para);
    FCur.insertText(QString(QChar::ObjectReplacementCharacter), fmt);
    FBlockUsed = true;
    FLastPara = para;
}

void TRtfDocBuilder::EndParagraph(const TRtfParaState& para, const QTextCharFormat& fmt)
{
    Prepare(para);
    ApplyBlock(para, fmt);
    FPending = true;
    FBlockUsed = false;
}

void TRtfDocBuilder::PageBreak(const TRtfParaState& para, const QTextCharFormat& fmt)
{
    if (!FPending && FBlockUsed)
        EndParagraph(para, fmt);
    FPageBreakNext = true;
}

void TRtfDocBuilder::Prepare(const TRtfParaState& para, bool forceTable)
{
    if (FTable) {
        // A paragraph outside the table ends it only at a row boundary; inside
        // a row, stray paragraph resets keep their content in the cell. A row
        // defined after the last one ended (\trowd) goes on with the table,
        // whether its paragraphs say \intbl or not.
        if (!para.InTable && !forceTable && FRowEnded && !FNextRowDefined)
            EndTable();
        else
            EnsureCell();
    } else if (para.InTable || forceTable) {
        StartTable();
    }
    if (FPending) {
        FCur.insertBlock(QTextBlockFormat(), FCur.charFormat());
        FPending = false;
        FBlockUsed = false;
    }
}

void TRtfDocBuilder::ApplyBlock(const TRtfParaState& para, const QTextCharFormat& fmt)
{
    const TRtfListItem item = FResolve ? FResolve(para) : TRtfListItem();
    FCur.setBlockFormat(BlockFormat(para, item));
    FCur.setBlockCharFormat(fmt);
    ApplyList(item);
}

QTextBlockFormat TRtfDocBuilder::BlockFormat(const TRtfParaState& para, const TRtfListItem& item) const
{
    QTextBlockFormat bf;
    switch (para.Align) {
    case 1:
        bf.setAlignment(Qt::AlignHCenter);
        break;
    case 2:
        bf.setAlignment(Qt::AlignRight);
        break;
    case 3:
        bf.setAlignment(Qt::AlignJustify);
        break;
    default:
        break;
    }
    if (para.Rtl)
        bf.setLayoutDirection(Qt::RightToLeft);
    // Outline levels past the editor's six headings are headings of level 6, as Word's are.
    if (para.OutlineLevel >= 0)
        bf.setHeadingLevel(qMin(para.OutlineLevel + 1, 6));
    qreal left = Px(para.Li);
    qreal indent = Px(para.Fi);
    if (item.Active) {
        // The list's own indent places the text; the marker hangs in front of
        // it, where RTF puts it with a negative first-line indent of 360 twips.
        left -= item.Format.indent() * FDoc->indentWidth();
        indent = Px(para.Fi + 360);
        if (left < 0)
            left = 0;
    }
    if (left != 0)
        bf.setLeftMargin(left);
    if (indent != 0)
        bf.setTextIndent(indent);
    if (para.Ri != 0)
        bf.setRightMargin(Px(para.Ri));
    if (para.Sb != 0)
        bf.setTopMargin(Px(para.Sb));
    if (para.Sa != 0)
        bf.setBottomMargin(Px(para.Sa));
    if (para.Sl > 0 && para.SlMult)
        bf.setLineHeight(para.Sl * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else if (para.Sl > 0)
        bf.setLineHeight(Px(para.Sl), QTextBlockFormat::MinimumHeight);
    else if (para.Sl < 0)
        bf.setLineHeight(Px(-para.Sl), QTextBlockFormat::FixedHeight);
    if (!para.Tabs.isEmpty())
        bf.setTabPositions(para.Tabs);
    if (para.PageBreakBefore || FPageBreakNext)
        bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    return bf;
}

void TRtfDocBuilder::ApplyList(const TRtfListItem& item)
{
    FPageBreakNext = false;
    if (!item.Active) {
        FPrevList = nullptr;
        return;
    }
    QTextList* list = nullptr;
    if (item.FromTable) {
        // Word numbers each (list, level) on; a higher level restarts after an
        // item of a lower one.
        TLevelLists& levels = FTableLists[item.Ls];
        const int level = qBound(0, item.Level, 8);
        std::fill(levels.begin() + level + 1, levels.end(), nullptr);
        levels[level] = list = AddToList(levels[level], item.Format);
    } else {
        // Old-style numbering runs over consecutive paragraphs of the same kind.
        const bool goesOn
            = FPnList && FPrevList.data() == FPnList.data() && SameListKind(FPnList->format(), item.Format);
        list = FPnList = AddToList(goesOn ? FPnList : nullptr, item.Format);
    }
    FPrevList = list;
}

bool TRtfDocBuilder::SameListKind(const QTextListFormat& a, const QTextListFormat& b)
{
    QTextListFormat x = a;
    x.clearProperty(kRtfListStartProperty);
    QTextListFormat y = b;
    y.clearProperty(kRtfListStartProperty);
    return x == y;
}

QTextList* TRtfDocBuilder::AddToList(QTextList* list, const QTextListFormat& format)
{
    if (list && list->count() < kMaxListItems) {
        list->add(FCur.block());
        return list;
    }
    QTextListFormat f = format;
    if (list) {
        // Qt marks every item of a list changed whenever one is added, so a
        // very long list goes on in a new one that starts where it ended.
        const QVariant start = list->format().property(kRtfListStartProperty);
        f.setProperty(kRtfListStartProperty, (start.isValid() ? start.toInt() : 1) + list->count());
    }
    return FCur.createList(f);
}

// ---- tables ----

void TRtfDocBuilder::ResetRowDefinition()
{
    FCellX.clear();
    FRowHasBorders = false;
    if (FTable && FRowEnded)
        FNextRowDefined = true;
}

void TRtfDocBuilder::AddCellBoundary(int twips)
{
    if (FCellX.size() < TmtRtfReader::kMaxTableColumns)
        FCellX.append(twips);
}

void TRtfDocBuilder::StartTable()
{
    // A paragraph's properties hold for all of it: text that came before its
    // \intbl belongs to the table's first cell, as word processors read it.
    // The paragraph it had begun goes away with it.
    QTextDocumentFragment carried;
    if (FBlockUsed && !FPending) {
        QTextCursor text(FCur);
        text.setPosition(FCur.block().position(), QTextCursor::KeepAnchor);
        carried = text.selection();
        text.removeSelectedText();
        if (FCur.block().length() <= 1 && FCur.block().previous().isValid())
            FCur.deletePreviousChar();
    }
    const int cols = qBound(1, int(FCellX.size()), TmtRtfReader::kMaxTableColumns);
    QTextTableFormat tf;
    tf.setBorder(FRowHasBorders ? 1 : 0);
    tf.setBorderCollapse(true);
    tf.setCellSpacing(0);
    tf.setCellPadding(4);
    if (FCellX.size() == cols) {
        QList<QTextLength> widths;
        int prev = 0;
        for (int x : FCellX) {
            widths.append(QTextLength(QTextLength::FixedLength, qMax(1.0, Px(x - prev))));
            prev = x;
        }
        tf.setColumnWidthConstraints(widths);
    }
    FTable = FCur.insertTable(1, cols, tf);
    FRow = 0;
    FCol = 0;
    FNeedMove = false;
    FRowEnded = false;
    FPending = false;
    FBlockUsed = false;
    FCur = FTable->cellAt(0, 0).firstCursorPosition();
    if (!carried.isEmpty()) {
        FCur.insertFragment(carried);
        FBlockUsed = true;
    }
}

void TRtfDocBuilder::EnsureCell()
{
    if (FRowEnded) {
        FRowEnded = false;
        FNextRowDefined = false;
        ++FRow;
        FCol = 0;
        FNeedMove = true;
        // Qt rebuilds a table's whole cell grid after every change of its rows,
        // so rows are added in batches that grow with the table (a number of
        // rebuilds logarithmic in its size). A batch never asks for more rows
        // than \\row words are left in the input, so a table that is the last
        // one ends with no unused rows: removing rows costs Qt the square of
        // their number.
        if (FRow >= FTable->rows()) {
            const qsizetype batch = qMin<qsizetype>(FRowWordsLeft, qMax(1, FTable->rows() / 2));
            FTable->appendRows(int(qMax<qsizetype>(1, batch)));
        }
    }
    if (!FNeedMove)
        return;
    FNeedMove = false;
    if (FCol >= FTable->columns()) {
        const int room = TmtRtfReader::kMaxTableColumns - FTable->columns();
        if (room > 0)
            FTable->appendColumns(qMin(room, FCol - FTable->columns() + 1));
    }
    if (FCol >= FTable->columns()) {
        // Past the column cap: the extra cells become paragraphs of the last cell.
        FCol = FTable->columns() - 1;
        FCur = FTable->cellAt(FRow, FCol).lastCursorPosition();
        FPending = true;
    } else {
        FCur = FTable->cellAt(FRow, FCol).firstCursorPosition();
        FPending = false;
    }
    FBlockUsed = false;
}

void TRtfDocBuilder::EndCell(const TRtfParaState& para, const QTextCharFormat& fmt)
{
    Prepare(para, true);
    ApplyBlock(para, fmt);
    FBlockUsed = false; // its format is set; the end of input must not set it again
    ++FCol;
    FNeedMove = true;
}

void TRtfDocBuilder::EndRow()
{
    if (!FTable)
        return;
    FRowEnded = true;
    FNeedMove = false;
    if (FRowWordsLeft > 0)
        --FRowWordsLeft;
}

void TRtfDocBuilder::EndTable()
{
    // Unused rows go in small batches from the end (one removal compares
    // each of its cells with all the others it removed).
    const int used = FRow + 1;
    while (FTable->rows() > used) {
        const int n = qMin(FTable->rows() - used, 256);
        FTable->removeRows(FTable->rows() - n, n);
    }
    FCur = FTable->lastCursorPosition();
    FCur.movePosition(QTextCursor::NextBlock);
    FTable = nullptr;
    FNextRowDefined = false;
    FPending = false;
    FBlockUsed = false;
    FPrevList = nullptr;
}

void TRtfDocBuilder::Finish()
{
    if (FBlockUsed && !FPending)
        ApplyBlock(FLastPara, FLastChar);
    if (FTable)
        EndTable();
}
