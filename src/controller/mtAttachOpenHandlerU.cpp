#include "controller/mtAttachOpenHandlerU.h"

#include "common/MyUtilsFiles.h"
#include "common/MyUtilsLang.h"
#include "common/mtAppPathsU.h"
#include "common/mtAppServicesU.h"
#include "controller/mtAppDocsU.h"
#include "controller/mtControllerU.h"
#include "controller/mtShellIntfU.h"
#include "kz/KzSysUtils.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmAttachmentU.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>

namespace {

// The watcher of a program started for an attachment. It belongs to the
// attachment; when it goes, the program keeps running (its process object
// frees itself once the program ends).
class TAttachProcess final : public ImmAttachmentProcess {
public:
    TAttachProcess() = default;
    ~TAttachProcess() override { Detach(); }
    TAttachProcess(const TAttachProcess&) = delete;
    TAttachProcess& operator=(const TAttachProcess&) = delete;

    // Starts aProgram with aArguments (no shell); aOnFinished runs when it
    // ends, while aContext lives. False when it could not be started.
    bool Start(const QString& aProgram, const QStringList& aArguments, QObject* aContext,
        const std::function<void()>& aOnFinished)
    {
        FProcess = new QProcess;
        FProcess->setProgram(aProgram);
        FProcess->setArguments(aArguments);
        FProcess->setStandardInputFile(QProcess::nullDevice());
        FProcess->setStandardOutputFile(QProcess::nullDevice());
        FProcess->setStandardErrorFile(QProcess::nullDevice());
        QObject::connect(FProcess, &QProcess::finished, aContext,
            [aOnFinished](int, QProcess::ExitStatus) { aOnFinished(); });
        FProcess->start();
        return FProcess->waitForStarted();
    }

    void StopWaiting() override { Detach(); }

private:
    void Detach()
    {
        if (!FProcess)
            return;
        QProcess* process = FProcess;
        FProcess = nullptr;
        process->disconnect();
        // Never from inside the process object's own signal, and never by
        // ending the program.
        if (process->state() == QProcess::NotRunning)
            process->deleteLater();
        else
            QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    }

    QProcess* FProcess = nullptr;
};

QString AppCaption() { return QGuiApplication::applicationDisplayName(); }

// The user agreed to open aFile, a program, a script or a desktop entry.
bool ConfirmOpenRunnable(const QString& aFile)
{
    return UiService().MessageBox(GetLangStrFmt(QStringLiteral("s_ConfirmRunProgram"), { aFile }),
               AppCaption(), MB_YESNO | MB_ICONWARNING)
        == mrYes;
}

// Said as a hyperlink that opens nothing says it: an error notice naming the attachment.
void TellNotOpened(const char* aKey, const QString& aFileName)
{
    const QString msg = GetLangStrFmt(QString::fromLatin1(aKey), { aFileName });
    if (AppServices().GlobalData)
        AppServices().GlobalData->ShowErr(msg, QString(), 6);
    else
        UiService().ShowNotification(msg, ntError, 6000);
}

bool IsMapFileName(const QString& aFileName)
{
    return aFileName.toLower().endsWith(QString::fromLatin1(MindMapFileExt));
}

// True when the copy holds other bytes than the attachment. Compared by
// content, not by time stamp: a save within the second the copy was written
// leaves the time stamp as it was.
bool CopyDiffers(const TmmAttachment& aAttach, const QString& aCopy)
{
    const QFileInfo fi(aCopy);
    if (!fi.isFile())
        return false;
    if (fi.size() != aAttach.DataStream().size())
        return true;
    QFile f(aCopy);
    if (!f.open(QIODevice::ReadOnly))
        return true; // cannot tell: the copy is kept
    return f.readAll() != aAttach.DataStream();
}

} // namespace

TmmAttachOpenHandler::TmmAttachOpenHandler(TMindMap* aOwnerMindMap)
    : FOwnerMindMap(aOwnerMindMap)
{
    QObject::connect(&FWatcher, &QFileSystemWatcher::fileChanged, &FContext,
        [this](const QString& aPath) { TempFileChanged(aPath); });
}

