#pragma once

// The custom mouse cursors of the program, by number, drawn on first use.
// Number 0 (and any unknown number) is the default arrow.

#include <QCursor>

enum TmtCursorId : int {
    crDefaultCursor = 0,
    crDragAdd = 1, // dragging that adds
    crPan = 2, // panning the map
    crInsertRelation = 3, // inserting a relationship line
    crDragLinePoint = 4, // dragging a line's point
    crInsertFloatTopic = 5, // inserting a floating topic
    crInsertFloatText = 6, // inserting floating text
};

class TmtCursors {
public:
    TmtCursors() = delete;
    // The cursor of that number.
    static QCursor Get(int aId);
    // Draws the six cursors now (the global data module does it at start-up,
    // so the first use costs nothing).
    static void Load();
};
