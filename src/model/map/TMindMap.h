#pragma once

// The mind-map document: a drawing document of topics, parent links,
// relationship lines and callout notes with one central topic (RootTopic).
// It holds the spacing values the layout managers use, the style manager that
// styles new topics, the map's icon groups, tag statistics and task settings,
// the transient state the interaction tools write while the user points,
// drags and draws relationship lines, and a few values the views keep with
// the document. One map exists per open document; the controller creates and
// frees it.
//
// Ownership: the glyph list owns the topics and links; the map owns its fonts,
// icon groups, tag statistics and document styles; the style manager, the
// layout managers and the default map view are shared process-wide instances.
// Every list a query returns is new and does not own its glyphs: the caller
// frees the list, never the glyphs.
//
// Large maps: the map keeps a spatial index of its topics and relationship
// lines (hit tests, painting, page size) up to date from the glyph change
// reports; arrangements requested inside an update bracket run once, when the
// outermost bracket closes, and lay out only what changed; centring and page
// growth move the map origin instead of every topic.
//
// Implemented by concern:
//   TMindMap.cpp            construction, fields and setters
//   TMindMapSelection.cpp   selection and relationship-line selection
//   TMindMapQuery.cpp       topic lists, hit tests, nearest topic
//   TMindMapArrange.cpp     arranging, centring, re-measuring, deferred layout
//   TMindMapPage.cpp        page size, reading order, tag statistics
//   TMindMapCompanions.cpp  current filter, opening attachments, dragged line copy

#include "model/map/mmMindMapBaseU.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/mmTopicListU.h"
#include "model/types/mmBasicTypes.h"
#include "model/types/mmIconU.h"
#include "model/types/mtCommonTypesU.h"
#include "model/types/mtFont.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class ImmAttachOpenHandler;
class ImmAttachmentProcess;
class TMapFilter;
class TMapFilterMatchRun;
class TmmAttachment;
class TmmBaseStyleMgr;
class TmmExtraLink;
class TmmExtraLinkStandalone;
class TmmGlyphIndex;
class TmmLayoutMgr;
class TmmMapView;
class TmmMapViewList;
class TmmParentLink;
class TmtBitmap32;

// Fill gradient of topics (stored ordinals).
enum TmmGradientType : int { gtNone, gt45Degree, gtVert, gtHorz };

// A set of TmmTopicSide (bit n for the side of ordinal n).
class TmmTopicSides {
public:
    constexpr TmmTopicSides() = default;
    constexpr void Include(TmmTopicSide s) { FBits |= uint8_t(1u << unsigned(s)); }
    constexpr void Exclude(TmmTopicSide s) { FBits &= uint8_t(~(1u << unsigned(s))); }
    constexpr bool Contains(TmmTopicSide s) const { return (FBits >> unsigned(s)) & 1u; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    friend constexpr bool operator==(TmmTopicSides, TmmTopicSides) = default;

private:
    uint8_t FBits = 0;
};

// Sharing state of a map (kept with the map, no behaviour in this program).
enum TmmShareMapRequestSync : int { smOnModify, smOnModifyAndQuitMV };
enum TmmShareMapPermission : int { smpReadonly, smpModifyAll, smpModifyOwn, smpAdd };
struct TmmShareMapInfo {
    bool IsShareMap = false;
    QString MasterMapId;
    TmmShareMapRequestSync RequestSync = smOnModify;
    TmmShareMapPermission Permission = smpReadonly;
};

class TMindMap : public TmmMindMapBase {
public:
    // An empty map (no topics) with the defaults of the settings for new maps:
    // paper type and orientation, style manager (which gives a new map its
    // background and text-picture spacing), spacings, icon size and spacing,
    // shadow. aSetDefaultValueForIconGroups fills the built-in icon groups.
    explicit TMindMap(bool OwnsObjects = true, bool aSetDefaultValueForIconGroups = true);
    ~TMindMap() override;

    // The new central topic, level 1, captioned "Central Topic", styled by the
    // style manager, measured, selected alone and centred on the page.
    TmmTopic* AddRootTopic();

    // ---- Overrides of the drawing document -------------------------------
    // With ustNeedRecalcPageSize pending and no bracket open: HandlePageResizing.
    // Glyphs that joined (ustGlyphInserted) raise it when the content lies
    // outside the page and the page check is on.
    void BeforeNotifyObservers() override;
    void SetBgColor(TColor32 aValue) override;
    // Visible topics only (relationship lines and other glyphs are skipped).
    void SelectGlyphsInRect(const TFloatRect& r) override;
    // The outermost EndUpdate first runs the arrangements collected in the bracket.
    void EndUpdate() override;
    // A visible relationship line under the point, else the first visible topic
    // in glyph-list order whose rectangle, folding button or (when task info is
    // shown) task-info rectangle holds it; else nullptr.
    TmtGlyph* GetGlyphAtPt(float x, float y) const override;
    using TmmMindMapBase::CalcNewPageSize;
    // Also drops a selected relationship line.
    void ClearSelection() override;
    // A visible relationship line becomes SelectedExtraLink; anything else
    // clears it.
    void SelectSingleGlyph(TmtGlyph* aGlyph, bool aReselectIfAlreadySelected = false) override;
    // A topic brings its parent link and its relationship lines (those whose
    // both ends are in the document or are this topic) with it.
    void AddGlyph(TmtGlyph* aGlyph) override;
    // Unselecting the selected relationship line clears SelectedExtraLink.
    void UnselectGlyph(TmtGlyph* aGlyph) override;
    // Records the glyph for the spatial index, then the inherited report.
    void GlyphChanged(TmtGlyph* aGlyph, bool IsVisualProp) override;
    // The spatial index refreshes the topic's entry.
    void TopicIndexRootChanged(TmmTopic* aTopic) override;

