#pragma once

// Helpers of the document editor: the map-wide style sheet seen through the
// document codec's interface, and the live-spelling marks.

#include "storage/docxml/mmDocXmlU.h"

#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <functional>

class TmtDocStyleSheet;
class QTextDocument;

// Text and paragraph styles of a TmtDocStyleSheet by number (not owned; a
// null sheet knows no style).
class TmtDocSheetView : public ImmDocStyleSheet {
public:
    explicit TmtDocSheetView(const TmtDocStyleSheet* aSheet)
        : FSheet(aSheet)
    {
    }
    bool TextStyle(int aNo, QTextCharFormat& aFormat, QString& aName) const override;
    bool ParaStyle(int aNo, QTextBlockFormat& aFormat, QString& aName) const override;

private:
    const TmtDocStyleSheet* FSheet;
};

// Marks misspelled words with a red wavy underline, asking aIsCorrect per
// word (the shared spelling check). The marks are layout formats: they never
// change the document or its modified flag.
class TmtDocSpellHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    TmtDocSpellHighlighter(QTextDocument* aDoc, std::function<bool(const QString&)> aIsCorrect);

    // The longest run of characters between blanks that is checked.
    static constexpr qsizetype LongestRun = 1000;
    // The most words marked in one paragraph (the notes' marks too): each
    // mark is a format range, and Qt's layout of a paragraph walks its script
    // runs again for every range. A paragraph of 39,000 characters of mixed
    // scripts, thousands of them misspelt letters, pasted into the notes took
    // twice as long with every word marked.
    static constexpr int MostMarks = 500;

    // Hands aMarkIfMisspelt each word of the paragraph aText that live
    // spelling looks at (its start and its text), in order, until it has
    // marked MostMarks of them (it returns true when it marked the word). No
    // word runs across white space: each run between blanks is looked
    // through on its own, and a run longer than LongestRun is skipped.
    static void ForWords(const QString& aText,
        const std::function<bool(qsizetype aStart, const QString& aWord)>& aMarkIfMisspelt);

protected:
    void highlightBlock(const QString& aText) override;

private:
    std::function<bool(const QString&)> FIsCorrect;
};
