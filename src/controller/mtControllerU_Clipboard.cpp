#include "controller/mtControllerU.h"

// Stand-ins for the clipboard operations, until that unit lands: each answers as
// for a failed precondition (False, nothing, an empty text) and changes nothing.

void TmtApp::Copy() { }

bool TmtApp::Cut() { return false; }

bool TmtApp::Paste() { return false; }

bool TmtApp::PasteFromClipboard() { return false; }

bool TmtApp::CopySelectedTopics(bool, bool, bool, int) { return false; }

bool TmtApp::CutSelectedTopicsToClipboard() { return false; }

void TmtApp::CopyTopicImage() { }

void TmtApp::CutTopicImage() { }

bool TmtApp::PasteAsTopic() { return false; }

bool TmtApp::PasteAsText() { return false; }

bool TmtApp::PasteAsImage() { return false; }

bool TmtApp::PasteAsNotes() { return false; }

bool TmtApp::PasteAsHyperlink() { return false; }

bool TmtApp::PasteAsAttachment() { return false; }
