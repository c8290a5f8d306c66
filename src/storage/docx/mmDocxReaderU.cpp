// Reader of Word documents: the archive, its relationships, styles and
// numbering, and the body (grammar notes in mmDocxReaderU.h).

#include "storage/docx/mmDocxReaderU.h"

#include "common/MyUtilsLang.h"
#include "kz/KzProgressU.h"
#include "storage/docx/mmDocxXmlU.h"
#include "storage/docxml/mmDocXmlU.h"
#include "storage/mmZipArchiveU.h"

#include <QBuffer>
#include <QColor>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QLocale>
#include <cstring>
#include <optional>

using namespace MmDocxXml;

namespace {

// A size for a sentence: "2.0 GiB", "256 MiB".
QString SizeText(qint64 aBytes)
{
    if (aBytes >= (1LL << 30))
        return QString::number(double(aBytes) / double(1LL << 30), 'f', 1) + QStringLiteral(" GiB");
    return QString::number((aBytes + (1LL << 20) - 1) >> 20) + QStringLiteral(" MiB");
}

QString FileTooLargeText(const QString& aName, qint64 aSize)
{
    return GetLangStrFmt(QStringLiteral("lngDocxFileTooLarge"),
        { aName, SizeText(aSize), SizeText(TmmDocxLimits::MaxFileSize) });
}

// Twentieths of a point to pixels at 96 per inch.
double TwipsToPx(double aTwips) { return aTwips / 15.0; }

// A relationship of a part: its type (the last segment of the type name, so
// that both namespace forms compare alike) and its target part in the archive.
struct TRel {
    QString Type;
    QString Target;
    bool External = false;
};

// The part aTarget names relative to the folder of aSource ("word/document.xml").
QString ResolvePart(const QString& aSource, const QString& aTarget)
{
    QStringList parts;
    QString target = aTarget;
    if (!target.startsWith(u'/')) {
        const qsizetype slash = aSource.lastIndexOf(u'/');
        if (slash > 0)
            parts = aSource.left(slash).split(u'/', Qt::SkipEmptyParts);
    }
    for (const QString& seg : target.split(u'/', Qt::SkipEmptyParts)) {
        if (seg == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (seg != u".") {
            parts.append(seg);
        }
    }
    return parts.join(u'/');
}

// Paragraph properties, each as far as it is set.
struct TParaProps {
    std::optional<int> OutlineLevel; // 1..10
    std::optional<Qt::Alignment> Align;
    std::optional<double> Left, Right, FirstLine; // pixels
    std::optional<int> NumId, Ilvl;

    void MergeFrom(const TParaProps& o)
    {
        if (o.OutlineLevel)
            OutlineLevel = o.OutlineLevel;
        if (o.Align)
            Align = o.Align;
        if (o.Left)
            Left = o.Left;
        if (o.Right)
            Right = o.Right;
        if (o.FirstLine)
            FirstLine = o.FirstLine;
        if (o.NumId)
            NumId = o.NumId;
        if (o.Ilvl)
            Ilvl = o.Ilvl;
    }
};

// Hidden text is marked with this property while runs are read.
constexpr int kHiddenProperty = QTextFormat::UserProperty + 0x5301;

struct TStyle {
    QString Id;
    QString Name;
    QString BasedOn;
    bool Paragraph = true; // else a character (or table, numbering) style
    bool IsDefault = false;
    TParaProps Para;
    QTextCharFormat Char;
};

struct TResolved {
    TParaProps Para;
    QTextCharFormat Char;
};

int ToInt(const QString& aText, int aDefault)
{
    bool ok = false;
    const int v = aText.toInt(&ok);
    return ok ? v : aDefault;
}

QColor HighlightColor(const QString& aName)
{
    static const QHash<QString, QColor> colors = {
        { QStringLiteral("yellow"), QColor(255, 255, 0) },
        { QStringLiteral("green"), QColor(0, 255, 0) },
        { QStringLiteral("cyan"), QColor(0, 255, 255) },
        { QStringLiteral("magenta"), QColor(255, 0, 255) },
        { QStringLiteral("blue"), QColor(0, 0, 255) },
        { QStringLiteral("red"), QColor(255, 0, 0) },
        { QStringLiteral("darkBlue"), QColor(0, 0, 128) },
        { QStringLiteral("darkCyan"), QColor(0, 128, 128) },
        { QStringLiteral("darkGreen"), QColor(0, 128, 0) },
        { QStringLiteral("darkMagenta"), QColor(128, 0, 128) },
        { QStringLiteral("darkRed"), QColor(128, 0, 0) },
        { QStringLiteral("darkYellow"), QColor(128, 128, 0) },
        { QStringLiteral("darkGray"), QColor(128, 128, 128) },
        { QStringLiteral("lightGray"), QColor(192, 192, 192) },
        { QStringLiteral("black"), QColor(0, 0, 0) },
        { QStringLiteral("white"), QColor(255, 255, 255) },
    };
    return colors.value(aName);
}

// "RRGGBB" (not "auto") as a colour; invalid otherwise.
QColor HexColor(const QString& aHex)
{
    if (aHex.size() != 6)
        return {};
    bool ok = false;
    const uint v = aHex.toUInt(&ok, 16);
    return ok ? QColor::fromRgb(QRgb(0xFF000000u | v)) : QColor();
}

// Reads the children of a w:rPr element into aFormat.
void ReadRunProps(TReader& x, QTextCharFormat& aFormat, QString* aCharStyle)
{
    x.ForEachChild([&] {
        if (x.Ns() != nsW)
            return false;
        const std::string_view n = x.Local();
        QString v;
        if (n == "rStyle") {
            if (aCharStyle)
                *aCharStyle = x.AttrOr(nsW, "val");
        } else if (n == "b") {
            aFormat.setFontWeight(OnOff(x) ? QFont::Bold : QFont::Normal);
        } else if (n == "i") {
            aFormat.setFontItalic(OnOff(x));
        } else if (n == "u") {
            aFormat.setFontUnderline(x.AttrOr(nsW, "val", QStringLiteral("single")) != u"none");
        } else if (n == "strike" || n == "dstrike") {
            aFormat.setFontStrikeOut(OnOff(x));
        } else if (n == "vertAlign" && x.Attr(nsW, "val", v)) {
            aFormat.setVerticalAlignment(v == u"superscript" ? QTextCharFormat::AlignSuperScript
                    : v == u"subscript"                      ? QTextCharFormat::AlignSubScript
                                                             : QTextCharFormat::AlignNormal);
        } else if (n == "sz" && x.Attr(nsW, "val", v)) {
            const int half = ToInt(v, 0);
            if (half >= 2 && half <= 3276)
                aFormat.setFontPointSize(half / 2.0);
        } else if (n == "rFonts") {
            if ((x.Attr(nsW, "ascii", v) || x.Attr(nsW, "hAnsi", v)) && !v.trimmed().isEmpty())
                aFormat.setFontFamilies(QStringList { v.trimmed().left(128) });
        } else if (n == "color" && x.Attr(nsW, "val", v)) {
            if (const QColor c = HexColor(v); c.isValid())
                aFormat.setForeground(c);
        } else if (n == "highlight" && x.Attr(nsW, "val", v)) {
            if (const QColor c = HighlightColor(v); c.isValid())
                aFormat.setBackground(c);
        } else if (n == "shd" && x.Attr(nsW, "fill", v)) {
            if (const QColor c = HexColor(v); c.isValid())
                aFormat.setBackground(c);
        } else if (n == "caps") {
            aFormat.setFontCapitalization(OnOff(x) ? QFont::AllUppercase : QFont::MixedCase);
        } else if (n == "smallCaps") {
            aFormat.setFontCapitalization(OnOff(x) ? QFont::SmallCaps : QFont::MixedCase);
        } else if (n == "vanish") {
            aFormat.setProperty(kHiddenProperty, OnOff(x));
        }
        return false; // the properties are attributes: the element is skipped
    });
}

// Reads the children of a w:pPr element into aProps.
void ReadParaProps(TReader& x, TParaProps& aProps, QString* aParaStyle)
{
    x.ForEachChild([&] {
        if (x.Ns() != nsW)
            return false;
        const std::string_view n = x.Local();
        QString v;
        if (n == "pStyle") {
            if (aParaStyle)
                *aParaStyle = x.AttrOr(nsW, "val");
        } else if (n == "outlineLvl" && x.Attr(nsW, "val", v)) {
            const int lvl = ToInt(v, 9);
            aProps.OutlineLevel = lvl >= 0 && lvl <= 8 ? lvl + 1 : 10;
        } else if (n == "jc" && x.Attr(nsW, "val", v)) {
            if (v == u"center")
                aProps.Align = Qt::AlignHCenter;
            else if (v == u"right" || v == u"end")
                aProps.Align = Qt::AlignRight;
            else if (v == u"both" || v == u"distribute")
                aProps.Align = Qt::AlignJustify;
            else
                aProps.Align = Qt::AlignLeft;
        } else if (n == "ind") {
            const auto twips = [&](std::string_view a, std::string_view b) -> std::optional<double> {
                QString t;
                if (x.Attr(nsW, a, t) || (!b.empty() && x.Attr(nsW, b, t)))
                    return std::clamp(TwipsToPx(ToInt(t, 0)), -2000.0, 2000.0);
                return std::nullopt;
            };
            if (auto l = twips("left", "start"))
                aProps.Left = l;
            if (auto r = twips("right", "end"))
                aProps.Right = r;
            if (auto f = twips("firstLine", {}))
                aProps.FirstLine = f;
            if (auto h = twips("hanging", {}))
                aProps.FirstLine = -*h;
        } else if (n == "numPr") {
            x.ForEachChild([&] {
                if (x.Is(nsW, "ilvl"))
                    aProps.Ilvl = std::clamp(ToInt(x.AttrOr(nsW, "val"), 0), 0, 8);
                else if (x.Is(nsW, "numId"))
                    aProps.NumId = std::max(0, ToInt(x.AttrOr(nsW, "val"), 0));
                return false;
            });
            return true;
        }
        return false;
    });
}

QTextListFormat::Style ListStyleOf(const QString& aNumFmt, bool& aIsList)
{
    aIsList = true;
    if (aNumFmt == u"decimal" || aNumFmt == u"decimalZero")
        return QTextListFormat::ListDecimal;
    if (aNumFmt == u"lowerLetter")
        return QTextListFormat::ListLowerAlpha;
    if (aNumFmt == u"upperLetter")
        return QTextListFormat::ListUpperAlpha;
    if (aNumFmt == u"lowerRoman")
        return QTextListFormat::ListLowerRoman;
    if (aNumFmt == u"upperRoman")
        return QTextListFormat::ListUpperRoman;
    if (aNumFmt == u"none")
        aIsList = false;
    return QTextListFormat::ListDisc;
}

class TDocxReader {
public:
    TDocxReader(const QByteArray& aBytes, const QString& aDisplayName)
        : FName(aDisplayName)
    {
        try {
            FZip.OpenBytes(aBytes, aDisplayName);
        } catch (const EmmZipLimitError& e) {
            throw EmmDocxError(MmDocxPartTooLargeText(FName, e.Entry(), e.DeclaredSize()));
        } catch (const std::exception& e) {
            Fail(QString::fromUtf8(e.what()));
        }
    }

    TmmDocxDocument Read()
    {
        const QHash<QString, TRel> root = ReadRels(QString());
        QString main = QStringLiteral("word/document.xml");
        for (const TRel& r : root)
            if (r.Type == u"officeDocument" && !r.External)
                main = r.Target;
        if (FZip.IndexOf(main) < 0)
            Fail(LangText("lngDocxNoDocumentPart"));
        FDocRels = ReadRels(main);
        for (const TRel& r : std::as_const(FDocRels)) {
            if (r.External)
                continue;
            if (r.Type == u"styles")
                ReadStyles(r.Target);
            else if (r.Type == u"numbering")
                ReadNumbering(r.Target);
        }
        ReadDocument(main);
        return std::move(FOut);
    }

private:
    static QString LangText(const char* aKey) { return GetLangStr(QString::fromLatin1(aKey)); }

    [[noreturn]] void Fail(const QString& aWhy) const
    {
        throw EmmDocxError(GetLangStrFmt(QStringLiteral("lngDocxDamaged"), { FName, aWhy }));
    }

    QByteArray Part(const QString& aName, bool aRequired)
    {
        const int64_t idx = FZip.IndexOf(aName);
        if (idx < 0) {
            if (aRequired)
                Fail(LangText("lngDocxNoDocumentPart"));
            return {};
        }
        if (FZip.EntrySize(idx) > TmmDocxLimits::MaxXmlPartSize)
            throw EmmDocxError(MmDocxPartTooLargeText(FName, aName, FZip.EntrySize(idx)));
        try {
            return FZip.Extract(idx);
        } catch (const std::exception& e) {
            Fail(QString::fromUtf8(e.what()));
        }
    }

    // The relationships of part aSource ("" for the package's own).
    QHash<QString, TRel> ReadRels(const QString& aSource)
    {
        QString relsName;
        if (aSource.isEmpty()) {
            relsName = QStringLiteral("_rels/.rels");
        } else {
            const qsizetype slash = aSource.lastIndexOf(u'/');
            relsName = aSource.left(slash + 1) + QStringLiteral("_rels/") + aSource.mid(slash + 1)
                + QStringLiteral(".rels");
        }
        QHash<QString, TRel> rels;
        const QByteArray xml = Part(relsName, false);
        if (xml.isEmpty())
            return rels;
        Parse(xml, [&](TReader& x) {
            x.ForEachChild([&] {
                if (x.Local() == "Relationship" && rels.size() < 100000) {
                    TRel r;
                    const QString type = x.AttrOr(MmDocxXml::nsNone, "Type");
                    r.Type = type.mid(type.lastIndexOf(u'/') + 1);
                    r.External = x.AttrOr(MmDocxXml::nsNone, "TargetMode") == u"External";
                    const QString target = x.AttrOr(MmDocxXml::nsNone, "Target");
                    r.Target = r.External ? target : ResolvePart(aSource, target);
                    rels.insert(x.AttrOr(MmDocxXml::nsNone, "Id"), r);
                }
                return false;
            });
        });
        return rels;
    }

    // Runs aBody on the root element of aXml; XML errors become EmmDocxError.
    template <class F> void Parse(const QByteArray& aXml, F aBody)
    {
        try {
            TReader x(aXml);
            if (x.Next() != TmmXmlReader::tkStartElement)
                return;
            aBody(x);
        } catch (const EmmDocxError&) {
            throw;
        } catch (const std::exception& e) {
            Fail(QString::fromUtf8(e.what()));
        }
    }

    // ---------------------------------------------------------------- styles

    void ReadStyles(const QString& aPart)
    {
        Parse(Part(aPart, false), [&](TReader& x) {
            x.ForEachChild([&] {
                if (x.Is(nsW, "docDefaults")) {
                    // The default run and paragraph properties, one level further down.
                    x.ForEachChild([&] {
                        x.ForEachChild([&] {
                            if (x.Is(nsW, "rPr"))
                                ReadRunProps(x, FDefaultChar, nullptr);
                            else if (x.Is(nsW, "pPr"))
                                ReadParaProps(x, FDefaultPara, nullptr);
                            else
                                return false;
                            return true;
                        });
                        return true;
                    });
                    return true;
                }
                if (x.Is(nsW, "style") && FStyles.size() < TmmDocxLimits::MaxStyles) {
                    ReadStyle(x);
                    return true;
                }
                return false;
            });
        });
    }

    void ReadStyle(TReader& x)
    {
        TStyle s;
        s.Id = x.AttrOr(nsW, "styleId");
        const QString type = x.AttrOr(nsW, "type", QStringLiteral("paragraph"));
        s.Paragraph = type == u"paragraph";
        s.IsDefault = x.AttrOr(nsW, "default") == u"1" || x.AttrOr(nsW, "default") == u"true";
        x.ForEachChild([&] {
            if (x.Is(nsW, "pPr")) {
                ReadParaProps(x, s.Para, nullptr);
                return true;
            }
            if (x.Is(nsW, "rPr")) {
                ReadRunProps(x, s.Char, nullptr);
                return true;
            }
            if (x.Is(nsW, "name"))
                s.Name = x.AttrOr(nsW, "val");
            else if (x.Is(nsW, "basedOn"))
                s.BasedOn = x.AttrOr(nsW, "val");
            return false;
        });
        if (type != u"paragraph" && type != u"character")
            return;
        if (s.Paragraph && s.IsDefault)
            FDefaultParaStyle = s.Id;
        FStyles.insert(s.Id, s);
    }

    // The style with its ancestors' properties below its own.
    const TResolved& Resolved(const QString& aId, int aGuard = 0)
    {
        if (auto it = FResolved.constFind(aId); it != FResolved.constEnd())
            return *it;
        TResolved r;
        const auto st = FStyles.constFind(aId);
        // A chain longer than any real one is a loop: it ends there.
        if (st != FStyles.constEnd() && aGuard < 32) {
            if (!st->BasedOn.isEmpty() && st->BasedOn != aId)
                r = Resolved(st->BasedOn, aGuard + 1);
            r.Para.MergeFrom(st->Para);
            r.Char.merge(st->Char);
            // Word gives its built-in heading styles their outline level by name.
            if (!st->Para.OutlineLevel && st->Paragraph) {
                const QString name = st->Name.toLower();
                if (name.startsWith(QStringLiteral("heading ")) && name.size() == 9 && name[8] >= u'1'
                    && name[8] <= u'9')
                    r.Para.OutlineLevel = name[8].unicode() - u'0';
            }
        }
        return *FResolved.insert(aId, r);
    }

    // ---------------------------------------------------------------- numbering

    void ReadNumbering(const QString& aPart)
    {
        Parse(Part(aPart, false), [&](TReader& x) {
            x.ForEachChild([&] {
                if (x.Is(nsW, "abstractNum") && FAbstract.size() < 65536) {
                    const int id = ToInt(x.AttrOr(nsW, "abstractNumId"), -1);
                    QList<QString> levels(9);
                    x.ForEachChild([&] {
                        if (!x.Is(nsW, "lvl"))
                            return false;
                        const int ilvl = ToInt(x.AttrOr(nsW, "ilvl"), -1);
                        x.ForEachChild([&] {
                            if (x.Is(nsW, "numFmt") && ilvl >= 0 && ilvl < 9)
                                levels[ilvl] = x.AttrOr(nsW, "val");
                            return false;
                        });
                        return true;
                    });
                    FAbstract.insert(id, levels);
                    return true;
                }
                if (x.Is(nsW, "num") && FNums.size() < 65536) {
                    const int id = ToInt(x.AttrOr(nsW, "numId"), -1);
                    x.ForEachChild([&] {
                        if (x.Is(nsW, "abstractNumId"))
                            FNums.insert(id, ToInt(x.AttrOr(nsW, "val"), -1));
                        return false;
                    });
                    return true;
                }
                return false;
            });
        });
    }

    // ---------------------------------------------------------------- body

    void ReadDocument(const QString& aPart)
    {
        const QByteArray xml = Part(aPart, true);
        // A document of more paragraphs than are read is refused before it is
        // parsed: a few hundred kilobytes can hold millions of empty ones.
        if (MmDocxCountParagraphTags(xml) > TmmDocxLimits::MaxBlocks)
            throw EmmDocxError(TooManyParagraphsText());
        Parse(xml, [&](TReader& x) {
            if (!x.Is(nsW, "document"))
                Fail(LangText("lngDocxNoDocumentPart"));
            x.ForEachChild([&] {
                if (!x.Is(nsW, "body"))
                    return false;
                ReadBlocks(x, FOut.Blocks, 0);
                return true;
            });
        });
    }

    QString TooManyParagraphsText() const
    {
        return GetLangStrFmt(QStringLiteral("lngDocxTooManyParagraphs"),
            { FName, QLocale::system().toString(TmmDocxLimits::MaxBlocks) });
    }

    void AddBlock(QList<TmmDocxBlock>& aOut, TmmDocxBlock&& aBlock)
    {
        if (++FBlockCount > TmmDocxLimits::MaxBlocks)
            throw EmmDocxError(TooManyParagraphsText());
        // A long document can be stopped while it is read.
        if ((FBlockCount & 4095) == 0)
            if (const TKzProgress* progress = KzCurrentProgress())
                progress->CheckCancelled();
        aOut.append(std::move(aBlock));
    }

    // The block-level children of the current element (body, cell, content control).
    void ReadBlocks(TReader& x, QList<TmmDocxBlock>& aOut, int aTableDepth)
    {
        x.ForEachChild([&] { return ReadBlock(x, aOut, aTableDepth); });
    }

    // One block-level element: a paragraph, a table or a container of
    // blocks; false for anything else (section properties, bookmarks).
    bool ReadBlock(TReader& x, QList<TmmDocxBlock>& aOut, int aTableDepth)
    {
        if (x.Is(nsMC, "AlternateContent")) {
            ReadFirstChoice(x, [&] { ReadBlocks(x, aOut, aTableDepth); });
            return true;
        }
        if (x.Ns() != nsW)
            return false;
        const std::string_view n = x.Local();
        if (n == "p") {
            TmmDocxBlock b;
            ReadParagraph(x, b);
            AddBlock(aOut, std::move(b));
        } else if (n == "tbl") {
            ReadTable(x, aOut, aTableDepth + 1);
        } else if (n == "sdt" || n == "sdtContent" || n == "customXml" || n == "ins" || n == "moveTo") {
            ReadBlocks(x, aOut, aTableDepth);
        } else {
            return false;
        }
        return true;
    }

    // Markup compatibility: the first choice is read, the others and the fallback skipped.
    template <class F> void ReadFirstChoice(TReader& x, F aRead)
    {
        bool taken = false;
        x.ForEachChild([&] {
            if (taken || !x.Is(nsMC, "Choice"))
                return false;
            taken = true;
            aRead();
            return true;
        });
    }

    void ReadParagraph(TReader& x, TmmDocxBlock& aBlock)
    {
        TParaProps own;
        QString styleId;
        TParaProps props = FDefaultPara;
        QTextCharFormat base = FDefaultChar;
        bool propsDone = false;
        const auto settle = [&] {
            if (propsDone)
                return;
            propsDone = true;
            const TResolved& st = Resolved(styleId.isEmpty() ? FDefaultParaStyle : styleId);
            props.MergeFrom(st.Para);
            props.MergeFrom(own);
            base.merge(st.Char);
            ApplyParaProps(props, aBlock);
            FParaChar = base;
        };
        x.ForEachChild([&] {
            if (x.Is(nsW, "pPr")) {
                ReadParaProps(x, own, &styleId);
                return true;
            }
            settle();
            return ReadInline(x, aBlock, QString());
        });
        settle();
    }

    void ApplyParaProps(const TParaProps& p, TmmDocxBlock& aBlock)
    {
        QTextBlockFormat& f = aBlock.Format;
        aBlock.OutlineLevel = p.OutlineLevel.value_or(10);
        if (aBlock.OutlineLevel < 10)
            f.setHeadingLevel(std::min(aBlock.OutlineLevel, 6));
        if (p.Align)
            f.setAlignment(*p.Align);
        if (p.Left && *p.Left > 0)
            f.setLeftMargin(*p.Left);
        if (p.Right && *p.Right > 0)
            f.setRightMargin(*p.Right);
        if (p.FirstLine && *p.FirstLine != 0)
            f.setTextIndent(*p.FirstLine);
        // Headings stay out of lists: they start the pieces of the document.
        if (p.NumId && *p.NumId > 0 && aBlock.OutlineLevel == 10) {
            const int abs = FNums.value(*p.NumId, -1);
            const auto levels = FAbstract.constFind(abs);
            const int lvl = p.Ilvl.value_or(0);
            bool isList = levels != FAbstract.constEnd();
            const QTextListFormat::Style style
                = isList ? ListStyleOf(levels->value(lvl), isList) : QTextListFormat::ListDisc;
            if (isList) {
                aBlock.ListId = *p.NumId;
                aBlock.ListLevel = lvl;
                aBlock.ListStyle = style;
                // The list's own indent takes the place of the paragraph's.
                f.clearProperty(QTextFormat::BlockLeftMargin);
                f.clearProperty(QTextFormat::TextIndent);
            }
        }
    }

    // One inline child of a paragraph (or of an inline container) with the
    // hyperlink address aHref around it; false for one that is left out
    // (deleted text, bookmarks, comments, equations, properties of containers).
    bool ReadInline(TReader& x, TmmDocxBlock& aBlock, const QString& aHref)
    {
        if (x.Ns() == nsW) {
            const std::string_view n = x.Local();
            if (n == "r") {
                ReadRun(x, aBlock, aHref);
                return true;
            }
            if (n == "hyperlink") {
                QString href;
                QString v;
                if (x.Attr(nsR, "id", v)) {
                    const TRel rel = FDocRels.value(v);
                    if (rel.External)
                        href = rel.Target;
                } else if (x.Attr(nsW, "anchor", v)) {
                    href = u'#' + v;
                }
                ReadInlineChildren(x, aBlock, href.left(4096));
                return true;
            }
            if (n == "fldSimple" || n == "smartTag" || n == "customXml" || n == "ins" || n == "moveTo"
                || n == "sdt" || n == "sdtContent" || n == "dir" || n == "bdo") {
                ReadInlineChildren(x, aBlock, aHref);
                return true;
            }
        } else if (x.Is(nsMC, "AlternateContent")) {
            ReadFirstChoice(x, [&] { ReadInlineChildren(x, aBlock, aHref); });
            return true;
        }
        return false;
    }

    void ReadInlineChildren(TReader& x, TmmDocxBlock& aBlock, const QString& aHref)
    {
        x.ForEachChild([&] { return ReadInline(x, aBlock, aHref); });
    }

    void AppendText(TmmDocxBlock& aBlock, const QTextCharFormat& aFormat, const QString& aText)
    {
        if (aText.isEmpty())
            return;
        if (!aBlock.Runs.isEmpty() && aBlock.Runs.last().Picture < 0
            && aBlock.Runs.last().Format == aFormat) {
            aBlock.Runs.last().Text += aText;
            return;
        }
        if (++FRunCount > TmmDocxLimits::MaxRuns)
            Fail(LangText("lngDocxTooLarge"));
        TmmDocxRun r;
        r.Text = aText;
        r.Format = aFormat;
        aBlock.Runs.append(std::move(r));
    }

    void ReadRun(TReader& x, TmmDocxBlock& aBlock, const QString& aHref)
    {
        QTextCharFormat direct;
        QString charStyle;
        QTextCharFormat format;
        bool formatDone = false;
        bool hidden = false;
        const auto settle = [&] {
            if (formatDone)
                return;
            formatDone = true;
            format = FParaChar;
            if (!charStyle.isEmpty())
                format.merge(Resolved(charStyle).Char);
            format.merge(direct);
            hidden = format.boolProperty(kHiddenProperty);
            format.clearProperty(kHiddenProperty);
            if (!aHref.isEmpty()) {
                format.setAnchor(true);
                format.setAnchorHref(aHref);
            }
        };
        x.ForEachChild([&] {
            if (x.Is(nsW, "rPr")) {
                ReadRunProps(x, direct, &charStyle);
                return true;
            }
            settle();
            return ReadRunContent(x, aBlock, format, hidden);
        });
    }

    // One child of a run; false for one that is left out or holds nothing more.
    bool ReadRunContent(TReader& x, TmmDocxBlock& aBlock, const QTextCharFormat& aFormat, bool aHidden)
    {
        if (x.Ns() == nsW) {
            const std::string_view n = x.Local();
            if (n == "t") {
                QString text;
                const int d = x.Depth();
                while (x.Inside(d))
                    if (x.Token() == TmmXmlReader::tkText || x.Token() == TmmXmlReader::tkCData)
                        text += x.Text();
                    else if (x.Token() == TmmXmlReader::tkStartElement)
                        x.Skip();
                if (!aHidden) {
                    // Line ends inside a text element are blanks to Word.
                    text.replace(u'\r', u' ').replace(u'\n', u' ');
                    AppendText(aBlock, aFormat, text);
                }
                return true;
            }
            if (!aHidden) {
                if (n == "tab" || n == "ptab")
                    AppendText(aBlock, aFormat, QStringLiteral("\t"));
                else if (n == "br" || n == "cr")
                    AppendText(aBlock, aFormat, QString(QChar::LineSeparator));
                else if (n == "noBreakHyphen")
                    AppendText(aBlock, aFormat, QString(QChar(0x2011)));
                else if (n == "drawing" || n == "pict") {
                    ReadPicture(x, aBlock, aFormat);
                    return true;
                }
            }
        } else if (x.Is(nsMC, "AlternateContent")) {
            ReadFirstChoice(
                x, [&] { x.ForEachChild([&] { return ReadRunContent(x, aBlock, aFormat, aHidden); }); });
            return true;
        }
        return false;
    }

    // A picture of a w:drawing (DrawingML) or w:pict (VML): the first picture
    // reference inside, with the displayed size; text boxes and shapes are left out.
    void ReadPicture(TReader& x, TmmDocxBlock& aBlock, const QTextCharFormat& aFormat)
    {
        QString relId;
        QString linkId; // a picture kept outside the file ("r:link")
        double w = 0, h = 0;
        const int d = x.Depth();
        while (x.Inside(d)) {
            if (x.Token() != TmmXmlReader::tkStartElement)
                continue;
            QString v;
            if (x.Is(nsWP, "extent") && w == 0) {
                w = ToInt(x.AttrOr(MmDocxXml::nsNone, "cx"), 0) / 9525.0;
                h = ToInt(x.AttrOr(MmDocxXml::nsNone, "cy"), 0) / 9525.0;
            } else if (x.Is(nsA, "blip") && relId.isEmpty() && x.Attr(nsR, "embed", v)) {
                relId = v;
            } else if (x.Is(nsA, "blip") && linkId.isEmpty() && x.Attr(nsR, "link", v)) {
                linkId = v;
            } else if (x.Is(nsV, "shape") && w == 0) {
                VmlSize(x.AttrOr(MmDocxXml::nsNone, "style"), w, h);
            } else if (x.Is(nsV, "imagedata") && relId.isEmpty() && x.Attr(nsR, "id", v)) {
                relId = v;
            } else if (x.Is(nsW, "txbxContent")) {
                x.Skip();
            }
            // Other elements are looked into for the reference.
        }
        const int index = Picture(relId);
        if (index < 0) {
            LinkedPicture(relId.isEmpty() ? linkId : relId, aBlock, aFormat);
            return;
        }
        if (++FRunCount > TmmDocxLimits::MaxRuns)
            Fail(LangText("lngDocxTooLarge"));
        TmmDocxRun r;
        r.Picture = index;
        r.Format = aFormat;
        const double side = TmmDocXml::kMaxPictureSide;
        if (w > 0 && h > 0 && w <= side && h <= side) {
            r.PictureWidth = w;
            r.PictureHeight = h;
        }
        aBlock.Runs.append(std::move(r));
    }

    // A picture that the document links to instead of holding it: it is not
    // fetched, its address is kept as a link named after the file.
    void LinkedPicture(const QString& aRelId, TmmDocxBlock& aBlock, const QTextCharFormat& aFormat)
    {
        const TRel rel = FDocRels.value(aRelId);
        if (!rel.External || rel.Target.trimmed().isEmpty())
            return;
        const QString target = rel.Target.trimmed().left(4096);
        QString name = target.section(u'/', -1).section(u'\\', -1);
        if (name.isEmpty())
            name = target;
        QTextCharFormat f = aFormat;
        f.setAnchor(true);
        f.setAnchorHref(target);
        AppendText(aBlock, f, name);
    }

    // "width:120pt;height:3in" of a VML shape, in pixels.
    static void VmlSize(const QString& aStyle, double& aW, double& aH)
    {
        for (const QString& item : aStyle.split(u';')) {
            const qsizetype colon = item.indexOf(u':');
            if (colon < 0)
                continue;
            const QString key = item.left(colon).trimmed();
            QString value = item.mid(colon + 1).trimmed();
            double factor = 1;
            if (value.endsWith(QStringLiteral("pt")))
                factor = 96.0 / 72.0;
            else if (value.endsWith(QStringLiteral("in")))
                factor = 96.0;
            else if (value.endsWith(QStringLiteral("cm")))
                factor = 96.0 / 2.54;
            else if (value.endsWith(QStringLiteral("mm")))
                factor = 96.0 / 25.4;
            if (value.size() > 2 && value.back().isLetter())
                value.chop(2);
            bool ok = false;
            const double v = value.toDouble(&ok) * factor;
            if (!ok)
                continue;
            if (key == u"width")
                aW = v;
            else if (key == u"height")
                aH = v;
        }
    }

    // The index of the picture that relationship aRelId names, read on first
    // use; -1 for a linked picture, a missing part or one that is not a
    // picture the program shows.
    int Picture(const QString& aRelId)
    {
        if (aRelId.isEmpty())
            return -1;
        const TRel rel = FDocRels.value(aRelId);
        if (rel.External || rel.Target.isEmpty())
            return -1;
        if (auto it = FPictureIndex.constFind(rel.Target); it != FPictureIndex.constEnd())
            return *it;
        int index = -1;
        const int64_t entry = FZip.IndexOf(rel.Target);
        if (entry >= 0 && FOut.Pictures.size() < TmmDocXml::kMaxPictures
            && FPictureBytes + FZip.EntrySize(entry) <= TmmDocxLimits::MaxPictureBytes) {
            TmmDocxPicture p;
            try {
                p.Data = FZip.Extract(entry);
            } catch (const std::exception&) {
                p.Data.clear(); // a damaged picture is left out, the text is still read
            }
            QBuffer buf(&p.Data);
            buf.open(QIODevice::ReadOnly);
            QImageReader reader(&buf);
            const QByteArray format = reader.format();
            p.Size = reader.size();
            const bool shown = format == "png" || format == "jpeg" || format == "gif" || format == "bmp";
            if (shown && p.Size.isValid() && p.Size.width() <= TmmDocXml::kMaxPictureSide
                && p.Size.height() <= TmmDocXml::kMaxPictureSide
                && qint64(p.Size.width()) * p.Size.height() <= TmmDocXml::kMaxPicturePixels) {
                FPictureBytes += p.Data.size();
                index = int(FOut.Pictures.size());
                FOut.Pictures.append(std::move(p));
            }
        }
        FPictureIndex.insert(rel.Target, index);
        return index;
    }

    // ---------------------------------------------------------------- tables

    struct TOpenCell {
        qsizetype Index; // into the table's cells
        int Column;
        int Span;
    };

    void ReadTable(TReader& x, QList<TmmDocxBlock>& aOut, int aDepth)
    {
        // Past the depth the stored form keeps, the cells' paragraphs flatten into the text.
        if (aDepth > TmmDocXml::kMaxTableDepth) {
            ReadTableFlat(x, aOut, aDepth);
            return;
        }
        auto table = std::make_shared<TmmDocxTable>();
        // Cells that a vertical merge may continue, by their first column.
        QHash<int, TOpenCell> above;
        const auto flush = [&] {
            if (table->Rows == 0)
                return;
            TmmDocxBlock b;
            b.Table = table;
            AddBlock(aOut, std::move(b));
            table = std::make_shared<TmmDocxTable>();
            above.clear();
        };
        x.ForEachChild([&] {
            if (!x.Is(nsW, "tr"))
                return false;
            // A table longer than the stored form keeps goes on as another table.
            if (table->Rows >= TmmDocXml::kMaxTableRows
                || table->Cells.size() + TmmDocXml::kMaxTableColumns > TmmDocXml::kMaxTableCells)
                flush();
            ReadRow(x, *table, above, aDepth);
            return true;
        });
        flush();
    }

    void ReadRow(TReader& x, TmmDocxTable& aTable, QHash<int, TOpenCell>& aAbove, int aDepth)
    {
        const int row = aTable.Rows++;
        int column = 0;
        x.ForEachChild([&] {
            if (x.Is(nsW, "trPr")) {
                x.ForEachChild([&] {
                    if (x.Is(nsW, "gridBefore"))
                        column += std::clamp(ToInt(x.AttrOr(nsW, "val"), 0), 0, TmmDocXml::kMaxTableColumns);
                    return false;
                });
                return true;
            }
            if (!x.Is(nsW, "tc"))
                return false;
            ReadCell(x, aTable, aAbove, row, column, aDepth);
            return true;
        });
    }

    void ReadCell(
        TReader& x, TmmDocxTable& aTable, QHash<int, TOpenCell>& aAbove, int aRow, int& aColumn, int aDepth)
    {
        TmmDocxCell cell;
        cell.Row = aRow;
        cell.Column = aColumn;
        bool continues = false;
        x.ForEachChild([&] {
            if (x.Is(nsW, "tcPr")) {
                x.ForEachChild([&] {
                    if (x.Is(nsW, "gridSpan"))
                        cell.ColumnSpan = std::clamp(ToInt(x.AttrOr(nsW, "val"), 1), 1, 64);
                    else if (x.Is(nsW, "vMerge"))
                        continues = x.AttrOr(nsW, "val", QStringLiteral("continue")) == u"continue";
                    return false;
                });
                return true;
            }
            // A cell's content: paragraphs, nested tables, containers.
            return ReadBlock(x, cell.Blocks, aDepth);
        });
        aColumn += cell.ColumnSpan;
        // Cells past the columns the stored form keeps are left out.
        if (cell.Column >= TmmDocXml::kMaxTableColumns)
            return;
        cell.ColumnSpan = std::min(cell.ColumnSpan, TmmDocXml::kMaxTableColumns - cell.Column);
        const auto open = aAbove.constFind(cell.Column);
        if (continues && open != aAbove.constEnd() && open->Span == cell.ColumnSpan
            && aTable.Cells[open->Index].Row + aTable.Cells[open->Index].RowSpan == aRow) {
            TmmDocxCell& top = aTable.Cells[open->Index];
            ++top.RowSpan;
            top.Blocks.append(cell.Blocks);
            return;
        }
        aTable.Columns = std::max(aTable.Columns, cell.Column + cell.ColumnSpan);
        aAbove.insert(cell.Column, { aTable.Cells.size(), cell.Column, cell.ColumnSpan });
        aTable.Cells.append(std::move(cell));
    }

    void ReadTableFlat(TReader& x, QList<TmmDocxBlock>& aOut, int aDepth)
    {
        x.ForEachChild([&] {
            if (x.Is(nsW, "p")) {
                TmmDocxBlock b;
                ReadParagraph(x, b);
                AddBlock(aOut, std::move(b));
            } else if (x.Is(nsW, "tbl")) {
                ReadTableFlat(x, aOut, aDepth + 1);
            } else if (x.Is(nsW, "tr") || x.Is(nsW, "tc") || x.Is(nsW, "sdt") || x.Is(nsW, "sdtContent")) {
                ReadTableFlat(x, aOut, aDepth);
            } else {
                return false;
            }
            return true;
        });
    }

    QString FName;
    TmmZipReader FZip;
    QHash<QString, TRel> FDocRels;
    QHash<QString, TStyle> FStyles;
    QHash<QString, TResolved> FResolved;
    QString FDefaultParaStyle;
    TParaProps FDefaultPara;
    QTextCharFormat FDefaultChar;
    QHash<int, QList<QString>> FAbstract; // abstract numbering -> number format per level
    QHash<int, int> FNums; // numbering -> abstract numbering
    QTextCharFormat FParaChar; // the current paragraph's run format before the run's own
    QHash<QString, int> FPictureIndex;
    qint64 FPictureBytes = 0;
    int FBlockCount = 0;
    int FRunCount = 0;
    TmmDocxDocument FOut;
};

} // namespace

QString TmmDocxBlock::Text() const
{
    if (Table) {
        QStringList cells;
        for (const TmmDocxCell& c : Table->Cells) {
            QStringList paras;
            for (const TmmDocxBlock& b : c.Blocks)
                paras << b.Text();
            cells << paras.join(u'\n');
        }
        return cells.join(u'\t');
    }
    QString s;
    for (const TmmDocxRun& r : Runs)
        s += r.Text;
    return s;
}

bool TmmDocxBlock::IsBlank() const
{
    if (Table) {
        for (const TmmDocxCell& c : Table->Cells)
            for (const TmmDocxBlock& b : c.Blocks)
                if (!b.IsBlank())
                    return false;
        return true;
    }
    for (const TmmDocxRun& r : Runs) {
        if (r.Picture >= 0)
            return false;
        for (QChar c : r.Text)
            if (c.unicode() > 32 && c != QChar::LineSeparator && c != QChar::Nbsp)
                return false;
    }
    return true;
}

TmmDocxDocument TmmDocxReader::ReadBytes(const QByteArray& aBytes, const QString& aDisplayName)
{
    if (aBytes.size() > TmmDocxLimits::MaxFileSize)
        throw EmmDocxError(FileTooLargeText(aDisplayName, aBytes.size()));
    TDocxReader reader(aBytes, aDisplayName);
    return reader.Read();
}

TmmDocxDocument TmmDocxReader::ReadFile(const QString& aFileName, const QString& aDisplayName)
{
    const QString name = aDisplayName.isEmpty() ? QFileInfo(aFileName).fileName() : aDisplayName;
    if (QFileInfo(aFileName).size() > TmmDocxLimits::MaxFileSize)
        throw EmmDocxError(FileTooLargeText(name, QFileInfo(aFileName).size()));
    int err = 0;
    bool notRegular = false;
    const QByteArray bytes = MmReadRegularFile(aFileName, err, notRegular);
    if (notRegular || err != 0)
        throw EmmDocxFileError(GetLangStrFmt(QStringLiteral("lngDocxCannotRead"),
            { aFileName,
                notRegular ? GetLangStr(QStringLiteral("lngDocxNotAFile"))
                           : QString::fromLocal8Bit(std::strerror(err)) }));
    return ReadBytes(bytes, name);
}

QString MmDocxPartTooLargeText(const QString& aFileName, const QString& aPart, qint64 aDeclaredSize)
{
    return GetLangStrFmt(QStringLiteral("lngDocxPartTooLarge"),
        { aFileName, aPart, SizeText(aDeclaredSize), SizeText(TmmDocxLimits::MaxXmlPartSize) });
}

qint64 MmDocxCountParagraphTags(const QByteArray& aXml)
{
    // Start tags named "p" in any namespace prefix: "<p", "<w:p", "<x:p"
    // followed by a blank, "/" or ">". Drawing paragraphs ("<a:p>") count
    // too: an upper bound is all a limit needs.
    qint64 count = 0;
    const char* p = aXml.constData();
    const char* const end = p + aXml.size();
    while ((p = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)))) != nullptr) {
        ++p;
        const char* name = p;
        while (p < end && *p != '>' && *p != '/' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n'
            && p - name < 64)
            ++p;
        if (p >= end)
            break;
        const qsizetype len = p - name;
        if ((len == 1 && name[0] == 'p') || (len >= 2 && name[len - 1] == 'p' && name[len - 2] == ':'))
            ++count;
    }
    return count;
}
