#pragma once

// What the scroll helpers of the utility object need of a scrolling view. The
// map view implements it over its scroll bars; tests use a fake. All values are
// device pixels.

enum class TmtScrollBarKind { sbkHorizontal, sbkVertical };

class ImtScrollBox {
public:
    virtual ~ImtScrollBox() = default;
    // Current scroll position of the bar (the first visible pixel column / row).
    virtual int ScrollPosition(TmtScrollBarKind aBar) const = 0;
    // Moves the bar; the implementation clamps aPosition to what its range allows.
    virtual void SetScrollPosition(TmtScrollBarKind aBar, int aPosition) = 0;
    // Total scrollable extent of the content along the bar.
    virtual int ScrollRange(TmtScrollBarKind aBar) const = 0;
    // Extra room kept around a rectangle that is scrolled into view.
    virtual int ScrollMargin(TmtScrollBarKind aBar) const = 0;
    // Visible client width (horizontal bar) or height (vertical bar).
    virtual int ClientSize(TmtScrollBarKind aBar) const = 0;
};
