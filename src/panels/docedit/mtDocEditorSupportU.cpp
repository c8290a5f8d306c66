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
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, aText);
    qsizetype start = 0;
    while (finder.toNextBoundary() >= 0) {
        const qsizetype end = finder.position();
        if (finder.boundaryReasons() & QTextBoundaryFinder::EndOfItem) {
            const QString word = aText.mid(start, end - start);
            bool letters = false;
            for (QChar c : word)
                letters = letters || c.isLetter();
            if (letters && !FIsCorrect(word))
                setFormat(int(start), int(end - start), mark);
        }
        start = end;
    }
}
