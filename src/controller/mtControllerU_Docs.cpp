// TmtAppDocs: documents. A map shown to the user lives in a view container on a
// tab of the main window; these operations create, open, save, close and look
// up maps. CloseMapByViewCntr is the one road by which a map leaves the program.

#include "common/mtAppPathsU.h"
#include "controller/mtAppDocsU.h"
#include "controller/mtAppEditsU.h"
#include "controller/mtControllerPrivU.h"
#include "controller/mtControllerU.h"

#include <QScopeGuard>

#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "common/MyUtilsText.h"
#include "common/mtOutOfMemoryU.h"
#include "controller/mtPanelIntfU.h"
#include "controller/mtShellIntfU.h"
#include "controller/mtViewIntfU.h"
#include "kz/KzExceptionReportU.h"
#include "kz/KzWaitCursorU.h"
#include "kz/KzWaitU.h"
#include "kz/mtUiServices.h"
#include "model/commands/mtCommandU.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/map/TMindMap.h"
#include "model/map/mmMemoryReleaseU.h"
#include "model/map/mtDrawingDocU.h"
#include "model/services/mmAppUtilsU.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmHyperlinkU.h"
#include "model/types/mtCommonTypesU_Tags.h"
#include "platform/mtExceptions.h"
#include "storage/mmXmlStorerU.h"
#include "storage/mmXmlWriterU.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMetaObject>