    // ---- TmmMindMapBase --------------------------------------------------
    TmmTopic* GetRootTopic() const override { return FRootTopic; }
    bool GetEnableAutoArrangeLayout() const override { return FEnableAutoArrangeLayout; }
    TmmTopic* GetMouseNearTopic() const override { return FMouseNearTopic; }
    // A topic must be visible (assertion); reports ustMouseNearTopicChanged.
    void SetMouseNearTopic(TmmTopic* aValue) override;
    // A substitute for a selected topic that is being hidden: a floating topic
    // hands over to the central topic, others to the nearest visible previous,
    // else next sibling, else the parent. Nothing when none can be selected.
    void SelectNeighbourTopic(TmmTopic* aTopic) override;
    // The visible topic nearest to aSrcTopic (centre to centre) lying wholly
    // beyond it in aDirection; ties go to the later one in document order.
    TmmTopic* GetNearestTopic(TmmTopic* aSrcTopic, TmmDirection aDirection) const override;

    // ---- Plain properties (a differing value is stored) -------------------
    void SetRootTopic(TmmTopic* aValue) { FRootTopic = aValue; }
    void SetEnableAutoArrangeLayout(bool aValue) { FEnableAutoArrangeLayout = aValue; }
    TmmTopicSides GetSidesNeedToReArrange() const { return FSidesNeedToReArrange; }
    void SetSidesNeedToReArrange(TmmTopicSides aValue) { FSidesNeedToReArrange = aValue; }
    TmmTopicSide GetDragOverNewSide() const { return FDragOverNewSide; }
    void SetDragOverNewSide(TmmTopicSide aValue) { FDragOverNewSide = aValue; }
    bool GetAutoAccumulateSubtopicsCosts() const { return FAutoAccumulateSubtopicsCosts; }
    void SetAutoAccumulateSubtopicsCosts(bool aValue) { FAutoAccumulateSubtopicsCosts = aValue; }
    bool GetAutoAccumulateSubtopicsDurationAndDates() const
    {
        return FAutoAccumulateSubtopicsDurationAndDates;
    }
    void SetAutoAccumulateSubtopicsDurationAndDates(bool aValue)
    {
        FAutoAccumulateSubtopicsDurationAndDates = aValue;
    }
    TTaskDuration GetDefaultTaskDuration() const { return FDefaultTaskDuration; }
    void SetDefaultTaskDuration(TTaskDuration aValue) { FDefaultTaskDuration = aValue; }
    TMindMap* GetParentMindMap() const { return FParentMindMap; }
    void SetParentMindMap(TMindMap* aValue) { FParentMindMap = aValue; }
    int GetRightBtnUpIconIdx() const { return FRightBtnUpIconIdx; }
    void SetRightBtnUpIconIdx(int aValue) { FRightBtnUpIconIdx = aValue; }
    int GetLeftBtnUpIconIdx() const { return FLeftBtnUpIconIdx; }
    void SetLeftBtnUpIconIdx(int aValue) { FLeftBtnUpIconIdx = aValue; }
    // Spacings, inches. The minimum parent and main-topic minimum sibling
    // spacings are set only at construction.
    float GetMainTopicStdParentSpacing() const { return FMainTopicStdParentSpacing; }
    void SetMainTopicStdParentSpacing(float aValue) { FMainTopicStdParentSpacing = aValue; }
    float GetMainTopicStdSiblingSpacing() const { return FMainTopicStdSiblingSpacing; }
    void SetMainTopicStdSiblingSpacing(float aValue) { FMainTopicStdSiblingSpacing = aValue; }
    float GetSubTopicStdParentSpacing() const { return FSubTopicStdParentSpacing; }
    float GetSubTopicStdSiblingSpacing() const { return FSubTopicStdSiblingSpacing; }
    float GetMainTopicMinParentSpacing() const { return FMainTopicMinParentSpacing; }
    float GetMainTopicMinSiblingSpacing() const { return FMainTopicMinSiblingSpacing; }
    float GetSubTopicMinParentSpacing() const { return FSubTopicMinParentSpacing; }
    void SetSubTopicMinParentSpacing(float aValue) { FSubTopicMinParentSpacing = aValue; }
    float GetSubTopicMinSiblingSpacing() const { return FSubTopicMinSiblingSpacing; }
    void SetSubTopicMinSiblingSpacing(float aValue) { FSubTopicMinSiblingSpacing = aValue; }
    float GetWorkingHoursPerDay() const { return FWorkingHoursPerDay; }
    void SetWorkingHoursPerDay(float aValue) { FWorkingHoursPerDay = aValue; }
    float GetWorkingDaysPerWeek() const { return FWorkingDaysPerWeek; }
    void SetWorkingDaysPerWeek(float aValue) { FWorkingDaysPerWeek = aValue; }
    bool GetWasDocEditorOpen() const { return FWasDocEditorOpen; }
    void SetWasDocEditorOpen(bool aValue) { FWasDocEditorOpen = aValue; }
    int GetMindMapViewLastWidth() const { return FMindMapViewLastWidth; }
    void SetMindMapViewLastWidth(int aValue) { FMindMapViewLastWidth = aValue; }
    int GetOutlineViewLastWidth() const { return FOutlineViewLastWidth; }
    void SetOutlineViewLastWidth(int aValue) { FOutlineViewLastWidth = aValue; }
    const TFloatPoint& GetVisibleUpperLeft() const { return FVisibleUpperLeft; }
    void SetVisibleUpperLeft(const TFloatPoint& aValue) { FVisibleUpperLeft = aValue; }
    const QString& GetMapId() const { return FMapId; }
    void SetMapId(const QString& aValue) { FMapId = aValue; }
    // The map's icon groups (owned). The setter takes the list over and frees
    // the one held before.
    TmmIconGroupList* GetIconGroups() const { return FIconGroups.get(); }
    void SetIconGroups(std::unique_ptr<TmmIconGroupList> aValue);
    // Font of tags (owned); the setter takes it over.
    TmtFont* GetTagsFont() const { return FTagsFont.get(); }
    void SetTagsFont(std::unique_ptr<TmtFont> aValue);

