// Topic attribute commands: icons, the picture, notes and tags.

#include "model/commands/mmTopicAttrCommandsU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "model/topic/mmTopicImageU.h"
#include "model/types/mmIconU.h"
#include "model/types/mtCommonTypesU_Tags.h"
#include "platform/mtExceptions.h"

namespace {
constexpr const char* kTopicAttrCommandsPartsUnit = "src/model/mmTopicCommands";

// Puts aNew on the topic (nullptr removes the picture) and returns the one it
// replaced. The topic frees a picture it lets go of, so what comes back is a
// copy of that picture (pixels, display size, modes), not the object itself.
std::unique_ptr<TmmTopicImage> ExchangeTopicImage(TmmTopic* aTopic, std::unique_ptr<TmmTopicImage> aNew)
{
    // Stays null when the topic has no picture, and a null picture handed back later means
    // "remove".
    std::unique_ptr<TmmTopicImage> replaced;
    if (const TmmTopicImage* current = aTopic->GetImage()) {
        replaced = std::make_unique<TmmTopicImage>();
        replaced->Assign(*current);
        // The display size is set after Assign, so the values read from the current picture are
        // the ones that stand.
        replaced->SetWidth(current->Width());
        replaced->SetHeight(current->Height());
    }
    // This has to come after the copy: current points into the topic, and the picture behind it is
    // gone once SetImage replaces it.
    aTopic->SetImage(std::move(aNew));
    return replaced;
}
}

// ---------------------------------------------------------------- TmmAddLegacyIconCmd

TmmAddLegacyIconCmd::TmmAddLegacyIconCmd(TmmTopic* aTopic, std::unique_ptr<TmmIcon> aIcon, int aIdx)
    : TmmTopicCmd(aTopic)
    , FIcon(aIcon.get())
    , FOwnedIcon(std::move(aIcon))
    , FIdx(aIdx)
{
    // FIcon must be declared before FOwnedIcon in the class: members are initialised in
    // declaration order, and aIcon.get() gives null once aIcon has been moved from.
    mtAssert(FIcon != nullptr, kTopicAttrCommandsPartsUnit, __LINE__);
}

TmmAddLegacyIconCmd::~TmmAddLegacyIconCmd() = default;

bool TmmAddLegacyIconCmd::Execute()
{
    TmmTopicCmd::Execute();
    TmmTopic* topic = GetTopic();
    TmtUpdateScope scope(topic->GetDoc());
    // Creates the list if the topic has none, so that GetIcons below has one to return.
    topic->EnsureIconListCreate();
    FAdded = false;
    // An icon with the same group and name is not added twice. FAdded then stays false, which
    // keeps Undo from taking away an icon this command did not add.
    if (topic->FindIconByGroupAndName(FIcon->GroupName(), FIcon->IconName()) || !FOwnedIcon)
        return true;
    TmmIconList* icons = topic->GetIcons();
    // Ownership passes to the topic's list here. FIcon still points at the icon, and Undo reads
    // its group and name from there.
    TmmIcon* icon = FOwnedIcon.release();
    // An index outside the list appends: with 3 icons, -1 and 3 both add at the end, while 0 to 2
    // insert before the icon at that place.
    if (FIdx < 0 || FIdx >= icons->Count())
        icons->Add(icon);
    else
        icons->Insert(FIdx, icon);
    FAdded = true;
    mmReportTopicChanged(topic);
    return true;
}

bool TmmAddLegacyIconCmd::Undo()
{
    TmmTopicCmd::Undo();
    if (!FAdded)
        return true;
    TmmTopic* topic = GetTopic();
    TmtUpdateScope scope(topic->GetDoc());
    if (TmmIcon* icon = topic->FindIconByGroupAndName(FIcon->GroupName(), FIcon->IconName())) {
        // The icon is looked up by group and name, so it need not be the object that was added.
        // FIcon is pointed at what was extracted, so that it and FOwnedIcon name the same object
        // for the next Execute.
        FIcon = topic->ExtractIcon(icon);
        FOwnedIcon.reset(FIcon);
        FAdded = false;
        mmReportTopicChanged(topic);
    }
    return true;
}

// ---------------------------------------------------------------- TmmRemoveLegacyIconCmd

TmmRemoveLegacyIconCmd::TmmRemoveLegacyIconCmd(TmmTopic* aTopic, TmmIcon* aIcon)
    : TmmTopicCmd(aTopic)
    , FIcon(aIcon)
{
    mtAssert(aIcon != nullptr, kTopicAttrCommandsPartsUnit, __LINE__);
}

TmmRemoveLegacyIconCmd::~TmmRemoveLegacyIconCmd() = default;