namespace {

// While a hand-over from other starts runs: the notes on maps that opened
// only in part, told with the failures in one message (GUI thread only).
QStringList* gCollectedOpenNotices = nullptr;

const char* const kControllerDocsUnit = "src/controller/mtControllerU_Docs";

// The message of the exception being handled.
QString CurrentExceptionMessage() { return KzDescribeException(std::current_exception()).Message; }

// Attachments opened in other programs (see mtAttachOpenHandlerU.h).
bool MapHasOpenAttachments(const TMindMap* aMap) { return aMap && aMap->IsAnyAttachmentOpened(); }

// The name without folder; both separators count, since names of linked maps
// may come from files written on Windows.
QString FileNameNoFolder(const QString& aPath)
{
    const qsizetype cut = std::max(aPath.lastIndexOf(QLatin1Char('/')), aPath.lastIndexOf(QLatin1Char('\\')));
    return aPath.mid(cut + 1);
}

QString FileNameNoFolderNoExt(const QString& aPath)
{
    const QString name = FileNameNoFolder(aPath);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

// Whether two map file names name the same map. Names equal ignoring letter
// case count as the same, as on the file systems the map format comes from,
// except when both exist on disk as two different files (Linux tells them apart).
bool SameMapFile(const QString& a, const QString& b)
{
    if (a.compare(b, Qt::CaseInsensitive) != 0)
        return false;
    if (a == b)
        return true;
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return true;
}

// After a save that left characters out of the file (control characters,
// U+FFFE, U+FFFF, unpaired surrogates): the map is made to hold what the file
// holds (its captions, hyperlinks, tags and relationship-line captions lose
// them too), so that the next save of such texts has nothing to leave out and
// the person is told once, here, what lost them.
void TellStrippedCharacters(TMindMap* aMap, const QStringList& aStripped)
{
    if (aStripped.isEmpty())
        return;
    {
        TmtUpdateScope scope(aMap);
        bool tagsChanged = false;
        for (TmtGlyph* g : *aMap->GetGlyphList()) {
            if (auto* t = dynamic_cast<TmmTopic*>(g)) {
                const QString text = t->GetText().join(QLatin1String("\r\n"));
                const QString kept = TmmXmlWriter::XmlText(text);
                if (kept != text)
                    t->SetShapeText(kept);
                if (TmmHyperlinkList* links = t->GetHyperlinkList())
                    for (int i = 0; i < links->Count(); ++i) {
                        TmmHyperLink* link = links->Items(i);
                        link->SetCaption(TmmXmlWriter::XmlText(link->Caption()));
                        link->SetUrl(TmmXmlWriter::XmlText(link->Url()));
                    }
                if (const QString notes = TmmXmlWriter::XmlText(t->GetExtraNotesText());
                    notes.size() != t->GetExtraNotesText().size())
                    t->SetExtraNotesText(notes);
                THashedTagList* tags = t->GetTags();
                if (const QString saved = TmmXmlStorer::TagsAsSaved(*tags); saved != tags->Text()) {
                    tags->SetText(saved);
                    tagsChanged = true;
                }
            } else if (auto* l = dynamic_cast<TmmExtraLink*>(g)) {
                const QString kept = TmmXmlWriter::XmlText(l->GetCaption());
                if (kept != l->GetCaption())
                    l->SetCaption(kept);
            }
        }
        if (tagsChanged)
            aMap->UpdateTagStatistics();
    }
    constexpr qsizetype kNamed = 10;
    QString text = GetLangStr(QStringLiteral("sMapCharsRemoved")).arg(aMap->GetFileName());
    for (qsizetype i = 0; i < std::min(kNamed, aStripped.size()); ++i)
        text += u'\n' + aStripped[i];
    if (aStripped.size() > kNamed)
        text += u'\n' + GetLangStr(QStringLiteral("sMapCharsRemovedMore")).arg(aStripped.size() - kNamed);
    UiService().MessageBox(text, QString(), MB_OK | MB_ICONWARNING);
}

// True when the document editor of aMindMap's tab holds edits that could not
// be written into the map.
bool HasUnstoredDocEdits(const TmtApp& aApp, const TMindMap* aMindMap)
{
    IMMViewCntr* cntr = aApp.FindViewCntrByMindMap(aMindMap);
    IDocEditor* editor = cntr ? cntr->GetActiveDocEditor() : nullptr;
    return editor && editor->HasUnstoredEdits();
}

// The texts (their language keys) of the editors that hold edits of
// aMindMap that could not be written into it: the document editor's
// (aDocKey) and the notes panel's (aNotesKey). Empty when none.
QStringList UnstoredEditsTexts(
    TmtApp& aApp, const TMindMap* aMindMap, const QString& aDocKey, const QString& aNotesKey)
{
    QStringList texts;
    if (HasUnstoredDocEdits(aApp, aMindMap))
        texts << GetLangStr(aDocKey);
    IAppSidebars* sidebars = aApp.Services().Sidebars;
    if (INotesSidebar* notes = sidebars ? sidebars->NotesSidebar() : nullptr;
        notes && notes->HasUnstoredEdits(aMindMap))
        texts << GetLangStr(aNotesKey);
    return texts;
}

} // namespace

// ------------------------------------------------------------------ look-ups

bool TmtAppDocs::IsMindMapDoc(const QString& aFileName)
{
    const QString name = FileNameNoFolder(aFileName);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && name.mid(dot).toLower() == QLatin1String(MindMapFileExt);
}

bool TmtAppDocs::IsDocLoaded(const QString& aFileName) const
{
    return FApp.FindViewCntrByFileName(aFileName);
}

bool TmtAppDocs::ActivateDoc(const QString& aFileName)
{
    IMMViewCntr* cntr = FApp.FindViewCntrByFileName(aFileName);
    if (!cntr || !FServices.MainForm)
        return false;
    const int tab = FServices.MainForm->FindTab(cntr);
    if (tab < 0)
        return false;
    FServices.MainForm->SetActiveTabIndex(tab);
    return true;
}

bool TmtAppDocs::RenameLoadedMindMap(const QString& aOldPath, const QString& aNewPath)
{
    IMMViewCntr* cntr = FApp.FindViewCntrByFileName(aOldPath);
    if (!cntr)
        return false;
    TMindMap* map = cntr->MindMapPtr();
    map->SetFileName(aNewPath);
    if (FServices.MainForm)
        FServices.MainForm->SetTabCaption(cntr, TmmAppUtils::GetMindMapTabDisplayCaption(map));
    return true;
}

bool TmtAppDocs::UpdateMindMapTabCaption(const TMindMap* AMindMap)
{
    IMMViewCntr* cntr = FApp.FindViewCntrByMindMap(AMindMap);
    if (!cntr)
        return false;
    if (FServices.MainForm)
        FServices.MainForm->SetTabCaption(cntr, TmmAppUtils::GetMindMapTabDisplayCaption(AMindMap));
    return true;
}

// ------------------------------------------------------------------ new and open

bool TmtAppDocs::AddNewBlankDoc(bool aAddRootTopic, const QString& aSaveToFile, bool aOpenIt)
{
    auto map = std::make_unique<TMindMap>(true, true);
    if (aAddRootTopic) {
        TmtUpdateScope scope(map.get());
        map->AddRootTopic();
    }
    map->SetStatus(dsNew);
    if (!aSaveToFile.isEmpty())
        SaveToFile(map.get(), aSaveToFile, false);
    if (!aOpenIt)
        return false;
    RegisterSidebarObservers(map.get());
    if (!OpenDocInNewTab(map))
        return false;
    // The hint waits for the event loop, so that the new tab is shown first.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            try {
                if (TmtApp* app = TmtApp::AccessInstance(0))
                    app->Edits().ShowHintForNewlyAddedTopic(2000);
            } catch (...) {
                KzReportCurrentException(QStringLiteral("ShowHintForNewlyAddedTopic"));
            }
        },
        Qt::QueuedConnection);
    return true;
}

