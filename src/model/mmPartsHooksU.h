#pragma once

// What the topic parts need from the controller (TmtApp), which is built above
// the model: the application title for message-box captions and the busy state
// shown while a file is read. The controller installs its own at start-up; the
// defaults serve tests and tools.

#include <QString>

struct TmmPartsHooks {
    // Caption of message boxes; nullptr: the application name.
    QString (*AppTitle)() = nullptr;
    // Shows (true) or ends (false) the busy state; nullptr: nothing.
    void (*SetBusy)(bool aBusy) = nullptr;
};
extern TmmPartsHooks PartsHooks;

QString PartsAppTitle();

// Busy state for a scope, ended also when an exception passes.
class TmmBusyScope {
public:
    TmmBusyScope();
    ~TmmBusyScope();
    TmmBusyScope(const TmmBusyScope&) = delete;
    TmmBusyScope& operator=(const TmmBusyScope&) = delete;
};
