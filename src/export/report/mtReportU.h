#pragma once

// The topic-list report: a cover page with the map picture followed by the
// map's topics as an indented list (icons, caption, notes), previewed,
// printed, or written as PDF, Excel, HTML, OpenDocument text or spreadsheet,
// or plain text.
//
// The report's rows are taken from the map once (MmBuildReportRows) and then
// laid out by the paginating renderer (mtReportPagesU.h) or written by the
// file writers (mtReportFilesU.h). Lengths of the report are report units:
// 1/96 inch.

#include <QFont>
#include <QImage>
#include <QList>
#include <QString>
#include <memory>

class TMindMap;
class TmmTopic;
class TmmTopicList;

enum TMMExportType : int {
    etUndefined = 0,
    etPreview = 1,
    etPrint = 2,
    etPdf = 3,
    etXls = 4,
    etHtml = 5,
    etOdt = 6,
    etOds = 7,
    etTxt = 8
};

// One report run. Owned by the caller; the map is not owned.
struct TMMExportParams {
    // The topics of the run; when empty, the map's topics visible under the
    // map filter (reading order, floating topics included, root excluded).
    QList<TmmTopic*> Topics;
    QString BitmapFile; // the map picture of the cover page; none when empty
    // Why the map picture of the cover page could not be made (the disk
    // full, say); empty when it was made or not wanted.
    QString BitmapError;
    TMMExportType ExportType = etUndefined;
    TMindMap* MindMap = nullptr;
    QString PageHeader;
    QString PageFooter;
    // Kept for callers; the cover page is drawn whenever BitmapFile names a picture.
    bool ShowCoverPicture = false;
    bool ShowPageNumber = true;
};

// The indent of one level below the main topics, in report units.
inline constexpr int ReportIndentStep = 25;
// The height of a row without notes, in report units.
inline constexpr int ReportRowHeight = 20;
// At most this many icons of a topic are shown.
inline constexpr int ReportMaxIcons = 10;

// One topic of the list.
struct TmtReportRow {
    // Numbering text, a blank and the text when it is numbered, else the text;
    // line breaks as blanks, repeated blanks collapsed.
    QString Caption;
    int Level = 0;
    // The indent in report units: (Level - 2) x ReportIndentStep, never below 0.
    int Indent = 0;
    // The notes text followed by a line break; empty without notes.
    QString Notes;
    QFont Font; // the topic's font, pixel-sized
    // The first ReportMaxIcons icons, ReportIconSize square.
    QList<QImage> Icons;
};

// Everything the renderer and the writers need.
struct TmtReportData {
    QString Title; // PageHeader
    QString Footer; // PageFooter
    bool ShowPageNumber = true;
    // Fonts are sized in pixels of the report units (a point is 96/72 units).
    QFont TitleFont; // the root topic's font
    QFont FooterFont;
    QImage Cover; // null without a cover page
    QString NotesLabel; // "Notes:"
    QString ReportName; // the root text on one line
    QList<TmtReportRow> Rows;
};

// The rows and settings of aParams (whose MindMap must be set).
TmtReportData MmBuildReportData(const TMMExportParams& aParams);
// A topic's caption in the report.
QString MmReportCaption(const TmmTopic* aTopic);

// ".pdf", ".xls", ".htm", ".odt", ".ods", ".txt"; empty for other types.
QString MmReportFileExt(TMMExportType aType);
// The save dialog's filter (Qt form): the file type text, which names its
// patterns, then the all-files entry.
QString MmReportFileFilter(TMMExportType aType);
// The root text made a valid file name plus the extension.
QString MmReportProposedName(const QString& aRootText, TMMExportType aType);