bool TmtAppDocs::CreateLinkedMap(const QString& aFileName, TmmTopic* aTopic)
{
    if (aFileName.isEmpty() || !aTopic)
        return false;
    auto map = std::make_unique<TMindMap>(true, true);
    {
        TmtUpdateScope scope(map.get());
        TmmTopic* root = map->AddRootTopic();
        root->SetShapeText(FileNameNoFolderNoExt(aFileName));
        TMindMap* topicMap = dynamic_cast<TMindMap*>(aTopic->GetDoc());
        {
            // Set directly on the topic (not undoable), like every link added by dialog.
            TmtUpdateScope topicScope(topicMap);
            aTopic->AddHyperlink(new TmmHyperLink(aFileName, FileNameNoFolder(aFileName), false), true);
        }
        const QString back = topicMap ? topicMap->GetFileName() : QString();
        root->AddHyperlink(new TmmHyperLink(back, FileNameNoFolder(back), false), true);
        map->SetStatus(dsNew);
    }
    // The sidebars learn of the map only once it is saved: a map whose save
    // failed is dropped here, and they must not keep a topic of it.
    if (!SaveToFile(map.get(), aFileName, true))
        return false;
    RegisterSidebarObservers(map.get());
    return OpenDocInNewTab(map);
}

bool TmtAppDocs::LoadDocFromFile(const QString& aFileName, bool addToMruList, bool aScreenBusy)
{
    TKzWaitCursor cursor(aScreenBusy);
    if (aFileName.isEmpty())
        return false;
    if (IMMViewCntr* cntr = FApp.FindViewCntrByFileName(aFileName);
        cntr && SameMapFile(cntr->MindMapPtr()->GetFileName(), aFileName)) {
        if (FServices.MainForm) {
            const int tab = FServices.MainForm->FindTab(cntr);
            if (tab >= 0)
                FServices.MainForm->SetActiveTabIndex(tab);
            FServices.MainForm->ShowHideWelcomePage(false, false);
        }
        return true;
    }
    if (!QFileInfo(aFileName).isFile())
        return false;
    if (!OpenMapFile(aFileName))
        return false;
    if (addToMruList && FServices.MainForm)
        FServices.MainForm->AddToMruList(aFileName);
    return true;
}

