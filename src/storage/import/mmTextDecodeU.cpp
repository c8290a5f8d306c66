#include "storage/import/mmTextDecodeU.h"

#include "common/MyUtilsLang.h"
#include "platform/rtf/mtRtfCodePages.h"

#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <optional>
#include <tuple>

// Named, not anonymous: the unity build puts this file beside others.
namespace MmTextDecode {

QString Lang(const char* aKey) { return GetLangStr(QLatin1String(aKey)); }

QString Fmt(const char* aKey, const QVariantList& aArgs) { return GetLangStrFmt(QLatin1String(aKey), aArgs); }

// The byte (counted from 1) at offset aAt, for a sentence.
QString ByteNo(qsizetype aAt) { return QString::number(aAt + 1); }

// Where the first byte that is no part of valid UTF-8 stands (-1: none), and
// how many characters of more than one byte the bytes before hold.
struct TUtf8Scan {
    qsizetype FirstBad = -1;
    qsizetype Multibyte = 0;
};

TUtf8Scan ScanUtf8(QByteArrayView aBytes)
{
    TUtf8Scan scan;
    const qsizetype n = aBytes.size();
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(aBytes[i]); };
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = at(i);
        if (b < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        char32_t cp = 0;
        char32_t least = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
            cp = b & 0x1F;
            least = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            cp = b & 0x0F;
            least = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            cp = b & 0x07;
            least = 0x10000;
        } else {
            scan.FirstBad = i;
            return scan;
        }
        for (int k = 1; k <= more; ++k) {
            if (i + k >= n || (at(i + k) & 0xC0) != 0x80) {
                scan.FirstBad = i;
                return scan;
            }
            cp = (cp << 6) | (at(i + k) & 0x3F);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            scan.FirstBad = i;
            return scan;
        }
        ++scan.Multibyte;
        i += more + 1;
    }
    return scan;
}

// A character no text holds: a control character other than the line and
// page ends and the tab, one no version of Unicode has assigned, one for
// private use, or a noncharacter.
bool Foreign(char32_t aCode)
{
    if (aCode < 0x20)
        return aCode != u'\t' && aCode != u'\n' && aCode != u'\r' && aCode != u'\f' && aCode != u'\v';
    if (aCode >= 0x7F && aCode <= 0x9F)
        return true;
    if (QChar::isNonCharacter(aCode))
        return true;
    const QChar::Category c = QChar::category(aCode);
    return c == QChar::Other_NotAssigned || c == QChar::Other_PrivateUse;
}

// UTF-16 in one byte order. Nothing when a surrogate stands alone; aBadAt
// then tells the offset of its first byte.
std::optional<QString> Utf16(QByteArrayView aBytes, bool aLittle, qsizetype* aBadAt = nullptr)
{
    const qsizetype units = aBytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    QChar* out = text.data();
    const auto unit = [&](qsizetype i) {
        const auto a = static_cast<unsigned char>(aBytes[2 * i]);
        const auto b = static_cast<unsigned char>(aBytes[2 * i + 1]);
        return aLittle ? char16_t(a | (b << 8)) : char16_t((a << 8) | b);
    };
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t u = unit(i);
        out[i] = QChar(u);
        const bool high = QChar::isHighSurrogate(u);
        const bool pairedHigh = high && i + 1 < units && QChar::isLowSurrogate(unit(i + 1));
        const bool pairedLow = QChar::isLowSurrogate(u) && i > 0 && QChar::isHighSurrogate(unit(i - 1));
        if (QChar::isSurrogate(u) && !pairedHigh && !pairedLow) {
            if (aBadAt)
                *aBadAt = 2 * i;
            return std::nullopt;
        }
    }
    return text;
}

// How like text a reading is, best first when compared: the fewest foreign
// characters, the most of the Basic Latin letters, digits, punctuation, blanks and
// line ends (every script's text holds some), the fewest scripts, the
// fewest blocks of 256 code points.
using TTextScore = std::tuple<qsizetype, qsizetype, qsizetype, qsizetype>;

TTextScore Score(const QString& aText)
{
    qsizetype foreign = 0, basic = 0;
    QSet<int> scripts, blocks;
    for (qsizetype i = 0; i < aText.size(); ++i) {
        char32_t code = aText[i].unicode();
        if (QChar::isHighSurrogate(code) && i + 1 < aText.size()) {
            code = QChar::surrogateToUcs4(aText[i], aText[i + 1]);
            ++i;
        }
        if (Foreign(code)) {
            ++foreign;
            continue;
        }
        if (code < 0x80)
            ++basic;
        const QChar::Script s = QChar::script(code);
        if (s != QChar::Script_Common && s != QChar::Script_Inherited && s != QChar::Script_Unknown)
            scripts.insert(int(s));
        blocks.insert(int(code >> 8));
    }
    return { foreign, -basic, scripts.size(), blocks.size() };
}

