#pragma once

// TmtAppLinks: hyperlinks, attachments, notes and inbox drops.
// Implemented in mtControllerU_Links.cpp.
//
// One per controller, owned by TmtApp and reached through AppLinks(). The
// operations work on TmtApp's active map and keep its rules: preconditions
// checked first, one update bracket and one undo step per user action.

#include "controller/mtAppConcernU.h"
#include "model/types/mmBasicTypes.h"

#include <QString>
#include <QStringList>

class TmmHyperLink;
class TmmTopic;

class TmtAppLinks : public TmtAppConcern {
public:
    using TmtAppConcern::TmtAppConcern;

    bool OpenHyperlink(const TmmHyperLink* aLink);
    void OpenDefaultHyperlink();
    bool ShowAddHyperlinkDlg(TmmTopic* aTopic);
    bool AddHyperlinkList(const QStringList& aTopicCaptionList, const QStringList& aTopicPropList,
        bool BaseOnSelected, bool ShowPanel, bool ForceImageFileAsTopicImage);
    bool ShowAddAttachDlg(TmmTopic* aTopic);
    bool AddAttachmentList(const QStringList& aTopicCaptionList, const QStringList& aTopicPropList,
        bool BaseOnSelected, bool ShowPanel, bool ForceImageFileAsTopicImage);
    void OpenAttachment(int aIdx);
    bool ClearTopicNotes();
    // tpText, tpNotes or tpDocContent; any other value means cancelled.
    TmmTopicProp AskUserInboxNoteDropAsPropType(TmmTopic* aDroppedOnTopic);
    void AppendInboxNotesToTopicNotes(TmmTopic* aTopic, const QStringList& aNoteTexts);
    void AppendInboxNotesToTopicDocument(TmmTopic* aTopic, const QStringList& aNoteTexts);
};

// The concern of the current controller (TmtApp::Instance(), created when missing).
TmtAppLinks& AppLinks();
