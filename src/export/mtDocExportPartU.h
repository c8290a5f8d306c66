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
#include <QTextFormat>
#include <functional>

class QTextBlock;
class QTextBlockFormat;
class QTextCharFormat;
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

    // Set (true) on the text that stands for a note's mark in the document.
    static constexpr int kMarkProperty = QTextFormat::UserProperty + 0x5310;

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

// What the opening paragraph of a topic document is to the topic's own
// heading line.
enum class TmtDocOpening {
    // Anything else: the heading line goes before the document.
    Apart,
    // The topic's own heading: a heading paragraph with the words of the
    // caption (the caption may be the heading cut to its first 60
    // characters, punctuation dropped, as the Word outline import names a
    // topic), or a body paragraph with the caption's words and no more. The
    // paragraph becomes the heading line (MmMakeOpeningHeading).
    OwnHeading,
    // A body paragraph the caption was cut from: the Word outline import
    // names a topic for the text before the first heading, or under an empty
    // heading, after the first 60 characters of its first paragraph. The
    // paragraph stands for the heading line: a heading cut short followed by
    // the same words would say them twice.
    CaptionCutFrom,
};

// What aPart opens with, for a topic of caption aCaption. A paragraph in a
// list or a table is never the topic's heading.
TmtDocOpening MmDocOpening(const QTextDocument& aPart, const QString& aCaption);

// Makes the opening paragraph of aPart the heading line of its topic: the
// paragraph format aBlock at heading level aLevel, its text in aChar. Its
// links, bookmarks, notes and fields stay where they are, and so do its page
// breaks.
void MmMakeOpeningHeading(
    QTextDocument& aPart, int aLevel, const QTextBlockFormat& aBlock, const QTextCharFormat& aChar);

// Moves the headings of aPart below a topic of aTopicLevel (1: the central
// topic): the document's outermost heading level becomes aTopicLevel + 1,
// the others keep their distance to it; none deeper than 9. With
// aSkipOpening the opening paragraph (the topic's own heading) is left as
// it is.
void MmShiftHeadingsBelow(QTextDocument& aPart, int aTopicLevel, bool aSkipOpening = false);

// The text of a heading paragraph as an outline shows it: the marks of
// notes put into it by TmtExportNotes left out, blanks collapsed.
QString MmHeadingText(const QTextBlock& aBlock);

// Links whose target would run a script where the file is opened
// ("javascript:", "vbscript:", "data:", however spaced or cased) become
// plain text.
void MmDropScriptLinks(QTextDocument& aDoc);
