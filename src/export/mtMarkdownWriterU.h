#pragma once

// Writes a QTextDocument as Markdown that a CommonMark reader shows as the
// document reads:
// - headings as ATX headings ("## text"; an empty one stays a heading of its
//   own), a line break inside a heading as a blank;
// - paragraphs separated by blank lines, a line break inside one as a hard
//   break (a backslash at the line's end);
// - bold, italic and struck-out runs, with the blanks at their ends kept
//   outside the markers (a marker next to a blank does not count); where
//   markers would not be read as such (a run beside another emphasised run,
//   or punctuation at its edge next to a letter) the run takes HTML tags;
// - links, pictures (through aPictureLink), bulleted and numbered lists with
//   their nesting, tables as pipe tables;
// - every character the reader would take as markup escaped with a
//   backslash: "&lt;" typed in a topic stays "&lt;", "<b>" stays text.

#include <QString>
#include <functional>

class QTextDocument;

// aPictureLink gives the address a picture (by its resource name in aDoc) is
// linked to; an empty address leaves the picture out.
QString MmDocumentToMarkdown(
    const QTextDocument& aDoc, const std::function<QString(const QString& aPictureName)>& aPictureLink);
