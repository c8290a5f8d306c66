#pragma once

// The glyphs a save writes, taken from the map's glyph list once and shared
// by the check of the tree and the writer.

#include <vector>

class TMindMap;
class TmmTopic;
class TmmParentLink;
class TmmExtraLink;

struct TmmSavedGlyphs {
    std::vector<TmmTopic*> Topics;
    std::vector<TmmParentLink*> ParentLinks;
    std::vector<TmmExtraLink*> ExtraLinks;
};

// The topics, parent links and relationship lines of aMap, each in the order
// of its glyph list (read on several threads; only reads the map).
TmmSavedGlyphs MmSavedGlyphs(const TMindMap* aMap);
