// TmtAppLinks: hyperlinks, attachments, notes and inbox drops. Hyperlinks,
// attachments and pictures added from a dropped list, and appended notes,
// change the topics directly (not undoable); clearing notes is a command.
//
// Opening a link never runs a command line: web and mail addresses (http,
// https, mailto) open at once; any other scheme asks first; a file opens with
// its associated program through the desktop, which asks before a program,
// script or desktop entry runs. A relative path is taken from the map's
// folder, never from the working folder.

#include "common/mtAppPathsU.h"
#include "controller/mtAppDocsU.h"
#include "controller/mtAppLinksU.h"
#include "controller/mtAttachOpenHandlerU.h"
#include "controller/mtControllerOpsPrivU.h"
#include "controller/mtControllerPrivU.h"
#include "controller/mtControllerU.h"

#include "common/MyUtils.h"
#include "common/MyUtilsFiles.h"
#include "common/MyUtilsLang.h"
#include "common/MyUtilsText.h"
#include "controller/mtPanelIntfU.h"
#include "controller/mtShellIntfU.h"
#include "controller/mtViewIntfU.h"
#include "kz/KzClipboardReadU.h"
#include "kz/KzFileUtils.h"
#include "kz/KzSysUtils.h"
#include "kz/mtUiServices.h"
#include "model/commands/mmTopicAttrCommandsU.h"
#include "model/map/TMindMap.h"
#include "model/topic/mmAttachmentU.h"
#include "model/topic/mmHyperlinkU.h"
#include "model/topic/mmTopicImageU.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QUrl>

using mtctl::SelectedTopics;

namespace {

QString Caption() { return QGuiApplication::applicationDisplayName(); }

// The URL aText names when it starts with a scheme (a one-letter "scheme" is
// a drive letter), taken as the person typed it: blanks, quotes and other
// characters a URL cannot carry as they stand are percent-encoded. Invalid
// when aText names no URL.
QUrl TypedUrl(const QString& aText)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (!scheme.match(aText).hasMatch())
        return QUrl();
    const QUrl url(aText, QUrl::TolerantMode);
    return url.isValid() && url.scheme().size() > 1 ? url : QUrl();
}

bool HasUrlScheme(const QString& aText) { return TypedUrl(aText).isValid(); }

// A link's target as the system names it: a URL, or an absolute local path
// (backslashes of paths written on Windows become slashes; a relative path
// is resolved against aBaseFolder). Empty for a relative path without a base.
QString ResolveLinkTarget(const QString& aLink, const QString& aBaseFolder)
{
    QString target = aLink.trimmed();
    // Quotes around a path are a habit of the Windows shell, not part of the name.
    if (target.size() >= 2 && target.startsWith(u'"') && target.endsWith(u'"'))
        target = target.mid(1, target.size() - 2);
    if (const QUrl url = TypedUrl(target); url.isValid())
        return url.isLocalFile() ? QDir::cleanPath(url.toLocalFile()) : url.toString(QUrl::FullyEncoded);
    target.replace(u'\\', u'/');
    if (QDir::isAbsolutePath(target))
        return QDir::cleanPath(target);
    if (aBaseFolder.isEmpty())
        return QString();
    return QDir::cleanPath(QDir(aBaseFolder).absoluteFilePath(target));
}

// The target of the drop: the last selected topic, or the topic under an
// external drag.
TmmTopic* DropTarget(const TmtApp& aApp, bool BaseOnSelected)
{
    const TMindMap* map = aApp.ActiveMindMap();
    if (!map)
        return nullptr;
    return BaseOnSelected ? map->LastSelectedTopic() : map->GetExternalDragOverTopic();
}

void SelectAlone(TMindMap* aMap, TmmTopic* aTopic)
{
    TmtUpdateScope scope(aMap);
    aMap->SelectSingleGlyph(aTopic);
}

} // namespace

// ------------------------------------------------------------------ hyperlinks

