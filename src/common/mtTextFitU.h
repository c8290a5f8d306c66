#pragma once

// What of a paste fits into an editor with a length limit.

#include <QString>
#include <algorithm>

// The beginning of plain text put into an editor that fits into aRoom
// characters: CR LF made one line break (as the editor takes it), never
// ending inside a surrogate pair.
inline QString MmTextThatFits(const QString& aText, qsizetype aRoom)
{
    QString s = QString(aText).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (s.size() <= aRoom)
        return s;
    s.truncate(std::max<qsizetype>(0, aRoom));
    if (!s.isEmpty() && s.back().isHighSurrogate())
        s.chop(1);
    return s;
}
