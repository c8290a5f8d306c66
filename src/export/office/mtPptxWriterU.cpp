/*
 * Writes a PowerPoint file by putting together the XML parts of the package as strings and adding
 * them to a zip. The helpers at the top turn points, text and rectangles into fragments; the
 * functions above Write build one whole part each, and Write names the parts, links them and
 * commits the archive. Relationship ids follow from the position in the lists given to Rels, so
 * the ids written inside the parts must match the order of those lists. Notes parts are added only
 * when at least one slide has notes.
 */
#include "export/office/mtPptxWriterU.h"

#include "export/mtImageExportersU.h"
#include "storage/mmZipArchiveU.h"
#include "storage/mmZipDeflateU.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

using TRelList = QList<std::pair<QByteArray, QByteArray>>;

// The fragments below use the prefixes a, r and p without declaring them, so the root element of
// each part built from them has to carry these declarations.
const char* const kNs = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                        "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
const char* const kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char* const kPptxRelBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Office measures in EMU, 12700 to the point: 20 pt become 254000. Sizes and positions stay in
// points up to this call.
qint64 Emu(double aPt) { return qint64(std::llround(aPt * 12700.0)); }

QByteArray Num(qint64 aValue) { return QByteArray::number(aValue); }

// Text for element content and attribute values: the markup characters
// escaped, characters that XML cannot hold dropped.
QByteArray Esc(const QString& aText)
{
    QString out;
    out.reserve(aText.size());
    for (qsizetype i = 0; i < aText.size(); ++i) {
        const QChar c = aText[i];
        const char16_t u = c.unicode();
        // A valid surrogate pair is copied as one character, and the index moves past its second
        // half. Without this branch the next test would drop both halves, and an emoji would
        // vanish from the text.
        if (c.isHighSurrogate() && i + 1 < aText.size() && aText[i + 1].isLowSurrogate()) {
            out += c;
            out += aText[++i];
            continue;
        }
        // Lone surrogates go, and so do control characters other than the tab. That includes line
        // feeds, so text with several lines must be split before it gets here, as Lines and
        // NotesXml do.
        if (c.isSurrogate() || (u < 0x20 && u != u'\t') || u == 0xFFFE || u == 0xFFFF)
            continue;
        switch (u) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'"':
            out += QStringLiteral("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out.toUtf8();
}

// The offset may be negative, for something that begins left of or above the slide; only width and
// height are held at zero.
QByteArray Xfrm(const QRectF& r)
{
    // A size is never negative (the file format forbids it).
    return "<a:xfrm><a:off x=\"" + Num(Emu(r.left())) + "\" y=\"" + Num(Emu(r.top())) + "\"/><a:ext cx=\""
        + Num(std::max<qint64>(0, Emu(r.width()))) + "\" cy=\"" + Num(std::max<qint64>(0, Emu(r.height())))
        + "\"/></a:xfrm>";
}

QByteArray GroupProps()
{
    // The shape tree itself takes id 1, which is why the shapes in each part are numbered from 2.
    return "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
           "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/>"
           "<a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr>";
}

QByteArray Insets()
{
    // Begins with a blank because the callers append it directly to "<a:bodyPr".
    return " lIns=\"" + Num(Emu(TmtPptxStyle::InsetX)) + "\" tIns=\"" + Num(Emu(TmtPptxStyle::InsetY))
        + "\" rIns=\"" + Num(Emu(TmtPptxStyle::InsetX)) + "\" bIns=\"" + Num(Emu(TmtPptxStyle::InsetY))
        + "\"";
}

QByteArray Placeholder(int aId, const char* aName, const QByteArray& aPh, const QByteArray& aSpPr,
    const QByteArray& aBodyPr, const QByteArray& aParagraphs)
{
    // The arguments go in as they are, without escaping: they must be finished XML, with at least
    // one paragraph in aParagraphs. The order of properties, shape properties and text body is
    // fixed by the format.
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + Num(aId) + "\" name=\"" + aName
        + "\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr>" + aPh + "</p:nvPr></p:nvSpPr>" + aSpPr
        + "<p:txBody>" + aBodyPr + "<a:lstStyle/>" + aParagraphs + "</p:txBody></p:sp>";
}

QByteArray Run(const QString& aText, double aSize)
{
    // Font sizes are written in hundredths of a point: 12 becomes 1200.
    const QByteArray sz = Num(qint64(std::lround(aSize * 100)));
    // An empty text has no run to carry the size, so the end mark of the paragraph carries it and
    // the blank line keeps its height. The mark must be the last thing in a paragraph.
    if (aText.isEmpty())
        return "<a:endParaRPr lang=\"en-US\" sz=\"" + sz + "\" dirty=\"0\"/>";
    return "<a:r><a:rPr lang=\"en-US\" sz=\"" + sz + "\" dirty=\"0\"/><a:t>" + Esc(aText) + "</a:t></a:r>";
}

// Runs of the lines of aText (separated by '\n') with line breaks between them.
QByteArray Lines(const QString& aText, double aSize)
{
    const QByteArray sz = Num(qint64(std::lround(aSize * 100)));
    QByteArray out;
    const QStringList lines = aText.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += "<a:br><a:rPr lang=\"en-US\" sz=\"" + sz + "\" dirty=\"0\"/></a:br>";
        // Run would answer an empty line with the paragraph's end mark, which may stand only at
        // the end; the break alone makes the blank line. "A", "" and "B" give run A, two breaks,
        // run B and the end mark.
        if (!lines[i].isEmpty())
            out += Run(lines[i], aSize);
    }
    return out + "<a:endParaRPr lang=\"en-US\" sz=\"" + sz + "\" dirty=\"0\"/>";
}

// Paragraph properties of a body level: the bullet hangs in the level's
// indent; a paragraph without a bullet starts where the bullet would.
QByteArray LevelProps(const char* aTag, int aLevel, bool aBullet)
{
    // The margin is where the text starts, and the negative indent pulls the first line back by
    // one step. At level 2 the text starts at three times LevelIndent and the bullet at twice
    // that.
    const qint64 marL = Emu(TmtPptxStyle::LevelIndent * (aLevel + 1));
    const qint64 indent = -Emu(TmtPptxStyle::LevelIndent);
    QByteArray s = QByteArray("<a:") + aTag + " marL=\"" + Num(marL) + "\" indent=\"" + Num(indent) + "\"";
    // One function serves two places: the paragraphs of a slide ("pPr"), which name their level in
    // an attribute, and the master's list styles ("lvl1pPr" and so on), which have it in the tag.
    if (QByteArray(aTag) == "pPr")
        s += " lvl=\"" + Num(aLevel) + "\"";
    s += " algn=\"l\"><a:spcBef><a:spcPts val=\"" + Num(qint64(TmtPptxStyle::BodySpaceBefore * 100))
        + "\"/></a:spcBef>";
    // The format prescribes the order of these children: spacing, then bullet, then the default
    // run properties. A new property has to go in at its proper place.
    s += aBullet ? "<a:buFont typeface=\"Arial\"/><a:buChar char=\"&#8226;\"/>" : "<a:buNone/>";
    // Only the master's styles hold default text properties; on a slide the size stands in each
    // run.
    if (QByteArray(aTag) != "pPr")
        s += "<a:defRPr sz=\"" + Num(qint64(TmtPptxStyle::BodySize * 100))
            + "\" kern=\"1200\"><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill>"
              "<a:latin typeface=\"+mn-lt\"/><a:ea typeface=\"+mn-ea\"/><a:cs "
              "typeface=\"+mn-cs\"/></a:defRPr>";
    return s + "</a:" + aTag + ">";
}

QByteArray SlideXml(const TmtPptxSlide& s)
{
    QByteArray x = kDecl;
    x += QByteArray("<p:sld ") + kNs + "><p:cSld><p:spTree>" + GroupProps();
    // Counts on only for the parts the slide really has: a slide with nothing but a picture gives
    // that picture id 2.
    int id = 2;
    if (s.HasTitle) {
        // The type "title" here and the index 1 of the body below tie the shapes to the
        // placeholders of the same kind in LayoutXml. The slide still writes its own rectangle,
        // which takes the place of the inherited one. The title keeps its size, whereas the body's
        // autofit lets PowerPoint shrink the text.
        x += Placeholder(id++, "Title", "<p:ph type=\"title\"/>",
            "<p:spPr>" + Xfrm(s.TitleRect) + "</p:spPr>",
            "<a:bodyPr" + Insets() + " anchor=\"t\"><a:noAutofit/></a:bodyPr>",
            "<a:p><a:pPr algn=\"l\"/>" + Lines(s.Title, s.TitleSize) + "</a:p>");
    }
    if (s.HasBody) {
        QByteArray paras;
        // The master defines nine levels, 0 to 8, so deeper paragraphs are shown at the last one:
        // level 12 becomes 8.
        for (const TmtPptxParagraph& p : s.Body)
            paras += "<a:p>" + LevelProps("pPr", std::clamp(p.Level, 0, 8), p.Bullet)
                + Run(p.Text, TmtPptxStyle::BodySize) + "</a:p>";
        // A text body must hold at least one paragraph, so an empty body gets a blank one, without
        // a bullet.
        if (s.Body.isEmpty())
            paras = "<a:p><a:pPr><a:buNone/></a:pPr>" + Run(QString(), TmtPptxStyle::BodySize) + "</a:p>";
        x += Placeholder(id++, "Body", "<p:ph idx=\"1\"/>", "<p:spPr>" + Xfrm(s.BodyRect) + "</p:spPr>",
            "<a:bodyPr" + Insets() + " anchor=\"t\"><a:normAutofit/></a:bodyPr>", paras);
    }
    if (!s.Picture.isNull()) {
        // The picture is addressed as rId2, which holds because Write puts the image second in the
        // slide's relationships, right after the layout. Putting anything before it there would
        // break this link.
        x += "<p:pic><p:nvPicPr><p:cNvPr id=\"" + Num(id++)
            + "\" name=\"Map\" descr=\"Map\"/><p:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></p:cNvPicPr>"
              "<p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed=\"rId2\"/><a:stretch><a:fillRect/>"
              "</a:stretch></p:blipFill><p:spPr>"
            + Xfrm(s.PictureRect) + "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
    }
    x += "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>";
    return x;
}

QByteArray NotesXml(const TmtPptxSlide& s)
{
    QByteArray paras;
    QString text = s.Notes;
    // The pair is replaced before the single carriage return; the other way round, each Windows
    // line end would turn into two line breaks and leave an empty paragraph in between.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // Each line becomes a paragraph of its own, unlike the title, whose lines share one. Blank
    // lines survive through the end mark that Run writes for an empty text.
    for (const QString& line : text.split(u'\n'))
        paras += "<a:p>" + Run(line, 12) + "</a:p>";
    QByteArray x = kDecl;
    x += QByteArray("<p:notes ") + kNs + "><p:cSld><p:spTree>" + GroupProps();
    x += "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Slide Image\"/><p:cNvSpPr><a:spLocks noGrp=\"1\" "
         "noRot=\"1\" noChangeAspect=\"1\"/></p:cNvSpPr><p:nvPr><p:ph type=\"sldImg\"/></p:nvPr>"
         "</p:nvSpPr><p:spPr/></p:sp>";
    x += Placeholder(3, "Notes", "<p:ph type=\"body\" idx=\"1\"/>", "<p:spPr/>", "<a:bodyPr/>", paras);
    x += "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:notes>";
    return x;
}

QByteArray Rels(const TRelList& aRels)
{
    QByteArray x = kDecl;
    x += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    int n = 1;
    // Ids are given by position, starting at rId1. Inserting an entry in the middle of a list
    // shifts all later ids, and the XML that refers to them has to follow.
    for (const auto& [type, target] : aRels)
        x += "<Relationship Id=\"rId" + Num(n++) + "\" Type=\"" + kPptxRelBase + type + "\" Target=\""
            + target + "\"/>";
    return x + "</Relationships>";
}

QByteArray ClrMap()
{
    // Shared by the slide master and the notes master. Text in colour tx1 is mapped to dk1, which
    // ThemeXml sets to black, and the background bg1 to lt1, which is white.
    return "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" "
           "accent2=\"accent2\" "
           "accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" "
           "folHlink=\"folHlink\"/>";
}

QByteArray MasterXml()
{
    const double w = TmtPptxWriter::SlideWidth, h = TmtPptxWriter::SlideHeight;
    QByteArray x = kDecl;
    x += QByteArray("<p:sldMaster ") + kNs + "><p:cSld><p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/>"
        + "</p:bgRef></p:bg><p:spTree>" + GroupProps();
    // The boxes are in points and leave a border of 20 on every side. The title runs from 20 to
    // 80; the body starts at 90 and, being h - 110 high, ends at h - 20.
    x += Placeholder(2, "Title Placeholder", "<p:ph type=\"title\"/>",
        "<p:spPr>" + Xfrm(QRectF(20, 20, w - 40, 60))
            + "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr>",
        "<a:bodyPr" + Insets() + " anchor=\"t\"><a:noAutofit/></a:bodyPr>",
        "<a:p>" + Run(QStringLiteral("Title"), TmtPptxStyle::TitleSize) + "</a:p>");
    x += Placeholder(3, "Body Placeholder", "<p:ph type=\"body\" idx=\"1\"/>",
        "<p:spPr>" + Xfrm(QRectF(20, 90, w - 40, h - 110))
            + "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr>",
        "<a:bodyPr" + Insets() + " anchor=\"t\"><a:normAutofit/></a:bodyPr>",
        "<a:p><a:pPr lvl=\"0\"/>" + Run(QStringLiteral("Text"), TmtPptxStyle::BodySize) + "</a:p>");
    // The layout's id must differ from the master's as well: Write gives the master 2147483648,
    // the lowest value allowed, and the layout takes the next one. Its rId1 is the first entry in
    // the master's relationships.
    x += "</p:spTree></p:cSld>" + ClrMap()
        + "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst><p:txStyles>"
          "<p:titleStyle><a:lvl1pPr algn=\"l\"><a:spcBef><a:spcPct val=\"0\"/></a:spcBef><a:buNone/>"
          "<a:defRPr sz=\""
        + Num(qint64(TmtPptxStyle::TitleSize * 100))
        + "\" kern=\"1200\"><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill><a:latin "
          "typeface=\"+mj-lt\"/>"
          "<a:ea typeface=\"+mj-ea\"/><a:cs typeface=\"+mj-cs\"/></a:defRPr></a:lvl1pPr></p:titleStyle>"
          "<p:bodyStyle>";
    // Covers the same nine levels that SlideXml clamps to, so each level used on a slide has its
    // style here.
    for (int lvl = 0; lvl < 9; ++lvl) {
        const QByteArray tag = "lvl" + Num(lvl + 1) + "pPr";
        x += LevelProps(tag.constData(), lvl, true);
    }
    x += "</p:bodyStyle><p:otherStyle><a:lvl1pPr><a:defRPr sz=\"1800\"><a:solidFill><a:schemeClr "
         "val=\"tx1\"/>"
         "</a:solidFill><a:latin typeface=\"+mn-lt\"/></a:defRPr></a:lvl1pPr></p:otherStyle></p:txStyles>"
         "</p:sldMaster>";
    return x;
}

QByteArray LayoutXml()
{
    QByteArray x = kDecl;
    x += QByteArray("<p:sldLayout ") + kNs
        + " type=\"obj\" preserve=\"1\"><p:cSld name=\"Title and Content\">" + "<p:spTree>" + GroupProps();
    // Empty shape properties mean that the position is taken from the master's placeholder, so the
    // rectangles need changing in MasterXml only.
    x += Placeholder(2, "Title", "<p:ph type=\"title\"/>", "<p:spPr/>", "<a:bodyPr/>",
        "<a:p>" + Run(QStringLiteral("Title"), TmtPptxStyle::TitleSize) + "</a:p>");
    x += Placeholder(3, "Body", "<p:ph idx=\"1\"/>", "<p:spPr/>", "<a:bodyPr/>",
        "<a:p><a:pPr lvl=\"0\"/>" + Run(QStringLiteral("Text"), TmtPptxStyle::BodySize) + "</a:p>");
    x += "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>";
    return x;
}

QByteArray NotesMasterXml()
{
    QByteArray x = kDecl;
    x += QByteArray("<p:notesMaster ") + kNs
        + "><p:cSld><p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg><p:spTree>"
        + GroupProps();
    // Both boxes are centred on a notes page of 540 by 720 points, the size Write sets in
    // presentation.xml: 30 + 480 + 30 for the slide image, 54 + 432 + 54 for the text.
    x += "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Slide Image Placeholder\"/><p:cNvSpPr><a:spLocks "
         "noGrp=\"1\" noRot=\"1\" noChangeAspect=\"1\"/></p:cNvSpPr><p:nvPr><p:ph type=\"sldImg\" idx=\"2\"/>"
         "</p:nvPr></p:nvSpPr><p:spPr>"
        + Xfrm(QRectF(30, 54, 480, 270))
        + "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/><a:ln w=\"12700\"><a:solidFill>"
          "<a:prstClr val=\"black\"/></a:solidFill></a:ln></p:spPr></p:sp>";
    x += Placeholder(3, "Notes Placeholder", "<p:ph type=\"body\" sz=\"quarter\" idx=\"3\"/>",
        "<p:spPr>" + Xfrm(QRectF(54, 342, 432, 324))
            + "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr>",
        "<a:bodyPr/>", "<a:p>" + Run(QStringLiteral("Notes"), 12) + "</a:p>");
    x += "</p:spTree></p:cSld>" + ClrMap()
        + "<p:notesStyle><a:lvl1pPr marL=\"0\" algn=\"l\"><a:defRPr sz=\"1200\" kern=\"1200\"><a:solidFill>"
          "<a:schemeClr val=\"tx1\"/></a:solidFill><a:latin typeface=\"+mn-lt\"/></a:defRPr></a:lvl1pPr>"
          "</p:notesStyle></p:notesMaster>";
    return x;
}

QByteArray ThemeXml()
{
    QByteArray x = kDecl;
    x += "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Brindlecove\">"
         "<a:themeElements><a:clrScheme name=\"Brindlecove\">"
         "<a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1>"
         "<a:dk2><a:srgbClr val=\"44546A\"/></a:dk2><a:lt2><a:srgbClr val=\"E7E6E6\"/></a:lt2>"
         "<a:accent1><a:srgbClr val=\"4472C4\"/></a:accent1><a:accent2><a:srgbClr "
         "val=\"ED7D31\"/></a:accent2>"
         "<a:accent3><a:srgbClr val=\"A5A5A5\"/></a:accent3><a:accent4><a:srgbClr "
         "val=\"FFC000\"/></a:accent4>"
         "<a:accent5><a:srgbClr val=\"5B9BD5\"/></a:accent5><a:accent6><a:srgbClr "
         "val=\"70AD47\"/></a:accent6>"
         "<a:hlink><a:srgbClr val=\"0563C1\"/></a:hlink><a:folHlink><a:srgbClr val=\"954F72\"/></a:folHlink>"
         "</a:clrScheme><a:fontScheme name=\"Brindlecove\">";
    const QByteArray font = TmtPptxStyle::FontFamily;
    for (const char* kind : { "majorFont", "minorFont" })
        x += QByteArray("<a:") + kind + "><a:latin typeface=\"" + font
            + "\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:" + kind + ">";
    x += "</a:fontScheme><a:fmtScheme name=\"Brindlecove\"><a:fillStyleLst>";
    // The format demands at least three entries in each of the four style lists, hence the
    // repeated plain fills here and below. The colour phClr stands for the one given by whatever
    // refers to the style.
    for (int i = 0; i < 3; ++i)
        x += "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
    x += "</a:fillStyleLst><a:lnStyleLst>";
    // Widths in EMU: 0.5, 1 and 1.5 points.
    for (int w : { 6350, 12700, 19050 })
        x += "<a:ln w=\"" + Num(w) + "\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>";
    x += "</a:lnStyleLst><a:effectStyleLst>";
    for (int i = 0; i < 3; ++i)
        x += "<a:effectStyle><a:effectLst/></a:effectStyle>";
    x += "</a:effectStyleLst><a:bgFillStyleLst>";
    // The masters' background reference 1001 means the first entry of this list, filled with the
    // colour they name, bg1.
    for (int i = 0; i < 3; ++i)
        x += "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
    x += "</a:bgFillStyleLst></a:fmtScheme></a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/>"
         "</a:theme>";
    return x;
}

} // namespace

