#pragma once

// TmtAppOutput: what leaves the program: document and picture exports, printing,
// report exports, mailing the map, spell check, and the PowerPoint and Word
// exchange.
// Implemented in mtControllerU_Export.cpp, mtControllerU_Office.cpp, mtControllerU_Print.cpp.
//
// One per controller, owned by TmtApp and reached through AppOutput(). The
// operations work on TmtApp's active map and keep its rules: preconditions
// checked first, one update bracket and one undo step per user action.

#include "controller/mtAppConcernU.h"
#include "export/NewExportInterfaceU.h"

#include <QString>

class TMindMap;
class TmmExporterBase;
class TmmTopic;
enum class TExportResult;
enum TInsertPosition : int;
enum TmtPrintMode : int;
enum TMMExportType : int;

class TmtAppOutput : public TmtAppConcern {
public:
    using TmtAppConcern::TmtAppConcern;

    // ---- Document and picture exports (mtControllerU_Export.cpp) ----
    // The document export of the active map (TNewExportMgr's flow): the whole
    // map (central and floating topics, subtopics included) or the last
    // selected topic's branch. Errors are shown, never raised. nullptr map: Cancelled.
    TExportResult ExportActiveMindMap(TNewExportType aExportType, bool aWholeMap, bool aIncludeSubtopics);
    // A picture (or other map export of the older family) of the active map
    // at the view's zoom: asks for the file name, writes it, shows the finish
    // report. True when a file was written.
    bool ExportActiveMindMapWith(TmmExporterBase& aExporter);
    // The active map's content as a PNG without blank margins; its size in
    // inches at the screen's resolution. False without an active map.
    bool SaveMindMapWithoutBlankMarginAsPng(
        const QString& aFileName, double& aWidthInch, double& aHeightInch);

    // ---- PowerPoint and Word exchange (mtControllerU_Office.cpp) ----
    // The active map as a presentation, its picture drawn at zoom 1.5; the
    // map is not changed. Errors are shown. True when a file was written.
    bool ExportToPPT();
    // The active map as a numbered Word document. Errors are shown. True when
    // a file was written.
    bool OldExportToWordDoc();
    // Asks for a Word document and splits it into topics around aDestNode:
    // inside the central or a floating topic; otherwise where the insert-
    // position dialog says (proposing aDefaultPosition; cancel: false). One
    // undo removes the topics. aErrMsg: what to tell the user when nothing
    // was added (no headings, a blank or unreadable document); empty otherwise.
    bool ImportAndSplitWordDocument(
        TMindMap* aMindMap, TmmTopic* aDestNode, TInsertPosition aDefaultPosition, QString& aErrMsg);
    // "Microsoft Word .docx files (*.docx)" for a file dialog.
    static QString GetWordDocxFileDialogFilter();

    // ---- Print, report export, mail, spell check (mtControllerU_Print.cpp) ----
    // Prints or previews the active map's picture (TmtPrintMM) with the busy
    // state on; no printer: "s_ActionsForm_NoPrinters"; a failure:
    // "NotEnoughMem4Print". True when something was printed or shown.
    bool PrintMindMap(
        TmtPrintMode aPrintMode, int aDpi, bool aForceWhiteBg, bool aIgnoreBlankMargin, bool aPreview);
    // The topic-list report of the active map (preview, print or a file of
    // aExportType) with the map picture as cover; the picture file is removed.
    bool ExportActiveMindMapWithFastReport(TMMExportType aExportType);
    // Mails the active map's file: an unsaved map gets "s_SaveMapFirst";
    // otherwise, after "s_CloseMapFirst" is confirmed, the map closes and its
    // file goes to the mail program. Always false.
    bool EmailActiveMindMap();
    // Checks every visible caption (in the caption editor) and note of the
    // active map in reading order until the spelling dialog is stopped or has
    // no dictionary; with aShowMsg says "s_mtControllerU_SpellCheckFinished".
    // True when a caption was examined.
    bool SpellCheckMindMap(bool aShowMsg);
};

// The concern of the current controller (TmtApp::Instance(), created when missing).
TmtAppOutput& AppOutput();
