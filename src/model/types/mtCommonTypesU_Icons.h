#pragma once

// The icon catalogue of a map: icon groups (task, priority, flag, ...), each a
// list of icons drawn from the icon font. Topics refer to a catalogue icon by
// group kind and icon name; the group's image list renders the glyphs.

#include "kz/KzObjectList.h"
#include "model/types/mtIconFontImageListU.h"

#include <QString>
#include <memory>

// Kinds of icon group; the ordinals (0..11) are stored in map files.
enum TmmUserIconGroupType : int {
    igtUndefined,
    igtIndicatorIcon,
    igtLegacy,
    igtTask,
    igtDigit,
    igtFlag,
    igtPin,
    igtLabel,
    igtStar,
    igtAlphabet,
    igtEmotion,
    igtMisc1
};
inline constexpr int UserIconGroupTypeCount = 12;

// The member's name, e.g. "igtFlag".
QString UserIconGroupTypeToStr(TmmUserIconGroupType aType);
// The member whose name equals aText exactly (case-sensitive); igtUndefined when none.
TmmUserIconGroupType StrToUserIconGroupType(const QString& aText);
// Translated caption of the kind: the language text of the member's name, with
// the name less its "igt" prefix as default ("Task", "Priority", "Flag", ...).
QString GetUserIconGroupTypeCaption(TmmUserIconGroupType aType);
// Index of the kind's picture in the group-kind image list; -1 for kinds without one.
int UserIconGroupTypeToImageIndex(TmmUserIconGroupType aType);

class TmmIconItem {
public:
    TmmIconItem(int AIconIndex, int AIconCode, TColor AColor, const QString& AIconName);

    // Code point of the glyph in the icon font.
    int IconCode() const { return FIconCode; }
    void SetIconCode(int aValue) { FIconCode = aValue; }
    // Colour of the glyph, 0x00BBGGRR.
    TColor Color() const { return FColor; }
    void SetColor(TColor aValue) { FColor = aValue; }
    // Display name and key within the group.
    const QString& IconName() const { return FIconName; }
    void SetIconName(const QString& aValue)
    {
        if (FIconName != aValue)
            FIconName = aValue;
    }
    // Position in its group (kept by UpdateIconIndexes).
    int Index() const { return FIndex; }
    void SetIndex(int aValue) { FIndex = aValue; }

private:
    int FIconCode;
    TColor FColor;
    QString FIconName;
    int FIndex;
};

class TmmIconItemList : public TKzObjectList<TmmIconItem> {
public:
    using TKzObjectList::TKzObjectList;

    int IndexOfIconName(const QString& aIconName, bool aCaseSensitive) const;
    TmmIconItem* FindByIconName(const QString& aIconName, bool aCaseSensitive) const;
    // aCaseSensitive has no effect; kept for the callers' symmetry with the name look-up.
    int IndexOfIconCode(int aIconCode, bool aCaseSensitive) const;
    // The index after the icon named aCurrentIconName (case-insensitive), 0 after
    // the last one and for an unknown name; -1 for an empty list. aAllowRewind is
    // not used: cycling through a group always wraps.
    int GetNextIndexByIconName(const QString& aCurrentIconName, bool aAllowRewind) const;
    TmmIconItem* GetNextIconByIconName(const QString& aCurrentIconName, bool aAllowRewind) const;
    void UpdateIconIndexes();
};

class TmmIconGroup {
public:
    TmmIconGroup(TmmUserIconGroupType AGroupType, const QString& AGroupName);

    const QString& GroupName() const { return FGroupName; }
    void SetGroupName(const QString& aValue) { FGroupName = aValue; }
    TmmIconItemList& Icons() { return FIcons; }
    const TmmIconItemList& Icons() const { return FIcons; }
    TmmUserIconGroupType GroupType() const { return FGroupType; }
    void SetGroupType(TmmUserIconGroupType aValue) { FGroupType = aValue; }

    // The group's image list, created on first use (size 22, the icon font).
    TmtIconFontImageList& SmallImageList();
    bool HasSmallImageList() const { return FSmallImageList != nullptr; }

    // Brings the image list in step with the icons when its count or size differs
    // from them or when forced: size := aIconSize, entry i := icon i's glyph,
    // colour and name (entries beyond the icons stay). Glyphs render lazily, so
    // aShowBusyCursor has nothing to wait for and is not used.
    void EnsureImageListItemsAreCreated(int aIconSize, bool aShowBusyCursor, bool aForceUpdateImageList);

    // Entry i of aImgList := icon i of aIconGroup (appended when missing); entries
    // beyond the group's icons stay.
    static void UpdateImageListByIconGroup(TmtIconFontImageList& aImgList, const TmmIconGroup& aIconGroup);

private:
    QString FGroupName;
    TmmIconItemList FIcons;
    TmmUserIconGroupType FGroupType;
    std::unique_ptr<TmtIconFontImageList> FSmallImageList;
};

class TmmIconGroupList : public TKzObjectList<TmmIconGroup> {
public:
    using TKzObjectList::TKzObjectList;

    TmmIconGroup* FindByGroupType(TmmUserIconGroupType aGroupType) const;
    // In the group of kind aIconGroup, the icon named aIconName (case-insensitive).
    TmmIconItem* FindIconInGroups(TmmUserIconGroupType aIconGroup, const QString& aIconName) const;
    QString GetGroupName(TmmUserIconGroupType aGroupType) const;
    void SortByIconGroupType();
};
