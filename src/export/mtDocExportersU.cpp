#include "export/mtDocExportersU.h"

#include "common/MyUtilsLang.h"
#include "export/mtDocxWriterU.h"
#include "export/mtImageExportersU.h"
#include "model/TMindMap.h"
#include "model/TmmTopic.h"
#include "platform/rtf/mtRtfReader.h"
#include "platform/rtf/mtRtfWriter.h"

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QIODevice>
#include <QStringConverter>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

namespace {

// Point sizes of the heading levels 1 to 9.
constexpr double kHeadingPt[9] = { 20, 16, 14, 13, 12, 11, 11, 10, 10 };

} // namespace

// ---------------------------------------------------------------- base

TBaseTextDocExporter::TBaseTextDocExporter(TMindMap* aMindMap)
    : TBaseExporter(aMindMap)
    , FDoc(std::make_unique<QTextDocument>())
{
}

TBaseTextDocExporter::~TBaseTextDocExporter() = default;

QString TBaseTextDocExporter::MapImageName() { return QStringLiteral("MindMapImage.png"); }

bool TBaseTextDocExporter::PerformExport(const std::vector<TmmTopic*>& aTopLevelTopics,
    const QString& aFileName, bool aIncludeSubtopics, TBaseExportOptions* aOptions)
{
    FDoc->clear();
    QFont f = FDoc->defaultFont();
    f.setPointSizeF(11);
    FDoc->setDefaultFont(f);
    return TBaseExporter::PerformExport(aTopLevelTopics, aFileName, aIncludeSubtopics, aOptions);
}

void TBaseTextDocExporter::InsertMapPicture()
{
    const QImage image = MmRenderMapImage(FMindMap, 1, false);
    if (image.isNull())
        return;
    FDoc->addResource(QTextDocument::ImageResource, QUrl(MapImageName()), image);
    QTextCursor c(FDoc.get());
    c.movePosition(QTextCursor::End);
    if (!FDoc->isEmpty())
        c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    QTextImageFormat img;
    img.setName(MapImageName());
    // As wide as the text of a page, the aspect ratio kept.
    const double w = std::min(TextWidthPx, double(image.width()));
    img.setWidth(w);
    img.setHeight(w * image.height() / image.width());
    c.insertImage(img);
}

void TBaseTextDocExporter::ExportTopic(TmmTopic* aTopic, int aIndex, int /*aCount*/)
{
    if (!aTopic)
        return;
    QTextCursor c(FDoc.get());
    c.movePosition(QTextCursor::End);
    const int startChars = FDoc->characterCount();
    const bool docWasEmpty = FDoc->isEmpty() && FDoc->blockCount() <= 1;
    // The first block added for this topic: where a page break goes.
    int firstBlock = -1;
    const auto newBlock = [&](const QTextBlockFormat& aFmt, const QTextCharFormat& aChar) {
        if (FDoc->isEmpty() && FDoc->blockCount() <= 1) {
            c.setBlockFormat(aFmt);
            c.setBlockCharFormat(aChar);
            c.setCharFormat(aChar);
        } else
            c.insertBlock(aFmt, aChar);
        if (firstBlock < 0)
            firstBlock = c.blockNumber();
    };

    const int level = aTopic->GetLevel();
    if (level >= 1 && level <= 9) {
        QTextBlockFormat bf;
        bf.setHeadingLevel(level);
        bf.setTopMargin(kHeadingPt[level - 1] * 0.6);
        bf.setBottomMargin(4);
        QTextCharFormat cf;
        cf.setFontWeight(QFont::Bold);
        cf.setFontPointSize(kHeadingPt[level - 1]);
        newBlock(bf, cf);
        c.insertText(MmTopicTextOneLine(aTopic, QString()), cf);
    }

    if (FExportOptions && FExportOptions->IncludeDocument && aTopic->GetDocContent()
        && !aTopic->GetDocContent()->isEmpty() && aTopic->GetDocCharCount() > 0)
        AddRemark(GetLangStr(QStringLiteral("lngExportDocsSkipped")));

    if ((!FExportOptions || FExportOptions->IncludeNotes) && aTopic->HasExtraNotes()) {
        newBlock(QTextBlockFormat(), QTextCharFormat());
        const QByteArray* rtf = aTopic->GetExtraNotes();
        bool read = false;
        if (rtf && !rtf->isEmpty()) {
            const int before = FDoc->characterCount();
            TmtRtfReader::Insert(*rtf, c);
            read = FDoc->characterCount() > before;
        }
        if (!read)
            c.insertText(aTopic->GetExtraNotesText(), QTextCharFormat());
        c.movePosition(QTextCursor::End);
    }

    // A page break before a topic that asks for one, unless it comes first.
    if (aIndex > 0 && !docWasEmpty && firstBlock >= 0 && FDoc->characterCount() > startChars
        && aTopic->GetBreakType() == dbtPageBreak) {
        QTextCursor b(FDoc->findBlockByNumber(firstBlock));
        QTextBlockFormat bf = b.blockFormat();
        bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        b.setBlockFormat(bf);
    }
}

