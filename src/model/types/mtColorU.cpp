/*
 * Converts between 32-bit ARGB colours, Windows colours and QColor, and blends one ARGB colour
 * over another. Conversions between Windows colours and QColor pass through the ARGB form, where
 * system colours have already become plain RGB.
 */
#include "model/types/mtColorU.h"

namespace {

// Rounded mix: 200 over 100 at alpha 128 gives 38427 / 255 = 150. Alpha 0 returns aBack exactly.
uint8_t BlendChannel(uint8_t aFore, uint8_t aBack, uint8_t aAlpha)
{
    return uint8_t((unsigned(aFore) * aAlpha + unsigned(aBack) * (255u - aAlpha) + 127u) / 255u);
}

// Light-theme values (0x00BBGGRR) of the system colours a font or a form may carry.
TColor SystemColorToRgb(TColor aColor)
{
    // The low byte is the system colour's index; clWindowText has index 8 and so takes the
    // default, black.
    switch (aColor & 0xFF) {
    case 5: // window
    case 14: // highlight text
        return clWhite;
    case 13: // highlight
        return 0xD77800;
    case 15: // button face
        return 0xF0F0F0;
    case 17: // gray text
        return 0x6D6D6D;
    default: // window text, button text, captions and the rest
        return clBlack;
    }
}

TColor ResolveWinColor(TColor aColor) { return aColor < 0 ? SystemColorToRgb(aColor) : aColor & 0xFFFFFF; }

}

// Example: 0x80FF0000 over 0xFF0000FF gives 0xFF80007F.
TColor32 BlendColor32(TColor32 aColor, TColor32 aBackground)
{
    const uint8_t a = AlphaComponent(aColor);
    if (a == 0xFF)
        return aColor;
    return Color32(BlendChannel(RedComponent(aColor), RedComponent(aBackground), a),
        BlendChannel(GreenComponent(aColor), GreenComponent(aBackground), a),
        BlendChannel(BlueComponent(aColor), BlueComponent(aBackground), a), AlphaComponent(aBackground));
}

QColor Color32ToQColor(TColor32 aColor)
{
    return QColor(
        RedComponent(aColor), GreenComponent(aColor), BlueComponent(aColor), AlphaComponent(aColor));
}

TColor32 QColorToColor32(const QColor& aColor)
{
    const QColor c = aColor.toRgb();
    return Color32(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()), uint8_t(c.alpha()));
}

TColor32 WinColorToColor32(TColor aColor, uint8_t aAlpha)
{
    const TColor rgb = ResolveWinColor(aColor);
    return Color32(uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), aAlpha);
}

// Alpha is dropped and red moves to the low byte: 0x80112233 becomes 0x332211. The result is never
// negative, so it cannot be mistaken for a system colour.
TColor Color32ToWinColor(TColor32 aColor)
{
    return TColor(RedComponent(aColor)) | (TColor(GreenComponent(aColor)) << 8)
        | (TColor(BlueComponent(aColor)) << 16);
}

QColor WinColorToQColor(TColor aColor) { return Color32ToQColor(WinColorToColor32(aColor)); }

TColor QColorToWinColor(const QColor& aColor) { return Color32ToWinColor(QColorToColor32(aColor)); }
