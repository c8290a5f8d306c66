// Style managers: the gradient-colour manager that styles new topics and maps.

#include "model/layout/mmStyleManagerU.h"

#include "common/MyUtils.h"
#include "model/glyphs/TmmParentLink.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/types/mmSingletonU.h"

namespace {
// The slot for the shared gradient manager. It is reached through AccessInstance(), which hands it
// to mmAccessInstance by name together with the request code.
TmmStyleMgrGradientColor* gGradientInstance = nullptr;

// The main topics' colours, taken in turn by the number of siblings before.
constexpr TColor32 kPalette[]
    = { 0xFF808080, 0xFFFF0000, 0xFF008080, 0xFF003333, 0xFF000080, 0xFF993333, 0xFF808000, 0xFF0066FF,
          0xFF008000, 0xFF996666, 0xFF0099FF, 0xFF00CC99, 0xFFFF99CC, 0xFFFFCC99, 0xFF99CCFF, 0xFFCC99FF,
          0xFF663399, 0xFFFFCC00, 0xFFFFFF00, 0xFF00CCFF, 0xFFFF00FF, 0xFF800080, 0xFFCCCC33, 0xFF669933 };

} // namespace

// ---------------------------------------------------------------- base

TmmBaseStyleMgr::~TmmBaseStyleMgr() = default;
// The base defaults style nothing: the link width is zero, and the other methods leave the map and
// the topic as they were.
float TmmBaseStyleMgr::GetParentLinkWidth(int /*aLevel*/) const { return 0; }
void TmmBaseStyleMgr::Init() { }
void TmmBaseStyleMgr::SetMindMapProperties(TMindMap* /*aDoc*/) const { }
void TmmBaseStyleMgr::InitPropertiesForNewTopic(TMindMap* /*aDoc*/, TmmTopic* /*aTopic*/,
    TmmTopicType /*aTopicType*/, bool /*IsTask*/, bool /*IsResource*/) const
{
}

// ---------------------------------------------------------------- gradient colour

TmmStyleMgrGradientColor::TmmStyleMgrGradientColor()
{
    FRootTopicFont = std::make_unique<TmtFont>();
    FTextMarkerFont = std::make_unique<TmtFont>();
    // Init() writes through FRootTopicFont, so the fonts have to be allocated before this call.
    Init();
}

TmmStyleMgrGradientColor::~TmmStyleMgrGradientColor()
{
    // Only the object held in the shared slot sends request 2; destroying another instance leaves
    // the slot alone.
    if (AccessInstance(0) == this)
        AccessInstance(2);
}

TmmStyleMgrGradientColor* TmmStyleMgrGradientColor::AccessInstance(int aRequest)
{
    return mmAccessInstance(gGradientInstance, aRequest, [] { return new TmmStyleMgrGradientColor(); });
}

TmmStyleMgrGradientColor* TmmStyleMgrGradientColor::Instance() { return AccessInstance(1); }

// Deleting runs the destructor, which compares itself with the slot and then sends request 2. With
// a null slot the delete does nothing.
void TmmStyleMgrGradientColor::ReleaseInstance() { delete AccessInstance(0); }

void TmmStyleMgrGradientColor::Init()
{
    // Both of these are subtracted from the root font size, not used as sizes themselves: with a
    // root of 14, main and floating topics get 11 and subtopics 9.
    FLevel3TopicFontSizeLess = 5;
    FMainTopicTopicFontSizeLess = 3;
    FMapBgColor = 0xFFF4F4F4;
    FRootTopicFont->SetName(DefaultFontName);
    FRootTopicFont->SetSize(14);
    FTextMarkerSpacing = 0.02f;
    FTopicBgColor = 0xFF99CCFF;
    FTopicChildLayout = mclFullMap;
    FTopicFrameColor = WinColorToColor32(0xCFCFCF);
    FTopicFrameType = sftEllipse;
    FTopicFrameWidth = -1;
    FTopicIconAlign = miaIconLeft;
    FTopicParentLinkColor = 0xFF000000;
    // Six pixels expressed in inches, for example 0.0625 at 96 pixels per inch. mtHelper must
    // therefore exist before the first manager is built.
    FTopicParentLinkWidth = 6.0f / float(mtHelper->PixPerInchX());
    FTopicTextAlign = taCenter;
    FTopicTextImgAlign = tiaTextRight;
    FTxtImgSpacing = 0.01f;
    // assign() replaces the contents, so running Init() again does not lengthen the colour cycle.
    FColorArray.assign(std::begin(kPalette), std::end(kPalette));
}

