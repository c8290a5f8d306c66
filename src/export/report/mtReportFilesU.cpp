/*
 * Writes finished report data in four formats: HTML, plain text, and OpenDocument text and
 * spreadsheet. HTML and text come back as bytes for the caller to store, while the two
 * OpenDocument writers build content.xml in memory and let WritePackage put it into a zip file
 * with its companion parts. Where a format has pictures, TPictureSet gives out their names while
 * the body is written, so its list is complete, and may be passed on, only after the last row. The
 * rows' indents carry the outline: margins in HTML and text documents, blanks in plain text and
 * columns in the spreadsheet.
 */
#include "export/report/mtReportFilesU.h"

#include "storage/mmZipArchiveU.h"
#include "storage/mmZipDeflateU.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QXmlStreamWriter>

namespace {
// Characters XML 1.0 cannot carry become blanks (tabs and line breaks stay).
QString XmlSafe(const QString& aText)
{
    // Each bad character is replaced by one blank and not removed, so the text keeps its length:
    // "a", a character of code 1 and "b" become "a b". Markup characters are left alone here,
    // since escaping them is up to the HTML escaper or the XML writer.
    QString s = aText;
    for (QChar& c : s)
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            c = u' ';
        else if (c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            c = u' ';
    return s;
}

// Leaves a single "\n" per line break, which the text export splits at and the OpenDocument writer
// turns into an element. trimmed also drops empty lines at both ends, so notes of nothing but
// blanks become an empty text.
QString NotesBody(const QString& aNotes)
{
    return QString(aNotes).replace(QLatin1String("\r\n"), QLatin1String("\n")).trimmed();
}

// Encodes in memory, because the bytes are needed twice: to recognise equal pictures and as the
// content of the file.
QByteArray Png(const QImage& aImage)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    aImage.save(&buf, "PNG");
    return bytes;
}

// Names pictures by content: one file per distinct picture.
class TPictureSet {
public:
    // aStem is the part of the file name before the number: "img" leads to "img1.png", "plan_" to
    // "plan_1.png".
    explicit TPictureSet(const QString& aStem)
        : FStem(aStem)
    {
    }
    // Returns the name to write into the document and stores the picture on its first use. For the
    // icons A, B, A the answers are "img1.png", "img2.png" and "img1.png", and two files are kept.
    QString NameOf(const QImage& aImage)
    {
        // The encoded bytes are compared, not the image objects, so two separate images with the
        // same encoding share one file.
        const QByteArray png = Png(aImage);
        const QByteArray key = QCryptographicHash::hash(png, QCryptographicHash::Sha1);
        auto it = FByHash.constFind(key);
        if (it != FByHash.constEnd())
            return *it;
        // Items grows by one with each new name, so its size plus one is the next free number.
        // Removing an entry would make a number come up twice.
        const QString name = FStem + QString::number(Items.size() + 1) + QStringLiteral(".png");
        FByHash.insert(key, name);
        Items.append({ name, png });
        return name;
    }
    // File name and PNG bytes in the order of first use. Take it after the last call of NameOf, or
    // pictures named later will be missing from the output.
    QList<QPair<QString, QByteArray>> Items;

private:
    QString FStem;
    // From the hash of the PNG bytes to the name already given out.
    QHash<QByteArray, QString> FByHash;
};

// The declarations of a style attribute for aFont. A family name is the
// map's (a file from others) and may hold quotes, semicolons or markup: only
// letters, digits, blanks, '-', '_' and '.' of it are written.
QString CssFont(const QFont& aFont)
{
    // The name ends up in single quotes inside a double-quoted attribute, so a quote in it would
    // end the value early. A family "Arial'; x:y" is written as "Arial xy".
    QString family;
    for (const QChar c : aFont.family())
        if (c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_' || c == u'.')
            family += c;
    // All values go in with one call of arg, which fills the places in a single pass. The size is
    // in pixels, so the fonts are expected to have a pixel size set.
    return QStringLiteral("font-family:'%1';font-size:%2px;font-weight:%3;font-style:%4;")
        .arg(family, QString::number(aFont.pixelSize()),
            aFont.bold() ? QStringLiteral("bold") : QStringLiteral("normal"),
            aFont.italic() ? QStringLiteral("italic") : QStringLiteral("normal"));
}

// ---- OpenDocument ---------------------------------------------------------

const QString NsOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString NsText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString NsTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString NsStyle = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString NsFo = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
const QString NsDraw = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:drawing:1.0");
const QString NsSvg = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0");
const QString NsXlink = QStringLiteral("http://www.w3.org/1999/xlink");
const QString NsManifest = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");
const QString NsMeta = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:meta:1.0");
const QString NsDc = QStringLiteral("http://purl.org/dc/elements/1.1/");

// Call it before the root element is started: the declarations then land on the root, and the
// elements below, which are written by namespace address, get these prefixes instead of generated
// ones.
void DeclareNamespaces(QXmlStreamWriter& w)
{
    w.writeNamespace(NsOffice, QStringLiteral("office"));
    w.writeNamespace(NsText, QStringLiteral("text"));
    w.writeNamespace(NsTable, QStringLiteral("table"));
    w.writeNamespace(NsStyle, QStringLiteral("style"));
    w.writeNamespace(NsFo, QStringLiteral("fo"));
    w.writeNamespace(NsDraw, QStringLiteral("draw"));
    w.writeNamespace(NsSvg, QStringLiteral("svg"));
    w.writeNamespace(NsXlink, QStringLiteral("xlink"));
}

// Lengths of the report are in units of 96 to the inch, so 96 gives "2.540cm" and an icon of 16
// gives "0.423cm". QString::number writes a decimal point in any locale, as the format needs.
QString Cm(double aUnits) { return QString::number(aUnits * 2.54 / 96.0, 'f', 3) + QStringLiteral("cm"); }

// A text with line breaks, tabs and runs of blanks in ODF's elements.
void WriteOdfText(QXmlStreamWriter& w, const QString& aText)
{
    // Cleaned first, so that control characters turned into blanks also count in the handling of
    // blank runs below.
    const QString t = XmlSafe(aText);
    QString run;
    // Writes the collected characters before an element is put behind them; without it a tab or
    // line break would move ahead of the text it follows.
    auto flush = [&]() {
        if (!run.isEmpty())
            w.writeCharacters(run);
        run.clear();
    };
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == u'\n') {
            flush();
            // The carriage return of a "\r\n" is skipped by the next branch, so the pair gives one
            // line break and not two.
            w.writeEmptyElement(NsText, QStringLiteral("line-break"));
        } else if (c == u'\r') {
        } else if (c == u'\t') {
            flush();
            w.writeEmptyElement(NsText, QStringLiteral("tab"));
        } else if (c == u' ' && (i == 0 || t.at(i - 1) == u' ')) {
            flush();
            w.writeEmptyElement(NsText, QStringLiteral("s"));
        } else {
            run += c;
        }
    }
    // Text behind the last special character is still waiting in run.
    flush();
}

