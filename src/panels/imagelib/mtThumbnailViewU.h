#pragma once

// TmtThumbnailView: a view of picture cells, one square cell per file, without
// captions, as the image library and the legacy icon library show them.
//
// - Content: the picture files of one folder (SetFolder; names matching the
//   name filters, sorted by name ignoring case) or a given list of files
//   (SetFiles, kept in its order, duplicates included).
// - Thumbnails are made off the GUI thread, on the view's own thread pool, by
//   the loader the owner gives (it must be safe to call on any thread; a null
//   image means "cannot be read"). A cell asks for its thumbnail when it is
//   first painted, so a folder of thousands of pictures costs only what is on
//   the screen. A file that cannot be read is reported once through
//   LoadFailed, on the GUI thread.
// - Multi-selection (Shift, Ctrl), a right click selects the cell under the
//   mouse (keeping a selection that already holds it), hot tracking: the cell
//   under the mouse is "hot" and stays hot while a popup menu of the view is
//   open.
// - Each cell's tool tip comes from the hint provider.
//
// The "selected cell" is the view's current cell; it counts as selected when
// the selection holds it.

#include <QImage>
#include <QListView>
#include <QStringList>
#include <functional>

class QMenu;
class TmtThumbnailModel;

class TmtThumbnailView : public QListView {
    Q_OBJECT
public:
    using TLoader = std::function<QImage(const QString& aFile, const QSize& aMaxSize)>;
    using THintProvider = std::function<QString(const QString& aFile)>;

    // aCellSize: the side of a cell in pixels (the picture gets the cell less
    // a padding of one pixel on each side).
    TmtThumbnailView(int aCellSize, TLoader aLoader, QWidget* aParent = nullptr);
    ~TmtThumbnailView() override;

    void SetNameFilters(const QStringList& aFilters) { FNameFilters = aFilters; }
    // The library the folders belong to: a file that is a symbolic link
    // leading outside it is not shown (empty: every file is).
    void SetLibraryRoot(const QString& aRoot) { FLibraryRoot = aRoot; }
    void SetHintProvider(THintProvider aProvider) { FHintProvider = std::move(aProvider); }
    // The menu a right click opens (not owned; nullptr: none).
    void SetPopupMenu(QMenu* aMenu) { FPopup = aMenu; }

    // Shows the pictures of aFolder (an empty name: none).
    void SetFolder(const QString& aFolder);
    const QString& Folder() const { return FFolder; }
    // Shows aFiles in their order; the folder becomes empty.
    void SetFiles(const QStringList& aFiles);
    // Reads the folder again (or shows the same files again, dropping those
    // that are gone); the thumbnails are made anew.
    void Reload();
    void Clear();

    int Count() const;
    QString FileAt(int aRow) const;
    QStringList Files() const;
    // The selected cell (the current one) or -1; whether it is selected.
    int SelectedRow() const;
    bool IsRowSelected(int aRow) const;
    // The hot cell or -1.
    int HotRow() const { return FHotRow; }
    // The files of the selected cells in row order.
    QStringList SelectedFiles() const;
    // Selects the one cell aRow (and makes it current); -1 clears.
    void SelectRow(int aRow);

    // Thumbnails: whether cell aRow has its picture (or failed), and the picture.
    bool ThumbnailDone(int aRow) const;
    QImage Thumbnail(int aRow) const;
    // True when no thumbnail is being made.
    bool ThumbnailsIdle() const;

    int CellSize() const { return FCellSize; }

Q_SIGNALS:
    // A mouse button went down on the view (before the selection changes).
    void ViewMousePressed(Qt::MouseButton aButton);
    // A button was released over the view; aRow is the cell under the mouse or -1.
    void CellReleased(int aRow, Qt::MouseButton aButton, Qt::KeyboardModifiers aModifiers);
    // The mouse moved over the view.
    void ViewMouseMoved();
    // Enter or Return in the view.
    void EnterPressed();
    // aFile could not be read as a picture (once per file and content).
    void LoadFailed(const QString& aFile);
    // The selection or the selected cell changed.
    void SelectionChanged();

protected:
    void mousePressEvent(QMouseEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;
    void mouseMoveEvent(QMouseEvent* aEvent) override;
    void leaveEvent(QEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;
    void contextMenuEvent(QContextMenuEvent* aEvent) override;

private:
    void SetHotRow(int aRow);
    void ConnectSelection();

    int FCellSize;
    TmtThumbnailModel* FModel;
    QString FFolder;
    QStringList FNameFilters;
    QString FLibraryRoot;
    THintProvider FHintProvider;
    QMenu* FPopup = nullptr;
    int FHotRow = -1;
    bool FMenuOpen = false;

    friend class TmtThumbnailModel;
};
