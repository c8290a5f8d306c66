/*
 * Answers skin-colour queries from a built-in light-skin object until another is installed; each
 * call reads the installed pointer afresh, so a change applies at once.
 */
#include "painter/mmSkinColors.h"

namespace {
TmmLightSkinColors LightSkinColors;
ImmSkinColors* CurrentSkinColors = nullptr;
}

TColor TmmLightSkinColors::GetFontColorForErrorMessage() const { return 0x000000FF; }

TColor TmmLightSkinColors::GetBackColorForErrorStateEditBox() const { return 0x00C7BAF2; }

ImmSkinColors& SkinColors() { return CurrentSkinColors ? *CurrentSkinColors : LightSkinColors; }

void SetSkinColors(ImmSkinColors* aColors) { CurrentSkinColors = aColors; }