// The frame is anchored as a character, so it flows with the text and its place in the paragraph
// is the place where it is written. aHref must be the path of the picture inside the package,
// "Pictures/" and the name from TPictureSet.
void WriteImageFrame(
    QXmlStreamWriter& w, const QString& aName, const QString& aHref, double aWidth, double aHeight)
{
    w.writeStartElement(NsDraw, QStringLiteral("frame"));
    w.writeAttribute(NsDraw, QStringLiteral("name"), aName);
    w.writeAttribute(NsText, QStringLiteral("anchor-type"), QStringLiteral("as-char"));
    w.writeAttribute(NsSvg, QStringLiteral("width"), Cm(aWidth));
    w.writeAttribute(NsSvg, QStringLiteral("height"), Cm(aHeight));
    w.writeStartElement(NsDraw, QStringLiteral("image"));
    w.writeAttribute(NsXlink, QStringLiteral("href"), aHref);
    w.writeAttribute(NsXlink, QStringLiteral("type"), QStringLiteral("simple"));
    w.writeAttribute(NsXlink, QStringLiteral("show"), QStringLiteral("embed"));
    w.writeAttribute(NsXlink, QStringLiteral("actuate"), QStringLiteral("onLoad"));
    w.writeEndElement();
    w.writeEndElement();
}

