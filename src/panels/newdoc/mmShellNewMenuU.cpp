/*
 * Builds a menu of document templates and creates files from its items. RebuildMenu scans the
 * template folders into a list, strips or marks repeated names, asks OnAddMenuItem about the
 * candidates and moves the accepted ones into actions that own them from then on.
 * CreateNewDocument later makes the file or folder that such an item describes and reports it to
 * the menu through Owner.
 */
#include "panels/newdoc/mmShellNewMenuU.h"

#include "common/MyUtilsLang.h"
#include "common/mtAppPathsU.h"
#include "kz/KzShellRegistrationU.h"
#include "kz/mtUiServices.h"
#include "model/topic/mmHyperlinkU.h"
#include "platform/mtExceptions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>

namespace {

// While this list has entries, TemplateFolders returns it in place of the default folders.
QStringList& FolderOverride()
{
    static QStringList folders;
    return folders;
}

// XDG_TEMPLATES_DIR of ~/.config/user-dirs.dirs ("$HOME/Templates").
QString UserTemplateFolder() { return KzUserTemplatesFolder(); }

} // namespace

// ------------------------------------------------------------------ item

QString TmmShellNewItem::CreateNewDocument(
    TmmShellNewMenu* aMenu, const QString& aTargetFolder, const QString& aFileName)
{
    // Tested before the name, so an empty name raises only when the folder exists.
    if (!QFileInfo(aTargetFolder).isDir())
        return QString();
    if (aFileName.isEmpty())
        throw Exception(QStringLiteral("FileName cannot be empty"));
    QString folder = aTargetFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    // Folder /home/u/Docs, name Plan and Extension .txt give /home/u/Docs/Plan.txt; for a new
    // folder the name stands alone.
    const QString target = folder + aFileName + (NewShellKind == nmk_Folder ? QString() : Extension);
    // Without aMenu or with WarnOnOverwrite off no question is asked. A refusal ends like a
    // failure, with an empty path.
    if (aMenu && aMenu->WarnOnOverwrite && QFileInfo::exists(target)
        && UiService().MessageBox(QStringLiteral("File exists.  Overwrite existing file?"),
               QStringLiteral("Warning"), MB_OKCANCEL | MB_ICONWARNING)
            != mrOk)
        return QString();
    bool ok = false;
    switch (NewShellKind) {
    case nmk_Null: {
        QFile f(target);
        // Opening is all that is needed: it creates the file, or empties one that exists.
        ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        break;
    }
    case nmk_FileName:
        // A copy never replaces a file that exists.
        ok = QFileInfo(NewShellKindStr).isFile() && QFile::copy(NewShellKindStr, target);
        // QFile::copy takes over the template's permissions, so a read-only template would give a
        // document its owner could not edit. The result is not checked: the copy counts as made
        // either way.
        if (ok)
            QFile(target).setPermissions(
                QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        break;
    case nmk_Data: {
        QFile f(target);
        // A short write fails the comparison; empty Data passes, as 0 bytes written equal its
        // size.
        ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(Data) == Data.size();
        break;
    }
    case nmk_Folder:
        // mkpath also succeeds for a folder that exists, so its path is returned then too.
        ok = QDir().mkpath(target);
        break;
    case nmk_Command:
    case nmk_Shortcut:
    case nmk_Unknown:
        // Commands are never run.
        ok = false;
        break;
    }
    if (!ok)
        return QString();
    // Owner is set when an item enters a menu, so an item created outside one reports nothing. The
    // callback is that of the owning menu, whichever aMenu was passed.
    if (Owner && Owner->OwnerMenu() && Owner->OwnerMenu()->OnAfterFileCreate)
        Owner->OwnerMenu()->OnAfterFileCreate(this, target);
    return target;
}

// ------------------------------------------------------------------ list

QStringList TmmShellNewItemList::TemplateFolders()
{
    if (!FolderOverride().isEmpty())
        return FolderOverride();
    QStringList folders;
    const QString user = UserTemplateFolder();
    if (!user.isEmpty())
        folders << user;
    // Joined without a slash, so GetProgramDataFolder() has to end in one.
    folders << TmtAppPaths::GetProgramDataFolder() + QStringLiteral("templates");
    return folders;
}

void TmmShellNewItemList::SetTemplateFolders(const QStringList& aFolders) { FolderOverride() = aFolders; }

void TmmShellNewItemList::BuildList()
{
    Clear();
    // Override cursors stack up, so any new exit from this function must restore the cursor as
    // well.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (const QString& folder : TemplateFolders()) {
        const QFileInfoList files
            = QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& fi : files) {
            const QString ext = fi.suffix();
            // Desktop entries and links are launchers, not documents.
            if (ext.compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0
                || ext.compare(QLatin1String("lnk"), Qt::CaseInsensitive) == 0 || fi.isSymLink()
                || fi.completeBaseName().isEmpty())
                continue;
            auto item = std::make_unique<TmmShellNewItem>();
            // The split is at the last dot: report.tar.gz gives the name report.tar and the
            // extension .gz, which together make the file name again. A file without a suffix
            // keeps an empty extension.
            item->Extension = ext.isEmpty() ? QString() : u'.' + ext;
            item->FileType = fi.completeBaseName();
            // An empty template needs no copying, so it becomes nmk_Null and a new empty file
            // stands for it.
            item->NewShellKind = fi.size() == 0 ? nmk_Null : nmk_FileName;
            item->NewShellKindStr = fi.absoluteFilePath();
            item->IconName = TmmSystemImages::IconName(TmmSystemImages::IndexByExt(item->Extension));
            Items.push_back(std::move(item));
        }
    }
    QApplication::restoreOverrideCursor();
}

