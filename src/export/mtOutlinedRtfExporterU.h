#pragma once

// The outlined RTF export: a picture of the map, the central topic as a
// centred title, then every topic visible under the map's filter in reading
// order (floating topics included) on its own line in its own font, indented
// with one tab per level below the main topics, its visible icons as small
// pictures (the map's icon size) before its text, and, when the user wants
// them, each topic's notes in an italic "Notes:" block indented one tab
// further. The clipboard and the selection are never used.

#include "export/mtImageExportersU.h"

#include <QTextFormat>

class QTextDocument;

class TmmOutlinedRtfExporter : public TmmExporterBase {
public:
    // Asks whether to export the notes, then writes the file.
    bool ExportToFile(TMindMap* aMindMap, float aZoom, const QString& aFileName) override;
    QString GetExportFileExt() const override { return QStringLiteral(".rtf"); }
    QString GetExportFileDesc() const override;
    int GetImageIndex() const override { return 7; }

    // The outline document (the map picture included when aPicture). Each
    // topic's paragraph carries its depth below the main topics (0 for main
    // and floating topics) as the block property kOutlineDepthProperty.
    static constexpr int kOutlineDepthProperty = QTextFormat::UserProperty + 0x5401;
    static void BuildOutline(TMindMap* aMindMap, bool aWithNotes, bool aPicture, QTextDocument& aDoc);
};
