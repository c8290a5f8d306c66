#pragma once

// Writes a QTextDocument as a Word document (Office Open XML,
// WordprocessingML in a zip archive): content types, relationships, the
// document, styles "Heading1" to "Heading9", a bullet and a decimal
// numbering, and the pictures as media parts.
//
// Mapped: paragraphs with their heading level (style HeadingN, levels past
// 9 as 9; a heading keeps with the next paragraph only when that is not
// another heading), alignment, page break before; runs with bold, italic,
// underline, strike-out, font, size and colour; hyperlinks (external
// addresses through relationships, "#name" to bookmarks) and anchor names as
// bookmarks; list items as numbered paragraphs; tables (their grid of
// column widths and the cells' paragraphs); pictures (PNG) at their display
// size.

#include <QByteArray>
#include <QString>

class QTextDocument;

// Writes the archive into aFileName (replaced). Raises on a write failure.
void MmWriteDocx(const QTextDocument& aDoc, const QString& aFileName);
