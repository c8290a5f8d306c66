#pragma once

// Which glyphs a drawing of part of the page must visit.
//
// Topics, relationship lines and parent links of a mind map come from the
// map's spatial index (kept up to date by the map, branches moving with their
// topics), so a drawing of a viewport costs what the viewport holds, not what
// the map holds. A parent link lies within the rectangles of its two topics,
// plus the bends of curves and tapers. Each result is in document order (that
// of the links' child topics for parent links).
//
// A document that is not a full mind map (no index) is searched in one pass
// for topics and lines; for its parent links the query keeps the boxes of the
// visible links and filters them by the area asked for:
// - A caller that receives every change notification of the document (the
//   painter registered as its observer) passes them to NoteChanges and
//   collects with aFollowsNotifications: the boxes of the glyphs named as
//   changed, inserted or removed, and of their children, are refreshed in
//   place. Passes that do not name what changed (a map opened, an observer
//   registered) and passes that name a large part of the map give one full
//   rebuild.
// - Otherwise the boxes are rebuilt in one pass when the document may have
//   changed (MarkDirty: any change of its picture), not when only the
//   viewport moves or the zoom changes.

#include "painter/mmPaintContext.h"

#include "model/types/mtUpdateStatus.h"

#include <QRect>
#include <unordered_map>
#include <vector>

class TmmExtraLink;
class TmmParentLink;
class TmmTopic;
class TmtDrawingDoc;
class TmtGlyphList;

struct TmmPaintGlyphs {
    // Visible topics, the parent links between visible topics and the visible
    // relationship lines whose drawing can touch the area, each in document order.
    std::vector<TmmTopic*> Topics;
    std::vector<TmmParentLink*> ParentLinks;
    std::vector<TmmExtraLink*> ExtraLinks;
};

class TmmPaintGlyphQuery {
public:
    // The map's glyphs may have moved, changed or gone since the last Collect.
    void MarkDirty() { FDirty = true; }
    // One notification pass of aDoc: aStatus its change kinds, aGlyphs the
    // glyphs it names as changed (may be null).
    void NoteChanges(const TmtDrawingDoc* aDoc, TUpdateStatusTypes aStatus, const TmtGlyphList* aGlyphs);
    // The glyphs to visit for a drawing of aPagePixels (page pixels at the
    // context's zoom and resolution). aFollowsNotifications: the caller has
    // passed every notification pass of the map to NoteChanges since the last
    // Collect and keeps doing so; the boxes then follow the changes (and the
    // map's pending, not yet notified changes) instead of being rebuilt.
    void Collect(const TmmPaintContext& aCtx, const QRect& aPagePixels, TmmPaintGlyphs& aResult,
        bool aFollowsNotifications = false);

    // How far (inches) a topic's drawing may reach beyond its indexed
    // rectangle at zoom z and resolution aDpi: frame pens, the text's extra
    // room, the shadow and anti-aliasing.
    static float TopicReachInches(float z, int aDpi);
    // How far a parent link's drawing may reach beyond the rectangles of its
    // two topics: the bulge of a curved taper and the link's own width.
    static float LinkReachInches(float z, int aDpi);
    // How many times the parent-link boxes were rebuilt in one pass over the
    // document (for tests and the benchmark).
    size_t LinkBoxRebuilds() const { return FRebuilds; }

private:
    struct TLinkBox {
        float Left, Top, Right, Bottom; // inches: the union of the two topics' rectangles
        TmmTopic* Topic; // the child topic
        TmmParentLink* Link;
    };
    void RebuildLinkBoxes(const TmtDrawingDoc* aDoc, bool aTrack);
    // Refreshes the box of aTopic's parent link (drops it when the link is
    // not drawn). aTopic must be alive.
    void UpdateLinkBox(TmmTopic* aTopic);
    void DropLinkBox(const TmmTopic* aTopic);
    // NoteChanges for the boxes only, while they follow the changes.
    void ApplyChanges(TUpdateStatusTypes aStatus, const TmtGlyphList* aGlyphs);

    bool FDirty = true;
    size_t FRebuilds = 0;
    // The boxes follow NoteChanges (FSlotOf is kept) rather than being rebuilt.
    bool FTracking = false;
    const TmtDrawingDoc* FDoc = nullptr;
    qsizetype FGlyphCount = -1;
    std::vector<TLinkBox> FLinkBoxes;
    // Keys are compared, never followed: the slot in FLinkBoxes of each child
    // topic that has a box (only while tracking).
    std::unordered_map<const TmmTopic*, size_t> FSlotOf;
};