TmmAttachOpenHandler::~TmmAttachOpenHandler()
{
    // A watched document that is still open keeps no pointer to this handler.
    // (Documents leave through the controller, which tells observers first.)
    if (TmtApp* app = TmtApp::AccessInstance(0))
        for (TmtDrawingDoc* doc : std::as_const(FWatchedDocs))
            if (app->FindViewCntrByMindMap(dynamic_cast<TMindMap*>(doc)))
                doc->UnregisterObserver(this);
    for (const QString& copy : std::as_const(FShellCopies))
        TmmTopicAttachments::RemoveAttachmentTempCopy(copy);
}

TmmAttachOpenHandler* TmmAttachOpenHandler::EnsureFor(TMindMap* aMap)
{
    if (!aMap)
        return nullptr;
    if (!aMap->GetAttachOpenHandler())
        aMap->SetAttachOpenHandler(std::make_unique<TmmAttachOpenHandler>(aMap));
    return dynamic_cast<TmmAttachOpenHandler*>(aMap->GetAttachOpenHandler());
}

void TmmAttachOpenHandler::Abandon(TmmAttachment* aAttach)
{
    const QString copy = aAttach->TempFileName();
    aAttach->FreeOpenProcess();
    aAttach->ResetStatusFields();
    if (!copy.isEmpty())
        TmmTopicAttachments::RemoveAttachmentTempCopy(copy);
}

bool TmmAttachOpenHandler::OpenAttachment(TmmAttachment* aAttach, bool MustFindAssociatedExe)
{
    if (!aAttach || aAttach->IsOpened() || !FOwnerMindMap)
        return false;
    int idx = -1;
    TmmTopic* topic = FOwnerMindMap->FindAttachment(aAttach, idx);
    if (!topic || !topic->Attachments().SaveAttachmentToTempFile(idx))
        return false;
    const QString copy = aAttach->TempFileName();
    // Only the owner reads and writes the copy; nothing in it runs.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    try {
        if (IsMapFileName(aAttach->FileName()))
            return OpenAsDocument(aAttach);
        bool inTerminal = false;
        const QString program = TmtHelperFiles::GetAssociatedExeName(copy, &inTerminal);
        if (!program.isEmpty() && QFileInfo(program).isExecutable())
            return OpenInAssociatedProgram(aAttach, program, inTerminal);
        if (MustFindAssociatedExe) {
            Abandon(aAttach);
            return false;
        }
        // Handed to the desktop, which asks before a program or script runs;
        // not watched, so the copy stays until the map goes. The desktop's
        // opener may find no program only after it started.
        aAttach->ResetStatusFields();
        const QString name = aAttach->FileName();
        const auto noProgram = [name] { TellNotOpened("s_AttachNoProgram", name); };
        const int result = ShellOpen(copy, true, false, noProgram);
        if (result > 32) {
            FShellCopies << copy;
        } else {
            TmmTopicAttachments::RemoveAttachmentTempCopy(copy);
            // Declined by the person: nothing more to say.
            if (result != seAccessDenied)
                noProgram();
        }
        return false;
    } catch (...) {
        if (aAttach->IsOpened())
            Abandon(aAttach);
        throw;
    }
}

bool TmmAttachOpenHandler::OpenInAssociatedProgram(
    TmmAttachment* aAttach, const QString& aProgram, bool aInTerminal)
{
    const QString copy = aAttach->TempFileName();
    if (IsExecutableTarget(copy) && !ConfirmOpenRunnable(aAttach->FileName())) {
        Abandon(aAttach);
        return false;
    }
    // A program whose desktop entry asks for a terminal (a text-mode editor)
    // runs inside one; the terminal is then the process watched.
    QString program = aProgram;
    QStringList arguments { copy };
    if (aInTerminal && !TmtHelperFiles::FindTerminalLaunch(aProgram, { copy }, program, arguments)) {
        TellNotOpened("s_AttachNoTerminal", aAttach->FileName());
        Abandon(aAttach);
        return false;
    }
    auto process = std::make_unique<TAttachProcess>();
    const ImmAttachmentProcess* key = process.get();
    const bool started
        = process->Start(program, arguments, &FContext, [this, key] { OpenProcessTerminate(key); });
    if (!started) {
        Abandon(aAttach);
        return false;
    }
    aAttach->SetOpenProcess(std::move(process));
    FWatcher.addPath(copy);
    return true;
}

