// Reader of Word documents: the property readers, the archive, its
// relationships, styles and numbering (grammar notes in mmDocxReaderU.h; the
// body is read in mmDocxReaderBody.cpp).

#include "storage/docx/mmDocxReaderPriv.h"

#include "common/MyUtilsLang.h"
#include "storage/docxml/mmDocXmlU.h"

#include <QFileInfo>
#include <QLocale>
#include <cstring>

namespace MmDocxRead {

// Turns the bytes of a Word archive into a TmmDocxDocument and supplies the helpers that both
// reader units share. ReadFile and ReadBytes apply the file size limit and build a TDocxReader,
// whose constructor opens the archive. Read then follows the relationships to the main part and
// loads styles and numbering, next the notes, and last the body, which depends on all of them.
// Styles and numbering are kept in hashes as they are read; Resolved merges a style with its
// ancestors on demand and caches the result. Faults of the file leave as EmmDocxError, while
// running out of memory passes through unchanged.
QString SizeText(qint64 aBytes)
{
    // From 1 GiB up the size is shown to one decimal, so 1610612736 bytes give "1.5 GiB".
    if (aBytes >= (1LL << 30))
        return QString::number(double(aBytes) / double(1LL << 30), 'f', 1) + QStringLiteral(" GiB");
    // Rounds up to whole MiB: one byte more than 256 MiB reads "257 MiB", so a size just past a
    // limit does not look equal to it.
    return QString::number((aBytes + (1LL << 20) - 1) >> 20) + QStringLiteral(" MiB");
}

QString FileTooLargeText(const QString& aName, qint64 aSize, qint64 aLimit)
{
    return GetLangStrFmt(QStringLiteral("lngDocxFileTooLarge"), { aName, SizeText(aSize), SizeText(aLimit) });
}

QString PartTooLargeText(const QString& aFileName, const QString& aPart, qint64 aDeclaredSize, qint64 aLimit)
{
    return GetLangStrFmt(QStringLiteral("lngDocxPartTooLarge"),
        { aFileName, aPart, SizeText(aDeclaredSize), SizeText(aLimit) });
}

QString CountText(qint64 aCount) { return QLocale::system().toString(aCount); }

bool IsPersonsBookmarkName(const QString& aName)
{
    // The empty test also keeps aName[0] below within range.
    if (aName.isEmpty() || aName.size() > 40)
        return false;
    // Compared by range instead of QChar::isLetter, which would also accept letters outside A to
    // Z.
    const auto letter = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    if (!letter(aName[0]))
        return false;
    for (QChar c : aName)
        if (!letter(c) && !(c >= u'0' && c <= u'9') && c != u'_')
            return false;
    return true;
}

// Splits the instruction at blanks, takes the kind from the first word and the format from the
// switches: "SEQ Figure \* ROMAN" gives dfkSequence, "Figure" and "I". The out parameters mean
// something only when the result is true, since a sequence can still be refused after they have
// been set.
bool ParseObjectField(const QString& aInstr, int& aKind, QString& aName, QString& aFormat)
{
    const QStringList words = aInstr.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return false;
    const QString code = words[0].toUpper();
    aName.clear();
    aFormat.clear();
    if (code == u"PAGE") {
        aKind = dfkPageNumber;
    } else if (code == u"NUMPAGES" || code == u"SECTIONPAGES") {
        aKind = dfkPageCount;
    } else if (code == u"SEQ" && words.size() >= 2 && !words[1].startsWith(u'\\')) {
        // The name must be there and must not be a switch, or the field stays text.
        aKind = dfkSequence;
        // Names are cut to 64 characters, so two that differ only further on give the same aName.
        aName = words[1].left(64);
    } else {
        return false;
    }
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString w = words[i];
        // Refuses the hidden and repeating forms of SEQ; for the page fields these switches are
        // passed over.
        if (aKind == dfkSequence
            && (w.compare(u"\\h", Qt::CaseInsensitive) == 0 || w.compare(u"\\c", Qt::CaseInsensitive) == 0))
            return false;
        // The switch and its value are separate words. The spelling chooses the letter case, so
        // "roman" gives "i" and "ROMAN" gives "I". Other values, such as MERGEFORMAT, leave
        // aFormat as it is, and the last recognised one wins.
        if (w == u"\\*" && i + 1 < words.size()) {
            const QString f = words[i + 1];
            if (f == u"alphabetic")
                aFormat = QStringLiteral("a");
            else if (f == u"ALPHABETIC")
                aFormat = QStringLiteral("A");
            else if (f == u"roman")
                aFormat = QStringLiteral("i");
            else if (f == u"ROMAN")
                aFormat = QStringLiteral("I");
            else if (f.compare(u"arabic", Qt::CaseInsensitive) == 0)
                aFormat = QStringLiteral("1");
        }
    }
    return true;
}