// UTF-16 without a byte-order mark: the byte order that reads as text with
// no foreign character, the better one where both do. Nothing when neither
// does. aLittle: the order found.
std::optional<QString> Utf16WithoutMark(QByteArrayView aBytes, bool& aLittle)
{
    if (aBytes.size() < 2 || aBytes.size() % 2 != 0)
        return std::nullopt;
    std::optional<QString> little = Utf16(aBytes, true);
    std::optional<QString> big = Utf16(aBytes, false);
    const TTextScore none { aBytes.size(), 0, 0, 0 };
    const TTextScore ls = little ? Score(*little) : none;
    const TTextScore bs = big ? Score(*big) : none;
    aLittle = ls <= bs;
    const TTextScore& best = aLittle ? ls : bs;
    if (std::get<0>(best) != 0)
        return std::nullopt;
    return aLittle ? little : big;
}

// Whether a reading of the bytes one character each (an 8-bit code page)
// meets a NUL or another control character, which no text holds.
bool ControlBytes(QByteArrayView aBytes)
{
    for (const char c : aBytes) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && Foreign(b)) || b == 0x7F)
            return true;
    }
    return false;
}

// The charset an HTML page's <meta> tag declares, lower case; empty when
// none is declared in its first 1,024 bytes.
QByteArray DeclaredCharset(QByteArrayView aBytes)
{
    const QByteArray head = aBytes.first(std::min<qsizetype>(aBytes.size(), 1024)).toByteArray().toLower();
    for (qsizetype meta = head.indexOf("<meta"); meta >= 0; meta = head.indexOf("<meta", meta + 5)) {
        qsizetype end = head.indexOf('>', meta);
        if (end < 0)
            end = head.size();
        qsizetype at = head.indexOf("charset", meta);
        if (at < 0 || at > end)
            continue;
        at += 7;
        while (at < end && (head[at] == ' ' || head[at] == '\t'))
            ++at;
        if (at >= end || head[at] != '=')
            continue;
        ++at;
        while (at < end && (head[at] == ' ' || head[at] == '\t' || head[at] == '"' || head[at] == '\''))
            ++at;
        qsizetype to = at;
        while (to < end
            && (QChar::isLetterOrNumber(uchar(head[to])) || head[to] == '-' || head[to] == '_'
                || head[to] == '.' || head[to] == ':'))
            ++to;
        if (to > at)
            return head.mid(at, to - at);
    }
    return {};
}

TmmDecodedText Refused(const QString& aWhy)
{
    TmmDecodedText d;
    d.Refusal = aWhy;
    return d;
}

TmmDecodedText Read(const QString& aText, const QString& aGuessed = QString())
{
    TmmDecodedText d;
    d.Text = aText;
    d.Guessed = aGuessed;
    return d;
}

// Windows-1252, refused when a byte is none of its characters.
TmmDecodedText Cp1252(QByteArrayView aBytes, const QString& aGuessed, const char* aRefusalKey,
    const QString& aDeclared = QString())
{
    QString text(aBytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < aBytes.size(); ++i) {
        const char16_t c = MtCp1252Char(static_cast<unsigned char>(aBytes[i]));
        if (c == 0)
            return Refused(aDeclared.isEmpty() ? Fmt(aRefusalKey, { ByteNo(i) })
                                               : Fmt(aRefusalKey, { aDeclared, ByteNo(i) }));
        text[i] = QChar(c);
    }
    return Read(text, aGuessed);
}

TmmDecodedText WithMark(QByteArrayView aBytes, QStringConverter::Encoding aEncoding)
{
    const QString notDecodable = Lang("lngRichImportNotDecodable");
    switch (aEncoding) {
    case QStringConverter::Utf8: {
        const QByteArrayView body = aBytes.sliced(3);
        if (ScanUtf8(body).FirstBad >= 0)
            return Refused(notDecodable);
        return Read(QString::fromUtf8(body));
    }
    case QStringConverter::Utf16LE:
    case QStringConverter::Utf16BE: {
        const QByteArrayView body = aBytes.sliced(2);
        if (body.size() % 2 != 0)
            return Refused(Lang("lngRichImportOddUtf16"));
        const std::optional<QString> text = Utf16(body, aEncoding == QStringConverter::Utf16LE);
        return text ? Read(*text) : Refused(notDecodable);
    }
    default: {
        // UTF-32.
        if (aBytes.size() % 4 != 0)
            return Refused(notDecodable);
        QStringDecoder decode(aEncoding, QStringConverter::Flag::Stateless);
        const QString text = decode(aBytes);
        return decode.hasError() ? Refused(notDecodable) : Read(text);
    }
    }
}

