#pragma once

// The Word export: the outlined document of the map (its picture, the
// central topic as a centred title, then every topic visible under the
// filter in reading order, with its notes when wanted) with every topic
// after the title made a numbered paragraph at the level of its depth.
// The program writes the document itself (.docx); the older Word format
// (.doc) is made from it by LibreOffice when that is installed.

#include "export/office/mtOfficeExportFlowU.h"

#include <QString>

class QTextDocument;
class TMindMap;

class TfrmExportWord {
public:
    // The whole command for aMindMap (see MmAskOfficeExportFile); asks whether
    // the notes go along ("sIfExportNotes") once the file is chosen. True
    // when a file was written. Raises what the writing raises.
    bool ExportToWord(TMindMap* aMindMap, const TmtBusySwitch& aBusy = {});

    // The numbered outline document of aMindMap.
    static void BuildNumberedOutline(TMindMap* aMindMap, bool aWithNotes, QTextDocument& aDoc);

    // Writes it into aFileName: ".doc" through LibreOffice, any other name
    // as WordprocessingML. Through a temporary file: a failure leaves no file
    // and an existing one as it was. Raises Exception.
    static void WriteWordDocument(TMindMap* aMindMap, bool aWithNotes, const QString& aFileName);
};
