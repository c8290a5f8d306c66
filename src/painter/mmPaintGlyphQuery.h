#pragma once

// Which glyphs a drawing of part of the page must visit.
//
// Topics and relationship lines come from the map's spatial index (a grid over
// their rectangles, kept up to date by the map), so a drawing of a viewport
// costs what the viewport holds, not what the map holds. Parent links are not
// glyphs with a rectangle of their own: a link lies within the rectangles of
// its two topics, plus the bends of curves and tapers. The query keeps the
// boxes of the visible links, in document order, and filters them by the area
// asked for; the boxes are rebuilt in one pass over the map when the map may
// have changed (MarkDirty: any change of the document's picture), not when
// only the viewport moves or the zoom changes.
//
// A document that is not a full mind map (no index) is searched in one pass.

#include "painter/mmPaintContext.h"

#include <QRect>
#include <vector>

class TmmExtraLink;
class TmmParentLink;
class TmmTopic;
class TmtDrawingDoc;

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
    // The glyphs to visit for a drawing of aPagePixels (page pixels at the
    // context's zoom and resolution).
    void Collect(const TmmPaintContext& aCtx, const QRect& aPagePixels, TmmPaintGlyphs& aResult);

    // How far (inches) a topic's drawing may reach beyond its indexed
    // rectangle at zoom z and resolution aDpi: frame pens, the text's extra
    // room, the shadow and anti-aliasing.
    static float TopicReachInches(float z, int aDpi);
    // How far a parent link's drawing may reach beyond the rectangles of its
    // two topics: the bulge of a curved taper and the link's own width.
    static float LinkReachInches(float z, int aDpi);

private:
    struct TLinkBox {
        float Left, Top, Right, Bottom; // inches: the union of the two topics' rectangles
        TmmParentLink* Link;
    };
    void RebuildLinkBoxes(const TmtDrawingDoc* aDoc);

    bool FDirty = true;
    const TmtDrawingDoc* FDoc = nullptr;
    qsizetype FGlyphCount = -1;
    std::vector<TLinkBox> FLinkBoxes;
};
