// Reader of the stored document form (grammar and limits in mmDocXmlU.h).

#include "common/MyUtilsLang.h"
#include "platform/mtMemoryRoomU.h"
#include "platform/mtPictureReaderU.h"
#include "storage/docxml/mmDocXmlPriv.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <QXmlStreamReader>
#include <limits>
#include <utility>

namespace {

using namespace MmDocXmlPriv;

QString Text(const char* aKey, const char* aDefault)
{
    const QString s = GetLangStr(QLatin1String(aKey));
    return s.isEmpty() ? QString::fromUtf8(aDefault) : s;
}

// Counts over a whole stored document, notes included.
struct TDocXmlCounts {
    int Notes = 0;
    int Fields = 0;
    int Pictures = 0;
};

class TDocXmlReader {
public:
    // aNoteDepth: 0 for the document, 1 for the text of a note in it.
    TDocXmlReader(QXmlStreamReader& aX, const QByteArray& aXml, QTextDocument* aDoc,
        const ImmDocStyleSheet* aSheet, TDocXmlCounts& aCounts, int aNoteDepth = 0)
        : FX(aX)
        , FData(aXml)
        , FDoc(aDoc)
        , FSheet(aSheet)
        , FCur(aDoc)
        , FCounts(aCounts)
        , FNoteDepth(aNoteDepth)
    {
    }

    // The root element; false (with aResult's error) when there is none.
    bool Start(TmmDocXmlReadResult& aResult)
    {
        if (!FX.readNextStartElement() || FX.name() != u"rvxml") {
            // Bytes that are no XML at all, or XML of another kind, are another
            // program's document; an XML start that breaks off is a damaged one.
            const bool started = FX.hasError() && FData.contains("<rvxml");
            aResult.Error = started
                ? Damaged()
                : Text("sDocXmlNotADocument", "The document is not in this program's document format.");
            return false;
        }
        FFresh = true;
        return true;
    }

    // One block of the top level (a paragraph, a table, a list definition...),
    // or the rest of a paragraph cut into pieces up to the step's end.
    enum class TStep { Read, End, Failed };
    TStep TopBlock()
    {
        if (!FPaused)
            return Block(0);
        FPaused = false;
        return Runs() ? TStep::Read : TStep::Failed;
    }

    // Pieces of a long paragraph (TmmDocXmlReader::SetDisplayPieces).
    void SetPieces(int aMaxCharacters, int aMaxRuns)
    {
        FMaxPieceChars = std::max(0, aMaxCharacters);
        FMaxPieceRuns = std::max(0, aMaxRuns);
    }
    bool Cut() const { return FCut; }
    // Where the current step ends: a paragraph cut into pieces stops at the
    // end of a piece once the document holds this many characters.
    void SetStepEnd(int aCharacters) { FStepEnd = aCharacters; }

    // The result once TopBlock gave End or Failed.
    TmmDocXmlReadResult Finish(TStep aLast)
    {
        TmmDocXmlReadResult result;
        if (aLast == TStep::Failed || FX.hasError()) {
            result.Error = FError.isEmpty() ? Damaged() : FError;
            return result;
        }
        result.Ok = true;
        return result;
    }

private:
    QString Damaged() const
    {
        return Text("sDocXmlDamaged", "The document is damaged and cannot be read completely.")
            + QStringLiteral(" (") + FX.errorString() + QStringLiteral(", ")
            + QString::number(FX.lineNumber()) + QLatin1Char(':') + QString::number(FX.columnNumber())
            + QLatin1Char(')');
    }

    bool Fail(const QString& aDetail)
    {
        if (!FX.hasError())
            FX.raiseError(aDetail);
        return false;
    }

    // Reads block elements up to the end of the element that holds them.
    bool Blocks(int aDepth)
    {
        for (;;) {
            switch (Block(aDepth)) {
            case TStep::Read:
                continue;
            case TStep::End:
                return true;
            case TStep::Failed:
                return false;
            }
        }
    }