// An inch is 1440 twips or 96 pixels, hence 15 twips to the pixel: 720 twips are 48 pixels.
double TwipsToPx(double aTwips) { return aTwips / 15.0; }

// Builds the path segment by segment, starting from the folder of aSource unless the target begins
// with "/". From "word/document.xml", "media/a.png" gives "word/media/a.png" and "/media/a.png"
// gives "media/a.png". The result has no leading slash, whichever form the target had.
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
            // A ".." above the archive's root is dropped, so the result cannot climb out of it.
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (seg != u".") {
            parts.append(seg);
        }
    }
    return parts.join(u'/');
}

// The whole text must be a number that fits an int: an empty text, "12pt" or an overflow gives
// aDefault.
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
    // Names are matched with their case. An unknown one gives an invalid colour, on which
    // ReadRunProps leaves the background alone.
    return colors.value(aName);
}

QColor HexColor(const QString& aHex)
{
    // The length test is what turns "auto" away before it is read as a number.
    if (aHex.size() != 6)
        return {};
    bool ok = false;
    const uint v = aHex.toUInt(&ok, 16);
    // Six hex digits fill the lower 24 bits, and the top byte is set to make the colour opaque:
    // "FF0000" becomes 0xFFFF0000.
    return ok ? QColor::fromRgb(QRgb(0xFF000000u | v)) : QColor();
}

// Sets only the properties whose elements are present, so that merging the format over an
// inherited one leaves the others alone. A switch that is turned off is written as well, which
// lets a style or run cancel what its base turned on. aCharStyle may be null where a style
// reference has no use, as in the style definitions.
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
            // Any kind of underline becomes the plain one; a w:u without a value counts as
            // "single".
            aFormat.setFontUnderline(x.AttrOr(nsW, "val", QStringLiteral("single")) != u"none");
        } else if (n == "strike" || n == "dstrike") {
            aFormat.setFontStrikeOut(OnOff(x));
        } else if (n == "vertAlign" && x.Attr(nsW, "val", v)) {
            // Any other value sets normal alignment explicitly, which undoes an inherited
            // superscript or subscript.
            aFormat.setVerticalAlignment(v == u"superscript" ? QTextCharFormat::AlignSuperScript
                    : v == u"subscript"                      ? QTextCharFormat::AlignSubScript
                                                             : QTextCharFormat::AlignNormal);
        } else if (n == "sz" && x.Attr(nsW, "val", v)) {
            // The size is in half points: 24 gives 12 pt. Unreadable text becomes 0 and, like any
            // value outside 1 to 1638 pt, leaves the size unset.
            const int half = ToInt(v, 0);
            if (half >= 2 && half <= 3276)
                aFormat.setFontPointSize(half / 2.0);
        } else if (n == "rFonts") {
            // hAnsi is asked only when the ascii attribute is absent.
            if ((x.Attr(nsW, "ascii", v) || x.Attr(nsW, "hAnsi", v)) && !v.trimmed().isEmpty())
                aFormat.setFontFamilies(QStringList { v.trimmed().left(128) });
        } else if (n == "color" && x.Attr(nsW, "val", v)) {
            if (const QColor c = HexColor(v); c.isValid())
                aFormat.setForeground(c);
        } else if (n == "highlight" && x.Attr(nsW, "val", v)) {
            if (const QColor c = HighlightColor(v); c.isValid())
                aFormat.setBackground(c);
        } else if (n == "shd" && x.Attr(nsW, "fill", v)) {
            // Shading and highlight share the background property, so the one that comes later in
            // the element wins.
            if (const QColor c = HexColor(v); c.isValid())
                aFormat.setBackground(c);
        } else if (n == "caps") {
            aFormat.setFontCapitalization(OnOff(x) ? QFont::AllUppercase : QFont::MixedCase);
        } else if (n == "smallCaps") {
            aFormat.setFontCapitalization(OnOff(x) ? QFont::SmallCaps : QFont::MixedCase);
        } else if (n == "vanish") {
            // The value is stored when false too, so a run can show text that its style hides.
            aFormat.setProperty(kHiddenProperty, OnOff(x));
        }
        return false; // the properties are attributes: the element is skipped
    });
}

