#pragma once

// TmtOutlineDelegate paints the outline's rows and makes their in-place
// editor.
//
// Painting: each row is drawn by its topic's row document (TmtOutlineRowDoc),
// made on first need and parsed again only when the row's HTML changed; the
// tree's own text drawing does not run. The documents are kept per topic
// until ClearDocs (the view calls it when it rebuilds the rows, so no
// document outlives its topic) or until more than MaxCachedDocs exist.
//
// Editing: TOutlineEditLink, a one-line editor of at most 2,048 characters
// placed from the title's left edge to the cell's right edge. Enter stores,
// Esc restores, Up and Down without modifiers store and move to the
// neighbour row, leaving the editor stores. A stored text that differs from
// the topic's goes to OnTextEdited (the view turns it into one command).

#include <QFont>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>

class QAbstractItemView;
class TmmTopic;
class TmtOutlineRowDoc;

// The in-place editor of an outline row.
class TOutlineEditLink : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int MaxTextLength = 2048;
    explicit TOutlineEditLink(QWidget* aParent);
    TmmTopic* Topic = nullptr;

protected:
    // Enter and Tab belong to the edit, not to the window's shortcuts.
    bool event(QEvent* aEvent) override;
};

class TmtOutlineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int MaxCachedDocs = 4096;
    using TImageProvider = std::function<QImage(const QString& aPath)>;

    TmtOutlineDelegate(QAbstractItemView* aTree, TImageProvider aImages);
    ~TmtOutlineDelegate() override;

    // The row document of aTopic holding its current HTML.
    TmtOutlineRowDoc* DocFor(TmmTopic* aTopic) const;
    void ClearDocs();
    int CachedDocCount() const { return int(FDocs.size()); }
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

    QAbstractItemView* FTree;
    TImageProvider FImages;
    mutable QHash<const TmmTopic*, std::shared_ptr<TmtOutlineRowDoc>> FDocs;
    mutable QHash<QString, QImage> FIcons;
    mutable QPointer<TOutlineEditLink> FEditor;
};
