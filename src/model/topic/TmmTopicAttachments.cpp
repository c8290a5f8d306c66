// Topic hyperlinks and attachments, and the temporary copies through which an
// attachment is opened in another program.
//
// An attachment's file name comes from the map file and is not trusted: it
// never decides a path by itself. A temporary copy is written into a new
// private folder (owner-only access) under the temporary folder, named by a
// safe base name of the attachment's name (no folder part, no "." or "..");
// only such a folder is ever removed with its contents.

#include "model/topic/TmmTopic.h"

#include "common/MyUtils.h"
#include "kz/KzFileUtils.h"
#include "kz/KzSysUtils.h"
#include "kz/KzUtils.h"
#include "model/map/mmMindMapBaseU.h"
#include "model/topic/mmAttachmentU.h"
#include "model/topic/mmHyperlinkU.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Prefix of the private folders of temporary copies; a GUID follows.
const QString kAttachFolderPrefix = QStringLiteral("brc-attach-");

// The folder a temporary copy of an attachment goes into: a new, empty,
// owner-only folder under the temporary folder. Empty when it cannot be made.
QString CreatePrivateAttachFolder()
{
    const QString path = mtHelper->GetTempDir() + kAttachFolderPrefix + GenGUID();
    if (!QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QString();
    return path;
}

// True only for a folder made by CreatePrivateAttachFolder: a real folder (not
// a link) directly under the temporary folder, named by the prefix and a GUID.
bool IsPrivateAttachFolder(const QString& aFolder)
{
    static const QRegularExpression name(QStringLiteral("^brc-attach-[0-9A-F]{32}$"));
    const QFileInfo fi(aFolder);
    if (fi.isSymLink() || !fi.isDir() || !name.match(fi.fileName()).hasMatch())
        return false;
    const QString tempDir = QFileInfo(mtHelper->GetTempDir()).canonicalFilePath();
    return !tempDir.isEmpty() && QFileInfo(fi.absolutePath()).canonicalFilePath() == tempDir;
}

// Removes a temporary copy and its private folder; a file outside such a
// folder is left alone.
void RemoveTempCopy(const QString& aTempFileName)
{
    const QString folder = QFileInfo(aTempFileName).absolutePath();
    if (!IsPrivateAttachFolder(folder))
        return;
    TryDeleteFile(aTempFileName);
    // removeRecursively removes links themselves, never what they point to.
    QDir(folder).removeRecursively();
}

} // namespace

QString TmmTopicAttachments::SafeAttachmentBaseName(const QString& aName)
{
    QString leaf = aName;
    const qsizetype cut = std::max(leaf.lastIndexOf(u'/'), leaf.lastIndexOf(u'\\'));
    if (cut >= 0)
        leaf = leaf.mid(cut + 1);
    for (QChar& c : leaf)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'_';
    leaf = TmtHelperFiles::GetValidFileName(leaf, QStringLiteral("_"), true);
    if (leaf.isEmpty() || leaf == QLatin1String(".") || leaf == QLatin1String(".."))
        return QStringLiteral("attachment");
    return leaf;
}

void TmmTopicAttachments::RemoveAttachmentTempCopy(const QString& aTempFileName)
{
    RemoveTempCopy(aTempFileName);
}

// ---------------------------------------------------------------- hyperlinks

bool TmmTopic::HasHyperlinks() const { return FHyperlinkList && FHyperlinkList->Count() > 0; }

bool TmmTopic::AddHyperlink(TmmHyperLink* aLink, bool SetAsDefaultIfNoLinks)
{
    if (!FHyperlinkList)
        FHyperlinkList = std::make_unique<TmmHyperlinkList>(true);
    if (SetAsDefaultIfNoLinks && FHyperlinkList->Count() == 0)
        aLink->SetIsDefault(true);
    FHyperlinkList->Add(aLink);
    if (aLink->IsDefault())
        SetDefaultLink(aLink, false);
    if (!IsLoading())
        UpdateHyperlinkIndicatorIcon(true);
    Changed(true);
    return true;
}

bool TmmTopic::AddHyperlink(const QString& aUrl, const QString& aCaption, bool aTryConvertToRelPath)
{
    auto link = std::make_unique<TmmHyperLink>();
    QString url = aUrl;
    if (aTryConvertToRelPath && PathExists(aUrl)) {
        const QString mapFile = GetMindMapFilePath();
        if (!mapFile.isEmpty())
            url = GetRelativePath(aUrl, QFileInfo(mapFile).absolutePath());
    }
    link->SetUrl(url);
    link->SetCaption(aCaption);
    return AddHyperlink(link.release(), true);
}

bool TmmTopic::RemoveHyperlink(TmmHyperLink* aLink)
{
    if (!FHyperlinkList || FHyperlinkList->Remove(aLink) < 0)
        return false;
    if (FHyperlinkList->Count() == 0)
        FHyperlinkList.reset();
    UpdateIndicatorIcons(true);
    Changed(true);
    return true;
}

