// Writer of the stored document form (grammar in mmDocXmlU.h).

#include "platform/mtPictureReaderU.h"
#include "storage/docxml/mmDocXmlPriv.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QBuffer>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <QXmlStreamWriter>
#include <algorithm>

namespace {

using namespace MmDocXmlPriv;

// Walks a QTextDocument frame by frame and streams it as the elements of the stored form. Run
// writes the whole XML document and Body just the blocks, so that a note's text can go into an XML
// stream that is already open. Frame hands tables to Table and paragraphs to Block, and both come
// back here for nested content. Attributes have to follow the start of their element directly,
// before its text or children, and this fixes the order of calls in the methods below. One object
// serves one pass, because FLists and FPictures remember what has been written.
class TDocXmlWriter {
public:
    // aNoteDepth: 0 for the document, 1 for the text of a note in it.
    TDocXmlWriter(
        const QTextDocument* aDoc, const ImmDocStyleSheet* aSheet, QXmlStreamWriter& aW, int aNoteDepth = 0)
        : FDoc(aDoc)
        , FSheet(aSheet)
        , FW(aW)
        , FNoteDepth(aNoteDepth)
    {
    }

    // Background goes before Frame because the grammar allows that element only as the first child
    // of the root.
    void Run()
    {
        FW.writeStartDocument();
        FW.writeStartElement(QStringLiteral("rvxml"));
        FW.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
        Background();
        Frame(FDoc->rootFrame(), 0);
        FW.writeEndElement();
        FW.writeEndDocument();
    }

    // The blocks of the document, for the text of a note.
    void Body() { Frame(FDoc->rootFrame(), 0); }

private:
    // Writes nothing when the root frame has neither a brush nor a picture, so a plain document
    // gets no background element. With a picture the style is written even when no PNG can be made
    // of it; the element then has no data.
    void Background()
    {
        const QTextFrameFormat ff = FDoc->rootFrame()->frameFormat();
        // A brush property can be present and still be Qt::NoBrush, which paints nothing, so both
        // are tested.
        const bool color
            = ff.hasProperty(QTextFormat::BackgroundBrush) && ff.background().style() != Qt::NoBrush;
        const QImage picture = ff.property(TmmDocXml::kBackgroundPictureProperty).value<QImage>();
        if (!color && picture.isNull())
            return;
        FW.writeStartElement(QStringLiteral("background"));
        if (color)
            WriteColor(QStringLiteral("color"), ff.background());
        if (!picture.isNull()) {
            const int style = ff.intProperty(TmmDocXml::kBackgroundStyleProperty);
            FW.writeAttribute(QStringLiteral("style"),
                style == dbsCenter        ? QStringLiteral("center")
                    : style == dbsStretch ? QStringLiteral("stretch")
                                          : QStringLiteral("tile"));
            const QByteArray png = PngOf(picture);
            if (!png.isEmpty())
                FW.writeCharacters(QString::fromLatin1(png.toBase64()));
        }
        FW.writeEndElement();
    }

    // Writes the content of a frame in document order. aDepth is the number of tables already open
    // around it: 0 at the root, and a table is written with one more. With kMaxTableDepth at 8,
    // eight nested tables keep their grid; a ninth goes through this method instead, which keeps
    // its paragraphs but drops its rows and columns.
    void Frame(const QTextFrame* aFrame, int aDepth)
    {
        QTextFrame::iterator it = aFrame->begin();
        if (aFrame == FDoc->rootFrame() && !it.atEnd() && !it.currentFrame()
            && IsBlankBlock(it.currentBlock())) {
            // Qt keeps an empty paragraph in front of a table that starts the
            // document; the reader makes it again, so it is not written.
            QTextFrame::iterator next = it;
            // A copy looks one item ahead, so that the blank paragraph is skipped only when a
            // table really follows. A blank first paragraph before ordinary text is content and
            // stays.
            ++next;
            if (!next.atEnd() && qobject_cast<const QTextTable*>(next.currentFrame()))
                it = next;
        }
        for (; !it.atEnd(); ++it) {
            // The iterator stands either on a child frame or on a block; currentFrame is null for
            // a block.
            if (const QTextFrame* child = it.currentFrame()) {
                const auto* table = qobject_cast<const QTextTable*>(child);
                if (table && aDepth < TmmDocXml::kMaxTableDepth)
                    Table(table, aDepth + 1);
                else
                    Frame(child, aDepth); // other frames flatten into their paragraphs
            } else {
                Block(it.currentBlock());
            }
        }
    }

