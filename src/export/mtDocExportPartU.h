#pragma once

// How a topic document enters the document exports: its own heading, its
// headings' levels, its notes and fields, and the links of the whole export.
//
// The footnotes, endnotes and fields of topic documents in the export
// formats that have none of their own (RTF, HTML, Markdown, plain text,
// PDF): a topic document keeps them as objects the document editor draws
// (see storage/docxml/mmDocXmlU.h), which these writers would drop. They
// are turned into text before the document is written:
// - a note's mark becomes its number, counted across the whole export
//   (footnotes 1, 2, 3..., endnotes i, ii, iii... as the editor numbers
//   them), in superscript where the format shows it, else as "[1]";
// - the footnotes of a topic document follow that document, each a
//   paragraph opening with its mark (on the line, "1 text" or "[1] text");
//   the endnotes of all documents follow the last topic;
// - a field becomes the value the editor shows for it.
// The Word export keeps the objects: it writes real notes and fields.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class QTextCursor;
class QTextDocument;

class TmtExportNotes {
public:
    // aSuperscript: marks in superscript (the format shows it), else "[n]".
    explicit TmtExportNotes(bool aSuperscript)
        : FSuperscript(aSuperscript)
    {
    }

    // Reads a note's text (stored form) into a document; false when it cannot.
    using TReadBody = std::function<bool(const QByteArray& aStored, QTextDocument& aBody)>;

    // Replaces every note mark and field of aPart (a topic document, table
    // cells included) by its text; the footnotes are kept for
    // AppendFootnotes, the endnotes for AppendEndnotes.
    void Flatten(QTextDocument& aPart);
    // The footnotes of the document flattened last, each as a paragraph of
    // its own at aCursor (which ends behind them); nothing without footnotes.
    void AppendFootnotes(QTextCursor& aCursor, const TReadBody& aRead);
    // The endnotes of every document so far, the same way.
    void AppendEndnotes(QTextCursor& aCursor, const TReadBody& aRead);

    // The text of a mark: "1" (shown in superscript) or "[1]".
    QString MarkText(const QString& aLabel) const;

private:
    struct TNote {
        QString Label;
        QByteArray Body;
    };
    void AppendNotes(QTextCursor& aCursor, const QList<TNote>& aNotes, const TReadBody& aRead);

    bool FSuperscript;
    int FFootnotes = 0;
    int FEndnotes = 0;
    QList<TNote> FPendingFootnotes;
    QList<TNote> FPendingEndnotes;
};

// When aPart opens with a heading paragraph whose words are those of
// aCaption (the caption may be the heading shortened to its first 60
// characters, punctuation dropped, as the Word outline import makes it),
// takes that paragraph out of aPart and gives its text; "" otherwise, and
// aPart stays as it was.
QString MmTakeLeadingHeading(QTextDocument& aPart, const QString& aCaption);

// Moves the headings of aPart below a topic of aTopicLevel (1: the central
// topic): the document's outermost heading level becomes aTopicLevel + 1,
// the others keep their distance to it; none deeper than 9.
void MmShiftHeadingsBelow(QTextDocument& aPart, int aTopicLevel);

// Links whose target would run a script where the file is opened
// ("javascript:", "vbscript:", "data:", however spaced or cased) become
// plain text.
void MmDropScriptLinks(QTextDocument& aDoc);
