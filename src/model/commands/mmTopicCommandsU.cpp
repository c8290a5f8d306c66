// Topic commands: the base, adding a sub-topic, a floating topic or a parent,
// and removing a topic.

#include "model/commands/mmTopicCommandsU.h"

#include "common/MyUtilsLang.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/glyphs/TmmParentLink.h"
#include "model/layout/mmStyleManagerU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "platform/mtExceptions.h"

namespace {
constexpr const char* kUnit = "src/model/mmTopicCommands";

// A topic built by a command, with its parent link, not yet in the document:
// the command owns both until it first runs. Built with change notification
// off, so building reports nothing and marks nothing modified.
struct TBuiltTopic {
    std::unique_ptr<TmmTopic> Topic;
    std::unique_ptr<TmmParentLink> Link;
};

TBuiltTopic BuildTopic(
    TmtDrawingDoc* aDoc, int aLevel, TmmTopic* aLinkTarget, const QString& aText, TmmTopicType aTopicType)
{
    TBuiltTopic built;
    built.Topic = std::make_unique<TmmTopic>(nullptr, false, true, gsUnspecified);
    TmmTopic* topic = built.Topic.get();
    topic->SetDoc(aDoc);
    topic->SetLevel(aLevel);
    built.Link = std::make_unique<TmmParentLink>(nullptr, false, true);
    TmmParentLink* link = built.Link.get();
    link->SetDoc(aDoc);
    topic->SetParentLink(link);
    link->SetSourceGlyph(topic);
    link->SetTargetGlyph(aLinkTarget);
    link->SetmmParentLinkType(aLinkTarget->GetChildLinkType());
    topic->SetShapeText(aText);
    if (auto* map = dynamic_cast<TMindMap*>(aDoc); map && map->GetStyleMgr())
        map->GetStyleMgr()->InitPropertiesForNewTopic(map, topic, aTopicType, false, false);
    topic->CalcSize(true, true);
    topic->SetEnableChangeNotify(true);
    link->SetEnableChangeNotify(true);
    return built;
}

// Hands a built topic and its link over to the document once it holds them
// (in its glyph list or parked for undo); the link joins the glyph list with
// its topic.
void HandOverToDoc(TmtDrawingDoc* aDoc, TBuiltTopic& aBuilt)
{
    if (!aDoc)
        return;
    if (aBuilt.Topic && (aDoc->Contains(aBuilt.Topic.get()) || aBuilt.Topic->IsExtracted()))
        (void)aBuilt.Topic.release();
    if (aBuilt.Link && !aBuilt.Topic) {
        TmmParentLink* link = aBuilt.Link.release();
        if (!aDoc->Contains(link) && !link->IsExtracted())
            aDoc->AddGlyph(link);
    }
}

// Runs aInsert, which puts a topic the command built into the document, and
// hands the topic and its link over to the document once it holds them, also
// when aInsert throws half way; what the document did not take stays owned.
template <class F>
bool InsertBuilt(
    TmtDrawingDoc* aDoc, std::unique_ptr<TmmTopic>& aTopic, std::unique_ptr<TmmParentLink>& aLink, F aInsert)
{
    TBuiltTopic owned { std::move(aTopic), std::move(aLink) };
    auto settle = [&] {
        HandOverToDoc(aDoc, owned);
        aTopic = std::move(owned.Topic);
        aLink = std::move(owned.Link);
    };
    bool result = false;
    try {
        result = aInsert();
    } catch (...) {
        settle();
        throw;
    }
    settle();
    return result;
}

QString LangText(const char* aKey) { return GetLangStr(QString::fromLatin1(aKey)); }

// The parent link of a topic of the document (asserted).
TmmParentLink* ParentLinkOf(const TmmTopic* aTopic)
{
    TmmParentLink* link = aTopic->GetParentLink();
    mtAssert(link != nullptr, kUnit, __LINE__);
    return link;
}
// The look a new parent takes over from the topic it goes above, and gives
// back on undo: side, child-link style, frame and the parent link's style.
void CopyBranchLook(TmmTopic* aTo, const TmmTopic* aFrom)
{
    aTo->SetSide(aFrom->GetSide());
    aTo->SetChildLinkType(aFrom->GetChildLinkType());
    aTo->SetFrameColor(aFrom->GetFrameColor());
    aTo->SetFrameType(aFrom->GetFrameType());
    aTo->SetFrameWidth(aFrom->GetFrameWidth());
    aTo->SetFrameDashStyle(aFrom->GetFrameDashStyle());
    ParentLinkOf(aTo)->SetmmParentLinkType(ParentLinkOf(aFrom)->GetmmParentLinkType());
}
}