    // The length of a block counts its paragraph separator, so 1 means no text. A paragraph in a
    // list or with more than one format property carries something worth storing and does not
    // count as blank.
    static bool IsBlankBlock(const QTextBlock& aBlock)
    {
        return aBlock.length() <= 1 && !aBlock.textList() && aBlock.blockFormat().properties().size() <= 1;
    }

    // Writes the grid row by row, with the table's attributes before the first cell. Each
    // attribute is written only when its property is set, so that an unset value stays unset after
    // reading instead of turning into an explicit default.
    void Table(const QTextTable* aTable, int aDepth)
    {
        const QTextTableFormat tf = aTable->format();
        FW.writeStartElement(QStringLiteral("table"));
        FW.writeAttribute(QStringLiteral("rows"), QString::number(aTable->rows()));
        FW.writeAttribute(QStringLiteral("cols"), QString::number(aTable->columns()));
        if (tf.hasProperty(QTextFormat::FrameBorder))
            FW.writeAttribute(QStringLiteral("border"), Num(tf.border()));
        if (tf.hasProperty(QTextFormat::TableCellPadding))
            FW.writeAttribute(QStringLiteral("pad"), Num(tf.cellPadding()));
        if (tf.hasProperty(QTextFormat::TableCellSpacing))
            FW.writeAttribute(QStringLiteral("sp"), Num(tf.cellSpacing()));
        if (tf.hasProperty(QTextFormat::FrameWidth))
            FW.writeAttribute(QStringLiteral("width"), LengthText(tf.width()));
        const QList<QTextLength> widths = tf.columnWidthConstraints();
        if (!widths.isEmpty()) {
            QStringList parts;
            for (const QTextLength& l : widths)
                parts.append(LengthText(l));
            FW.writeAttribute(QStringLiteral("colw"), parts.join(QLatin1Char(',')));
        }
        if (tf.hasProperty(QTextFormat::BackgroundBrush))
            WriteColor(QStringLiteral("bg"), tf.background());
        if (tf.hasProperty(QTextFormat::BlockAlignment))
            FW.writeAttribute(QStringLiteral("align"), AlignText(tf.alignment()));
        // Qt gives every frame a dark grey border brush: only another colour is written.
        if (tf.hasProperty(QTextFormat::FrameBorderBrush) && tf.borderBrush().color() != QColor(Qt::darkGray))
            WriteColor(QStringLiteral("bdc"), tf.borderBrush());
        // Both states are written, since a collapse set to false is different from one that was
        // never set.
        if (tf.hasProperty(QTextFormat::TableBorderCollapse))
            FW.writeAttribute(
                QStringLiteral("collapse"), tf.borderCollapse() ? QStringLiteral("1") : QStringLiteral("0"));
        for (int r = 0; r < aTable->rows(); ++r) {
            for (int c = 0; c < aTable->columns(); ++c) {
                const QTextTableCell cell = aTable->cellAt(r, c);
                // cellAt gives the spanning cell for every grid place it covers, while row and
                // column name its top left corner. A cell at 0,0 spanning two rows and two columns
                // is thus written once, with rs and cs of 2, and the places 0,1 and 1,0 and 1,1
                // are passed over.
                if (cell.row() != r || cell.column() != c)
                    continue; // covered by a spanning cell
                FW.writeStartElement(QStringLiteral("cell"));
                FW.writeAttribute(QStringLiteral("r"), QString::number(r));
                FW.writeAttribute(QStringLiteral("c"), QString::number(c));
                if (cell.rowSpan() > 1)
                    FW.writeAttribute(QStringLiteral("rs"), QString::number(cell.rowSpan()));
                if (cell.columnSpan() > 1)
                    FW.writeAttribute(QStringLiteral("cs"), QString::number(cell.columnSpan()));
                const QTextCharFormat cf = cell.format();
                if (cf.hasProperty(QTextFormat::BackgroundBrush))
                    WriteColor(QStringLiteral("bg"), cf.background());
                if (cf.hasProperty(QTextFormat::TextVerticalAlignment))
                    FW.writeAttribute(QStringLiteral("va"), VAlignText(cf.verticalAlignment()));
                CellAttrs(cf);
                // The same walk as in Frame, over the content of one cell. No blank paragraph is
                // skipped here: that rule holds for the start of the root frame alone.
                for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
                    if (const QTextFrame* child = it.currentFrame()) {
                        const auto* inner = qobject_cast<const QTextTable*>(child);
                        // aDepth already counts this table, so an inner one gets aDepth + 1; at
                        // the limit its paragraphs are flattened into this cell.
                        if (inner && aDepth < TmmDocXml::kMaxTableDepth)
                            Table(inner, aDepth + 1);
                        else
                            Frame(child, aDepth);
                    } else {
                        Block(it.currentBlock());
                    }
                }
                FW.writeEndElement();
            }
        }
        FW.writeEndElement();
    }

