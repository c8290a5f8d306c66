#pragma once

// Text sizes of an opened map against this machine's fonts. A map stores the
// measured size of each shape's text; measured on another machine, with other
// fonts, a size can be too small here and the text crosses its frame. Such
// shapes are measured again; every other shape keeps its stored sizes, so a
// map saved here opens and saves again alike. A text a little taller than
// its stored height still counts as held while it stays inside the frame:
// within the margin of a rectangular frame (the text is centred vertically),
// within the ellipse of an elliptic one; the map then keeps its layout.
//
// Laying out every text would cost an open of a large map most of its time.
// A cheap estimate goes first: each line's width as the sum of its
// characters' advances (a table per font), its height from the line count.
// Only a text the estimate cannot clear, or one the estimate cannot judge
// (characters that shaping joins or moves, or that another font draws, tabs,
// a fixed wrap width that wraps), is laid out. A text longer than
// MmLongTextChars is never laid out here: it keeps its stored sizes.

class TMindMap;

struct TmmTextFitReport {
    int Estimated = 0; // shapes the estimate cleared
    int LaidOut = 0; // shapes whose text was laid out
    int ReMeasured = 0; // shapes that took the new measurement
    int Long = 0; // shapes whose text is too long to lay out, their stored sizes kept
};

// Every shape of aMap with text; the caller arranges the map afterwards.
TmmTextFitReport MmFitTextSizesToFonts(TMindMap* aMap);