bool TmmRemoveLegacyIconCmd::Execute()
{
    TmmTopicCmd::Execute();
    TmmTopic* topic = GetTopic();
    // A held icon means the removal has already happened. Without this check a second run could
    // overwrite FOwnedIcon and free the icon it holds.
    if (FOwnedIcon || !topic->FindIconByGroupAndName(FIcon->GroupName(), FIcon->IconName()))
        return true;
    TmtUpdateScope scope(topic->GetDoc());
    if (TmmIcon* icon = topic->ExtractIcon(FIcon)) {
        FOwnedIcon.reset(icon);
        mmReportTopicChanged(topic);
    }
    return true;
}

bool TmmRemoveLegacyIconCmd::Undo()
{
    TmmTopicCmd::Undo();
    TmmTopic* topic = GetTopic();
    // If the topic has meanwhile gained an icon with the same group and name, the held one is not
    // added beside it and stays owned by the command.
    if (!FOwnedIcon || topic->FindIconByGroupAndName(FIcon->GroupName(), FIcon->IconName()))
        return true;
    TmtUpdateScope scope(topic->GetDoc());
    topic->EnsureIconListCreate();
    // Releasing hands the icon to the list and empties FOwnedIcon, which is what lets a later
    // Execute extract it again.
    topic->GetIcons()->Add(FOwnedIcon.release());
    mmReportTopicChanged(topic);
    return true;
}

// ---------------------------------------------------------------- TmmSetIconCmd

TmmSetIconCmd::TmmSetIconCmd(
    TmmTopic* aTargetTopic, TmmUserIconGroupType AIconGroupType, const QString& aNewIconName)
    : TmmTopicCmd(aTargetTopic)
    , FIconGroupType(AIconGroupType)
    , FNewIconName(aNewIconName)
{
    mtAssert(aTargetTopic != nullptr, kTopicAttrCommandsPartsUnit, __LINE__);
    // The old name is taken here and not in Execute, so the command must be built while the topic
    // still shows the state that Undo should return to. With no icon list the name stays empty,
    // and Undo then removes the icon.
    if (const TmmIconList* icons = aTargetTopic->GetIcons())
        FOldIconName = icons->FindIconNameByIconGroupType(AIconGroupType);
}

// Gives the topic the icon aName for this command's group type, renaming the one it has or adding
// a new one, so a group type does not gain a second icon here. Returns false, with nothing
// reported, when the name is already set. Execute and Undo both use it and differ only in the name
// they pass.
bool TmmSetIconCmd::ApplyName(const QString& aName)
{
    TmmTopic* topic = GetTopic();
    TmtDrawingDoc* doc = topic->GetDoc();
    TmtUpdateScope scope(doc);
    topic->EnsureIconListCreate();
    TmmIconList* icons = topic->GetIcons();
    if (TmmIcon* icon = icons->FindIcon(FIconGroupType)) {
        if (icon->IconName() == aName)
            return false;
        icon->SetIconName(aName);
        if (doc)
            doc->AddChangedType(ustTopicIconChanged, true);
        mmReportTopicChanged(topic);
        return true;
    }
    auto* icon = new TmmIcon(FIconGroupType);
    icons->Add(icon);
    icons->SortByIconGroupType();
    icon->SetIconName(aName);
    // The group name comes from the map's icon groups. In a document that is not a TMindMap, or a
    // map without groups, the icon keeps the group name it was constructed with.
    if (auto* map = dynamic_cast<TMindMap*>(topic->GetMindMap()); map && map->GetIconGroups())
        icon->SetGroupName(map->GetIconGroups()->GetGroupName(FIconGroupType));
    if (doc)
        doc->AddChangedType(ustTopicIconAdded, true);
    mmReportTopicChanged(topic);
    return true;
}

bool TmmSetIconCmd::RemoveIcon()
{
    TmmTopic* topic = GetTopic();
    TmmIconList* icons = topic->GetIcons();
    // Unlike ApplyName, this creates no list: a missing list and a missing icon both mean there is
    // nothing to remove. The icon object need not be kept, since ApplyName can build one again
    // from its name.
    TmmIcon* icon = icons ? icons->FindIcon(FIconGroupType) : nullptr;
    if (!icon)
        return false;
    TmtDrawingDoc* doc = topic->GetDoc();
    TmtUpdateScope scope(doc);
    icons->Remove(icon);
    if (doc)
        doc->AddChangedType(ustTopicIconRemoved, true);
    mmReportTopicChanged(topic);
    return true;
}

bool TmmSetIconCmd::Execute()
{
    TmmTopicCmd::Execute();
    // An empty name stands for "no icon". Going from none to "a", Execute adds and Undo removes;
    // going from "a" to an empty name, Execute removes and Undo adds "a" again.
    return FNewIconName.isEmpty() ? RemoveIcon() : ApplyName(FNewIconName);
}