// HTML in the charset its page declares, or nothing when the page declares
// none this reads (a page that names UTF-16 in its own bytes is not).
std::optional<TmmDecodedText> AsDeclared(QByteArrayView aBytes)
{
    const QByteArray charset = DeclaredCharset(aBytes);
    if (charset.isEmpty() || charset.startsWith("utf-16") || charset.startsWith("utf16"))
        return std::nullopt;
    const QString name = QString::fromLatin1(charset);
    if (charset == "utf-8" || charset == "utf8") {
        const TUtf8Scan scan = ScanUtf8(aBytes);
        if (scan.FirstBad >= 0)
            return Refused(Fmt("lngRichImportInvalidDeclared", { name, ByteNo(scan.FirstBad) }));
        return Read(QString::fromUtf8(aBytes));
    }
    // Web pages that name Latin-1 or ASCII are written in Windows-1252, as
    // browsers take them.
    static const char* const kWestern[]
        = { "windows-1252", "cp1252", "iso-8859-1", "iso8859-1", "latin1", "l1", "us-ascii", "ascii" };
    for (const char* w : kWestern)
        if (charset == w)
            return Cp1252(aBytes, QString(), "lngRichImportInvalidDeclared", name);
    QStringDecoder decode(charset.constData(), QStringConverter::Flag::Stateless);
    if (!decode.isValid())
        return std::nullopt;
    const QString text = decode(aBytes);
    if (decode.hasError()) {
        // The first byte the code page does not take, found by decoding ever longer beginnings.
        qsizetype lo = 0, hi = aBytes.size();
        while (hi - lo > 1) {
            const qsizetype mid = (lo + hi) / 2;
            QStringDecoder probe(charset.constData(), QStringConverter::Flag::Stateless);
            (void)probe(aBytes.first(mid));
            (probe.hasError() ? hi : lo) = mid;
        }
        return Refused(Fmt("lngRichImportInvalidDeclared", { name, ByteNo(lo) }));
    }
    return Read(text);
}

TmmDecodedText Decode(const QByteArray& aBytes, bool aHtml)
{
    if (const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(aBytes))
        return WithMark(aBytes, *marked);
    if (aHtml)
        if (std::optional<TmmDecodedText> declared = AsDeclared(aBytes))
            return *declared;
    const TUtf8Scan utf8 = ScanUtf8(aBytes);
    const bool controls = ControlBytes(aBytes);
    // Valid UTF-8 that holds no control character is UTF-8 (ASCII is).
    if (utf8.FirstBad < 0 && !controls)
        return Read(QString::fromUtf8(aBytes));
    // UTF-16 text holds bytes no 8-bit text does (the zero byte of a
    // character of the Latin scripts, the low bytes of the others).
    bool little = true;
    if (controls) {
        if (const std::optional<QString> text = Utf16WithoutMark(aBytes, little))
            return Read(*text, Lang(little ? "lngRichImportUtf16LE" : "lngRichImportUtf16BE"));
        if (aBytes.size() % 2 != 0 && Utf16WithoutMark(QByteArrayView(aBytes).chopped(1), little))
            return Refused(Lang("lngRichImportOddUtf16"));
    }
    if (utf8.FirstBad < 0)
        return Read(QString::fromUtf8(aBytes)); // with its control characters: no text, as told later
    // UTF-8 characters with a byte among them that is none: damaged UTF-8.
    if (utf8.Multibyte > 0)
        return Refused(Fmt("lngRichImportInvalidUtf8", { ByteNo(utf8.FirstBad) }));
    // Control bytes, or mostly bytes beyond ASCII, in what is no text of any
    // encoding: a picture, a program, no text file.
    const qsizetype ascii
        = std::count_if(aBytes.cbegin(), aBytes.cend(), [](char c) { return uchar(c) < 0x80; });
    if (controls
        || (ascii * 2 < aBytes.size()
            && !Cp1252(aBytes, QString(), "lngRichImportNoEncoding").Refusal.isEmpty()))
        return Refused(Lang("lngRichImportNotText"));
    return Cp1252(aBytes, Lang("lngRichImportCp1252"), "lngRichImportNoEncoding");
}

} // namespace MmTextDecode

TmmDecodedText MmDecodeTextFile(const QByteArray& aBytes, bool aHtml)
{
    return MmTextDecode::Decode(aBytes, aHtml);
}
