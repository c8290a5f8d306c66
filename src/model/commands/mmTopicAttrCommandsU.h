#pragma once

// Undoable commands that change one topic's appearance or content without
// restructuring the tree: icons, the picture and its display size, the frame,
// the text position beside the picture, the parent link's style and width,
// the child-link style, extra spacing, free position, custom text width, the
// order of children, child numbering, notes and tags.
//
// All of them can be undone and redone; a redo runs Execute again, and a
// command that remembers the old value remembers it afresh. Each change runs
// inside one update bracket and is reported as a visual change of the topic,
// so observers hear of it once and the document counts as modified.
//
// Objects handed to a command (an icon, a picture) belong to the command
// while they are not on the topic, and are freed with the command then.
//
// Implemented by concern:
//   mmTopicAttrCommandsU.cpp           the value commands, order and spacing
//   mmTopicAttrCommandsU_Parts.cpp     icons, picture, notes and tags
//   mmTopicAttrCommandsU_Numbering.cpp child numbering

#include "common/MyUtilsTypes.h"
#include "model/commands/mmTopicCommandsU.h"
#include "model/topic/TmmTopic.h"
#include "model/types/mmBasicTypes.h"
#include "model/types/mtColorU.h"
#include "model/types/mtCommonTypesU.h"
#include "model/types/mtCommonTypesU_Icons.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class TmmIcon;
class TmmTopicImage;

// ---------------------------------------------------------------- value commands

// Reports a visual change of aTopic to its document (marks it modified).
void mmReportTopicChanged(TmmTopic* aTopic);

// A command that sets one value of its topic and puts the old one back. The
// old value is read at each Execute. Traits supplies:
//   TValue                      the value type;
//   Get(const TmmTopic&)        the current value;
//   Set(TmmTopic&, const TValue&);
//   Applies(const TmmTopic&)    False: Execute and Undo change nothing and
//                               return False (e.g. a parent link's style on a
//                               floating topic);
//   Refresh(TmmTopic&)          after each change (re-measure, arrange);
//   AutoArrangeOff              the map's automatic arrangement is off while
//                               the value changes (the command arranges).
template <class Traits> class TmmTopicValueCmd : public TmmTopicCmd {
public:
    using TValue = typename Traits::TValue;

    TmmTopicValueCmd(TmmTopic* aTopic, const TValue& aNewValue)
        : TmmTopicCmd(aTopic)
        , FNewValue(aNewValue)
    {
    }

    bool Execute() override
    {
        const bool result = TmmTopicCmd::Execute();
        TmmTopic* topic = GetTopic();
        if (!Traits::Applies(*topic))
            return false;
        FOldValue = Traits::Get(*topic);
        Apply(FNewValue);
        return result;
    }

    bool Undo() override
    {
        const bool result = TmmTopicCmd::Undo();
        if (!Traits::Applies(*GetTopic()))
            return false;
        Apply(FOldValue);
        return result;
    }

    const TValue& GetNewValue() const { return FNewValue; }
    const TValue& GetOldValue() const { return FOldValue; }

private:
    void Apply(const TValue& aValue)
    {
        TmmTopic* topic = GetTopic();
        if constexpr (Traits::AutoArrangeOff) {
            TmmStructureScope scope(topic->GetDoc());
            Traits::Set(*topic, aValue);
            Traits::Refresh(*topic);
            mmReportTopicChanged(topic);
        } else {
            TmtUpdateScope scope(topic->GetDoc());
            Traits::Set(*topic, aValue);
            Traits::Refresh(*topic);
            mmReportTopicChanged(topic);
        }
    }

    TValue FNewValue;
    TValue FOldValue {};
};

