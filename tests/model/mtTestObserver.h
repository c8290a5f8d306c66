#pragma once

// A document observer for tests: records every call with a copy of the set and
// of the glyph list it was handed, and can run an action inside its call.

#include "model/map/mtDrawingDocU.h"

#include <functional>
#include <vector>

struct TRecordedNotification {
    TUpdateStatusTypes Status;
    std::vector<TmtGlyph*> Glyphs;
    bool HadGlyphList = false;
};

class TRecordingObserver : public IMindMapViewObserver {
public:
    std::vector<TRecordedNotification> Calls;
    std::function<void(TUpdateStatusTypes&)> OnCall;

    void OnMindMapViewStateChanged(
        TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* /*aDoc*/) override
    {
        TRecordedNotification n;
        n.Status = aStatus;
        n.HadGlyphList = relatedGlyphs != nullptr;
        if (relatedGlyphs)
            n.Glyphs = relatedGlyphs->ToVector();
        Calls.push_back(std::move(n));
        if (OnCall)
            OnCall(aStatus);
    }
    // Calls other than the before-selection announcements.
    std::vector<TRecordedNotification> Passes() const
    {
        std::vector<TRecordedNotification> r;
        for (const auto& c : Calls)
            if (c.HadGlyphList)
                r.push_back(c);
        return r;
    }
};