bool TmtAppLinks::OpenHyperlink(const TmmHyperLink* aLink)
{
    if (!aLink)
        return false;
    QString link = TmtAppPaths::ExtractPathMacro(aLink->Url());
    const bool driveChanged = TmtAppPaths::GetNewFileNameIfDriveLetterChanged(link);
    TMindMap* map = FApp.ActiveMindMap();
    const QString mapFile = map ? map->GetFileName() : QString();
    const QString target
        = ResolveLinkTarget(link, mapFile.isEmpty() ? QString() : QFileInfo(mapFile).absolutePath());
    if (target.isEmpty()) {
        FApp.ShowErrAlert(GetLangStrFmt(QStringLiteral("s_LinkNoMapFolder"), { aLink->Url() }), 4);
        return false;
    }
    if (!mapFile.isEmpty() && QDir::cleanPath(mapFile) == target) {
        FApp.ShowInfoAlert(GetLangStr(QStringLiteral("sLinkIsAcitveMap")), 4);
        return false;
    }
    bool ok = false;
    const QFileInfo fi(target);
    if (!HasUrlScheme(target) && fi.isFile() && fi.suffix() == QLatin1String(MindMapFileExt).mid(1)) {
        ok = FApp.Docs().LoadDocFromFile(target, true, true);
    } else {
        // ShellOpen asks about a file that would run (program, script, desktop
        // entry), a link of a scheme other than http and https, and a mail
        // address that asks to attach files.
        // The desktop's opener may find no program only after it started.
        const QString url = aLink->Url();
        const auto noProgram = [url] {
            if (TmtApp* app = TmtApp::AccessInstance(0))
                app->ShowErrAlert(GetLangStrFmt(QStringLiteral("s_LinkNoProgram"), { url }), 6);
        };
        const int result = ShellOpen(target, true, false, noProgram);
        ok = result > 32;
        // Declined by the person: nothing more to say; else say why nothing opened.
        if (!ok && result == seFileNotFound)
            FApp.ShowErrAlert(GetLangStrFmt(QStringLiteral("s_LinkTargetMissing"), { url }), 6);
        else if (!ok && result != seAccessDenied)
            noProgram();
    }
    if (driveChanged) {
        const QString msg = GetLangStr(QStringLiteral("sDriveLetterChanged"));
        if (FServices.GlobalData)
            FServices.GlobalData->ShowInfo(msg, GetLangStr(QStringLiteral("sLinkIsAFile")), 4);
        else
            FApp.ShowInfoAlert(msg, 4);
    }
    return ok;
}

void TmtAppLinks::OpenDefaultHyperlink()
{
    TmmTopic* topic = FApp.GetLastSelectedTopic();
    if (topic && topic->HasHyperlinks())
        OpenHyperlink(topic->FindDefaultLink(true));
}

bool TmtAppLinks::AddHyperlinkList(const QStringList& aTopicCaptionList, const QStringList& aTopicPropList,
    bool BaseOnSelected, bool ShowPanel, bool ForceImageFileAsTopicImage)
{
    TmmTopic* target = DropTarget(FApp, BaseOnSelected);
    if (!target || aTopicPropList.isEmpty())
        return false;
    TMindMap* map = FApp.ActiveMindMap();
    bool linkAdded = false;
    bool pictureAdded = false;
    {
        mtctl::TBusyScope busy(FApp);
        TmtUpdateScope scope(map);
        for (qsizetype i = 0; i < aTopicPropList.size(); ++i) {
            const QString& entry = aTopicPropList[i];
            if (ForceImageFileAsTopicImage && IsImageFile(entry)) {
                // The picture is set at once; it is not on the undo stack.
                auto image = std::make_unique<TmmTopicImage>();
                if (image->LoadFromFile(entry)) {
                    TmmAddImageCmd cmd(target, std::move(image));
                    pictureAdded = cmd.Execute() || pictureAdded;
                }
                continue;
            }
            const QString caption = i < aTopicCaptionList.size() ? aTopicCaptionList[i] : QString();
            linkAdded = target->AddHyperlink(entry, caption, true) || linkAdded;
        }
    }
    if (ShowPanel && linkAdded) {
        SelectAlone(map, target);
        if (FServices.MainForm)
            FServices.MainForm->ShowHyperlinksPanel();
    }
    return linkAdded || pictureAdded;
}