    // ---- Properties that mark the document changed -------------------------
    TmtBitmap32* GetBgImage() const { return FBgImage; }
    // Not owned.
    void SetBgImage(TmtBitmap32* aValue);
    float GetIconSpacing() const { return FIconSpacing; }
    void SetIconSpacing(float aValue);
    void SetSubTopicStdParentSpacing(float aValue);
    void SetSubTopicStdSiblingSpacing(float aValue);
    TColor32 GetTextMarkersColor() const { return FTextMarkersColor; }
    void SetTextMarkersColor(TColor32 aValue);
    // Font of text markers (owned); the setter takes it over.
    TmtFont* GetTextMarkersFont() const { return FTextMarkersFont.get(); }
    void SetTextMarkersFont(std::unique_ptr<TmtFont> aValue);
    float GetTextMarkerSpacing() const { return FTextMarkerSpacing; }
    void SetTextMarkerSpacing(float aValue);
    float GetTxtImgSpacing() const { return FTxtImgSpacing; }
    void SetTxtImgSpacing(float aValue);
    TmmTopicProps GetHiddenTopicProps() const { return FHiddenTopicProps; }
    void SetHiddenTopicProps(TmmTopicProps aValue);
    TColor32 GetTextMarkersFrameColor() const { return FTextMarkersFrameColor; }
    void SetTextMarkersFrameColor(TColor32 aValue);
    TmmGradientType GetGraidentType() const { return FGraidentType; }
    void SetGraidentType(TmmGradientType aValue);
    bool GetShowShadow() const { return FShowShadow; }
    void SetShowShadow(bool aValue);
    // Pixels. A new size re-measures every topic (content and text), then
    // marks the document changed; the branches are arranged once.
    int GetIconSize() const { return FIconSize; }
    void SetIconSize(int aValue);
    float GetBoundaryMargin() const { return FBoundaryMargin; }
    // Stores the value (also an equal one) and marks the document changed.
    virtual void SetBoundaryMargin(float aValue);

