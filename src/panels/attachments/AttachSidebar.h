#pragma once

// The attachments sidebar: the files attached to the one topic selected in
// the active map, in a grid over the topic's own list. A person opens, saves
// out, renames, deletes and adds attachments there, and drops files onto it.
// Attachments change on the topic directly (no undo step).
//
// An attachment's name comes from the map and is never trusted as a path:
// saving out proposes only its safe base name, and opening writes the copy
// into a private temporary folder (the map's attachment handler).

#include "panels/links/mtTopicListSidebarU.h"

#include <QAbstractTableModel>

class QAction;
class QMenu;
class QToolButton;
class TmmAttachment;
class TmmTopic;
class TmtLinkGrid;

class TmtAttachModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { colIcon, colFileName, colEdit, colDel, ColumnCount };
    explicit TmtAttachModel(QObject* aParent);
    void Reset(TmmTopic* aTopic);
    TmmAttachment* Attachment(int aRow) const;

    int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& aParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& aIndex, int aRole) const override;
    QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole) const override;

private:
    TmmTopic* FTopic = nullptr;
};

class TfrmAttachSidebar : public TfrmTopicListSidebar, public TmtSidebarInstance<TfrmAttachSidebar> {
    Q_OBJECT
    friend class TmtSidebarInstance<TfrmAttachSidebar>;

public:
    ~TfrmAttachSidebar() override;

    // Refills the grid from the bound topic when forced or not yet read.
    void ShowAttachmentListForSelectedTopic(bool aForceRead) { ReadList(aForceRead); }
    void SetFocus() override;
    void ScaleControlsForCurrentDpi() override;
    void UIThemeSwitched() override;

    TmmAttachment* SelectedAttachment() const;
    // Attaches one file; False (with a message) for the map's own file or a
    // file that cannot be read.
    bool AddFile(const QString& aPath);
    // Attaches every dropped file; True when one was added.
    bool DropFiles(const QStringList& aPaths);

    void ExecOpen();
    void ExecSaveAs();
    void ExecAdd();
    void ExecRename();
    void ExecDelete();

    TmtLinkGrid* Grid() const { return FGrid; }
    TmtAttachModel* Model() const { return FModel; }
    QMenu* PopupMenu() const { return FPopup; }
    QAction* actAdd = nullptr;
    QAction* actOpenSelected = nullptr;
    QAction* actRename = nullptr;
    QAction* actDelete = nullptr;
    QAction* actSaveAs = nullptr;

protected:
    TfrmAttachSidebar();
    void ShowListOf(TmmTopic* aTopic) override;
    void dragEnterEvent(QDragEnterEvent* aEvent) override;
    void dragMoveEvent(QDragMoveEvent* aEvent) override;
    void dropEvent(QDropEvent* aEvent) override;

private:
    void UpdateActions();
    void SelectRow(int aRow);

    TmtLinkGrid* FGrid;
    TmtAttachModel* FModel;
    QMenu* FPopup;
};

QWidget* CreateAttachSidebarWidget();