// Compares display names alone: Letter.odt and Letter.txt are duplicates of each other.
bool TmmShellNewItemList::IsDuplicate(const TmmShellNewItem* aItem) const
{
    for (const auto& it : Items)
        if (it.get() != aItem && it->FileType == aItem->FileType)
            return true;
    return false;
}

// The order of Items decides which one stays. By default the user's folder is scanned first, so a
// user's Letter.odt wins over a shipped Letter.txt.
void TmmShellNewItemList::StripDuplicates()
{
    QStringList seen;
    std::vector<std::unique_ptr<TmmShellNewItem>> kept;
    for (auto& it : Items) {
        if (seen.contains(it->FileType))
            continue;
        seen << it->FileType;
        kept.push_back(std::move(it));
    }
    Items = std::move(kept);
}

// ------------------------------------------------------------------ menu

TmmShellNewMenuItem::TmmShellNewMenuItem(TmmShellNewMenu* aMenu, std::unique_ptr<TmmShellNewItem> aInfo)
    : QAction(aMenu)
    , FMenu(aMenu)
    , FInfo(std::move(aInfo))
{
    FInfo->Owner = this;
}

TmmShellNewMenu::TmmShellNewMenu(QWidget* aParent)
    : QMenu(aParent)
{
    setObjectName(QStringLiteral("pmFileType"));
}

QList<TmmShellNewMenuItem*> TmmShellNewMenu::Items() const
{
    QList<TmmShellNewMenuItem*> out;
    for (QAction* a : actions())
        if (auto* item = qobject_cast<TmmShellNewMenuItem*>(a))
            out << item;
    return out;
}

void TmmShellNewMenu::RebuildMenu()
{
    // Items() returns a list of its own, so deleting actions does not disturb the loop. clear()
    // then takes what is left, such as the separator.
    for (TmmShellNewMenuItem* item : Items())
        delete item;
    clear();
    FList.BuildList();
    if (CombineLikeItems)
        FList.StripDuplicates();
    const auto allowed = [this](TmmShellNewItem* aItem) { return !OnAddMenuItem || OnAddMenuItem(aItem); };
    if (NewFolderItem) {
        auto folder = std::make_unique<TmmShellNewItem>();
        folder->NewShellKind = nmk_Folder;
        folder->FileType = QStringLiteral("Folder");
        folder->IconName = QStringLiteral("folder");
        if (allowed(folder.get())) {
            auto* a = new TmmShellNewMenuItem(this, std::move(folder));
            a->setText(QStringLiteral("New Folder"));
            a->setIcon(QIcon::fromTheme(QStringLiteral("folder")));
            addAction(a);
            addSeparator();
        }
    }
    // Captions first: the items move into the menu below.
    QStringList captions;
    // IsDuplicate dereferences every entry of the list, and the loop below leaves null pointers
    // behind. Two templates named Letter get captions like "Letter  (.odt)".
    for (const auto& it : FList.Items)
        captions << (!CombineLikeItems && FList.IsDuplicate(it.get())
                ? QString(it->FileType + QStringLiteral("  (") + it->Extension + u')')
                : it->FileType);
    qsizetype i = -1;
    for (auto& it : FList.Items) {
        // Counted before the tests that skip an item, so i stays in step with captions.
        ++i;
        if (it->IsBriefcase() || it->IsCreateLink() || it->NewShellKind == nmk_Command)
            continue;
        if (!allowed(it.get()))
            continue;
        const QString caption = captions[i];
        // Read now, because the item pointer is null after the move.
        const QString icon = it->IconName;
        auto* a = new TmmShellNewMenuItem(this, std::move(it));
        // A single & would mark a shortcut letter; "R&D" becomes "R&&D" and shows as written.
        a->setText(QString(caption).replace(u'&', QStringLiteral("&&")));
        a->setIcon(QIcon::fromTheme(icon, QIcon::fromTheme(QStringLiteral("text-x-generic"))));
        addAction(a);
    }
    // What remains are moved-out null pointers and the items left out of the menu.
    FList.Clear();
}