    // The next block element; End at the end of the element that holds it.
    TStep Block(int aDepth)
    {
        if (!FX.readNextStartElement())
            return FX.hasError() ? TStep::Failed : TStep::End;
        const QStringView name = FX.name();
        bool ok = true;
        if (name == u"p")
            ok = Para(aDepth);
        else if (name == u"table")
            ok = Table(aDepth);
        else if (name == u"list")
            ok = ListDef();
        else if (name == u"background" && aDepth == 0 && FNoteDepth == 0)
            ok = Background();
        else
            FX.skipCurrentElement(); // written by a later version
        return ok ? TStep::Read : TStep::Failed;
    }

    bool Background()
    {
        const QXmlStreamAttributes a = FX.attributes();
        QTextFrameFormat ff = FDoc->rootFrame()->frameFormat();
        QColor color;
        if (a.hasAttribute(QLatin1String("color")) && ParseColor(a.value(QLatin1String("color")), color))
            ff.setBackground(color);
        const QStringView style = a.value(QLatin1String("style"));
        ff.setProperty(TmmDocXml::kBackgroundStyleProperty,
            style == u"center"        ? int(dbsCenter)
                : style == u"stretch" ? int(dbsStretch)
                                      : int(dbsTile));
        const QString data = FX.readElementText(QXmlStreamReader::SkipChildElements);
        if (FX.hasError())
            return false;
        const QImage image = Decode(data);
        if (!image.isNull())
            ff.setProperty(TmmDocXml::kBackgroundPictureProperty, image);
        FDoc->rootFrame()->setFrameFormat(ff);
        return true;
    }

    bool ListDef()
    {
        const QXmlStreamAttributes a = FX.attributes();
        if (FListDefs.size() >= TmmDocXml::kMaxLists)
            return Fail(QStringLiteral("too many lists"));
        QTextListFormat lf;
        lf.setStyle(ParseListStyle(a.value(QLatin1String("style"))));
        lf.setIndent(ParseInt(a.value(QLatin1String("indent")), 0, 64, 1));
        if (a.hasAttribute(QLatin1String("prefix")))
            lf.setNumberPrefix(CleanText(a.value(QLatin1String("prefix")).toString()));
        if (a.hasAttribute(QLatin1String("suffix")))
            lf.setNumberSuffix(CleanText(a.value(QLatin1String("suffix")).toString()));
        FListDefs.insert(a.value(QLatin1String("id")).toString(), lf);
        FX.skipCurrentElement();
        return true;
    }

    bool Para(int aDepth)
    {
        const QXmlStreamAttributes a = FX.attributes();
        QTextBlockFormat bf;
        if (a.hasAttribute(QLatin1String("ps"))) {
            const int no = ParseInt(a.value(QLatin1String("ps")), 0, 1 << 20, 0);
            QString unused;
            if (FSheet)
                FSheet->ParaStyle(no, bf, unused);
            bf.setProperty(TmmDocXml::kParaStyleNoProperty, no);
        }
        if (a.hasAttribute(QLatin1String("align"))) {
            bf.setAlignment(ParseAlign(a.value(QLatin1String("align"))));
            if (a.value(QLatin1String("align")) == u"d")
                bf.setProperty(TmmDocXml::kDistributeProperty, true);
        }
        if (a.hasAttribute(QLatin1String("wrap")))
            bf.setNonBreakableLines(a.value(QLatin1String("wrap")) == u"0");
        if (a.hasAttribute(QLatin1String("clear"))) {
            const QStringView clear = a.value(QLatin1String("clear"));
            bf.setProperty(TmmDocXml::kClearProperty,
                clear == u"l"       ? int(dclLeft)
                    : clear == u"r" ? int(dclRight)
                                    : int(dclBoth));
        }
        ParaBorder(a, bf);
        if (a.hasAttribute(QLatin1String("heading")))
            bf.setHeadingLevel(ParseInt(a.value(QLatin1String("heading")), 0, 6, 0));
        if (a.hasAttribute(QLatin1String("indent")))
            bf.setIndent(ParseInt(a.value(QLatin1String("indent")), 0, 64, 0));
        if (a.hasAttribute(QLatin1String("lm")))
            bf.setLeftMargin(ParseNum(a.value(QLatin1String("lm")), 1e5, 0));
        if (a.hasAttribute(QLatin1String("rm")))
            bf.setRightMargin(ParseNum(a.value(QLatin1String("rm")), 1e5, 0));
        if (a.hasAttribute(QLatin1String("tm")))
            bf.setTopMargin(ParseNum(a.value(QLatin1String("tm")), 1e5, 0));
        if (a.hasAttribute(QLatin1String("bm")))
            bf.setBottomMargin(ParseNum(a.value(QLatin1String("bm")), 1e5, 0));
        if (a.hasAttribute(QLatin1String("ti")))
            bf.setTextIndent(ParseNum(a.value(QLatin1String("ti")), 1e5, 0));
        if (a.hasAttribute(QLatin1String("lh"))) {
            const int type = ParseInt(a.value(QLatin1String("lht")), 0, 4, 0);
            bf.setLineHeight(ParseNum(a.value(QLatin1String("lh")), 1e5, 100), type);
        }
        QColor color;
        if (a.hasAttribute(QLatin1String("bg")) && ParseColor(a.value(QLatin1String("bg")), color))
            bf.setBackground(color);
        if (a.hasAttribute(QLatin1String("pb")))
            bf.setPageBreakPolicy(
                QTextFormat::PageBreakFlags(ParseInt(a.value(QLatin1String("pb")), 0, 3, 0)));
        if (ParseInt(a.value(QLatin1String("hr")), 0, 1, 0) == 1)
            bf.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                QTextLength(QTextLength::PercentageLength, 100));

