// The mind-map document: construction, fields and property setters, the
// central topic, adding glyphs with their links.

#include "model/map/TMindMap.h"

#include "common/MyUtils.h"
#include "common/MyUtilsLang.h"
#include "model/filter/mmMapFilterU.h"
#include "model/glyphs/TmmExtraLink.h"
#include "model/glyphs/TmmParentLink.h"
#include "model/layout/mmStyleManagerU.h"
#include "model/map/MindMapViewU.h"
#include "model/map/mmMapCompanionsU.h"
#include "model/map/mmSpatialIndex.h"
#include "model/services/mmAppUtilsU.h"
#include "model/types/mtCommonTypesU_Tags.h"
#include "platform/mtExceptions.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
constexpr const char* kMindMapUnit = "src/model/MindMapU";

// Width in pixels, or 0 when there is no GUI application (none at all, or a plain
// QCoreApplication) or no screen. The cast comes first because QGuiApplication's screens exist
// only with a GUI application.
int PrimaryScreenWidth()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* s = QGuiApplication::primaryScreen())
            return s->geometry().width();
    return 0;
}

std::unique_ptr<TmtFont> MakeFont(const char* aName, int aSize, TColor aColor = clWindowText)
{
    auto f = std::make_unique<TmtFont>();
    f->SetName(QString::fromLatin1(aName));
    f->SetSize(aSize);
    f->SetColor(aColor);
    return f;
}
} // namespace

// ---------------------------------------------------------------- life cycle

TMindMap::TMindMap(bool OwnsObjects, bool aSetDefaultValueForIconGroups)
    : TmmMindMapBase(OwnsObjects)
{
    FEnableAutoArrangeLayout = true;
    FLangId = GetAppSetting().PreferredLangId;
    FTextMarkersFont = MakeFont("MS Sans Serif", 7);
    FTextMarkersColor = 0xFFFEF9EB;
    FTextMarkersFrameColor = 0xFFFCE5AE;
    FTagsFont = MakeFont("MS Sans Serif", 9, 0x151515);

    const TmmDefaults& d = GetAppSetting().Defaults();
    // The orientation first, so that the paper size comes out in it. Setting
    // up a new map does not make it modified.
    FOrientation = d.Orientation;
    SetPaperType(uint8_t(d.MapSize));
    // SetStyleMgrType below hands the map to the style manager only while the status is dsNew, so
    // the status must be set before that call.
    FStatus = dsNew;
    // Gives the new map its background and text-picture spacing. The rest of the constructor
    // leaves both alone, so the manager's values stay.
    SetStyleMgrType(d.StyleMgrType);
    // The defaults go straight into the fields. Setters such as SetIconSpacing and SetShowShadow
    // would call Changed on a map that is still being built.
    FMainTopicStdParentSpacing = d.MainTopicStdParentSpacing;
    FMainTopicStdSiblingSpacing = d.MainTopicStdSiblingSpacing;
    FSubTopicStdParentSpacing = d.SubTopicStdParentSpacing;
    FSubTopicStdSiblingSpacing = d.SubTopicStdSiblingSpacing;
    FMainTopicMinParentSpacing = d.MainTopicMinParentSpacing;
    FMainTopicMinSiblingSpacing = d.MainTopicMinSiblingSpacing;
    FSubTopicMinParentSpacing = d.SubTopicMinParentSpacing;
    FSubTopicMinSiblingSpacing = d.SubTopicMinSiblingSpacing;
    FIconSpacing = d.TopicIconSpacing;
    FIconSize = d.IconSize;
    FShowShadow = d.GlyphShowShadow;

    FIsMouseOverTopicImage = false;
    FSelectedIconIdxOfSelectedTopic = -1;
    FMouseOverIconIdxOfSelectedTopic = -1;
    // (-1, -1) is the "nothing dragged in" mark that IsExternalDragOverPosEmpty tests.
    FExternalDragOverPos = { -1, -1 };
    FTempCustomTextWidth = -1;
    // The view is shared by the process and not owned, so the destructor leaves it alone.
    FCurrMapView = TmmMapViewOriginal::Instance();
    FAutoAccumulateSubtopicsCosts = true;
    FAutoAccumulateSubtopicsDurationAndDates = true;
    FDefaultTaskDuration = tdHour;
    FWorkingHoursPerDay = 8;
    FWorkingDaysPerWeek = 5;
    FAddingExtraLink_MouseOverTopic = nullptr;
    FAddingExtraLink_SourceTopic = nullptr;
    FAddingExtraLink_FloatingEndPoint = EmptyFloatPoint;
    // The set names what is hidden, not what is shown: a new map starts with IsTaskInfoVisible
    // false and the other parts visible.
    FHiddenTopicProps = TmmTopicProps { tpTaskInfo };
    FGraidentType = gt45Degree;
    // Half a point at 72 points to the inch, about 0.0069 inch.
    FRowSpacing = 0.5f * (1.0f / 72.0f);
    FTagHeight = 0;

    // The list must exist before the defaults are filled in, because the filler receives only the
    // map and has to reach the groups through it.
    FIconGroups = std::make_unique<TmmIconGroupList>(true);
    if (aSetDefaultValueForIconGroups)
        TmmAppUtils::SetMindMapIconGroupsDefaultValues(this, false);

    FWasDocEditorOpen = false;
    const int screenWidth = PrimaryScreenWidth();
    // A screen 1920 pixels wide gives 960 for the map view and 480 for the outline. Without a
    // screen both are 0.
    FMindMapViewLastWidth = screenWidth / 2;
    FOutlineViewLastWidth = screenWidth / 4;
    FBackupTargetFile.clear();
    FLastBackupTime = 0;
    FMustSaveDataChanged = false;
    FMiscStates.reset();
    FTagStatistics = std::make_unique<THashedTagList>(false, dupIgnore, true);
    // The style manager marks the map changed while it sets the background, so the status is put
    // back to dsNew as the last step.
    FStatus = dsNew;
}

