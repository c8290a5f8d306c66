#pragma once

// Topics from indented text: each non-empty line becomes a topic and deeper
// indentation makes a line a child of the line above it. Used for typed or
// dropped lines, text files and text pasted from other programs.

#include <QString>

class TmmTopicList;

// Appends to aOutList (which must not own its items and must belong to a mind
// map) the topics made from aText, in line order, parents before their
// children. The topics are new glyphs of the map: the top-level ones without a
// parent, the others linked under their parent. Each gets an underline frame,
// the map's style for its role (the parent's next level, or floating for a
// top-level one), a font without bold, its index in the list, and its size.
// The map's automatic arrangement is off meanwhile. Nothing for empty text.
void MtConvertWideStringToTopicList(const QString& aText, TmmTopicList* aOutList);
