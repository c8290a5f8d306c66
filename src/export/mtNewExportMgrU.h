#pragma once

// The export manager: the registry of document export types and the whole
// flow of one export (default name, save dialog, extension, overwrite
// question, options, the export, the finish report).
//
// What the flow asks of the user goes through ImtExportUi, which the widget
// layer registers (save dialog, options dialogs, finish dialog); without one
// the headless default uses the program's UI service for the save dialog and
// the question, takes the options as created and reports the finish as a
// notification. Tests register their own.

#include "export/NewExportInterfaceU.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TBaseExporter;
class TMindMap;
class TmmTopic;

class ImtExportUi {
public:
    virtual ~ImtExportUi() = default;
    // The save dialog proposing aDefaultName; aFilter in Qt's form. Empty
    // when cancelled. It does not ask before replacing a file: the caller
    // asks (ConfirmOverwrite) about the name it writes, which may be the
    // chosen one with another extension.
    virtual QString AskSaveFileName(const QString& aDefaultName, const QString& aFilter) = 0;
    // A warning OK/Cancel question; true on OK.
    virtual bool ConfirmOverwrite(const QString& aText) = 0;
    // The options dialog of aType over aOptions; false when cancelled.
    virtual bool QueryUserOptionsInput(TNewExportType aType, TBaseExportOptions& aOptions) = 0;
    // The finish dialog for the written aFileName; aRemarks are the
    // exporter's notes for the user (what was left out).
    virtual void ShowFinishExportDlg(const QString& aFileName, const QStringList& aRemarks) = 0;
};

// The registered export UI, TmtAppServices::ExportUi (never null: the
// headless default when none is set).
ImtExportUi& ExportUi();
// Registers aUi (not owned; nullptr restores the default). Returns the previous one.
ImtExportUi* SetExportUi(ImtExportUi* aUi);

// Before an export writes aFileName, the name the person chose: a folder of
// that name is refused and the person told so (nothing is asked); an
// existing file is replaced only when the person agrees (ConfirmOverwrite).
// True to go on.
bool MmMayExportTo(const QString& aFileName);

// One registration of an export type.
struct TExportImplInfo {
    TNewExportType ExportType = netUndefined;
    // True when the type has an options dialog (shown through ImtExportUi).
    bool HasOptionsForm = false;
    // Makes the exporter for a map (the caller owns it).
    std::function<std::unique_ptr<TBaseExporter>(TMindMap*)> ExporterClass;
};

// What one export flow ended with.
enum class TExportResult { Written, Cancelled, NothingWritten };

class TNewExportMgr {
public:
    // The manager, created with the built-in registrations on first use.
    static TNewExportMgr& GetInst();

    // Adds or replaces the registration of aExportType.
    void RegisterExportImplementation(TNewExportType aExportType, bool aHasOptionsForm,
        std::function<std::unique_ptr<TBaseExporter>(TMindMap*)> aExporterClass);
    const TExportImplInfo* Find(TNewExportType aExportType) const;
    // A new exporter of the type for aMindMap; raises for an unknown type.
    std::unique_ptr<TBaseExporter> CreateExporter(TNewExportType aExportType, TMindMap* aMindMap) const;

    // The whole export flow for aTopics (the tops of the exported branches).
    // Raises "This type of ExportMindMap is not implemented!" for an unknown
    // type and passes on the exporter's errors. The export runs under a
    // progress window; cancelled there it writes nothing and gives Cancelled.
    TExportResult ExportMindMap(TMindMap* aMindMap, bool aShowOptionsDialog, TNewExportType aExportType,
        bool aIncludeSubtopics, const std::vector<TmmTopic*>& aTopics);

    // The proposed file name: the single topic's text, else the central
    // topic's; line breaks become blanks, repeated blanks one, then a valid
    // file name.
    static QString DefaultFileName(TMindMap* aMindMap, const std::vector<TmmTopic*>& aTopics);

private:
    TNewExportMgr();
    std::map<TNewExportType, TExportImplInfo> FImpls;
};