TMindMap::~TMindMap()
{
    // The index and the kept arrangements name glyphs; drop them first.
    FGlyphIndex.reset();
    FPendingArrangements.clear();
    FPendingArrangementIndex.clear();
    FTagStatistics.reset();
    FIconGroups.reset();
    FTagsFont.reset();
    FTextMarkersFont.reset();
}

// Const queries call this before they read positions, and the cast lets them run the kept
// arrangements. While FlushArrangements is at work the flag stops a query made from inside it from
// starting a second flush.
void TMindMap::SettleLayout() const
{
    if (!FPendingArrangements.empty() && !FFlushingArrangements)
        const_cast<TMindMap*>(this)->FlushArrangements();
}

TmmGlyphIndex& TMindMap::Index() const
{
    // Kept arrangements run first because they move topics; synchronising before them would leave
    // the index with outdated rectangles.
    SettleLayout();
    // Built on the first query. Until then the change reports skip their marks, since there is no
    // index to correct.
    if (!FGlyphIndex)
        FGlyphIndex = std::make_unique<TmmGlyphIndex>(this);
    // Changes only mark glyphs dirty; the marks are worked off here, so many changes between two
    // queries cost one update.
    FGlyphIndex->Sync();
    return *FGlyphIndex;
}

// Works in two update brackets. The first creates, styles, measures and selects the topic; closing
// it, if it is the outermost, runs the arrangements collected inside, so that the second bracket
// centres content that is already laid out.
TmmTopic* TMindMap::AddRootTopic()
{
    TmmTopic* topic = nullptr;
    {
        TmtUpdateScope scope(this);
        topic = new TmmTopic(this, true, true);
        topic->SetLevel(1);
        SetRootTopic(topic);
        topic->SetShapeText(GetLangStr(QStringLiteral("s_MindMapU_CentralTopic")));
        if (!FStyleMgr)
            throw EAssertionFailed(QStringLiteral("FStyleMgr should not be nil"));
        // Styling comes before measuring because the font and frame it sets decide the size that
        // CalcMarginAndSize works out.
        FStyleMgr->InitPropertiesForNewTopic(this, topic, ttRoot, false, false);
        topic->CalcMarginAndSize();
        // A new topic has no position yet, and an unplaced glyph has an empty
        // rectangle: the centring below would not see it. Start at the origin.
        if (topic->GetLeft() == EmptyFloat)
            topic->SetLeft(0);
        if (topic->GetTop() == EmptyFloat)
            topic->SetTop(0);
        SelectSingleGlyph(topic, false);
    }
    TmtUpdateScope scope(this);
    CenterMapContent();
    return topic;
}

