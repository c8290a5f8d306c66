#include "platform/rtf/mtRtfReader.h"

#include "platform/rtf/mtRtfParser.h"

#include <QTextDocument>

namespace {

TmtRtfReadResult ReadInto(QByteArrayView rtf, QTextDocument* doc, bool decodePictures, bool utf8Literal)
{
    // The reader's edits are not the user's: no undo steps, and the previous
    // undo history goes with the previous content.
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    doc->clear();
    TRtfParser parser(doc, decodePictures, utf8Literal);
    const TmtRtfReadResult result = parser.Run(rtf);
    doc->setUndoRedoEnabled(undo);
    doc->setModified(false);
    return result;
}

} // namespace

TmtRtfReadResult TmtRtfReader::Read(const QByteArray& rtf, QTextDocument* doc)
{
    return ReadInto(rtf, doc, true, false);
}

TmtRtfReadResult TmtRtfReader::ReadString(const QString& rtf, QTextDocument* doc)
{
    return ReadInto(rtf.toUtf8(), doc, true, true);
}

TmtRtfReadResult TmtRtfReader::ReadWithoutPictures(const QByteArray& rtf, QTextDocument* doc)
{
    return ReadInto(rtf, doc, false, false);
}
