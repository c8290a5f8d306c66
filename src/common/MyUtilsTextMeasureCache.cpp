#include "common/MyUtilsTextMeasureCache.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QMutexLocker>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>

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
// (PR|PO)?", no break inside) runs on across line breaks in Qt. Whether a
// number may still be open after a character: a letter closes any; after a
// closed state ". , : ; /" and ") ] }" keep it closed; anything else may
// open one (said without knowing every character's class, so "may").
enum class TNumber { Closed, MayBeOpen };
TNumber NumberAfter(TNumber aBefore, char32_t aChar)
{
    if (QChar::isLetter(aChar) || aChar == u'!' || aChar == u'?' || aChar == u'"' || aChar == u'\'')
        return TNumber::Closed;
    switch (aChar) {
    case u'.':
    case u',':
    case u':':
    case u';':
    case u'/':
    case u')':
    case u']':
    case u'}':
        return aBefore;
    default:
        return TNumber::MayBeOpen;
    }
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
    aScript = QChar::Script_Common;
    TNumber number = TNumber::Closed;
    TPieceSpan piece;
    for (qsizetype l = 0; l < aLines.size(); ++l) {
        const QString& line = aLines.at(l);
        const qsizetype n = line.size();
        char32_t prev = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const qsizetype at = i;
            char32_t c = line.at(i).unicode();
            if (QChar::isSurrogate(c)) {
                if (!QChar::isHighSurrogate(c) || i + 1 >= n || !line.at(i + 1).isLowSurrogate())
                    return false;
                c = QChar::surrogateToUcs4(line.at(i), line.at(i + 1));
                ++i;
            }
            // Line separators and the other breaks Qt knows, and the marker
            // of a text's length variants, change the text's lay-out.
            if ((c < 0x20 && c != u'\t') || c == 0x85 || c == 0x9C || c == 0x2028 || c == 0x2029)
                return false;
            if (!LeftToRightOnly(c))
                return false;
            const auto script = QChar::Script(QChar::script(c));
            if (script > QChar::Script_Common) {
                if (script != QChar::Script_Latin && script != QChar::Script_Greek
                    && script != QChar::Script_Cyrillic)
                    return false;
                if (aScript == QChar::Script_Common)
                    aScript = script;
                else if (script != aScript)
                    return false;
                piece.HasLetter = true;
            }
            // The number rule skips a line's first character, spaces, and a
            // character after a zero-width joiner; a mark may leave it either way.
            if (at == 0 || prev == 0x200D || c == u' ' || c == u'\t') {
            } else if (c == 0x200D || QChar::category(c) == QChar::Mark_NonSpacing
                || QChar::category(c) == QChar::Mark_SpacingCombining
                || QChar::category(c) == QChar::Mark_Enclosing) {
                number = TNumber::MayBeOpen;
            } else {
                number = NumberAfter(number, c);
            }
            prev = c;
        }
        if (number == TNumber::Closed || l + 1 == aLines.size()) {
            piece.Last = l;
            aPieces.push_back(piece);
            piece = TPieceSpan { l + 1, l + 1, false };
        }
    }
    return true;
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
}

int TmtTextMeasureCache::FontId(const QFont& aFont, const QImage* aDevice)
{
    // All a font's metrics depend on, and the device's resolution.
    const QString key = aFont.toString() + u'|' + aFont.families().join(u',') + u'|'
        + QString::number(int(aFont.hintingPreference())) + u'|' + QString::number(int(aFont.kerning()))
        + u'|' + QString::number(aDevice->logicalDpiX()) + u'|' + QString::number(aDevice->logicalDpiY());
    // Ids are never reused: when the table is dropped, entries of the old
    // ids are no longer found and age out.
    static constexpr qsizetype MaxFonts = 4096;
    if (FFontIds.size() >= MaxFonts)
        FFontIds.clear();
    auto it = FFontIds.find(key);
    if (it == FFontIds.end())
        it = FFontIds.insert(key, ++FLastFontId);
    return it.value();
}

TmtTextMeasureCache::TPiece TmtTextMeasureCache::LayOut(
    const TKey& aKey, const QFont& aFont, const QImage* aDevice) const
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

    // As QFontMetrics::boundingRect lays a text out: left to right, aligned
    // left, word wrap at the given width.
    QTextLayout layout(text, aFont, aDevice);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    const qreal lineWidth = aKey.WrapWidth < 0 ? UnwrappedLineWidth : qreal(aKey.WrapWidth);
    TPiece piece;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        // The lines of the piece itself: from its start to its last line
        // break (a line after a final separator belongs to it too).
        if (line.textStart() < start || line.textStart() > end)
            continue;
        piece.Width = std::max(piece.Width, line.naturalTextWidth());
        piece.Heights.push_back(line.ascent() + line.descent());
    }
    layout.endLayout();
    return piece;
}

QSize TmtTextMeasureCache::Measure(
    const QStringList& aLines, const QFont& aFont, const QImage* aDevice, int aWrapWidth)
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

    std::vector<TPieceSpan> spans;
    QChar::Script script = QChar::Script_Common;
    const bool empty = lines.isEmpty() || (lines.size() == 1 && lines.front().isEmpty());
    if (empty || !CutIntoPieces(lines, spans, script)) {
        ++FLayoutCount;
        const QFontMetrics fm(aFont, aDevice);
        const QString joined = lines.join(u'\n');
        const QRect r = aWrapWidth < 0
            ? fm.boundingRect(QRect(), 0, joined)
            : fm.boundingRect(QRect(0, 0, aWrapWidth, 0), Qt::TextWordWrap, joined);
        return r.size();
    }

    std::vector<TKey> keys(spans.size());
    std::vector<TPiece> pieces(spans.size());
    std::vector<size_t> missing;
    {
        QMutexLocker lock(&FLock);
        const int fontId = FontId(aFont, aDevice);
        for (size_t p = 0; p < spans.size(); ++p) {
            const TPieceSpan& s = spans[p];
            int context = int(script) * ctxScriptShift;
            if (p > 0)
                context |= ctxLinesBefore;
            if (p + 1 < spans.size())
                context |= ctxLinesAfter;
            if (p == 0 && !s.HasLetter && script != QChar::Script_Common && spans.size() > 1)
                context |= ctxLetterAfter;
            keys[p] = TKey { fontId, aWrapWidth, context, JoinedLines(lines, s.First, s.Last) };
            if (const TPiece* known = FPieces.object(keys[p]))
                pieces[p] = *known;
            else
                missing.push_back(p);
        }
    }
    for (const size_t p : missing)
        pieces[p] = LayOut(keys[p], aFont, aDevice);
    FLayoutCount += int64_t(missing.size());
    if (!missing.empty()) {
        QMutexLocker lock(&FLock);
        for (const size_t p : missing) {
            const qsizetype cost = keys[p].Text.size() + 16 + qsizetype(pieces[p].Heights.size());
            FPieces.insert(keys[p], new TPiece(pieces[p]), cost);
        }
    }

    // The bounding rectangle as Qt builds it: lines at whole pixels, the
    // font's leading between them, the outer edges rounded up.
    const qreal leading = QFontMetricsF(aFont, aDevice).leading();
    qreal width = 0;
    qreal height = -leading;
    for (const TPiece& piece : pieces) {
        width = std::max(width, piece.Width);
        for (const qreal h : piece.Heights) {
            height += leading;
            height = qCeil(height);
            height += h;
        }
    }
    return { qCeil(width), qCeil(height) };
}