// ---------------------------------------------------------------- overrides

void TMindMap::SetBgColor(TColor32 aValue)
{
    // Compares with the stored colour, so setting the same colour again never reaches the base
    // setter and its change report.
    if (aValue != GetStoredBgColor())
        TmmMindMapBase::SetBgColor(aValue);
}

// Adds a topic's links before the topic itself. The recursion ends after one step, because a link
// is not a topic and goes straight to the base method.
void TMindMap::AddGlyph(TmtGlyph* aGlyph)
{
    if (auto* topic = dynamic_cast<TmmTopic*>(aGlyph)) {
        if (TmmParentLink* link = topic->GetParentLink())
            AddGlyph(link);
        if (const TmmExtraLinkList* lines = topic->GetExtraLinks()) {
            for (TmtGlyph* g : lines->ToVector()) {
                auto* line = static_cast<TmmExtraLink*>(g);
                TmtGlyph* src = line->GetSourceGlyph();
                TmtGlyph* dst = line->GetTargetGlyph();
                // The topic being added still counts as extracted at this point, since the base
                // method adds it only after the loop, so it is accepted by identity. With a line
                // from A to B, adding A while B is out of the document skips the line; with B
                // already in, the line comes along.
                auto endOk = [&](TmtGlyph* e) { return e == topic || !e->IsExtracted(); };
                if (src && dst && endOk(src) && endOk(dst))
                    AddGlyph(line);
            }
        }
    }
    TmmMindMapBase::AddGlyph(aGlyph);
    // Marked after the base method, when the glyph is part of the document. Links added through
    // the recursion mark themselves the same way.
    if (FGlyphIndex)
        FGlyphIndex->MarkDirty(aGlyph);
}

void TMindMap::TopicIndexRootChanged(TmmTopic* aTopic)
{
    // While the map is being destroyed the index is not told, as its entries would refer to glyphs
    // that are going away.
    if (FGlyphIndex && !IsDestroying())
        FGlyphIndex->MarkDirty(aTopic);
}

void TMindMap::GlyphChanged(TmtGlyph* aGlyph, bool IsVisualProp)
{
    // Marked before the inherited report, so that an observer which queries the map during that
    // report gets the glyph's new rectangle.
    if (FGlyphIndex)
        FGlyphIndex->MarkDirty(aGlyph);
    TmmMindMapBase::GlyphChanged(aGlyph, IsVisualProp);
}

// No state is stored; the second argument sends the notification at once, as in the interaction
// setters below.
void TMindMap::NotifyBeforeExport() { AddChangedType(ustBeforeExport, true); }

// ---------------------------------------------------------------- setters that mark the document

void TMindMap::SetBgImage(TmtBitmap32* aValue)
{
    // Compares the pointers, not the pictures: another bitmap with the same content counts as a
    // change. The map does not own the bitmap, so the caller keeps it alive while it is set.
    if (aValue == FBgImage)
        return;
    FBgImage = aValue;
    Changed();
}

void TMindMap::SetIconSpacing(float aValue)
{
    if (aValue == FIconSpacing)
        return;
    FIconSpacing = aValue;
    Changed();
}