// The traits of the value commands (defined with the commands).
struct TmmTopicTraitsBase {
    static bool Applies(const TmmTopic&) { return true; }
    static void Refresh(TmmTopic&) { }
    static constexpr bool AutoArrangeOff = false;
};
struct TmmTextImgAlignTraits : TmmTopicTraitsBase {
    using TValue = TTextImgAlign;
    static TValue Get(const TmmTopic& aTopic);
    static void Set(TmmTopic& aTopic, const TValue& aValue);
};
struct TmmFrameTypeTraits : TmmTopicTraitsBase {
    using TValue = TmmShapeFrameType;
    static TValue Get(const TmmTopic& aTopic);
    static void Set(TmmTopic& aTopic, const TValue& aValue);
};
// The frame colour and the parent link's colour, remembered apart: a link
// coloured on its own gets its own colour back on undo.
struct TmmFrameAndLinkColor {
    TColor32 Frame = 0;
    TColor32 Link = 0;
};
struct TmmTopicFrameColorTraits : TmmTopicTraitsBase {
    using TValue = TmmFrameAndLinkColor;
    static TValue Get(const TmmTopic& aTopic);
    // The frame, and the parent link unless the topic is the root or floating
    // (a branch line has the colour of its topic).
    static void Set(TmmTopic& aTopic, const TValue& aValue);
};
struct TmmParentLinkTypeTraits : TmmTopicTraitsBase {
    using TValue = TmmParentLinkType;
    // A topic with a parent (not floating, not the root).
    static bool Applies(const TmmTopic& aTopic);
    static TValue Get(const TmmTopic& aTopic);
    static void Set(TmmTopic& aTopic, const TValue& aValue);
};
struct TmmParentLinkWidthTraits : TmmTopicTraitsBase {
    // The parent link's drawing width (its glyph Width), inches.
    using TValue = float;
    static bool Applies(const TmmTopic& aTopic);
    static TValue Get(const TmmTopic& aTopic);
    static void Set(TmmTopic& aTopic, const TValue& aValue);
};
struct TmmChildLinkTypeTraits : TmmTopicTraitsBase {
    using TValue = TmmParentLinkType;
    // A topic with at least one child (hidden ones count).
    static bool Applies(const TmmTopic& aTopic);
    static TValue Get(const TmmTopic& aTopic);
    // Restyles the children's parent links too.
    static void Set(TmmTopic& aTopic, const TValue& aValue);
};
struct TmmSpacing {
    float ExtraParentSpacing = 0; // inches
    float ExtraSiblingSpacing = 0; // inches
};
struct TmmExtraSpacingTraits : TmmTopicTraitsBase {
    using TValue = TmmSpacing;
    static TValue Get(const TmmTopic& aTopic);
    static void Set(TmmTopic& aTopic, const TValue& aValue);
    // The topic's branch is arranged.
    static void Refresh(TmmTopic& aTopic);
    static constexpr bool AutoArrangeOff = true;
};
struct TmmTopicPositionTraits : TmmTopicTraitsBase {
    using TValue = TFloatPoint; // Left, Top in inches
    static TValue Get(const TmmTopic& aTopic);
    static void Set(TmmTopic& aTopic, const TValue& aValue);
    // The topic arranges its own children on all sides.
    static void Refresh(TmmTopic& aTopic);
    static constexpr bool AutoArrangeOff = true;
};
struct TmmTopicImgSizeTraits : TmmTopicTraitsBase {
    using TValue = TSize; // display size, pixels
    // A topic with a picture.
    static bool Applies(const TmmTopic& aTopic);
    static TValue Get(const TmmTopic& aTopic);
    static void Set(TmmTopic& aTopic, const TValue& aValue);
    static void Refresh(TmmTopic& aTopic);
};
struct TmmChildNumberingFormatTraits : TmmTopicTraitsBase {
    using TValue = QString;
    static TValue Get(const TmmTopic& aTopic);
    static void Set(TmmTopic& aTopic, const TValue& aValue);
};
struct TmmTopicCustomTextWidthTraits : TmmTopicTraitsBase {
    using TValue = float; // inches; -1 for none
    static TValue Get(const TmmTopic& aTopic);
    static void Set(TmmTopic& aTopic, const TValue& aValue);
    static void Refresh(TmmTopic& aTopic);
};