bool TmmSetIconCmd::Undo()
{
    TmmTopicCmd::Undo();
    return FOldIconName.isEmpty() ? RemoveIcon() : ApplyName(FOldIconName);
}

// ---------------------------------------------------------------- TmmAddImageCmd

TmmAddImageCmd::TmmAddImageCmd(TmmTopic* aTopic, std::unique_ptr<TmmTopicImage> aImage)
    : TmmTopicCmd(aTopic)
    , FHeldImage(std::move(aImage))
{
    mtAssert(aTopic != nullptr, kTopicAttrCommandsPartsUnit, __LINE__);
}

TmmAddImageCmd::~TmmAddImageCmd() = default;

// Swaps the held picture with the topic's, so the same call serves both directions. If the topic
// shows A and the command holds B, Execute leaves B on the topic and a copy of A here, and Undo
// swaps them back. A null held picture clears the topic's, and a topic without one leaves null
// here.
void TmmAddImageCmd::Exchange()
{
    TmmTopic* topic = GetTopic();
    TmtUpdateScope scope(topic->GetDoc());
    FHeldImage = ExchangeTopicImage(topic, std::move(FHeldImage));
}

bool TmmAddImageCmd::Execute()
{
    TmmTopicCmd::Execute();
    Exchange();
    return true;
}

bool TmmAddImageCmd::Undo()
{
    TmmTopicCmd::Undo();
    Exchange();
    return true;
}

// ---------------------------------------------------------------- TmmTopicExtraNotesCmd

TmmTopicExtraNotesCmd::TmmTopicExtraNotesCmd(
    TmmTopic* aTopic, const QByteArray* aNewNotes, const QString& aNewNotesText)
    : TmmTopicCmd(aTopic)
    , FNewHasNotes(aNewNotes != nullptr)
    , FNewNotes(aNewNotes ? *aNewNotes : QByteArray())
    , FNewNotesText(aNewNotesText)
{
    // The notes are copied, so the caller's array need not outlive the constructor. FNewHasNotes
    // keeps a null pointer apart from an empty array, which look the same once copied.
    mtAssert(aTopic != nullptr, kTopicAttrCommandsPartsUnit, __LINE__);
}

void TmmTopicExtraNotesCmd::Apply(
    TmmTopic* aTopic, bool aHasNotes, const QByteArray& aNotes, const QString& aText)
{
    // No notes stream is not an empty one: an empty stream is still saved.
    if (aHasNotes) {
        aTopic->AddExtraNotes(aNotes, aText);
        return;
    }
    // With no stream on either side and the same text there is nothing to change, so the notes and
    // indicator icons are left alone.
    if (!aTopic->GetExtraNotes() && aTopic->GetExtraNotesText() == aText)
        return;
    // Clearing comes first, as it drops an old stream that setting plain text alone might leave
    // behind. When aText is empty, clearing is the whole job.
    aTopic->ClearExtraNotes();
    if (!aText.isEmpty()) {
        aTopic->SetExtraNotesText(aText);
        aTopic->UpdateIndicatorIcons(true);
    }
}

bool TmmTopicExtraNotesCmd::Execute()
{
    TmmTopic* topic = GetTopic();
    {
        // The inner block ends the update scope before the base command runs.
        TmtUpdateScope scope(topic->GetDoc());
        const QByteArray* notes = topic->GetExtraNotes();
        FOldHasNotes = notes != nullptr;
        // A copy is needed because the pointer refers to the topic's own notes, which Apply is
        // about to replace.
        FOldNotes = notes ? *notes : QByteArray();
        FOldNotesText = topic->GetExtraNotesText();
        Apply(topic, FNewHasNotes, FNewNotes, FNewNotesText);
    }
    return TmmTopicCmd::Execute();
}

bool TmmTopicExtraNotesCmd::Undo()
{
    TmmTopic* topic = GetTopic();
    {
        TmtUpdateScope scope(topic->GetDoc());
        Apply(topic, FOldHasNotes, FOldNotes, FOldNotesText);
    }
    return TmmTopicCmd::Undo();
}

// ---------------------------------------------------------------- tags

void TmmTagCmdBase::UpdateTagStatistics(bool aUndoing)
{
    // Only a TMindMap keeps tag statistics, so for any other map the cast gives null and there is
    // nothing to refresh.
    auto* map = dynamic_cast<TMindMap*>(GetMindMapBase());
    if (!map)
        return;
    // A group runs its members in order (backwards when undoing): when the
    // member that runs last is a tag command of the same map, it refreshes.
    if (const TmtCommandGroup* group = GetCommandGroup(); group && !group->IsEmpty()) {
        const TmtCommandList& list = group->GetCmdList();
        // For a group of tag commands A, B, C on one map, only C refreshes on Execute and only A
        // on Undo. If the member that runs last is no tag command, the cast gives null and each
        // tag command refreshes for itself.
        const auto* last = dynamic_cast<const TmmTagCmdBase*>(aUndoing ? list.First() : list.Last());
        if (last && last != this && last->GetMindMapBase() == map)
            return;
    }
    map->UpdateTagStatistics();
}