void TMindMap::SetSubTopicStdParentSpacing(float aValue)
{
    if (aValue == FSubTopicStdParentSpacing)
        return;
    FSubTopicStdParentSpacing = aValue;
    Changed();
}

void TMindMap::SetSubTopicStdSiblingSpacing(float aValue)
{
    if (aValue == FSubTopicStdSiblingSpacing)
        return;
    FSubTopicStdSiblingSpacing = aValue;
    Changed();
}

void TMindMap::SetTextMarkersColor(TColor32 aValue)
{
    if (aValue == FTextMarkersColor)
        return;
    FTextMarkersColor = aValue;
    Changed();
}

void TMindMap::SetTextMarkersFont(std::unique_ptr<TmtFont> aValue)
{
    // Null is ignored, so the map keeps a font at all times after construction.
    if (!aValue || aValue == FTextMarkersFont)
        return;
    // Frees the font held before; a pointer obtained earlier from GetTextMarkersFont must not be
    // used after this.
    FTextMarkersFont = std::move(aValue);
    Changed();
}

void TMindMap::SetTextMarkerSpacing(float aValue)
{
    if (aValue == FTextMarkerSpacing)
        return;
    FTextMarkerSpacing = aValue;
    Changed();
}

void TMindMap::SetTxtImgSpacing(float aValue)
{
    if (aValue == FTxtImgSpacing)
        return;
    FTxtImgSpacing = aValue;
    Changed();
}

void TMindMap::SetHiddenTopicProps(TmmTopicProps aValue)
{
    if (aValue == FHiddenTopicProps)
        return;
    FHiddenTopicProps = aValue;
    Changed();
}

void TMindMap::SetTextMarkersFrameColor(TColor32 aValue)
{
    if (aValue == FTextMarkersFrameColor)
        return;
    FTextMarkersFrameColor = aValue;
    Changed();
}

void TMindMap::SetGraidentType(TmmGradientType aValue)
{
    if (aValue == FGraidentType)
        return;
    FGraidentType = aValue;
    Changed();
}

void TMindMap::SetShowShadow(bool aValue)
{
    if (aValue == FShowShadow)
        return;
    FShowShadow = aValue;
    Changed();
}

void TMindMap::SetIconSize(int aValue)
{
    // An equal size returns before the loop, which is worth keeping because the loop measures
    // every topic of the map.
    if (aValue == FIconSize)
        return;
    // Stored before the loop so that the topics measure themselves with the new size.
    FIconSize = aValue;
    {
        // Every topic re-measures; the branches are arranged once, when this
        // bracket closes.
        TmtUpdateScope scope(this);
        for (TmtGlyph* g : GetGlyphList()->ToVector())
            if (auto* topic = dynamic_cast<TmmTopic*>(g))
                topic->CalcSize(true, true);
        Changed();
    }
}

void TMindMap::SetBoundaryMargin(float aValue)
{
    FBoundaryMargin = aValue;
    Changed();
}

void TMindMap::SetIconGroups(std::unique_ptr<TmmIconGroupList> aValue)
{
    // Null leaves the present groups in place. Otherwise the old list is freed, so pointers into
    // it end here. Unlike the setters above, this does not call Changed.
    if (aValue)
        FIconGroups = std::move(aValue);
}

void TMindMap::SetTagsFont(std::unique_ptr<TmtFont> aValue)
{
    // Same rule as for the icon groups: null is ignored, the old font is freed, and the document
    // is not marked changed.
    if (aValue)
        FTagsFont = std::move(aValue);
}

// ---------------------------------------------------------------- interaction state

void TMindMap::SetIsMouseOverTopicImage(bool aValue)
{
    // The interaction setters share this pattern: an equal value returns early, so repeated mouse
    // moves over the same thing notify nobody. A differing value is stored before the report, so
    // observers read the new state. None of them calls Changed, so pointing and dragging do not
    // modify the document.
    if (aValue == FIsMouseOverTopicImage)
        return;
    FIsMouseOverTopicImage = aValue;
    AddChangedType(ustMouseOverTopicImageChanged, true);
}