// Where the text stands beside the picture.
class TmmTextImgAlignCmd final : public TmmTopicValueCmd<TmmTextImgAlignTraits> {
public:
    TmmTextImgAlignCmd(TmmTopic* aTopic, TTextImgAlign aNewAlign)
        : TmmTopicValueCmd(aTopic, aNewAlign)
    {
    }
};

class TmmFrameTypeCmd final : public TmmTopicValueCmd<TmmFrameTypeTraits> {
public:
    TmmFrameTypeCmd(TmmTopic* aTopic, TmmShapeFrameType aNewFrame)
        : TmmTopicValueCmd(aTopic, aNewFrame)
    {
    }
};

// The frame colour; for a topic in the tree its parent link takes it too.
class TmmTopicFrameColorCmd final : public TmmTopicValueCmd<TmmTopicFrameColorTraits> {
public:
    TmmTopicFrameColorCmd(TmmTopic* aTopic, TColor32 aNewColor)
        : TmmTopicValueCmd(aTopic, TmmFrameAndLinkColor { aNewColor, aNewColor })
    {
    }
};

// The parent link's line style; False (nothing changed) for a topic without a parent.
class TmmParentLinkTypeCmd final : public TmmTopicValueCmd<TmmParentLinkTypeTraits> {
public:
    TmmParentLinkTypeCmd(TmmTopic* aTopic, TmmParentLinkType aNewLinkType)
        : TmmTopicValueCmd(aTopic, aNewLinkType)
    {
    }
};

// The parent link's width, inches; False for a topic without a parent.
class TmmParentLinkWidthCmd final : public TmmTopicValueCmd<TmmParentLinkWidthTraits> {
public:
    TmmParentLinkWidthCmd(TmmTopic* aTopic, float aNewLinkWidth)
        : TmmTopicValueCmd(aTopic, aNewLinkWidth)
    {
    }
};

// The style the topic gives its children's links; False without a child.
class TmmChildLinkTypeCmd final : public TmmTopicValueCmd<TmmChildLinkTypeTraits> {
public:
    TmmChildLinkTypeCmd(TmmTopic* aTopic, TmmParentLinkType aNewLinkType)
        : TmmTopicValueCmd(aTopic, aNewLinkType)
    {
    }
};

// Extra space before the topic (towards its parent and its previous sibling),
// inches; the branch is arranged.
class TmmExtraSpacingCmd final : public TmmTopicValueCmd<TmmExtraSpacingTraits> {
public:
    TmmExtraSpacingCmd(TmmTopic* aTopic, float aNewExtraParentSpacing, float aNewExtraSiblingSpacing)
        : TmmTopicValueCmd(aTopic, TmmSpacing { aNewExtraParentSpacing, aNewExtraSiblingSpacing })
    {
    }
};

// The topic's position (a floating topic or the root), inches; its children
// are arranged around it.
class TmmTopicPositionCmd final : public TmmTopicValueCmd<TmmTopicPositionTraits> {
public:
    TmmTopicPositionCmd(TmmTopic* aTopic, float X, float Y)
        : TmmTopicValueCmd(aTopic, TFloatPoint { X, Y })
    {
    }
};

// The picture's display size in pixels; False for a topic without a picture.
class TmmTopicImgSizeCmd final : public TmmTopicValueCmd<TmmTopicImgSizeTraits> {
public:
    TmmTopicImgSizeCmd(TmmTopic* aTopic, TSize aNewSize)
        : TmmTopicValueCmd(aTopic, aNewSize)
    {
    }
};

// The child numbering format (lines "level;type;prefix;separator").
class TmmChildNumberingFormatCmd final : public TmmTopicValueCmd<TmmChildNumberingFormatTraits> {
public:
    TmmChildNumberingFormatCmd(TmmTopic* aTopic, const QString& aNewFmtStr)
        : TmmTopicValueCmd(aTopic, aNewFmtStr)
    {
    }
};