bool TmtAppLinks::ShowAddHyperlinkDlg(TmmTopic* aTopic)
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map || !aTopic || !FServices.Dialogs)
        return false;
    auto link = std::make_unique<TmmHyperLink>();
    // A link on the clipboard is offered; another program's is awaited only
    // briefly (the dialog opens without it when that program does not answer).
    const QString text = KzClipboardTextForPrefill().trimmed();
    if (TmtHelperText::IsUrl(text))
        link->SetUrl(text);
    link->SetIsDefault(!aTopic->FindDefaultLink(false));
    if (!FServices.Dialogs->EditHyperlink(aTopic, *link, true))
        return false;
    QString url = link->Url();
    url.remove(u'\r');
    url.remove(u'\n');
    link->SetUrl(url);
    TmtUpdateScope scope(map);
    return aTopic->AddHyperlink(link.release(), true);
}

// ------------------------------------------------------------------ attachments

bool TmtAppLinks::ShowAddAttachDlg(TmmTopic* aTopic)
{
    TMindMap* map = FApp.ActiveMindMap();
    if (!map || !aTopic || !FServices.Dialogs)
        return false;
    TmtAddAttachResult chosen;
    if (!FServices.Dialogs->ShowAddAttachDlg(map->GetFileName(), chosen))
        return false;
    if (!TmmAttachment::CheckCanLoadFile(chosen.FullPath, true, true))
        return false;
    auto attach = std::make_unique<TmmAttachment>();
    attach->SetFileName(chosen.FileName.isEmpty() ? QFileInfo(chosen.FullPath).fileName() : chosen.FileName);
    const bool loaded = attach->LoadFromFile(chosen.FullPath);
    if (loaded)
        attach->SetDateModified(TmtHelperFiles::GetFileModifedTime(chosen.FullPath));
    // The content of a file the dialog made lives in the map from now on.
    if (chosen.IsNewFile)
        TryDeleteFile(chosen.FullPath);
    if (!loaded)
        return false;
    TmmAttachment* added = attach.get();
    bool ok = false;
    {
        TmtUpdateScope scope(map);
        ok = aTopic->Attachments().AddAttachment(attach.release());
    }
    if (ok && chosen.EditNow) {
        TmmAttachOpenHandler::EnsureFor(map);
        if (!map->OpenAttachment(added, true))
            UiService().MessageBox(
                GetLangStrFmt(QStringLiteral("s_CantShellEditDoc"), { TmtAppPaths::AppTitle() }), Caption(),
                MB_OK | MB_ICONINFORMATION);
    }
    return ok;
}

bool TmtAppLinks::AddAttachmentList(const QStringList& aTopicCaptionList, const QStringList& aTopicPropList,
    bool BaseOnSelected, bool ShowPanel, bool ForceImageFileAsTopicImage)
{
    TmmTopic* target = DropTarget(FApp, BaseOnSelected);
    if (!target || aTopicPropList.isEmpty())
        return false;
    TMindMap* map = FApp.ActiveMindMap();
    bool attachAdded = false;
    bool pictureAdded = false;
    {
        mtctl::TBusyScope busy(FApp);
        TmtUpdateScope scope(map);
        for (qsizetype i = 0; i < aTopicPropList.size(); ++i) {
            const QString& file = aTopicPropList[i];
            if (ForceImageFileAsTopicImage && IsImageFile(file)) {
                pictureAdded = target->AddImage(file) || pictureAdded;
                continue;
            }
            // Without a caption of its own the attachment is named after the file.
            const QString caption
                = !file.isEmpty() && i < aTopicCaptionList.size() ? aTopicCaptionList[i] : QString();
            attachAdded = target->Attachments().AddAttachment(caption, file) || attachAdded;
        }
    }
    if (ShowPanel && attachAdded) {
        SelectAlone(map, target);
        if (FServices.MainForm)
            FServices.MainForm->ShowAttachPanel();
    }
    return attachAdded || pictureAdded;
}