// Lists the parts of the package with their types. It has to agree with WritePackage: a part added
// there needs an entry here too.
QByteArray Manifest(const QString& aMediaType, const QList<QPair<QString, QByteArray>>& aPictures)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeNamespace(NsManifest, QStringLiteral("manifest"));
    w.writeStartElement(NsManifest, QStringLiteral("manifest"));
    w.writeAttribute(NsManifest, QStringLiteral("version"), QStringLiteral("1.2"));
    // Attributes written after writeEmptyElement still belong to that element, until the next one
    // is started.
    auto entry = [&](const QString& aPath, const QString& aType) {
        w.writeEmptyElement(NsManifest, QStringLiteral("file-entry"));
        w.writeAttribute(NsManifest, QStringLiteral("full-path"), aPath);
        w.writeAttribute(NsManifest, QStringLiteral("media-type"), aType);
    };
    // The entry "/" stands for the document as a whole and repeats the type held in the "mimetype"
    // entry.
    entry(QStringLiteral("/"), aMediaType);
    for (const char* f : { "content.xml", "styles.xml", "meta.xml" })
        entry(QLatin1String(f), QStringLiteral("text/xml"));
    for (const auto& p : aPictures)
        entry(QStringLiteral("Pictures/") + p.first, QStringLiteral("image/png"));
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// A part without any styles of its own: the paragraph styles the text document uses are written
// into its content.xml as automatic styles.
QByteArray StylesXml()
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    DeclareNamespaces(w);
    w.writeStartElement(NsOffice, QStringLiteral("document-styles"));
    w.writeAttribute(NsOffice, QStringLiteral("version"), QStringLiteral("1.2"));
    w.writeEmptyElement(NsOffice, QStringLiteral("styles"));
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

QByteArray MetaXml(const QString& aTitle)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeNamespace(NsOffice, QStringLiteral("office"));
    w.writeNamespace(NsMeta, QStringLiteral("meta"));
    w.writeNamespace(NsDc, QStringLiteral("dc"));
    w.writeStartElement(NsOffice, QStringLiteral("document-meta"));
    w.writeAttribute(NsOffice, QStringLiteral("version"), QStringLiteral("1.2"));
    w.writeStartElement(NsOffice, QStringLiteral("meta"));
    w.writeTextElement(NsMeta, QStringLiteral("generator"), QStringLiteral("Brindlecove"));
    // The XML writer escapes markup but does not replace control characters, so the title goes
    // through XmlSafe like the other texts.
    w.writeTextElement(NsDc, QStringLiteral("title"), XmlSafe(aTitle));
    w.writeTextElement(NsDc, QStringLiteral("language"), QStringLiteral("en"));
    w.writeTextElement(
        NsMeta, QStringLiteral("creation-date"), QDateTime::currentDateTime().toString(Qt::ISODate));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Called last by both OpenDocument writers, when content and picture list are complete. aMediaType
// goes to the "mimetype" entry and to the manifest, so the two cannot differ.
void WritePackage(const QString& aFileName, const QString& aMediaType, const QByteArray& aContent,
    const QString& aTitle, const QList<QPair<QString, QByteArray>>& aPictures)
{
    TmmZipWriter zip;
    zip.SetCompressionLevel(6);
    // The media type is the first entry and stored, so that a reader finds it
    // at a fixed place.
    zip.AddPackedEntry(QStringLiteral("mimetype"), MmDeflate(aMediaType.toLatin1(), 0, false));
    zip.AddEntry(QStringLiteral("content.xml"), aContent);
    zip.AddEntry(QStringLiteral("styles.xml"), StylesXml());
    zip.AddEntry(QStringLiteral("meta.xml"), MetaXml(aTitle));
    // PNG data is compressed already, so the pictures are packed at level 0; a second compression
    // would cost time and gain next to nothing.
    for (const auto& p : aPictures)
        zip.AddPackedEntry(QStringLiteral("Pictures/") + p.first, MmDeflate(p.second, 0, false));
    zip.AddEntry(QStringLiteral("META-INF/manifest.xml"), Manifest(aMediaType, aPictures));
    // The target name comes into play here, after all entries have been added.
    zip.Commit(aFileName);
}
}

