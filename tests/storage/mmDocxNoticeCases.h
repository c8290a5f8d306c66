#pragma once

// LibreOffice's Word file of one heading and a paragraph with a footnote,
// damaged three ways (tests/data/import): its footnotes part missing, cut
// short, and a mark whose note the file does not hold. Each is read all the
// same, the body whole, and the person gets the notice of its row (its
// start: the XML reader's own words follow where the part is cut short).

#include <QString>
#include <QTest>

inline void MmDocxNoticeRows()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("notice");
    QTest::newRow("footnotes part missing")
        << QStringLiteral("lo_footnotes_missing.docx")
        << QStringLiteral(
               "The Word file \"lo_footnotes_missing.docx\" was read without its footnotes: its part "
               "\"word/footnotes.xml\" cannot be read (the part is missing). The footnote marks "
               "were left out.");
    QTest::newRow("footnotes part cut short")
        << QStringLiteral("lo_footnotes_broken.docx")
        << QStringLiteral(
               "The Word file \"lo_footnotes_broken.docx\" was read without its footnotes: its part "
               "\"word/footnotes.xml\" cannot be read (");
    QTest::newRow("a mark without its note")
        << QStringLiteral("lo_footnote_dangling.docx")
        << QStringLiteral(
               "The Word file \"lo_footnote_dangling.docx\" refers to footnotes it does not hold: 1 "
               "footnote mark(s) were left out.");
}

// The text of that document, as a person reads it without the note.
inline QString MmDocxNoticeBodyText()
{
    return QStringLiteral("Notes chapter\nBody with a note and more body text.");
}
