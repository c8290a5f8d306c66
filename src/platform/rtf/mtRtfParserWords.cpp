/*
 * Turns RTF control words into changes of parser state, characters of text or calls on the
 * document builder behind Out(). HandleWord is the way in: it settles binary data, skipped groups
 * and plain characters itself, flushes the pending text, then offers the word to the specialised
 * handlers until one returns true. Formatting goes into State(), which belongs to the current
 * group, and is handed to the builder when a paragraph, cell or page ends. Pictures take a longer
 * path: their words and bytes gather in FPict, and FinishPicture turns that into an image or a
 * placeholder in the text.
 */
#include "platform/rtf/mtRtfParser.h"

#include "platform/mtPictureReaderU.h"
#include "platform/rtf/mtRtfUtils.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QTextDocument>
#include <QUrl>

namespace {

// Indents, spacing and tab positions beyond 22 inches are clamped.
constexpr int kMaxTwips = 22 * 1440;
// In half points, so the largest font size is 1638 points.
constexpr int kMaxHalfPoints = 3276;
constexpr int kMaxFields = 64;
constexpr qint64 kMaxPicturePixels = qint64(64) * 1024 * 1024;

// A missing parameter counts as 0. The range is symmetric because indents may be negative: -40000
// becomes -31680.
int Twips(const TmtRtfToken& t) { return t.HasParam ? qBound(-kMaxTwips, t.Param, kMaxTwips) : 0; }

// A toggle word is on unless its parameter is 0: \b and \b1 switch on, \b0 switches off.
bool OnOff(const TmtRtfToken& t) { return !t.HasParam || t.Param != 0; }

} // namespace

// The order of the checks matters: binary data must be consumed in any destination, skipped groups
// must end before anything changes state, and character words must return before the flush.
void TRtfParser::HandleWord(const TmtRtfToken& tok)
{
    const TRtfKw kw = MtRtfKeyword(tok.Word);
    const bool ignorable = FIgnorable;
    // The mark holds for one word only, so it is cleared before any of the returns below.
    FIgnorable = false;
    const TRtfDest dest = State().Dest;

    // This comes before the test for skipped groups because the raw bytes must leave the lexer
    // even when nobody wants them; otherwise braces and backslashes among them would be read as
    // RTF.
    if (kw == TRtfKw::Bin) {
        FlushRun();
        const QByteArrayView data = FLex->ReadBinary(tok.HasParam && tok.Param > 0 ? tok.Param : 0).Word;
        if (dest == TRtfDest::Pict)
            AppendPictData(data);
        return;
    }
    if (dest == TRtfDest::Skip)
        return;
    if (dest == TRtfDest::Upr) {
        // {\upr{ANSI text}{\*\ud{Unicode text}}}: only the \ud half is read,
        // in the destination the \upr group stood in.
        if (kw == TRtfKw::Ud) {
            TRtfDest outer = TRtfDest::Normal;
            for (auto it = FStack.rbegin(); it != FStack.rend(); ++it)
                if (it->Dest != TRtfDest::Upr) {
                    outer = it->Dest;
                    break;
                }
            State().Dest = outer;
            State().DestOwner = false;
        }
        return;
    }
    if (kw == TRtfKw::U) {
        // Bytes still waiting to be decoded stand before this character in the text and have to be
        // turned into text first.
        FlushBytes();
        int v = tok.HasParam ? tok.Param : 0;
        if (v < 0)
            v += 65536;
        AppendDecoded(QString(QChar(v >= 0 && v <= 0xFFFF ? char16_t(v) : char16_t(0xFFFD))));
        FFallback = State().Uc;
        return;
    }
    // An unknown word marked as ignorable turns its whole group into skipped content. Without the
    // mark only the word itself is passed over, and the text of the group stays.
    if (ignorable && kw == TRtfKw::Unknown) {
        FlushRun();
        SetDest(TRtfDest::Skip);
        return;
    }
    // Characters that do not change the format join the pending text.
    switch (kw) {
    case TRtfKw::Tab:
        AppendChar(u'\t');
        return;
    case TRtfKw::Line:
        AppendChar(QChar::LineSeparator);
        return;
    case TRtfKw::Emdash:
        AppendChar(0x2014);
        return;
    case TRtfKw::Endash:
        AppendChar(0x2013);
        return;
    case TRtfKw::Emspace:
        AppendChar(0x2003);
        return;
    case TRtfKw::Enspace:
        AppendChar(0x2002);
        return;
    case TRtfKw::Qmspace:
        AppendChar(0x2005);
        return;
    case TRtfKw::Bullet:
        AppendChar(0x2022);
        return;
    case TRtfKw::Lquote:
        AppendChar(0x2018);
        return;
    case TRtfKw::Rquote:
        AppendChar(0x2019);
        return;
    case TRtfKw::Ldblquote:
        AppendChar(0x201C);
        return;
    case TRtfKw::Rdblquote:
        AppendChar(0x201D);
        return;
    case TRtfKw::Zwj:
        AppendChar(0x200D);
        return;
    case TRtfKw::Zwnj:
        AppendChar(0x200C);
        return;
    case TRtfKw::Ltrmark:
        AppendChar(0x200E);
        return;
    case TRtfKw::Rtlmark:
        AppendChar(0x200F);
        return;
    case TRtfKw::Nestcell:
        AppendChar(u'\t'); // nested tables are flattened into their outer cell
        return;
    default:
        break;
    }
    // Pending text belongs to the format in force so far. Without this flush, the \b in "one\b
    // two" would also make "one" bold.
    FlushRun();
    if (HandleCharWord(kw, tok) || HandleParaWord(kw, tok) || HandleTableWord(kw, tok)
        || HandleListWord(kw, tok) || HandlePictWord(kw, tok))
        return;
    HandleDocumentWord(kw, tok);
}