TmmSetTagsCmd::TmmSetTagsCmd(TmmTopic* aTopic, const QStringList& aNewTags)
    : TmmTagCmdBase(aTopic)
    , FNewTags(aNewTags)
{
    mtAssert(aTopic != nullptr, kTopicAttrCommandsPartsUnit, __LINE__);
}

// Shared by Execute and Undo. The tags are set before the statistics are refreshed, so the count
// sees the new ones, and the topic is measured before its glyph is reported as changed.
void TmmSetTagsCmd::Apply(const QStringList& aTags, bool aUndoing)
{
    TmmTopic* topic = GetTopic();
    TmtDrawingDoc* doc = topic->GetDoc();
    TmtUpdateScope scope(doc);
    topic->SetTags(aTags);
    UpdateTagStatistics(aUndoing);
    topic->CalcSize(true, true);
    if (doc)
        doc->GlyphChanged(topic, true);
}

bool TmmSetTagsCmd::Execute()
{
    TmmTopicCmd::Execute();
    // Read before Apply replaces the tags, and again on each redo.
    FOldTags = GetTopic()->GetTags()->ToStringList();
    Apply(FNewTags, false);
    return true;
}

bool TmmSetTagsCmd::Undo()
{
    TmmTopicCmd::Undo();
    Apply(FOldTags, true);
    return true;
}

namespace {
// Adds (aAdd) or removes aTag; on a change re-measures and reports. The
// statistics are the caller's.
bool ChangeTag(TmmTopic* aTopic, const QString& aTag, bool aAdd)
{
    TmtDrawingDoc* doc = aTopic->GetDoc();
    // The result tells whether the topic's tags really changed; without a change the topic is
    // neither measured nor reported.
    const bool changed = aAdd ? aTopic->AddTag(aTag) : aTopic->RemoveTag(aTag);
    if (changed) {
        aTopic->CalcSize(true, true);
        if (doc)
            doc->GlyphChanged(aTopic, true);
    }
    return changed;
}
}

TmmAddTagCmd::TmmAddTagCmd(TmmTopic* aTopic, const QString& aTag)
    : TmmTagCmdBase(aTopic)
    , FTag(aTag)
{
    mtAssert(aTopic != nullptr, kTopicAttrCommandsPartsUnit, __LINE__);
}

bool TmmAddTagCmd::Execute()
{
    TmmTopicCmd::Execute();
    TmtUpdateScope scope(GetTopic()->GetDoc());
    const bool result = ChangeTag(GetTopic(), FTag, true);
    // Refreshes even when the tag did not change: earlier tag commands in the group may have
    // skipped their own refresh and rely on this one.
    UpdateTagStatistics(false);
    return result;
}

bool TmmAddTagCmd::Undo()
{
    TmmTopicCmd::Undo();
    TmtUpdateScope scope(GetTopic()->GetDoc());
    const bool result = ChangeTag(GetTopic(), FTag, false);
    UpdateTagStatistics(true);
    return result;
}

TmmRemoveTagCmd::TmmRemoveTagCmd(TmmTopic* aTopic, const QString& aTag)
    : TmmTagCmdBase(aTopic)
    , FTag(aTag)
{
    mtAssert(aTopic != nullptr, kTopicAttrCommandsPartsUnit, __LINE__);
}

bool TmmRemoveTagCmd::Execute()
{
    TmmTopicCmd::Execute();
    TmmTopic* topic = GetTopic();
    TmtUpdateScope scope(topic->GetDoc());
    // Without clearing, a redo would append to the list of the previous run: tags a, b would be
    // saved as a, b, a, b.
    FOldTags.clear();
    for (int i = 0; i < topic->GetTags()->Count(); ++i)
        FOldTags.append(topic->GetTags()->Get(i));
    // Undo reads FRemoved to decide whether there is anything to put back.
    FRemoved = ChangeTag(topic, FTag, false);
    UpdateTagStatistics(false);
    return FRemoved;
}

bool TmmRemoveTagCmd::Undo()
{
    TmmTopicCmd::Undo();
    TmmTopic* topic = GetTopic();
    TmtUpdateScope scope(topic->GetDoc());
    // The tags as they were, in their order (tags are drawn in order).
    if (FRemoved) {
        topic->SetTags(FOldTags);
        topic->CalcSize(true, true);
        if (TmtDrawingDoc* doc = topic->GetDoc())
            doc->GlyphChanged(topic, true);
    }
    // Stands outside the block above, since other commands in the group may count on this refresh
    // even if this one removed nothing.
    UpdateTagStatistics(true);
    return FRemoved;
}
