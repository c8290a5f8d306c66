#include "platform/rtf/mtRtfReader.h"

#include "platform/rtf/mtRtfParser.h"
#include "platform/rtf/mtRtfUtils.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <algorithm>

namespace {

TmtRtfReadResult ReadInto(QByteArrayView rtf, QTextDocument* doc, bool decodePictures, bool utf8Literal,
    qint64 maxPixels = -1, bool notes = false, const std::function<void()>& poll = {},
    bool pastBudget = false)
{
    // The reader's edits are not the user's: no undo steps, and the previous
    // undo history goes with the previous content.
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    doc->clear();
    // One edit block for the whole read: inside it a cursor does not lay out
    // its block after every insertion, which would make long paragraphs quadratic.
    QTextCursor edit(doc);
    edit.beginEditBlock();
    TRtfParser parser(doc, decodePictures, utf8Literal);
    parser.SetPicturePixelBudget(maxPixels, pastBudget);
    parser.SetReadNotes(notes);
    parser.SetPoll(poll);
    const TmtRtfReadResult result = parser.Run(rtf);
    edit.endEditBlock();
    doc->setUndoRedoEnabled(undo);
    doc->setModified(false);
    return result;
}

TmtRtfReadResult InsertAt(QByteArrayView rtf, QTextCursor& cursor, bool utf8Literal)
{
    QTextDocument* target = cursor.document();
    if (!target)
        return TmtRtfReadResult();
    QTextDocument read;
    const TmtRtfReadResult result = ReadInto(rtf, &read, true, utf8Literal);
    if (!result.Ok)
        return result;
    // A fragment carries the pictures' names, not the pictures.
    MtRtfCopyImageResources(read, read, *target);
    cursor.insertFragment(QTextDocumentFragment(&read));
    return result;
}

} // namespace

TmtRtfReadResult TmtRtfReader::Read(const QByteArray& rtf, QTextDocument* doc)
{
    return ReadInto(rtf, doc, true, false);
}

TmtRtfReadResult TmtRtfReader::Read(const QByteArray& rtf, QTextDocument* doc, qint64 aMaxPicturePixels)
{
    return ReadInto(rtf, doc, true, false, std::max<qint64>(0, aMaxPicturePixels));
}

TmtRtfReadResult TmtRtfReader::Read(const QByteArray& rtf, QTextDocument* doc, qint64 aMaxPicturePixels,
    bool aNotes, const std::function<void()>& aPoll)
{
    return ReadInto(rtf, doc, true, false, std::max<qint64>(0, aMaxPicturePixels), aNotes, aPoll);
}

TmtRtfReadResult TmtRtfReader::ReadStored(
    const QByteArray& rtf, QTextDocument* doc, qint64 aMaxPicturePixels, const std::function<void()>& aPoll)
{
    return ReadInto(rtf, doc, true, false, std::max<qint64>(0, aMaxPicturePixels), false, aPoll, true);
}

TmtRtfReadResult TmtRtfReader::ReadString(const QString& rtf, QTextDocument* doc)
{
    return ReadInto(rtf.toUtf8(), doc, true, true);
}

TmtRtfReadResult TmtRtfReader::ReadWithoutPictures(const QByteArray& rtf, QTextDocument* doc)
{
    return ReadInto(rtf, doc, false, false);
}

TmtRtfReadResult TmtRtfReader::Insert(const QByteArray& rtf, QTextCursor& cursor)
{
    return InsertAt(rtf, cursor, false);
}

TmtRtfReadResult TmtRtfReader::InsertString(const QString& rtf, QTextCursor& cursor)
{
    return InsertAt(rtf.toUtf8(), cursor, true);
}