    // ---- Interaction state (a differing value is stored and reported at once)
    bool GetIsMouseOverTopicImage() const { return FIsMouseOverTopicImage; }
    void SetIsMouseOverTopicImage(bool aValue);
    TmmTopic* GetExternalDragOverTopic() const { return FExternalDragOverTopic; }
    void SetExternalDragOverTopic(TmmTopic* aValue);
    // (-1, -1) = nothing dragged in from outside.
    const TFloatPoint& GetExternalDragOverPos() const { return FExternalDragOverPos; }
    void SetExternalDragOverPos(const TFloatPoint& aValue);
    void EmptyExternalDragOverPos() { SetExternalDragOverPos({ -1, -1 }); }
    // True when either coordinate is -1.
    bool IsExternalDragOverPosEmpty() const;
    int GetMouseOverIconIdxOfSelectedTopic() const { return FMouseOverIconIdxOfSelectedTopic; }
    void SetMouseOverIconIdxOfSelectedTopic(int aValue);
    TmmTopicArea GetMouseOverTopicArea() const { return FMouseOverTopicArea; }
    void SetMouseOverTopicArea(TmmTopicArea aValue);
    int GetSelectedIconIdxOfSelectedTopic() const { return FSelectedIconIdxOfSelectedTopic; }
    void SetSelectedIconIdxOfSelectedTopic(int aValue);
    // Inches; -1 while the user is not resizing a topic's text.
    float GetTempCustomTextWidth() const { return FTempCustomTextWidth; }
    void SetTempCustomTextWidth(float aValue);
    const TFloatPoint& GetAddingExtraLink_FloatingEndPoint() const
    {
        return FAddingExtraLink_FloatingEndPoint;
    }
    void SetAddingExtraLink_FloatingEndPoint(const TFloatPoint& aValue);
    TmmTopic* GetAddingExtraLink_SourceTopic() const { return FAddingExtraLink_SourceTopic; }
    void SetAddingExtraLink_SourceTopic(TmmTopic* aValue);
    TmmTopic* GetAddingExtraLink_MouseOverTopic() const { return FAddingExtraLink_MouseOverTopic; }
    void SetAddingExtraLink_MouseOverTopic(TmmTopic* aValue);
    TmmTopic* GetMouseNearPrevSibling() const { return FMouseNearPrevSibling; }
    void SetMouseNearPrevSibling(TmmTopic* aValue);
    // Fields the tools write and the painter reads directly.
    TmmTopicArea FMouseDownArea = tapNone;
    TmmTopicArea GetMouseDownArea() const { return FMouseDownArea; }
    void SetMouseDownArea(TmmTopicArea aValue) { FMouseDownArea = aValue; }

    // ---- Direct fields -----------------------------------------------------
    TmmShareMapInfo& ShareMapInfo() { return FShareMapInfo; }
    // Half a typographic point, inches.
    float GetRowSpacing() const { return FRowSpacing; }
    void SetRowSpacing(float aValue) { FRowSpacing = aValue; }
    // Identifier of the interface language when the map was made ("LangId").
    uint32_t GetLangId() const { return FLangId; }
    void SetLangId(uint32_t aValue) { FLangId = aValue; }
    // Styles of the topic document editor, in their stored text form.
    QStringList& DocStyles() { return FDocStyles; }
    const QString& GetBackupTargetFile() const { return FBackupTargetFile; }
    void SetBackupTargetFile(const QString& aValue) { FBackupTargetFile = aValue; }
    TDateTime GetLastBackupTime() const { return FLastBackupTime; }
    void SetLastBackupTime(TDateTime aValue) { FLastBackupTime = aValue; }
    // View data changed that must be saved although the map is not modified.
    bool GetMustSaveDataChanged() const { return FMustSaveDataChanged; }
    void SetMustSaveDataChanged(bool aValue) { FMustSaveDataChanged = aValue; }
    TMapMiscStates& MiscStates() { return FMiscStates; }
    const TMapMiscStates& GetMiscStates() const { return FMiscStates; }
    void SetMiscStates(const TMapMiscStates& aValue) { FMiscStates = aValue; }
    // The map's saved views; the model neither creates nor frees the list.
    TmmMapViewList* GetMapViewList() const { return FMapViewList; }
    void SetMapViewList(TmmMapViewList* aValue) { FMapViewList = aValue; }
    TmmMapView* GetCurrMapView() const { return FCurrMapView; }

    // ---- Special properties ----------------------------------------------
    TmmBaseStyleMgr* GetStyleMgr() const { return FStyleMgr; }
    TmmStyleMgrType GetStyleMgrType() const { return FStyleMgrType; }
    // Only smGradientColor exists (else Exception "unexpected StyleMgrType").
    // A new map (status dsNew) takes the manager's background and spacing.
    void SetStyleMgrType(TmmStyleMgrType aValue);
    TMapViewType GetLastViewType() const { return FLastViewType; }
    // A differing value is stored and, unless loading, MustSaveDataChanged set.
    void SetLastViewType(TMapViewType aValue);
    int GetMiainViewLastWidthByLastViewType() const;
    TmmExtraLink* GetSelectedExtraLink() const { return FSelectedExtraLink; }
    THashedTagList* GetTagStatistics() const { return FTagStatistics.get(); }
    // The base's MouseOverGlyph / DragOverGlyph when it is a topic.
    TmmTopic* GetMouseOverTopic() const;
    TmmTopic* GetDragOverTopic() const;
    void SetRightBtnUpTopic(TmmTopic* aTopic) { SetRightBtnUpGlyph(aTopic); }
    void SetLeftBtnUpTopic(TmmTopic* aTopic) { SetLeftBtnUpGlyph(aTopic); }
    TmmTopic* RightBtnUpTopic() const;
    TmmTopic* LeftBtnUpTopic() const;
    TmmTopic* RightBtnDownTopic() const;
    TmmTopic* TopicAtCurrMousePos() const;
    // Adds ustBeforeExport and notifies.
    void NotifyBeforeExport();
    // The structure checker hook (does nothing).
    void Debug_CheckMindMapStructIntegrity() { }

