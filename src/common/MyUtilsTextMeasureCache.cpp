#include "common/MyUtilsTextMeasureCache.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QMutexLocker>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>
#include <vector>

namespace {

// TKey::Context: the piece has lines before it (laid out behind a letter of
// the text's script and a line separator), lines after it (a line separator
// follows), or it is a first piece without letters whose neutral characters
// take the script of a later line (laid out before a separator and a letter).
enum TContext : int {
    ctxLinesBefore = 1,
    ctxLinesAfter = 2,
    ctxLetterAfter = 4,
    ctxScriptShift = 8, // the text's script above the flags
};

// Qt lays the text out on one very wide line unless it wraps.
constexpr qreal UnwrappedLineWidth = 0x01000000;

// A letter of each script whose texts are measured piece by piece.
QChar ScriptLetter(QChar::Script aScript)
{
    switch (aScript) {
    case QChar::Script_Latin:
        return u'a';
    case QChar::Script_Greek:
        return QChar(0x03B1);
    case QChar::Script_Cyrillic:
        return QChar(0x0430);
    default:
        return u'#'; // no letters at all: every character is neutral
    }
}

// Whether a character's bidirectional class leaves a left-to-right paragraph
// at one level throughout, whatever stands around it.
bool LeftToRightOnly(char32_t aChar)
{
    switch (QChar::direction(aChar)) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirNSM:
    case QChar::DirBN:
    case QChar::DirS:
    case QChar::DirWS:
    case QChar::DirON:
        return true;
    default:
        return false;
    }
}

// The line-break rule for numbers ("(PR|PO)? (OP|HY)? NU (NU|SY|IS)* (CL|CP)?
// (PR|PO)?", no break inside) runs on across line breaks in Qt. What a
// character does to a number that may be open before it: a letter closes any;
// ". , : ; /" and ") ] }" leave it as it was; anything else may open one
// (said without knowing every character's class, so "may").
enum class TNumberEffect : uint8_t { Closes, Keeps, MayOpen };

// What the cutting needs to know of a character.
struct TCharFacts {
    bool Allowed = false; // measured piece by piece (see CutIntoPieces)
    bool Mark = false;
    TNumberEffect Number = TNumberEffect::MayOpen;
    uint8_t Script = QChar::Script_Common;
};

TCharFacts FactsOf(char32_t aChar)
{
    TCharFacts f;
    // Line separators and the other breaks Qt knows, and the marker of a
    // text's length variants, change the text's lay-out.
    const bool breaks = (aChar < 0x20 && aChar != u'\t') || aChar == 0x85 || aChar == 0x9C || aChar == 0x2028
        || aChar == 0x2029;
    f.Allowed = !breaks && LeftToRightOnly(aChar);
    const QChar::Category category = QChar::category(aChar);
    f.Mark = aChar == 0x200D || category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
    f.Script = uint8_t(QChar::script(aChar));
    if (QChar::isLetter(aChar) || aChar == u'!' || aChar == u'?' || aChar == u'"' || aChar == u'\'')
        f.Number = TNumberEffect::Closes;
    else if (aChar == u'.' || aChar == u',' || aChar == u':' || aChar == u';' || aChar == u'/'
        || aChar == u')' || aChar == u']' || aChar == u'}')
        f.Number = TNumberEffect::Keeps;
    return f;
}

// What the scan of a text keeps of a character: whether it forbids measuring
// piece by piece, and the script of its letters.
enum TScanBits : uint8_t {
    sbRefused = 1, // see TCharFacts::Allowed; or a letter of another script
    sbLatin = 2,
    sbGreek = 4,
    sbCyrillic = 8,
    sbLetters = sbLatin | sbGreek | sbCyrillic,
};

uint8_t ScanBits(const TCharFacts& aFacts)
{
    if (!aFacts.Allowed)
        return sbRefused;
    switch (aFacts.Script) {
    case QChar::Script_Latin:
        return sbLatin;
    case QChar::Script_Greek:
        return sbGreek;
    case QChar::Script_Cyrillic:
        return sbCyrillic;
    default:
        return aFacts.Script > QChar::Script_Common ? sbRefused : 0;
    }
}

// The facts of Latin, Greek and Cyrillic characters, U+0000 to FactsTableEnd,
// and their scan bits.
constexpr char32_t FactsTableEnd = 0x0530;
struct TFactsTable {
    std::vector<TCharFacts> Facts;
    std::vector<uint8_t> Bits;
};
const TFactsTable& FactsTable()
{
    static const TFactsTable table = [] {
        TFactsTable t;
        t.Facts.resize(FactsTableEnd);
        t.Bits.resize(FactsTableEnd);
        for (char32_t c = 0; c < FactsTableEnd; ++c) {
            t.Facts[c] = FactsOf(c);
            t.Bits[c] = ScanBits(t.Facts[c]);
        }
        return t;
    }();
    return table;
}

