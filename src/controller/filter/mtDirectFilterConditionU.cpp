#include "controller/filter/mtDirectFilterConditionU.h"

#include "controller/filter/mtMapFilterItemU.h"
#include "model/TMindMap.h"
#include "model/TmmTopic.h"
#include "model/mmIconU.h"
#include "model/mmTopicListU.h"
#include "model/mtCommonTypesU_Tags.h"

namespace {

// SQLite refuses longer LIKE patterns (bytes of UTF-8).
constexpr qsizetype kDirectFilterMaxLikePattern = 50000;

// The code point at aText[aPos] and how many UTF-16 units it takes; a lone
// surrogate reads as U+FFFD, as it does once converted for the database.
inline char32_t DirectFilterCodePoint(QStringView aText, qsizetype aPos, qsizetype& aLen)
{
    const char16_t c = aText[aPos].unicode();
    aLen = 1;
    if (QChar::isHighSurrogate(c) && aPos + 1 < aText.size()
        && QChar::isLowSurrogate(aText[aPos + 1].unicode())) {
        aLen = 2;
        return QChar::surrogateToUcs4(c, aText[aPos + 1].unicode());
    }
    if (QChar::isSurrogate(c))
        return 0xFFFD;
    return c;
}

inline char32_t DirectFilterAsciiLower(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

inline bool DirectFilterSameNoCase(char32_t a, char32_t b)
{
    return a == b || (a < 0x80 && b < 0x80 && DirectFilterAsciiLower(a) == DirectFilterAsciiLower(b));
}

// The text up to its first NUL (the database reads its strings that far).
QStringView DirectFilterUpToNul(QStringView aText)
{
    const qsizetype nul = aText.indexOf(QChar(u'\0'));
    return nul < 0 ? aText : aText.first(nul);
}

bool DirectFilterIsString(const QVariant& v) { return v.typeId() == QMetaType::QString; }

} // namespace

std::optional<TDirectFilterCondition> TDirectFilterCondition::Parse(
    const QString& aWhereSql, const QVariantList& aParams)
{
    if (aWhereSql.isEmpty())
        return std::nullopt;
    TDirectFilterCondition cond;
    qsizetype param = 0;
    const QStringList pieces = aWhereSql.split(QStringLiteral(" or "));
    for (const QString& piece : pieces) {
        TAlternative alt;
        if (piece == QLatin1StringView(kTextLikeSqlFragment)) {
            if (param + 1 > aParams.size() || !DirectFilterIsString(aParams[param]))
                return std::nullopt;
            alt.Kind = TKind::Text;
            alt.Never = aParams[param].isNull();
            alt.Value = aParams[param].toString();
            if (alt.Value.toUtf8().size() > kDirectFilterMaxLikePattern)
                return std::nullopt;
            alt.Value = DirectFilterUpToNul(alt.Value).toString();
            param += 1;
            const QString& v = alt.Value;
            if (v.size() >= 2 && v.front() == u'%' && v.back() == u'%') {
                alt.Contains = true;
                for (qsizetype i = 1; i + 1 < v.size() && alt.Contains; ++i) {
                    const QChar c = v[i];
                    if (c == u'%' || c == u'_' || c == u'\r' || c == u'\n' || c.isSurrogate()
                        || c.unicode() == 0xFFFD)
                        alt.Contains = false;
                    else if (c.unicode() < 0x80) {
                        const char16_t low = char16_t(DirectFilterAsciiLower(c.unicode()));
                        alt.CoreHasLetter
                            = alt.CoreHasLetter || low != c.unicode() || (low >= u'a' && low <= u'z');
                        alt.Core += QChar(low);
                    } else
                        alt.Core += c;
                }
            }
        } else if (piece == QLatin1StringView(kTagSqlFragment)) {
            if (param + 1 > aParams.size() || !DirectFilterIsString(aParams[param]))
                return std::nullopt;
            alt.Kind = TKind::Tag;
            alt.Never = aParams[param].isNull();
            alt.Value = aParams[param].toString();
            param += 1;
        } else if (piece == QLatin1StringView(kIconSqlFragment)) {
            if (param + 2 > aParams.size() || aParams[param].typeId() != QMetaType::Int
                || !DirectFilterIsString(aParams[param + 1]))
                return std::nullopt;
            alt.Kind = TKind::Icon;
            alt.Never = aParams[param].isNull() || aParams[param + 1].isNull();
            alt.Group = aParams[param].toInt();
            alt.Value = aParams[param + 1].toString();
            param += 2;
        } else {
            return std::nullopt;
        }
        cond.FAlternatives.push_back(std::move(alt));
    }
    // Every value is used: a count that does not match is the engine's error to report.
    if (param != aParams.size())
        return std::nullopt;
    return cond;
}

bool TDirectFilterCondition::Like(QStringView aPattern, QStringView aText)
{
    aText = DirectFilterUpToNul(aText);
    const qsizetype m = aPattern.size();
    const qsizetype n = aText.size();
    qsizetype p = 0;
    qsizetype t = 0;
    qsizetype starP = -1; // just after the last "%" met
    qsizetype starT = 0; // where the text stood when it was met
    for (;;) {
        if (p < m && aPattern[p] == u'%') {
            starP = ++p;
            starT = t;
            continue;
        }
        if (t >= n)
            break;
        qsizetype tLen = 1;
        const char32_t c = DirectFilterCodePoint(aText, t, tLen);
        if (p < m) {
            qsizetype pLen = 1;
            const char32_t pc = DirectFilterCodePoint(aPattern, p, pLen);
            if (pc == U'_' || DirectFilterSameNoCase(pc, c)) {
                p += pLen;
                t += tLen;
                continue;
            }
        }
        if (starP < 0)
            return false;
        // The last "%" takes one more character and the rest is tried again.
        qsizetype skip = 1;
        DirectFilterCodePoint(aText, starT, skip);
        starT += skip;
        t = starT;
        p = starP;
    }
    while (p < m && aPattern[p] == u'%')
        ++p;
    return p == m;
}

bool TDirectFilterCondition::LineContains(QStringView aLine, const TAlternative& aAlt)
{
    const QStringView core = aAlt.Core;
    if (!aAlt.CoreHasLetter)
        return aLine.contains(core);
    const qsizetype m = core.size();
    const char16_t first = core[0].unicode();
    for (qsizetype i = 0; i + m <= aLine.size(); ++i) {
        if (char16_t(DirectFilterAsciiLower(aLine[i].unicode())) != first)
            continue;
        qsizetype k = 1;
        while (k < m && char16_t(DirectFilterAsciiLower(aLine[i + k].unicode())) == core[k].unicode())
            ++k;
        if (k == m)
            return true;
    }
    return false;
}

bool TDirectFilterCondition::EqualsNoCase(QStringView a, QStringView b)
{
    a = DirectFilterUpToNul(a);
    b = DirectFilterUpToNul(b);
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y && !(x < 0x80 && y < 0x80 && DirectFilterAsciiLower(x) == DirectFilterAsciiLower(y)))
            return false;
    }
    return true;
}