// Last in the chain, so a word that nobody knows ends in the default branch without effect.
void TRtfParser::HandleDocumentWord(TRtfKw kw, const TmtRtfToken& tok)
{
    const TRtfDest dest = State().Dest;
    const int p = tok.HasParam ? tok.Param : 0;
    switch (kw) {
    case TRtfKw::Urtf:
        FUtf8 = true;
        break;
    case TRtfKw::Ansi:
        FDocCodePage = 1252;
        break;
    case TRtfKw::Mac:
        FDocCodePage = 10000;
        break;
    case TRtfKw::Pc:
        FDocCodePage = 437;
        break;
    case TRtfKw::Pca:
        FDocCodePage = 850;
        break;
    case TRtfKw::Ansicpg:
        // An unusable number leaves the code page chosen by an earlier word: \ansi\ansicpg1251
        // gives 1252, then 1251, while \ansi\ansicpg0 stays at 1252.
        if (p > 0 && p < 100000)
            FDocCodePage = p;
        break;
    case TRtfKw::Deff:
        FDefFont = p;
        // Character states with font -1 mean the default font, so a new default changes the result
        // of a state that has not changed itself.
        FFmtValid = false;
        break;
    case TRtfKw::Deftab:
        if (p > 0)
            FDefTab = qMin(p, kMaxTwips);
        break;
    case TRtfKw::Uc:
        State().Uc = qBound(0, p, 16);
        break;
    case TRtfKw::Upr:
        SetDest(TRtfDest::Upr);
        break;
    case TRtfKw::Fonttbl:
        SetDest(TRtfDest::FontTable);
        FCurFont = TFontEntry();
        break;
    case TRtfKw::Colortbl:
        SetDest(TRtfDest::ColorTable);
        FColors.clear();
        FRed = FGreen = FBlue = 0;
        FColorSet = false;
        FFmtValid = false;
        break;
    // Inside the font table \f opens the entry with this number; elsewhere it selects that font
    // for the group.
    case TRtfKw::F:
        if (dest == TRtfDest::FontTable)
            StartFontEntry(p);
        else
            State().Chr.Font = p;
        break;
    case TRtfKw::Fcharset:
        if (dest == TRtfDest::FontTable)
            FCurFont.Charset = p;
        break;
    case TRtfKw::Cpg:
        if (dest == TRtfDest::FontTable && p > 0 && p < 100000)
            FCurFont.Cpg = p;
        break;
    case TRtfKw::Red:
    case TRtfKw::Green:
    case TRtfKw::Blue:
        if (dest == TRtfDest::ColorTable) {
            const int v = qBound(0, p, 255);
            (kw == TRtfKw::Red ? FRed : kw == TRtfKw::Green ? FGreen : FBlue) = v;
            // Set by the word and not by its value, so \red0\green0\blue0 counts as a stated
            // black, unlike an entry without component words.
            FColorSet = true;
        }
        break;
    case TRtfKw::Field:
        // Records the group depth together with an instruction that is still empty. The innermost
        // field is the last one, which is where \fldrslt looks.
        if (FFields.size() < kMaxFields)
            FFields.append({ qsizetype(FStack.size()), QString() });
        break;
    case TRtfKw::Fldinst:
        SetDest(TRtfDest::FieldInst);
        break;
    // Relies on the instruction having been read before the result. The link is stored in the
    // group's character state, so it ends with the result group; the destination stays as it is
    // and the result is read as ordinary text.
    case TRtfKw::Fldrslt:
        if (!FFields.isEmpty()) {
            const QString href = MtRtfHyperlinkTarget(FFields.back().Inst);
            if (!href.isEmpty())
                State().Chr.Href = href;
        }
        break;
    case TRtfKw::Footnote:
        StartNote();
        break;
    case TRtfKw::Ftnalt:
        if (FNote)
            FNote->Endnote = true;
        break;
    // These groups repeat something in a form for simpler readers, such as a list number as plain
    // text. Lists become real Qt lists that draw their own markers, so keeping the text would show
    // the number twice.
    case TRtfKw::Pntext:
    case TRtfKw::Listtext:
    case TRtfKw::Nonshppict:
    case TRtfKw::SkipDest:
        SetDest(TRtfDest::Skip);
        break;
    default:
        break;
    }
}

