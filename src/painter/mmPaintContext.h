#pragma once

// What one drawing pass of the map painter reads of the map, taken once per
// pass rather than once per topic, plus the pass's zoom and resolution. Built by
// MakePaintContext (mmPaintModelAccess.cpp), the one place that reads map-wide
// drawing settings.

#include "model/mtColorU.h"

class TmmIconGroupList;
class TmmMindMapBase;
class TmmPaintBuffer;
class TmtFont;

struct TmmPaintContext {
    TmmMindMapBase* Map = nullptr;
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
