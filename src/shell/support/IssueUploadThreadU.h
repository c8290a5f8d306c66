#pragma once

// The worker thread that uploads issue reports, and the report of its outcome
// on the GUI thread.
//
// Outcome: a toast "Uploaded N bug report(s)" (error kind for none, success
// otherwise). When fewer reports went up than were given: a toast with the
// reason, then a box that offers to copy the reports to the clipboard (the
// user sends them by e-mail); nothing goes to the clipboard unless the user
// presses Copy. No write is retried automatically, and no report is stored.

#include "kz/KzThreadUtilsU.h"
#include "shell/support/IssueUploadCommonsU.h"

#include <functional>

class QMessageBox;

class TIssueUploadThread : public TKzBaseThread {
public:
    TIssueUploadThread();
    ~TIssueUploadThread() override;

    TEndUserBugList& BugList() { return FBugList; } // input; owns its reports
    TEndUserBugList& SucceededBugList() { return FSucceededBugList; } // not owning
    const TUploadResult& UploadResult() const { return FUploadResult; }
    // Called on the worker thread for each uploaded report (optional).
    std::function<void(TEndUserBug* aBug)> OnBugUploaded;

    // The work of the thread; also callable directly (then on the caller's thread).
    void PerformUpload();

    // The box offering the clipboard fall-back, while it is shown (tests).
    static QMessageBox* CopyOfferBox();

protected:
    void DoExecute() override { PerformUpload(); }
    // Runs when BugList is empty, before the (empty) upload loop.
    virtual void DoWhenBugListEmpty() { }

private:
    bool UploadOne(TEndUserBug* aBug);
    void ReportOutcome(int aGiven);

    TEndUserBugList FBugList { true };
    TEndUserBugList FSucceededBugList { false };
    TUploadResult FUploadResult;
};
