#pragma once

// The new-document type menu: one item per document template of the desktop,
// as the file manager's "New Document" menu offers them. Templates come from
// the user's template folder (XDG_TEMPLATES_DIR, usually ~/Templates) and the
// program's shipped templates (<program data>/templates). A template's display
// name is its file name without the extension; its type is the extension.
//
// Creating a document copies the template file, or creates an empty file of
// the type; nothing is ever run. A registration that names a command is not
// listed.
//
// GUI thread only.

#include <QMenu>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TmmShellNewMenu;
class TmmShellNewMenuItem;

enum TNewShellKind { nmk_Unknown, nmk_Null, nmk_FileName, nmk_Command, nmk_Data, nmk_Folder, nmk_Shortcut };

class TmmShellNewItem {
public:
    QByteArray Data; // the bytes for nmk_Data
    QString Extension; // with its dot: ".txt"
    QString FileType; // the display name
    TNewShellKind NewShellKind = nmk_Unknown;
    QString IconName; // theme icon of the extension
    QString NewShellKindStr; // the template file (nmk_FileName) or command (never run)
    TmmShellNewMenuItem* Owner = nullptr;

    void FreeData() { Data.clear(); }
    bool IsBriefcase() const { return NewShellKindStr.contains(QLatin1String(",Briefcase_Create")); }
    bool IsCreateLink() const { return NewShellKindStr.contains(QLatin1String(",NewLinkHere")); }
    // Creates aFileName + Extension (a folder: aFileName) in aTargetFolder;
    // returns the path made, empty when nothing was made. Raises Exception
    // "FileName cannot be empty" for an empty name.
    QString CreateNewDocument(TmmShellNewMenu* aMenu, const QString& aTargetFolder, const QString& aFileName);
};

class TmmShellNewItemList {
public:
    std::vector<std::unique_ptr<TmmShellNewItem>> Items;

    // The template folders scanned, in order: the user's, then the program's.
    static QStringList TemplateFolders();
    // Replaces the folders (tests; empty list restores the default).
    static void SetTemplateFolders(const QStringList& aFolders);

    // Scans the template folders (sorted by file name within a folder).
    void BuildList();
    void Clear() { Items.clear(); }
    bool IsDuplicate(const TmmShellNewItem* aItem) const;
    // Keeps the first item of each display name.
    void StripDuplicates();
};

class TmmShellNewMenuItem : public QAction {
    Q_OBJECT
public:
    TmmShellNewMenuItem(TmmShellNewMenu* aMenu, std::unique_ptr<TmmShellNewItem> aInfo);
    TmmShellNewItem* ShellNewInfo() const { return FInfo.get(); }
    TmmShellNewMenu* OwnerMenu() const { return FMenu; }

private:
    TmmShellNewMenu* FMenu;
    std::unique_ptr<TmmShellNewItem> FInfo;
};

class TmmShellNewMenu : public QMenu {
    Q_OBJECT
public:
    explicit TmmShellNewMenu(QWidget* aParent = nullptr);

    bool CombineLikeItems = false;
    bool NewFolderItem = false;
    bool WarnOnOverwrite = true;
    // Asked before each item is added; false leaves it out.
    std::function<bool(TmmShellNewItem*)> OnAddMenuItem;
    std::function<void(TmmShellNewItem*, const QString&)> OnAfterFileCreate;

    void RebuildMenu();
    QList<TmmShellNewMenuItem*> Items() const;

private:
    TmmShellNewItemList FList;
};