    // Writes the cell properties that Qt's formats lack, and the cell's own borders. A rotation
    // other than the three the grammar knows is left out, which reads as unturned text.
    void CellAttrs(const QTextCharFormat& aFormat)
    {
        const int rot = aFormat.intProperty(TmmDocXml::kCellRotationProperty);
        if (rot == 90 || rot == 180 || rot == 270)
            FW.writeAttribute(QStringLiteral("rot"), QString::number(rot));
        if (aFormat.boolProperty(TmmDocXml::kCellVerticalProperty))
            FW.writeAttribute(QStringLiteral("vf"), QStringLiteral("1"));
        if (aFormat.boolProperty(TmmDocXml::kCellReverseProperty))
            FW.writeAttribute(QStringLiteral("rl"), QStringLiteral("1"));
        for (const TCellBorderSide& side : kCellBorderSides) {
            // A side switched off is written as width 0, whatever width it kept.
            const bool none = aFormat.hasProperty(side.Style)
                && aFormat.intProperty(side.Style) == QTextFrameFormat::BorderStyle_None;
            // Style None alone is enough to write a side. A side with width 2 and style None gives
            // "0", and a side with neither property gives no attribute, so "no border" and "not
            // set" stay apart.
            if (aFormat.hasProperty(side.Width) || none)
                FW.writeAttribute(QLatin1String(side.Name),
                    none ? QStringLiteral("0") : Num(aFormat.doubleProperty(side.Width)));
        }
    }

    // Writes the paragraph attributes for wrapping, clearing and the border. Block calls it while
    // the p element has no content yet.
    void ParaAttrs(const QTextBlockFormat& bf)
    {
        if (bf.hasProperty(QTextFormat::BlockNonBreakableLines) && bf.nonBreakableLines())
            FW.writeAttribute(QStringLiteral("wrap"), QStringLiteral("0"));
        const int clear = bf.intProperty(TmmDocXml::kClearProperty);
        // The range test drops dclNone and any number outside the enum, so the last branch below
        // can only mean dclBoth.
        if (clear >= dclLeft && clear <= dclBoth)
            FW.writeAttribute(QStringLiteral("clear"),
                clear == dclLeft        ? QStringLiteral("l")
                    : clear == dclRight ? QStringLiteral("r")
                                        : QStringLiteral("b"));
        const double border = bf.doubleProperty(TmmDocXml::kBorderWidthProperty);
        // The width decides whether there is a border. At 0, or when absent, the colour, style,
        // distance and sides are not written, even if the format holds them.
        if (border > 0) {
            FW.writeAttribute(QStringLiteral("bd"), Num(border));
            const QColor color = bf.colorProperty(TmmDocXml::kBorderColorProperty);
            // colorProperty gives an invalid colour when none is set; black stands in for it, so
            // bdc is always a usable colour next to bd.
            FW.writeAttribute(
                QStringLiteral("bdc"), (color.isValid() ? color : QColor(Qt::black)).name(QColor::HexArgb));
            FW.writeAttribute(
                QStringLiteral("bds"), QString::number(bf.intProperty(TmmDocXml::kBorderStyleProperty)));
            FW.writeAttribute(
                QStringLiteral("bdp"), Num(bf.doubleProperty(TmmDocXml::kBorderPaddingProperty)));
            const int sides = bf.intProperty(TmmDocXml::kBorderSidesProperty);
            QString text;
            // Turns the bits into letters in the fixed order l, t, r, b: 5 (dsLeft 1 + dsRight 4)
            // becomes "lr", and dsAll becomes "ltrb".
            for (const auto& [bit, c] :
                { std::pair { dsLeft, u'l' }, { dsTop, u't' }, { dsRight, u'r' }, { dsBottom, u'b' } })
                if (sides & bit)
                    text += QChar(c);
            FW.writeAttribute(QStringLiteral("bdsides"), text);
        }
    }

