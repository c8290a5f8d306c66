#include "export/mtDocExportersU.h"

#include "common/MyUtilsLang.h"
#include "common/mtAppServicesU.h"
#include "export/mtDocExportPartU.h"
#include "export/mtDocxWriterU.h"
#include "export/mtImageExportersU.h"
#include "export/mtMarkdownWriterU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "platform/mtExceptions.h"
#include "platform/rtf/mtRtfReader.h"
#include "platform/rtf/mtRtfWriter.h"
#include "storage/docxml/mmDocXmlU.h"
#include "storage/mmZipArchiveU.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QIODevice>
#include <QImage>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QStringConverter>
#include <QStringList>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextImageFormat>
#include <QUrl>
#include <cstring>
#include <limits>
#include <zip.h>

namespace {

// Point sizes of the heading levels 1 to 9 without the map's styles.
constexpr double kDocExpHeadingPt[9] = { 20, 16, 14, 13, 12, 11, 11, 10, 10 };

// The plain look of the headings when no styles are at hand.
TmtDocHeadingFormats DocExpPlainHeadings()
{
    TmtDocHeadingFormats out;
    for (int level = 1; level <= 9; ++level) {
        TmtDocHeadingFormat& h = out[size_t(level - 1)];
        h.Present = true;
        h.Block.setTopMargin(kDocExpHeadingPt[level - 1] * 0.6);
        h.Block.setBottomMargin(4);
        h.Char.setFontWeight(QFont::Bold);
        h.Char.setFontPointSize(kDocExpHeadingPt[level - 1]);
    }
    return out;
}

// The names of the pictures of aDoc (table cells included), each once, in order.
QStringList PictureNames(const QTextDocument& aDoc)
{
    QStringList names;
    for (QTextBlock b = aDoc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat cf = it.fragment().charFormat();
            if (cf.isImageFormat() && !names.contains(cf.toImageFormat().name()))
                names << cf.toImageFormat().name();
        }
    return names;
}

QImage PictureOf(const QTextDocument& aDoc, const QString& aName)
{
    const QVariant res = aDoc.resource(QTextDocument::ImageResource, QUrl(aName));
    if (res.typeId() == QMetaType::QPixmap)
        return res.value<QPixmap>().toImage();
    return res.value<QImage>();
}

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
    FUnreadableDocs = 0;
    FDocsRead = 0;
    FNotes = std::make_unique<TmtExportNotes>(ShowsSuperscript());
    ImtDocExportServices* styles = AppServices().DocExport;
    FHeadings = styles && FMindMap ? styles->HeadingFormats(FMindMap->DocStyles()) : DocExpPlainHeadings();
    const bool written
        = TBaseExporter::PerformExport(aTopLevelTopics, aFileName, aIncludeSubtopics, aOptions);
    if (FUnreadableDocs > 0)
        AddRemark(GetLangStrFmt(QStringLiteral("lngExportDocsUnreadable"), { FUnreadableDocs }));
    return written;
}

void TBaseTextDocExporter::InsertMapPicture()
{
    while (!InsertMapPictureStep(std::numeric_limits<int>::max()))
        ;
}

bool TBaseTextDocExporter::InsertMapPictureStep(int aBudgetMs)
{
    // Shown within a page's text area: a word processor cuts a picture taller
    // than its page, so a tall map shrinks to the page's height as a wide one
    // does to its width. Drawn for that size at print resolution, so a large
    // map costs no more than the page can show; a small map keeps its own size.
    if (!FPictureRender) {
        const double toPicture = MapPictureDpi / 96.0;
        FPictureRender = TmtMapImageRender::ToFit(
            FMindMap, QSize(int(TextWidthPx * toPicture), int(TextHeightPx * toPicture)));
    }
    if (!FPictureRender->Step(aBudgetMs))
        return false;
    const QImage image = FPictureRender->Image();
    FPictureRender.reset();
    if (image.isNull())
        return true;
    FDoc->addResource(QTextDocument::ImageResource, QUrl(MapImageName()), image);
    QTextCursor c(FDoc.get());
    c.movePosition(QTextCursor::End);
    if (!FDoc->isEmpty())
        c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    QTextImageFormat img;
    img.setName(MapImageName());
    // As wide as the text of a page (no higher than it), the aspect ratio kept;
    // a picture smaller than that at its own size.
    const double scale = std::min({ 1.0, TextWidthPx / image.width(), TextHeightPx / image.height() });
    img.setWidth(image.width() * scale);
    img.setHeight(image.height() * scale);
    c.insertImage(img);
    return true;
}

