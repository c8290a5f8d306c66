#pragma once

// Small types shared by the map painter's units.

#include <cstdint>
#include <initializer_list>

// The layers of a topic picture. Bit n of TTopicDrawLayers is member n. The
// order of this enum is not the order in which the layers are drawn (see
// TMMPainter::DrawTopic).
enum TTopicDrawLayer : int {
    tdlBackground, // no drawing of its own: the fill belongs to tdlFrame
    tdlFrame,
    tdlText,
    tdlNumbering,
    tdlIcons,
    tdlImage,
    tdlIndicatorIcons,
    tdlTaskInfoBg,
    tdlTaskInfoString,
    tdlFoldingBtn,
    tdlTags,
    tdlCountInfo
};
inline constexpr int TopicDrawLayerCount = tdlCountInfo + 1;

class TTopicDrawLayers {
public:
    constexpr TTopicDrawLayers() = default;
    constexpr TTopicDrawLayers(std::initializer_list<TTopicDrawLayer> aLayers)
    {
        for (TTopicDrawLayer l : aLayers)
            Include(l);
    }
    static constexpr TTopicDrawLayers All()
    {
        TTopicDrawLayers s;
        s.FBits = (uint32_t(1) << TopicDrawLayerCount) - 1;
        return s;
    }

    constexpr void Include(TTopicDrawLayer aLayer) { FBits |= Bit(aLayer); }
    constexpr void Exclude(TTopicDrawLayer aLayer) { FBits &= ~Bit(aLayer); }
    constexpr bool Contains(TTopicDrawLayer aLayer) const { return (FBits & Bit(aLayer)) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr uint32_t Bits() const { return FBits; }
    friend constexpr TTopicDrawLayers operator-(TTopicDrawLayers a, TTopicDrawLayers b)
    {
        a.FBits &= ~b.FBits;
        return a;
    }
    friend constexpr bool operator==(TTopicDrawLayers a, TTopicDrawLayers b) = default;

private:
    static constexpr uint32_t Bit(TTopicDrawLayer aLayer) { return uint32_t(1) << unsigned(aLayer); }
    uint32_t FBits = 0;
};

// Every layer that a full redraw draws per topic, and the two task layers that
// it draws after all topics so that task boxes lie above neighbouring topics.
inline constexpr TTopicDrawLayers TaskInfoDrawLayers { tdlTaskInfoBg, tdlTaskInfoString };
inline constexpr TTopicDrawLayers TopicDrawLayersWithoutTaskInfo
    = TTopicDrawLayers::All() - TaskInfoDrawLayers;

// Which way a curved or angled parent link bends.
enum TPullDirection : int { pdLeft, pdRight };
