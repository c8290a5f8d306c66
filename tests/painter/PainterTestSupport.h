#pragma once

// Shared fixtures of the painter tests: a small map, a paint buffer over a
// page, and pixel probes.

#include "model/glyphs/TmmParentLink.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "painter/mmPaintBuffer.h"
#include "platform/mtScreenDpi.h"

#include <QColor>
#include <QImage>
#include <cmath>

// A mind map whose topics are placed by hand: automatic arrangement off, no
// shadow and plain fills unless a test turns them on.
class TPainterTestMap : public TMindMap {
public:
    TPainterTestMap()
        : TMindMap(true, true)
    {
        SetEnableAutoArrangeLayout(false);
        SetShowShadow(false);
        SetGraidentType(gtNone);
        SetStatus(dsUnmodified);
    }

    TmmTopic* Root = nullptr;

    // A topic at (aLeft, aTop) of aWidth x aHeight inches.
    TmmTopic* NewTopic(const QString& aText, float aLeft, float aTop, float aWidth = 1, float aHeight = 0.4f)
    {
        TmtUpdateScope scope(this);
        auto* t = new TmmTopic(this);
        t->SetShapeText(aText);
        t->SetLeft(aLeft);
        t->SetTop(aTop);
        t->SetWidth(aWidth);
        t->SetHeight(aHeight);
        return t;
    }
    TmmTopic* AddRoot(float aLeft = 3, float aTop = 3)
    {
        Root = NewTopic(QStringLiteral("Root"), aLeft, aTop, 1.2f, 0.5f);
        Root->SetLevel(1);
        SetRootTopic(Root);
        return Root;
    }
    TmmTopic* AddChild(
        TmmTopic* aParent, const QString& aText, float aLeft, float aTop, TmmTopicSide aSide = msRight)
    {
        TmtUpdateScope scope(this);
        TmmTopic* t = NewTopic(aText, aLeft, aTop);
        t->SetSide(aSide);
        aParent->InsertSubTopicBefore(t, nullptr);
        t->SetLeft(aLeft);
        t->SetTop(aTop);
        return t;
    }
};

// A parent link whose ends are given (inches) instead of asked from the
// layout, so a test controls exactly where the line runs.
class TFixedParentLink : public TmmParentLink {
public:
    using TmmParentLink::TmmParentLink;
    TFloatPoint Source;
    TFloatPoint Target;
    TFloatPoint GetSourcePoint() const override { return Source; }
    TFloatPoint GetTargetPoint() const override { return Target; }
};

// Makes aChild a child of aParent through a fixed link from aSrc to aTgt (inches).
inline TFixedParentLink* LinkWithFixedEnds(
    TPainterTestMap& aMap, TmmTopic* aParent, TmmTopic* aChild, TFloatPoint aSrc, TFloatPoint aTgt)
{
    TmtUpdateScope scope(&aMap);
    auto* link = new TFixedParentLink(&aMap);
    link->Source = aSrc;
    link->Target = aTgt;
    aChild->SetParentLink(link);
    link->SetSourceGlyph(aChild);
    aParent->InsertSubTopicBefore(aChild, nullptr);
    return link;
}

// A buffer over a page of aWidth x aHeight pixels.
inline void SetPage(TmmPaintBuffer& aBuffer, int aWidth, int aHeight)
{
    aBuffer.SetPageSize(QSize(aWidth, aHeight));
}

// The pixel at page point (x, y) as a colour.
inline QColor PixelAt(const TmmPaintBuffer& aBuffer, int x, int y)
{
    const QPoint p = QPoint(x, y) - aBuffer.Origin();
    return QColor::fromRgba(aBuffer.Image().pixel(p));
}
inline QRgb RgbAt(const TmmPaintBuffer& aBuffer, int x, int y) { return PixelAt(aBuffer, x, y).rgba(); }

// How much of a dark line on white covers the pixels from (x, y0) to (x, y1)
// inclusive: the sum of the darkness of each pixel (0 white .. 1 black), so a
// line two pixels wide measures 2 whatever its anti-aliasing.
inline double CoverageAlongColumn(const TmmPaintBuffer& aBuffer, int x, int y0, int y1)
{
    double sum = 0;
    for (int y = y0; y <= y1; ++y)
        sum += 1.0 - PixelAt(aBuffer, x, y).lightnessF();
    return sum;
}
inline double CoverageAlongRow(const TmmPaintBuffer& aBuffer, int y, int x0, int x1)
{
    double sum = 0;
    for (int x = x0; x <= x1; ++x)
        sum += 1.0 - PixelAt(aBuffer, x, y).lightnessF();
    return sum;
}
// Pixels of the area that differ from aColor.
inline int PixelsNotOf(const TmmPaintBuffer& aBuffer, const QRect& aPageArea, QRgb aColor)
{
    int n = 0;
    const QRect area = aPageArea.intersected(aBuffer.Viewport());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (RgbAt(aBuffer, x, y) != aColor)
                ++n;
    return n;
}
