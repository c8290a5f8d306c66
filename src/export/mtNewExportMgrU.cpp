/*
 * Takes a document export from the chosen type to the file on disk. The constructor fills FImpls
 * with a factory for each built-in type, and ExportMindMap finds the entry, makes the exporter,
 * then settles file name, overwrite question and options before the exporter runs. The save
 * dialog, these questions and the final report go through ExportUi(), which depends on a pointer
 * shared by the whole program in AppServices().
 */
#include "export/mtNewExportMgrU.h"
#include "common/mtAppServicesU.h"

#include "common/MyUtilsLang.h"
#include "export/mtBaseExporterU.h"
#include "export/mtDocExportersU.h"
#include "export/mtPdfExporterU.h"
#include "kz/KzFileUtils.h"
#include "kz/KzProgressU.h"
#include "kz/mtUiServices.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "platform/mtExceptions.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

// The default: the program's UI service for the save dialog and the
// question; the options as created; the finish as a notification.
class THeadlessExportUi final : public ImtExportUi {
public:
    QString AskSaveFileName(const QString& aDefaultName, const QString& aFilter) override
    {
        return UiService().GetSaveFileNameNoOverwritePrompt(QString(), aDefaultName, aFilter);
    }
    bool ConfirmOverwrite(const QString& aText) override
    {
        return UiService().MessageBox(aText, QString(), MB_OKCANCEL | MB_ICONWARNING) == mrOk;
    }
    // Returning true without touching the options lets the flow go on as if the person had
    // accepted them.
    bool QueryUserOptionsInput(TNewExportType, TBaseExportOptions&) override { return true; }
    void ShowFinishExportDlg(const QString& aFileName, const QStringList& aRemarks) override
    {
        QString msg = aFileName;
        for (const QString& r : aRemarks)
            msg += u'\n' + r;
        UiService().ShowNotification(msg, ntSuccess, 4000);
    }
};

// Holds no state, so one object can serve every caller; ExportUi() hands out a reference to it,
// and it must not be deleted.
THeadlessExportUi gHeadlessUi;

// Wraps the constructor of T as a factory returning the base type, so exporters of different
// classes fit in one registry.
template <class T> std::function<std::unique_ptr<TBaseExporter>(TMindMap*)> Maker()
{
    return [](TMindMap* aMap) { return std::unique_ptr<TBaseExporter>(std::make_unique<T>(aMap)); };
}

} // namespace

ImtExportUi& ExportUi()
{
    // Looked up at each call, so a UI set through SetExportUi takes effect from the next question
    // on.
    ImtExportUi* ui = AppServices().ExportUi;
    return ui ? *ui : gHeadlessUi;
}

bool MmMayExportTo(const QString& aFileName)
{
    const QFileInfo target(aFileName);
    // The folder test comes first because exists() is true for folders too, and a folder would
    // otherwise lead to the overwrite question.
    if (target.isDir()) {
        UiService().MessageBox(GetLangStrFmt(QStringLiteral("lngExportTargetIsFolder"),
                                   { QDir::toNativeSeparators(target.absoluteFilePath()) }),
            QString(), MB_OK | MB_ICONERROR);
        return false;
    }
    return !target.exists()
        || ExportUi().ConfirmOverwrite(
            GetLangStrFmt(QStringLiteral("lngConfirmOverwriteFileX"), { target.fileName() }));
}

ImtExportUi* SetExportUi(ImtExportUi* aUi)
{
    // The raw pointer is returned, nullptr included, so a caller can pass it back later to restore
    // exactly what was there.
    ImtExportUi* old = AppServices().ExportUi;
    AppServices().ExportUi = aUi;
    return old;
}

TNewExportMgr& TNewExportMgr::GetInst()
{
    static TNewExportMgr inst;
    return inst;
}

TNewExportMgr::TNewExportMgr()
{
    // The flag decides whether ExportMindMap may show an options dialog; plain text, Markdown and
    // PDF go without one even when the caller asks for it.
    RegisterExportImplementation(netDocx, true, Maker<TDocxExporter>());
    RegisterExportImplementation(netHtml, true, Maker<TSimpleHtmlExporter>());
    RegisterExportImplementation(netRtf, true, Maker<TRtfExporter>());
    RegisterExportImplementation(netText, false, Maker<TPlainTextExporter>());
    RegisterExportImplementation(netMarkdown, false, Maker<TMarkdownExporter>());
    RegisterExportImplementation(netPdf, false, Maker<TPdfExporter>());
}

