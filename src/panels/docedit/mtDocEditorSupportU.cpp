#include "panels/docedit/mtDocEditorSupportU.h"

#include "panels/richtext/mtDocStyleSheetU.h"

#include <QTextBoundaryFinder>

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
    if (!FIsCorrect)
        return;
    QTextCharFormat mark;
    mark.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    mark.setUnderlineColor(Qt::red);
    // No word runs across white space: each run between blanks is looked
    // through on its own. Qt's word breaking of Thai costs with the square of
    // the text it is given (a paragraph of 40,000 characters took some 90 ms
    // at every change in it; its runs between blanks, a few). A run longer
    // than any word is left unmarked.
    const qsizetype length = aText.size();
    qsizetype from = 0;
    FMarks = 0;
    while (from < length && FMarks < MostMarks) {
        while (from < length && aText.at(from).isSpace())
            ++from;
        qsizetype to = from;
        while (to < length && !aText.at(to).isSpace())
            ++to;
        if (to > from && to - from <= LongestRun)
            MarkRun(aText, from, to, mark);
        from = to;
    }
}

void TmtDocSpellHighlighter::MarkRun(
    const QString& aText, qsizetype aFrom, qsizetype aTo, const QTextCharFormat& aMark)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, aText.constData() + aFrom, aTo - aFrom);
    qsizetype start = 0;
    while (finder.toNextBoundary() >= 0) {
        const qsizetype end = finder.position();
        if (finder.boundaryReasons() & QTextBoundaryFinder::EndOfItem) {
            const QString word = aText.mid(aFrom + start, end - start);
            bool letters = false;
            for (QChar c : word)
                letters = letters || c.isLetter();
            if (letters && !FIsCorrect(word)) {
                setFormat(int(aFrom + start), int(end - start), aMark);
                if (++FMarks >= MostMarks)
                    return;
            }
        }
        start = end;
    }
}
