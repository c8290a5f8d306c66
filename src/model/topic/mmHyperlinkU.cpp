/*
 * Stores a topic's links, resolves relative paths against the map's folder and finds a file-type
 * icon for each link. The icon choice first sorts the link by kind, then asks for an extension or
 * an existing file; the MIME type found that way gives an icon name, and the name gives an index.
 * The registry behind the indexes is shared by the whole process and guarded by one mutex. Names
 * are only appended to it, so an index once handed out stays valid.
 */
#include "model/topic/mmHyperlinkU.h"

#include "common/MyUtilsText.h"
#include "kz/KzFileUtils.h"
#include "kz/mtUiServices.h"

#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QMutex>
#include <QStringList>
#include <algorithm>

TmmHyperLink::TmmHyperLink(const QString& aUrl, const QString& aCaption, bool aIsDefault)
    : FCaption(aCaption)
    , FIsDefault(aIsDefault)
    , FUrl(aUrl)
{
}

void TmmHyperLink::SetCaption(const QString& aValue)
{
    if (FCaption != aValue)
        FCaption = aValue;
}

void TmmHyperLink::SetIsDefault(bool aValue) { FIsDefault = aValue; }

void TmmHyperLink::SetUrl(const QString& aValue)
{
    if (FUrl != aValue)
        FUrl = aValue;
}

void TmmHyperLink::Assign(const TmmHyperLink& aSource)
{
    SetUrl(aSource.Url());
    SetCaption(aSource.Caption());
    SetIsDefault(aSource.IsDefault());
}

QString TmmHyperLink::GetAbsoluteUrl(const QString& aBaseDir) const
{
    if (!IsRelativeFilePath(FUrl))
        return FUrl;
    const QString abs = GetAbsolutePath(FUrl, QFileInfo(aBaseDir).absoluteFilePath());
    // A target that does not exist gives back the relative text as stored, so callers cannot
    // assume that the result is absolute.
    return QFileInfo::exists(abs) ? abs : FUrl;
}

QString MmExtractFileExt(const QString& aPath)
{
    const qsizetype dot = aPath.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    const qsizetype delim
        = std::max(aPath.lastIndexOf(QLatin1Char('/')), aPath.lastIndexOf(QLatin1Char('\\')));
    // The dot must lie in the last part of the path: in "docs.v2/readme" it is at 4 and the slash
    // at 7, so there is no extension. A colon after the dot rules it out in the same way.
    if (delim > dot || aPath.lastIndexOf(QLatin1Char(':')) > dot)
        return QString();
    return aPath.mid(dot);
}

int TmmHyperLink::GetSystemImageIdxByExt(const QString& aMindMapPath) const
{
    // Mail and web addresses are sorted out before the file tests, so that an address is not
    // looked up as a path.
    if (TmtHelperText::IsOutlookLink(FUrl))
        return TmmSystemImages::IndexByExt(QStringLiteral(".msg"));
    if (TmtHelperText::IsEmail(FUrl)) {
        const int idx = TmmSystemImages::IndexByExt(QStringLiteral(".msg"));
        // The second extension is tried only when the first has no icon (-1).
        return idx >= 0 ? idx : TmmSystemImages::IndexByExt(QStringLiteral(".eml"));
    }
    if (TmtHelperText::IsUrl(FUrl)) {
        const int idx = TmmSystemImages::IndexByExt(QStringLiteral(".htm"));
        return idx >= 0 ? idx : TmmSystemImages::IndexByExt(QStringLiteral(".html"));
    }
    const bool relative = IsRelativeFilePath(FUrl);
    // Only an absolute path names a folder by itself; a relative one is taken
    // from the map's folder below, never from the program's working folder.
    if (!relative && QFileInfo(FUrl).isDir())
        return TmmSystemImages::IndexOfFile(FUrl);
    if (relative)
        return TmmSystemImages::IndexOfFile(GetAbsoluteUrl(QFileInfo(aMindMapPath).absolutePath()));
    // An absolute file path is judged by its extension alone, so it gets an icon even when the
    // file is missing.
    const QString ext = MmExtractFileExt(FUrl);
    if (ext.isEmpty())
        return -1;
    // Each program gets its own entry (the original showed the program's own icon).
    if (ext.toUpper() == QLatin1String(".EXE"))
        return TmmSystemImages::IndexByExt(FUrl);
    return TmmSystemImages::IndexByExt(ext);
}