// The scan bits of all characters of aLine (sbRefused for a lone surrogate).
uint8_t LineScanBits(const QString& aLine, const uint8_t* aBits)
{
    const char16_t* chars = reinterpret_cast<const char16_t*>(aLine.constData());
    const qsizetype n = aLine.size();
    uint8_t bits = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t c = chars[i];
        if (c < FactsTableEnd) {
            bits |= aBits[c];
            continue;
        }
        if (QChar::isSurrogate(c)) {
            if (!QChar::isHighSurrogate(c) || i + 1 >= n || !QChar::isLowSurrogate(chars[i + 1]))
                return sbRefused;
            bits |= ScanBits(FactsOf(QChar::surrogateToUcs4(char16_t(c), chars[i + 1])));
            ++i;
        } else {
            bits |= ScanBits(FactsOf(c));
        }
    }
    return bits;
}

// Whether a number may be open after aLine, given aOpenBefore: the last
// character that the number rule reads (not a line's first character, a
// space, or a character after a zero-width joiner) and that does not keep
// the state decides.
bool NumberOpenAfter(const QString& aLine, bool aOpenBefore, const TCharFacts* aFacts)
{
    const char16_t* chars = reinterpret_cast<const char16_t*>(aLine.constData());
    for (qsizetype i = aLine.size() - 1; i > 0; --i) {
        char32_t c = chars[i];
        qsizetype at = i;
        if (QChar::isLowSurrogate(c) && QChar::isHighSurrogate(chars[i - 1])) {
            c = QChar::surrogateToUcs4(chars[i - 1], char16_t(c));
            at = i - 1;
        }
        i = at;
        if (at == 0)
            break;
        if (chars[at - 1] == 0x200D || c == u' ' || c == u'\t')
            continue;
        const TCharFacts f = c < FactsTableEnd ? aFacts[c] : FactsOf(c);
        if (f.Mark)
            return true;
        if (f.Number != TNumberEffect::Keeps)
            return f.Number == TNumberEffect::MayOpen;
    }
    return aOpenBefore;
}

// A run of whole lines laid out together: [First, Last].
struct TPieceSpan {
    qsizetype First = 0;
    qsizetype Last = 0;
    bool HasLetter = false; // a letter of the text's script
};

// Cuts aLines into pieces that lay out alone as they do in the whole text;
// false when the text must be measured whole.
bool CutIntoPieces(const QStringList& aLines, std::vector<TPieceSpan>& aPieces, QChar::Script& aScript)
{
    const TFactsTable& table = FactsTable();
    uint8_t textBits = 0;
    bool numberOpen = false;
    TPieceSpan piece;
    for (qsizetype l = 0; l < aLines.size(); ++l) {
        const QString& line = aLines.at(l);
        const uint8_t bits = LineScanBits(line, table.Bits.data());
        textBits |= bits;
        if (textBits & sbRefused)
            return false;
        piece.HasLetter = piece.HasLetter || (bits & sbLetters);
        numberOpen = NumberOpenAfter(line, numberOpen, table.Facts.data());
        if (!numberOpen || l + 1 == aLines.size()) {
            piece.Last = l;
            aPieces.push_back(piece);
            piece = TPieceSpan { l + 1, l + 1, false };
        }
    }
    // Letters of one script at most.
    switch (textBits & sbLetters) {
    case 0:
        aScript = QChar::Script_Common;
        return true;
    case sbLatin:
        aScript = QChar::Script_Latin;
        return true;
    case sbGreek:
        aScript = QChar::Script_Greek;
        return true;
    case sbCyrillic:
        aScript = QChar::Script_Cyrillic;
        return true;
    default:
        return false;
    }
}

QString JoinedLines(const QStringList& aLines, qsizetype aFirst, qsizetype aLast)
{
    if (aFirst == aLast)
        return aLines.at(aFirst);
    QString s;
    for (qsizetype l = aFirst; l <= aLast; ++l) {
        if (l > aFirst)
            s += u'\n';
        s += aLines.at(l);
    }
    return s;
}

} // namespace

TmtTextMeasureCache::TmtTextMeasureCache(qsizetype aCapacity)
    : FPieces(aCapacity)
{
}

void TmtTextMeasureCache::Clear()
{
    QMutexLocker lock(&FLock);
    FPieces.clear();
    FRecent.clear();
}

