#pragma once

// The font of shapes and of the commands that change it: face, size in points,
// style, Windows colour (0x00BBGGRR) and character set, with the conversion to
// the QFont that measuring and painting use.

#include "model/types/mtColorU.h"

#include <QFont>
#include <QString>
#include <cstdint>

// The program-wide default topic font name: new fonts and shapes take their
// face from it. The controller chooses it at start-up and the options dialog
// changes it. A face the system lacks is substituted by fontconfig.
extern QString DefaultFontName;

// Font styles as a set of bits.
enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

inline constexpr uint8_t DEFAULT_CHARSET = 1;

class TmtFont {
public:
    // Face DefaultFontName, 8 points, no style, window-text colour, default character set.
    TmtFont();
    virtual ~TmtFont() = default;
    TmtFont(const TmtFont&) = delete;
    TmtFont& operator=(const TmtFont&) = delete;

    // Copies every attribute (face, size, style, colour, character set).
    virtual void Assign(const TmtFont* Source);

    const QString& GetName() const { return FName; }
    void SetName(const QString& aValue) { FName = aValue; }
    int GetSize() const { return FSize; }
    void SetSize(int aValue) { FSize = aValue; }
    TFontStyles GetStyle() const { return FStyle; }
    void SetStyle(TFontStyles aValue) { FStyle = aValue; }
    TColor GetColor() const { return FColor; }
    void SetColor(TColor aValue) { FColor = aValue; }
    uint8_t GetCharset() const { return FCharset; }
    void SetCharset(uint8_t aValue) { FCharset = aValue; }

    // The QFont for measuring and painting (colour is not part of it).
    QFont ToQFont() const;
    // Takes face, size and style from aFont; colour and character set stay.
    void AssignQFont(const QFont& aFont);
    // Same face, size and style, and, when aCompareColor, the same colour.
    bool SameAs(const TmtFont* aOther, bool aCompareColor) const;

private:
    QString FName;
    int FSize = 8;
    TFontStyles FStyle = 0;
    TColor FColor = clWindowText;
    uint8_t FCharset = DEFAULT_CHARSET;
};