void TmmTopic::SetDefaultLink(TmmHyperLink* aLink, bool UpdateIndicatorIcon)
{
    if (!FHyperlinkList)
        return;
    FHyperlinkList->SetDefaultLink(aLink);
    if (UpdateIndicatorIcon) {
        UpdateHyperlinkIndicatorIcon(true);
        UpdateIndicatorIcons(true);
    }
    Changed(true);
}

TmmHyperLink* TmmTopic::FindDefaultLink(bool ReturnFirstIfNoDefault) const
{
    return FHyperlinkList ? FHyperlinkList->FindDefaultLink(ReturnFirstIfNoDefault) : nullptr;
}

// ---------------------------------------------------------------- attachments

TmmTopicAttachments::TmmTopicAttachments(TmmTopic& aTopic)
    : FTopic(aTopic)
{
}

TmmTopicAttachments::~TmmTopicAttachments() = default;

void TmmTopicAttachments::SetAttachList(std::unique_ptr<TmmAttachList> aValue)
{
    FAttachList = std::move(aValue);
}

bool TmmTopicAttachments::HasAttachments() const { return FAttachList && FAttachList->Count() > 0; }

bool TmmTopicAttachments::AddAttachment(TmmAttachment* anAttach)
{
    if (!FAttachList)
        FAttachList = std::make_unique<TmmAttachList>(true);
    FAttachList->Add(anAttach);
    if (!FTopic.IsLoading())
        FTopic.UpdateIndicatorIcons(true);
    FTopic.Changed(true);
    return true;
}

bool TmmTopicAttachments::AddAttachment(const QString& aFileNameNoFolder, const QString& aFullPath)
{
    if (!TmmAttachment::CheckCanLoadFile(aFullPath, true, true))
        return false;
    auto a = std::make_unique<TmmAttachment>();
    if (!a->LoadFromFile(aFullPath))
        return false;
    a->SetFileName(aFileNameNoFolder.isEmpty() ? QFileInfo(aFullPath).fileName() : aFileNameNoFolder);
    a->SetDateModified(TmtHelperFiles::GetFileModifedTime(aFullPath));
    return AddAttachment(a.release());
}

bool TmmTopicAttachments::RemoveAttachment(TmmAttachment* anAttachment)
{
    if (!FAttachList || FAttachList->Remove(anAttachment) < 0)
        return false;
    if (FAttachList->Count() == 0)
        FAttachList.reset();
    if (!FTopic.IsLoading())
        FTopic.UpdateIndicatorIcons(true);
    FTopic.Changed(true);
    return true;
}

bool TmmTopicAttachments::SaveAttachmentToTempFile(int AttachIdx)
{
    if (!FAttachList || AttachIdx < 0 || AttachIdx >= FAttachList->Count())
        return false;
    TmmAttachment* a = FAttachList->Items(AttachIdx);
    if (a->IsOpened())
        return false;
    const QString folder = CreatePrivateAttachFolder();
    if (folder.isEmpty())
        return false;
    const QString file = folder + u'/' + SafeAttachmentBaseName(a->FileName());
    if (!a->SaveToFile(file)) {
        QDir(folder).removeRecursively();
        return false;
    }
    a->SetTempFileName(file);
    a->SetTempFileDateTime(TmtHelperFiles::GetFileModifedTime(file));
    return true;
}

bool TmmTopicAttachments::OpenAttachmentInShell(int AttachIdx)
{
    if (!SaveAttachmentToTempFile(AttachIdx))
        return false;
    TmmAttachment* a = FAttachList->Items(AttachIdx);
    // ShellOpen hands the file to the desktop (never a command line) and asks
    // before a program or script runs.
    if (ShellOpen(a->TempFileName(), true, false) > 32)
        return true;
    RemoveTempCopy(a->TempFileName());
    a->ResetStatusFields();
    return false;
}

bool TmmTopicAttachments::LoadAttachmentFromTempFile(int AttachIdx)
{
    if (!FAttachList || AttachIdx < 0 || AttachIdx >= FAttachList->Count())
        return false;
    TmmAttachment* a = FAttachList->Items(AttachIdx);
    const QString temp = a->TempFileName();
    if (!temp.isEmpty() && QFileInfo::exists(temp)
        && TmtHelperFiles::GetFileModifedTime(temp) != a->TempFileDateTime()
        && !TmtHelperFiles::IsFileLocked(temp)) {
        // The copy goes only once its bytes are safely back in the map.
        if (a->LoadFromFile(temp)) {
            FTopic.Changed(false);
            RemoveTempCopy(temp);
        }
    }
    a->ResetStatusFields();
    return true;
}

QString TmmTopicAttachments::GetAttachmentsNameLines(int aMax) const
{
    QString s;
    if (!FAttachList)
        return s;
    for (int i = 0; i < FAttachList->Count(); ++i) {
        if (i > 0)
            s += QStringLiteral("\r\n");
        s += FAttachList->Items(i)->FileName();
        if (i >= aMax)
            break;
    }
    return s;
}