bool TmtAppDocs::OpenMapFile(const QString& aFileName)
{
    mtctl::TBusyScope busy(FApp);
    std::unique_ptr<TMindMap> map;
    IAppMainForm* form = FServices.MainForm;
    const auto progress = qScopeGuard([form, aFileName] {
        if (form)
            form->ShowLoadProgress(aFileName, -1);
    });
    const auto tellNotOpened = [this, &busy, form, &aFileName](const QString& aMessage) {
        if (FCollectedOpenErrors) {
            FCollectedOpenErrors->append(aMessage);
            return;
        }
        // The open has ended: its progress and busy state are gone before
        // the person is told why.
        busy.End();
        if (form)
            form->ShowLoadProgress(aFileName, -1);
        mtHelper->MsgBoxErr(aMessage);
    };
    try {
        TmmXmlStorer storer;
        if (form)
            storer.SetProgress(
                [form, aFileName](int aPercent) { form->ShowLoadProgress(aFileName, aPercent); });
        storer.SetShowAlerts(!FCollectedOpenErrors);
        map = storer.LoadFromFile(aFileName, QString());
        if (FCollectedOpenErrors && gCollectedOpenNotices && map
            && !storer.LoadAlertText(aFileName).isEmpty())
            gCollectedOpenNotices->append(storer.LoadAlertText(aFileName));
    } catch (const EAbort&) {
        return false;
    } catch (...) {
        // The reader raises with the reason; the user sees it with the file's name.
        const QString msg = MtIsOutOfMemory(std::current_exception())
            ? MtMapOutOfMemoryText(aFileName)
            : QStringLiteral("%1\n\n%2").arg(QDir::toNativeSeparators(aFileName), CurrentExceptionMessage());
        tellNotOpened(msg);
        return false;
    }
    if (!map)
        return false;
    TMindMap* raw = map.get();
    bool opened = false;
    std::exception_ptr failed;
    try {
        // Declared after the owner, so the bracket closes while the map still lives.
        TmtUpdateScope scope(raw);
        RegisterSidebarObservers(raw);
        opened = OpenDocInNewTab(map);
    } catch (...) {
        failed = std::current_exception();
    }
    if (!failed)
        return opened;
    if (!map) {
        // In its tab already: what failed after is told.
        tellNotOpened(
            QStringLiteral("%1\n\n%2").arg(QDir::toNativeSeparators(aFileName), MtExceptionText(failed)));
        return true;
    }
    // Showing the map failed (its views, its document): it is not opened.
    // What heard of it lets it go before it is freed; the maps open before
    // are untouched.
    try {
        map->NotifyAboutToClose();
        map->NotifyAfterClose();
    } catch (...) {
    }
    map.reset();
    MmReleaseFreedMemorySoon();
    tellNotOpened(MtIsOutOfMemory(failed)
            ? MtMapOutOfMemoryText(aFileName)
            : QStringLiteral("%1\n\n%2").arg(QDir::toNativeSeparators(aFileName), MtExceptionText(failed)));
    return false;
}

bool TmtAppDocs::ShowHomemap(bool IgnoreIfMissing)
{
    QString path = TmtAppPaths::ExtractPathMacro(GetAppSetting().HomemapFileName);
    if (TmtAppPaths::RestoreDefaultHomemap(path))
        return LoadDocFromFile(path, false, true);
    if (IgnoreIfMissing) {
        FApp.ShowErrAlert(GetLangStrFmt(QStringLiteral("s_mtControllerU_MissingHomemapHint"), { path }), 4);
        return false;
    }
    if (!mtHelper->MsgBoxOKCancel(GetLangStrFmt(QStringLiteral("s_mtControllerU_MissingHomemap"), { path })))
        return false;
    if (!FServices.Dialogs || !FServices.Dialogs->ShowHompmapSetting())
        return false;
    path = TmtAppPaths::ExtractPathMacro(GetAppSetting().HomemapFileName);
    if (!QFileInfo(path).isFile())
        return false;
    return LoadDocFromFile(path, false, true);
}

void TmtAppDocs::HandOverFromOtherInstance(const QString& aFileName)
{
    HandOverFromOtherInstance(QStringList { aFileName });
}