// Fills only the fields whose elements are present; the rest stay unset, which MergeFrom reads as
// "keep the inherited value".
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
            // The file counts from 0, the program from 1: 0 to 8 become 1 to 9, and anything else,
            // unreadable text included, becomes 10. Since 10 counts as set, it replaces an
            // inherited heading level and keeps Resolved from deriving one from the style's name.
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
            // Tries the first attribute name, then its alternative. With neither present the
            // result is empty, so an inherited indent survives; otherwise it is in pixels and held
            // within 2000 either way.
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
            // A hanging indent is a negative first line: 360 twips give -24 pixels. Read after
            // firstLine, it wins when both are given.
            if (auto h = twips("hanging", {}))
                aProps.FirstLine = -*h;
        } else if (n == "pageBreakBefore") {
            aProps.PageBreakBefore = OnOff(x);
        } else if (n == "numPr") {
            x.ForEachChild([&] {
                // The level is kept within 0 to 8 to match the nine levels ReadNumbering stores.
                if (x.Is(nsW, "ilvl"))
                    aProps.Ilvl = std::clamp(ToInt(x.AttrOr(nsW, "val"), 0), 0, 8);
                else if (x.Is(nsW, "numId"))
                    aProps.NumId = std::max(0, ToInt(x.AttrOr(nsW, "val"), 0));
                return false;
            });
            // The inner loop has already read the children, so the element is reported as
            // consumed; false would ask for it to be skipped.
            return true;
        }
        return false;
    });
}

// Formats not named here, such as "bullet" or the empty text of a level without a numFmt, become a
// disc list. For "none" aIsList is false and the returned style has no meaning.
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

TDocxReader::TDocxReader(
    const QByteArray& aBytes, const QString& aDisplayName, const TmmDocxReadLimits& aLimits)
    : FName(aDisplayName)
    , FLimits(aLimits)
{
    // The handler for bad_alloc must stand before the one for std::exception, its base class, or a
    // lack of memory would be reported as a damaged file.
    try {
        FZip.OpenBytes(aBytes, aDisplayName);
    } catch (const EmmZipLimitError& e) {
        throw EmmDocxError(
            PartTooLargeText(FName, e.Entry(), e.DeclaredSize(), TmmDocxLimits::MaxXmlPartSize));
    } catch (const std::bad_alloc&) {
        throw; // memory ran out: not a fault of the file
    } catch (const std::exception& e) {
        Fail(QString::fromUtf8(e.what()));
    }
}