// The width the text wraps at, inches (-1: no custom width); re-measures.
class TmmTopicCustomTextWidthCmd final : public TmmTopicValueCmd<TmmTopicCustomTextWidthTraits> {
public:
    TmmTopicCustomTextWidthCmd(TmmTopic* aTopic, float aNewWidth)
        : TmmTopicValueCmd(aTopic, aNewWidth)
    {
    }
};

// ---------------------------------------------------------------- order

// Reverses the order of the topic's children (not deeper) and arranges them;
// undo reverses again. True (nothing changes without children).
class TmmReverseChildOrder final : public TmmTopicCmd {
public:
    using TmmTopicCmd::TmmTopicCmd;
    bool Execute() override;
    bool Undo() override;

private:
    void Reverse();
};

// ---------------------------------------------------------------- numbering

// Takes the numbering properties for the topic's level from the nearest
// format of the topic or its ancestors and regenerates its number; undo
// restores prefix, separator, type and number.
class TmmParseChildNumberingFormatCmd final : public TmmTopicCmd {
public:
    using TmmTopicCmd::TmmTopicCmd;
    bool Execute() override;
    bool Undo() override;

private:
    QString FOldPrefix;
    QString FOldSeparater;
    TmmNumberingType FOldType = nsNone;
    QString FOldNumberingString;
};

// Switches the topic's child numbering off and empties its number; undo
// restores type, prefix, separator, format and number.
class TmmClearNumberingCmd final : public TmmTopicCmd {
public:
    using TmmTopicCmd::TmmTopicCmd;
    bool Execute() override;
    bool Undo() override;

private:
    TmmNumberingType FOldType = nsNone;
    QString FOldPrefix;
    QString FOldSeparater;
    QString FOldNumberingString;
    QString FOldFormat;
};

// ---------------------------------------------------------------- icons

// Adds an icon that carries its own picture (a legacy icon) at aIdx (-1: at
// the end; an index past the end appends). Nothing is added when the topic
// already shows an icon of that group and name; undo then takes nothing away.
class TmmAddLegacyIconCmd final : public TmmTopicCmd {
public:
    // aIcon is required ("Assertion failure") and taken over.
    TmmAddLegacyIconCmd(TmmTopic* aTopic, std::unique_ptr<TmmIcon> aIcon, int aIdx);
    ~TmmAddLegacyIconCmd() override;
    // True (also when nothing was added).
    bool Execute() override;
    bool Undo() override;

    TmmIcon* GetIcon() const { return FIcon; }

private:
    TmmIcon* FIcon;
    // Held while the icon is not on the topic.
    std::unique_ptr<TmmIcon> FOwnedIcon;
    int FIdx;
    bool FAdded = false;
};

// Takes one of the topic's icons away; undo appends it again.
class TmmRemoveLegacyIconCmd final : public TmmTopicCmd {
public:
    // aIcon (the topic's icon) is required ("Assertion failure").
    TmmRemoveLegacyIconCmd(TmmTopic* aTopic, TmmIcon* aIcon);
    ~TmmRemoveLegacyIconCmd() override;
    bool Execute() override;
    bool Undo() override;

private:
    TmmIcon* FIcon;
    std::unique_ptr<TmmIcon> FOwnedIcon;
};

// Sets, replaces or removes (empty name) the topic's icon of one catalogue
// group kind (a topic shows at most one icon per kind). Execute returns
// False when the topic already shows that icon name for the kind, and when
// there is nothing to remove.
class TmmSetIconCmd final : public TmmTopicCmd {
public:
    TmmSetIconCmd(TmmTopic* aTargetTopic, TmmUserIconGroupType AIconGroupType, const QString& aNewIconName);
    bool Execute() override;
    bool Undo() override;

private:
    bool ApplyName(const QString& aName);
    bool RemoveIcon();

    TmmUserIconGroupType FIconGroupType;
    QString FNewIconName;
    QString FOldIconName;
};

