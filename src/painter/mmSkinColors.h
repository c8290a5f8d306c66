#pragma once

// The colours of the user-interface skin that drawing code asks for. The skins
// themselves live in the shell, above the painter; the shell installs its own
// implementation with SetSkinColors when a skin is applied. Until then (and in
// tests, exports run without a shell) the light skin's values answer.

#include "model/types/mtColorU.h"

class ImmSkinColors {
public:
    virtual ~ImmSkinColors() = default;
    // Font colour that marks an error, a Windows colour (0x00BBGGRR).
    virtual TColor GetFontColorForErrorMessage() const = 0;
    // Background of an edit box whose content is in error, a Windows colour.
    virtual TColor GetBackColorForErrorStateEditBox() const = 0;
};

// The light skin's colours: red ($000000FF) and light pink ($00C7BAF2).
class TmmLightSkinColors : public ImmSkinColors {
public:
    TColor GetFontColorForErrorMessage() const override;
    TColor GetBackColorForErrorStateEditBox() const override;
};

// The skin colours in force; never null. The object is not owned: whoever
// installs one keeps it alive until it installs another or nullptr (which
// restores the light skin's colours).
ImmSkinColors& SkinColors();
void SetSkinColors(ImmSkinColors* aColors);