        // A piece after the first goes on from its paragraph: no new item
        // of a list, no page break.
        FPieceFormat = bf;
        FPieceFormat.clearProperty(QTextFormat::PageBreakPolicy);
        FPieceChars = 0;
        FPieceRuns = 0;
        FCanPause = aDepth == 0 && FNoteDepth == 0;
        if (FFresh) {
            // Only the block format: the character format of a cell's first
            // paragraph is the cell's own format (spans, background).
            FCur.setBlockFormat(bf);
            FFresh = false;
        } else {
            FCur.insertBlock(bf, QTextCharFormat());
        }
        if (a.hasAttribute(QLatin1String("list"))) {
            const QString id = a.value(QLatin1String("list")).toString();
            if (QTextList* list = FLists.value(id)) {
                list->add(FCur.block());
            } else {
                auto def = FListDefs.constFind(id);
                if (def != FListDefs.constEnd())
                    FLists.insert(id, FCur.createList(*def));
            }
        }
        return Runs();
    }

    // The runs of the paragraph being read, to its end; false when reading
    // failed. A paragraph cut into pieces may stop at the end of a piece
    // (FPaused), the text not yet in waiting in FPending.
    bool Runs()
    {
        if (!FPending.isEmpty() && !PutText(std::exchange(FPending, QString()), FPendingFormat))
            return true;
        while (FX.readNextStartElement()) {
            const QStringView name = FX.name();
            if (name == u"t") {
                const QTextCharFormat cf = CharFormat(FX.attributes());
                const QString text = FX.readElementText(QXmlStreamReader::SkipChildElements);
                if (FX.hasError())
                    return false;
                const QString clean = CleanText(text);
                if (!clean.isEmpty() && !PutText(clean, cf))
                    return true;
                continue;
            }
            if (name != u"img" && name != u"note" && name != u"field") {
                FX.skipCurrentElement();
                continue;
            }
            // An object: one character, one run.
            if (PieceFull())
                NextPiece();
            if (!(name == u"img" ? Image() : name == u"note" ? Note() : Field()))
                return false;
            ++FPieceChars;
            ++FPieceRuns;
        }
        return !FX.hasError();
    }

    bool PieceFull() const
    {
        return (FMaxPieceChars > 0 && FPieceChars >= FMaxPieceChars)
            || (FMaxPieceRuns > 0 && FPieceRuns >= FMaxPieceRuns);
    }

    void NextPiece()
    {
        FCur.insertBlock(FPieceFormat, QTextCharFormat());
        FPieceChars = 0;
        FPieceRuns = 0;
        FCut = true;
    }