    // Writes a note with its text as real elements inside it. The body is kept in the format as a
    // complete stored document, so it is read into a temporary document and written again through
    // a second writer on the same stream, which leaves out the XML header and the rvxml root.
    void Note(const QTextCharFormat& aFormat)
    {
        if (FNoteDepth > 0)
            return; // a note inside a note's text is not kept
        FW.writeStartElement(QStringLiteral("note"));
        FW.writeAttribute(QStringLiteral("kind"),
            aFormat.intProperty(TmmDocXml::kNoteKindProperty) == dnkEndnote ? QStringLiteral("e")
                                                                            : QStringLiteral("f"));
        CharAttrs(aFormat);
        QTextDocument body;
        // A body that cannot be read leaves the note element without blocks; the mark itself is
        // still written, with its kind and look. The raised depth makes the inner writer drop
        // notes found in this text.
        if (TmmDocXml::Read(aFormat.property(TmmDocXml::kNoteBodyProperty).toByteArray(), &body, FSheet).Ok)
            TDocXmlWriter(&body, FSheet, FW, FNoteDepth + 1).Body();
        FW.writeEndElement();
    }

    // Stores what the field is, not the value it shows, so the number can be worked out anew for
    // the document it ends up in. An unknown kind is written as a page number.
    void Field(const QTextCharFormat& aFormat)
    {
        FW.writeStartElement(QStringLiteral("field"));
        const int kind = aFormat.intProperty(TmmDocXml::kFieldKindProperty);
        FW.writeAttribute(QStringLiteral("kind"),
            kind == dfkPageCount      ? QStringLiteral("pages")
                : kind == dfkSequence ? QStringLiteral("seq")
                                      : QStringLiteral("page"));
        if (kind == dfkSequence) {
            FW.writeAttribute(
                QStringLiteral("name"), CleanText(aFormat.stringProperty(TmmDocXml::kFieldNameProperty)));
            FW.writeAttribute(
                QStringLiteral("fmt"), CleanText(aFormat.stringProperty(TmmDocXml::kFieldFormatProperty)));
        }
        CharAttrs(aFormat);
        FW.writeEndElement();
    }

