#pragma once

// What one drawing pass of the map painter reads of the map, taken once per
// pass rather than once per topic, plus where the pass draws and at which zoom
// and resolution. Built by MakePaintContext (mmPaintModelAccess.cpp), the one
// place that reads map-wide drawing settings.
//
// A pass draws through Canvas on whatever device that painter is open on: the
// screen's back buffer, a picture, a PDF page or a printer page. Coordinates
// are page pixels (model inches x the screen's pixels per inch x Zoom); the
// painter's transform places them on the device. A picture, PDF page or
// printout at its own resolution draws at Zoom = zoom x (its resolution / the
// screen's), so every length comes out at that resolution.

#include "model/types/mtColorU.h"

class QPaintDevice;
class QPainter;
class TmmIconGroupList;
class TmmMindMapBase;
class TmmPaintBuffer;
class TmtFont;

struct TmmPaintContext {
    TmmMindMapBase* Map = nullptr;
    // The open painter of this pass (not owned).
    QPainter* Canvas = nullptr;
    // The device whose resolution text is laid out for: one at the screen's
    // resolution, where the topics' text was measured (not owned).
    const QPaintDevice* TextDevice = nullptr;
    // The screen's back buffer when the pass draws into one, else nullptr.
    TmmPaintBuffer* Buffer = nullptr;
    float Zoom = 1;
    // The screen's pixels per inch (horizontal, vertical).
    int DpiX = 96;
    int DpiY = 96;
    // Pictures for export: every fill white instead of the map's colours.
    bool UseWhiteBgColor = false;

    TColor32 MapBgColor = 0xFFFFFFFF;
    bool ShowShadow = false;
    // Topic fills: a gradient from white at GradientAngle degrees when on.
    bool GradientOn = false;
    double GradientAngle = -45;
    // Icon size of the map in pixels and its icon catalogue.
    int IconSize = 0;
    const TmmIconGroupList* IconGroups = nullptr;
    const TmtFont* TagsFont = nullptr;
    float TagHeight = 0; // inches
    const TmtFont* TextMarkersFont = nullptr;
    TColor32 TextMarkersColor = 0xFFFEF9EB;
    TColor32 TextMarkersFrameColor = 0xFFFCE5AE;
    bool ImageVisible = true;
    bool NumberingVisible = true;
    bool TaskInfoVisible = false;
};