int TmtTextMeasureCache::FontId(const QFont& aFont, const QPaintDevice* aDevice)
{
    // Most measures come one after the other in the same font (a map's
    // topics share a few): the last font is known without spelling it out.
    const int dpiX = aDevice->logicalDpiX();
    const int dpiY = aDevice->logicalDpiY();
    if (FLastFontId > 0 && FLastFontKnown && FLastDpiX == dpiX && FLastDpiY == dpiY && aFont == FLastFont)
        return FLastFontIdUsed;
    // All a font's metrics depend on, and the device's resolution.
    const QString key = aFont.toString() + u'|' + aFont.families().join(u',') + u'|'
        + QString::number(int(aFont.hintingPreference())) + u'|' + QString::number(int(aFont.kerning()))
        + u'|' + QString::number(dpiX) + u'|' + QString::number(dpiY);
    // Ids are never reused: when the table is dropped, entries of the old
    // ids are no longer found and age out.
    static constexpr qsizetype MaxFonts = 4096;
    if (FFontIds.size() >= MaxFonts)
        FFontIds.clear();
    auto it = FFontIds.find(key);
    if (it == FFontIds.end())
        it = FFontIds.insert(key, ++FLastFontId);
    FLastFont = aFont;
    FLastDpiX = dpiX;
    FLastDpiY = dpiY;
    FLastFontKnown = true;
    FLastFontIdUsed = it.value();
    return it.value();
}

TmtTextMeasureCache::TPiece TmtTextMeasureCache::LayOut(const TKey& aKey, QTextLayout& aLayout)
{
    const auto script = QChar::Script(aKey.Context / ctxScriptShift);
    QString text;
    text.reserve(aKey.Text.size() + 4);
    if (aKey.Context & ctxLinesBefore) {
        text += ScriptLetter(script);
        text += QChar(QChar::LineSeparator);
    }
    const qsizetype start = text.size();
    for (const QChar c : aKey.Text)
        text += c == u'\n' ? QChar(QChar::LineSeparator) : c == u'\t' ? QChar(u' ') : c;
    const qsizetype end = text.size();
    if (aKey.Context & ctxLinesAfter)
        text += QChar(QChar::LineSeparator);
    if (aKey.Context & ctxLetterAfter)
        text += ScriptLetter(script);

    aLayout.setText(text);
    const qreal lineWidth = aKey.WrapWidth < 0 ? UnwrappedLineWidth : qreal(aKey.WrapWidth);
    TPiece piece;
    aLayout.beginLayout();
    for (;;) {
        QTextLine line = aLayout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        // The lines of the piece itself: from its start to its last line
        // break (a line after a final separator belongs to it too).
        if (line.textStart() < start || line.textStart() > end)
            continue;
        piece.Width = std::max(piece.Width, line.naturalTextWidth());
        piece.Heights.append(line.ascent() + line.descent());
    }
    aLayout.endLayout();
    return piece;
}

namespace {

// The same strings (not only equal ones): a string held by the list of a
// recent measure cannot change without getting a buffer of its own.
bool SameStrings(const QStringList& aA, const QStringList& aB)
{
    if (aA.size() != aB.size())
        return false;
    for (qsizetype i = 0; i < aA.size(); ++i) {
        const QString& a = aA.at(i);
        const QString& b = aB.at(i);
        if (a.size() != b.size() || (!a.isEmpty() && !a.isSharedWith(b)))
            return false;
    }
    return true;
}

} // namespace

QSize TmtTextMeasureCache::Measure(
    const QStringList& aLines, const QFont& aFont, const QPaintDevice* aDevice, int aWrapWidth)
{
    int fontId = 0;
    {
        QMutexLocker lock(&FLock);
        fontId = FontId(aFont, aDevice);
        for (const TRecent& r : FRecent)
            if (r.FontId == fontId && r.WrapWidth == aWrapWidth && SameStrings(r.Lines, aLines))
                return r.Size;
    }
    const QSize size = MeasureLines(aLines, aFont, aDevice, aWrapWidth, fontId);
    QMutexLocker lock(&FLock);
    if (FRecent.size() >= RecentCount)
        FRecent.pop_back();
    FRecent.push_front(TRecent { aLines, fontId, aWrapWidth, size });
    return size;
}