// Changes only the character state of the current group and returns false for words of other
// kinds, so that the next handler gets them.
bool TRtfParser::HandleCharWord(TRtfKw kw, const TmtRtfToken& tok)
{
    TRtfCharState& c = State().Chr;
    const int p = tok.HasParam ? tok.Param : 0;
    switch (kw) {
    case TRtfKw::Plain: {
        const QString href = c.Href;
        c = TRtfCharState();
        c.Href = href; // \plain inside a link result keeps the link
        break;
    }
    case TRtfKw::B:
        c.Bold = OnOff(tok);
        break;
    case TRtfKw::I:
        c.Italic = OnOff(tok);
        break;
    case TRtfKw::Strike:
    case TRtfKw::Striked:
        c.Strike = OnOff(tok);
        break;
    case TRtfKw::V:
        c.Hidden = OnOff(tok);
        break;
    case TRtfKw::Ul:
        c.Underline = OnOff(tok) ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline;
        break;
    case TRtfKw::Ulnone:
        c.Underline = QTextCharFormat::NoUnderline;
        break;
    case TRtfKw::Uld:
        c.Underline = OnOff(tok) ? QTextCharFormat::DotLine : QTextCharFormat::NoUnderline;
        break;
    case TRtfKw::Uldash:
        c.Underline = OnOff(tok) ? QTextCharFormat::DashUnderline : QTextCharFormat::NoUnderline;
        break;
    case TRtfKw::Uldashd:
        c.Underline = OnOff(tok) ? QTextCharFormat::DashDotLine : QTextCharFormat::NoUnderline;
        break;
    case TRtfKw::Uldashdd:
        c.Underline = OnOff(tok) ? QTextCharFormat::DashDotDotLine : QTextCharFormat::NoUnderline;
        break;
    case TRtfKw::Ulwave:
        c.Underline = OnOff(tok) ? QTextCharFormat::WaveUnderline : QTextCharFormat::NoUnderline;
        break;
    case TRtfKw::Fs:
        // \fs0 and \fs without a number leave the size alone; \fs24 is 12 points.
        if (p > 0)
            c.HalfPoints = qMin(p, kMaxHalfPoints);
        break;
    case TRtfKw::Cf:
        c.Fg = qMax(0, p);
        break;
    case TRtfKw::Cb:
    case TRtfKw::Highlight:
        c.Bg = qMax(0, p);
        break;
    case TRtfKw::Super:
        c.VAlign = 1;
        break;
    case TRtfKw::Sub:
        c.VAlign = 2;
        break;
    case TRtfKw::Nosupersub:
        c.VAlign = 0;
        break;
    case TRtfKw::Up:
        c.VAlign = (!tok.HasParam || p > 0) ? 1 : 0;
        break;
    case TRtfKw::Dn:
        c.VAlign = (!tok.HasParam || p > 0) ? 2 : 0;
        break;
    default:
        return false;
    }
    return true;
}