void TmtAppDocs::HandOverFromOtherInstance(const QStringList& aFileNames)
{
    if (FServices.MainForm)
        FServices.MainForm->BringToFront();
    QStringList failures;
    QStringList notices;
    {
        QStringList* const outer = std::exchange(FCollectedOpenErrors, &failures);
        QStringList* const outerNotices = std::exchange(gCollectedOpenNotices, &notices);
        const auto restore = qScopeGuard([&] {
            FCollectedOpenErrors = outer;
            gCollectedOpenNotices = outerNotices;
        });
        for (const QString& file : aFileNames)
            if (!file.isEmpty())
                LoadDocFromFile(file, true, true);
    }
    // Maps that did not open first, then those that opened only in part.
    const QStringList errors = failures + notices;
    if (errors.isEmpty())
        return;
    // One message for all of them, however many other starts handed files over.
    constexpr qsizetype Shown = 5;
    QString msg = errors.mid(0, Shown).join(QStringLiteral("\n\n"));
    if (errors.size() > Shown)
        msg += QStringLiteral("\n\n")
            + GetLangStrFmt(QStringLiteral("sMoreMapsNotOpened"), { int(errors.size() - Shown) });
    if (failures.isEmpty())
        mtHelper->MsgBoxWarn(msg);
    else
        mtHelper->MsgBoxErr(msg);
}

// ------------------------------------------------------------------ save

bool TmtAppDocs::SaveToFile(TMindMap* aMindMap, const QString& aFileName, bool addToMruList)
{
    if (FSavingVbrkFile || !aMindMap)
        return false;
    mtAssert(!aMindMap->GetFileName().isEmpty() || !aFileName.isEmpty(), kControllerDocsUnit, __LINE__);
    // Raised before the documents are written into the map: that waits for
    // their write-back with the window answering, and a save or a close of
    // the map that comes meanwhile (a timer, the instance channel) is refused.
    struct TSavingFlag {
        bool& Flag;
        explicit TSavingFlag(bool& aFlag)
            : Flag(aFlag)
        {
            Flag = true;
        }
        ~TSavingFlag() { Flag = false; }
    } saving(FSavingVbrkFile);
    const QString oldFileName = aMindMap->GetFileName();
    // The window shows the map under the name of its file until the new one
    // is written: the new name is the map's only while the save runs (the
    // links relative to it are written against it).
    aMindMap->NotifyAboutToSave();
    if (!aFileName.isEmpty() && aFileName != oldFileName)
        aMindMap->SetFileName(aFileName);
    mtctl::TBusyScope busy(FApp);
    // A document or notes whose latest edits could not be written into the
    // map (the person was told): the map is not saved without them.
    if (const QStringList unstored = UnstoredEditsTexts(
            FApp, aMindMap, QStringLiteral("sDocEditsNotStored"), QStringLiteral("sNotesEditsNotStored"));
        !unstored.isEmpty()) {
        if (aMindMap->GetFileName() != oldFileName)
            aMindMap->SetFileName(oldFileName);
        busy.End();
        // Shown once the write-back's wait has ended: the keys held meanwhile
        // go to the map after it is closed, never to it.
        TKzWait::AfterWaits([msg = GetLangStr(QStringLiteral("sPlzRetrySave")) + QStringLiteral("\n\n")
                                    + unstored.join(QStringLiteral("\n\n"))] { mtHelper->MsgBoxErr(msg); });
        return false;
    }

    bool ok = false;
    QString reason;
    QStringList stripped;
    quint64 changesSaved = 0;
    try {
        aMindMap->OnBeforeSave();
        TmmXmlStorer storer;
        // The window answers throughout (painting, its timers): between the
        // steps in which the file's content is taken from the map, and while
        // packing, writing, checking and flushing it run beside it; what the
        // person does meanwhile waits until the save has ended, so that it
        // lands after it.
        const TKzWaitCursor busyCursor(true, Qt::BusyCursor);
        storer.SetAnswerBetween([] { TKzWait().Answer(); });
        storer.SetWaitBeside([](const std::function<bool()>& aDone) { TKzWait().ShowBusy().Until(aDone); });
        ok = storer.SaveToFile(aMindMap, aMindMap->GetFileName(), 5);
        // The file holds the map as it was when its content was taken (again
        // after a change that came between two steps of the taking).
        changesSaved = storer.LastSaveChangeCount();
        stripped = storer.LastSaveStripped();
    } catch (...) {
        reason = CurrentExceptionMessage();
    }
    if (!ok) {
        // The map keeps its status, its stacks and the name it was saved under
        // before, so nothing is lost and the next save goes where the last one went.
        if (aMindMap->GetFileName() != oldFileName)
            aMindMap->SetFileName(oldFileName);
        QString msg = GetLangStr(QStringLiteral("sPlzRetrySave"));
        if (!reason.isEmpty())
            msg += QStringLiteral("\n\n") + reason;
        // Keys pressed while the save ran (held back until it ended) were
        // meant for the map, not for this message: they reach the map once
        // it is closed.
        busy.End();
        TKzWait::AfterWaits([msg] { mtHelper->MsgBoxErr(msg); });
        return false;
    }
    // A change that came while the file was written (by something other
    // than the person's input, which waits) is not in the file: the map
    // stays modified and keeps its undo. (What follows makes the map what
    // the file holds.)
    const bool changedMeanwhile = aMindMap->GetChangeCount() != changesSaved;
    if (!stripped.isEmpty())
        TellStrippedCharacters(aMindMap, stripped);
    if (!changedMeanwhile) {
        aMindMap->GetExecutedCommands()->Clear();
        aMindMap->GetReversedCommands()->Clear();
        aMindMap->SetStatus(dsUnmodified);
    }
    aMindMap->SetMustSaveDataChanged(false);
    if (addToMruList && FServices.MainForm) {
        const QString home = TmtAppPaths::ExtractPathMacro(GetAppSetting().HomemapFileName);
        if (aMindMap->GetFileName().compare(home, Qt::CaseInsensitive) != 0)
            FServices.MainForm->AddToMruList(aMindMap->GetFileName());
    }
    aMindMap->NotifyAfterSave();
    return true;
}

