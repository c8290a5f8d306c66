#pragma once

// What of the text put into an editor with a length limit fits: the room
// left where the cursor is, and the part of a paste or an input method's
// text that goes into it.

#include <QMimeData>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <optional>

// How many characters may take the place of aCursor's selection without
// making the text longer than aMax characters, or longer than it is.
inline qsizetype MmRoomAt(const QTextCursor& aCursor, qsizetype aMax)
{
    const qsizetype now = aCursor.document()->characterCount() - 1; // without the last paragraph's end
    const qsizetype selected = aCursor.selectionEnd() - aCursor.selectionStart();
    return std::max(aMax - (now - selected), selected);
}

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

// Of aText, the part that fits into aRoom (see MmTextThatFits); none when
// all of it fits.
inline std::optional<QString> MmCutToFit(const QString& aText, qsizetype aRoom)
{
    const QString fits = MmTextThatFits(aText, aRoom);
    if (fits.size() == MmTextThatFits(aText, aText.size()).size())
        return std::nullopt;
    return fits;
}
