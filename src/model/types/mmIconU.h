#pragma once

// The icons a topic shows beside its text: catalogue icons (identified by group
// and icon name; the map's icon catalogue decides their picture), legacy icons
// that carry a picture of their own, and indicator icons that the topic adds for
// notes, hyperlinks, attachments and nested maps. Setters store a differing
// value and report nothing; the icon commands and the topic report.

#include "kz/KzObjectList.h"
#include "model/types/mtBitmap32U.h"
#include "model/types/mtCommonTypesU_Icons.h"

#include <QString>
#include <memory>

class QIODevice;
class TmtShape;

// The part of a topic at a point (the topic's hit test); declared here because
// icons answer it for themselves.
enum TmmTopicArea : int {
    tapNone,
    tapFrameLeft,
    tapFrameTop,
    tapFrameRight,
    tapFrameBottom,
    tapText,
    tapImage,
    tapIcons,
    tapNotesIcon,
    tapLinksIcon,
    tapAttachIcon,
    tapNestedMapIcon,
    tapFoldBtn,
    tapTaskInfo,
    tapCountInfo
};

// Reserved group and icon names (compared case-sensitively).
inline constexpr const char* IndicatorIconGroupName = "_-IndicatorIcon";
inline constexpr const char* IndicatorIconNotes = "Notes";
inline constexpr const char* IndicatorIconHyperlinks = "Hyperlinks";
inline constexpr const char* IndicatorIconAttachments = "Attachments";
inline constexpr const char* IndicatorIconNestedMap = "Nested Map";
inline constexpr const char* TaskStatusIconGroupName = "~*GtdCntxt@#";
inline constexpr const char* ResourceIconGroupName = "~*ResGrp@#";
inline constexpr const char* ResourceIconName = "~*ResIco@#";

class TmmIcon {
public:
    // Empty names, visible, not selected; a legacy icon gets an empty bitmap.
    explicit TmmIcon(TmmUserIconGroupType AUserIconGroupType);
    ~TmmIcon();
    TmmIcon(const TmmIcon&) = delete;
    TmmIcon& operator=(const TmmIcon&) = delete;

    bool Visible() const { return FVisible; }
    void SetVisible(bool aValue) { FVisible = aValue; }
    // The picture of a legacy icon; nullptr for every other icon.
    TmtBitmap32* Bitmap() const { return FBitmap.get(); }
    // Takes aValue over (the previous bitmap is freed).
    void SetBitmap(std::unique_ptr<TmtBitmap32> aValue) { FBitmap = std::move(aValue); }
    const QString& GroupName() const { return FGroupName; }
    void SetGroupName(const QString& aValue)
    {
        if (FGroupName != aValue)
            FGroupName = aValue;
    }
    const QString& IconName() const { return FIconName; }
    void SetIconName(const QString& aValue)
    {
        if (FIconName != aValue)
            FIconName = aValue;
    }
    bool IsSelected() const { return FIsSelected; }
    void SetIsSelected(bool aValue) { FIsSelected = aValue; }
    TmmUserIconGroupType UserIconGroupType() const { return FUserIconGroupType; }
    void SetUserIconGroupType(TmmUserIconGroupType aValue) { FUserIconGroupType = aValue; }

    // The bitmap's master alpha; 0 without a bitmap (setting it then does nothing).
    uint32_t AlphaChannel() const;
    void SetAlphaChannel(uint32_t aValue);

    // True for an indicator icon of that name. Setting True turns the icon into
    // that indicator icon; setting False does nothing.
    bool IsIndicatorIconNotes() const;
    void SetIsIndicatorIconNotes(bool aValue);
    bool IsIndicatorIconLinks() const;
    void SetIsIndicatorIconLinks(bool aValue);
    bool IsIndicatorIconAttach() const;
    void SetIsIndicatorIconAttach(bool aValue);
    bool IsIndicatorIconNestedMap() const;
    void SetIsIndicatorIconNestedMap(bool aValue);

    // Gives a legacy icon without a bitmap an empty one (linear resampling, blend modes).
    void CreateBitmapForLegacyIconType();
    // Group and icon name of aSource; the bitmap's pixels when this icon has one
    // (a legacy icon gets one first). Visibility, selection and kind stay.
    void Assign(const TmmIcon& aSource);
    // Loads the bitmap (only when the icon has one); false otherwise or for
    // unreadable data (the bitmap then stays as it was).
    bool LoadFromStream(QIODevice& aStream);
    // Writes the bitmap in the map file's bitmap form; false without a bitmap.
    bool SaveToStream(QIODevice& aStream) const;
    // The icon drawn scaled into an aIconSize-square bitmap filled with aBgColor
    // first; false, with resultBmp untouched, without a bitmap.
    bool GetAsBitmap(int aIconSize, TmtBitmap32& resultBmp, TColor32 aBgColor) const;

    bool IsIndicatorIcon() const;
    bool IsTaskStatusIcon() const;
    bool IsResourceIcon() const;
    bool IsTopicPropertyIcon() const { return IsTaskStatusIcon() || IsResourceIcon(); }
    bool IsLegacyIcon() const { return FUserIconGroupType == igtLegacy; }
    // The hit-test area of this icon: the indicator areas, else tapIcons.
    TmmTopicArea GetTopicAreaType() const;

private:
    void MakeIndicator(const char* aIconName);

    bool FVisible = true;
    std::unique_ptr<TmtBitmap32> FBitmap;
    QString FGroupName;
    QString FIconName;
    bool FIsSelected = false;
    TmmUserIconGroupType FUserIconGroupType;
};

// The icons of a topic. After every addition or removal the owner shape
// re-measures itself (CalcMarginAndSize) unless it is loading; Clear does not.
class TmmIconList : public TKzObjectList<TmmIcon> {
public:
    // aShape (the topic or shape that shows the icons, not owned) must not be
    // nullptr: "Assertion failure".
    TmmIconList(bool AOwnsObjects, TmtShape* aShape);
    ~TmmIconList() override;

    TmtShape* OwnerShape() const { return FOwnerShape; }

    // Empties the list without asking the owner to re-measure.
    void Clear() override;

    // First icon of group aGroup named aFileName (both case-sensitive); nullptr when none.
    TmmIcon* FindIconByGroupAndName(const QString& aGroup, const QString& aFileName) const;
    bool ContainsIcon(const QString& aGroup, const QString& aFileName) const
    {
        return FindIconByGroupAndName(aGroup, aFileName) != nullptr;
    }
    // First icon of that kind (named aIconName when it is not empty); nullptr when none.
    TmmIcon* FindIcon(TmmUserIconGroupType AIconGroupType, const QString& aIconName = QString()) const;
    QString FindIconNameByIconGroupType(TmmUserIconGroupType AIconGroupType) const;
    bool ContainsTaskStatusIcon() const;
    bool HasResourceIcon() const;
    void ClearTaskStatusIcon();
    void ClearResourceIcon();
    // By kind, legacy icons last; icons of one kind keep their order.
    void SortByIconGroupType();

protected:
    // Every addition and removal (Add, Insert, Remove, Delete, Extract, SetItem).
    void Notify(TmmIcon* aObj, TKzListNotification aAction) override;

private:
    TmtShape* FOwnerShape;
    bool FClearing = false;
};
