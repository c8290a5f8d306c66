#pragma once

#include <QByteArray>
#include <QTextFormat>

class QTextCursor;
class QTextDocument;

// Writes a QTextDocument as RTF that TmtRtfReader reads back with the same
// text, character formats (font, size, bold, italic, underline, strike-out,
// colours, super/subscript), paragraph formats (alignment, indents, spacing,
// line height, tabs, page breaks), lists, simple tables, links and pictures,
// and that word processors and the Windows rich-edit control open. Heading
// paragraphs get the style "heading N" and its outline level, which word
// processors list in their navigator and table of contents.
//
// The output is 7-bit ASCII: characters of Windows-1252 above 0x7F as \'hh,
// all others as \uN? with a '?' for readers without Unicode. Lists are
// written as a \listtable with a {\listtext} marker for older readers, links
// as HYPERLINK fields, pictures as PNG (\pngblip). Lengths: document pixels at
// 96 per inch become twips (x 15).
class TmtRtfWriter {
public:
    // A justified paragraph whose format holds this property (true) is
    // written distributed (\qd): its last line is spread as well. The
    // topic documents' stored form uses the same property.
    static constexpr int kDistributeProperty = QTextFormat::UserProperty + 0x5230;

    static QByteArray Write(const QTextDocument* doc);
    // The selected part of the cursor's document (for the clipboard).
    static QByteArray WriteSelection(const QTextCursor& selection);
};