float TmmStyleMgrGradientColor::GetParentLinkWidth(int aLevel) const
{
    // Agrees with InitPropertiesForNewTopic, which gives main topics this link width and subtopics
    // zero.
    return aLevel == 2 ? FTopicParentLinkWidth : 0;
}

void TmmStyleMgrGradientColor::SetMindMapProperties(TMindMap* aDoc) const
{
    if (!aDoc)
        return;
    aDoc->SetBgColor(FMapBgColor);
    aDoc->SetTxtImgSpacing(FTxtImgSpacing);
}

// Sets the properties common to all types first, then those of the type. Main topics and subtopics
// also inherit from their parent, so the topic should already be attached to it; without a parent
// the inheriting steps are skipped.
void TmmStyleMgrGradientColor::InitPropertiesForNewTopic(
    TMindMap* /*aDoc*/, TmmTopic* aTopic, TmmTopicType aTopicType, bool IsTask, bool IsResource) const
{
    if (!aTopic)
        return;
    const int rootSize = FRootTopicFont->GetSize();
    TmtFont* font = aTopic->GetFont();
    // Copies the whole root font, so each branch below has only to change the size or style. The
    // root keeps the copied size and adds bold.
    font->Assign(FRootTopicFont.get());
    font->SetName(DefaultFontName);
    aTopic->SetTextAlign(FTopicTextAlign);
    aTopic->SetTextImgAlign(FTopicTextImgAlign);
    aTopic->SetIconAlign(FTopicIconAlign);
    aTopic->SetFrameWidth(FTopicFrameWidth);

    switch (aTopicType) {
    case ttFloating:
        font->SetSize(rootSize - FMainTopicTopicFontSizeLess);
        aTopic->SetChildLayout(FTopicChildLayout);
        aTopic->SetBgColor(clNone32);
        aTopic->SetFrameType(sftRoundedRect);
        aTopic->SetFrameColor(FTopicFrameColor);
        aTopic->SetChildLinkType(mslStraight);
        return;
    case ttRoot:
        aTopic->SetChildLayout(FTopicChildLayout);
        aTopic->SetFrameType(sftEllipse);
        aTopic->SetBgColor(FTopicBgColor);
        aTopic->SetFrameColor(FTopicFrameColor);
        aTopic->SetChildLinkType(mslStraightTapered);
        font->SetStyle(font->GetStyle() | fsBold);
        aTopic->SetTransparentBgColorByFrameColor(40);
        return;
    case ttMain:
    case ttSub:
        break;
    }

    TmmTopic* parent = aTopic->GetParentTopic();
    TmmParentLink* link = aTopic->GetParentLink();
    if (parent) {
        // Layout, frame colour and link shape come from the parent's current values, not from this
        // manager's defaults, so a restyled branch passes its look on to new children.
        aTopic->SetChildLayout(parent->GetChildLayout());
        aTopic->SetFrameColor(parent->GetFrameColor());
        if (link)
            link->SetmmParentLinkType(parent->GetChildLinkType());
    }
    if (link)
        link->SetColor(aTopic->GetFrameColor());

    if (aTopicType == ttMain) {
        font->SetSize(rootSize - FMainTopicTopicFontSizeLess);
        aTopic->SetFrameType(sftRoundedRect);
        aTopic->SetTransparentBgColorByFrameColor(40);
        aTopic->SetChildLinkType(mslCurve);
        if (link)
            link->SetWidth(FTopicParentLinkWidth);
        // The child count wraps round the 24 palette entries: a count of 0 picks the first colour,
        // 23 the last, and 25 gives index 1, the second. The empty check keeps the modulo from
        // dividing by zero.
        if (parent && !FColorArray.empty())
            aTopic->SetFrameColor(FColorArray[size_t(parent->GetChildCount(false)) % FColorArray.size()]);
        // The link was coloured with the inherited frame colour above, so it is set again to
        // follow the palette colour.
        if (link)
            link->SetColor(aTopic->GetFrameColor());
        return;
    }

    font->SetSize(rootSize - FLevel3TopicFontSizeLess);
    aTopic->SetFrameType(IsTask || IsResource ? sftRect : sftUnderLine);
    aTopic->SetBgColor(clNone32);
    if (link)
        link->SetWidth(0);
    // Level 3 starts with curves whatever its parent uses; deeper topics repeat their parent's
    // child link type, and a topic without a parent falls back to curves.
    aTopic->SetChildLinkType(aTopic->GetLevel() == 3 || !parent ? mslCurve : parent->GetChildLinkType());
}