void TMindMap::SetExternalDragOverTopic(TmmTopic* aValue)
{
    if (aValue == FExternalDragOverTopic)
        return;
    // The topic pointers of the interaction state are not owned. Code that removes a topic has to
    // see that none of them still names it.
    FExternalDragOverTopic = aValue;
    AddChangedType(ustExternalDragOverTopicChanged, true);
}

void TMindMap::SetExternalDragOverPos(const TFloatPoint& aValue)
{
    // Points are compared by the helper and not with ==, here and in
    // SetAddingExtraLink_FloatingEndPoint.
    if (mtHelper->IsFloatPointEqual(aValue, FExternalDragOverPos))
        return;
    FExternalDragOverPos = aValue;
    AddChangedType(ustExternalDragOverPosChanged, true);
}

bool TMindMap::IsExternalDragOverPosEmpty() const
{
    return FExternalDragOverPos.X == -1 || FExternalDragOverPos.Y == -1;
}

void TMindMap::SetMouseOverIconIdxOfSelectedTopic(int aValue)
{
    if (aValue == FMouseOverIconIdxOfSelectedTopic)
        return;
    FMouseOverIconIdxOfSelectedTopic = aValue;
    AddChangedType(ustMouseOverTopicIconIdxChanged, true);
}

void TMindMap::SetMouseOverTopicArea(TmmTopicArea aValue)
{
    if (aValue == FMouseOverTopicArea)
        return;
    FMouseOverTopicArea = aValue;
    AddChangedType(ustMouseOverTopicAreaChanged, true);
}

void TMindMap::SetSelectedIconIdxOfSelectedTopic(int aValue)
{
    if (aValue == FSelectedIconIdxOfSelectedTopic)
        return;
    FSelectedIconIdxOfSelectedTopic = aValue;
    AddChangedType(ustSelectedTopicIconIdxChanged, true);
}

void TMindMap::SetTempCustomTextWidth(float aValue)
{
    if (aValue == FTempCustomTextWidth)
        return;
    FTempCustomTextWidth = aValue;
    AddChangedType(ustTopicTextResizing, true);
}

void TMindMap::SetAddingExtraLink_FloatingEndPoint(const TFloatPoint& aValue)
{
    if (mtHelper->IsFloatPointEqual(aValue, FAddingExtraLink_FloatingEndPoint))
        return;
    FAddingExtraLink_FloatingEndPoint = aValue;
    AddChangedType(ustAddingExtraLinkFloatingPointChanged, true);
}

void TMindMap::SetAddingExtraLink_SourceTopic(TmmTopic* aValue)
{
    if (aValue == FAddingExtraLink_SourceTopic)
        return;
    FAddingExtraLink_SourceTopic = aValue;
    AddChangedType(ustAddingExtraLinkSourceTopicChanged, true);
}

void TMindMap::SetAddingExtraLink_MouseOverTopic(TmmTopic* aValue)
{
    if (aValue == FAddingExtraLink_MouseOverTopic)
        return;
    FAddingExtraLink_MouseOverTopic = aValue;
    AddChangedType(ustAddingExtraLinkMouseOverChanged, true);
}

void TMindMap::SetMouseNearPrevSibling(TmmTopic* aValue)
{
    if (aValue == FMouseNearPrevSibling)
        return;
    FMouseNearPrevSibling = aValue;
    AddChangedType(ustMouseNearPrevSiblingChanged, true);
}

void TMindMap::SetMouseNearTopic(TmmTopic* aValue)
{
    if (aValue == FMouseNearTopic)
        return;
    // Null is allowed and means that no topic is near. The check stands before the store, and only
    // a differing topic is checked.
    mtAssert(!aValue || aValue->GetIsVisible(), kMindMapUnit, __LINE__);
    FMouseNearTopic = aValue;
    AddChangedType(ustMouseNearTopicChanged, true);
}