bool TDirectFilterCondition::Matches(const TmmTopic* aTopic) const
{
    bool textBuilt = false;
    for (const TAlternative& alt : FAlternatives) {
        if (alt.Never)
            continue;
        switch (alt.Kind) {
        case TKind::Text:
            if (alt.Contains) {
                if (alt.Core.isEmpty())
                    return true;
                for (const QString& line : aTopic->GetText())
                    if (LineContains(line, alt))
                        return true;
                break;
            }
            if (!textBuilt) {
                // The topic's lines as the engine stores them, each ended by CR LF.
                FTextBuffer.resize(0);
                for (const QString& line : aTopic->GetText()) {
                    FTextBuffer += line;
                    FTextBuffer += QLatin1StringView("\r\n");
                }
                textBuilt = true;
            }
            if (Like(alt.Value, FTextBuffer))
                return true;
            break;
        case TKind::Tag:
            if (const THashedTagList* tags = aTopic->GetTags())
                for (int i = 0; i < tags->Count(); ++i)
                    if (EqualsNoCase(tags->Get(i), alt.Value))
                        return true;
            break;
        case TKind::Icon:
            if (const TmmIconList* icons = aTopic->GetIcons())
                for (int i = 0; i < icons->Count(); ++i) {
                    const TmmIcon* icon = icons->Items(i);
                    if (int(icon->UserIconGroupType()) == alt.Group && icon->IconName() == alt.Value)
                        return true;
                }
            break;
        }
    }
    return false;
}

QSet<QString> TDirectFilterCondition::MatchingIds(const TMindMap* aMap) const
{
    QSet<QString> ids;
    if (!aMap)
        return ids;
    ForEachFilterTreeTopic(aMap, [&](const TmmTopic* t) {
        if (Matches(t))
            ids.insert(t->GetObjId());
    });
    return ids;
}