// ---------------------------------------------------------------- base

TmmTopicCmd::TmmTopicCmd(TmmTopic* aTopic)
    : TmtGlyphCmd(aTopic)
{
}

TmmTopic* TmmTopicCmd::GetTopic() const { return static_cast<TmmTopic*>(FGlyph); }

TmmMindMapBase* TmmTopicCmd::GetMindMapBase() const
{
    const TmmTopic* topic = GetTopic();
    return topic ? topic->GetMindMap() : nullptr;
}

TMindMap* TmmTopicCmd::GetMindMap() const { return dynamic_cast<TMindMap*>(GetMindMapBase()); }

TmmStructureScope::TmmStructureScope(TmtDrawingDoc* aDoc)
    : FUpdate(aDoc)
    , FMap(dynamic_cast<TmmMindMapBase*>(aDoc))
{
    if (!FMap)
        return;
    FOldAutoArrange = FMap->GetEnableAutoArrangeLayout();
    FMap->SetEnableAutoArrangeLayout(false);
}

TmmStructureScope::~TmmStructureScope()
{
    if (FMap)
        FMap->SetEnableAutoArrangeLayout(FOldAutoArrange);
}

void mmArrangeBranchOf(TmmTopic* aTopic, TmmTopicSide aSide)
{
    if (!aTopic)
        return;
    if (TmmTopic* top = aTopic->GetTopLevelAncestor(true))
        top->ArrangeSubtopicLayout(aSide, true, true, true);
}

// ---------------------------------------------------------------- TmmAddNewTopicCmd

TmmAddNewTopicCmd::TmmAddNewTopicCmd(
    TmmTopic* aParent, TmmTopic* aNextSibling, TmmTopicSide aSide, const QString& aCaption)
    : TmmTopicCmd(nullptr)
    , FParent(aParent)
    , FNextSibling(aNextSibling)
    , FSide(aSide)
    , FCaption(aCaption)
{
    mtAssert(aParent && aParent->GetDoc(), kUnit, __LINE__);
    QString text = aCaption;
    if (text.isEmpty())
        text = LangText(
            aParent->IsRoot() || aParent->IsFloating() ? "s_MindMapU_MainTopic" : "s_MindMapU_SubTopic");
    TBuiltTopic built = BuildTopic(
        aParent->GetDoc(), aParent->GetLevel() + 1, aParent, text, aParent->GetTopicTypeOfNextLevel());
    FGlyph = built.Topic.get();
    FOwnedTopic = std::move(built.Topic);
    FOwnedLink = std::move(built.Link);
}

TmmAddNewTopicCmd::~TmmAddNewTopicCmd()
{
    // Never run: the topic never reached the document; free it and its link.
    FOwnedLink.reset();
    FOwnedTopic.reset();
}