// ------------------------------------------------------------------ close

bool TmtAppDocs::AskSaveChanges(IMMViewCntr* aViewCntr, bool& aCancelled)
{
    aCancelled = false;
    TMindMap* map = aViewCntr->MindMapPtr();
    QString name;
    if (!map->GetFileName().isEmpty())
        name = FileNameNoFolderNoExt(map->GetFileName());
    else if (TmmTopic* root = map->GetRootTopic())
        name = root->GetText().join(QLatin1Char(' '));
    const int answer = mtHelper->MsgBoxYesNoCancel(
        GetLangStrFmt(QStringLiteral("s_mtControllerU_DoYouWantToSave"), { name }));
    if (answer == mrYes)
        return true;
    if (answer != mrNo)
        aCancelled = true;
    return false;
}

bool TmtAppDocs::SaveViaSaveAction(IMMViewCntr* aViewCntr)
{
    TMindMap* map = aViewCntr->MindMapPtr();
    map->NotifyAboutToSave();
    if (FServices.Actions)
        return FServices.Actions->ExecuteSaveAction(map);
    // Without a command table only a map with a writable file of its own can be saved.
    if (map->GetFileName().isEmpty() || map->GetIsOriginalFileReadonly())
        return false;
    return SaveToFile(map, QString(), true);
}

