/*
 * Sends strings that look like RTF to the reader through a text cursor, and falls back to plain
 * insertion when the reader reports failure.
 */
#include "kz/widgets/mtRichEdit.h"

#include "platform/rtf/mtRtfReader.h"
#include "platform/rtf/mtRtfUtils.h"

#include <QTextCursor>

TmtRichEdit::TmtRichEdit(QWidget* aParent)
    : TmtTextEdit(aParent)
{
}

QString TmtRichEdit::WideText() const { return toPlainText(); }

void TmtRichEdit::SetWideText(const QString& aValue)
{
    if (IsRtfText(aValue)) {
        QTextCursor c(document());
        c.select(QTextCursor::Document);
        if (TmtRtfReader::InsertString(aValue, c).Ok)
            return;
    }
    if (aValue != WideText())
        setPlainText(aValue);
}

QString TmtRichEdit::WideSelText() const
{
    QString s = textCursor().selectedText();
    // selectedText() separates paragraphs with U+2029 and lines with U+2028, unlike toPlainText().
    s.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    s.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return s;
}

void TmtRichEdit::SetWideSelText(const QString& aValue)
{
    QTextCursor c = textCursor();
    if (!IsRtfText(aValue) || !TmtRtfReader::InsertString(aValue, c).Ok)
        c.insertText(aValue);
    // textCursor() returned a copy, so the editor's own cursor changes only here.
    setTextCursor(c);
}