QByteArray MmReportHtml(
    const TmtReportData& aData, const QString& aPictureStem, QList<QPair<QString, QByteArray>>& aPictures)
{
    // The underscore parts the stem from the number, so the stem "plan2" gives "plan2_1.png" and
    // not "plan21.png".
    TPictureSet pics(aPictureStem + u'_');
    QString h;
    // Needed for each text that comes from the map: first the characters that are not allowed,
    // then the escaping of markup and quotes.
    auto esc = [](const QString& s) { return XmlSafe(s).toHtmlEscaped(); };
    h += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>")
        + esc(aData.ReportName)
        + QStringLiteral("</title>\n<style>\nbody{margin:10mm;}\n.row{min-height:%1px;}\n"
                         ".notes{white-space:pre-wrap;}\nimg.icon{vertical-align:middle;margin-right:2px;}\n"
                         "</style>\n</head>\n<body>\n")
              .arg(ReportRowHeight);
    if (!aData.Title.isEmpty())
        h += QStringLiteral("<h1 class=\"title\" style=\"text-align:center;") + CssFont(aData.TitleFont)
            + QStringLiteral("\">") + esc(aData.Title) + QStringLiteral("</h1>\n");
    // The cover is named before the icons, so when there is one it gets the number 1.
    if (!aData.Cover.isNull())
        h += QStringLiteral("<p class=\"cover\"><img src=\"") + pics.NameOf(aData.Cover).toHtmlEscaped()
            + QStringLiteral("\" alt=\"\" style=\"max-width:100%;\"></p>\n");
    for (const TmtReportRow& r : aData.Rows) {
        QString icons1, icons2;
        // The first five icons stand before the caption and the rest behind it: of seven icons, 0
        // to 4 go to icons1, and 5 and 6 to icons2. The text document splits them at the same
        // number, so change both together.
        for (int k = 0; k < r.Icons.size(); ++k)
            (k < 5 ? icons1 : icons2) += QStringLiteral("<img class=\"icon\" src=\"")
                + pics.NameOf(r.Icons[k]).toHtmlEscaped() + QStringLiteral("\" alt=\"\">");
        h += QStringLiteral("<div class=\"row\" style=\"margin-left:%1px;\">").arg(r.Indent) + icons1
            + QStringLiteral("<span style=\"") + CssFont(r.Font) + QStringLiteral("\">") + esc(r.Caption)
            + QStringLiteral("</span>") + icons2 + QStringLiteral("</div>\n");
        // Line breaks in the notes stay plain "\n", which the style "white-space:pre-wrap" of this
        // class shows as breaks.
        if (!r.Notes.isEmpty())
            h += QStringLiteral("<div class=\"notes\" style=\"margin-left:%1px;\">").arg(r.Indent)
                + esc(aData.NotesLabel) + u' ' + esc(NotesBody(r.Notes)) + QStringLiteral("</div>\n");
    }
    if (!aData.Footer.isEmpty())
        h += QStringLiteral("<p class=\"footer\">") + esc(aData.Footer) + QStringLiteral("</p>\n");
    h += QStringLiteral("</body>\n</html>\n");
    // Handed over after the last NameOf. What the caller had in aPictures is replaced, not added
    // to.
    aPictures = pics.Items;
    // The encoding has to match the charset named in the page's head.
    return h.toUtf8();
}

// Carries texts alone: cover and icons are left out, and nothing is escaped because there is no
// markup.
QByteArray MmReportText(const TmtReportData& aData)
{
    QString t;
    if (!aData.Title.isEmpty())
        t += aData.Title + QStringLiteral("\n\n");
    for (const TmtReportRow& r : aData.Rows) {
        // Whole indent steps, with four blanks for each: an indent of two steps gives eight
        // blanks. The division is done first and in integers, so a part of a step is dropped.
        const QString pad(r.Indent / ReportIndentStep * 4, u' ');
        t += pad + r.Caption + u'\n';
        // Each line of the notes is indented two blanks more than its caption, with the label in
        // front of the first. Notes "a" and "b" on two lines give the label with "a", then "b" on
        // a line of its own.
        if (!r.Notes.isEmpty())
            for (const QString& line : QString(aData.NotesLabel + u' ' + NotesBody(r.Notes)).split(u'\n'))
                t += pad + QStringLiteral("  ") + line + u'\n';
    }
    if (!aData.Footer.isEmpty())
        t += u'\n' + aData.Footer + u'\n';
    return t.toUtf8();
}

