/*
 * Helpers around the RTF reader and writer: a header test shared by both text widths, plain text
 * obtained through a temporary document, a drawn substitute picture, and the copying of picture
 * data between documents by resource name.
 */
#include "platform/rtf/mtRtfUtils.h"

#include "platform/rtf/mtRtfReader.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

namespace {

template <typename TChar> bool StartsWithHeader(const TChar* p, qsizetype n)
{
    // Both accepted headers are five characters long, so this check keeps p[1] to p[4] in range;
    // shorter or empty input is not RTF.
    if (n < 5 || p[0] != '{')
        return false;
    auto lower = [](TChar c) { return (c >= 'A' && c <= 'Z') ? TChar(c - 'A' + 'a') : c; };
    const bool slashRtf = p[1] == '\\' && lower(p[2]) == 'r' && lower(p[3]) == 't' && lower(p[4]) == 'f';
    const bool uRtf = lower(p[1]) == 'u' && lower(p[2]) == 'r' && lower(p[3]) == 't' && lower(p[4]) == 'f';
    return slashRtf || uRtf;
}

} // namespace

bool IsRtfText(QStringView text) { return StartsWithHeader(text.utf16(), text.size()); }

bool IsRtfText(QByteArrayView bytes) { return StartsWithHeader(bytes.data(), bytes.size()); }

QString RtfToPlainText(const QByteArray& rtf)
{
    // Reading without decoding pictures gives the same text and structure:
    // every picture is one U+FFFC whether or not its pixels were decoded.
    QTextDocument doc;
    TmtRtfReader::ReadWithoutPictures(rtf, &doc);
    return doc.toPlainText();
}

QImage MtRtfPlaceholderPicture()
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(QColor(0xE0, 0xE0, 0xE0));
    QPainter p(&img);
    p.setPen(QColor(0xA0, 0xA0, 0xA0));
    // With a one-pixel pen the outline covers one pixel more than the given size, so 31 reaches
    // the last row and column of the 32-pixel image.
    p.drawRect(0, 0, 31, 31);
    p.drawLine(0, 0, 31, 31);
    p.drawLine(0, 31, 31, 0);
    return img;
}

void MtRtfCopyImageResources(const QTextDocument& names, const QTextDocument& from, QTextDocument& to)
{
    for (QTextBlock b = names.begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QUrl url(f.toImageFormat().name());
            const QVariant image = from.resource(QTextDocument::ImageResource, url);
            // A name that `from` cannot resolve adds nothing, so `to` gets no empty resource under
            // it.
            if (image.isValid())
                to.addResource(QTextDocument::ImageResource, url, image);
        }
}