bool TmmAddNewTopicCmd::Execute()
{
    TmmTopicCmd::Execute();
    TmmTopic* topic = GetTopic();
    mtAssert(FParent && topic, kUnit, __LINE__);
    TmtDrawingDoc* doc = FParent->GetDoc();
    TmmStructureScope scope(doc);

    topic->EnsureAllParentIsExpanded();
    topic->SetSide(FSide);
    // The first-child hand-over is decided before the insertion: afterwards
    // the new topic is the first child and the old one no longer is.
    if (!FHandOverDecided) {
        FHandOverDecided = true;
        if (FNextSibling && FParent->GetFirstChildOfSide(FSide, false) == FNextSibling)
            FHandedSpacing = FNextSibling->GetExtraSiblingSpacing();
    }

    const bool result = InsertBuilt(
        doc, FOwnedTopic, FOwnedLink, [&] { return FParent->InsertSubTopicBefore(topic, FNextSibling); });

    if (FHandedSpacing != 0 && FNextSibling) {
        topic->SetExtraSiblingSpacing(FHandedSpacing);
        FNextSibling->SetExtraSiblingSpacing(0);
    }
    doc->SelectSingleGlyph(topic, false);
    mmArrangeBranchOf(FParent, topic->GetSide());
    return result;
}

bool TmmAddNewTopicCmd::Undo()
{
    TmmTopicCmd::Undo();
    TmmTopic* topic = GetTopic();
    mtAssert(topic != nullptr, kUnit, __LINE__);
    TmmStructureScope scope(topic->GetDoc());
    topic->EnsureAllParentIsExpanded();
    if (FHandedSpacing != 0 && FNextSibling)
        FNextSibling->SetExtraSiblingSpacing(FHandedSpacing);
    const bool result = topic->Remove(true, true, true);
    mmArrangeBranchOf(topic, topic->GetSide());
    mtAssert(result, kUnit, __LINE__);
    return true;
}

// ---------------------------------------------------------------- TmmAddNewFloatingTopicCmd

TmmAddNewFloatingTopicCmd::TmmAddNewFloatingTopicCmd(TMindMap* aMindMap, TmmTopic* aTopic)
    : TmmTopicCmd(aTopic)
    , FMindMap(aMindMap)
{
    mtAssert(aMindMap != nullptr, kUnit, __LINE__);
    mtAssert(aTopic != nullptr, kUnit, __LINE__);
    // Parked until the command runs: a command dropped unrun leaves no
    // floating topic to be drawn or saved.
    if (aMindMap->Contains(aTopic))
        aMindMap->ExtractGlyph(aTopic);
    if (TmmParentLink* link = aTopic->GetParentLink(); link && aMindMap->Contains(link))
        aMindMap->ExtractGlyph(link);
}

bool TmmAddNewFloatingTopicCmd::Execute()
{
    const bool result = TmmTopicCmd::Execute();
    TmmStructureScope scope(FMindMap);
    FMindMap->AddGlyph(GetTopic());
    FMindMap->SelectSingleGlyph(GetTopic(), false);
    return result;
}

bool TmmAddNewFloatingTopicCmd::Undo()
{
    TmmTopicCmd::Undo();
    TmmTopic* topic = GetTopic();
    mtAssert(topic != nullptr, kUnit, __LINE__);
    TmmStructureScope scope(topic->GetDoc());
    return topic->Remove(true, true, true);
}

// ---------------------------------------------------------------- TmmAddParent

TmmAddParent::TmmAddParent(TmmTopic* aTopic)
    : TmmTopicCmd(aTopic)
    , FNewParent(nullptr)
{
    mtAssert(aTopic && aTopic->GetDoc() && aTopic->HasParent(), kUnit, __LINE__);
    const bool main = aTopic->IsMainTopic();
    TBuiltTopic built = BuildTopic(aTopic->GetDoc(), aTopic->GetLevel(), aTopic->GetParentTopic(),
        LangText(main ? "s_MindMapU_MainTopic" : "s_MindMapU_SubTopic"), main ? ttMain : ttSub);
    FNewParent = built.Topic.get();
    FOwnedParent = std::move(built.Topic);
    FOwnedLink = std::move(built.Link);
}