void TmmHyperlinkList::SetDefaultLink(TmmHyperLink* aLink)
{
    if (aLink)
        aLink->SetIsDefault(true);
    // Links are compared by pointer, so another entry with the same address also loses the flag.
    for (TmmHyperLink* l : *this)
        if (l != aLink)
            l->SetIsDefault(false);
}

TmmHyperLink* TmmHyperlinkList::FindDefaultLink(bool ReturnFirstIfNoDefault) const
{
    if (IsEmpty())
        return nullptr;
    // Several links can carry the flag, because SetIsDefault and Assign change one link without
    // clearing the others; list order then decides.
    for (TmmHyperLink* l : *this)
        if (l->IsDefault())
            return l;
    return ReturnFirstIfNoDefault ? First() : nullptr;
}

bool SelectDirectoryW(const QString& aCaption, const QString& aRoot, QString& aDirectory)
{
    // aDirectory serves as the starting folder only when aRoot is empty.
    const QString dir = UiService().GetExistingDirectory(aCaption, aRoot.isEmpty() ? aDirectory : aRoot);
    if (dir.isEmpty())
        return false;
    aDirectory = dir;
    return true;
}

namespace {

// Names and ByName mirror each other and must grow together, which IndexOfName takes care of.
// ByKey is only a cache, and several keys may lead to one index.
struct TSystemImageRegistry {
    QMutex Lock;
    QStringList Names; // index -> theme icon name
    QHash<QString, int> ByName;
    QHash<QString, int> ByKey; // lower-cased extension or file name -> index

    // The caller must already hold Lock; this method does not take it. A new name gets the next
    // free position: with 3 names stored, it becomes index 3.
    int IndexOfName(const QString& aName)
    {
        const auto it = ByName.constFind(aName);
        if (it != ByName.constEnd())
            return it.value();
        Names << aName;
        ByName.insert(aName, int(Names.size()) - 1);
        return int(Names.size()) - 1;
    }
};

TSystemImageRegistry& Registry()
{
    // Built on the first call; the language makes that initialization thread-safe.
    static TSystemImageRegistry r;
    return r;
}

QString IconNameOf(const QMimeType& aType)
{
    const QString name = aType.iconName();
    return name.isEmpty() ? aType.genericIconName() : name;
}

} // namespace

int TmmSystemImages::IndexByExt(const QString& aFileExt)
{
    if (aFileExt.isEmpty())
        return -1;
    const QString key = aFileExt.toLower();
    TSystemImageRegistry& r = Registry();
    // Held from the lookup to the insert, so two threads asking for the same new key cannot both
    // add it.
    QMutexLocker lock(&r.Lock);
    const auto it = r.ByKey.constFind(key);
    if (it != r.ByKey.constEnd())
        return it.value();
    // An extension alone is looked up as the name of an ordinary file, as the
    // shell does for a file that need not exist.
    const QString fileName
        = aFileExt.startsWith(QLatin1Char('.')) ? QStringLiteral("x") + aFileExt : aFileExt;
    // Only the name is matched and no file is read: ".PDF" is cached as ".pdf" and looked up as
    // "x.PDF".
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    if (!type.isValid())
        return -1;
    const int idx = r.IndexOfName(IconNameOf(type));
    r.ByKey.insert(key, idx);
    return idx;
}

int TmmSystemImages::IndexOfFile(const QString& aPath)
{
    const QFileInfo fi(aPath);
    if (aPath.isEmpty() || !fi.exists())
        return -1;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fi, QMimeDatabase::MatchExtension);
    if (!type.isValid())
        return -1;
    TSystemImageRegistry& r = Registry();
    // Taken only after the file system and MIME lookups, so slow storage does not hold up other
    // threads. The path is not cached: each call tests again whether it exists.
    QMutexLocker lock(&r.Lock);
    return r.IndexOfName(IconNameOf(type));
}

QString TmmSystemImages::IconName(int aIndex)
{
    TSystemImageRegistry& r = Registry();
    QMutexLocker lock(&r.Lock);
    // The name is returned as a copy made under the lock, since another thread may be appending to
    // the list.
    return aIndex >= 0 && aIndex < r.Names.size() ? r.Names[aIndex] : QString();
}
