#pragma once

// What of the text put into an editor with a length limit fits: the room
// left where the cursor is, and the part of a paste or an input method's
// text that goes into it.

#include <QInputMethodEvent>
#include <QMimeData>
#include <QString>
#include <QTextBlock>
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

// The line (paragraph) that text put in place of a cursor's selection goes
// into: the characters that stay of it before and after the selection; the
// most characters a new line may hold (Limit), and the most the lines the
// text's first and last lines join may hold (Most: a line longer than the
// limit already may stay as long).
struct TMmLineAt {
    qsizetype Before = 0;
    qsizetype After = 0;
    qsizetype Limit = 0;
    qsizetype Most = 0;
};

inline TMmLineAt MmLineAt(const QTextCursor& aCursor, qsizetype aMaxLine)
{
    const QTextDocument* doc = aCursor.document();
    const QTextBlock first = doc->findBlock(aCursor.selectionStart());
    const QTextBlock last = doc->findBlock(aCursor.selectionEnd());
    TMmLineAt at;
    at.Before = aCursor.selectionStart() - first.position();
    at.After = last.position() + last.length() - 1 - aCursor.selectionEnd();
    at.Limit = aMaxLine;
    at.Most = std::max({ aMaxLine, qsizetype(first.length() - 1), qsizetype(last.length() - 1) });
    return at;
}

// The beginning of aText (line breaks "\n") that keeps its lines within
// aAt's limits where it goes: it ends before the first character a line
// cannot hold, and its last line, which goes on with what follows the
// selection, is shortened to leave that room (nothing at all goes in when
// the text has one line and what stays of the line takes the room).
inline QString MmLinesThatFit(const QString& aText, const TMmLineAt& aAt)
{
    QString s = aText;
    const qsizetype lastBreak = s.lastIndexOf(u'\n');
    qsizetype line = aAt.Before;
    qsizetype most = aAt.Most;
    qsizetype taken = 0;
    for (; taken < s.size(); ++taken) {
        if (s.at(taken) == u'\n') {
            line = 0;
            most = taken == lastBreak ? aAt.Most : aAt.Limit;
        } else if (line++ == most) {
            break;
        }
    }
    if (taken < s.size())
        line = most;
    s.truncate(taken);
    if (line + aAt.After > aAt.Most) {
        const qsizetype lastLine = s.size() - (s.lastIndexOf(u'\n') + 1);
        s.chop(std::min(line + aAt.After - aAt.Most, lastLine));
        if (s.lastIndexOf(u'\n') < 0 && aAt.Before + s.size() + aAt.After > aAt.Most)
            s.clear();
    }
    if (!s.isEmpty() && s.back().isHighSurrogate())
        s.chop(1);
    return s;
}

// Of aText put in place of aCursor's selection, the part that keeps its
// lines within aMaxLine characters (see MmLinesThatFit); none when all of it
// fits.
inline std::optional<QString> MmCutToLine(
    const QString& aText, const QTextCursor& aCursor, qsizetype aMaxLine)
{
    const QString whole = MmTextThatFits(aText, aText.size());
    QString s = MmLinesThatFit(whole, MmLineAt(aCursor, aMaxLine));
    if (s.size() == whole.size())
        return std::nullopt;
    return s;
}

// Of what an input method commits, the part aFit leaves (aFit: the commit
// string to what fits of it, or none when all of it fits) goes to aPass, the
// editor's own handling, in an event otherwise the same. True when the text
// was cut.
template <class TFit, class TPass>
bool MmPassFittingInput(QInputMethodEvent* aEvent, TFit&& aFit, TPass&& aPass)
{
    const std::optional<QString> fits = aFit(aEvent->commitString());
    if (!fits) {
        aPass(aEvent);
        return false;
    }
    QInputMethodEvent cut(aEvent->preeditString(), aEvent->attributes());
    cut.setCommitString(*fits, aEvent->replacementStart(), aEvent->replacementLength());
    aPass(&cut);
    return true;
}
