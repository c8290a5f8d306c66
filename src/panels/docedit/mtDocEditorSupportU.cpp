/*
 * Looks up numbered styles in a style sheet and underlines misspelt words in a document. The style
 * lookups fill the caller's format and name, or report that there is no such style. For spelling,
 * highlightBlock passes each paragraph to ForWords, which cuts it into words and hands them back
 * one by one; the callback's answer tells ForWords whether a mark was made, and so when to stop.
 */
#include "panels/docedit/mtDocEditorSupportU.h"

#include "panels/richtext/mtDocStyleSheetU.h"

#include <QTextBoundaryFinder>

// With no sheet or a number out of range, aFormat and aName stay untouched.
bool TmtDocSheetView::TextStyle(int aNo, QTextCharFormat& aFormat, QString& aName) const
{
    if (!FSheet || aNo < 0 || aNo >= FSheet->TextStyles.size())
        return false;
    const TmtDocTextStyle& s = FSheet->TextStyles.at(aNo);
    s.ApplyToCharFormat(aFormat);
    aName = s.StyleName;
    return true;
}

bool TmtDocSheetView::ParaStyle(int aNo, QTextBlockFormat& aFormat, QString& aName) const
{
    if (!FSheet || aNo < 0 || aNo >= FSheet->ParaStyles.size())
        return false;
    const TmtDocParaStyle& s = FSheet->ParaStyles.at(aNo);
    s.ApplyToBlockFormat(aFormat);
    aName = s.StyleName;
    return true;
}

TmtDocSpellHighlighter::TmtDocSpellHighlighter(
    QTextDocument* aDoc, std::function<bool(const QString&)> aIsCorrect)
    : QSyntaxHighlighter(aDoc)
    , FIsCorrect(std::move(aIsCorrect))
{
}

void TmtDocSpellHighlighter::highlightBlock(const QString& aText)
{
    // Calling an empty std::function would throw, so without a check nothing is marked.
    if (!FIsCorrect)
        return;
    QTextCharFormat mark;
    mark.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    mark.setUnderlineColor(Qt::red);
    ForWords(aText, [&](qsizetype aStart, const QString& aWord) {
        if (FIsCorrect(aWord))
            return false;
        setFormat(int(aStart), int(aWord.size()), mark);
        return true;
    });
}

void TmtDocSpellHighlighter::ForWords(
    const QString& aText, const std::function<bool(qsizetype aStart, const QString& aWord)>& aMarkIfMisspelt)
{
    // Qt's word breaking of Thai costs with the square of the text it is
    // given (a paragraph of 40,000 characters took some 90 ms at every
    // change in it; its runs between blanks, a few).
    const qsizetype length = aText.size();
    int marks = 0;
    qsizetype from = 0;
    while (from < length) {
        while (from < length && aText.at(from).isSpace())
            ++from;
        qsizetype to = from;
        while (to < length && !aText.at(to).isSpace())
            ++to;
        if (to > from && to - from <= LongestRun) {
            // Positions from the finder count from the start of the run, so from is added to each.
            // In "one (two" the second run starts at 4 and its word at 1, giving 5.
            QTextBoundaryFinder finder(QTextBoundaryFinder::Word, aText.constData() + from, to - from);
            qsizetype start = 0;
            while (finder.toNextBoundary() >= 0) {
                const qsizetype end = finder.position();
                if (finder.boundaryReasons() & QTextBoundaryFinder::EndOfItem) {
                    const QString word = aText.mid(from + start, end - start);
                    // Numbers such as "2024" are words to the finder too, but without a letter
                    // they are not checked.
                    bool letters = false;
                    for (QChar c : word)
                        letters = letters || c.isLetter();
                    // Only words the callback marked are counted; correct ones do not use up the
                    // limit.
                    if (letters && aMarkIfMisspelt(from + start, word) && ++marks >= MostMarks)
                        return;
                }
                start = end;
            }
        }
        from = to;
    }
}
