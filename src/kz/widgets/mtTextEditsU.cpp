#include "kz/widgets/mtTextEditsU.h"

#include <QMimeData>

bool MtMimeHasContent(const QMimeData* aSource) { return aSource && !aSource->formats().isEmpty(); }

TmtTextEdit::TmtTextEdit(QWidget* aParent)
    : QTextEdit(aParent)
{
}

TmtTextEdit::TmtTextEdit(const QString& aText, QWidget* aParent)
    : QTextEdit(aText, aParent)
{
}

bool TmtTextEdit::canInsertFromMimeData(const QMimeData* aSource) const
{
    return MtMimeHasContent(aSource) && QTextEdit::canInsertFromMimeData(aSource);
}

void TmtTextEdit::insertFromMimeData(const QMimeData* aSource)
{
    if (MtMimeHasContent(aSource))
        QTextEdit::insertFromMimeData(aSource);
}

TmtPlainTextEdit::TmtPlainTextEdit(QWidget* aParent)
    : QPlainTextEdit(aParent)
{
}

TmtPlainTextEdit::TmtPlainTextEdit(const QString& aText, QWidget* aParent)
    : QPlainTextEdit(aText, aParent)
{
}

bool TmtPlainTextEdit::canInsertFromMimeData(const QMimeData* aSource) const
{
    return MtMimeHasContent(aSource) && QPlainTextEdit::canInsertFromMimeData(aSource);
}

void TmtPlainTextEdit::insertFromMimeData(const QMimeData* aSource)
{
    if (MtMimeHasContent(aSource))
        QPlainTextEdit::insertFromMimeData(aSource);
}
