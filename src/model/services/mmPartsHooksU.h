#pragma once

// What the topic parts need from the controller (TmtApp), which is built above
// the model: the application title for message-box captions and the busy state
// shown while a file is read.

#include <QString>

// Registered as TmtAppServices::Parts. Without it the caption is the
// application name and there is no busy state.
class ImmPartsServices {
public:
    virtual ~ImmPartsServices() = default;
    // Caption of message boxes.
    virtual QString AppTitle() = 0;
    // Shows (true) or ends (false) the busy state.
    virtual void SetBusy(bool aBusy) = 0;
};

QString PartsAppTitle();

// Busy state for a scope, ended also when an exception passes.
class TmmBusyScope {
public:
    TmmBusyScope();
    ~TmmBusyScope();
    TmmBusyScope(const TmmBusyScope&) = delete;
    TmmBusyScope& operator=(const TmmBusyScope&) = delete;
};