    // ---- Visibility switches (True unless the part is hidden) -------------
    bool IsIconVisible() const { return !FHiddenTopicProps.Contains(tpIcons); }
    bool IsImageVisible() const { return !FHiddenTopicProps.Contains(tpImage); }
    bool IsNotesIconVisible() const { return !FHiddenTopicProps.Contains(tpNotesIcon); }
    bool IsLinkIconVisible() const { return !FHiddenTopicProps.Contains(tpLink); }
    bool IsAttachIconVisible() const { return !FHiddenTopicProps.Contains(tpAttachment); }
    bool IsTextMarkerVisible() const { return !FHiddenTopicProps.Contains(tpTextMarker); }
    bool IsNumberingVisible() const { return !FHiddenTopicProps.Contains(tpNumbering); }
    bool IsTaskInfoVisible() const { return !FHiddenTopicProps.Contains(tpTaskInfo); }
    bool IsTaskRelationVisible() const { return !FHiddenTopicProps.Contains(tpTaskRelation); }
    bool IsIndicatorIconsVisible() const
    {
        return IsNotesIconVisible() || IsLinkIconVisible() || IsAttachIconVisible();
    }
    // Shows or hides the task information under task topics and re-arranges.
    void ShowTaskInfo(bool aShow);

    // ---- Selection (TMindMapSelection.cpp) ---------------------------------
    // Stores and marks aLink selected (nullptr clears), reports
    // ustSelectedExtraLinkChanged and notifies; only for a different line
    // unless aForcedSelect.
    void SetSelectedExtraLink(TmmExtraLink* aLink, bool aForcedSelect);
    // The selected line leaves the selection; SelectedExtraLink becomes nullptr.
    void ClearSelectedExtraLink();
    // With no topic selected and task relations shown: the first visible line
    // (glyph-list order) touching SelectionRect is selected alone. True.
    bool SelectExtraLinkBySelectionRect();
    // Every visible topic (central and floating included) is added.
    void SelectAllTopics();
    // Every visible topic is selected (True for none).
    bool AllTopicsSelected() const;
    // The selection is the one SelectAllTopics made, unchanged since (no glyph
    // joined or left it). Unlike AllTopicsSelected it does not walk the map.
    bool IsSelectionFromSelectAll() const;
    // Selects MouseNearTopic alone unless it is the last selected glyph already.
    bool SelectMouseNearTopic();
    // The selection becomes exactly the topics of aTopics that can be
    // selected (kept ones stay, others leave; a hidden one is left out).
    void UpdateTopicSelection(const TmtGlyphList* aTopics);
    void RemoveTopicsFromSelection(const TmtGlyphList* aTopics);
    // Adds the topics of aTopics that can be selected (CanSelect).
    void AddTopicsToSelection(const TmtGlyphList* aTopics);
    void EnsureNoChildInSelectedGlyphs();
    // Removes every topic whose ancestor is also in aList (one hash pass).
    static void EnsureNoChildInList(TmtGlyphList* aList);
    // Removes every glyph that is not a topic.
    static void ExcludeNonTopics(TmtGlyphList* aList);
    // Appends the descendants (hidden ones too with includeHidden) of the
    // topics aList held at the start, each once.
    static void IncludeChild(TmtGlyphList* aList, bool includeHidden);
    bool IsRootTopicSelected() const;
    bool IsTopicSelected(const TmmTopic* aTopic) const;
    bool IsSingleTopicSelected() const;
    TmmTopic* LastSelectedTopic() const;
    int GetSelectedTopicCount() const;
    // A topic is selected; stops at the first one (the count walks the whole
    // selection).
    bool HasSelectedTopic() const;
    std::unique_ptr<TmmTopicList> GetSelectedTopics() const;

    // ---- Hit tests and queries (TMindMapQuery.cpp) ------------------------
    // nullptr while task relations are hidden; else the first visible line
    // (glyph-list order) passing near the point.
    TmmExtraLink* GetExtraLinkAtPt(const TFloatPoint& aPointF) const;
    // First visible topic whose near area (small floating buttons) holds the point.
    TmmTopic* IsPointNearAnyTopic(float X, float Y) const;
    // First visible topic with children whose folding button holds the point.
    TmmTopic* IsPointInAnyTopicFoldingRect(float X, float Y) const;
    TmmTopic* IsPointInAnyTopicFoldingRect(const TFloatPoint& aPt) const
    {
        return IsPointInAnyTopicFoldingRect(aPt.X, aPt.Y);
    }
    // First visible topic whose frame rectangle touches aRect.
    TmmTopic* GetTopicIntersectWithRect(const TFloatRect& aRect) const;
    // The visible topics, and the shapes and relationship lines (visible or
    // not: callers test), whose indexed rectangle touches aRect (a topic's
    // with its folding button and task information, TmmGlyphIndex::IndexedRect),
    // in glyph-list order. Kept up to date with every move or resize, branches
    // moving with their topics; meant for painting and hit tests.
    std::vector<TmtGlyph*> GetGlyphsIntersectingRect(const TFloatRect& aRect) const;
    // The parent links between visible topics whose box (the union of the
    // two topics' rectangles) touches aRect, in the glyph-list order of their
    // child topics.
    std::vector<TmmParentLink*> GetParentLinksIntersectingRect(const TFloatRect& aRect) const;
    // The icon under the last right / left button release; nullptr when none.
    TmmIcon* GetRightClickedIcon() const;
    TmmIcon* GetLeftClickedIcon() const;
    bool RightClickedIconIsTaskStatusIcon() const;
    bool LeftClickedIconIsTaskStatusIcon() const;
    bool RightClickedIconIsResourceIcon() const;
    bool SelectedIconIsTaskStatusIcon() const;