    // aText into the paragraph; cut where a piece is full. False when the
    // step ended at the end of a piece, the rest of aText in FPending.
    bool PutText(const QString& aText, const QTextCharFormat& aFormat)
    {
        qsizetype at = 0;
        while (at < aText.size()) {
            if (PieceFull()) {
                if (FCanPause && FDoc->characterCount() >= FStepEnd) {
                    FPending = aText.mid(at);
                    FPendingFormat = aFormat;
                    FPaused = true;
                    return false;
                }
                NextPiece();
            }
            qsizetype n = aText.size() - at;
            if (FMaxPieceChars > 0 && n > FMaxPieceChars - FPieceChars) {
                n = FMaxPieceChars - FPieceChars;
                // A character of two code units stays whole.
                if (aText.at(at + n - 1).isHighSurrogate())
                    --n;
                if (n == 0) {
                    FPieceChars = FMaxPieceChars;
                    continue;
                }
            }
            FCur.insertText(aText.mid(at, n), aFormat);
            FPieceChars += n;
            ++FPieceRuns;
            at += n;
        }
        return true;
    }

    void ParaBorder(const QXmlStreamAttributes& a, QTextBlockFormat& bf) const
    {
        bool ok = false;
        const double width = ParseNum(a.value(QLatin1String("bd")), 100, 0, &ok);
        if (!ok || width <= 0)
            return;
        bf.setProperty(TmmDocXml::kBorderWidthProperty, width);
        QColor color(Qt::black);
        if (a.hasAttribute(QLatin1String("bdc")))
            ParseColor(a.value(QLatin1String("bdc")), color);
        bf.setProperty(TmmDocXml::kBorderColorProperty, color.isValid() ? color : QColor(Qt::black));
        bf.setProperty(TmmDocXml::kBorderStyleProperty,
            ParseInt(a.value(QLatin1String("bds")), Qt::SolidLine, Qt::DashDotDotLine, Qt::SolidLine));
        bf.setProperty(TmmDocXml::kBorderPaddingProperty, ParseNum(a.value(QLatin1String("bdp")), 1000, 0));
        int sides = 0;
        const QStringView text = a.value(QLatin1String("bdsides"));
        for (const QChar c : text)
            sides |= c == u'l' ? dsLeft : c == u't' ? dsTop : c == u'r' ? dsRight : c == u'b' ? dsBottom : 0;
        bf.setProperty(
            TmmDocXml::kBorderSidesProperty, a.hasAttribute(QLatin1String("bdsides")) ? sides : int(dsAll));
    }

    bool Note()
    {
        const QXmlStreamAttributes a = FX.attributes();
        if (FNoteDepth > 0) {
            FX.skipCurrentElement(); // a note inside a note's text: left out
            return !FX.hasError();
        }
        if (++FCounts.Notes > TmmDocXml::kMaxNotes)
            return Fail(QStringLiteral("too many notes"));
        const QTextCharFormat base = CharFormat(a);
        const TmmDocNoteKind kind = a.value(QLatin1String("kind")) == u"e" ? dnkEndnote : dnkFootnote;
        QTextDocument body;
        TDocXmlReader inner(FX, FData, &body, FSheet, FCounts, FNoteDepth + 1);
        if (!inner.Blocks(0)) {
            FError = inner.FError;
            return false;
        }
        FCur.insertText(QString(QChar::ObjectReplacementCharacter),
            TmmDocXml::NoteFormat(kind, TmmDocXml::Write(&body, FSheet), base));
        return true;
    }

    bool Field()
    {
        const QXmlStreamAttributes a = FX.attributes();
        if (++FCounts.Fields > TmmDocXml::kMaxFields)
            return Fail(QStringLiteral("too many fields"));
        const QStringView kindText = a.value(QLatin1String("kind"));
        const TmmDocFieldKind kind = kindText == u"pages" ? dfkPageCount
            : kindText == u"seq"                          ? dfkSequence
                                                          : dfkPageNumber;
        const QString format = a.value(QLatin1String("fmt")).toString();
        const QString name = CleanText(a.value(QLatin1String("name")).toString()).left(64);
        const QTextCharFormat f = TmmDocXml::FieldFormat(kind, name,
            QStringList({ QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("i"),
                            QStringLiteral("I") })
                    .contains(format)
                ? format
                : QString(),
            CharFormat(a));
        FX.skipCurrentElement();
        if (FX.hasError())
            return false;
        FCur.insertText(QString(QChar::ObjectReplacementCharacter), f);
        return true;
    }

