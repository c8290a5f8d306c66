#pragma once

// What the other programs of the storage tests share: those tests start this
// test executable again to write one file at the same time as another
// process (see BRC_TEST_MAIN_EARLY).

#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "platform/mtExceptions.h"

#include <QString>
#include <cstdio>
#include <functional>
#include <memory>

// A map whose central topic reads aText, with 50 sub-topics whose notes
// read it too.
inline std::unique_ptr<TMindMap> MapReading(const QString& aText)
{
    auto map = std::make_unique<TMindMap>(true, true);
    TmtUpdateScope scope(map.get());
    map->AddRootTopic()->SetShapeText(aText);
    for (int i = 0; i < 50; ++i) {
        auto* t = new TmmTopic(map.get());
        map->GetRootTopic()->InsertSubTopicBefore(t, nullptr);
        t->AddExtraNotes("{\\rtf1 " + aText.toUtf8() + "}", aText);
    }
    return map;
}

// Runs aWrite and tells the test how it went: aText when it reported success
// (exit code 0), "failed: " and the message otherwise (exit code 1).
inline int ReportWrite(const QString& aText, const std::function<void()>& aWrite)
{
    try {
        aWrite();
    } catch (const Exception& e) {
        std::printf("failed: %s\n", qPrintable(e.Message()));
        return 1;
    }
    std::printf("%s\n", qPrintable(aText));
    return 0;
}