    // Writes one paragraph: its list definition if that is new, its attributes, then a child
    // element for each piece of text, picture, note or field. A paragraph without text still gives
    // a p element, so empty lines survive.
    void Block(const QTextBlock& aBlock)
    {
        // This has to come before the p element is opened, because a list definition is a sibling
        // of the paragraph and must precede the first reference to it. It also makes sure that the
        // lookup in FLists further down finds a number.
        if (QTextList* list = aBlock.textList())
            DefineList(list);
        const QTextBlockFormat bf = aBlock.blockFormat();
        FW.writeStartElement(QStringLiteral("p"));
        // The style number is kept even when there is no sheet or the sheet lacks that style; only
        // the name is then missing.
        if (bf.hasProperty(TmmDocXml::kParaStyleNoProperty)) {
            const int no = bf.intProperty(TmmDocXml::kParaStyleNoProperty);
            FW.writeAttribute(QStringLiteral("ps"), QString::number(no));
            QTextBlockFormat unused;
            QString name;
            if (FSheet && FSheet->ParaStyle(no, unused, name))
                FW.writeAttribute(QStringLiteral("psn"), name);
        }
        // A distributed paragraph is justified as well, so this test has to come first: AlignText
        // would write plain justification and the difference would be lost.
        if (bf.boolProperty(TmmDocXml::kDistributeProperty))
            FW.writeAttribute(QStringLiteral("align"), QStringLiteral("d"));
        else if (bf.hasProperty(QTextFormat::BlockAlignment))
            FW.writeAttribute(QStringLiteral("align"), AlignText(bf.alignment()));
        if (bf.headingLevel() > 0)
            FW.writeAttribute(QStringLiteral("heading"), QString::number(bf.headingLevel()));
        if (bf.hasProperty(QTextFormat::BlockIndent))
            FW.writeAttribute(QStringLiteral("indent"), QString::number(bf.indent()));
        if (bf.hasProperty(QTextFormat::BlockLeftMargin))
            FW.writeAttribute(QStringLiteral("lm"), Num(bf.leftMargin()));
        if (bf.hasProperty(QTextFormat::BlockRightMargin))
            FW.writeAttribute(QStringLiteral("rm"), Num(bf.rightMargin()));
        if (bf.hasProperty(QTextFormat::BlockTopMargin))
            FW.writeAttribute(QStringLiteral("tm"), Num(bf.topMargin()));
        if (bf.hasProperty(QTextFormat::BlockBottomMargin))
            FW.writeAttribute(QStringLiteral("bm"), Num(bf.bottomMargin()));
        if (bf.hasProperty(QTextFormat::TextIndent))
            FW.writeAttribute(QStringLiteral("ti"), Num(bf.textIndent()));
        if (bf.hasProperty(QTextFormat::LineHeight)) {
            FW.writeAttribute(QStringLiteral("lh"), Num(bf.lineHeight()));
            FW.writeAttribute(QStringLiteral("lht"), QString::number(bf.lineHeightType()));
        }
        if (bf.hasProperty(QTextFormat::BackgroundBrush))
            WriteColor(QStringLiteral("bg"), bf.background());
        if (bf.hasProperty(QTextFormat::PageBreakPolicy))
            FW.writeAttribute(QStringLiteral("pb"), QString::number(int(bf.pageBreakPolicy())));
        // Only the presence of the rule is stored, not the width it has in the format.
        if (bf.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
            FW.writeAttribute(QStringLiteral("hr"), QStringLiteral("1"));
        if (QTextList* list = aBlock.textList())
            FW.writeAttribute(QStringLiteral("list"), QString::number(FLists.value(list)));
        ParaAttrs(bf);

        for (QTextBlock::iterator it = aBlock.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const QTextCharFormat cf = frag.charFormat();
            const QString text = frag.text();
            if (cf.isImageFormat()) {
                // Qt joins neighbouring characters of equal format into one fragment. The same
                // picture placed twice in a row is one fragment with a text of length 2, and needs
                // two img elements.
                for (qsizetype i = 0; i < text.size(); ++i)
                    Image(cf.toImageFormat());
                continue;
            }
            if (TmmDocXml::IsNote(cf) || TmmDocXml::IsField(cf)) {
                // One element per object character, for the same reason as with pictures.
                for (qsizetype i = 0; i < text.size(); ++i)
                    TmmDocXml::IsNote(cf) ? Note(cf) : Field(cf);
                continue;
            }
            // A run can consist entirely of characters that XML cannot hold; it then gives no
            // element at all instead of an empty one.
            const QString clean = CleanText(text);
            if (clean.isEmpty())
                continue;
            FW.writeStartElement(QStringLiteral("t"));
            CharAttrs(cf);
            FW.writeCharacters(clean);
            FW.writeEndElement();
        }
        FW.writeEndElement();
    }

    // Writes a list's definition the first time one of its paragraphs comes up, and does nothing
    // after that. Numbers follow the order of first use: the size is taken before the insertion,
    // so the first list gets 1 and the second 2.
    void DefineList(QTextList* aList)
    {
        if (FLists.contains(aList))
            return;
        const int id = int(FLists.size()) + 1;
        FLists.insert(aList, id);
        const QTextListFormat lf = aList->format();
        // Attributes may still be added to an empty element; the stream writer closes it when the
        // next item is written.
        FW.writeEmptyElement(QStringLiteral("list"));
        FW.writeAttribute(QStringLiteral("id"), QString::number(id));
        FW.writeAttribute(QStringLiteral("style"), ListStyleText(lf.style()));
        FW.writeAttribute(QStringLiteral("indent"), QString::number(lf.indent()));
        if (!lf.numberPrefix().isEmpty())
            FW.writeAttribute(QStringLiteral("prefix"), CleanText(lf.numberPrefix()));
        // Tested by property and not by content, unlike the prefix: Qt uses a full stop when no
        // suffix is set, so a suffix deliberately set to empty has to be written as such.
        if (lf.hasProperty(QTextFormat::ListNumberSuffix))
            FW.writeAttribute(QStringLiteral("suffix"), CleanText(lf.numberSuffix()));
    }

    // Writes one use of a picture. The resource name of the document is replaced by a running
    // number, and the PNG data goes out with the first use only, so a picture shown ten times is
    // encoded and stored once.
    void Image(const QTextImageFormat& aFormat)
    {
        FW.writeStartElement(QStringLiteral("img"));
        CharAttrs(aFormat);
        const QString source = aFormat.name();
        auto known = FPictures.constFind(source);
        QByteArray png;
        QString name;
        if (known != FPictures.constEnd()) {
            name = *known;
        } else {
            name = QString::number(FPictures.size() + 1);
            // Entered before it is known whether a PNG can be made. A picture that fails is
            // therefore not tried again, and its later uses carry the same name without data.
            FPictures.insert(source, name);
            png = PngOf(FDoc->resource(QTextDocument::ImageResource, QUrl(source)));
        }
        FW.writeAttribute(QStringLiteral("name"), name);
        if (aFormat.hasProperty(QTextFormat::ImageWidth))
            FW.writeAttribute(QStringLiteral("iw"), Num(aFormat.width()));
        if (aFormat.hasProperty(QTextFormat::ImageHeight))
            FW.writeAttribute(QStringLiteral("ih"), Num(aFormat.height()));
        // A floating picture has a text object of its own whose frame format holds the position. A
        // picture in the line has none, or one that does not float, and gets no pos.
        if (const QTextObject* object = FDoc->objectForFormat(aFormat)) {
            const QTextFrameFormat::Position pos = object->format().toFrameFormat().position();
            if (pos == QTextFrameFormat::FloatLeft || pos == QTextFrameFormat::FloatRight)
                FW.writeAttribute(QStringLiteral("pos"),
                    pos == QTextFrameFormat::FloatLeft ? QStringLiteral("l") : QStringLiteral("r"));
        }
        if (!png.isEmpty())
            FW.writeCharacters(QString::fromLatin1(png.toBase64()));
        FW.writeEndElement();
    }

    // Gives PNG bytes for the forms a picture resource can take: an image, a pixmap, or encoded
    // bytes, which are decoded within the picture limits and encoded again. An empty result stands
    // for every failure (another type, undecodable data, a failed save), and callers then leave
    // the data out.
    static QByteArray PngOf(const QVariant& aResource)
    {
        QImage image;
        if (aResource.typeId() == QMetaType::QImage)
            image = aResource.value<QImage>();
        else if (aResource.typeId() == QMetaType::QPixmap)
            image = aResource.value<QPixmap>().toImage();
        else if (aResource.typeId() == QMetaType::QByteArray)
            image = TmtPictureReader::Read(
                aResource.toByteArray(), TmmDocXml::kMaxPictureSide, TmmDocXml::kMaxPicturePixels, {});
        if (image.isNull())
            return {};
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        if (!image.save(&buf, "PNG"))
            return {};
        return png;
    }

    // Writes the look of a run; text, pictures, notes and fields share it. Properties that are set
    // are written even when they equal a default: an explicit i="0" is what keeps a run upright
    // when the style it was made from supplies italics as the base.
    void CharAttrs(const QTextCharFormat& aFormat)
    {
        if (aFormat.hasProperty(TmmDocXml::kTextStyleNoProperty)) {
            const int no = aFormat.intProperty(TmmDocXml::kTextStyleNoProperty);
            FW.writeAttribute(QStringLiteral("s"), QString::number(no));
            QTextCharFormat unused;
            QString name;
            if (FSheet && FSheet->TextStyle(no, unused, name))
                FW.writeAttribute(QStringLiteral("sn"), name);
        }
        // Only the first family is stored; fallback families after it are dropped.
        if (aFormat.hasProperty(QTextFormat::FontFamilies)) {
            const QStringList families = aFormat.fontFamilies().toStringList();
            if (!families.isEmpty())
                FW.writeAttribute(QStringLiteral("font"), CleanText(families.first()));
        }
        // A point size wins over a relative one. The relative step is turned into points here,
        // since the grammar has no place for it.
        if (aFormat.hasProperty(QTextFormat::FontPointSize))
            FW.writeAttribute(QStringLiteral("size"), Num(aFormat.fontPointSize()));
        else if (aFormat.hasProperty(QTextFormat::FontSizeAdjustment))
            FW.writeAttribute(QStringLiteral("size"), Num(AdjustedPointSize(aFormat)));
        if (aFormat.hasProperty(QTextFormat::FontWeight))
            FW.writeAttribute(QStringLiteral("w"), QString::number(aFormat.fontWeight()));
        if (aFormat.hasProperty(QTextFormat::FontItalic))
            FW.writeAttribute(
                QStringLiteral("i"), aFormat.fontItalic() ? QStringLiteral("1") : QStringLiteral("0"));
        if (aFormat.hasProperty(QTextFormat::TextUnderlineStyle))
            FW.writeAttribute(QStringLiteral("u"), QString::number(int(aFormat.underlineStyle())));
        if (aFormat.hasProperty(QTextFormat::FontStrikeOut))
            FW.writeAttribute(
                QStringLiteral("so"), aFormat.fontStrikeOut() ? QStringLiteral("1") : QStringLiteral("0"));
        if (aFormat.hasProperty(QTextFormat::FontOverline))
            FW.writeAttribute(
                QStringLiteral("ov"), aFormat.fontOverline() ? QStringLiteral("1") : QStringLiteral("0"));
        if (aFormat.hasProperty(QTextFormat::FontCapitalization))
            FW.writeAttribute(QStringLiteral("caps"), QString::number(int(aFormat.fontCapitalization())));
        if (aFormat.hasProperty(QTextFormat::TextVerticalAlignment))
            FW.writeAttribute(QStringLiteral("va"), VAlignText(aFormat.verticalAlignment()));
        if (aFormat.hasProperty(QTextFormat::ForegroundBrush))
            WriteColor(QStringLiteral("fg"), aFormat.foreground());
        if (aFormat.hasProperty(QTextFormat::BackgroundBrush))
            WriteColor(QStringLiteral("bg"), aFormat.background());
        if (aFormat.isAnchor() && !aFormat.anchorHref().isEmpty())
            FW.writeAttribute(QStringLiteral("href"), CleanText(aFormat.anchorHref()));
        if (aFormat.hasProperty(QTextFormat::AnchorName)) {
            QStringList names;
            // The attribute separates names by spaces, so a space within a name has to go: " my
            // mark " is trimmed and collapsed to "my mark", then written as "my_mark". Names with
            // nothing left are dropped, as they would leave a gap in the list.
            for (const QString& n : aFormat.anchorNames()) {
                const QString clean = CleanText(n).simplified().replace(QLatin1Char(' '), QLatin1Char('_'));
                if (!clean.isEmpty())
                    names.append(clean);
            }
            if (!names.isEmpty())
                FW.writeAttribute(QStringLiteral("bm"), names.join(QLatin1Char(' ')));
        }
    }

    // The size a relative one (HTML's and Markdown's headings: a step of
    // Qt's HTML sizes, 0 the document's own) stands for as Qt shows it: a
    // factor of the document's default font. The stored form keeps points.
    double AdjustedPointSize(const QTextCharFormat& aFormat) const
    {
        static constexpr double kFactors[] = { 0.7, 0.8, 1.0, 1.2, 1.5, 2.0, 2.4 };
        // Shifts the steps -2 to 4 onto the indexes 0 to 6 and holds others at the ends. With a
        // default font of 10 points, step 2 gives index 4, factor 1.5 and so 15 points; step 0
        // gives the 10 points themselves.
        const int step = std::clamp(aFormat.intProperty(QTextFormat::FontSizeAdjustment) + 2, 0, 6);
        const QFont font = FDoc->defaultFont();
        // A font set in pixels reports a point size of -1; its pixels are converted at 96 per
        // inch, so 16 pixels make 12 points.
        const double base = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
        return base * kFactors[step];
    }

    // Keeps the colour of a brush with its alpha, such as "#ffff0000" for opaque red; a pattern is
    // not stored. A brush of style NoBrush writes no attribute, even though the property is set.
    void WriteColor(const QString& aName, const QBrush& aBrush)
    {
        if (aBrush.style() != Qt::NoBrush)
            FW.writeAttribute(aName, aBrush.color().name(QColor::HexArgb));
    }

    // The document, the sheet and the stream are borrowed and must outlive the writer. FSheet may
    // be null, which costs only the style names.
    const QTextDocument* FDoc;
    const ImmDocStyleSheet* FSheet;
    QXmlStreamWriter& FW;
    int FNoteDepth;
    // Keyed by the list object itself, so two lists of equal format stay two lists. The pointers
    // hold because the document does not change while it is written.
    QHash<QTextList*, int> FLists;
    QHash<QString, QString> FPictures; // resource name in the document -> name written
};

} // namespace

