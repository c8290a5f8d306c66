#pragma once

// Style managers give a new topic its first look by its role (central, main,
// sub-topic, floating) and a new map its background. One concrete manager
// exists, the gradient-colour manager: a light central topic in an ellipse,
// main topics in rounded rectangles coloured in turn from a 24-colour palette
// together with their branch lines, sub-topics underlined with thin lines. Each
// role's font size is the central topic's size less a fixed step.
//
// The manager is one process-wide instance (Instance / ReleaseInstance) that
// keeps no per-map state. Colours are ARGB (TColor32); sizes are inches.

#include "model/types/mmBasicTypes.h"
#include "model/types/mtColorU.h"
#include "model/types/mtCommonTypesU.h"
#include "model/types/mtFont.h"

#include <memory>
#include <vector>

class TMindMap;
class TmmTopic;

class TmmBaseStyleMgr {
public:
    virtual ~TmmBaseStyleMgr();
    TmmBaseStyleMgr(const TmmBaseStyleMgr&) = delete;
    TmmBaseStyleMgr& operator=(const TmmBaseStyleMgr&) = delete;

    // Width of the branch line of a topic at aLevel, inches; 0 here.
    virtual float GetParentLinkWidth(int aLevel) const;
    // Sets the fields; nothing here.
    virtual void Init();
    // Background and text-picture spacing of a new map; nothing here.
    virtual void SetMindMapProperties(TMindMap* aDoc) const;
    // The first look of a new topic of role aTopicType; nothing here.
    virtual void InitPropertiesForNewTopic(
        TMindMap* aDoc, TmmTopic* aTopic, TmmTopicType aTopicType, bool IsTask, bool IsResource) const;

    // Points taken off the central topic's size for sub-topics / main and floating topics.
    int GetLevel3TopicFontSizeLess() const { return FLevel3TopicFontSizeLess; }
    int GetMainTopicTopicFontSizeLess() const { return FMainTopicTopicFontSizeLess; }
    TColor32 GetMapBgColor() const { return FMapBgColor; }
    // The central topic's font; its size is the base of every role's size.
    TmtFont* GetRootTopicFont() const { return FRootTopicFont.get(); }
    TmtFont* GetTextMarkerFont() const { return FTextMarkerFont.get(); }
    float GetTextMarkerSpacing() const { return FTextMarkerSpacing; }
    TColor32 GetTopicBgColor() const { return FTopicBgColor; }
    TmmChildLayout GetTopicChildLayout() const { return FTopicChildLayout; }
    TColor32 GetTopicFrameColor() const { return FTopicFrameColor; }
    TmmShapeFrameType GetTopicFrameType() const { return FTopicFrameType; }
    float GetTopicFrameWidth() const { return FTopicFrameWidth; }
    TmmIconAlign GetTopicIconAlign() const { return FTopicIconAlign; }
    TColor32 GetTopicParentLinkColor() const { return FTopicParentLinkColor; }
    float GetTopicParentLinkWidth() const { return FTopicParentLinkWidth; }
    TAlignment GetTopicTextAlign() const { return FTopicTextAlign; }
    TTextImgAlign GetTopicTextImgAlign() const { return FTopicTextImgAlign; }
    float GetTxtImgSpacing() const { return FTxtImgSpacing; }

protected:
    TmmBaseStyleMgr() = default;

    int FLevel3TopicFontSizeLess = 0;
    int FMainTopicTopicFontSizeLess = 0;
    TColor32 FMapBgColor = 0;
    std::unique_ptr<TmtFont> FRootTopicFont;
    std::unique_ptr<TmtFont> FTextMarkerFont;
    float FTextMarkerSpacing = 0;
    TColor32 FTopicBgColor = 0;
    TmmChildLayout FTopicChildLayout = mclLeftMap;
    TColor32 FTopicFrameColor = 0;
    TmmShapeFrameType FTopicFrameType = sftNoneStandard;
    float FTopicFrameWidth = 0;
    TmmIconAlign FTopicIconAlign = miaIconLeft;
    TColor32 FTopicParentLinkColor = 0;
    float FTopicParentLinkWidth = 0;
    TAlignment FTopicTextAlign = taLeftJustify;
    TTextImgAlign FTopicTextImgAlign = tiaTextLeft;
    float FTxtImgSpacing = 0;
};

class TmmStyleMgrGradientColor : public TmmBaseStyleMgr {
public:
    // The process-wide instance, created (and initialised) on first use.
    static TmmStyleMgrGradientColor* Instance();
    static void ReleaseInstance();
    // 0 reads the instance, 1 creates it when missing, 2 forgets it (without
    // freeing); any other request raises "Illegal request %d in AccessInstance".
    static TmmStyleMgrGradientColor* AccessInstance(int aRequest);
    ~TmmStyleMgrGradientColor() override;

    // The main-topic branch width is TopicParentLinkWidth at level 2, else 0.
    float GetParentLinkWidth(int aLevel) const override;
    // Fonts, spacings, colours and the palette; the branch width is 6 pixels of
    // the screen at that moment.
    void Init() override;
    // aDoc's background colour (marking it changed) and text-picture spacing.
    void SetMindMapProperties(TMindMap* aDoc) const override;
    // Called before the new topic measures itself. A main topic's frame and
    // branch colour is palette[number of its parent's children mod 24].
    void InitPropertiesForNewTopic(TMindMap* aDoc, TmmTopic* aTopic, TmmTopicType aTopicType, bool IsTask,
        bool IsResource) const override;

    int GetColorCount() const { return int(FColorArray.size()); }
    TColor32 GetColor(int aIndex) const { return FColorArray.at(size_t(aIndex)); }

private:
    TmmStyleMgrGradientColor();

    std::vector<TColor32> FColorArray;
};