// ---------------------------------------------------------------- special properties

void TMindMap::SetStyleMgrType(TmmStyleMgrType aValue)
{
    FStyleMgrType = aValue;
    if (aValue != smGradientColor)
        throw Exception(QStringLiteral("unexpected StyleMgrType"));
    FStyleMgr = TmmStyleMgrGradientColor::Instance();
    // Only a new map takes the manager's background and spacing; a map with another status keeps
    // its own values when the type is set.
    if (GetStatus() == dsNew)
        FStyleMgr->SetMindMapProperties(this);
}

void TMindMap::SetLastViewType(TMapViewType aValue)
{
    if (aValue == FLastViewType)
        return;
    FLastViewType = aValue;
    // The view type belongs to the view, so the map is not marked modified; this separate flag
    // records that there is something to save. Restoring the value during loading does not raise
    // it.
    if (!IsLoading())
        FMustSaveDataChanged = true;
}

int TMindMap::GetMiainViewLastWidthByLastViewType() const
{
    switch (FLastViewType) {
    case mvtMindMap:
        return FMindMapViewLastWidth;
    case mvtOutline:
        return FOutlineViewLastWidth;
    }
    // Reached only when the stored type is neither of the two views.
    return 0;
}

// This getter and the four after it give nullptr both when there is no glyph and when the glyph is
// not a topic, such as a relationship line.
TmmTopic* TMindMap::GetMouseOverTopic() const { return dynamic_cast<TmmTopic*>(GetMouseOverGlyph()); }
TmmTopic* TMindMap::GetDragOverTopic() const { return dynamic_cast<TmmTopic*>(GetDragOverGlyph()); }
TmmTopic* TMindMap::RightBtnUpTopic() const { return dynamic_cast<TmmTopic*>(GetRightBtnUpGlyph()); }
TmmTopic* TMindMap::LeftBtnUpTopic() const { return dynamic_cast<TmmTopic*>(GetLeftBtnUpGlyph()); }
TmmTopic* TMindMap::RightBtnDownTopic() const { return dynamic_cast<TmmTopic*>(GetRightBtnDownGlyph()); }
TmmTopic* TMindMap::TopicAtCurrMousePos() const { return static_cast<TmmTopic*>(GetGlyphAtCurrMousePos()); }

// The status is the index into the key table, so the order of the keys must match the stored
// status numbers: 3 gives the text for tsInProgress. Values below 0 or above 6 give an empty
// string.
QString TMindMap::GetTaskStatusText(int aStatus)
{
    static const char* const kKeys[] = { "tsNoneTask", "tsNotStarted", "tsNextAction", "tsInProgress",
        "tsWaiting", "tsDeferred", "tsCompleted" };
    if (aStatus < 0 || aStatus >= int(std::size(kKeys)))
        return {};
    return GetLangStr(QString::fromLatin1(kKeys[aStatus]));
}

// The icon is named by the bare number, so 3 gives "3". There is no range check here, unlike in
// GetTaskStatusText.
QString TMindMap::GetTaskStatusIconName(int aStatus) { return QString::number(aStatus); }

// ---------------------------------------------------------------- auto-arrange scope

TmmAutoArrangeOff::TmmAutoArrangeOff(TMindMap* aMap)
    : FMap(aMap)
    , FOld(aMap ? aMap->GetEnableAutoArrangeLayout() : false)
{
    // The old value was read in the initialiser list, before this line. Scopes can therefore nest:
    // an inner one saves false and restores false, and only the outer one brings back true.
    if (FMap)
        FMap->SetEnableAutoArrangeLayout(false);
}

TmmAutoArrangeOff::~TmmAutoArrangeOff()
{
    // The map must outlive the scope. A null map is accepted and makes both ends do nothing.
    if (FMap)
        FMap->SetEnableAutoArrangeLayout(FOld);
}