    QTextCharFormat CharFormat(const QXmlStreamAttributes& a) const
    {
        QTextCharFormat cf;
        if (a.hasAttribute(QLatin1String("s"))) {
            const int no = ParseInt(a.value(QLatin1String("s")), 0, 1 << 20, 0);
            QString unused;
            if (FSheet)
                FSheet->TextStyle(no, cf, unused);
            cf.setProperty(TmmDocXml::kTextStyleNoProperty, no);
        }
        if (a.hasAttribute(QLatin1String("font")))
            cf.setFontFamilies(QStringList { CleanText(a.value(QLatin1String("font")).toString()) });
        bool ok = false;
        if (a.hasAttribute(QLatin1String("size"))) {
            const double size = ParseNum(a.value(QLatin1String("size")), 1638, 0, &ok);
            if (ok && size > 0)
                cf.setFontPointSize(size);
        }
        if (a.hasAttribute(QLatin1String("w")))
            cf.setFontWeight(ParseInt(a.value(QLatin1String("w")), 1, 1000, QFont::Normal));
        if (a.hasAttribute(QLatin1String("i")))
            cf.setFontItalic(a.value(QLatin1String("i")) == u"1");
        if (a.hasAttribute(QLatin1String("u")))
            cf.setUnderlineStyle(
                QTextCharFormat::UnderlineStyle(ParseInt(a.value(QLatin1String("u")), 0, 7, 0)));
        if (a.hasAttribute(QLatin1String("so")))
            cf.setFontStrikeOut(a.value(QLatin1String("so")) == u"1");
        if (a.hasAttribute(QLatin1String("ov")))
            cf.setFontOverline(a.value(QLatin1String("ov")) == u"1");
        if (a.hasAttribute(QLatin1String("caps")))
            cf.setFontCapitalization(
                QFont::Capitalization(ParseInt(a.value(QLatin1String("caps")), 0, 4, 0)));
        if (a.hasAttribute(QLatin1String("va")))
            cf.setVerticalAlignment(ParseVAlign(a.value(QLatin1String("va"))));
        QColor color;
        if (a.hasAttribute(QLatin1String("fg")) && ParseColor(a.value(QLatin1String("fg")), color))
            cf.setForeground(color);
        if (a.hasAttribute(QLatin1String("bg")) && ParseColor(a.value(QLatin1String("bg")), color))
            cf.setBackground(color);
        if (a.hasAttribute(QLatin1String("href"))) {
            const QString href = CleanText(a.value(QLatin1String("href")).toString());
            if (!href.isEmpty()) {
                cf.setAnchor(true);
                cf.setAnchorHref(href);
            }
        }
        if (a.hasAttribute(QLatin1String("bm"))) {
            QStringList names;
            for (QStringView n : a.value(QLatin1String("bm")).split(u' ', Qt::SkipEmptyParts))
                if (names.size() < 64)
                    names.append(CleanText(n.toString()).left(64));
            if (!names.isEmpty())
                cf.setAnchorNames(names);
        }
        return cf;
    }

