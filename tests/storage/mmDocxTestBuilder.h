/*
 * Test code builds a small .docx in memory from raw XML fragments. The static helpers return
 * escaped fragments for paragraphs, headings, tables and pictures, which a caller concatenates
 * into the byte-array fields. Bytes then wraps each filled field in its part's root element,
 * writes the relationships that tie the parts together, zips everything through a temporary file
 * and returns the archive's contents. Save puts the same bytes under a given file name. The fields
 * go in unchecked, so a test can also produce unusual or malformed documents.
 */
#pragma once

// Word documents made by hand for the tests of the Word reader and the
// outline import: the XML inside w:body, and optionally the styles, the
// numbering and pictures, packed as Word packs them.

#include "storage/mmZipArchiveU.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>
#include <QTemporaryFile>
#include <utility>

// Fields are inserted as raw XML, so text placed in them by hand must already be escaped. An
// optional part exists only when its field is non-empty, and filling it creates both the part and
// its relationship.
struct TDocxTestBuilder {
    QByteArray Body; // inside <w:body>
    QByteArray Styles; // inside <w:styles>; no styles part when empty
    QByteArray Numbering; // inside <w:numbering>; no numbering part when empty
    QByteArray Footnotes; // inside <w:footnotes>; no footnotes part when empty
    QByteArray Endnotes; // inside <w:endnotes>; no endnotes part when empty
    // Pictures: relationship id "rIdImg<n>" (n from 1) for media/<name>.
    QList<std::pair<QString, QByteArray>> Media;
    // More <Relationship .../> elements of the document part.
    QByteArray ExtraRels;
    // The document's root element start tag (its namespace declarations).
    QByteArray Root = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                      "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
                      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                      "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\" "
                      "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">";
    // Must close the element that Root opens; a test that replaces Root with another element name
    // has to change this too, and BodyElement if the prefix differs.
    QByteArray RootEnd = "</w:document>";
    QByteArray BodyElement = "w:body";

    // Escapes the ampersand, angle brackets and double quote, so the result fits both element text
    // and double-quoted attributes: a & b becomes a &amp; b. UTF-8 matches the encoding declared
    // at the top of each part.
    static QByteArray Esc(const QString& aText) { return aText.toHtmlEscaped().toUtf8(); }

    // A paragraph of one run, in paragraph style aStyle when given.
    static QByteArray P(const QString& aText, const QString& aStyle = QString())
    {
        QByteArray p = "<w:p>";
        // Paragraph properties have to precede the runs in w:p.
        if (!aStyle.isEmpty())
            p += "<w:pPr><w:pStyle w:val=\"" + Esc(aStyle) + "\"/></w:pPr>";
        // Empty text gives a paragraph without a run. xml:space="preserve" keeps leading and
        // trailing blanks, which could otherwise be dropped.
        if (!aText.isEmpty())
            p += "<w:r><w:t xml:space=\"preserve\">" + Esc(aText) + "</w:t></w:r>";
        return p + "</w:p>";
    }
    // Only refers to the style by id, such as Heading2 for level 2; the definition is there only
    // if Styles includes HeadingStyles(), which covers levels 1 to 9.
    static QByteArray H(int aLevel, const QString& aText)
    {
        return P(aText, QStringLiteral("Heading%1").arg(aLevel));
    }

    // A table of plain cells, rows of column texts.
    static QByteArray Table(const QList<QStringList>& aRows)
    {
        QByteArray t = "<w:tbl><w:tblPr/><w:tblGrid>";
        // The grid width comes from the first row alone; no rows means an empty grid.
        const int cols = aRows.isEmpty() ? 0 : int(aRows.first().size());
        for (int c = 0; c < cols; ++c)
            t += "<w:gridCol w:w=\"2000\"/>";
        t += "</w:tblGrid>";
        for (const QStringList& row : aRows) {
            t += "<w:tr>";
            // A table cell must contain a paragraph, so an empty string still yields an empty one
            // through P.
            for (const QString& cell : row)
                t += "<w:tc><w:tcPr/>" + P(cell) + "</w:tc>";
            t += "</w:tr>";
        }
        return t + "</w:tbl>";
    }

    // An inline picture of relationship rIdImg<aImage>, shown aCx x aCy EMU.
    static QByteArray Picture(int aImage, qint64 aCx = 952500, qint64 aCy = 476250)
    {
        // Only the reference is written; the image bytes must be in Media at position aImage - 1.
        // At 9525 EMU per pixel (96 dpi), the default extent of 952500 x 476250 is 100 x 50
        // pixels, independent of the image's own size.
        return "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"" + QByteArray::number(aCx) + "\" cy=\""
            + QByteArray::number(aCy)
            + "\"/><wp:docPr id=\"1\" name=\"Picture 1\"/><a:graphic><a:graphicData "
              "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr>"
              "<pic:cNvPr id=\"1\" name=\"p\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip "
              "r:embed=\"rIdImg"
            + QByteArray::number(aImage)
            + "\"/></pic:blipFill><pic:spPr/></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>"
              "</w:r></w:p>";
    }

