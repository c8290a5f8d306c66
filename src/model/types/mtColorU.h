#pragma once

// The two colour encodings of the model and the one place where they meet Qt.
//
// TColor32: shape, line and map colours, ARGB with alpha in the top byte
//           (0xAARRGGBB); 0 is fully transparent black.
// TColor:   font colours, Windows values 0x00BBGGRR (red in the low byte);
//           a negative value is a system colour and has no RGB of its own.

#include <QColor>
#include <cstdint>

using TColor32 = uint32_t;
using TColor = int32_t;

// The form framework's "none" colour as a 32-bit colour: opaque white. A topic
// fill with this value counts as unfilled.
inline constexpr TColor32 clNone32 = 0xFFFFFFFFu;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
// System colour "window text" (COLOR_WINDOWTEXT | 0xFF000000): the default colour of a new font.
inline constexpr TColor clWindowText = int32_t(0xFF000008u);

inline constexpr uint8_t AlphaComponent(TColor32 c) { return uint8_t(c >> 24); }
inline constexpr uint8_t RedComponent(TColor32 c) { return uint8_t(c >> 16); }
inline constexpr uint8_t GreenComponent(TColor32 c) { return uint8_t(c >> 8); }
inline constexpr uint8_t BlueComponent(TColor32 c) { return uint8_t(c); }
inline constexpr TColor32 Color32(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 0xFF)
{
    return (TColor32(a) << 24) | (TColor32(r) << 16) | (TColor32(g) << 8) | TColor32(b);
}

// Composites aColor over aBackground by aColor's alpha: each of red, green and
// blue becomes c * a + b * (1 - a) with a = alpha / 255; the result takes the
// background's alpha. An opaque aColor comes back unchanged.
TColor32 BlendColor32(TColor32 aColor, TColor32 aBackground);

QColor Color32ToQColor(TColor32 aColor);
TColor32 QColorToColor32(const QColor& aColor);

// Windows colour <-> 32-bit colour. A system colour is resolved to its usual
// light-theme value (window text black, window white, ...).
TColor32 WinColorToColor32(TColor aColor, uint8_t aAlpha = 0xFF);
TColor Color32ToWinColor(TColor32 aColor);
QColor WinColorToQColor(TColor aColor);
TColor QColorToWinColor(const QColor& aColor);
