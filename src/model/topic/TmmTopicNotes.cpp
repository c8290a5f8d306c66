/*
 * Keeps a note, its pointer link and the annotated topic's notes list consistent as any of them is
 * copied or destroyed. Whichever of note and link goes first takes the note out of the list; a
 * dying link also clears the note's pointer to it. Both destructors do nothing while the document
 * is being destroyed, when the other glyphs may already be gone. The setters report a change only
 * when the value differs.
 */
#include "model/topic/TmmTopicNotes.h"

// ---------------------------------------------------------------- pointer link

TmmTopicNotesLink::~TmmTopicNotesLink()
{
    if (IsDocDestroying())
        return;
    // A note that has since been given another link is left alone.
    if (auto* note = dynamic_cast<TmmTopicNotes*>(FSourceGlyph); note && note->FTargetTopicLink == this) {
        note->FTargetTopicLink = nullptr;
        if (auto* topic = dynamic_cast<TmmTopic*>(FTargetGlyph); topic && topic->GetNotesList())
            topic->GetNotesList()->Extract(note);
    }
}

// ---------------------------------------------------------------- note

TmmTopicNotes::~TmmTopicNotes()
{
    if (!FTargetTopicLink || IsDocDestroying())
        return;
    if (auto* topic = dynamic_cast<TmmTopic*>(FTargetTopicLink->GetTargetGlyph());
        topic && topic->GetNotesList())
        topic->GetNotesList()->Extract(this);
}

void TmmTopicNotes::Assign(const TmtGlyph* Source)
{
    TmmTopic::Assign(Source);
    const auto* src = dynamic_cast<const TmmTopicNotes*>(Source);
    if (!src || src == this)
        return;
    FNotesFrameType = src->FNotesFrameType;
    FLinkType = src->FLinkType;
    // Reached only by a real copy; an existing link is reused.
    if (!FTargetTopicLink)
        FTargetTopicLink = new TmmTopicNotesLink(FDoc, true, true);
    if (src->FTargetTopicLink)
        FTargetTopicLink->Assign(src->FTargetTopicLink);
    // Must follow the link's Assign, so that the copied link starts at this note and not at the
    // source note.
    FTargetTopicLink->SetSourceGlyph(this);
}

void TmmTopicNotes::SetNotesFrameType(TmmNotesFrameType aValue)
{
    if (aValue == FNotesFrameType)
        return;
    FNotesFrameType = aValue;
    TmtGlyph::Changed(true);
}

void TmmTopicNotes::SetLinkType(TmmNotesLinkType aValue)
{
    if (aValue == FLinkType)
        return;
    FLinkType = aValue;
    TmtGlyph::Changed(true);
}

void TmmTopicNotes::SetTargetTopicLink(TmmTopicNotesLink* aValue)
{
    if (aValue == FTargetTopicLink)
        return;
    FTargetTopicLink = aValue;
    TmtGlyph::Changed(true);
}

TmtGlyph* TmmTopicNotes::GetRelatedGlyph() const
{
    return FTargetTopicLink ? FTargetTopicLink->GetTargetGlyph() : nullptr;
}