    // Drawing a relationship line.
    bool CanBe_AddingExtraLink_SourceTopic(const TmmTopic* aTopic) const;
    bool CanBe_AddingExtraLink_TargetTopic(const TmmTopic* aTopic) const;
    bool IsReadyToAddExtraLink() const;

    // The topics passing the filters, in document order or reading order.
    // ResourcesOnly is not examined. In reading order only the top-level
    // topics are tested against aVisibleOptions; a failing one is skipped with
    // its subtree when MustComeWithParent, else only its descendants follow.
    std::unique_ptr<TmmTopicList> GetTopicList(TmmVisibleOptions aVisibleOptions, bool aInBuzanMMOrder,
        bool IncludeRootTopic, bool IncludeFloatingTopics, bool ResourcesOnly, bool MustComeWithParent,
        bool TasksOnly) const;
    std::unique_ptr<TmmTopicList> GetTasksList() const;
    std::unique_ptr<TmtGlyphList> GetParentLinkList() const;
    std::unique_ptr<TmtGlyphList> GetVisibleParentLinkList() const;
    std::unique_ptr<TmmExtraLinkList> GetExtraLinkList(bool aVisibleOnly) const;
    std::unique_ptr<TmtGlyphList> GetVisibleExtraLinkList() const;
    std::unique_ptr<TmtGlyphList> GetNotesList() const;
    // Appends the central topic, then every floating topic passing the options.
    void GetTopLevelTopicList(TmtGlyphList* aList, TmmVisibleOptions aVisibleOptions) const;
    // Appends every topic of level aLevel (aTopicList must not own, assertion).
    void GetListbyLevel(TmtGlyphList* aTopicList, int aLevel) const;
    bool HasInvisibleTopic() const;
    static bool PassesVisibleOptions(const TmmTopic* aTopic, TmmVisibleOptions aVisibleOptions);

    // ---- Arranging (TMindMapArrange.cpp) ---------------------------------
    // Moves the topics so that the visible content is centred on the page
    // (nothing when it is), without re-arranging: the map origin moves, so
    // every topic moves with it (hidden ones too), relationship lines follow
    // their topics. Reports a visual change; clears ustNeedRecalcPageSize.
    void CenterMapContent();
    // Every visible top-level topic arranges its branch (on its own side).
    bool ReArrangeTopLevelTopics();
    // The same, each branch laid out whole (not only what changed).
    void ReArrangeTopLevelTopicsFully();
    // The top-level ancestors of the selected topics arrange their branches.
    void ReArrangeSelectedTopics();
    // Every shape re-measures; branches are arranged once afterwards.
    void ReCalcAllTopicSize(bool ReCalcContentSize, bool ReCalcTextSize);
    // Every folded topic is expanded.
    void ShowAllHiddenTopics();
    // Used by the layout managers: inside an update bracket the arrangement of
    // aTopic is kept (merged with others of the same topic) and run when the
    // outermost bracket closes; True when kept.
    bool DeferArrangement(TmmLayoutMgr* aMgr, TmmTopic* aTopic, bool arrangeX, bool arrangeY);
    // Runs the arrangements kept so far.
    void FlushArrangements();
    // Used by the layout managers: the generation of topic layouts, which
    // changes when a value every arrangement reads changes (the spacings,
    // whether task information shows, the central topic).
    uint32_t LayoutGeneration();
    // Used by the layout managers: an arrangement of aTopic moved topics of
    // its branch; the page is to be fitted when the branch leaves it.
    void BranchMoved(TmmTopic* aTopic);

