#pragma once

// TmtAppConcern: what every concern of the controller shares. A concern
// (TmtAppDocs, TmtAppEdits, ...) is created and owned by its TmtApp, lives as
// long as it, and reaches the active map and ExecuteCommand through FApp and
// the services of the upper layers through FServices (the controller's own
// record, so a later SetServices is seen). Not copyable: a concern belongs to
// one controller.

class TmtApp;
struct TmtAppServices;

class TmtAppConcern {
public:
    explicit TmtAppConcern(TmtApp& aApp);
    TmtAppConcern(const TmtAppConcern&) = delete;
    TmtAppConcern& operator=(const TmtAppConcern&) = delete;

protected:
    ~TmtAppConcern() = default;

    TmtApp& FApp;
    TmtAppServices& FServices;
};
