#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <memory>

// Windows code pages as RTF uses them: the document's \ansicpgN, a font's
// \fcharsetN or \cpgN. Bytes of a code page are turned into text through
// QStringDecoder (Qt's ICU back end knows the Windows and CJK code pages) and,
// where Qt does not know a name, through the C library's iconv.

// The Windows code page for an RTF \fcharset value. 0 for the charsets that have
// no code page of their own (ANSI, DEFAULT, SYMBOL and unknown values): the text
// then follows the document's \ansicpg.
int MtRtfCodePageForCharset(int charset);

// Windows-1252 byte for a character, or -1 when 1252 cannot hold it. ASCII
// characters map to themselves.
int MtRtfCp1252Byte(char16_t ch);

// The character of a Windows-1252 byte, or 0 for the five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D). The program's one table of
// that code page.
char16_t MtCp1252Char(unsigned char b);

// Windows-1252 bytes as text; the undefined bytes become the C1 control of the
// same value, as Windows reads them.
QString MtDecodeCp1252(QByteArrayView bytes);

// Turns code-page bytes into text. Keeps one converter per code page, so one
// instance serves a whole document; not thread-safe. Unknown code pages decode
// as Windows-1252; bytes a code page does not define become U+FFFD (in 1252
// the C1 control of the same value, as Windows reads them).
class TmtRtfTextDecoder {
public:
    TmtRtfTextDecoder();
    ~TmtRtfTextDecoder();
    TmtRtfTextDecoder(const TmtRtfTextDecoder&) = delete;
    TmtRtfTextDecoder& operator=(const TmtRtfTextDecoder&) = delete;

    // Decodes one complete piece: a lead byte at the end of the piece without
    // its trail byte becomes U+FFFD rather than waiting for more input.
    QString Decode(int codePage, QByteArrayView bytes);
    // True when the code page decodes through Qt or iconv (false: 1252 stands in).
    bool IsKnown(int codePage);

private:
    class TConverter;
    TConverter* ConverterFor(int codePage);
    QHash<int, std::shared_ptr<TConverter>> FConverters;
    std::shared_ptr<TConverter> FFallback;
};