    bool Image()
    {
        const QXmlStreamAttributes a = FX.attributes();
        QTextImageFormat f;
        f.merge(CharFormat(a));
        const QString stored = a.value(QLatin1String("name")).toString();
        const QString data = FX.readElementText(QXmlStreamReader::SkipChildElements);
        if (FX.hasError())
            return false;
        QString name = FPictureNames.value(stored);
        if (name.isEmpty()) {
            if (++FCounts.Pictures > TmmDocXml::kMaxPictures)
                return Fail(QStringLiteral("too many pictures"));
            // Our own name: a name from the input never reaches a file or URL lookup.
            name = QStringLiteral("docxml:") + QString::number(++FPictureCount);
            FPictureNames.insert(stored, name);
            const QImage image = Decode(data);
            if (!image.isNull())
                FDoc->addResource(QTextDocument::ImageResource, QUrl(name), image);
        }
        f.setName(name);
        bool ok = false;
        const double w = ParseNum(a.value(QLatin1String("iw")), TmmDocXml::kMaxPictureSide, 0, &ok);
        if (ok && w > 0)
            f.setWidth(w);
        const double h = ParseNum(a.value(QLatin1String("ih")), TmmDocXml::kMaxPictureSide, 0, &ok);
        if (ok && h > 0)
            f.setHeight(h);
        const QStringView pos = a.value(QLatin1String("pos"));
        if (pos == u"l" || pos == u"r")
            FCur.insertImage(f, pos == u"l" ? QTextFrameFormat::FloatLeft : QTextFrameFormat::FloatRight);
        else
            FCur.insertImage(f);
        return true;
    }

    // A picture of the document: read within the stored form's bounds
    // before any decoder allocates for it.
    static QImage Decode(const QString& aBase64)
    {
        if (aBase64.isEmpty())
            return {};
        return TmtPictureReader::Read(QByteArray::fromBase64(aBase64.toLatin1()), TmmDocXml::kMaxPictureSide,
            TmmDocXml::kMaxPicturePixels);
    }

    bool Table(int aDepth)
    {
        if (aDepth >= TmmDocXml::kMaxTableDepth)
            return Fail(QStringLiteral("tables nested too deeply"));
        const QXmlStreamAttributes a = FX.attributes();
        bool okRows = false;
        bool okCols = false;
        const int rows = ParseInt(a.value(QLatin1String("rows")), 1, TmmDocXml::kMaxTableRows, 1, &okRows);
        const int cols = ParseInt(a.value(QLatin1String("cols")), 1, TmmDocXml::kMaxTableColumns, 1, &okCols);
        if (!okRows || !okCols || rows * cols > TmmDocXml::kMaxTableCells)
            return Fail(QStringLiteral("bad table size"));
        QTextTableFormat tf;
        if (a.hasAttribute(QLatin1String("border")))
            tf.setBorder(ParseNum(a.value(QLatin1String("border")), 1000, 0));
        if (a.hasAttribute(QLatin1String("pad")))
            tf.setCellPadding(ParseNum(a.value(QLatin1String("pad")), 1000, 0));
        if (a.hasAttribute(QLatin1String("sp")))
            tf.setCellSpacing(ParseNum(a.value(QLatin1String("sp")), 1000, 0));
        if (a.hasAttribute(QLatin1String("width")))
            tf.setWidth(ParseLength(a.value(QLatin1String("width"))));
        if (a.hasAttribute(QLatin1String("colw"))) {
            QList<QTextLength> widths;
            for (QStringView part : a.value(QLatin1String("colw")).split(u',')) {
                if (widths.size() >= cols)
                    break;
                widths.append(ParseLength(part));
            }
            tf.setColumnWidthConstraints(widths);
        }
        QColor color;
        if (a.hasAttribute(QLatin1String("bg")) && ParseColor(a.value(QLatin1String("bg")), color))
            tf.setBackground(color);
        if (a.hasAttribute(QLatin1String("align")))
            tf.setAlignment(ParseAlign(a.value(QLatin1String("align"))));
        if (a.hasAttribute(QLatin1String("bdc")) && ParseColor(a.value(QLatin1String("bdc")), color))
            tf.setBorderBrush(color);
        if (a.hasAttribute(QLatin1String("collapse")))
            tf.setBorderCollapse(a.value(QLatin1String("collapse")) == u"1");
        // Shared lines are drawn solid (Qt's shaded default suits separate borders only).
        if (tf.borderCollapse())
            tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);