// ---------------------------------------------------------------- picture

// Replaces the topic's picture (nullptr removes it). The command holds
// whichever picture is not on the topic: the new one before Execute, the
// replaced one after it.
class TmmAddImageCmd final : public TmmTopicCmd {
public:
    TmmAddImageCmd(TmmTopic* aTopic, std::unique_ptr<TmmTopicImage> aImage);
    ~TmmAddImageCmd() override;
    bool Execute() override;
    bool Undo() override;

private:
    void Exchange();

    std::unique_ptr<TmmTopicImage> FHeldImage;
};

// ---------------------------------------------------------------- notes and tags

// Replaces the topic's notes (rich text, nullptr for none) and their plain
// text; undo restores the notes it had (none when it had none).
class TmmTopicExtraNotesCmd final : public TmmTopicCmd {
public:
    TmmTopicExtraNotesCmd(TmmTopic* aTopic, const QByteArray* aNewNotes, const QString& aNewNotesText);
    bool Execute() override;
    bool Undo() override;

private:
    // Gives the topic aNotes and aText, or no notes stream at all.
    static void Apply(TmmTopic* aTopic, bool aHasNotes, const QByteArray& aNotes, const QString& aText);

    bool FNewHasNotes;
    QByteArray FNewNotes;
    QString FNewNotesText;
    bool FOldHasNotes = false;
    QByteArray FOldNotes;
    QString FOldNotesText;
};

// The tag commands refresh the map's tag statistics. In a group of tag
// commands only the member that runs last refreshes them (a tag set on every
// topic of a large map counts the map once, not once per topic).
class TmmTagCmdBase : public TmmTopicCmd {
public:
    using TmmTopicCmd::TmmTopicCmd;

protected:
    // Refreshes the statistics unless another tag command of the same group
    // runs after this one (aUndoing: undo runs the group backwards).
    void UpdateTagStatistics(bool aUndoing);
};

// Replaces the topic's tags by a copy of aNewTags.
class TmmSetTagsCmd final : public TmmTagCmdBase {
public:
    TmmSetTagsCmd(TmmTopic* aTopic, const QStringList& aNewTags);
    bool Execute() override;
    bool Undo() override;

private:
    void Apply(const QStringList& aTags, bool aUndoing);

    QStringList FNewTags;
    QStringList FOldTags;
};

// Adds one tag; Execute returns whether it was added.
class TmmAddTagCmd final : public TmmTagCmdBase {
public:
    TmmAddTagCmd(TmmTopic* aTopic, const QString& aTag);
    bool Execute() override;
    bool Undo() override;

private:
    QString FTag;
};

// Removes one tag; Execute returns whether it was removed. Undo puts it back
// where it was among the topic's tags.
class TmmRemoveTagCmd final : public TmmTagCmdBase {
public:
    TmmRemoveTagCmd(TmmTopic* aTopic, const QString& aTag);
    bool Execute() override;
    bool Undo() override;

private:
    QString FTag;
    QStringList FOldTags;
    bool FRemoved = false;
};

// ---------------------------------------------------------------- link properties from a parent

// The line properties a child takes from aNewParent: the parent's child-link
// style, the parent's frame colour (unless the parent is the root or
// floating), and the style manager's link width for the child's level. Each
// difference becomes a command that is added to cmdGroup or, without a group,
// run at once and freed. False when aNewParent is nullptr or the topic has no
// parent link; otherwise True when a command was added (with a group) or the
// last command's result (without).
bool mmEnsureParentLinkPropertiesCompatibleWithParent(
    TmmTopic* aTopic, TmtCommandGroup* cmdGroup, TmmTopic* aNewParent);
// The same for every child of aTopic (hidden ones included) and, with
// Recursive, every descendant, always with aNewParent.
void mmEnsureAllChildParentLinkPropertiesCompatibleWithParent(
    TmmTopic* aTopic, TmtCommandGroup* cmdGroup, TmmTopic* aNewParent, bool Recursive);