bool TmtAppDocs::CloseMapByViewCntr(IMMViewCntr* aViewCntr)
{
    if (!aViewCntr)
        return true;
    TMindMap* map = aViewCntr->MindMapPtr();
    if (MapHasOpenAttachments(map)
        && !mtHelper->MsgBoxOKCancel(GetLangStr(QStringLiteral("s_ConfirmClose_AttachOpened"))))
        return false;
    // A running save always keeps the map open, whatever was answered above.
    if (FSavingVbrkFile) {
        FApp.ShowInfoAlert(GetLangStr(QStringLiteral("sSavingMM")), 4);
        return false;
    }
    if (aViewCntr->IsMindMapViewActive())
        if (IMMView* view = aViewCntr->MindMapView())
            view->EndEditTopicCaption(true);
    mtAssert(
        FServices.MainForm && FServices.MainForm->FindTab(aViewCntr) >= 0, kControllerDocsUnit, __LINE__);
    map->NotifyBeforeClose();
    if (const QStringList unstored = UnstoredEditsTexts(
            FApp, map, QStringLiteral("sDocEditsLostOnClose"), QStringLiteral("sNotesEditsLostOnClose"));
        !unstored.isEmpty() && !mtHelper->MsgBoxOKCancel(unstored.join(QStringLiteral("\n\n"))))
        return false;

    if (map->GetStatus() == dsNew) {
        // an untouched new map closes without a question
    } else if (map->GetMustSaveDataChanged() && !map->GetIsDirty()) {
        if (!SaveViaSaveAction(aViewCntr))
            return false;
    } else if (map->GetIsDirty()) {
        bool cancelled = false;
        const bool save = AskSaveChanges(aViewCntr, cancelled);
        if (cancelled)
            return false;
        if (save && !SaveViaSaveAction(aViewCntr))
            return false;
    }

    IAppMainForm* main = FServices.MainForm;
    struct TAfterClose {
        TmtApp& App;
        IAppMainForm* Main;
        ~TAfterClose()
        {
            Main->UpdateWindowTitle();
            Main->LoadMruList(false);
            if (App.GetViewCntrCount() == 0)
                Main->ShowHideWelcomePage(true, false);
            MmReleaseFreedMemorySoon(); // what the closed map freed goes back to the system
        }
    } after { FApp, main };
    map->NotifyAboutToClose();
    map->NotifyAfterClose();
    aViewCntr->CloseViews();
    main->RemoveMapTab(aViewCntr); // frees the container and the map
    return true;
}

bool TmtAppDocs::CloseMapByFilePath(const QString& aPath)
{
    IMMViewCntr* cntr = FApp.FindViewCntrByFileName(aPath);
    if (!cntr)
        return false;
    return CloseMapByViewCntr(cntr);
}

bool TmtAppDocs::CloseActiveViewDocument()
{
    IMMViewCntr* cntr = FApp.ActiveViewCntr();
    if (!cntr)
        return false;
    return CloseMapByViewCntr(cntr);
}

bool TmtAppDocs::CloseAllDocuments()
{
    bool result = true;
    for (int i = FApp.GetViewCntrCount() - 1; i >= 0; --i) {
        IMMViewCntr* cntr = FApp.GetViewCntr(i);
        if (!cntr)
            continue;
        result = CloseMapByViewCntr(cntr);
        if (!result)
            break;
    }
    return result;
}

// ------------------------------------------------------------------ tabs and sidebars

bool TmtAppDocs::OpenDocInNewTab(std::unique_ptr<TMindMap>& aDoc)
{
    if (!aDoc || !FServices.MainForm)
        return false;
    TMindMap* map = aDoc.get();
    bool added = false;
    try {
        added = FServices.MainForm->AddDocToPageControl(map);
    } catch (...) {
        // What failed came after a tab took the map (centring, focusing):
        // that tab owns it and frees it when it closes, never the caller.
        if (FApp.FindViewCntrByMindMap(map))
            (void)aDoc.release();
        throw;
    }
    if (!added)
        return false;
    aDoc.release(); // the tab's container owns it now
    map->NotifyAfterOpen();
    return true;
}

void TmtAppDocs::RegisterSidebarObservers(TMindMap* aMap)
{
    if (!aMap || !FServices.Sidebars)
        return;
    TmtUpdateScope scope(aMap);
    for (int k = 0; k < SidebarKindCount; ++k)
        if (IMindMapViewObserver* obs = FServices.Sidebars->GetSidebarObserver(TmtSidebarKind(k)))
            aMap->RegisterObserver(obs);
}
