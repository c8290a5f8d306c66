#include "platform/rtf/mtRtfCodePages.h"

#include <QByteArray>
#include <QStringDecoder>
#include <cerrno>
#include <iconv.h>

namespace {

// Windows-1252 bytes 0x80-0x9F; 0 marks the five bytes the code page leaves
// undefined, which Windows passes through as the C1 control of the same value.
constexpr char16_t kCp1252High[32] = { 0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6,
    0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178 };

// Names tried for a code page, Qt first; iconv gets the same list.
QList<QByteArray> NamesFor(int codePage)
{
    switch (codePage) {
    case 932:
        return { "windows-31j", "CP932", "Shift_JIS" };
    case 936:
        return { "GBK", "CP936", "GB2312" };
    case 949:
        return { "windows-949", "CP949", "UHC" };
    case 950:
        return { "Big5", "CP950", "BIG5-HKSCS" };
    case 1361:
        return { "JOHAB", "CP1361" };
    case 10000:
        return { "macintosh", "MACINTOSH" };
    case 65001:
        return { "UTF-8" };
    default:
        break;
    }
    const QByteArray n = QByteArray::number(codePage);
    return { "windows-" + n, "CP" + n, "IBM" + n };
}

constexpr int kMaxConverters = 16;

} // namespace

// One converter per code page: Qt's decoder when it knows a name, else iconv,
// else none (1252 stands in).
class TmtRtfTextDecoder::TConverter {
public:
    explicit TConverter(int codePage)
    {
        if (codePage == 1252)
            return;
        const QList<QByteArray> names = NamesFor(codePage);
        for (const QByteArray& n : names) {
            QStringDecoder d(n.constData(), QStringConverter::Flag::Stateless);
            if (d.isValid()) {
                FQt = std::move(d);
                FHasQt = true;
                return;
            }
        }
        for (const QByteArray& n : names) {
            iconv_t cd = iconv_open("UTF-16LE", n.constData());
            if (cd != iconv_t(-1)) {
                FIconv = cd;
                return;
            }
        }
    }
    ~TConverter()
    {
        if (FIconv != iconv_t(-1))
            iconv_close(FIconv);
    }
    TConverter(const TConverter&) = delete;
    TConverter& operator=(const TConverter&) = delete;

    bool IsKnown() const { return FHasQt || FIconv != iconv_t(-1); }

    QString Decode(QByteArrayView bytes)
    {
        if (FHasQt)
            return DecodeQt(bytes);
        if (FIconv != iconv_t(-1))
            return DecodeIconv(bytes);
        return MtDecodeCp1252(bytes);
    }

private:
    QString DecodeQt(QByteArrayView bytes)
    {
        // A stateless decoder keeps a dangling lead byte back; a line feed can
        // never be a trail byte, so it forces the lead byte out as U+FFFD.
        QByteArray buf;
        buf.reserve(bytes.size() + 1);
        buf.append(bytes.data(), bytes.size());
        buf.append('\n');
        FQt.resetState();
        QString s = FQt.decode(buf);
        if (s.endsWith(QLatin1Char('\n')))
            s.chop(1);
        return s;
    }

    QString DecodeIconv(QByteArrayView bytes)
    {
        iconv(FIconv, nullptr, nullptr, nullptr, nullptr);
        QString out;
        out.reserve(bytes.size());
        char* in = const_cast<char*>(bytes.data());
        size_t inLeft = size_t(bytes.size());
        char16_t chunk[256];
        while (inLeft > 0) {
            char* o = reinterpret_cast<char*>(chunk);
            size_t oLeft = sizeof(chunk);
            const size_t r = iconv(FIconv, &in, &inLeft, &o, &oLeft);
            out.append(reinterpret_cast<const QChar*>(chunk), qsizetype((sizeof(chunk) - oLeft) / 2));
            if (r != size_t(-1))
                continue;
            if (errno == E2BIG)
                continue;
            out.append(QChar(0xFFFD));
            if (errno == EINVAL)
                break; // lead byte without its trail byte at the end
            ++in; // EILSEQ: skip the byte the code page does not define
            --inLeft;
        }
        return out;
    }

    QStringDecoder FQt;
    bool FHasQt = false;
    iconv_t FIconv = iconv_t(-1);
};

int MtRtfCodePageForCharset(int charset)
{
    switch (charset) {
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0;
    }
}

int MtRtfCp1252Byte(char16_t ch)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return ch;
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == ch && ch != 0)
            return 0x80 + i;
    return -1;
}

char16_t MtCp1252Char(unsigned char b) { return b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b); }

QString MtDecodeCp1252(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (char c : bytes) {
        const char16_t u = MtCp1252Char(uchar(c));
        *d++ = QChar(u ? u : char16_t(uchar(c)));
    }
    return out;
}

TmtRtfTextDecoder::TmtRtfTextDecoder() = default;
TmtRtfTextDecoder::~TmtRtfTextDecoder() = default;

TmtRtfTextDecoder::TConverter* TmtRtfTextDecoder::ConverterFor(int codePage)
{
    auto it = FConverters.constFind(codePage);
    if (it != FConverters.constEnd())
        return it->get();
    // A hostile stream may name thousands of code pages; past a handful the
    // unknown ones share the 1252 stand-in instead of opening more converters.
    if (FConverters.size() >= kMaxConverters) {
        if (!FFallback)
            FFallback = std::make_shared<TConverter>(1252);
        return FFallback.get();
    }
    auto conv = std::make_shared<TConverter>(codePage);
    TConverter* p = conv.get();
    FConverters.insert(codePage, std::move(conv));
    return p;
}

QString TmtRtfTextDecoder::Decode(int codePage, QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return QString();
    if (codePage == 1252 || codePage <= 0)
        return MtDecodeCp1252(bytes);
    return ConverterFor(codePage)->Decode(bytes);
}

bool TmtRtfTextDecoder::IsKnown(int codePage)
{
    return codePage == 1252 || ConverterFor(codePage)->IsKnown();
}
