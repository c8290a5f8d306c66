#pragma once

// The kinds of document export and the options every export carries.

// Stored by number in the export commands; keep the values.
enum TNewExportType : int {
    netUndefined = 0,
    netDocx = 1,
    netText = 2,
    netRtf = 3,
    netPdf = 4,
    netMarkdown = 5,
    netHtml = 6
};

// What an export puts into the document besides one heading per topic.
struct TBaseExportOptions {
    virtual ~TBaseExportOptions() = default;
    // PDF: a bookmark outline of the headings.
    bool GenerateTOC = true;
    // A picture of the whole map before the first heading.
    bool IncludeMapAtBeginning = true;
    // Each topic's own document after its heading.
    bool IncludeDocument = true;
    // Each topic's notes after its heading (and document).
    bool IncludeNotes = true;
};
