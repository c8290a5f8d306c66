#include "controller/mtControllerU.h"

// Stand-ins for the hyperlinks, attachments, notes and inbox drops, until that unit lands: each answers as
// for a failed precondition (False, nothing, an empty text) and changes nothing.

bool TmtApp::OpenHyperlink(const TmmHyperLink*) { return false; }

void TmtApp::OpenDefaultHyperlink() { }

bool TmtApp::ShowAddHyperlinkDlg(TmmTopic*) { return false; }

bool TmtApp::AddHyperlinkList(const QStringList&, const QStringList&, bool, bool, bool) { return false; }

bool TmtApp::ShowAddAttachDlg(TmmTopic*) { return false; }

bool TmtApp::AddAttachmentList(const QStringList&, const QStringList&, bool, bool, bool) { return false; }

void TmtApp::OpenAttachment(int) { }

bool TmtApp::ClearTopicNotes() { return false; }

TmmTopicProp TmtApp::AskUserInboxNoteDropAsPropType(TmmTopic*) { return tpNone; }

void TmtApp::AppendInboxNotesToTopicNotes(TmmTopic*, const QStringList&) { }

void TmtApp::AppendInboxNotesToTopicDocument(TmmTopic*, const QStringList&) { }