// Can be called once per reader, since it moves the result out of FOut.
TmmDocxDocument TDocxReader::Read()
{
    const QHash<QString, TRel> root = ReadRels(QString());
    // The usual name serves when the package relationships are missing or name no main document.
    QString main = QStringLiteral("word/document.xml");
    for (const TRel& r : root)
        if (r.Type == u"officeDocument" && !r.External)
            main = r.Target;
    if (FZip.IndexOf(main) < 0)
        Fail(LangText("lngDocxNoDocumentPart"));
    FDocRels = ReadRels(main);
    // The hash has no fixed order, which does no harm here: styles keep their numbering ids as
    // plain numbers and look nothing up while being read.
    for (const TRel& r : std::as_const(FDocRels)) {
        if (r.External)
            continue;
        if (r.Type == u"styles")
            ReadStyles(r.Target);
        else if (r.Type == u"numbering")
            ReadNumbering(r.Target);
    }
    // The notes first: the body's marks refer to them.
    for (const TRel& r : std::as_const(FDocRels)) {
        if (!r.External && r.Type == u"footnotes")
            ReadNotes(r.Target, dnkFootnote);
        else if (!r.External && r.Type == u"endnotes")
            ReadNotes(r.Target, dnkEndnote);
    }
    ReadDocument(main);
    // FOut is a member, so without the move the whole document would be copied.
    return std::move(FOut);
}

// For damage only: the size errors are thrown directly, because their texts tell of a limit and
// not of a fault in the file.
void TDocxReader::Fail(const QString& aWhy) const
{
    throw EmmDocxError(GetLangStrFmt(QStringLiteral("lngDocxDamaged"), { FName, aWhy }));
}

// A missing part gives empty bytes unless aRequired is set, in which case it raises.
QByteArray TDocxReader::Part(const QString& aName, bool aRequired)
{
    const int64_t idx = FZip.IndexOf(aName);
    if (idx < 0) {
        if (aRequired)
            Fail(LangText("lngDocxNoDocumentPart"));
        return {};
    }
    // Checked before Extract, so that an oversized part is refused without being unpacked.
    if (FZip.EntrySize(idx) > FLimits.MaxXmlPartSize)
        throw EmmDocxError(PartTooLargeText(FName, aName, FZip.EntrySize(idx), FLimits.MaxXmlPartSize));
    try {
        return FZip.Extract(idx);
    } catch (const std::bad_alloc&) {
        throw; // memory ran out: not a fault of the file
    } catch (const std::exception& e) {
        Fail(QString::fromUtf8(e.what()));
    }
}

QHash<QString, TRel> TDocxReader::ReadRels(const QString& aSource)
{
    QString relsName;
    if (aSource.isEmpty()) {
        relsName = QStringLiteral("_rels/.rels");
    } else {
        const qsizetype slash = aSource.lastIndexOf(u'/');
        // "word/document.xml" has its relationships in "word/_rels/document.xml.rels". Without a
        // slash lastIndexOf gives -1, so the folder is empty and the name stays whole.
        relsName = aSource.left(slash + 1) + QStringLiteral("_rels/") + aSource.mid(slash + 1)
            + QStringLiteral(".rels");
    }
    QHash<QString, TRel> rels;
    const QByteArray xml = Part(relsName, false);
    // A part need not have relationships, so an absent file is no error.
    if (xml.isEmpty())
        return rels;
    Parse(xml, [&](TReader& x) {
        x.ForEachChild([&] {
            // The count is capped to bound memory; entries beyond it are passed over.
            if (x.Local() == "Relationship" && rels.size() < 100000) {
                TRel r;
                const QString type = x.AttrOr(MmDocxXml::nsNone, "Type");
                // Without a slash the index is -1 + 1 = 0, which keeps the whole type.
                r.Type = type.mid(type.lastIndexOf(u'/') + 1);
                r.External = x.AttrOr(MmDocxXml::nsNone, "TargetMode") == u"External";
                const QString target = x.AttrOr(MmDocxXml::nsNone, "Target");
                // An external target is an address and not a path in the archive, so it is kept as
                // written.
                r.Target = r.External ? target : ResolvePart(aSource, target);
                rels.insert(x.AttrOr(MmDocxXml::nsNone, "Id"), r);
            }
            return false;
        });
    });
    return rels;
}

