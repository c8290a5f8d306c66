#include "kz/widgets/mtRichEdit.h"

#include "kz/KzWideStrU.h"

#include <QTextCursor>
#include <QTextDocumentFragment>
#include <atomic>

namespace {
std::atomic<TmtRichEdit::TRtfToHtmlProc> gRtfToHtml { nullptr };
}

TmtRichEdit::TmtRichEdit(QWidget* aParent)
    : QTextEdit(aParent)
{
}

void TmtRichEdit::SetRtfConverter(TRtfToHtmlProc aProc) { gRtfToHtml = aProc; }

bool TmtRichEdit::RtfAvailable() { return gRtfToHtml.load() != nullptr; }

QString TmtRichEdit::WideText() const { return toPlainText(); }

void TmtRichEdit::SetWideText(const QString& aValue)
{
    if (IsRtfText(aValue)) {
        if (const TRtfToHtmlProc conv = gRtfToHtml.load()) {
            setHtml(conv(aValue));
            return;
        }
    }
    if (aValue != WideText())
        setPlainText(aValue);
}

QString TmtRichEdit::WideSelText() const
{
    QString s = textCursor().selectedText();
    s.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    s.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return s;
}

void TmtRichEdit::SetWideSelText(const QString& aValue)
{
    QTextCursor c = textCursor();
    if (IsRtfText(aValue)) {
        if (const TRtfToHtmlProc conv = gRtfToHtml.load()) {
            c.insertFragment(QTextDocumentFragment::fromHtml(conv(aValue), document()));
            setTextCursor(c);
            return;
        }
    }
    c.insertText(aValue);
    setTextCursor(c);
}
