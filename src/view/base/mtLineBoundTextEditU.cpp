/*
 * Keeps typed, composed, pasted and dropped text within a line limit. The event handlers ask
 * MmCutToLine, or MmPassFittingInput with it, what fits at the cursor. For a key or a paste, no
 * value means that all of it fits and the base class takes the event as usual; a value means a
 * cut, and the notice goes out through TellLimit. SetWholeText needs no cursor and cuts line by
 * line itself.
 */
#include "view/base/mtLineBoundTextEditU.h"

#include "common/MyUtilsLang.h"
#include "common/mtTextFitU.h"
#include "kz/KzClipboardReadU.h"
#include "kz/mtUiServices.h"

#include <QKeyEvent>
#include <QStringList>

TmtLineBoundTextEdit::TmtLineBoundTextEdit(QWidget* aParent, const QString& aNotice, qsizetype aMaxLineLength)
    : TmtPlainTextEdit(aParent)
    , FNotice(aNotice)
    , FMaxLineLength(aMaxLineLength)
{
}

void TmtLineBoundTextEdit::SetWholeText(const QString& aText)
{
    // The "\r" must go before the lines are measured, or a line of exactly the limit would count
    // one too many and be cut.
    QStringList lines = QString(aText).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
    bool cut = false;
    for (QString& line : lines)
        if (line.size() > FMaxLineLength) {
            line.truncate(FMaxLineLength);
            // The cut may fall between the two halves of a surrogate pair; the lone first half is
            // dropped, leaving the line one shorter than the limit.
            if (line.back().isHighSurrogate())
                line.chop(1);
            cut = true;
        }
    setPlainText(lines.join(u'\n'));
    FToldKeys = false;
    if (cut)
        TellLimit();
}

void TmtLineBoundTextEdit::keyPressEvent(QKeyEvent* aEvent)
{
    const QString typed = aEvent->text();
    // Backspace, Enter and the like carry a control character or no text, so they reach the base
    // class even in a full line.
    if (!isReadOnly() && !typed.isEmpty() && (typed.at(0).isPrint() || typed.at(0).isSurrogate())
        && MmCutToLine(typed, textCursor(), FMaxLineLength)) {
        if (!FToldKeys)
            TellLimit();
        // A key held down in a full line thus brings one notice, not one per repeat; SetWholeText
        // resets this.
        FToldKeys = true;
        return;
    }
    TmtPlainTextEdit::keyPressEvent(aEvent);
}

void TmtLineBoundTextEdit::inputMethodEvent(QInputMethodEvent* aEvent)
{
    if (MmPassFittingInput(
            aEvent, [this](const QString& aText) { return MmCutToLine(aText, textCursor(), FMaxLineLength); },
            [this](QInputMethodEvent* aFitting) { TmtPlainTextEdit::inputMethodEvent(aFitting); }))
        TellLimit();
}

void TmtLineBoundTextEdit::insertFromMimeData(const QMimeData* aSource)
{
    // Another program's clipboard is read within the bound, then comes back here.
    if (KzIsOtherProgramsClipboardData(aSource) || !aSource || !aSource->hasText()) {
        TmtPlainTextEdit::insertFromMimeData(aSource);
        return;
    }
    const std::optional<QString> fits = MmCutToLine(aSource->text(), textCursor(), FMaxLineLength);
    if (!fits) {
        TmtPlainTextEdit::insertFromMimeData(aSource);
        return;
    }
    TellLimit();
    if (!fits->isEmpty())
        insertPlainText(*fits);
}

void TmtLineBoundTextEdit::TellLimit() const
{
    const QString notice = FNotice.isEmpty() ? GetLangStr(QStringLiteral("s_TextBox_LineTooLong")) : FNotice;
    UiService().ShowNotification(notice.arg(FMaxLineLength), ntWarning, 6000);
}
