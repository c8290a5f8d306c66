#include "model/types/mmIconU.h"

#include "model/glyphs/mtShapeU.h"
#include "platform/mtExceptions.h"

#include <QIODevice>

namespace {
QString L1(const char* s) { return QString::fromLatin1(s); }
}

TmmIcon::TmmIcon(TmmUserIconGroupType AUserIconGroupType)
    : FUserIconGroupType(AUserIconGroupType)
{
    CreateBitmapForLegacyIconType();
}

TmmIcon::~TmmIcon() = default;

void TmmIcon::CreateBitmapForLegacyIconType()
{
    if (FBitmap || FUserIconGroupType != igtLegacy)
        return;
    FBitmap = std::make_unique<TmtBitmap32>();
    FBitmap->SetResamplerClassName(L1(LinearResamplerClass));
    FBitmap->SetDrawMode(dmBlend);
    FBitmap->SetCombineMode(cmBlend);
}

uint32_t TmmIcon::AlphaChannel() const { return FBitmap ? FBitmap->MasterAlpha() : 0; }

void TmmIcon::SetAlphaChannel(uint32_t aValue)
{
    if (FBitmap && FBitmap->MasterAlpha() != aValue)
        FBitmap->SetMasterAlpha(aValue);
}

bool TmmIcon::IsIndicatorIcon() const { return FGroupName == L1(IndicatorIconGroupName); }

bool TmmIcon::IsTaskStatusIcon() const { return FGroupName == L1(TaskStatusIconGroupName); }

bool TmmIcon::IsResourceIcon() const
{
    return FGroupName == L1(ResourceIconGroupName) && FIconName == L1(ResourceIconName);
}

void TmmIcon::MakeIndicator(const char* aIconName)
{
    SetGroupName(L1(IndicatorIconGroupName));
    SetIconName(L1(aIconName));
}

bool TmmIcon::IsIndicatorIconNotes() const
{
    return IsIndicatorIcon() && FIconName == L1(IndicatorIconNotes);
}
bool TmmIcon::IsIndicatorIconLinks() const
{
    return IsIndicatorIcon() && FIconName == L1(IndicatorIconHyperlinks);
}
bool TmmIcon::IsIndicatorIconAttach() const
{
    return IsIndicatorIcon() && FIconName == L1(IndicatorIconAttachments);
}
bool TmmIcon::IsIndicatorIconNestedMap() const
{
    return IsIndicatorIcon() && FIconName == L1(IndicatorIconNestedMap);
}

void TmmIcon::SetIsIndicatorIconNotes(bool aValue)
{
    if (aValue)
        MakeIndicator(IndicatorIconNotes);
}
void TmmIcon::SetIsIndicatorIconLinks(bool aValue)
{
    if (aValue)
        MakeIndicator(IndicatorIconHyperlinks);
}
void TmmIcon::SetIsIndicatorIconAttach(bool aValue)
{
    if (aValue)
        MakeIndicator(IndicatorIconAttachments);
}
void TmmIcon::SetIsIndicatorIconNestedMap(bool aValue)
{
    if (aValue)
        MakeIndicator(IndicatorIconNestedMap);
}

void TmmIcon::Assign(const TmmIcon& aSource)
{
    if (&aSource == this)
        return;
    SetGroupName(aSource.GroupName());
    SetIconName(aSource.IconName());
    if (!FBitmap && IsLegacyIcon())
        CreateBitmapForLegacyIconType();
    if (FBitmap) {
        if (aSource.Bitmap())
            FBitmap->Assign(*aSource.Bitmap());
        else
            FBitmap->SetSize(0, 0);
    }
}

bool TmmIcon::LoadFromStream(QIODevice& aStream) { return FBitmap && FBitmap->LoadFromStream(aStream); }

bool TmmIcon::SaveToStream(QIODevice& aStream) const
{
    return FBitmap && FBitmap->SaveToStream(aStream, false);
}

bool TmmIcon::GetAsBitmap(int aIconSize, TmtBitmap32& resultBmp, TColor32 aBgColor) const
{
    if (!FBitmap || aIconSize <= 0)
        return false;
    TmtBitmap32 tmp;
    if (!tmp.SetSize(aIconSize, aIconSize))
        return false;
    tmp.Clear(aBgColor);
    FBitmap->DrawTo(tmp, QRect(0, 0, aIconSize, aIconSize), QRect(0, 0, FBitmap->Width(), FBitmap->Height()));
    resultBmp.SetImage(tmp.Image());
    return true;
}

TmmTopicArea TmmIcon::GetTopicAreaType() const
{
    if (IsIndicatorIconNotes())
        return tapNotesIcon;
    if (IsIndicatorIconLinks())
        return tapLinksIcon;
    if (IsIndicatorIconAttach())
        return tapAttachIcon;
    if (IsIndicatorIconNestedMap())
        return tapNestedMapIcon;
    return tapIcons;
}

TmmIconList::TmmIconList(bool AOwnsObjects, TmtShape* aShape)
    : TKzObjectList<TmmIcon>(AOwnsObjects)
    , FOwnerShape(aShape)
{
    mtAssert(aShape != nullptr, "src/Model/mmIconU", __LINE__);
}

TmmIconList::~TmmIconList() { Clear(); }

void TmmIconList::Notify(TmmIcon* /*aObj*/, TKzListNotification /*aAction*/)
{
    if (!FClearing && FOwnerShape && !FOwnerShape->IsLoading())
        FOwnerShape->CalcMarginAndSize();
}

void TmmIconList::Clear()
{
    FClearing = true;
    try {
        TKzObjectList::Clear();
    } catch (...) {
        FClearing = false;
        throw;
    }
    FClearing = false;
}

TmmIcon* TmmIconList::FindIconByGroupAndName(const QString& aGroup, const QString& aFileName) const
{
    for (TmmIcon* icon : *this)
        if (icon->GroupName() == aGroup && icon->IconName() == aFileName)
            return icon;
    return nullptr;
}

TmmIcon* TmmIconList::FindIcon(TmmUserIconGroupType AIconGroupType, const QString& aIconName) const
{
    for (TmmIcon* icon : *this)
        if (icon->UserIconGroupType() == AIconGroupType
            && (aIconName.isEmpty() || icon->IconName() == aIconName))
            return icon;
    return nullptr;
}

QString TmmIconList::FindIconNameByIconGroupType(TmmUserIconGroupType AIconGroupType) const
{
    const TmmIcon* icon = FindIcon(AIconGroupType);
    return icon ? icon->IconName() : QString();
}

bool TmmIconList::ContainsTaskStatusIcon() const
{
    for (const TmmIcon* icon : *this)
        if (icon->IsTaskStatusIcon())
            return true;
    return false;
}

bool TmmIconList::HasResourceIcon() const
{
    for (const TmmIcon* icon : *this)
        if (icon->IsResourceIcon())
            return true;
    return false;
}

void TmmIconList::ClearTaskStatusIcon()
{
    for (int i = Count() - 1; i >= 0; --i)
        if (Items(i)->IsTaskStatusIcon())
            Remove(Items(i));
}

void TmmIconList::ClearResourceIcon()
{
    for (int i = Count() - 1; i >= 0; --i)
        if (Items(i)->IsResourceIcon())
            Remove(Items(i));
}

void TmmIconList::SortByIconGroupType()
{
    auto key = [](const TmmIcon* i) {
        return i->UserIconGroupType() == igtLegacy ? 12 : int(i->UserIconGroupType());
    };
    Sort([&](const TmmIcon* a, const TmmIcon* b) { return key(a) < key(b); });
}
