/*
 * Writes the content of a paragraph: text runs, links and pictures. WriteRuns walks the fragments
 * of a block, opens and closes link fields around them, and hands text to WriteRun and pictures to
 * WriteImage. WriteCharProps turns a character format into control words and registers fonts and
 * colours for the header, which is why the header is written later. Picture data is converted once
 * for each name and kept in FPictures.
 */
#include "platform/mtPictureReaderU.h"
#include "platform/rtf/mtRtfReader.h"
#include "platform/rtf/mtRtfUtils.h"
#include "platform/rtf/mtRtfWriterPrivate.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

namespace {

// Hex digits in a line, which is 64 bytes of the PNG.
constexpr int kHexLine = 128;

QImage ResourceImage(const QTextDocument* doc, const QString& name)
{
    const QVariant v = doc->resource(QTextDocument::ImageResource, QUrl(name));
    switch (v.typeId()) {
    case QMetaType::QImage:
        return v.value<QImage>();
    case QMetaType::QPixmap:
        return v.value<QPixmap>().toImage();
    case QMetaType::QByteArray:
        // Encoded bytes are decoded under the reader's own limits on side length and pixel count.
        return TmtPictureReader::Read(v.toByteArray(), TmtRtfReader::kMaxPictureSide,
            qint64(TmtRtfReader::kMaxPictureSide) * TmtRtfReader::kMaxPictureSide, {});
    default:
        return QImage();
    }
}

} // namespace

void TRtfWriterImpl::WriteRuns(const QTextBlock& block)
{
    QString openHref;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid())
            continue;
        const QTextCharFormat fmt = frag.charFormat();
        const QString href = fmt.isAnchor() ? fmt.anchorHref() : QString();
        // Neighbouring fragments with the same target stay in one field, so a link with a bold
        // word in it remains a single link.
        if (href != openHref) {
            if (!openHref.isEmpty())
                Raw("}}}");
            if (!href.isEmpty())
                OpenLink(href);
            openHref = href;
        }
        if (fmt.isImageFormat()) {
            const QTextImageFormat img = fmt.toImageFormat();
            // Equal pictures in a row can share one fragment, so one is written for each picture
            // character.
            for (QChar c : frag.text())
                if (c == QChar::ObjectReplacementCharacter)
                    WriteImage(img);
        } else {
            WriteRun(frag.text(), fmt);
        }
    }
    if (!openHref.isEmpty())
        Raw("}}}");
}

// {\field{\*\fldinst{HYPERLINK "target"}}{\fldrslt{...}}}: the caller closes it
// with "}}}". An in-document target ("#name") uses the \l switch.
void TRtfWriterImpl::OpenLink(const QString& href)
{
    auto quoted = [](QString s) {
        // This escaping is for the field instruction; Text then escapes once more for RTF. A
        // single backslash in the target becomes two here and four in the output.
        s.replace(u'\\', QLatin1String("\\\\"));
        s.replace(u'"', QLatin1String("\\\""));
        return QString(u'"' + s + u'"');
    };
    Raw("{");
    Word("field");
    Raw("{\\*");
    Word("fldinst");
    Raw("{");
    if (href.startsWith(u'#'))
        Text(QString(QLatin1String("HYPERLINK \\l ") + quoted(href.mid(1))));
    else
        Text(QString(QLatin1String("HYPERLINK ") + quoted(href)));
    Raw("}}{");
    Word("fldrslt");
    Raw("{");
}

void TRtfWriterImpl::WriteRun(const QString& text, const QTextCharFormat& fmt)
{
    // The group ends the run's format with the run, and \plain clears the paragraph's, so a
    // property that is off needs no control word.
    Raw("{");
    Word("plain");
    WriteCharProps(fmt);
    Text(text);
    Raw("}");
}