// A null document gives an empty array, which is not a stored document. An empty document still
// gives the root element with its content.
QByteArray TmmDocXml::Write(const QTextDocument* aDoc, const ImmDocStyleSheet* aSheet)
{
    QByteArray out;
    if (!aDoc)
        return out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&buffer);
    // Automatic formatting would put line breaks and indentation between the elements, which the
    // grammar rules out.
    w.setAutoFormatting(false);
    TDocXmlWriter(aDoc, aSheet, w).Run();
    if (out.endsWith('\n'))
        out.chop(1); // the stream writer ends the document with a line break
    return out;
}

namespace {

// Calls aFound with the place of each character a text run would lose
// (CleanText), in document order, over every block of the document (table
// cells among them), until aFound returns false.
template <class F> void ScanUnstorable(const QTextDocument* aDoc, F&& aFound)
{
    // Stepping from block to block reaches the text in tables too, without a walk over frames.
    for (QTextBlock b = aDoc->begin(); b.isValid(); b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const QTextCharFormat cf = frag.charFormat();
            // The object character is legitimate in these fragments, as it stands for a picture,
            // note or field. The text inside a note's body is not looked at.
            if (cf.isImageFormat() || TmmDocXml::IsNote(cf) || TmmDocXml::IsField(cf))
                continue;
            const QString text = frag.text();
            // Comparing lengths settles the usual case with one call per run; only a run that
            // would lose something is searched character by character.
            if (CleanText(text).size() == text.size())
                continue;
            for (qsizetype i = 0; i < text.size(); ++i) {
                // A surrogate pair is one valid character, but either half tested alone would
                // count as unstorable. Both halves are therefore stepped over together: a pair at
                // 4 and 5 goes on at 6.
                if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                    ++i;
                    continue;
                }
                // The place is a position in the document: index 3 in a fragment that starts at 10
                // is reported as 13.
                if (CleanText(QString(text.at(i))).isEmpty() && !aFound(frag.position() + int(i)))
                    return;
            }
        }
    }
}

} // namespace

// The callback returns false at the first find, which ends the scan, so the rest of a long
// document is not read. A null document holds none.
bool TmmDocXml::HasUnstorable(const QTextDocument* aDoc)
{
    bool found = false;
    if (aDoc)
        ScanUnstorable(aDoc, [&found](int) {
            found = true;
            return false;
        });
    return found;
}

// Collects all places first and edits afterwards, because removing text during the scan would
// invalidate its block and fragment iterators.
int TmmDocXml::RemoveUnstorable(QTextDocument* aDoc)
{
    if (!aDoc)
        return 0;
    QList<int> places;
    ScanUnstorable(aDoc, [&places](int aPlace) {
        places.append(aPlace);
        return true;
    });
    // Returning before the edit block leaves a document with nothing to remove entirely untouched.
    if (places.isEmpty())
        return 0;
    QTextCursor c(aDoc);
    c.beginEditBlock();
    // Goes from the last place to the first, so that a removal does not move the places still to
    // come. With 3 and 7, removing 3 first would shift the other character to 6.
    for (qsizetype i = places.size() - 1; i >= 0; --i) {
        c.setPosition(places.at(i));
        c.setPosition(places.at(i) + 1, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    c.endEditBlock();
    return int(places.size());
}