bool TRtfParser::HandleParaWord(TRtfKw kw, const TmtRtfToken& tok)
{
    TRtfParaState& para = State().Para;
    const TRtfDest dest = State().Dest;
    switch (kw) {
    case TRtfKw::Pard:
        // Clears tabs, list membership and the table flag as well, so \intbl and \ls count only
        // when they follow \pard.
        para = TRtfParaState();
        break;
    case TRtfKw::Ql:
        para.Align = 0;
        break;
    case TRtfKw::Qc:
        para.Align = 1;
        break;
    case TRtfKw::Qr:
        para.Align = 2;
        break;
    case TRtfKw::Qj:
        para.Align = 3;
        break;
    case TRtfKw::Li:
        para.Li = Twips(tok);
        break;
    case TRtfKw::Ri:
        para.Ri = Twips(tok);
        break;
    case TRtfKw::Fi:
        para.Fi = Twips(tok);
        break;
    case TRtfKw::Sb:
        para.Sb = Twips(tok);
        break;
    case TRtfKw::Sa:
        para.Sa = Twips(tok);
        break;
    case TRtfKw::Sl:
        para.Sl = Twips(tok);
        break;
    case TRtfKw::Slmult:
        para.SlMult = OnOff(tok);
        break;
    case TRtfKw::Tqr:
        para.NextTabType = QTextOption::RightTab;
        break;
    case TRtfKw::Tqc:
        para.NextTabType = QTextOption::CenterTab;
        break;
    case TRtfKw::Tqdec:
        para.NextTabType = QTextOption::DelimiterTab;
        break;
    case TRtfKw::Tx:
        // Tab stops beyond the limit are dropped. For \tqr\tx1440 this adds a right tab at 1440 /
        // 15 = 96 pixels.
        if (para.Tabs.size() < TmtRtfReader::kMaxTabStops) {
            const QChar delim = para.NextTabType == QTextOption::DelimiterTab ? QChar(u'.') : QChar();
            para.Tabs.append(QTextOption::Tab(qMax(0, Twips(tok)) / 15.0, para.NextTabType, delim));
        }
        // A tab kind applies to a single \tx, so it goes back to left even when the stop was
        // dropped.
        para.NextTabType = QTextOption::LeftTab;
        break;
    case TRtfKw::Pagebb:
        para.PageBreakBefore = OnOff(tok);
        break;
    case TRtfKw::Rtlpar:
        para.Rtl = true;
        break;
    case TRtfKw::Ltrpar:
        para.Rtl = false;
        break;
    case TRtfKw::Ls:
        if (dest == TRtfDest::ListOverride)
            FCurOverrideLs = tok.Param;
        else
            para.Ls = tok.Param;
        break;
    case TRtfKw::Ilvl:
        // The builder keeps an array of nine lists for each \ls, one per level, so the level has
        // to stay within 0 to 8.
        para.Ilvl = qBound(0, tok.Param, 8);
        break;
    case TRtfKw::Outlinelevel:
        para.OutlineLevel = tok.HasParam && tok.Param >= 0 && tok.Param <= 8 ? tok.Param : -1;
        break;
    case TRtfKw::Par:
    case TRtfKw::Sect:
    case TRtfKw::Nestrow:
        // The state passed is the one at the end of the paragraph, so words such as \qc still
        // shape it when they follow its text. In other destinations the word is consumed without
        // effect.
        if (dest == TRtfDest::Normal)
            Out().EndParagraph(para, CharFormat());
        break;
    case TRtfKw::Page:
        if (dest == TRtfDest::Normal)
            Out().PageBreak(para, CharFormat());
        break;
    default:
        return false;
    }
    return true;
}