bool TBaseTextDocExporter::ReadTopicDocument(const QByteArray& aContent, QTextDocument& aPart)
{
    // No style sheet: the stored form carries every format explicitly.
    if (!TmmDocXml::Read(aContent, &aPart).Ok) {
        ++FUnreadableDocs;
        return false;
    }
    // Every document names its pictures from 1 again: renamed so they stay
    // apart in the export, their pixels moved along (a fragment carries names only).
    ++FDocsRead;
    QList<QPair<int, QTextImageFormat>> pictures;
    for (QTextBlock b = aPart.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().isValid() && it.fragment().charFormat().isImageFormat())
                for (int i = 0; i < it.fragment().length(); ++i)
                    pictures.append(
                        { it.fragment().position() + i, it.fragment().charFormat().toImageFormat() });
    for (auto& [pos, fmt] : pictures) {
        const QString name = QStringLiteral("topicdoc%1:%2").arg(FDocsRead).arg(fmt.name());
        const QVariant pixels = aPart.resource(QTextDocument::ImageResource, QUrl(fmt.name()));
        if (pixels.isValid())
            FDoc->addResource(QTextDocument::ImageResource, QUrl(name), pixels);
        fmt.setName(name);
        QTextCursor sel(&aPart);
        sel.setPosition(pos);
        sel.setPosition(pos + 1, QTextCursor::KeepAnchor);
        sel.setCharFormat(fmt);
    }
    return true;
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

    // Every stored document goes in, whatever its counts say: a document
    // made elsewhere (a Word import, an older file) may hold text, pictures
    // or tables with a count of 0. One that reads empty adds nothing.
    QTextDocument part;
    bool withPart = false;
    if ((!FExportOptions || FExportOptions->IncludeDocument) && aTopic->Document().GetDocContent()
        && !aTopic->Document().GetDocContent()->isEmpty())
        withPart = ReadTopicDocument(*aTopic->Document().GetDocContent(), part) && !part.isEmpty();

    // Levels past the ninth take the ninth's heading: a deep topic is never dropped.
    const int level = std::min(aTopic->GetLevel(), 9);
    // A caption of several lines keeps its line breaks (a blank where the
    // format has none).
    const QString heading = MmTopicTextOneLine(aTopic, QString(QChar::LineSeparator));
    const bool withHeading = level >= 1 && FHeadings[size_t(level - 1)].Present;
    // A document that opens with the topic's own heading (a Word import
    // makes it so) does not repeat it: that paragraph, in its own wording
    // and with its notes, becomes the heading line.
    TmtDocOpening opening = TmtDocOpening::Apart;
    if (withPart) {
        opening = withHeading ? MmDocOpening(part, heading) : TmtDocOpening::Apart;
        MmShiftHeadingsBelow(part, aTopic->GetLevel(), opening == TmtDocOpening::OwnHeading);
        if (opening == TmtDocOpening::OwnHeading)
            MmMakeOpeningHeading(
                part, level, FHeadings[size_t(level - 1)].Block, FHeadings[size_t(level - 1)].Char);
        if (!KeepsDocObjects())
            FNotes->Flatten(part);
        withPart = !part.isEmpty();
    }

    if (withHeading && opening == TmtDocOpening::Apart) {
        QTextBlockFormat bf = FHeadings[size_t(level - 1)].Block;
        bf.setHeadingLevel(level);
        const QTextCharFormat cf = FHeadings[size_t(level - 1)].Char;
        newBlock(bf, cf);
        c.insertText(heading, cf);
    }

    if (withPart) {
        newBlock(QTextBlockFormat(), QTextCharFormat());
        const int first = c.blockNumber();
        c.insertFragment(QTextDocumentFragment(&part));
        c.movePosition(QTextCursor::End);
        // A fragment's first paragraph joins the paragraph it is inserted
        // into and takes its format: given back its own (a heading, say).
        const QTextBlock partFirst = part.begin();
        QTextCursor head(FDoc->findBlockByNumber(first));
        if (!head.currentTable() && !head.currentList() && !partFirst.textList()) {
            head.setBlockFormat(partFirst.blockFormat());
            if (opening == TmtDocOpening::OwnHeading)
                head.setBlockCharFormat(partFirst.charFormat());
        }
        if (!KeepsDocObjects())
            FNotes->AppendFootnotes(c, [this](const QByteArray& aStored, QTextDocument& aBody) {
                return ReadTopicDocument(aStored, aBody);
            });
    }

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
        && aTopic->Document().GetBreakType() == dbtPageBreak) {
        QTextCursor b(FDoc->findBlockByNumber(firstBlock));
        QTextBlockFormat bf = b.blockFormat();
        bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        b.setBlockFormat(bf);
    }
}

