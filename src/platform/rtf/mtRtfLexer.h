#pragma once

#include <QByteArrayView>

// One token of an RTF byte stream. Views point into the lexer's input and stay
// valid as long as that input does.
struct TmtRtfToken {
    enum TKind {
        tkEnd, // no more input
        tkGroupOpen, // {
        tkGroupClose, // }
        tkControlWord, // \name or \nameN; Word holds the name
        tkControlSymbol, // \ followed by one non-letter: Symbol holds it ('\n' for a backslash before a line
                         // end)
        tkHex, // \'hh; Byte holds the value
        tkText, // a run of plain bytes (no braces, backslashes or line ends); Word holds it
        tkBinary, // the data of \binN; Word holds it
    };
    TKind Kind = tkEnd;
    QByteArrayView Word;
    bool HasParam = false;
    int Param = 0;
    char Symbol = 0;
    unsigned char Byte = 0;
};

// Splits RTF into tokens. Never reads past the end of its input; numeric
// parameters are clamped to the int range (further digits are read and
// dropped) and control-word names are cut at 32 letters, so hostile input
// cannot make it allocate or loop beyond the input's size. Carriage returns
// and line feeds between tokens are skipped, as RTF asks.
class TmtRtfLexer {
public:
    explicit TmtRtfLexer(QByteArrayView data)
        : FData(data)
    {
    }

    TmtRtfToken Next();
    // The n bytes after a \binN (fewer at the end of the input), as one tkBinary token.
    TmtRtfToken ReadBinary(qsizetype n);
    qsizetype Position() const { return FPos; }
    void SetPosition(qsizetype pos) { FPos = qBound(qsizetype(0), pos, FData.size()); }
    bool AtEnd() const { return FPos >= FData.size(); }

    static constexpr int kMaxWordLength = 32;
    // Value of a hexadecimal digit, -1 for any other character.
    static int HexValue(char c);

private:
    TmtRtfToken ReadControl();
    QByteArrayView FData;
    qsizetype FPos = 0;
};
