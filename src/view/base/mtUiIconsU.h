#pragma once

// The interface icons: one icon-font image list shared by the views, panels
// and the shell (menus, toolbars, buttons). An icon is added as a pair: the
// even index is its normal variant and the following odd index its grey
// (disabled-looking) variant. The skin decides the two colours.

#include "model/types/mtColorU.h"
#include "model/types/mtIconFontImageListU.h"

class TmtUiIcons {
public:
    TmtUiIcons() = delete;

    // The list (size 22 design pixels scaled to the screen until changed).
    static TmtIconFontImageList& ImageList();
    // Adds an icon as a normal / grey pair in the current colours; returns the
    // index of the normal variant.
    static int AddIcon(int aIconCode, const QString& aName);
    // The icon colours of a skin (Windows colour values): dark: normal
    // $FFFFFF, grey $C0C0C0; light: normal $000000, grey $808080.
    static void GetIconColors(bool aDark, TColor& aNormal, TColor& aGrey);
    // Recolours every icon: even indexes the normal colour, odd ones the grey.
    static void UpdateIconColorMode(bool aDark);
    static bool IsDarkMode();
    // The list's size := MulDiv(22, aDpi, 130).
    static void UpdateIconSizeScale(int aDpi);
};
