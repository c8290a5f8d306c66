#pragma once

// TmtAppClipboard: copy, cut and paste of topics, pictures, text, notes, links and
// attachments.
// Implemented in mtControllerU_Clipboard.cpp.
//
// One per controller, owned by TmtApp and reached through AppClipboard(). The
// operations work on TmtApp's active map and keep its rules: preconditions
// checked first, one update bracket and one undo step per user action.

#include "controller/mtAppConcernU.h"

class TmtAppClipboard : public TmtAppConcern {
public:
    using TmtAppConcern::TmtAppConcern;

    void Copy();
    bool Cut();
    bool Paste();
    bool PasteFromClipboard();
    bool CopySelectedTopics(bool CopyAsText, bool CopyAsBmp, bool CopyAsTmmTopics, int MaxBmpWidth);
    bool CutSelectedTopicsToClipboard();
    void CopyTopicImage();
    void CutTopicImage();
    bool PasteAsTopic();
    bool PasteAsText();
    bool PasteAsImage();
    bool PasteAsNotes();
    bool PasteAsHyperlink();
    bool PasteAsAttachment();
};

// The concern of the current controller (TmtApp::Instance(), created when missing).
TmtAppClipboard& AppClipboard();