void TNewExportMgr::RegisterExportImplementation(TNewExportType aExportType, bool aHasOptionsForm,
    std::function<std::unique_ptr<TBaseExporter>(TMindMap*)> aExporterClass)
{
    FImpls[aExportType] = TExportImplInfo { aExportType, aHasOptionsForm, std::move(aExporterClass) };
}

const TExportImplInfo* TNewExportMgr::Find(TNewExportType aExportType) const
{
    const auto it = FImpls.find(aExportType);
    // An entry with an empty factory counts as unregistered, so callers may call ExporterClass on
    // a non-null result without testing it. The pointer refers into FImpls and is not owned by the
    // caller.
    return it == FImpls.end() || !it->second.ExporterClass ? nullptr : &it->second;
}

std::unique_ptr<TBaseExporter> TNewExportMgr::CreateExporter(
    TNewExportType aExportType, TMindMap* aMindMap) const
{
    const TExportImplInfo* info = Find(aExportType);
    if (!info)
        throw Exception(GetLangStr(QStringLiteral("s_NewExportMgr_NotImplemented")));
    return info->ExporterClass(aMindMap);
}

QString TNewExportMgr::DefaultFileName(TMindMap* aMindMap, const std::vector<TmmTopic*>& aTopics)
{
    // With several topics, or none, the root topic gives the name; without a map as well, t is
    // null.
    const TmmTopic* t
        = aTopics.size() == 1 ? aTopics.front() : (aMindMap ? aMindMap->GetRootTopic() : nullptr);
    return MakeValidFileName(MmTopicTextOneLine(t, QStringLiteral(" ")));
}

TExportResult TNewExportMgr::ExportMindMap(TMindMap* aMindMap, bool aShowOptionsDialog,
    TNewExportType aExportType, bool aIncludeSubtopics, const std::vector<TmmTopic*>& aTopics)
{
    // The type is checked before the map, so an unknown type raises even when aMindMap is null.
    const TExportImplInfo* info = Find(aExportType);
    if (!info)
        throw Exception(GetLangStr(QStringLiteral("s_NewExportMgr_NotImplemented")));
    if (!aMindMap)
        return TExportResult::NothingWritten;
    aMindMap->NotifyBeforeExport();
    std::unique_ptr<TBaseExporter> exporter = info->ExporterClass(aMindMap);

    const QString filter = exporter->GetFileFiltersForFileDialogs();
    const QString allFiles = GetLangStr(QStringLiteral("lngAllFilesDesc")) + QStringLiteral(" (*)");
    QString fileName
        = ExportUi().AskSaveFileName(MmBesideMapFile(aMindMap, DefaultFileName(aMindMap, aTopics)),
            filter.isEmpty() ? allFiles : filter + QStringLiteral(";;") + allFiles);
    if (fileName.isEmpty())
        return TExportResult::Cancelled;
    // The exporter's extension replaces the typed one and must bring its own dot. With ".pdf",
    // "plan" becomes "plan.pdf" and "a.b.txt" becomes "a.b.pdf", since completeBaseName() drops
    // only the last suffix.
    const QString ext = exporter->GetTargetFileExt();
    if (!ext.isEmpty()) {
        const QFileInfo fi(fileName);
        const QString suffix = fi.suffix();
        fileName = fi.path() + u'/' + (suffix.isEmpty() ? fi.fileName() : fi.completeBaseName()) + ext;
    }
    // Must follow the extension step: choosing "plan.txt" may end up replacing an existing
    // "plan.pdf", and that is the file to ask about.
    if (!MmMayExportTo(fileName))
        return TExportResult::Cancelled;

    // Made even when no dialog is shown, because the exporter is handed the options either way.
    // They stay owned here and must outlive PerformExport.
    std::unique_ptr<TBaseExportOptions> options = exporter->CreateExportOptionsObject();
    if (aShowOptionsDialog && info->HasOptionsForm
        && !ExportUi().QueryUserOptionsInput(aExportType, *options))
        return TExportResult::Cancelled;

    // Only a cancel is turned into a result; other exceptions leave this method, and no finish
    // report is shown.
    try {
        // Under its own progress window, which the person may cancel.
        exporter->PerformExport(aTopics, fileName, aIncludeSubtopics, options.get());
    } catch (const EKzCancelled&) {
        return TExportResult::Cancelled;
    }
    // The outcome is read from the disk, as PerformExport gives no result here: with no file under
    // the name, the finish report is skipped.
    if (!QFileInfo::exists(fileName))
        return TExportResult::NothingWritten;
    ExportUi().ShowFinishExportDlg(fileName, exporter->Remarks());
    return TExportResult::Written;
}
