#pragma once

// The image library sidebar ("Image Library"): the categories of the image
// library (the sub-folders of TmtAppPaths::GetImagesFolder) as a tree, and the
// pictures of the chosen category, or of a keyword search in the library's
// index (TImgKeywordMgr), as thumbnails. One click on a thumbnail puts the
// picture on the selected topics (TmtAppIcons::AddImageToTopic: one undo step);
// the menus add files and categories, delete them, open a picture in the
// desktop's editor and reload.
//
// The top row (add button, search box, search button) shows only when the
// index exists. A picture may have a hint file beside it: the same name with
// ".txt". Category display names come from the language's names file of the
// library ("Folder Names" section, keys relative to the root with "\", "Images"
// for the root); without it a node shows its folder's name.
//
// The first time the library folder is made it is filled from the library
// installed with the program (<program data>/Images).
//
// Singleton (TmtSidebarInstance); the main window docks it and releases it.

#include "panels/base/BaseSidebarForm.h"
#include "panels/imagelib/mtLibrarySidebarU.h"

#include <QPoint>
#include <QStringList>

class QAction;
class QLineEdit;
class QMenu;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TmmTopicImage;
class TmtThumbnailView;

class TfrmImageSidebar : public TfrmBaseSidebar, public TmtSidebarInstance<TfrmImageSidebar> {
    Q_OBJECT
    friend class TmtSidebarInstance<TfrmImageSidebar>;

public:
    ~TfrmImageSidebar() override;

    // The library root, with a trailing "/".
    static QString LibraryRoot();
    // Pictures the library shows ("*.png", "*.jpg", ...).
    static QStringList PictureNameFilters();
    // The node roles: the folder path and the display name.
    static constexpr int PathRole = Qt::UserRole + 1;
    static constexpr int DisplayNameRole = Qt::UserRole + 2;

    // Re-reads the category display names.
    void UpdateImageCategoryNames();
    // Shows the pictures of the selected category.
    void LoadImagesOfSelectedFolder();
    // Builds the category tree anew and shows the root's pictures.
    void BuildCategoryTree();
    // The keyword search of the search box's text (the search action).
    void SearchImages();
    // The thumbnail the actions work on: the selected cell when it is selected
    // or hot; -1 when none.
    int CurrentThumbnail() const;

    void UIThemeSwitched() override;

    // ---- Parts (for the main window and tests) ----
    QTreeWidget* CategoryTree() const { return FTree; }
    TmtThumbnailView* Viewer() const { return FViewer; }
    QLineEdit* SearchBox() const { return FSearch; }
    QWidget* TopPanel() const { return FTopPanel; }
    QSplitter* Splitter() const { return FSplitter; }
    QMenu* ViewerMenu() const { return FViewerMenu; }
    QMenu* TreeMenu() const { return FTreeMenu; }
    // "actAddToTopic", "actAddFileToLib", "actEditWithDefaultEditor",
    // "actRefresh", "actDelete", "actAddCategory", "actDeleteCategory",
    // "actSearch"; nullptr for another name.
    QAction* ActionByName(const QString& aName) const;
    // Sets every action's enabled state from the current state.
    void UpdateActions();
    // The search results of the last search (paths).
    const QStringList& SearchResults() const { return FSearchResults; }

protected:
    TfrmImageSidebar();
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void CreateActions();
    void AddChildFolders(QTreeWidgetItem* aParent, const QString& aPath);
    QTreeWidgetItem* FocusedCategory() const;
    QString ThumbnailHint(const QString& aFile) const;
    void OnCellReleased(int aRow, Qt::MouseButton aButton, Qt::KeyboardModifiers aModifiers);
    void AddToTopic();
    // True when every selected topic of the active map shows aImage already
    // (the same pixels at the same size).
    static bool AllSelectedTopicsShow(const TmmTopicImage& aImage);
    void AddFileToLibrary();
    void EditWithDefaultEditor();
    void DeletePictures();
    void AddCategory();
    void DeleteCategory();
    void ToggleCategories();

    QWidget* FTopPanel;
    QToolButton* FAddButton;
    QLineEdit* FSearch;
    QToolButton* FSearchButton;
    QSplitter* FSplitter;
    QTreeWidget* FTree;
    TmtThumbnailView* FViewer;
    QMenu* FViewerMenu;
    QMenu* FTreeMenu;
    QStringList FSearchResults;
    LibrarySidebar::TViewReactions FReactions;
    QPoint FHandlePressPos;
};
