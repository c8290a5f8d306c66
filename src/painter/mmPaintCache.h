#pragma once

// Drawing data that the painter keeps between drawings: per topic the frame
// outlines, the laid-out texts and the scaled pictures, and for the whole map
// the icon glyph pictures by icon and size.
//
// A topic keeps one set of data, for the zoom it was drawn at last: a zoom
// step rebuilds what depends on the zoom (keeping a set per zoom made zooming
// back no faster, the frame's cost lying elsewhere).
//
// Every item records the inputs it was built from and is rebuilt when they
// differ, so a stale item is never drawn. The painter also drops the data of
// glyphs that the document reports as changed or removed, and after a full
// drawing it forgets the topics that drawing did not visit once the cache holds
// many more than it visited, so memory follows what is on screen rather than
// the size of the map.
//
// Keys are topic addresses; they are compared, never followed, so the data of
// a destroyed topic is harmless until it is dropped.

#include "common/MyUtilsTypes.h"
#include "painter/mmPaintText.h"

#include <QImage>
#include <QPainterPath>
#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class TmmIconGroupList;
class TmmTopic;
class TmtBitmap32;
class TmtGlyph;

// A picture scaled to a target size, rebuilt when the source pixels or the
// size change.
struct TmmScaledPicture {
    qint64 SourceKey = 0;
    QSize Size;
    QImage Image;
    // aSource scaled to aSize (smooth, premultiplied), from the cache when the
    // same source and size were asked for last time.
    const QImage& Get(const QImage& aSource, const QSize& aSize);
};

struct TmmTopicPaintData {
    // Frame outlines in page pixels, for the inputs below.
    TRect FrameRect { -1, -1, -1, -1 };
    TRect TextRect { -1, -1, -1, -1 }; // the caption the corners keep out of
    int FrameType = -1;
    qreal PenWidth = -1;
    QPainterPath FillPath;
    QPainterPath StrokePath;
    QPainterPath ShadowPath;

    TmmCachedText Text;
    TmmCachedText Numbering;
    TmmCachedText Count;
    TmmCachedText TaskInfo;
    std::vector<std::unique_ptr<TmmCachedText>> Tags;
    TmmCachedText& Tag(size_t aIdx);

    TmmScaledPicture Picture;
    std::vector<TmmScaledPicture> Icons; // legacy icons and resized glyphs, by icon index
    std::vector<TmmScaledPicture> IndicatorIcons;

    uint64_t LastPass = 0;
};

class TmmPaintCache {
public:
    TmmPaintCache();
    ~TmmPaintCache();
    TmmPaintCache(const TmmPaintCache&) = delete;
    TmmPaintCache& operator=(const TmmPaintCache&) = delete;

    // The data of a topic, created on first use; marks it used in this pass.
    // Items built at another zoom are rebuilt as they are asked for.
    TmmTopicPaintData& ForTopic(const TmtGlyph* aTopic);
    // The glyph picture of the icon aIconName of group kind aGroupType in
    // aGroups at aSize pixels; a null image when the catalogue has no such icon.
    QImage IconImage(const TmmIconGroupList* aGroups, int aGroupType, const QString& aIconName, int aSize);

    void Forget(const TmtGlyph* aGlyph);
    void ForgetIcons();
    void Clear();

    // A full drawing starts and ends; at the end the topics not visited are
    // forgotten when there are more than aVisited * 4 (at least 4096) topics.
    void BeginPass();
    void EndPass(size_t aVisited);

    size_t TopicCount() const { return FTopics.size(); }
    size_t IconCount() const { return FIcons.size(); }

private:
    struct TIconKey {
        const TmmIconGroupList* Groups;
        int GroupType;
        QString Name;
        int Size;
        bool operator==(const TIconKey&) const = default;
    };
    struct TIconKeyHash {
        size_t operator()(const TIconKey& k) const;
    };

    std::unordered_map<const TmtGlyph*, std::unique_ptr<TmmTopicPaintData>> FTopics;
    std::unordered_map<TIconKey, QImage, TIconKeyHash> FIcons;
    uint64_t FPass = 1;
};
