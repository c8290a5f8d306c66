/*
 * Converts icon group kinds to and from their stored names, captions and picture indexes, and
 * searches groups and icons. A look-up by kind and name takes the first group of that kind, then
 * scans its icons one by one. A group creates its image list on first use, and entry i there
 * mirrors icon i. That mirror is refreshed only when EnsureImageListItemsAreCreated sees another
 * count or size or is forced, so a caller who edits or reorders icons has to force it.
 */
#include "model/types/mtCommonTypesU_Icons.h"

#include "kz/KzLangUtilsU.h"
#include "kz/KzStrUtils.h"

namespace {

// Indexed by ordinal, so the order must follow TmmUserIconGroupType; a name left out would shift
// the later ones and leave a null pointer at the end.
const char* const GroupTypeNames[UserIconGroupTypeCount]
    = { "igtUndefined", "igtIndicatorIcon", "igtLegacy", "igtTask", "igtDigit", "igtFlag", "igtPin",
          "igtLabel", "igtStar", "igtAlphabet", "igtEmotion", "igtMisc1" };

bool ValidType(TmmUserIconGroupType aType) { return aType >= 0 && aType < UserIconGroupTypeCount; }

} // namespace

QString UserIconGroupTypeToStr(TmmUserIconGroupType aType)
{
    return ValidType(aType) ? QString::fromLatin1(GroupTypeNames[aType]) : QString();
}

TmmUserIconGroupType StrToUserIconGroupType(const QString& aText)
{
    for (int i = 0; i < UserIconGroupTypeCount; ++i)
        if (aText == QLatin1String(GroupTypeNames[i]))
            return TmmUserIconGroupType(i);
    // Unknown text and the literal "igtUndefined" give the same result, so callers cannot tell
    // them apart.
    return igtUndefined;
}

QString GetUserIconGroupTypeCaption(TmmUserIconGroupType aType)
{
    const QString name = UserIconGroupTypeToStr(aType);
    // Dropping three characters turns "igtFlag" into "Flag"; an out-of-range kind has an empty
    // name, hence an empty key and default.
    return KzLangStr(name, name.mid(3));
}

int UserIconGroupTypeToImageIndex(TmmUserIconGroupType aType)
{
    switch (aType) {
    case igtFlag:
        return 0;
    case igtTask:
        return 1;
    case igtAlphabet:
        return 2;
    case igtPin:
        return 3;
    case igtLabel:
        return 4;
    case igtStar:
        return 5;
    case igtDigit:
        return 6;
    case igtEmotion:
        return 7;
    case igtMisc1:
        return 8;
    // igtUndefined, igtIndicatorIcon and igtLegacy have no picture and end here, as do
    // out-of-range values.
    default:
        return -1;
    }
}

TmmIconItem::TmmIconItem(int AIconIndex, int AIconCode, TColor AColor, const QString& AIconName)
    : FIconCode(AIconCode)
    , FColor(AColor)
    , FIconName(AIconName)
    , FIndex(AIconIndex)
{
}

int TmmIconItemList::IndexOfIconName(const QString& aIconName, bool aCaseSensitive) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameStrEx(Items(i)->IconName(), aIconName, aCaseSensitive))
            return i;
    return -1;
}

TmmIconItem* TmmIconItemList::FindByIconName(const QString& aIconName, bool aCaseSensitive) const
{
    const int i = IndexOfIconName(aIconName, aCaseSensitive);
    return i >= 0 ? Items(i) : nullptr;
}

int TmmIconItemList::IndexOfIconCode(int aIconCode, bool /*aCaseSensitive*/) const
{
    // When several icons share a code, the one at the lowest position is returned.
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->IconCode() == aIconCode)
            return i;
    return -1;
}

int TmmIconItemList::GetNextIndexByIconName(const QString& aCurrentIconName, bool /*aAllowRewind*/) const
{
    // An unknown name passes -1 on, so the step to the next index lands on 0.
    return GetNextIndex(IndexOfIconName(aCurrentIconName, false), true);
}

TmmIconItem* TmmIconItemList::GetNextIconByIconName(const QString& aCurrentIconName, bool aAllowRewind) const
{
    const int i = GetNextIndexByIconName(aCurrentIconName, aAllowRewind);
    return i >= 0 ? Items(i) : nullptr;
}

void TmmIconItemList::UpdateIconIndexes()
{
    for (int i = 0; i < Count(); ++i)
        Items(i)->SetIndex(i);
}

TmmIconGroup::TmmIconGroup(TmmUserIconGroupType AGroupType, const QString& AGroupName)
    : FGroupName(AGroupName)
    , FIcons(true)
    , FGroupType(AGroupType)
{
}

TmtIconFontImageList& TmmIconGroup::SmallImageList()
{
    // 22 is only the starting size; EnsureImageListItemsAreCreated may change it later.
    if (!FSmallImageList)
        FSmallImageList
            = std::make_unique<TmtIconFontImageList>(22, QString::fromLatin1(IconFontDesktopName));
    return *FSmallImageList;
}

void TmmIconGroup::EnsureImageListItemsAreCreated(
    int aIconSize, bool /*aShowBusyCursor*/, bool aForceUpdateImageList)
{
    TmtIconFontImageList& list = SmallImageList();
    // Only count and size are compared: with 5 icons and 5 entries, a new colour or code goes
    // unnoticed unless the update is forced.
    if (list.Count() == FIcons.Count() && list.Size() == aIconSize && !aForceUpdateImageList)
        return;
    if (list.Size() != aIconSize)
        list.SetSize(aIconSize);
    UpdateImageListByIconGroup(list, *this);
}

void TmmIconGroup::UpdateImageListByIconGroup(TmtIconFontImageList& aImgList, const TmmIconGroup& aIconGroup)
{
    for (int i = 0; i < aIconGroup.Icons().Count(); ++i) {
        const TmmIconItem* icon = aIconGroup.Icons().Items(i);
        // Because i rises by one, a missing entry is the next to append: with 2 entries and 4
        // icons, 0 and 1 are overwritten, 2 and 3 added.
        if (aImgList.Count() < i + 1)
            aImgList.Add(icon->IconCode(), icon->IconName(), icon->Color());
        else
            aImgList.SetItem(i, icon->IconCode(), icon->IconName(), icon->Color());
    }
}

TmmIconGroup* TmmIconGroupList::FindByGroupType(TmmUserIconGroupType aGroupType) const
{
    for (TmmIconGroup* g : *this)
        if (g->GroupType() == aGroupType)
            return g;
    return nullptr;
}

TmmIconItem* TmmIconGroupList::FindIconInGroups(
    TmmUserIconGroupType aIconGroup, const QString& aIconName) const
{
    const TmmIconGroup* g = FindByGroupType(aIconGroup);
    // Null means either no group of that kind or no such icon in it.
    return g ? g->Icons().FindByIconName(aIconName, false) : nullptr;
}

QString TmmIconGroupList::GetGroupName(TmmUserIconGroupType aGroupType) const
{
    const TmmIconGroup* g = FindByGroupType(aGroupType);
    return g ? g->GroupName() : QString();
}

void TmmIconGroupList::SortByIconGroupType()
{
    Sort([](const TmmIconGroup* a, const TmmIconGroup* b) { return a->GroupType() < b->GroupType(); });
}