void TBaseTextDocExporter::PrepareToWrite()
{
    FTitle = GetDefaultFileName();
    FDoc->setMetaInformation(QTextDocument::DocumentTitle, QString());
}

void TBaseTextDocExporter::FinishDocument()
{
    if (!KeepsDocObjects()) {
        QTextCursor c(FDoc.get());
        FNotes->AppendEndnotes(c, [this](const QByteArray& aStored, QTextDocument& aBody) {
            return ReadTopicDocument(aStored, aBody);
        });
    }
    MmDropScriptLinks(*FDoc);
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

QByteArray TMarkdownExporter::BuildMarkdown(const QString& aFileName, TmtExportCompanions& aPictures)
{
    // Markdown links its pictures: they go as PNG files into the folder
    // "Images" beside the file, named after it, each whole or not at all.
    const QStringList names = PictureNames(*FDoc);
    QHash<QString, QString> links;
    if (!names.isEmpty() && !aFileName.isEmpty()) {
        const QFileInfo target(aFileName);
        const QDir folder(target.absolutePath());
        if (!folder.exists())
            throw Exception(GetLangStrFmt(QStringLiteral("lngExportFolderMissing"),
                { aFileName, QDir::toNativeSeparators(folder.absolutePath()) }));
        for (int i = 0; i < names.size(); ++i) {
            const QImage image = PictureOf(*FDoc, names[i]);
            if (image.isNull())
                continue;
            QByteArray png;
            QBuffer buf(&png);
            buf.open(QIODevice::WriteOnly);
            if (!image.save(&buf, "PNG"))
                continue;
            const QString file = target.completeBaseName() + QStringLiteral("_%1.png").arg(i + 1);
            aPictures.Add(folder.filePath(QStringLiteral("Images/") + file), png);
            links.insert(
                names[i], QStringLiteral("Images/") + QString::fromLatin1(QUrl::toPercentEncoding(file)));
        }
    }
    return MmDocumentToMarkdown(*FDoc, [&](const QString& aName) { return links.value(aName); }).toUtf8();
}

bool TMarkdownExporter::ExportToStream(QIODevice& aStream, const QString& aFileName)
{
    TmtExportCompanions pictures(aFileName);
    const QByteArray bytes = BuildMarkdown(aFileName, pictures);
    if (aStream.write(bytes) != bytes.size())
        return false;
    pictures.PutInPlace();
    return true;
}

bool TMarkdownExporter::ExportToFile(const QString& aFileName)
{
    // The pictures are written beside the file and put in place with it; a
    // failed export leaves the files of an earlier one as they were.
    TmtExportCompanions pictures(aFileName);
    return MmWriteFileAtomically(
        aFileName,
        [&](const QString& aTmp) {
            MmWriteExportBytes(aTmp, BuildMarkdown(aFileName, pictures), aFileName);
            return true;
        },
        [&] { pictures.PutInPlace(); });
}

bool TSimpleHtmlExporter::ExportToStream(QIODevice& aStream, const QString&)
{
    // The title is written here, escaped: Qt writes a document's title into
    // the page as it stands, so a caption could close the title and open a
    // script.
    QString html = FDoc->toHtml();
    const QString title = QStringLiteral("<title>") + FTitle.toHtmlEscaped() + QStringLiteral("</title>");
    const qsizetype head = html.indexOf(QStringLiteral("<head>"));
    if (head >= 0)
        html.insert(head + 6, title);
    else
        html.prepend(title);
    // The pictures go into the page itself, so the file stands alone.
    for (const QString& name : PictureNames(*FDoc)) {
        const QImage image = PictureOf(*FDoc, name);
        if (image.isNull())
            continue;
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        image.save(&buf, "PNG");
        html.replace(QStringLiteral("src=\"") + name.toHtmlEscaped() + u'"',
            QStringLiteral("src=\"data:image/png;base64,") + QString::fromLatin1(png.toBase64()) + u'"');
    }
    const QByteArray bytes = html.toUtf8();
    return aStream.write(bytes) == bytes.size();
}

bool TDocxExporter::ExportToFile(const QString& aFileName)
{
    return MmWriteFileAtomically(aFileName, [&](const QString& aTmp) {
        // The archive's own words ("Write error: File too large") name no file.
        QString failure;
        try {
            MmWriteDocx(*FDoc, aTmp);
        } catch (const EmmZipError& e) {
            failure = e.ZipCode() == ZIP_ER_WRITE && e.SysCode() > 0
                ? QString::fromLocal8Bit(std::strerror(e.SysCode()))
                : e.Message();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!failure.isEmpty())
            throw Exception(QStringLiteral("Cannot write the file %1: %2")
                                .arg(QDir::toNativeSeparators(aFileName), failure));
        return true;
    });
}
