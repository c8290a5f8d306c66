#pragma once

// The map drawn into one picture, for printing and for the cover page of the
// topic-list report: the map only (no selection or hover), optionally on
// white, either the whole page or only the part the visible topics use.

#include <QImage>
#include <QRectF>
#include <QString>

class TMindMap;
class TMMPainter;

struct TmtMapPicture {
    QImage Image;
    double WidthInch = 0; // the picture's size at its resolution
    double HeightInch = 0;
};

// The largest picture side drawn, in pixels; a larger one raises.
inline constexpr int MapPictureMaxSide = 30000;
// The longest side of the cover picture of the topic-list report: an A4 page
// at twice print resolution needs no more.
inline constexpr int CoverPictureMaxSide = 6000;

// The part of aMap a picture of it shows, in inches of the map: the visible
// topics with a 0.2 inch border, or (without aIgnoreBlankMargin) the whole
// page, the content first centred on it, joined by whatever lies outside it.
// Raises Exception for a map with nothing to draw.
QRectF MmMapPictureArea(TMindMap* aMap, bool aIgnoreBlankMargin);

// Draws aAreaInch of aMap into a new picture of aPxPerInch pixels per inch of
// the map (the map's topics hidden by the filter or a folded branch are not
// drawn), on white when asked. Raises Exception when the picture would be
// larger than MapPictureMaxSide on a side.
QImage MmDrawMapArea(TMindMap* aMap, const QRectF& aAreaInch, double aPxPerInch, bool aWhiteBg);

// A part of a map drawn: the picture covers whole pixels around the part;
// Source is where the part lies in it (pixels).
struct TmtMapAreaPicture {
    QImage Image;
    QRectF Source;
};
// MmDrawMapArea through aPainter, which keeps what it prepared for the map
// between the parts of one picture or print (the map must not change meanwhile).
TmtMapAreaPicture MmDrawMapAreaPart(
    TMindMap* aMap, const QRectF& aAreaInch, double aPxPerInch, bool aWhiteBg, TMMPainter& aPainter);

// Draws aMap at aDpi (never below the screen's resolution: the map is drawn at
// zoom aDpi / screen DPI). aIgnoreBlankMargin: only the area of the visible
// topics plus a 0.2 inch border; otherwise the content is first centred on its
// page and the whole page is drawn, with whatever still lies outside it. With aShrinkToSide above 0 the zoom
// is lowered so that no side is longer than that. Raises Exception when the picture would be too large.
TmtMapPicture MmRenderMapPicture(
    TMindMap* aMap, int aDpi, bool aWhiteBg, bool aIgnoreBlankMargin, int aShrinkToSide = 0);

// The map at screen resolution (shrunk to CoverPictureMaxSide) without blank
// margins written as a PNG file in the temporary folder; the file name, or ""
// when it cannot be drawn or written whole (aError, when given, then says
// why: "File too large" for a full disk). The caller deletes the file.
QString MmSaveMapPictureWithoutBlankMargin(
    TMindMap* aMap, double& aWidthInch, double& aHeightInch, QString* aError = nullptr);
