#pragma once

// Telling topics apart from other glyphs on whole-map walks.

#include "model/glyphs/TmmParentLink.h"
#include "model/topic/TmmTopic.h"

#include <typeinfo>

// aGlyph as a topic, or nullptr: the answer of dynamic_cast<TmmTopic*>, with
// the two classes that make up almost every glyph of a map recognised by
// their exact type first (a failed dynamic_cast walks the class tree, and
// half of a map's glyphs are parent links).
inline TmmTopic* GlyphAsTopic(TmtGlyph* aGlyph)
{
    const std::type_info& type = typeid(*aGlyph);
    if (type == typeid(TmmTopic))
        return static_cast<TmmTopic*>(aGlyph);
    if (type == typeid(TmmParentLink))
        return nullptr;
    return dynamic_cast<TmmTopic*>(aGlyph);
}