    // ---- Page, reading order, tags (TMindMapPage.cpp) ---------------------
    // The page size the content needs (never below A4 in the page's
    // orientation) and whether a visible glyph lies outside the page; e is the
    // margin around each glyph, inches.
    void CalcNewPageSize(float aExtraFrameWidth, float& aNewWidth, float& aNewHeight, bool& GlyphOutOfPage,
        bool AcceptSmaller, bool VisibleGlyphOnly);
    // Grows, shrinks and re-centres the page around the content; True when it did.
    bool HandlePageResizing();
    // Some visible content lies outside the page (with the margin the page
    // keeps around it).
    bool IsContentOutOfPage();
    void SetNewPageSize(float aNewWidth, float aNewHeight, bool bCenterConcent);
    // Appends aParent's descendants in reading order.
    void GetChildTopicsInBuzanOrder(
        const TmmTopic* aParent, TmtGlyphList* aTopicList, TmmVisibleOptions aVisibleOptions) const;
    bool HasTaskDependency() const;
    bool IsAnyResourceDefined() const { return false; }
    // One entry per tag text used (case-insensitive), its Data the number of
    // topics carrying it.
    void UpdateTagStatistics();
    // Height of one line of tags, inches (computed on first use).
    float GetTagHeight();
    void CalcTagHeight();

    // Language texts of task states.
    static QString GetTaskStatusText(int aStatus);
    static QString GetTaskStatusIconName(int aStatus);

    // ---- Filter, attachments, dragged line copy (TMindMapCompanions.cpp) ----
    // The filter applied to the map (owned; nullptr for none). The setter
    // frees the filter held before.
    TMapFilter* GetCurrMapFilter() const { return FCurrMapFilter.get(); }
    void SetCurrMapFilter(std::unique_ptr<TMapFilter> aFilter);
    // Inside one update bracket: the current filter's FilterMap (with the
    // topics tested ahead by aPrepared, see TMapFilter::FilterMap); False
    // without one. Exceptions of the filter's evaluator pass on (the bracket
    // closes).
    bool ApplyFilter(const TMapFilterMatchRun* aPrepared = nullptr);
    // A current filter with a condition.
    bool IsFiltered() const;
    // The attachment opener (owned; installed by the controller, nullptr until then).
    ImmAttachOpenHandler* GetAttachOpenHandler() const { return FAttachOpenHandler.get(); }
    void SetAttachOpenHandler(std::unique_ptr<ImmAttachOpenHandler> aHandler);
    // The opener's OpenAttachment; False without an opener.
    bool OpenAttachment(TmmAttachment* aAttach, bool MustFindAssociatedExe);
    // The first topic (glyph-list order) with an attachment watched by
    // aOpenProcess / open in the temporary file aTempFileName (exact
    // comparison); AttachmentIdx := its index in the topic's list. nullptr
    // (AttachmentIdx -1) when none.
    TmmTopic* FindAttachment(const ImmAttachmentProcess* aOpenProcess, int& AttachmentIdx) const;
    TmmTopic* FindAttachment(const QString& aTempFileName, int& AttachmentIdx) const;
    // The topic holding aAttach (the object itself); nullptr when none.
    TmmTopic* FindAttachment(const TmmAttachment* aAttach, int& AttachmentIdx) const;
    // Some attachment of some topic is open in another program.
    bool IsAnyAttachmentOpened() const;
    // The copy of a relationship line that the control-point tool drags,
    // created on first read (a glyph of this map, change notification on).
    TmmExtraLinkStandalone* GetDraggingCtrlPointExtraLink();
    // The copy while a control point is dragged; nullptr otherwise (never creates it).
    TmmExtraLinkStandalone* DraggingCtrlPointExtraLink() const { return FDraggingCtrlPointExtraLink; }
    // Removes the copy (without undo), forgets it and reports
    // ustDraggingExtraLinkChanged with a notification pass.
    void FreeDraggingCtrlPointExtraLink();
    // Called by the copy when it is destroyed.
    void ForgetDraggingCtrlPointExtraLink(const TmmExtraLinkStandalone* aLink);

private:
    struct TPendingArrangement {
        TmmTopic* Topic;
        TmmLayoutMgr* Mgr;
        bool X;
        bool Y;
    };

    // The values every arrangement reads (see LayoutGeneration).
    struct TLayoutInputs {
        float MainStdSibling = 0;
        float SubStdSibling = 0;
        float MainMinSibling = 0;
        float SubMinSibling = 0;
        float MainStdParent = 0;
        float SubStdParent = 0;
        bool TaskInfo = false;
        const TmmTopic* Root = nullptr;
        bool operator==(const TLayoutInputs&) const = default;
    };

    // The spatial index, brought up to date (kept arrangements run first).
    TmmGlyphIndex& Index() const;
    // Runs the kept arrangements before positions are read.
    void SettleLayout() const;