// ---------------------------------------------------------------- writers

QString TDocxExporter::GetFileTypeDesc() const { return GetLangStr(QStringLiteral("lngWordFileDesc")); }
QString TPlainTextExporter::GetFileTypeDesc() const
{
    return GetLangStr(QStringLiteral("lngPlainTextFileDesc"));
}
QString TRtfExporter::GetFileTypeDesc() const { return GetLangStr(QStringLiteral("lngRtfFileDesc")); }
QString TMarkdownExporter::GetFileTypeDesc() const
{
    return GetLangStr(QStringLiteral("lngMarkdownFileDesc"));
}
QString TSimpleHtmlExporter::GetFileTypeDesc() const { return GetLangStr(QStringLiteral("lngHtmlFileDesc")); }

QString TPlainTextExporter::WrapText(const QString& aText, int aLineWidth)
{
    QString out;
    const QStringList paras = aText.split(u'\n');
    for (qsizetype p = 0; p < paras.size(); ++p) {
        QString line = paras[p];
        line.remove(u'\r');
        while (line.size() > aLineWidth) {
            // Break at the last blank within the width; a word longer than the width is cut.
            qsizetype cut = line.lastIndexOf(u' ', aLineWidth);
            qsizetype next = cut + 1;
            if (cut <= 0)
                cut = next = aLineWidth;
            out += line.left(cut) + QStringLiteral("\r\n");
            line = line.mid(next);
        }
        out += line;
        if (p + 1 < paras.size())
            out += QStringLiteral("\r\n");
    }
    return out;
}

bool TPlainTextExporter::ExportToStream(QIODevice& aStream, const QString&)
{
    // QTextDocument gives paragraphs separated by U+2029 in toRawText; toPlainText uses "\n".
    const QString text = WrapText(FDoc->toPlainText().replace(QChar(0xFFFC), QString()), 100);
    auto enc = QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const QByteArray bytes = enc.encode(text);
    return aStream.write(bytes) == bytes.size();
}

bool TRtfExporter::ExportToStream(QIODevice& aStream, const QString&)
{
    const QByteArray bytes = TmtRtfWriter::Write(FDoc.get());
    return aStream.write(bytes) == bytes.size();
}

bool TMarkdownExporter::ExportToStream(QIODevice& aStream, const QString&)
{
    const QByteArray bytes = FDoc->toMarkdown().toUtf8();
    return aStream.write(bytes) == bytes.size();
}

bool TSimpleHtmlExporter::ExportToStream(QIODevice& aStream, const QString&)
{
    FDoc->setMetaInformation(QTextDocument::DocumentTitle, GetDefaultFileName());
    QString html = FDoc->toHtml();
    // The map picture goes into the page itself, so the file stands alone.
    const QVariant res = FDoc->resource(QTextDocument::ImageResource, QUrl(MapImageName()));
    if (res.isValid()) {
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        res.value<QImage>().save(&buf, "PNG");
        html.replace(QStringLiteral("src=\"") + MapImageName() + u'"',
            QStringLiteral("src=\"data:image/png;base64,") + QString::fromLatin1(png.toBase64()) + u'"');
    }
    const QByteArray bytes = html.toUtf8();
    return aStream.write(bytes) == bytes.size();
}

bool TDocxExporter::ExportToFile(const QString& aFileName)
{
    return MmWriteFileAtomically(aFileName, [&](const QString& aTmp) {
        MmWriteDocx(*FDoc, aTmp);
        return true;
    });
}
