#pragma once

// Two companions of the mind-map document:
// - ImmAttachOpenHandler: what the map needs to open a topic's attachment in
//   another program (or, for a map file, as another document) and to take
//   the edited file back; the controller supplies it (TmmAttachOpenHandler);
// - TmmExtraLinkStandalone: the copy of a relationship line that the
//   control-point tool drags around. Its changes only refresh the views: they
//   never mark the document modified and name no changed glyph.

#include "model/glyphs/TmmExtraLink.h"

class TmmAttachment;

class ImmAttachOpenHandler {
public:
    virtual ~ImmAttachOpenHandler() = default;
    // Opens aAttach (an attachment of one of the map's topics) for viewing or
    // editing. With MustFindAssociatedExe only a program that can be watched
    // will do. True when the attachment is open and its changes will come back
    // into the map; False when it is open already or could not be opened.
    virtual bool OpenAttachment(TmmAttachment* aAttach, bool MustFindAssociatedExe) = 0;
};

class TmmExtraLinkStandalone final : public TmmExtraLink {
public:
    using TmmExtraLink::TmmExtraLink;
    // Lets its map forget it.
    ~TmmExtraLinkStandalone() override;
    // With change notification on (the document must be set, assertion):
    // ustDraggingExtraLinkChanged with a notification pass; nothing else.
    void Changed(bool IsVisualProp) override;
};