    TFloatPoint FAddingExtraLink_FloatingEndPoint = EmptyFloatPoint;
    TmmTopic* FAddingExtraLink_SourceTopic = nullptr;
    TmmTopic* FAddingExtraLink_MouseOverTopic = nullptr;
    bool FAutoAccumulateSubtopicsCosts = true;
    bool FAutoAccumulateSubtopicsDurationAndDates = true;
    TmtBitmap32* FBgImage = nullptr;
    TmmMapView* FCurrMapView = nullptr;
    float FMainTopicStdParentSpacing = 0;
    TmmTopicSide FDragOverNewSide = msLeft;
    float FSubTopicStdParentSpacing = 0;
    float FMainTopicStdSiblingSpacing = 0;
    TmmBaseStyleMgr* FStyleMgr = nullptr;
    float FSubTopicStdSiblingSpacing = 0;
    std::unique_ptr<TmtFont> FTextMarkersFont;
    TmmTopic* FRootTopic = nullptr;
    bool FEnableAutoArrangeLayout = true;
    int FIconSize = 0;
    float FIconSpacing = 0;
    float FMainTopicMinParentSpacing = 0;
    float FMainTopicMinSiblingSpacing = 0;
    TmmTopic* FMouseNearPrevSibling = nullptr;
    TmmTopic* FMouseNearTopic = nullptr;
    TmmTopicSides FSidesNeedToReArrange;
    TmmStyleMgrType FStyleMgrType = smGradientColor;
    float FSubTopicMinParentSpacing = 0;
    float FSubTopicMinSiblingSpacing = 0;
    TFloatPoint FExternalDragOverPos { -1, -1 };
    TmmTopic* FExternalDragOverTopic = nullptr;
    TmmTopicProps FHiddenTopicProps;
    bool FIsMouseOverTopicImage = false;
    QString FMapId;
    TmmMapViewList* FMapViewList = nullptr;
    int FMouseOverIconIdxOfSelectedTopic = -1;
    TmmTopicArea FMouseOverTopicArea = tapNone;
    TmmExtraLink* FSelectedExtraLink = nullptr;
    // The selection change count right after the last SelectAllTopics.
    quint64 FSelectAllStamp = ~quint64(0);
    int FSelectedIconIdxOfSelectedTopic = -1;
    TColor32 FTextMarkersColor = 0xFFFEF9EB;
    float FTextMarkerSpacing = 0;
    TFloatRect FTopicImgResizingRect;
    float FTxtImgSpacing = 0;
    QString FCreatorEmail;
    TTaskDuration FDefaultTaskDuration = tdHour;
    TmmGradientType FGraidentType = gt45Degree;
    TMindMap* FParentMindMap = nullptr;
    int FRightBtnUpIconIdx = 0;
    int FLeftBtnUpIconIdx = 0;
    TmmShareMapInfo FShareMapInfo;
    bool FShowShadow = false;
    float FTempCustomTextWidth = -1;
    TColor32 FTextMarkersFrameColor = 0xFFFCE5AE;
    float FWorkingHoursPerDay = 8;
    float FWorkingDaysPerWeek = 5;
    float FRowSpacing = 0.5f * (1.0f / 72.0f);
    float FTagHeight = 0;
    std::unique_ptr<TmmIconGroupList> FIconGroups;
    uint32_t FLangId = 0;
    QStringList FDocStyles;
    bool FWasDocEditorOpen = false;
    int FMindMapViewLastWidth = 0;
    QString FBackupTargetFile;
    TDateTime FLastBackupTime = 0;
    bool FMustSaveDataChanged = false;
    TMapMiscStates FMiscStates;
    TMapViewType FLastViewType = mvtMindMap;
    int FOutlineViewLastWidth = 0;
    std::unique_ptr<THashedTagList> FTagStatistics;
    float FBoundaryMargin = 0;
    TFloatPoint FVisibleUpperLeft;
    std::unique_ptr<TmtFont> FTagsFont;

    // Layout generation (TMindMapArrange.cpp); topics start at 0 (never laid out).
    TLayoutInputs FLayoutInputs;
    uint32_t FLayoutGeneration = 1;
    // Arrangements kept while a bracket is open (TMindMapArrange.cpp).
    std::vector<TPendingArrangement> FPendingArrangements;
    QHash<const TmmTopic*, qsizetype> FPendingArrangementIndex;
    bool FFlushingArrangements = false;
    // BeforeNotifyObservers is resizing the page (its own brackets close inside).
    bool FHandlingPageSize = false;
    // Spatial index of topics and relationship lines, built on first use.
    mutable std::unique_ptr<TmmGlyphIndex> FGlyphIndex;
    // The dragged line copy (a glyph of this map), nullptr when none.
    TmmExtraLinkStandalone* FDraggingCtrlPointExtraLink = nullptr;
    // Declared last so that they go first, while every glyph still exists.
    std::unique_ptr<ImmAttachOpenHandler> FAttachOpenHandler;
    std::unique_ptr<TMapFilter> FCurrMapFilter;
};

// Switches the map's automatic arrangement off for a scope and back to what
// it was when the scope ends (also on an exception).
class TmmAutoArrangeOff {
public:
    explicit TmmAutoArrangeOff(TMindMap* aMap);
    ~TmmAutoArrangeOff();
    TmmAutoArrangeOff(const TmmAutoArrangeOff&) = delete;
    TmmAutoArrangeOff& operator=(const TmmAutoArrangeOff&) = delete;

private:
    TMindMap* FMap;
    bool FOld;
};
