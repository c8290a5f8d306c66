#pragma once

// Callout notes: a topic-like box attached by a pointer line to the topic it
// annotates. The note is a topic of the document (owned by the glyph list);
// the pointer is a glyph link whose source is the note and whose target is
// the annotated topic, which lists its notes in its NotesList (not owning).
// Notes come into being only as copies, when a topic with notes is copied.

#include "kz/KzObjectList.h"
#include "model/topic/TmmTopic.h"

class TmmTopicNotes;

// The pointer of a callout note. It tells its note when it goes, and keeps no
// pointer to a topic that is destroyed.
class TmmTopicNotesLink : public TmmTopicLink {
public:
    using TmmTopicLink::TmmTopicLink;
    // The note forgets the link and leaves the annotated topic's NotesList.
    ~TmmTopicNotesLink() override;
};

class TmmTopicNotes : public TmmTopic {
public:
    using TmmTopic::TmmTopic;
    // Leaves the annotated topic's NotesList. The pointer link stays with the
    // document.
    ~TmmTopicNotes() override;

    // The topic's copy; frame and pointer kinds; a pointer link of its own
    // (created in this note's document when missing) that takes the source
    // note's link and starts at this note. The copying topic points it at itself.
    void Assign(const TmtGlyph* Source) override;

    TmmNotesFrameType GetNotesFrameType() const { return FNotesFrameType; }
    void SetNotesFrameType(TmmNotesFrameType aValue);
    TmmNotesLinkType GetLinkType() const { return FLinkType; }
    void SetLinkType(TmmNotesLinkType aValue);
    TmmTopicNotesLink* GetTargetTopicLink() const { return FTargetTopicLink; }
    void SetTargetTopicLink(TmmTopicNotesLink* aValue);
    // The annotated topic (the pointer's target); nullptr without a pointer.
    TmtGlyph* GetRelatedGlyph() const;

private:
    friend class TmmTopicNotesLink;

    TmmNotesFrameType FNotesFrameType = nftRect;
    TmmNotesLinkType FLinkType = nltLine;
    TmmTopicNotesLink* FTargetTopicLink = nullptr;
};

// The callout notes of a topic; the topic creates it not owning its notes.
class TmmTopicNotesList : public TKzObjectList<TmmTopicNotes> {
public:
    using TKzObjectList::TKzObjectList;
};