void TRtfWriterImpl::WriteCharProps(const QTextCharFormat& fmt)
{
    QFont f = fmt.font().resolve(FDefFont);
    if (fmt.hasProperty(QTextFormat::FontSizeAdjustment) && !fmt.hasProperty(QTextFormat::FontPointSize)
        && !fmt.hasProperty(QTextFormat::FontPixelSize)) {
        // A size relative to the document's (HTML headings): the document's
        // formats carry it resolved in their font, which resolve() would drop.
        const qreal adjusted = fmt.font().pointSizeF();
        if (adjusted > 0)
            f.setPointSizeF(adjusted);
    }
    Word("f", FontIndex(f.families().value(0, f.family())));
    // The point size is not positive when the font is set in pixels. 16 pixels become 12 points,
    // written as \fs24 because \fs counts half points.
    qreal pt = f.pointSizeF();
    if (pt <= 0)
        pt = f.pixelSize() > 0 ? f.pixelSize() * 72.0 / 96.0 : 12.0;
    Word("fs", MtRtfBoundedInt(pt * 2, 1, 3276));
    if (f.weight() >= QFont::DemiBold)
        Word("b");
    if (f.italic())
        Word("i");
    // An underline style in the format wins over the font's plain underline flag.
    const QTextCharFormat::UnderlineStyle ul = fmt.hasProperty(QTextFormat::TextUnderlineStyle)
        ? fmt.underlineStyle()
        : (f.underline() ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline);
    switch (ul) {
    case QTextCharFormat::SingleUnderline:
        Word("ul");
        break;
    case QTextCharFormat::DashUnderline:
        Word("uldash");
        break;
    case QTextCharFormat::DotLine:
        Word("uld");
        break;
    case QTextCharFormat::DashDotLine:
        Word("uldashd");
        break;
    case QTextCharFormat::DashDotDotLine:
        Word("uldashdd");
        break;
    case QTextCharFormat::WaveUnderline:
        Word("ulwave");
        break;
    default:
        break; // none, or the spell checker's mark (not part of the text)
    }
    if (f.strikeOut())
        Word("strike");
    if (fmt.hasProperty(QTextFormat::ForegroundBrush) && fmt.foreground().style() != Qt::NoBrush)
        Word("cf", ColorIndex(fmt.foreground().color()));
    if (fmt.hasProperty(QTextFormat::BackgroundBrush) && fmt.background().style() != Qt::NoBrush)
        Word("highlight", ColorIndex(fmt.background().color()));
    if (fmt.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        Word("super");
    else if (fmt.verticalAlignment() == QTextCharFormat::AlignSubScript)
        Word("sub");
}

void TRtfWriterImpl::WriteImage(const QTextImageFormat& fmt)
{
    QSize px;
    const QByteArray hex = PictureHex(fmt.name(), &px);
    qreal w = fmt.width();
    qreal h = fmt.height();
    // A missing side follows from the picture's proportions: 200 x 100 pixels with only the height
    // 50 set gives a width of 50 * 200 / 100 = 100. qMax prevents a division by zero.
    if (w <= 0 && h <= 0) {
        w = px.width();
        h = px.height();
    } else if (w <= 0) {
        w = h * px.width() / qMax(1, px.height());
    } else if (h <= 0) {
        h = w * px.height() / qMax(1, px.width());
    }
    Raw("{");
    Word("pict");
    Word("pngblip");
    Word("picw", px.width());
    Word("pich", px.height());
    // \picw and \pich hold the stored pixels, the goals the size shown in twips, so 100 pixels
    // become 1500.
    Word("picwgoal", MtRtfTwips(w));
    Word("pichgoal", MtRtfTwips(h));
    Raw("\r\n");
    FOut += hex;
    Raw("}");
}

// The picture as PNG in hex lines; a name the document cannot resolve gets the
// placeholder picture, so the text keeps its picture character.
QByteArray TRtfWriterImpl::PictureHex(const QString& name, QSize* pixelSize)
{
    // A picture used repeatedly is encoded once. The placeholder is kept under the unresolved name
    // in the same way.
    auto it = FPictures.constFind(name);
    if (it == FPictures.constEnd()) {
        QImage img = ResourceImage(FDoc, name);
        if (img.isNull())
            img = MtRtfPlaceholderPicture();
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        const QByteArray hex = png.toHex();
        TPicture pic;
        pic.Size = img.size();
        // Room for a line end after each line, the last short one included: 300 digits make three
        // lines and need 300 + 2 * 2 + 2 = 306 bytes.
        pic.Hex.reserve(hex.size() + hex.size() / kHexLine * 2 + 2);
        for (qsizetype i = 0; i < hex.size(); i += kHexLine) {
            pic.Hex += hex.mid(i, kHexLine);
            pic.Hex += "\r\n";
        }
        it = FPictures.insert(name, pic);
    }
    *pixelSize = it->Size;
    return it->Hex;
}
