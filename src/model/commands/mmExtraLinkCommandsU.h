#pragma once

// Undoable commands of relationship lines: adding, removing, re-attaching an
// end, the caption and dependency kind, the control points, the colour, the
// caption font and the line caps.
//
// Adding, removing, re-attaching and re-captioning cannot be redone once
// undone (undoing them empties the redo stack); moving control points, colour,
// font and caps can. A command holds a plain reference to its line and never
// frees a line of the document. A line that TmmAddExtraLinkCmd builds belongs
// to the command until the command first runs, so a command dropped unrun
// leaves no line behind; a removed line is parked with the document's kept
// glyphs until the document frees it.

#include "model/commands/mtGlyphCommandsU.h"
#include "model/types/mmBasicTypes.h"
#include "model/types/mtColorU.h"
#include "model/types/mtCommonTypesU.h"

#include <QString>
#include <memory>

class TmmExtraLink;
class TmmTopic;
class TmtFont;

// The base: the glyph is the relationship line.
class TmmExtraLinkCmd : public TmtGlyphCmd {
public:
    explicit TmmExtraLinkCmd(TmmExtraLink* aLink);
    TmmExtraLink* GetLink() const;
};

// Draws a new line from aSource to aTarget with aCaption, dependency kind and
// line kind; Execute attaches both ends, computes the default points and
// selects the line alone.
class TmmAddExtraLinkCmd : public TmmExtraLinkCmd {
public:
    // aSource must be a topic of a document ("Assertion failure").
    TmmAddExtraLinkCmd(TmmTopic* aSource, TmmTopic* aTarget, const QString& aCaption,
        TmmTaskDependType aDependType, TmmExtraLinkType aLinkType);
    ~TmmAddExtraLinkCmd() override;
    bool Execute() override;
    bool Undo() override;
    bool CanRedo() const override { return false; }

private:
    TmmTopic* FSource;
    TmmTopic* FTarget;
    // Owned until the first Execute.
    std::unique_ptr<TmmExtraLink> FOwnedLink;
};

// Takes the line out of the map; undo brings it back, selected again when it
// was selected.
class TmmRemoveExtraLinkCmd : public TmmExtraLinkCmd {
public:
    using TmmExtraLinkCmd::TmmExtraLinkCmd;
    bool Execute() override;
    bool Undo() override;
    bool CanRedo() const override { return false; }

private:
    TmmTopic* FSource = nullptr;
    TmmTopic* FTarget = nullptr;
    bool FWasSelected = false;
};

// Moves the start (TmmChangeSourceGlyphCmd) or the end (TmmChangeTargetGlyphCmd)
// of the line to another topic and selects the line.
class TmmChangeSourceGlyphCmd : public TmmExtraLinkCmd {
public:
    TmmChangeSourceGlyphCmd(TmmExtraLink* aLink, TmmTopic* aNewSource);
    bool Execute() override;
    bool Undo() override;
    bool CanRedo() const override { return false; }

private:
    TmmTopic* FNewSource;
    TmmTopic* FOldSource = nullptr;
};

class TmmChangeTargetGlyphCmd : public TmmExtraLinkCmd {
public:
    TmmChangeTargetGlyphCmd(TmmExtraLink* aLink, TmmTopic* aNewTarget);
    bool Execute() override;
    bool Undo() override;
    bool CanRedo() const override { return false; }

private:
    TmmTopic* FNewTarget;
    TmmTopic* FOldTarget = nullptr;
};

// The caption and the dependency kind (a dependency shows its kind's name).
// Undo restores the kind and the caption as it was displayed.
class TmmChangeExtraLinkCaptionCmd : public TmmExtraLinkCmd {
public:
    TmmChangeExtraLinkCaptionCmd(TmmExtraLink* aLink, const QString& aCaption, TmmTaskDependType aDependType);
    bool Execute() override;
    bool Undo() override;
    bool CanRedo() const override { return false; }

private:
    QString FNewCaption;
    TmmTaskDependType FNewDependType;
    QString FOldCaption;
    TmmTaskDependType FOldDependType = tdtNone;
};

// Moves the source (target) control point, inches, and recomputes that end;
// a point dropped inside its own topic is moved out of it first.
class TmmExtraLinkSourceEndPointsCmd : public TmmExtraLinkCmd {
public:
    TmmExtraLinkSourceEndPointsCmd(TmmExtraLink* aLink, const TFloatPoint& aNewCtrPt);
    bool Execute() override;
    bool Undo() override;

private:
    void Apply(const TFloatPoint& aPt);

    TFloatPoint FNewCtrPt;
    TFloatPoint FOldCtrPt;
};

class TmmExtraLinkTargetEndPointsCmd : public TmmExtraLinkCmd {
public:
    TmmExtraLinkTargetEndPointsCmd(TmmExtraLink* aLink, const TFloatPoint& aNewCtrPt);
    bool Execute() override;
    bool Undo() override;

private:
    void Apply(const TFloatPoint& aPt);

    TFloatPoint FNewCtrPt;
    TFloatPoint FOldCtrPt;
};

// The line colour (ARGB).
class TmmExtraLinkLineColorCmd : public TmmExtraLinkCmd {
public:
    TmmExtraLinkLineColorCmd(TmmExtraLink* aLink, TColor32 aNewColor);
    bool Execute() override;
    bool Undo() override;

private:
    TColor32 FNewColor;
    TColor32 FOldColor = 0;
};

// The caption font: every attribute of newFont (required, "Assertion
// failure"; it stays the caller's). The line keeps its own font object.
class TmmExtraLinkFontCmd : public TmmExtraLinkCmd {
public:
    TmmExtraLinkFontCmd(TmmExtraLink* aLink, const TmtFont* newFont);
    ~TmmExtraLinkFontCmd() override;
    bool Execute() override;
    bool Undo() override;

private:
    std::unique_ptr<TmtFont> FNewFont;
    std::unique_ptr<TmtFont> FOldFont;
};

// The start and end caps (GDI+ cap values). Undo restores the caps as the
// line gave them (a dependency's forced caps 16 and 20).
class TmmExtraLinkLineCapsCmd : public TmmExtraLinkCmd {
public:
    TmmExtraLinkLineCapsCmd(TmmExtraLink* aLink, TLineCap aStartCap, TLineCap aEndCap);
    bool Execute() override;
    bool Undo() override;

private:
    void Apply(TLineCap aStartCap, TLineCap aEndCap);

    TLineCap FNewStartCap;
    TLineCap FNewEndCap;
    TLineCap FOldStartCap = 0;
    TLineCap FOldEndCap = 0;
};