bool TmmAttachOpenHandler::OpenAsDocument(TmmAttachment* aAttach)
{
    const QString copy = aAttach->TempFileName();
    TmtApp& app = TmtApp::Instance();
    if (app.Docs().LoadDocFromFile(copy, false, true)) {
        TMindMap* opened = app.ActiveMindMap();
        if (opened && opened != FOwnerMindMap && opened->GetFileName() == copy) {
            opened->RegisterObserver(this);
            FWatchedDocs << opened;
            return true;
        }
    }
    Abandon(aAttach);
    return false;
}

TmmTopic* TmmAttachOpenHandler::FindByTempFile(const QString& aTempFileName, int& aIdx) const
{
    aIdx = -1;
    return FOwnerMindMap ? FOwnerMindMap->FindAttachment(aTempFileName, aIdx) : nullptr;
}

void TmmAttachOpenHandler::TakeBack(TmmTopic* aTopic, int aIdx)
{
    TmmAttachment* a = aTopic->Attachments().GetAttachList()->Items(aIdx);
    const QString copy = a->TempFileName();
    FWatcher.removePath(copy);
    bool keepCopy = false;
    if (!copy.isEmpty() && CopyDiffers(*a, copy)) {
        TmtUpdateScope scope(FOwnerMindMap);
        if (!TmtHelperFiles::IsFileLocked(copy) && a->LoadFromFile(copy))
            aTopic->Changed(false);
        else
            keepCopy = true;
    }
    a->ResetStatusFields();
    // A copy whose content is back in the map is of no more use; a changed
    // one that could not be read stays on disk.
    if (!keepCopy && !copy.isEmpty() && QFileInfo::exists(copy) && !TmtHelperFiles::IsFileLocked(copy))
        TmmTopicAttachments::RemoveAttachmentTempCopy(copy);
}

void TmmAttachOpenHandler::OpenProcessTerminate(const ImmAttachmentProcess* aProcess)
{
    if (!FOwnerMindMap)
        return;
    int idx = -1;
    if (TmmTopic* topic = FOwnerMindMap->FindAttachment(aProcess, idx))
        TakeBack(topic, idx);
}

void TmmAttachOpenHandler::TempFileChanged(const QString& aPath)
{
    int idx = -1;
    TmmTopic* topic = FindByTempFile(aPath, idx);
    if (!topic)
        return;
    TmmAttachment* a = topic->Attachments().GetAttachList()->Items(idx);
    if (QFileInfo::exists(aPath)) {
        if (CopyDiffers(*a, aPath) && !TmtHelperFiles::IsFileLocked(aPath)) {
            TmtUpdateScope scope(FOwnerMindMap);
            if (a->LoadFromFile(aPath)) {
                a->SetTempFileDateTime(TmtHelperFiles::GetFileModifedTime(aPath));
                topic->Changed(false);
            }
        }
        // Saving by replacing the file ends the watch of the old one.
        if (!FWatcher.files().contains(aPath))
            FWatcher.addPath(aPath);
    }
}

void TmmAttachOpenHandler::OnMindMapViewStateChanged(
    TUpdateStatusTypes& aStatus, TmtGlyphList*, TmtDrawingDoc* aDoc)
{
    if (!aStatus.Contains(ustAfterClose) || !FWatchedDocs.contains(aDoc))
        return;
    FWatchedDocs.removeAll(aDoc);
    aDoc->UnregisterObserver(this);
    int idx = -1;
    if (TmmTopic* topic = FindByTempFile(aDoc->GetFileName(), idx))
        TakeBack(topic, idx);
}
