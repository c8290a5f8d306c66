/*
 * Keeps one shared icon list in which each icon fills two neighbouring entries, normal then grey.
 * DarkMode remembers the last skin, so icons added later get the same colours as those recoloured
 * by UpdateIconColorMode.
 */
#include "view/base/mtUiIconsU.h"

#include "view/base/BaseForm.h"

namespace {

bool DarkMode = false;

} // namespace

TmtIconFontImageList& TmtUiIcons::ImageList()
{
    static TmtIconFontImageList list(TmtFormSupport::ScaleControlSize(22));
    return list;
}

void TmtUiIcons::GetIconColors(bool aDark, TColor& aNormal, TColor& aGrey)
{
    aNormal = aDark ? TColor(0xFFFFFF) : TColor(0x000000);
    aGrey = aDark ? TColor(0xC0C0C0) : TColor(0x808080);
}

int TmtUiIcons::AddIcon(int aIconCode, const QString& aName)
{
    TColor normal = 0;
    TColor grey = 0;
    GetIconColors(DarkMode, normal, grey);
    // The pairing rests on these two calls staying together: the first icon gets 0 and 1, the
    // second 2 and 3.
    const int idx = ImageList().Add(aIconCode, aName, normal);
    ImageList().Add(aIconCode, aName, grey);
    return idx;
}

void TmtUiIcons::UpdateIconColorMode(bool aDark)
{
    DarkMode = aDark;
    TColor normal = 0;
    TColor grey = 0;
    GetIconColors(aDark, normal, grey);
    TmtIconFontImageList& list = ImageList();
    for (int i = 0; i < list.Count(); ++i) {
        // A copy, because SetItem writes to the entry being read.
        const TmtIconFontImageList::TItem item = *list.Item(i);
        list.SetItem(i, item.IconCode, item.Name, i % 2 == 0 ? normal : grey);
    }
}

bool TmtUiIcons::IsDarkMode() { return DarkMode; }

void TmtUiIcons::UpdateIconSizeScale(int aDpi)
{
    ImageList().SetSize(TmtFormSupport::ScaleControlSize(22, 0, aDpi));
}
