#pragma once

// TmtOutlineDelegate paints the outline's rows and makes their in-place
// editor.
//
// Painting: the delegate paints each row itself (TmtOutlineRow): tags,
// icons, the title in the topic's font ending in "…" when the cell is too
// narrow, the word count and the indicator icons; the icon under the mouse
// (SetHotPiece) at reduced opacity. The tree's own text drawing does not
// run. The rows are kept per topic, laid out again only when the topic's
// values or the cell's size changed, until ClearRows (the view calls it when
// it rebuilds the rows, so no row outlives its topic) or until more than
// MaxCachedRows exist.
//
// Editing: TOutlineEditLink, a plain-text editor holding the topic's text
// with its line breaks, the whole text however long, placed from
// the title's left edge to the cell's right edge and as tall as its lines
// (at least the row). Enter stores, Shift+Enter and Ctrl+Enter break the
// line (as in the canvas's caption editor), Esc restores, Up and Down
// without modifiers store and move to the neighbour row while the text is
// one line (within several lines they move the caret), leaving the editor
// stores. A stored text that differs from the topic's goes to OnTextEdited
// (the view turns it into one command).

#include "kz/widgets/mtTextEditsU.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>

class QAbstractItemView;
class TmmTopic;
class TmtOutlineRow;

// The in-place editor of an outline row. Lines are separated by "\n".
// A key or a line break is refused when it would make the text longer than
// MaxTextLength characters and longer than it is; of an input method's text,
// a paste or a drop, what fits is taken. The first refusal or cut of an edit
// says so in a notice, and so does every cut paste or drop. A longer text
// that is given (SetText) is kept whole.
class TOutlineEditLink : public TmtPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int MaxTextLength = 2048;
    explicit TOutlineEditLink(QWidget* aParent);
    TmmTopic* Topic = nullptr;

    // Whether aAdded characters may take the place of the selection (see
    // above); a refusal is told.
    bool Takes(qsizetype aAdded);

    QString Text() const { return toPlainText(); }
    void SetText(const QString& aText);
    int LineCount() const { return document()->blockCount(); }
    // The row's cell (parent pixels): the editor covers its width and grows
    // downwards from its top to show every line, inside the parent.
    void SetRowRect(const QRect& aRect);

protected:
    // Enter and Tab belong to the edit, not to the window's shortcuts.
    bool event(QEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;
    void inputMethodEvent(QInputMethodEvent* aEvent) override;
    void insertFromMimeData(const QMimeData* aSource) override;

private:
    void FitToLines();
    // How many characters may take the place of the selection.
    qsizetype Room() const;
    void TellLimit();
    QRect FRowRect;
    bool FToldLimit = false;
};

class TmtOutlineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int MaxCachedRows = 4096;
    using TImageProvider = std::function<QImage(const QString& aPath)>;

    TmtOutlineDelegate(QAbstractItemView* aTree, TImageProvider aImages);
    ~TmtOutlineDelegate() override;

    // The row of aTopic with its current values, laid out for its cell.
    TmtOutlineRow* RowFor(TmmTopic* aTopic) const;
    // The cell the row of aIndex is painted into (viewport pixels).
    QRect CellRect(const QModelIndex& aIndex) const;
    void ClearRows();
    int CachedRowCount() const { return int(FRows.size()); }
    // The piece of aTopic's row under the mouse (-1: none); the old and the
    // new row are painted again.
    void SetHotPiece(TmmTopic* aTopic, int aPiece);
    TmmTopic* HotTopic() const { return FHotTopic; }
    int HotPiece() const { return FHotPiece; }
    // Row height in pixels (26 at the 130 dpi design basis).
    static int RowHeight();

    // Called with the edited topic and the new text when an edit stores a changed text.
    std::function<void(TmmTopic* aTopic, const QString& aText)> OnTextEdited;
    // Called after an edit ended (stored or cancelled).
    std::function<void()> OnEditEnded;
    // The editor while a row is edited.
    TOutlineEditLink* Editor() const { return FEditor; }

    void paint(
        QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override;
    QWidget* createEditor(
        QWidget* aParent, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override;
    void setEditorData(QWidget* aEditor, const QModelIndex& aIndex) const override;
    void setModelData(QWidget* aEditor, QAbstractItemModel* aModel, const QModelIndex& aIndex) const override;
    void updateEditorGeometry(
        QWidget* aEditor, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override;
    void destroyEditor(QWidget* aEditor, const QModelIndex& aIndex) const override;

protected:
    bool eventFilter(QObject* aObject, QEvent* aEvent) override;

private:
    QImage IconImage(const QString& aPath) const;
    // aTopic's row laid out for a cell of aCell pixels.
    TmtOutlineRow* RowIn(TmmTopic* aTopic, const QSize& aCell) const;

    QAbstractItemView* FTree;
    TImageProvider FImages;
    mutable QHash<const TmmTopic*, std::shared_ptr<TmtOutlineRow>> FRows;
    mutable QHash<QString, QImage> FIcons;
    mutable QPointer<TOutlineEditLink> FEditor;
    TmmTopic* FHotTopic = nullptr;
    int FHotPiece = -1;
};