        // The table goes after the paragraph read last (or into the empty one
        // the cursor stands in, which Qt keeps in front of it).
        QTextTable* table = FCur.insertTable(rows, cols, tf);
        while (FX.readNextStartElement()) {
            if (FX.name() != u"cell") {
                FX.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes ca = FX.attributes();
            bool okR = false;
            bool okC = false;
            const int r = ParseInt(ca.value(QLatin1String("r")), 0, rows - 1, 0, &okR);
            const int c = ParseInt(ca.value(QLatin1String("c")), 0, cols - 1, 0, &okC);
            if (!okR || !okC)
                return Fail(QStringLiteral("cell outside its table"));
            const int rs = ParseInt(ca.value(QLatin1String("rs")), 1, rows - r, 1);
            const int cs = ParseInt(ca.value(QLatin1String("cs")), 1, cols - c, 1);
            const bool hasBg
                = ca.hasAttribute(QLatin1String("bg")) && ParseColor(ca.value(QLatin1String("bg")), color);
            {
                // Before merging: a cell's format carries its spans.
                QTextTableCell plain = table->cellAt(r, c);
                QTextTableCellFormat cellFormat = plain.format().toTableCellFormat();
                const QTextTableCellFormat was = cellFormat;
                if (hasBg)
                    cellFormat.setBackground(color);
                if (ca.hasAttribute(QLatin1String("va")))
                    cellFormat.setVerticalAlignment(ParseVAlign(ca.value(QLatin1String("va"))));
                CellAttrs(ca, tf.borderCollapse() ? tf.border() : -1, cellFormat);
                if (cellFormat != was)
                    plain.setFormat(cellFormat);
            }
            if (rs > 1 || cs > 1)
                table->mergeCells(r, c, rs, cs);
            const QTextTableCell cell = table->cellAt(r, c);
            FCur = cell.lastCursorPosition();
            FFresh = cell.firstPosition() == cell.lastPosition();
            if (!Blocks(aDepth + 1))
                return false;
        }
        if (FX.hasError())
            return false;
        // On after the table, in the empty paragraph Qt keeps behind it.
        FCur.setPosition(table->lastPosition() + 1);
        FFresh = true;
        return true;
    }

    // aBorder: the table's border width; -1 for separate borders, where a
    // cell's box has the table's border and a side of it only shows or not
    // (width 0: not; a style of the cell's own would move its text).
    static void CellAttrs(const QXmlStreamAttributes& ca, double aBorder, QTextTableCellFormat& aFormat)
    {
        bool ok = false;
        const int rot = ParseInt(ca.value(QLatin1String("rot")), 0, 270, 0, &ok);
        if (ok && (rot == 90 || rot == 180 || rot == 270))
            aFormat.setProperty(TmmDocXml::kCellRotationProperty, rot);
        if (ca.value(QLatin1String("vf")) == u"1")
            aFormat.setProperty(TmmDocXml::kCellVerticalProperty, true);
        if (ca.value(QLatin1String("rl")) == u"1")
            aFormat.setProperty(TmmDocXml::kCellReverseProperty, true);
        // A side of width 0 is no line at all: its style is none (in the
        // table's collapsed borders a side of width 0 still shows), and it
        // keeps the table's width, so no text moves for a line not drawn.
        for (const TCellBorderSide& side : kCellBorderSides) {
            const double w = ParseNum(ca.value(QLatin1String(side.Name)), 100, -1, &ok);
            if (!ok || w < 0)
                continue;
            if (aBorder < 0) {
                if (w == 0)
                    aFormat.setProperty(side.Width, 0.0);
                continue;
            }
            aFormat.setProperty(side.Width, w > 0 ? w : aBorder);
            aFormat.setProperty(
                side.Style, w > 0 ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None);
        }
    }

    QXmlStreamReader& FX;
    const QByteArray& FData;
    QTextDocument* FDoc;
    const ImmDocStyleSheet* FSheet;
    QTextCursor FCur;
    TDocXmlCounts& FCounts;
    int FNoteDepth;
    // The cursor's paragraph is empty and unused: the next paragraph read goes into it.
    bool FFresh = true;
    QString FError;
    QHash<QString, QTextListFormat> FListDefs;
    QHash<QString, QTextList*> FLists;
    QHash<QString, QString> FPictureNames; // name in the input -> resource name
    int FPictureCount = 0;
    // Pieces of a long paragraph: the limits (0: none), the paragraph's
    // format for its further pieces, what the current piece holds, whether
    // a paragraph was cut, and where a step stops at the top level.
    int FMaxPieceChars = 0;
    int FMaxPieceRuns = 0;
    QTextBlockFormat FPieceFormat;
    qsizetype FPieceChars = 0;
    int FPieceRuns = 0;
    bool FCut = false;
    bool FCanPause = false;
    int FStepEnd = std::numeric_limits<int>::max();
    bool FPaused = false;
    QString FPending;
    QTextCharFormat FPendingFormat;
};

} // namespace