QSize TmtTextMeasureCache::MeasureLines(
    const QStringList& aLines, const QFont& aFont, const QPaintDevice* aDevice, int aWrapWidth, int aFontId)
{
    // Lines that hold line breaks themselves are cut there, as Qt would.
    const bool hasBreaks = std::any_of(aLines.cbegin(), aLines.cend(),
        [](const QString& l) { return l.contains(u'\r') || l.contains(u'\n'); });
    QStringList split;
    if (hasBreaks) {
        QString joined = aLines.join(u'\n');
        joined.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        joined.replace(u'\r', u'\n');
        split = joined.split(u'\n');
    }
    const QStringList& lines = hasBreaks ? split : aLines;

    const bool empty = lines.isEmpty() || (lines.size() == 1 && lines.front().isEmpty());
    qsizetype chars = lines.size();
    for (const QString& l : lines)
        chars += l.size();
    std::vector<TPlacedPiece> pieces;
    if (empty || chars < MinKeptChars || !CollectPieces(lines, aFont, aDevice, aWrapWidth, aFontId, pieces)) {
        ++FLayoutCount;
        const QFontMetrics fm(aFont, aDevice);
        const QString joined = lines.join(u'\n');
        const QRect r = aWrapWidth < 0
            ? fm.boundingRect(QRect(), 0, joined)
            : fm.boundingRect(QRect(0, 0, aWrapWidth, 0), Qt::TextWordWrap, joined);
        return r.size();
    }

    // The bounding rectangle as Qt builds it: lines at whole pixels, the
    // font's leading between them, the outer edges rounded up.
    const qreal leading = QFontMetricsF(aFont, aDevice).leading();
    qreal width = 0;
    qreal height = -leading;
    for (const TPlacedPiece& placed : pieces) {
        width = std::max(width, placed.Piece->Width);
        for (const qreal h : placed.Piece->Heights) {
            height += leading;
            height = qCeil(height);
            height += h;
        }
    }
    return { qCeil(width), qCeil(height) };
}

bool TmtTextMeasureCache::Pieces(const QStringList& aLines, const QFont& aFont, const QPaintDevice* aDevice,
    int aWrapWidth, std::vector<TPlacedPiece>& aPieces)
{
    aPieces.clear();
    if (aLines.isEmpty() || !aDevice)
        return false;
    int fontId = 0;
    {
        QMutexLocker lock(&FLock);
        fontId = FontId(aFont, aDevice);
    }
    return CollectPieces(aLines, aFont, aDevice, aWrapWidth, fontId, aPieces);
}

bool TmtTextMeasureCache::CollectPieces(const QStringList& aLines, const QFont& aFont,
    const QPaintDevice* aDevice, int aWrapWidth, int aFontId, std::vector<TPlacedPiece>& aPieces)
{
    std::vector<TPieceSpan> spans;
    QChar::Script script = QChar::Script_Common;
    if (!CutIntoPieces(aLines, spans, script))
        return false;

    std::vector<TKey> keys(spans.size());
    std::vector<TPieceRef> pieces(spans.size());
    std::vector<size_t> missing;
    {
        QMutexLocker lock(&FLock);
        for (size_t p = 0; p < spans.size(); ++p) {
            const TPieceSpan& s = spans[p];
            int context = int(script) * ctxScriptShift;
            if (p > 0)
                context |= ctxLinesBefore;
            if (p + 1 < spans.size())
                context |= ctxLinesAfter;
            if (p == 0 && !s.HasLetter && script != QChar::Script_Common && spans.size() > 1)
                context |= ctxLetterAfter;
            keys[p] = TKey { aFontId, aWrapWidth, context, JoinedLines(aLines, s.First, s.Last) };
            if (const TPieceRef* known = FPieces.object(keys[p]))
                pieces[p] = *known;
            else
                missing.push_back(p);
        }
    }
    // A piece that stands more than once (empty lines, repeated lines) is
    // laid out once.
    std::vector<std::pair<size_t, size_t>> repeats; // (piece, the same piece laid out)
    if (missing.size() > 1) {
        QHash<TKey, size_t> first;
        first.reserve(qsizetype(missing.size()));
        std::vector<size_t> distinct;
        for (const size_t p : missing) {
            const auto it = first.constFind(keys[p]);
            if (it == first.cend()) {
                first.insert(keys[p], p);
                distinct.push_back(p);
            } else {
                repeats.emplace_back(p, it.value());
            }
        }
        missing.swap(distinct);
    }
    if (!missing.empty()) {
        // As QFontMetrics::boundingRect lays a text out: left to right,
        // aligned left, word wrap at the given width. One layout and one font
        // resolved for the device serve all pieces.
        QTextLayout layout(QString(), QFont(aFont, aDevice), aDevice);
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        for (const size_t p : missing)
            pieces[p] = std::make_shared<const TPiece>(LayOut(keys[p], layout));
        FLayoutCount += int64_t(missing.size());
        QMutexLocker lock(&FLock);
        for (const size_t p : missing) {
            const qsizetype cost = keys[p].Text.size() + 16 + qsizetype(pieces[p]->Heights.size());
            FPieces.insert(keys[p], new TPieceRef(pieces[p]), cost);
        }
    }
    for (const auto& [p, same] : repeats)
        pieces[p] = pieces[same];

    aPieces.resize(spans.size());
    for (size_t p = 0; p < spans.size(); ++p)
        aPieces[p] = TPlacedPiece { spans[p].First, std::move(pieces[p]) };
    return true;
}