void MmWriteReportOdt(const TmtReportData& aData, const QString& aFileName)
{
    // The names are unique within the package, so a fixed stem is enough here.
    TPictureSet pics(QStringLiteral("img"));
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    DeclareNamespaces(w);
    w.writeStartElement(NsOffice, QStringLiteral("document-content"));
    w.writeAttribute(NsOffice, QStringLiteral("version"), QStringLiteral("1.2"));

    // One paragraph style per indent.
    QList<int> indents;
    // Collects each indent once, since a style name may be defined just once. Rows with the
    // indents 0, 20, 40 and 20 lead to the styles P0, P20 and P40, which the paragraphs below
    // refer to by the same name.
    for (const TmtReportRow& r : aData.Rows)
        if (!indents.contains(r.Indent))
            indents.append(r.Indent);
    w.writeStartElement(NsOffice, QStringLiteral("automatic-styles"));
    w.writeStartElement(NsStyle, QStringLiteral("style"));
    w.writeAttribute(NsStyle, QStringLiteral("name"), QStringLiteral("PTitle"));
    w.writeAttribute(NsStyle, QStringLiteral("family"), QStringLiteral("paragraph"));
    w.writeEmptyElement(NsStyle, QStringLiteral("paragraph-properties"));
    w.writeAttribute(NsFo, QStringLiteral("text-align"), QStringLiteral("center"));
    w.writeEmptyElement(NsStyle, QStringLiteral("text-properties"));
    // Pixels to points at 96 pixels to the inch: 72 / 96 is 0.75, so a title of 20 pixels gets
    // 15pt.
    w.writeAttribute(NsFo, QStringLiteral("font-size"),
        QString::number(aData.TitleFont.pixelSize() * 0.75) + QStringLiteral("pt"));
    w.writeAttribute(NsFo, QStringLiteral("font-weight"),
        aData.TitleFont.bold() ? QStringLiteral("bold") : QStringLiteral("normal"));
    w.writeEndElement();
    for (const int ind : std::as_const(indents)) {
        w.writeStartElement(NsStyle, QStringLiteral("style"));
        w.writeAttribute(NsStyle, QStringLiteral("name"), QStringLiteral("P%1").arg(ind));
        w.writeAttribute(NsStyle, QStringLiteral("family"), QStringLiteral("paragraph"));
        // The margin attribute that follows belongs to this empty element, so nothing may be
        // written between them.
        w.writeEmptyElement(NsStyle, QStringLiteral("paragraph-properties"));
        w.writeAttribute(NsFo, QStringLiteral("margin-left"), Cm(ind));
        w.writeEndElement();
    }
    w.writeEndElement(); // automatic-styles

    w.writeStartElement(NsOffice, QStringLiteral("body"));
    w.writeStartElement(NsOffice, QStringLiteral("text"));
    if (!aData.Title.isEmpty()) {
        w.writeStartElement(NsText, QStringLiteral("p"));
        w.writeAttribute(NsText, QStringLiteral("style-name"), QStringLiteral("PTitle"));
        WriteOdfText(w, aData.Title);
        w.writeEndElement();
    }
    if (!aData.Cover.isNull()) {
        // Fits the cover into 680 x 960 units, about 18 x 25.4 cm, and keeps its proportions. A
        // picture of 1360 x 960 is halved to 680 x 480, and a smaller one is enlarged in the same
        // way. Just the shown size changes; the stored picture keeps its pixels.
        const QSizeF s = QSizeF(aData.Cover.size()).scaled(QSizeF(680, 960), Qt::KeepAspectRatio);
        w.writeStartElement(NsText, QStringLiteral("p"));
        WriteImageFrame(w, QStringLiteral("MindMapBmp"),
            QStringLiteral("Pictures/") + pics.NameOf(aData.Cover), s.width(), s.height());
        w.writeEndElement();
    }
    // Counts across all rows, so that each icon frame gets a name of its own even when several
    // show the same picture.
    int frame = 0;
    for (const TmtReportRow& r : aData.Rows) {
        w.writeStartElement(NsText, QStringLiteral("p"));
        w.writeAttribute(NsText, QStringLiteral("style-name"), QStringLiteral("P%1").arg(r.Indent));
        // These icons are written before the caption and those of the second loop after it,
        // because the order of writing is the order on the line.
        for (int k = 0; k < r.Icons.size() && k < 5; ++k)
            WriteImageFrame(w, QStringLiteral("icon%1").arg(++frame),
                QStringLiteral("Pictures/") + pics.NameOf(r.Icons[k]), 16, 16);
        WriteOdfText(w, r.Caption);
        for (int k = 5; k < r.Icons.size(); ++k)
            WriteImageFrame(w, QStringLiteral("icon%1").arg(++frame),
                QStringLiteral("Pictures/") + pics.NameOf(r.Icons[k]), 16, 16);
        w.writeEndElement();
        if (!r.Notes.isEmpty()) {
            w.writeStartElement(NsText, QStringLiteral("p"));
            // The same style as the caption, so the notes start at the same margin.
            w.writeAttribute(NsText, QStringLiteral("style-name"), QStringLiteral("P%1").arg(r.Indent));
            WriteOdfText(w, aData.NotesLabel + u' ' + NotesBody(r.Notes));
            w.writeEndElement();
        }
    }
    if (!aData.Footer.isEmpty()) {
        w.writeStartElement(NsText, QStringLiteral("p"));
        WriteOdfText(w, aData.Footer);
        w.writeEndElement();
    }
    w.writeEndElement(); // text
    w.writeEndElement(); // body
    w.writeEndElement(); // document-content
    w.writeEndDocument();
    // Arguments are taken once the document element is closed: out is then a complete document,
    // and pics.Items holds each picture the text refers to.
    WritePackage(aFileName, QStringLiteral("application/vnd.oasis.opendocument.text"), out, aData.ReportName,
        pics.Items);
}