bool TRtfParser::HandleTableWord(TRtfKw kw, const TmtRtfToken& tok)
{
    TRtfParaState& para = State().Para;
    const bool normal = State().Dest == TRtfDest::Normal;
    switch (kw) {
    case TRtfKw::Intbl:
        para.InTable = OnOff(tok);
        break;
    case TRtfKw::Itap:
        // The nesting depth shrinks to yes or no because nested tables are flattened: \itap2
        // counts as inside the table, \itap0 as outside.
        para.InTable = tok.HasParam && tok.Param > 0;
        break;
    case TRtfKw::Trowd:
        Out().ResetRowDefinition();
        break;
    case TRtfKw::Cellx:
        Out().AddCellBoundary(Twips(tok));
        break;
    case TRtfKw::CellBorder:
        Out().SetTableBorders();
        break;
    case TRtfKw::Cell:
        if (normal)
            Out().EndCell(para, CharFormat());
        break;
    case TRtfKw::Row:
        if (normal)
            Out().EndRow();
        break;
    default:
        return false;
    }
    return true;
}

// ---- pictures ----

bool TRtfParser::HandlePictWord(TRtfKw kw, const TmtRtfToken& tok)
{
    const int p = tok.HasParam ? qBound(0, tok.Param, 10'000'000) : 0;
    if (kw == TRtfKw::Pict) {
        SetDest(TRtfDest::Pict);
        // Starts from an empty picture so that no bytes, sizes or half-read hex digit of the
        // previous one remain.
        FPict = TPict();
        return true;
    }
    // Outside a picture its words are claimed but change nothing; other words are passed on.
    if (State().Dest != TRtfDest::Pict)
        return kw == TRtfKw::Pngblip || kw == TRtfKw::Jpegblip || kw == TRtfKw::OtherPicture
            || kw == TRtfKw::Picw || kw == TRtfKw::Pich || kw == TRtfKw::Picwgoal || kw == TRtfKw::Pichgoal
            || kw == TRtfKw::Picscalex || kw == TRtfKw::Picscaley;
    switch (kw) {
    case TRtfKw::Pngblip:
        FPict.Kind = TPict::pkPng;
        break;
    case TRtfKw::Jpegblip:
        FPict.Kind = TPict::pkJpeg;
        break;
    case TRtfKw::OtherPicture:
        FPict.Kind = TPict::pkOther;
        break;
    case TRtfKw::Picw:
        FPict.W = p;
        break;
    case TRtfKw::Pich:
        FPict.H = p;
        break;
    case TRtfKw::Picwgoal:
        FPict.GoalW = p;
        break;
    case TRtfKw::Pichgoal:
        FPict.GoalH = p;
        break;
    case TRtfKw::Picscalex:
        FPict.ScaleX = qBound(1, p, 10000);
        break;
    case TRtfKw::Picscaley:
        FPict.ScaleY = qBound(1, p, 10000);
        break;
    default:
        return false;
    }
    return true;
}

// Hex digits may arrive split over several calls, so a lone first digit waits in Nibble: "8" and
// later "9" give 8 * 16 + 9 = 137. Line breaks and other characters that are not hex digits are
// passed over.
void TRtfParser::AppendPictHex(QByteArrayView bytes)
{
    if (FPict.TooBig)
        return;
    for (char c : bytes) {
        const int v = TmtRtfLexer::HexValue(c);
        if (v < 0)
            continue;
        if (FPict.Nibble < 0) {
            FPict.Nibble = v;
            continue;
        }
        if (FPict.Data.size() >= TmtRtfReader::kMaxPictureBytes) {
            // TooBig lasts until the next \pict: the bytes are released and further data is
            // ignored, so a picture is kept whole or not at all.
            FPict.TooBig = true;
            FPict.Data.clear();
            return;
        }
        FPict.Data.append(char(FPict.Nibble * 16 + v));
        FPict.Nibble = -1;
    }
}

void TRtfParser::AppendPictData(QByteArrayView bytes)
{
    if (FPict.TooBig)
        return;
    // Checked for the whole block before it is copied; a total of exactly the limit is still
    // accepted.
    if (FPict.Data.size() + bytes.size() > TmtRtfReader::kMaxPictureBytes) {
        FPict.TooBig = true;
        FPict.Data.clear();
        return;
    }
    FPict.Data.append(bytes.data(), bytes.size());
}