void TmtAppLinks::OpenAttachment(int aIdx)
{
    if (!FApp.IsSingleTopicSelectedOnMindMapView())
        return;
    TMindMap* map = FApp.ActiveMindMap();
    TmmTopic* topic = map->LastSelectedTopic();
    if (!topic || !topic->Attachments().HasAttachList() || aIdx < 0
        || aIdx >= topic->Attachments().GetAttachList()->Count())
        return;
    mtctl::TBusyScope busy(FApp);
    TmmAttachOpenHandler::EnsureFor(map);
    map->OpenAttachment(topic->Attachments().GetAttachList()->Items(aIdx), false);
}

// ------------------------------------------------------------------ notes

bool TmtAppLinks::ClearTopicNotes()
{
    if (!FApp.OneOrMoreTopicsSelected())
        return false;
    TMindMap* map = FApp.ActiveMindMap();
    auto group = std::make_unique<TmtCommandGroup>();
    for (TmmTopic* t : SelectedTopics(map))
        if (t->HasExtraNotes())
            group->Add(std::make_unique<TmmTopicExtraNotesCmd>(t, nullptr, QString()));
    if (group->IsEmpty())
        return false;
    if (!mtHelper->MsgBoxOKCancel(GetLangStr(QStringLiteral("s_CmfClearTopicNotes"))))
        return false;
    bool ok = false;
    {
        TmtUpdateScope scope(map);
        ok = FApp.ExecuteCommand(std::move(group));
        map->ReArrangeSelectedTopics();
    }
    if (FServices.Sidebars)
        if (INotesSidebar* notes = FServices.Sidebars->NotesSidebar())
            notes->ReadNotesFromSelectedTopic(true);
    return ok;
}

// ------------------------------------------------------------------ inbox drops

TmmTopicProp TmtAppLinks::AskUserInboxNoteDropAsPropType(TmmTopic* aDroppedOnTopic)
{
    if (!FServices.Dialogs)
        return tpNone;
    const QStringList choices {
        GetLangStr(
            aDroppedOnTopic ? QStringLiteral("lngDropAsSubtopic") : QStringLiteral("lngDropAsFloatingTopic")),
        GetLangStr(QStringLiteral("lngDropAsNotes")),
        GetLangStr(QStringLiteral("lngDropAsDocument")),
    };
    switch (FServices.Dialogs->ChooseCommandLink(
        QStringLiteral("Dropping notes from Inbox"), QStringLiteral("What do you want to do?"), choices)) {
    case 0:
        return tpText;
    case 1:
        return tpNotes;
    case 2:
        return tpDocContent;
    default:
        return tpNone;
    }
}

void TmtAppLinks::AppendInboxNotesToTopicNotes(TmmTopic* aTopic, const QStringList& aNoteTexts)
{
    TMindMap* map = FApp.ActiveMindMap();
    INotesSidebar* notes = FServices.Sidebars ? FServices.Sidebars->NotesSidebar() : nullptr;
    if (!map || !aTopic || !notes)
        return;
    SelectAlone(map, aTopic);
    notes->SetTopic(aTopic);
    notes->ReadNotesFromSelectedTopic(true);
    TmtUpdateScope scope(map);
    for (const QString& text : aNoteTexts)
        notes->AppendStringToNotes(text);
}

void TmtAppLinks::AppendInboxNotesToTopicDocument(TmmTopic* aTopic, const QStringList& aNoteTexts)
{
    TMindMap* map = FApp.ActiveMindMap();
    IMMViewCntr* cntr = FApp.ActiveViewCntr();
    if (!map || !cntr || !aTopic)
        return;
    cntr->EnsureDocEditorTabsCreated();
    cntr->ShowDocEditor(false);
    SelectAlone(map, aTopic);
    TmtUpdateScope scope(map);
    if (IDocEditor* editor = cntr->GetActiveDocEditor())
        for (const QString& text : aNoteTexts)
            editor->AppendStringToEditor(text);
}
