#pragma once

// The PowerPoint export: a title slide with the central topic (on one line)
// and a picture of the top of the tree (the central topic and its main
// topics), then one slide per main topic whose title is the main topic (on one line, its lines
// joined by blanks, set smaller when it would take more than two fifths of
// the slide) and whose body lists every topic below it, in reading order, as
// bulleted paragraphs indented by depth (a numbered topic shows its own
// number instead); a body that is full continues on slides without a title,
// the body filling the slide within its margins. The main topic's notes
// become the slide's speaker notes. Topics hidden by the map's filter are
// left out.
//
// The program writes the presentation itself (.pptx); the older PowerPoint
// format (.ppt) is made from it by LibreOffice when that is installed.
// Heights are measured with the slides' font (TmtPptxStyle): a continuation
// slide starts as soon as the next paragraph no longer fits into the body.

#include "export/office/mtOfficeExportFlowU.h"
#include "export/office/mtPptxWriterU.h"

#include <QImage>
#include <QList>
#include <QString>

class TMindMap;

class TfrmExportPPT {
public:
    // The one exporter of the program, made on first use.
    static TfrmExportPPT& Instance();
    TfrmExportPPT(const TfrmExportPPT&) = delete;
    TfrmExportPPT& operator=(const TfrmExportPPT&) = delete;

    // The whole command for aMindMap (see MmAskOfficeExportFile); the map's
    // picture is drawn at aZoom. True when a file was written. Raises what
    // the writing raises.
    bool ExportToPPT(TMindMap* aMindMap, float aZoom, const TmtBusySwitch& aBusy = {});

    // Writes the presentation into aFileName: ".ppt" through LibreOffice,
    // any other name as PresentationML. Through a temporary file: a failure
    // leaves no file and an existing one as it was. Raises Exception; a file
    // that cannot be written is told as "Cannot write the file <aFileName>:
    // <the system's reason>".
    static void WritePresentation(TMindMap* aMindMap, float aZoom, const QString& aFileName);

    // The slides of aMindMap, laid out.
    static QList<TmtPptxSlide> BuildSlides(TMindMap* aMindMap, float aZoom);

    // The map with the sub-topics of its main topics folded, drawn at aZoom:
    // the central topic, its main topics, the floating topics, relationship
    // lines with their captions and callouts, whole, with the folding
    // button's margin around them. The map itself is not changed (a copy is
    // folded and drawn). Null for a map without a central topic.
    static QImage TopOfTreePicture(TMindMap* aMindMap, float aZoom);

private:
    TfrmExportPPT() = default;
    static void WritePresentationFile(TMindMap* aMindMap, float aZoom, const QString& aFileName);
};
