#pragma once

// The hyperlinks sidebar: the links of the one topic selected in the active
// map, in a grid over the topic's own list. A person opens, adds, edits and
// deletes links there, and drops files, folders, web addresses or text onto
// it. Links change on the topic directly (one change report of the map, no
// undo step). Paths are stored relative to the map's folder when they lie in
// it or below it and the map has a file name; otherwise as given.
//
// The grid is read only while the sidebar shows in an open panel, or when
// forced (the main window forces a read when it shows the panel). Deleting a
// topic's last link hides the panel; Esc hides it too.

#include "panels/links/mtTopicListSidebarU.h"

#include <QAbstractTableModel>

class QAction;
class QMenu;
class QToolButton;
class TmmHyperLink;
class TmmTopic;
class TmtLinkGrid;

// The rows of the grid: the links of one topic, read from its list on demand.
class TmtHyperlinkModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { colIcon, colDesc, colUrl, colIsDefault, colEdit, colDel, ColumnCount };
    explicit TmtHyperlinkModel(QObject* aParent);
    // Shows aTopic's links (nullptr: none) from now on.
    void Reset(TmmTopic* aTopic);
    TmmHyperLink* Link(int aRow) const;

    int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& aParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& aIndex, int aRole) const override;
    QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole) const override;

private:
    TmmTopic* FTopic = nullptr;
};

class TfrmHyperlinkSidebar : public TfrmTopicListSidebar, public TmtSidebarInstance<TfrmHyperlinkSidebar> {
    Q_OBJECT
    friend class TmtSidebarInstance<TfrmHyperlinkSidebar>;

public:
    ~TfrmHyperlinkSidebar() override;

    // Refills the grid from the bound topic when forced or not yet read.
    void ReadLinksFromSelectedTopic(bool aForceRead) { ReadList(aForceRead); }
    void SetFocus() override;
    void ScaleControlsForCurrentDpi() override;
    void UIThemeSwitched() override;

    // The link of the selected row; nullptr when none.
    TmmHyperLink* SelectedLink() const;
    // Adds one dropped or typed path as a link (relative when below the map's
    // folder); True when added.
    bool AddPathLink(const QString& aPath);
    // Adds the links of a drop; True when one was added.
    bool DropLinks(const class QMimeData* aData);

    // The commands (also on the popup menu): Open, Add, Edit, Delete.
    void ExecOpen();
    void ExecAdd();
    void ExecEdit();
    void ExecDelete();

    TmtLinkGrid* Grid() const { return FGrid; }
    TmtHyperlinkModel* Model() const { return FModel; }
    QMenu* PopupMenu() const { return FPopup; }
    QToolButton* AddButton() const { return FAddButton; }
    QAction* actAdd = nullptr;
    QAction* actOpen = nullptr;
    QAction* actDel = nullptr;
    QAction* actEdit = nullptr;

protected:
    TfrmHyperlinkSidebar();
    void ShowListOf(TmmTopic* aTopic) override;
    void dragEnterEvent(QDragEnterEvent* aEvent) override;
    void dragMoveEvent(QDragMoveEvent* aEvent) override;
    void dropEvent(QDropEvent* aEvent) override;

private:
    void CellClicked(const QModelIndex& aIndex);
    void UpdateActions();
    // After a change of the default flag: the indicator and the grid.
    void ApplyDefaultChange(TmmHyperLink* aLink, bool aNewDefault, bool aLostDefault);

    TmtLinkGrid* FGrid;
    TmtHyperlinkModel* FModel;
    QMenu* FPopup;
    QToolButton* FAddButton;
};

// The hyperlinks sidebar's widget for its panel.
QWidget* CreateHyperlinkSidebarWidget();