TmmAddParent::~TmmAddParent()
{
    FOwnedLink.reset();
    FOwnedParent.reset();
}

bool TmmAddParent::Execute()
{
    TmmTopicCmd::Execute();
    TmmTopic* topic = GetTopic();
    TmmTopic* p = FNewParent;
    mtAssert(topic && p, kUnit, __LINE__);
    TmtDrawingDoc* doc = topic->GetDoc();
    TmmStructureScope scope(doc);

    topic->EnsureAllParentIsExpanded();
    CopyBranchLook(p, topic);

    TmmTopic* parent = topic->GetParentTopic();
    TmmTopic* next = topic->GetNextSibling();
    mtAssert(parent != nullptr, kUnit, __LINE__);
    topic->Remove(true, false, false);
    InsertBuilt(doc, FOwnedParent, FOwnedLink, [&] { return parent->InsertSubTopicBefore(p, next); });
    p->InsertSubTopicBefore(topic, nullptr);
    ParentLinkOf(topic)->SetmmParentLinkType(p->GetChildLinkType());
    mmArrangeBranchOf(p, topic->GetSide());
    doc->SelectSingleGlyph(p, false);
    return true;
}

bool TmmAddParent::Undo()
{
    TmmTopicCmd::Undo();
    TmmTopic* topic = GetTopic();
    TmmTopic* p = FNewParent;
    mtAssert(topic && p, kUnit, __LINE__);
    TmtDrawingDoc* doc = topic->GetDoc();
    TmmStructureScope scope(doc);

    topic->EnsureAllParentIsExpanded();
    CopyBranchLook(topic, p);

    TmmTopic* parent = p->GetParentTopic();
    TmmTopic* next = p->GetNextSibling();
    mtAssert(parent != nullptr, kUnit, __LINE__);
    topic->Remove(true, false, false);
    p->Remove(true, false, false);
    parent->InsertSubTopicBefore(topic, next);
    mmArrangeBranchOf(topic, topic->GetSide());
    doc->SelectSingleGlyph(topic, false);
    return true;
}

// ---------------------------------------------------------------- TmmRemoveTopicCmd

TmmRemoveTopicCmd::TmmRemoveTopicCmd(TmmTopic* aTopic)
    : TmmTopicCmd(aTopic)
{
    mtAssert(aTopic && aTopic->GetDoc() && !aTopic->IsRoot(), kUnit, __LINE__);
}

bool TmmRemoveTopicCmd::Execute()
{
    TmmTopicCmd::Execute();
    TmmTopic* topic = GetTopic();
    mtAssert(topic != nullptr, kUnit, __LINE__);
    FPrevSibling = topic->GetPrevSibling();
    TmmStructureScope scope(topic->GetDoc());
    TmmTopic* parent = topic->GetParentTopic();
    const bool result = topic->Remove(true, true, true);
    if (parent)
        parent->Numbering().ForceAllChildGetNumberingPropertiesFromAncestors(true);
    // The removed topic keeps its parent link, so its branch is still found.
    mmArrangeBranchOf(topic, topic->GetSide());
    return result;
}

bool TmmRemoveTopicCmd::Undo()
{
    const bool result = TmmTopicCmd::Undo();
    TmmTopic* topic = GetTopic();
    mtAssert(topic != nullptr, kUnit, __LINE__);
    TmtDrawingDoc* doc = topic->GetDoc();
    TmmStructureScope scope(doc);
    TmmTopic* parent = topic->HasParent() ? topic->GetParentTopic() : nullptr;
    if (parent)
        parent->InsertSubTopicAfter(topic, FPrevSibling);
    else
        doc->AddGlyph(topic);
    if (topic->CanSelect())
        doc->SelectSingleGlyph(topic, false);
    if (parent)
        parent->Numbering().ForceAllChildGetNumberingPropertiesFromAncestors(true);
    mmArrangeBranchOf(topic, topic->GetSide());
    return result;
}
