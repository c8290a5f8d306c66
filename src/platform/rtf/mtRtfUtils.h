#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>
#include <QStringView>

class QTextDocument;

// A text counts as RTF when it starts with "{\rtf" or "{urtf", in any case.
// Leading white space makes it plain text.
bool IsRtfText(QStringView text);
bool IsRtfText(QByteArrayView bytes);

// The plain text of an RTF stream: exactly QTextDocument::toPlainText() of what
// TmtRtfReader::Read puts into a document (paragraphs and table cells end with
// '\n', line breaks become '\n', pictures are U+FFFC). Empty for input that is
// not RTF.
QString RtfToPlainText(const QByteArray& rtf);

// The small grey picture that stands in for a picture that cannot be shown
// (an unsupported kind, damaged data, an unresolvable name); scaled to the
// missing picture's size where it is shown.
QImage MtRtfPlaceholderPicture();

// Adds to `to` the image resources that the pictures of `names` refer to,
// taken from `from` (which may be `names` itself). Moving text between
// documents as a QTextDocumentFragment carries picture names only.
void MtRtfCopyImageResources(const QTextDocument& names, const QTextDocument& from, QTextDocument& to);
