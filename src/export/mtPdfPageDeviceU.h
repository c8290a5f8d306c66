#pragma once

// A paint device for drawing one page of a paginated text document into a
// PDF page: whatever is painted on it goes on to a painter on the PDF page,
// except text that belongs to another page.
//
// Why: Qt's document layout draws, besides the lines that touch the clip,
// the last line of a paragraph above it (so a paragraph that runs on from
// the page before brings its previous line along) and the number or bullet
// of a list item whose first line is on an earlier page; and a line may
// reach over the page's edge. Clipped, none of that is seen, but a PDF keeps
// clipped text: search, copy and screen readers would find those lines on
// two pages. Here a piece of text belongs to the page its baseline lies on
// (each line so goes to exactly one page) and is drawn whole there, a line
// reaching over the page's edge into the margin; pictures, borders and
// backgrounds are clipped to the page's text area as before.
//
// Coordinates: the device is the page's text area in layout pixels (its top
// left is (0, 0)); the painter on it maps the document's page into that area.

#include <QPaintDevice>
#include <QRectF>
#include <QSizeF>
#include <memory>

class QPainter;

class TmtPdfPageDevice : public QPaintDevice {
public:
    // aTarget: an active painter on the PDF page whose world transform maps
    // the text area (layout pixels, top left (0, 0)) onto the page; it must
    // outlive the painter on this device. aArea: the text area's size in
    // layout pixels; aDpi: the layout's resolution.
    TmtPdfPageDevice(QPainter& aTarget, const QSizeF& aArea, int aDpi);
    ~TmtPdfPageDevice() override;
    TmtPdfPageDevice(const TmtPdfPageDevice&) = delete;
    TmtPdfPageDevice& operator=(const TmtPdfPageDevice&) = delete;

    QPaintEngine* paintEngine() const override;
    // Pieces of text left out for lying on another page (for tests).
    int DroppedTexts() const;

protected:
    int metric(PaintDeviceMetric aMetric) const override;

private:
    class TEngine;
    std::unique_ptr<TEngine> FEngine;
    QSizeF FArea;
    int FDpi;
};