// Returns a null image for anything that cannot or may not be shown; FinishPicture then puts the
// placeholder in its place.
QImage TRtfParser::DecodePicture()
{
    static const QList<QByteArray> kShown { QByteArrayLiteral("png"), QByteArrayLiteral("jpeg") };
    QBuffer buf;
    buf.setData(FPict.Data);
    if (!buf.open(QIODevice::ReadOnly))
        return QImage();
    // The size from the header, checked before any decoder allocates.
    const TmtPictureHeader header = TmtPictureReader::Header(buf, kShown);
    if (!header.IsValid() || header.Size.width() > TmtRtfReader::kMaxPictureSide
        || header.Size.height() > TmtRtfReader::kMaxPictureSide || header.Pixels() > kMaxPicturePixels)
        return QImage();
    // A negative budget means no limit. Pixels are charged before decoding: with 1,000,000
    // allowed, two pictures of 800 x 600 leave 40,000, and a third is refused without being
    // charged.
    if (FPixelBudget >= 0) {
        if (header.Pixels() > FPixelBudget) {
            FPicturesOverLimit = true;
            return QImage();
        }
        FPixelBudget -= header.Pixels();
    }
    return TmtPictureReader::Read(buf, TmtRtfReader::kMaxPictureSide, kMaxPicturePixels, kShown);
}

// Inserts an image whatever happened to the data: the decoded picture, a mark when pictures are
// not decoded, or the placeholder.
void TRtfParser::FinishPicture()
{
    const bool known = FPict.Kind == TPict::pkPng || FPict.Kind == TPict::pkJpeg;
    QImage img;
    bool ok = false;
    if (known && !FPict.TooBig && !FPict.Data.isEmpty()) {
        if (FDecodePictures) {
            img = DecodePicture();
            ok = !img.isNull();
        } else {
            ok = true;
        }
    }
    // Keeps the first damage found; a later one does not replace its message.
    if (FPict.TooBig && !FDamaged) {
        FDamaged = true;
        FDamage = QStringLiteral("a picture in it is too large and was left out.");
    }
    // Display size: the goal size in twips, else the picture's own size
    // (pixels for bitmaps, hundredths of a millimetre for metafiles).
    qreal w = FPict.GoalW / 15.0;
    qreal h = FPict.GoalH / 15.0;
    // Width and height fall back separately. For a metafile, 2540 hundredths of a millimetre are
    // one inch and so give 96 pixels.
    if (w <= 0)
        w = !img.isNull() ? img.width() : known ? FPict.W : FPict.W * 96.0 / 2540.0;
    if (h <= 0)
        h = !img.isNull() ? img.height() : known ? FPict.H : FPict.H * 96.0 / 2540.0;
    w = w * FPict.ScaleX / 100.0;
    h = h * FPict.ScaleY / 100.0;
    // Covers pictures that state no usable size. Both sides are replaced even if only one is too
    // small.
    if (w < 1 || h < 1)
        w = h = 32;
    w = qMin(w, qreal(TmtRtfReader::kMaxPictureSide));
    h = qMin(h, qreal(TmtRtfReader::kMaxPictureSide));

    QString name;
    if (ok && FDecodePictures) {
        // The name depends on the bytes alone, so a picture that occurs twice shares one resource.
        name = QStringLiteral("rtfimage:")
            + QString::fromLatin1(QCryptographicHash::hash(FPict.Data, QCryptographicHash::Sha1).toHex());
        FDoc->addResource(QTextDocument::ImageResource, QUrl(name), img);
    } else if (ok) {
        name = QStringLiteral("rtfimage:undecoded");
    } else {
        name = QStringLiteral("rtfimage:placeholder");
        // The placeholders share one resource, added on first use; their sizes differ through the
        // format below.
        if (FDecodePictures && !FPlaceholderAdded) {
            FDoc->addResource(QTextDocument::ImageResource, QUrl(name), MtRtfPlaceholderPicture());
            FPlaceholderAdded = true;
        }
    }
    QTextImageFormat f;
    f.setName(name);
    // A picture shown at its own size keeps no size of its own, as one inserted in an editor.
    if (img.isNull() || !qFuzzyCompare(w, qreal(img.width())) || !qFuzzyCompare(h, qreal(img.height()))) {
        f.setWidth(w);
        f.setHeight(h);
    }
    Out().InsertImage(f, State().Para);
}
