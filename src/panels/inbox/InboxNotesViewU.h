#pragma once

// The list of note cards of the inbox sidebar: a model over the sidebar's
// note list (row i = note i, newest first), the card painter and in-place
// editor, and the tree control "treeNotes". Row heights are measured only for
// the rows on screen, so a list of 100,000 notes opens at once, and a jump to
// a far note (a typed search, a key) measures only the page it lands on. A
// card shows at most the first 4,096 characters of its note.
// GUI thread only.

#include "kz/widgets/mtTextEditsU.h"

#include <QAbstractListModel>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <functional>

class TInboxNote;
class TInboxNoteList;

class TInboxNoteModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum { DbIdRole = Qt::UserRole, DateRole };
    explicit TInboxNoteModel(QObject* aParent = nullptr);

    // Shows aList (not owned; nullptr: no rows).
    void SetList(TInboxNoteList* aList);
    TInboxNoteList* List() const { return FList; }
    // The rows follow the list again after it changed.
    void Refill();
    TInboxNote* NoteAt(int aRow) const;

    // Called with the edited note and its new text; the note keeps its old
    // text when it returns false.
    std::function<bool(TInboxNote* aNote, const QString& aText)> OnNoteTextEdited;
    // Reads the whole text of a note the list holds only in part, before it
    // is edited.
    std::function<bool(TInboxNote* aNote)> OnNeedWholeText;

    int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& aIndex, int aRole) const override;
    bool setData(const QModelIndex& aIndex, const QVariant& aValue, int aRole) override;
    Qt::ItemFlags flags(const QModelIndex& aIndex) const override;
    QStringList mimeTypes() const override;
    // The drag payload of the notes of aIndexes, in that order.
    QMimeData* mimeData(const QModelIndexList& aIndexes) const override;
    Qt::DropActions supportedDragActions() const override;

private:
    TInboxNoteList* FList = nullptr;
};

// The in-place editor of a card: Ctrl+Enter stores, Enter breaks the line,
// Esc (released, having been pressed here) cancels; leaving it stores. A key or a line break is
// refused when it would make the text longer than MaxTextLength characters
// and longer than it is; of an input method's text, a paste or a drop, what
// fits is taken. The first refusal or cut of an edit says so in a notice, and
// so does every cut paste or drop. A longer note given to it is kept whole.
class TInboxNoteEditor : public TmtPlainTextEdit {
    Q_OBJECT
public:
    static constexpr qsizetype MaxTextLength = 2048;
    explicit TInboxNoteEditor(QWidget* aParent);

    // Whether aAdded characters may take the place of the selection (see
    // above); a refusal is told.
    bool Takes(qsizetype aAdded);
Q_SIGNALS:
    void EditAccepted();
    void EditCancelled();

protected:
    void keyPressEvent(QKeyEvent* aEvent) override;
    void keyReleaseEvent(QKeyEvent* aEvent) override;
    void focusOutEvent(QFocusEvent* aEvent) override;
    void inputMethodEvent(QInputMethodEvent* aEvent) override;
    void insertFromMimeData(const QMimeData* aSource) override;

private:
    bool FEscapePressed = false;
    // How many characters may take the place of the selection.
    qsizetype Room() const;
    void TellLimit();
    bool FToldLimit = false;
};

class TInboxCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // aView: the tree whose width the cards take.
    TInboxCardDelegate(QAbstractItemView* aView, int aMaxCardHeight);

    // The text height of the note at the card's width plus the header and
    // margins, at most the largest card height.
    QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override;
    void paint(
        QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override;

    QWidget* createEditor(
        QWidget* aParent, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override;
    void setEditorData(QWidget* aEditor, const QModelIndex& aIndex) const override;
    // The editor's whole text goes into the note.
    void setModelData(QWidget* aEditor, QAbstractItemModel* aModel, const QModelIndex& aIndex) const override;
    void updateEditorGeometry(
        QWidget* aEditor, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override;

    int HeaderHeight() const;

private:
    QAbstractItemView* FView;
    int FMaxCardHeight;
};

class TInboxNotesTree : public QTreeView {
    Q_OBJECT
public:
    explicit TInboxNotesTree(QWidget* aParent = nullptr);

    // Del and Ins (without modifiers) on the tree.
    std::function<void()> OnDeleteKey;
    std::function<void()> OnInsertKey;
    // The ids of the selected notes, in selection order.
    QList<qint64> SelectedDbIds() const;
    void scrollTo(const QModelIndex& aIndex, ScrollHint aHint = EnsureVisible) override;

protected:
    QRegion visualRegionForSelection(const QItemSelection& aSelection) const override;
    // The last row on the page (the last row of all when the page is not full).
    int LastRowShown() const;
    void keyPressEvent(QKeyEvent* aEvent) override;
    void resizeEvent(QResizeEvent* aEvent) override;
    // Offers the selected notes; the drop target removes them from the inbox
    // when it moves them (the tree itself never deletes rows after a drag).
    void startDrag(Qt::DropActions aSupportedActions) override;
};