    // Heading styles as Word writes them: "heading N" with outline level N - 1.
    static QByteArray HeadingStyles()
    {
        // Font sizes are in half-points: 22 is 11 pt for the default text and 32 is 16 pt for
        // headings.
        QByteArray s = "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault>"
                       "</w:docDefaults><w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\">"
                       "<w:name w:val=\"Normal\"/></w:style>";
        // Outline levels count from 0, so Heading3 gets the value 2.
        for (int level = 1; level <= 9; ++level)
            s += "<w:style w:type=\"paragraph\" w:styleId=\"Heading" + QByteArray::number(level)
                + "\"><w:name w:val=\"heading " + QByteArray::number(level)
                + "\"/><w:basedOn w:val=\"Normal\"/><w:pPr><w:outlineLvl w:val=\""
                + QByteArray::number(level - 1)
                + "\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>";
        return s;
    }

    static QByteArray Png(const QColor& aColor, int aWidth = 8, int aHeight = 6)
    {
        // A new QImage has uninitialised pixels; the fill makes the contents defined.
        QImage img(aWidth, aHeight, QImage::Format_RGB32);
        img.fill(aColor);
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        return bytes;
    }

    QByteArray Bytes() const
    {
        const QByteArray decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
        // Common prefix of the relationship types; the last word, such as styles or image, is
        // appended to it.
        const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
        QByteArray rels
            = decl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
        if (!Styles.isEmpty())
            rels += "<Relationship Id=\"rIdS\" Type=\"" + rel + "styles\" Target=\"styles.xml\"/>";
        if (!Numbering.isEmpty())
            rels += "<Relationship Id=\"rIdN\" Type=\"" + rel + "numbering\" Target=\"numbering.xml\"/>";
        if (!Footnotes.isEmpty())
            rels += "<Relationship Id=\"rIdF\" Type=\"" + rel + "footnotes\" Target=\"footnotes.xml\"/>";
        if (!Endnotes.isEmpty())
            rels += "<Relationship Id=\"rIdE\" Type=\"" + rel + "endnotes\" Target=\"endnotes.xml\"/>";
        // Media[0] becomes rIdImg1, the id that Picture(1) embeds, so reordering Media changes
        // which picture is shown.
        for (int i = 0; i < Media.size(); ++i)
            rels += "<Relationship Id=\"rIdImg" + QByteArray::number(i + 1) + "\" Type=\"" + rel
                + "image\" Target=\"media/" + Media[i].first.toUtf8() + "\"/>";
        // Ids in ExtraRels must not collide with rIdS, rIdN, rIdF, rIdE or the rIdImg series.
        rels += ExtraRels + "</Relationships>";

        QTemporaryFile file;
        // Opening creates the file and gives it its unique name, which the zip writer and the
        // reader below use. The file is removed when this object goes out of scope.
        file.open();
        file.close();
        TmmZipWriter zip;
        zip.AddEntry(QStringLiteral("[Content_Types].xml"),
            decl
                + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
                  "Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"rels\" "
                  "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Override "
                  "PartName=\"/word/document.xml\" ContentType=\"application/"
                  "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>");
        // The package's entry point: its target is relative to the archive root, whereas those in
        // document.xml.rels are relative to word/, so styles.xml there means word/styles.xml.
        zip.AddEntry(QStringLiteral("_rels/.rels"),
            decl
                + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\""
                + rel + "officeDocument\" Target=\"word/document.xml\"/></Relationships>");
        zip.AddEntry(QStringLiteral("word/document.xml"),
            decl + Root + "<" + BodyElement + ">" + Body + "</" + BodyElement + ">" + RootEnd);
        zip.AddEntry(QStringLiteral("word/_rels/document.xml.rels"), rels);
        const QByteArray w = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
        // The conditions repeat those of the relationships above; keep both in step, or a
        // relationship would point to an absent part.
        if (!Styles.isEmpty())
            zip.AddEntry(
                QStringLiteral("word/styles.xml"), decl + "<w:styles " + w + ">" + Styles + "</w:styles>");
        if (!Numbering.isEmpty())
            zip.AddEntry(QStringLiteral("word/numbering.xml"),
                decl + "<w:numbering " + w + ">" + Numbering + "</w:numbering>");
        if (!Footnotes.isEmpty())
            zip.AddEntry(QStringLiteral("word/footnotes.xml"),
                decl + "<w:footnotes " + w + ">" + Footnotes + "</w:footnotes>");
        if (!Endnotes.isEmpty())
            zip.AddEntry(QStringLiteral("word/endnotes.xml"),
                decl + "<w:endnotes " + w + ">" + Endnotes + "</w:endnotes>");
        for (const auto& [name, bytes] : Media)
            zip.AddEntry(QStringLiteral("word/media/") + name, bytes);
        // The archive must be committed before it is read back by name.
        zip.Commit(file.fileName());
        QFile written(file.fileName());
        written.open(QIODevice::ReadOnly);
        return written.readAll();
    }

    // Builds the archive anew on each call and replaces an existing file's contents.
    void Save(const QString& aFileName) const
    {
        QFile f(aFileName);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(Bytes());
    }
};