void TDocxReader::ReadStyles(const QString& aPart)
{
    Parse(Part(aPart, false), [&](TReader& x) {
        x.ForEachChild([&] {
            if (x.Is(nsW, "docDefaults")) {
                // The default run and paragraph properties, one level further down.
                x.ForEachChild([&] {
                    // The wrapper elements are not checked by name: whichever holds an rPr or pPr
                    // supplies the defaults.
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
            // Styles past the limit are skipped, and a reference to one later resolves to an empty
            // style.
            if (x.Is(nsW, "style") && FStyles.size() < TmmDocxLimits::MaxStyles) {
                ReadStyle(x);
                return true;
            }
            return false;
        });
    });
}

// Reads one w:style into FStyles. A missing type counts as "paragraph", and a later style with the
// same id replaces the earlier one.
void TDocxReader::ReadStyle(TReader& x)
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
    // Other types are dropped only here, after their children have been read, because ReadStyles
    // reports the element as consumed in either case.
    if (type != u"paragraph" && type != u"character")
        return;
    if (s.Paragraph && s.IsDefault)
        FDefaultParaStyle = s.Id;
    FStyles.insert(s.Id, s);
}

// Resolves the base style first and lays the style's own properties over it, so the nearest
// definition wins. An unknown id gives an empty result, which is cached too. The reference points
// into FResolved, and a later call that inserts can move the entries, so copy what must outlive
// it.
const TResolved& TDocxReader::Resolved(const QString& aId, int aGuard)
{
    if (auto it = FResolved.constFind(aId); it != FResolved.constEnd())
        return *it;
    TResolved r;
    const auto st = FStyles.constFind(aId);
    // A chain longer than any real one is a loop: it ends there.
    if (st != FStyles.constEnd() && aGuard < 32) {
        // An entry is cached only on the way back from the recursion, so the cache cannot stop a
        // loop such as A on B on A; aGuard does.
        if (!st->BasedOn.isEmpty() && st->BasedOn != aId)
            r = Resolved(st->BasedOn, aGuard + 1);
        r.Para.MergeFrom(st->Para);
        r.Char.merge(st->Char);
        // Word gives its built-in heading styles their outline level by name.
        if (!st->Para.OutlineLevel && st->Paragraph) {
            // Exactly one digit may follow: "Heading 3" gives level 3, while "heading 10" is too
            // long to match. The level replaces one inherited from the base style, so a "heading
            // 2" based on "heading 1" gets 2.
            const QString name = st->Name.toLower();
            if (name.startsWith(QStringLiteral("heading ")) && name.size() == 9 && name[8] >= u'1'
                && name[8] <= u'9')
                r.Para.OutlineLevel = name[8].unicode() - u'0';
        }
    }
    return *FResolved.insert(aId, r);
}

// Fills two hashes that are used in turn: FNums leads from a paragraph's numId to an abstract
// numbering, and FAbstract from there to the number format of each level.
void TDocxReader::ReadNumbering(const QString& aPart)
{
    Parse(Part(aPart, false), [&](TReader& x) {
        x.ForEachChild([&] {
            if (x.Is(nsW, "abstractNum") && FAbstract.size() < 65536) {
                const int id = ToInt(x.AttrOr(nsW, "abstractNumId"), -1);
                // A level the file does not describe keeps an empty format.
                QList<QString> levels(9);
                x.ForEachChild([&] {
                    if (!x.Is(nsW, "lvl"))
                        return false;
                    // A missing ilvl becomes -1 and matches no level, instead of overwriting level
                    // 0.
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
                // Only the link to the abstract numbering is kept; other children, such as level
                // overrides, are skipped.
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

} // namespace MmDocxRead

using namespace MmDocxRead;

// For a table, joins the paragraphs of a cell with line feeds and the cells with tabs, without
// marking where a row ends. Nested tables are handled by the recursion.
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
    // A bookmark's carrier is no text.
    s.remove(QChar(0x200B));
    return s;
}

bool TmmDocxBlock::IsBlank() const
{
    if (Table) {
        for (const TmmDocxCell& c : Table->Cells)
            for (const TmmDocxBlock& b : c.Blocks)
                if (!b.IsBlank())
                    return false;
        // A table whose cells hold nothing visible is blank, however many cells it has.
        return true;
    }
    for (const TmmDocxRun& r : Runs) {
        // A run that is not text counts as content, whatever its Text holds.
        if (!r.IsText())
            return false;
        // Control characters, spaces, line separators and the zero-width bookmark carrier do not
        // count as content.
        for (QChar c : r.Text)
            if (c.unicode() > 32 && c != QChar::LineSeparator && c != QChar::Nbsp && c.unicode() != 0x200B)
                return false;
    }
    return true;
}

TmmDocxDocument TmmDocxReader::ReadBytes(
    const QByteArray& aBytes, const QString& aDisplayName, const TmmDocxReadLimits& aLimits)
{
    // A file of exactly the limit is still accepted.
    if (aBytes.size() > aLimits.MaxFileSize)
        throw EmmDocxError(FileTooLargeText(aDisplayName, aBytes.size(), aLimits.MaxFileSize));
    TDocxReader reader(aBytes, aDisplayName, aLimits);
    return reader.Read();
}

TmmDocxDocument TmmDocxReader::ReadFile(
    const QString& aFileName, const QString& aDisplayName, const TmmDocxReadLimits& aLimits)
{
    const QString name = aDisplayName.isEmpty() ? QFileInfo(aFileName).fileName() : aDisplayName;
    // Checked before the file is loaded, to spare the memory; ReadBytes checks again what was
    // really read, as the file may have grown in between. A missing file has size 0 here and fails
    // at the read below.
    if (QFileInfo(aFileName).size() > aLimits.MaxFileSize)
        throw EmmDocxError(FileTooLargeText(name, QFileInfo(aFileName).size(), aLimits.MaxFileSize));
    int err = 0;
    bool notRegular = false;
    const QByteArray bytes = MmReadRegularFile(aFileName, err, notRegular);
    // A separate exception type tells a file that could not be read from one whose content is at
    // fault.
    if (notRegular || err != 0)
        throw EmmDocxFileError(GetLangStrFmt(QStringLiteral("lngDocxCannotRead"),
            { aFileName,
                notRegular ? GetLangStr(QStringLiteral("lngDocxNotAFile"))
                           : QString::fromLocal8Bit(std::strerror(err)) }));
    return ReadBytes(bytes, name, aLimits);
}

QString MmDocxPartTooLargeText(const QString& aFileName, const QString& aPart, qint64 aDeclaredSize)
{
    return PartTooLargeText(aFileName, aPart, aDeclaredSize, TmmDocxLimits::MaxXmlPartSize);
}

// Scans the raw bytes without parsing the XML, so the count costs little and needs no well-formed
// input.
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
        // The name ends at a blank, "/" or ">", or after 64 bytes, which bounds the work for each
        // "<".
        while (p < end && *p != '>' && *p != '/' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n'
            && p - name < 64)
            ++p;
        // A name that runs to the end of the data belongs to a cut-off tag and is not counted.
        if (p >= end)
            break;
        const qsizetype len = p - name;
        // "w:p" passes, having "p" after the colon. "w:pPr" ends in "r" and fails, and an end tag
        // stops at its "/" with length 0, so a paragraph is counted once.
        if ((len == 1 && name[0] == 'p') || (len >= 2 && name[len - 1] == 'p' && name[len - 2] == ':'))
            ++count;
    }
    return count;
}