// Shows the outline by columns, one for each indent step, and carries texts alone; cover, icons
// and fonts do not go into the sheet.
void MmWriteReportOds(const TmtReportData& aData, const QString& aFileName)
{
    // The number of columns in use: the deepest row has its text in column Indent /
    // ReportIndentStep, counted from 0, hence the plus one. It starts at 1, so that a report
    // without rows still has a column for title and footer.
    int depth = 1;
    for (const TmtReportRow& r : aData.Rows)
        depth = std::max(depth, r.Indent / ReportIndentStep + 1);
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    DeclareNamespaces(w);
    w.writeStartElement(NsOffice, QStringLiteral("document-content"));
    w.writeAttribute(NsOffice, QStringLiteral("version"), QStringLiteral("1.2"));
    w.writeStartElement(NsOffice, QStringLiteral("body"));
    w.writeStartElement(NsOffice, QStringLiteral("spreadsheet"));
    w.writeStartElement(NsTable, QStringLiteral("table"));
    w.writeAttribute(NsTable, QStringLiteral("name"), QStringLiteral("TopicList"));
    w.writeEmptyElement(NsTable, QStringLiteral("table-column"));
    w.writeAttribute(NsTable, QStringLiteral("number-columns-repeated"), QString::number(depth));
    // Writes one row with a single text cell and fills it up to depth cells. With a depth of 4 and
    // column 1 that is one empty cell, the text and two empty cells. aColumn must be below depth.
    auto row = [&](int aColumn, const QString& aText) {
        w.writeStartElement(NsTable, QStringLiteral("table-row"));
        // A repeat count of 0 is not valid in the format, so the empty cells are left out when the
        // text is in the first column; the same goes for rest below.
        if (aColumn > 0) {
            w.writeEmptyElement(NsTable, QStringLiteral("table-cell"));
            w.writeAttribute(NsTable, QStringLiteral("number-columns-repeated"), QString::number(aColumn));
        }
        w.writeStartElement(NsTable, QStringLiteral("table-cell"));
        // Typed as a string, so a topic such as "1/2" or "007" stays text and is not read as a
        // number or a date.
        w.writeAttribute(NsOffice, QStringLiteral("value-type"), QStringLiteral("string"));
        w.writeStartElement(NsText, QStringLiteral("p"));
        WriteOdfText(w, aText);
        w.writeEndElement();
        w.writeEndElement();
        const int rest = depth - aColumn - 1;
        if (rest > 0) {
            w.writeEmptyElement(NsTable, QStringLiteral("table-cell"));
            w.writeAttribute(NsTable, QStringLiteral("number-columns-repeated"), QString::number(rest));
        }
        w.writeEndElement();
    };
    if (!aData.Title.isEmpty())
        row(0, aData.Title);
    for (const TmtReportRow& r : aData.Rows) {
        // The same division as in the loop that finds depth, which is what keeps the column inside
        // the table.
        const int col = r.Indent / ReportIndentStep;
        row(col, r.Caption);
        // The notes get a row of their own under the caption, in the same column.
        if (!r.Notes.isEmpty())
            row(col, aData.NotesLabel + u' ' + NotesBody(r.Notes));
    }
    if (!aData.Footer.isEmpty())
        row(0, aData.Footer);
    w.writeEndElement(); // table
    w.writeEndElement(); // spreadsheet
    w.writeEndElement(); // body
    w.writeEndElement();
    w.writeEndDocument();
    // The picture list is empty, so neither the package nor its manifest names a picture.
    WritePackage(aFileName, QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"), out,
        aData.ReportName, {});
}
