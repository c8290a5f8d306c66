/*
 * Cuts RTF bytes into tokens, one per call, all reading on from the shared position FPos. Next
 * skips raw line breaks, then goes by the first byte: a brace, a backslash (handed to ReadControl)
 * or a run of text. ReadBinary takes bytes as they stand, so it must run before Next would read
 * them as RTF. At the end of the data Next returns a default token.
 */
#include "platform/rtf/mtRtfLexer.h"

#include <climits>

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

int TmtRtfLexer::HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

TmtRtfToken TmtRtfLexer::Next()
{
    TmtRtfToken t;
    const qsizetype n = FData.size();
    while (FPos < n && (FData[FPos] == '\r' || FData[FPos] == '\n'))
        ++FPos;
    if (FPos >= n)
        return t;
    const char c = FData[FPos];
    if (c == '{') {
        ++FPos;
        t.Kind = TmtRtfToken::tkGroupOpen;
        return t;
    }
    if (c == '}') {
        ++FPos;
        t.Kind = TmtRtfToken::tkGroupClose;
        return t;
    }
    if (c == '\\')
        return ReadControl();
    const qsizetype start = FPos;
    while (FPos < n) {
        const char d = FData[FPos];
        if (d == '{' || d == '}' || d == '\\' || d == '\r' || d == '\n')
            break;
        ++FPos;
    }
    t.Kind = TmtRtfToken::tkText;
    t.Word = FData.sliced(start, FPos - start);
    return t;
}

TmtRtfToken TmtRtfLexer::ReadControl()
{
    TmtRtfToken t;
    const qsizetype n = FData.size();
    ++FPos; // the backslash
    if (FPos >= n)
        return t; // a lone backslash at the end: nothing more
    const char c = FData[FPos];
    if (!IsLetter(c)) {
        ++FPos;
        if (c == '\'') {
            const int hi = FPos < n ? HexValue(FData[FPos]) : -1;
            const int lo = FPos + 1 < n ? HexValue(FData[FPos + 1]) : -1;
            // Without two hex digits nothing more is consumed, and the quote comes out as a
            // control symbol.
            if (hi >= 0 && lo >= 0) {
                FPos += 2;
                t.Kind = TmtRtfToken::tkHex;
                t.Byte = static_cast<unsigned char>(hi * 16 + lo);
                return t;
            }
        }
        t.Kind = TmtRtfToken::tkControlSymbol;
        // A backslash before CR, LF or CR LF gives the same symbol, '\n'.
        t.Symbol = (c == '\r') ? '\n' : c;
        if (c == '\r' && FPos < n && FData[FPos] == '\n')
            ++FPos;
        return t;
    }
    const qsizetype start = FPos;
    while (FPos < n && IsLetter(FData[FPos]))
        ++FPos;
    t.Kind = TmtRtfToken::tkControlWord;
    // Only the stored word is cut; FPos is already past all its letters.
    t.Word = FData.sliced(start, qMin(FPos - start, qsizetype(kMaxWordLength)));
    bool negative = false;
    if (FPos + 1 < n && FData[FPos] == '-' && IsDigit(FData[FPos + 1])) {
        negative = true;
        ++FPos;
    }
    if (FPos < n && IsDigit(FData[FPos])) {
        long long v = 0;
        while (FPos < n && IsDigit(FData[FPos])) {
            // Growth stops once v passes INT_MAX, so v cannot overflow however many digits follow:
            // 99999999999 stops at 9999999999 and is clamped to 2147483647, while the loop still
            // consumes the last digit.
            if (v <= INT_MAX)
                v = v * 10 + (FData[FPos] - '0');
            ++FPos;
        }
        if (v > INT_MAX)
            v = INT_MAX;
        t.HasParam = true;
        t.Param = negative ? -int(v) : int(v);
    }
    // Only one blank is dropped; a second one is text.
    if (FPos < n && FData[FPos] == ' ')
        ++FPos; // the delimiter belongs to the control word
    return t;
}

TmtRtfToken TmtRtfLexer::ReadBinary(qsizetype count)
{
    TmtRtfToken t;
    t.Kind = TmtRtfToken::tkBinary;
    // A negative count takes nothing, and one too large stops at the end of the data.
    const qsizetype take = qBound(qsizetype(0), count, FData.size() - FPos);
    t.Word = FData.sliced(FPos, take);
    FPos += take;
    return t;
}
