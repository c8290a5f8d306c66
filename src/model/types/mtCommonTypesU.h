#pragma once

// Small value types shared by the glyphs, the document and the commands.

#include <cstdint>

// Life state of a document: new (never saved), modified since loading or saving,
// unmodified, or being filled by the loader (changes then report nothing).
enum TmtDocStatus : int { dsNew, dsModified, dsUnmodified, dsLoading };

// gsLoading while a loader fills the glyph.
enum TmtGlyphStatus : int { gsUnspecified, gsLoading };

// Dash styles of frames and lines; the ordinals are those of the stored files.
enum TDashStyle : int {
    DashStyleSolid,
    DashStyleDash,
    DashStyleDot,
    DashStyleDashDot,
    DashStyleDashDotDot,
    DashStyleCustom
};

// Line caps of lines, with the numeric values stored in files: 0 flat,
// 16 no anchor, 18 round anchor, 20 arrow anchor (other values pass through).
using TLineCap = int;
inline constexpr TLineCap LineCapFlat = 0;
inline constexpr TLineCap LineCapSquare = 1;
inline constexpr TLineCap LineCapRound = 2;
inline constexpr TLineCap LineCapTriangle = 3;
inline constexpr TLineCap LineCapNoAnchor = 16;
inline constexpr TLineCap LineCapSquareAnchor = 17;
inline constexpr TLineCap LineCapRoundAnchor = 18;
inline constexpr TLineCap LineCapDiamondAnchor = 19;
inline constexpr TLineCap LineCapArrowAnchor = 20;

// Horizontal text alignment of a shape.
enum TAlignment : int { taLeftJustify, taRightJustify, taCenter };

// Page orientation of a document.
enum TPrinterOrientation : int { poPortrait, poLandscape };

// The icon catalogue, the tag list, screen scaling and the map's view and misc
// state types belong to this unit too; they live in their own headers.
#include "model/types/mtCommonTypesU_Icons.h"
#include "model/types/mtCommonTypesU_Misc.h"
#include "model/types/mtCommonTypesU_Tags.h"