void TmtPptxWriter::Write(const QString& aFileName) const
{
    // One slide with notes is enough. This flag governs the content types, the relationship, the
    // id list and the parts of the notes master alike; these must agree, or the package names
    // parts it does not hold.
    bool notes = false;
    for (const TmtPptxSlide& s : FSlides)
        notes = notes || !s.Notes.isEmpty();

    const QByteArray ct = "application/vnd.openxmlformats-officedocument.";
    QByteArray types = kDecl;
    types += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"rels\" "
             "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Default Extension=\"png\" ContentType=\"image/png\"/>";
    // The default for .xml says nothing about a part's role, so each part of the presentation
    // needs an override. A part added to the zip further down needs its line here as well;
    // relationship files and PNG pictures are covered by the defaults.
    const auto over = [&](const QByteArray& aPart, const QByteArray& aType) {
        types += "<Override PartName=\"" + aPart + "\" ContentType=\"" + ct + aType + "+xml\"/>";
    };
    over("/ppt/presentation.xml", "presentationml.presentation.main");
    over("/ppt/slideMasters/slideMaster1.xml", "presentationml.slideMaster");
    over("/ppt/slideLayouts/slideLayout1.xml", "presentationml.slideLayout");
    over("/ppt/theme/theme1.xml", "theme");
    over("/ppt/presProps.xml", "presentationml.presProps");
    over("/ppt/viewProps.xml", "presentationml.viewProps");
    over("/ppt/tableStyles.xml", "presentationml.tableStyles");
    if (notes) {
        over("/ppt/notesMasters/notesMaster1.xml", "presentationml.notesMaster");
        over("/ppt/theme/theme2.xml", "theme");
    }
    for (int i = 0; i < FSlides.size(); ++i) {
        over("/ppt/slides/slide" + Num(i + 1) + ".xml", "presentationml.slide");
        // The notes part bears the number of its slide, not a count of its own: if only slide 3
        // has notes, the part is notesSlide3.xml. The loop that adds the parts uses the same rule.
        if (!FSlides[i].Notes.isEmpty())
            over("/ppt/notesSlides/notesSlide" + Num(i + 1) + ".xml", "presentationml.notesSlide");
    }
    types += "</Types>";

    TmmZipWriter zip;
    zip.SetCompressionLevel(6);
    zip.AddEntry(QStringLiteral("[Content_Types].xml"), types);
    zip.AddEntry(QStringLiteral("_rels/.rels"), Rels({ { "officeDocument", "ppt/presentation.xml" } }));

    // Presentation: master rId1, theme rId2, properties rId3-5, notes master rId6, slides after.
    TRelList presRels = { { "slideMaster", "slideMasters/slideMaster1.xml" }, { "theme", "theme/theme1.xml" },
        { "presProps", "presProps.xml" }, { "viewProps", "viewProps.xml" },
        { "tableStyles", "tableStyles.xml" } };
    // Lands in sixth place after the five fixed entries, which gives it the rId6 written below.
    if (notes)
        presRels.append(std::pair<QByteArray, QByteArray>("notesMaster", "notesMasters/notesMaster1.xml"));
    // The slides start at rId6 without notes and at rId7 with them, so the third slide of a file
    // with notes gets rId9. It must be taken before the loop below appends the slides.
    const int firstSlideRel = int(presRels.size()) + 1;
    QByteArray pres = kDecl;
    pres += QByteArray("<p:presentation ") + kNs
        + " saveSubsetFonts=\"1\"><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/>"
          "</p:sldMasterIdLst>";
    // This list has its fixed place between the slide masters and the slides.
    if (notes)
        pres += "<p:notesMasterIdLst><p:notesMasterId r:id=\"rId6\"/></p:notesMasterIdLst>";
    pres += "<p:sldIdLst>";
    for (int i = 0; i < FSlides.size(); ++i) {
        presRels.append(std::pair<QByteArray, QByteArray>("slide", "slides/slide" + Num(i + 1) + ".xml"));
        // Slide ids are separate from the relationship ids; the format allows them from 256 on,
        // and each may occur only once.
        pres += "<p:sldId id=\"" + Num(256 + i) + "\" r:id=\"rId" + Num(firstSlideRel + i) + "\"/>";
    }
    pres += "</p:sldIdLst><p:sldSz cx=\"" + Num(Emu(SlideWidth)) + "\" cy=\"" + Num(Emu(SlideHeight))
        + "\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/></p:presentation>";
    zip.AddEntry(QStringLiteral("ppt/presentation.xml"), pres);
    zip.AddEntry(QStringLiteral("ppt/_rels/presentation.xml.rels"), Rels(presRels));
    zip.AddEntry(QStringLiteral("ppt/presProps.xml"), QByteArray(kDecl) + "<p:presentationPr " + kNs + "/>");
    zip.AddEntry(QStringLiteral("ppt/viewProps.xml"), QByteArray(kDecl) + "<p:viewPr " + kNs + "/>");
    zip.AddEntry(QStringLiteral("ppt/tableStyles.xml"),
        QByteArray(kDecl)
            + "<a:tblStyleLst xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
              "def=\"{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}\"/>");
    zip.AddEntry(QStringLiteral("ppt/slideMasters/slideMaster1.xml"), MasterXml());
    // The layout comes first because MasterXml refers to it as rId1; the theme is not referred to
    // by id.
    zip.AddEntry(QStringLiteral("ppt/slideMasters/_rels/slideMaster1.xml.rels"),
        Rels({ { "slideLayout", "../slideLayouts/slideLayout1.xml" }, { "theme", "../theme/theme1.xml" } }));
    zip.AddEntry(QStringLiteral("ppt/slideLayouts/slideLayout1.xml"), LayoutXml());
    zip.AddEntry(QStringLiteral("ppt/slideLayouts/_rels/slideLayout1.xml.rels"),
        Rels({ { "slideMaster", "../slideMasters/slideMaster1.xml" } }));
    zip.AddEntry(QStringLiteral("ppt/theme/theme1.xml"), ThemeXml());
    if (notes) {
        // The notes master gets a theme part of its own, with the same content, rather than
        // sharing the one of the slide master.
        zip.AddEntry(QStringLiteral("ppt/theme/theme2.xml"), ThemeXml());
        zip.AddEntry(QStringLiteral("ppt/notesMasters/notesMaster1.xml"), NotesMasterXml());
        zip.AddEntry(QStringLiteral("ppt/notesMasters/_rels/notesMaster1.xml.rels"),
            Rels({ { "theme", "../theme/theme2.xml" } }));
    }
    // Counts pictures, not slides: with pictures on slides 1 and 3 only, the files are image1.png
    // and image2.png.
    int media = 0;
    for (int i = 0; i < FSlides.size(); ++i) {
        const TmtPptxSlide& s = FSlides[i];
        const QByteArray n = Num(i + 1);
        // Each slide: layout rId1, then the picture (rId2) when it has one, then its notes.
        TRelList rels = { { "slideLayout", "../slideLayouts/slideLayout1.xml" } };
        if (!s.Picture.isNull()) {
            const QByteArray name = "image" + Num(++media) + ".png";
            rels.append(std::pair<QByteArray, QByteArray>("image", "../media/" + name));
            // A PNG is deflated already: stored as it is.
            zip.AddPackedEntry(QStringLiteral("ppt/media/") + QString::fromLatin1(name),
                MmDeflate(MmEncodePng(s.Picture), 0, false));
        }
        // Notes follow the picture, so they are rId3 on a slide with one and rId2 otherwise. That
        // may vary because the slide's XML never mentions this id.
        if (!s.Notes.isEmpty()) {
            rels.append(
                std::pair<QByteArray, QByteArray>("notesSlide", "../notesSlides/notesSlide" + n + ".xml"));
            zip.AddEntry(QStringLiteral("ppt/notesSlides/notesSlide%1.xml").arg(i + 1), NotesXml(s));
            // The link runs both ways: the slide names its notes part, and the notes part names
            // the slide along with the notes master.
            zip.AddEntry(QStringLiteral("ppt/notesSlides/_rels/notesSlide%1.xml.rels").arg(i + 1),
                Rels({ { "notesMaster", "../notesMasters/notesMaster1.xml" },
                    { "slide", "../slides/slide" + n + ".xml" } }));
        }
        zip.AddEntry(QStringLiteral("ppt/slides/slide%1.xml").arg(i + 1), SlideXml(s));
        zip.AddEntry(QStringLiteral("ppt/slides/_rels/slide%1.xml.rels").arg(i + 1), Rels(rels));
    }
    // Comes last, when all parts have been added; the target's name is used nowhere before this.
    zip.Commit(aFileName);
}