struct TmmDocXmlReader::TPriv {
    TPriv(const QByteArray& aXml, QTextDocument* aDoc, const ImmDocStyleSheet* aSheet)
        : Xml(aXml)
        , Buffer(&Xml)
        , X(OpenBuffer())
        , Reader(X, Xml, aDoc, aSheet, Counts)
    {
    }
    // The bytes are read through a device: the stream reader then decodes
    // them as it goes (given the whole array, it would make text of all of
    // it at the first step, a long wait for a long document).
    QIODevice* OpenBuffer()
    {
        Buffer.open(QIODevice::ReadOnly);
        return &Buffer;
    }
    QByteArray Xml;
    QBuffer Buffer;
    QXmlStreamReader X;
    TDocXmlCounts Counts;
    TDocXmlReader Reader;
};

TmmDocXmlReader::TmmDocXmlReader(const QByteArray& aXml, QTextDocument* aDoc, const ImmDocStyleSheet* aSheet)
    : FDoc(aDoc)
{
    if (!aDoc) {
        FDone = true;
        return;
    }
    aDoc->clear();
    FPriv = std::make_unique<TPriv>(aXml, aDoc, aSheet);
    if (!FPriv->Reader.Start(FResult))
        FDone = true;
}

TmmDocXmlReader::~TmmDocXmlReader() = default;

void TmmDocXmlReader::SetDisplayPieces(int aMaxCharacters, int aMaxRuns)
{
    if (FPriv)
        FPriv->Reader.SetPieces(aMaxCharacters, aMaxRuns);
}

bool TmmDocXmlReader::CutParagraphs() const { return FPriv && FPriv->Reader.Cut(); }

bool TmmDocXmlReader::ReadOn(int aCharacters)
{
    if (FDone)
        return true;
    // A step stops cleanly (std::bad_alloc) while there is room to say so:
    // Qt lays the document out without checking its allocations.
    MtEnsureMemoryRoom(kMtDocumentStepRoom);
    // One edit: the document tells its watchers and its layout once. It is
    // closed however the step ends: an edit left open would keep the
    // document from telling any later change.
    struct TEdit {
        QTextCursor Cursor;
        explicit TEdit(QTextDocument* aDoc)
            : Cursor(aDoc)
        {
            Cursor.beginEditBlock();
        }
        ~TEdit() { Cursor.endEditBlock(); }
        TEdit(const TEdit&) = delete;
        TEdit& operator=(const TEdit&) = delete;
    } edit(FDoc);
    const int until
        = aCharacters > 0 ? FDoc->characterCount() + aCharacters : std::numeric_limits<int>::max();
    FPriv->Reader.SetStepEnd(until);
    TDocXmlReader::TStep step = TDocXmlReader::TStep::Read;
    while (step == TDocXmlReader::TStep::Read && FDoc->characterCount() < until)
        step = FPriv->Reader.TopBlock();
    if (step != TDocXmlReader::TStep::Read) {
        FResult = FPriv->Reader.Finish(step);
        FDone = true;
    }
    return FDone;
}

TmmDocXmlReadResult TmmDocXml::Read(
    const QByteArray& aXml, QTextDocument* aDoc, const ImmDocStyleSheet* aSheet)
{
    TmmDocXmlReader reader(aXml, aDoc, aSheet);
    reader.ReadOn(0);
    return reader.Result();
}

bool TmmDocXml::LooksLikeDocXml(const QByteArray& aData)
{
    QXmlStreamReader x(aData.left(4096));
    return x.readNextStartElement() && x.name() == u"rvxml";
}
