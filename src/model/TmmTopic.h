#pragma once

// The topic: the node of a mind map. A topic is a text shape that also carries
// its place in the tree, the layout and line style it gives its children, its
// parts (icons, picture, notes, hyperlinks, attachments, relationship lines,
// callout notes, tags, a document of its own), numbering, task data and the
// measured sizes of every element of its content.
//
// Ownership: the document's glyph list owns the topic, its parent link, its
// relationship lines and its callout notes. The topic owns its part objects
// (icons, picture, notes stream, hyperlinks, attachments, tags, the list
// objects) but not the glyphs those lists name. Tree links (first child,
// siblings) are plain pointers; the parent is the target of the parent link.
//
// Links that name a topic (parent links, relationship lines, callout pointers)
// register with it; a topic that is destroyed tells them to let go, and a link
// that is destroyed leaves the topic's lists, so neither side ever holds a
// pointer to a destroyed object.
//
// Units: positions, sizes and spacings are inches; dates are TDateTime (days
// since 1899-12-30); 29221.0 (1980-01-01) stands for an unset task date.
//
// The class is implemented by concern in several files:
//   TmmTopic.cpp            fields, construction, copying, setters
//   TmmTopicTree.cpp        child and sibling links, insertion, removal
//   TmmTopicTreeQuery.cpp   tree queries and collections
//   and the files named in the sections below.

#include "kz/KzTypes.h"
#include "model/mmBasicTypes.h"
#include "model/mtShapeU.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TmmAttachList;
class TmmExtraLink;
class TmmExtraLinkList;
class TmmHyperlinkList;
class TmmIcon;
class TmmIconList;
class TmmLayoutMgr;
class TmmMindMapBase;
class TmmOleObject;
class TmmParentLink;
class TmmTopic;
class TmmTopicImage;
class TmmTopicNotes;
class TmmTopicNotesList;
class THashedTagList;

// The largest Level and Idx a topic may have.
inline constexpr int MaxTopicLevel = 10000;
inline constexpr int MaxTopicIdx = 10000;

// A task date at or below this value is unset.
inline constexpr TDateTime EmptyTaskDate = 29221.0;

// The measured size of each tag of a topic, inches.
class TTagSizeList : public std::vector<TSizeF> {
public:
    // The sum of the widths; 0 for no tags.
    float GetTotalWidth() const;
};

// A line glyph that names topics by pointer (parent link, relationship line,
// callout pointer). It registers with every topic it joins (RegisterLinkEnd)
// and unregisters when it lets go or is destroyed.
class ImmTopicLinkEnd {
public:
    virtual ~ImmTopicLinkEnd() = default;
    // aTopic is being destroyed: drop every pointer to it, silently (no change
    // report: the document itself may be going).
    virtual void TopicDestroyed(TmmTopic* aTopic) = 0;
};

// The layout manager for a child layout (one process-wide manager per map
// layout); nullptr for a layout without one. Supplied by the layout managers.
TmmLayoutMgr* mmLayoutMgrForChildLayout(TmmChildLayout aLayout);

class TmmTopic : public TmtShape {
public:
    // The shape's constructor; then visible in folding and filter, expanded,
    // ZOrder 2, a rounded-rectangle frame (measured unless loading), curved
    // child links, the full-map layout, unset task dates (one day, all day),
    // "." as numbering separator, time stamps of now.
    explicit TmmTopic(TmtDrawingDoc* aDoc, bool aNotifyChange = true, bool aGenObjId = true,
        TmtGlyphStatus aGlyphStatus = gsUnspecified);
    // Lets go of every link that names the topic and leaves the sibling chain;
    // frees the owned parts. The parent link and relationship lines stay with
    // the document.
    ~TmmTopic() override;

    // Copies a topic (Source must be one): look, parts, task data, counts,
    // place values (Idx, Level, Side) and a styled parent link of its own.
    // Tree links, relationship lines, numbering text and visibility are not
    // copied; the copy gets a new creation time. Reports nothing itself.
    void Assign(const TmtGlyph* Source) override;
    void SetDoc(TmtDrawingDoc* aDoc) override;
    // Topics are shown and hidden through VisibleInFolding and VisibleInFilter:
    // always an assertion failure.
    void SetIsVisible(bool aValue) override;
    // Every topic but the map's root.
    bool CanMove() const override;
    // The shape's setter; unless the topic is the root or floating, the parent
    // link takes the frame colour (a branch line has the colour of its topic).
    void SetFrameColor(TColor32 aValue) override;
    // When the text differs: the shape's setter and SchedulerPropsLastModified := now.
    void SetShapeText(const QString& aText) override;

    // ---- Identity and parts (TmmTopic.cpp) --------------------------------
    // The document as a mind map; nullptr in a plain drawing document.
    TmmMindMapBase* GetMindMap() const { return FMindMap; }
    bool IsRoot() const;
    // No parent and not the root.
    bool IsFloating() const;
    // False while the text is exactly one of the default captions of the
    // current language ("Central Topic", "Main Topic", ...).
    bool IsCaptionEdited() const;
    // The map's file name; empty without a map.
    QString GetMindMapFilePath() const;
    bool HasNotesList() const { return FNotesList != nullptr; }
    bool HasHyperlinkList() const { return FHyperlinkList != nullptr; }
    bool HasAttachList() const { return FAttachList != nullptr; }
    bool HasExtraLinks() const { return FExtraLinks != nullptr; }
    bool HasTextMarker() const { return FTextMarkers != nullptr; }
    bool HasImage() const { return FImage != nullptr; }
    bool HasNestedMindMap() const { return FNestedMindMap != nullptr; }
    bool HasIcon() const;

    TTextImgAlign GetTextImgAlign() const { return FTextImgAlign; }
    void SetTextImgAlign(TTextImgAlign aValue);
    TmmLayoutMgr* GetChildLayoutMgr() const { return FChildLayoutMgr; }
    void SetChildLayoutMgr(TmmLayoutMgr* aValue);
    TmmParentLink* GetParentLink() const { return FParentLink; }
    // The link is not owned (the document owns it); it should have this topic as source.
    void SetParentLink(TmmParentLink* aValue);
    TmmExtraLinkList* GetExtraLinks() const { return FExtraLinks.get(); }
    void SetExtraLinks(std::unique_ptr<TmmExtraLinkList> aValue);
    TmmTopicImage* GetImage() const { return FImage.get(); }
    // Takes the picture over; nullptr also clears IsImageSelected. Re-measures
    // unless loading; reports a visual change.
    void SetImage(std::unique_ptr<TmmTopicImage> aValue);
    TmmIconList* GetIcons() const { return FIcons.get(); }
    void SetIcons(std::unique_ptr<TmmIconList> aValue);
    // The notes as rich text; nullptr when the topic has no notes stream.
    const QByteArray* GetExtraNotes() const { return FExtraNotes.get(); }
    const QString& GetExtraNotesText() const { return FExtraNotesText; }
    void SetExtraNotesText(const QString& aValue) { FExtraNotesText = aValue; }
    QStringList* GetTextMarkers() const { return FTextMarkers.get(); }
    void SetTextMarkers(std::unique_ptr<QStringList> aValue) { FTextMarkers = std::move(aValue); }
    bool GetIsExpanded() const { return FIsExpanded; }
    // The callout notes attached to the topic (the list does not own them).
    TmmTopicNotesList* GetNotesList() const { return FNotesList.get(); }
    void SetNotesList(std::unique_ptr<TmmTopicNotesList> aValue);
    TmmShapeFrameType GetFrameType() const { return FFrameType; }
    // Re-measures unless loading (no change report of its own).
    void SetFrameType(TmmShapeFrameType aValue);
    TmmIconAlign GetIconAlign() const { return FIconAlign; }
    void SetIconAlign(TmmIconAlign aValue) { FIconAlign = aValue; }
    TmmHyperlinkList* GetHyperlinkList() const { return FHyperlinkList.get(); }
    void SetHyperlinkList(std::unique_ptr<TmmHyperlinkList> aValue);
    TmmAttachList* GetAttachList() const { return FAttachList.get(); }
    void SetAttachList(std::unique_ptr<TmmAttachList> aValue);
    int GetIdx() const { return FIdx; }
    // Above MaxTopicIdx raises "Number of subtopics of a topic cannot greater
    // than 10000" and keeps the old value.
    void SetIdx(int aValue);
    int GetLevel() const { return FLevel; }
    // Above MaxTopicLevel raises "Number of levels of a mind map cannot greater
    // than 10000" and keeps the old value. On a change every descendant's level
    // follows (child = parent + 1); a descendant that would pass the limit
    // raises the same error, leaving the levels set so far.
    void SetLevel(int aValue);
    TmmTopicSide GetSide() const { return FSide; }
    // Unless loading, the whole subtree takes the side.
    void SetSide(TmmTopicSide aValue);
    TmmParentLinkType GetChildLinkType() const { return FChildLinkType; }
    // Reports a visual change when it differs; then, always, the children's
    // parent links take the style (PropagateChildLinkType).
    void SetChildLinkType(TmmParentLinkType aValue);
    TmmChildLayout GetChildLayout() const { return FChildLayout; }
    // Selects the layout's manager; a layout without one is an assertion failure.
    void SetChildLayout(TmmChildLayout aValue);
    float GetExtraParentSpacing() const { return FExtraParentSpacing; }
    void SetExtraParentSpacing(float aValue);
    float GetExtraSiblingSpacing() const { return FExtraSiblingSpacing; }
    void SetExtraSiblingSpacing(float aValue);
    float GetIconsWidth() const { return FIconsWidth; }
    void SetIconsWidth(float aValue) { FIconsWidth = aValue; }
    bool GetIsImageSelected() const { return FIsImageSelected; }
    // With a document: ustEditTopicImgStatusChanged, notified at once.
    void SetIsImageSelected(bool aValue);
    TmmIcon* GetIndicatorIconHyperlink() const { return FIndicatorIconHyperlink.get(); }
    void SetIndicatorIconHyperlink(std::unique_ptr<TmmIcon> aValue);
    TmmIcon* GetIndicatorIconAttach() const { return FIndicatorIconAttach.get(); }
    void SetIndicatorIconAttach(std::unique_ptr<TmmIcon> aValue);
    float GetIndicatorIconsWidth() const { return FIndicatorIconsWidth; }
    void SetIndicatorIconsWidth(float aValue) { FIndicatorIconsWidth = aValue; }
    TmmIconList* GetIndicatorIcons() const { return FIndicatorIcons.get(); }
    int GetIconIdxAtCurrMousePos() const { return FIconIdxAtCurrMousePos; }
    void SetIconIdxAtCurrMousePos(int aValue) { FIconIdxAtCurrMousePos = aValue; }
    // A map nested in the topic (not owned).
    TmmMindMapBase* GetNestedMindMap() const { return FNestedMindMap; }
    void SetNestedMindMap(TmmMindMapBase* aValue);
    float GetNumberingStringWidth() const { return FNumberingStringWidth; }
    void SetNumberingStringWidth(float aValue);
    float GetNumberingStringHeight() const { return FNumberingStringHeight; }
    void SetNumberingStringHeight(float aValue);
    TmmOleObject* GetOleObject() const { return FOleObject.get(); }
    // Takes the object over (the topic owns its embedded object).
    void SetOleObject(std::unique_ptr<TmmOleObject> aValue);
    const TFloatRect& GetTopicImgResizingRectF() const { return FTopicImgResizingRect; }
    // With a document: ustTopicImgResizingRectChanged, notified at once.
    void SetTopicImgResizingRectF(const TFloatRect& aValue);
    TTagSizeList& GetTagSizeList() { return FTagSizeList; }
    const TTagSizeList& GetTagSizeList() const { return FTagSizeList; }
    void SetTagSizeList(const TTagSizeList& aValue) { FTagSizeList = aValue; }
    THashedTagList* GetTags() const { return FTags.get(); }
    const TSizeF& GetCountInfoSize() const { return FCountInfoSize; }
    void SetCountInfoSize(const TSizeF& aValue) { FCountInfoSize = aValue; }

    // The topic document and its counts. Written directly by the document
    // editor, the document properties panel and the file loader, which report.
    TDateTime GetCreatedDateUtc() const { return FCreatedDateUtc; }
    void SetCreatedDateUtc(TDateTime aValue) { FCreatedDateUtc = aValue; }
    TDateTime GetDocEditedDateUtc() const { return FDocEditedDateUtc; }
    void SetDocEditedDateUtc(TDateTime aValue) { FDocEditedDateUtc = aValue; }
    TDateTime GetExtraNotesEditedDateUtc() const { return FExtraNotesEditedDateUtc; }
    void SetExtraNotesEditedDateUtc(TDateTime aValue) { FExtraNotesEditedDateUtc = aValue; }
    // The document in the document editor's format; nullptr when there is none.
    QByteArray* GetDocContent() const { return FDocContent.get(); }
    void SetDocContent(std::unique_ptr<QByteArray> aValue) { FDocContent = std::move(aValue); }
    int GetDocWordCount() const { return FDocWordCount; }
    void SetDocWordCount(int aValue) { FDocWordCount = aValue; }
    int GetDocCharCount() const { return FDocCharCount; }
    void SetDocCharCount(int aValue) { FDocCharCount = aValue; }
    int GetTargetWordCount() const { return FTargetWordCount; }
    void SetTargetWordCount(int aValue) { FTargetWordCount = aValue; }
    int GetTargetCharCount() const { return FTargetCharCount; }
    void SetTargetCharCount(int aValue) { FTargetCharCount = aValue; }
    bool GetPublishOrNot() const { return FPublishOrNot; }
    void SetPublishOrNot(bool aValue) { FPublishOrNot = aValue; }
    bool GetExportTopicAsHeading() const { return FExportTopicAsHeading; }
    void SetExportTopicAsHeading(bool aValue) { FExportTopicAsHeading = aValue; }
    TDocBreakType GetBreakType() const { return FBreakType; }
    void SetBreakType(TDocBreakType aValue) { FBreakType = aValue; }

    // Kept and copied by nothing; read and written by the file loader only.
    bool GetIsSyncWithOLCallendar() const { return FIsSyncWithOLCallendar; }
    void SetIsSyncWithOLCallendar(bool aValue) { FIsSyncWithOLCallendar = aValue; }
    int GetIsSyncWithGCalendar() const { return FIsSyncWithGCalendar; }
    void SetIsSyncWithGCalendar(int aValue) { FIsSyncWithGCalendar = aValue; }
    bool GetIsSyncWithOLTask() const { return FIsSyncWithOLTask; }
    void SetIsSyncWithOLTask(bool aValue) { FIsSyncWithOLTask = aValue; }
    const QString& GetSourceMapId() const { return FSourceMapId; }
    void SetSourceMapId(const QString& aValue) { FSourceMapId = aValue; }

    // Caret start and selection length in the topic document editor; -1 for none.
    int FDocEditorSelectStart = -1;
    int FDocEditorSelectLen = -1;
    int GetDocEditorSelectStart() const { return FDocEditorSelectStart; }
    void SetDocEditorSelectStart(int aValue) { FDocEditorSelectStart = aValue; }
    int GetDocEditorSelectLen() const { return FDocEditorSelectLen; }
    void SetDocEditorSelectLen(int aValue) { FDocEditorSelectLen = aValue; }

    // ---- Tree: links (TmmTopicTree.cpp) ------------------------------------
    // The plain accessors store and read the links and keep no invariant:
    // callers use the structural operations below or restore Idx, Level and
    // Side themselves.
    virtual TmmTopic* GetFirstChild() const;
    virtual TmmTopic* GetNextSibling() const;
    virtual TmmTopic* GetPrevSibling() const;
    virtual void SetFirstChild(TmmTopic* aValue);
    virtual void SetNextSibling(TmmTopic* aValue);
    // Re-targets the parent link when the topic has a parent and aValue differs;
    // a topic without a parent is left alone.
    virtual void SetParentTopic(TmmTopic* aValue);
    virtual void SetPrevSibling(TmmTopic* aValue);
    // The parent link's target when the topic has a parent; else nullptr.
    virtual TmmTopic* GetParentTopic() const;
    // A parent link with a target.
    bool HasParent() const;

    // The first child / following / preceding sibling that is visible (any when
    // VisibleOnly is false).
    TmmTopic* GetFirstChildEx(bool VisibleOnly) const;
    TmmTopic* GetNextSiblingEx(bool VisibleOnly) const;
    TmmTopic* GetPrevSiblingEx(bool VisibleOnly) const;

    // ---- Tree: structure (TmmTopicTree.cpp) --------------------------------
    // Inserts aNewTopic as a child before aNextSibling (nullptr: at the end) /
    // after aPrevSibling (nullptr: as the first child), inside one update
    // bracket: expands this topic, sets the new topic's level (may raise the
    // level error), gives it a parent link when it has none and points that at
    // this topic, adds it with the subtree it brings back to the document,
    // splices the chain, keeps right-side children before left-side ones,
    // renumbers the siblings from the new one onwards and lets it regenerate
    // its number. The caller chooses the side. Always True.
    bool InsertSubTopicBefore(TmmTopic* aNewTopic, TmmTopic* aNextSibling);
    bool InsertSubTopicAfter(TmmTopic* aNewTopic, TmmTopic* aPrevSibling);
    // Takes the topic out of the tree and the document for undo, inside one
    // update bracket; False at once without a map; aCanUndo must be True. The
    // topic leaves its sibling chain but keeps its parent link (so it still
    // knows its parent) and its children. Its whole subtree leaves the
    // document with it (topics and parent links, and with aExtractExtraLinks
    // every relationship line that touches the subtree), so nothing of it is
    // drawn or saved; re-inserting the topic brings the subtree back.
    // AdjustSelection selects a neighbour when the topic is selected.
    bool Remove(bool aCanUndo, bool aExtractExtraLinks, bool AdjustSelection);
    using TmtShape::Remove;
    // Puts back into the document every glyph of this subtree that a Remove
    // took out: descendants, parent links (this topic's too) and relationship
    // lines whose both ends are in the document again. Insertion calls it; the
    // map calls it when it adds a topic back (undo of removing a floating topic).
    void AddRemovedSubtreeToDoc();
    // Reverses the chain of children (with Recursively, of every descendant
    // too), renumbers Idx and regenerates the numbers. Sides stay.
    void ReverseChildOrder(bool Recursively);
    // Idx := 0, 1, 2, ... in chain order.
    void SetChildIdxBaseOnSiblingChain();
    // Each child's Level := Level + 1 (and so down the tree).
    void EnsureDirectChildLevelCorrect();
    // Every child's parent link takes ChildLinkType; when this topic has a
    // parent, every child's ChildLinkType field too (no report).
    void PropagateChildLinkType();

    // ---- Tree: queries (TmmTopicTreeQuery.cpp) -----------------------------
    bool IsMainTopic() const { return FLevel == 2; }
    bool IsSubTopic() const { return FLevel > 2; }
    bool HasChild(bool VisibleOnly) const;
    int GetChildCount(bool VisibleOnly) const;
    int GetChildCount(TmmTopicSide aSide, bool VisibleOnly) const;
    int GetChildCountOnSide(TmmTopicSide aSide) const;
    TmmTopic* GetLastChild(bool VisibleOnly) const;
    // The last topic of the chain from this topic onwards.
    TmmTopic* GetLastSibling(bool VisibleOnly) const;
    // msLeft: the first left-side child; msRight: the first child when it is on
    // the right; other sides nullptr.
    TmmTopic* GetFirstChildOfSide(TmmTopicSide aSide, bool VisibleOnly) const;
    // msLeft: the last child when it is on the left; msRight: the last of the
    // right-side children at the head of the chain; other sides nullptr.
    TmmTopic* GetLastChildOfSideEx(TmmTopicSide aSide, bool VisibleOnly) const;
    // GetLastChildOfSideEx(aSide, false); with aIgnoreSelected the nearest
    // unselected one before it on the same side; nullptr when the topic chosen
    // is selected.
    TmmTopic* GetLastChildOfSide(TmmTopicSide aSide, bool aIgnoreSelected) const;
    TmmTopic* GetChildByIndex(int aIndex, bool aIncludeHidden) const;
    // Counting from the last child as 0.
    TmmTopic* GetChildByReversedIndex(int aIndex, bool aIncludeHidden) const;
    // Reversed for a left-side topic (whose children are laid out bottom-up).
    TmmTopic* GetChildByIndexAccordingToSide(int aIndex, bool aIncludeHidden) const;
    // A branch topic's own side; for the root or a floating topic msRight while
    // it has at least as many children on the left as on the right, else msLeft.
    TmmTopicSide GetSideForNewChild() const;
    TmmTopic* GetTopLevelAncestor(bool ReturnSelfWhenNoParent) const;
    // The ancestor (or this topic) whose parent is the root.
    TmmTopic* GetParentMainTopic(bool ReturnSelfWhenNoParent) const;
    TmmTopic* GetFirstVisibleParent() const;
    TmmTopicType GetTopicTypeOfNextLevel() const;
    bool IsChildOf(const TmmTopic* aParent) const;
    bool IsAncestorOf(const TmmTopic* aChild) const;
    bool IsParentOrAncestorOf(const TmmTopic* aPossibleChild) const { return IsAncestorOf(aPossibleChild); }
    // This topic is in aChild's subtree (not aChild itself).
    bool IsDescendantOf(const TmmTopic* aChild) const;
    bool IsParentOf(const TmtGlyphList* aList) const;
    bool IsPrevSiblingOf(const TmtGlyphList* aList) const;
    bool IsParentInList(const TmtGlyphList* aGlyphList) const;
    bool IsParentInSelectedGlyphs() const;
    bool IsPrevSiblingInSelectedGlyphs(bool VisibleOnly) const;
    bool IsNextSiblingInSelectedGlyphs() const;
    bool HasExtraLinkConnectedWith(const TmtGlyph* aGlyph) const;
    int GetMaxLevel(bool includeHidden) const;
    TmmTopic* GetNearestTopic(TmmDirection aDirection) const;

    // Collections. aTopicList (a topic list) must exist; a topic already in it
    // is not added again. includeLevel: -1 unlimited, n levels below this one.
    void GetAllChild(TmtGlyphList* aTopicList, int includeLevel, bool includeHidden) const;
    void GetAllChild(
        TmtGlyphList* aTopicList, TmmTopicSide aSide, int includeLevel, bool includeHidden) const;
    void GetAllChildInBuzanOrder(TmtGlyphList* aTopicList, int includeLevel, bool includeHidden) const;
    void GetChildByLevel(TmtGlyphList* aTopicList, TmmTopicSide aSide, int aLevel, bool includeHidden) const;
    TmmTopic* FindNextTopicOfExactSameLevel(bool includeHidden) const;
    TmmTopic* FindPrevTopicOfExactSameLevel(bool includeHidden) const;
    TmmTopic* FindNextTopicOfSameLevel(bool includeHidden, bool aExactSameLevel) const;
    TmmTopic* FindPrevTopicOfSameLevel(bool includeHidden, bool aExactSameLevel) const;

    // ---- Geometry — TmmTopicGeometry.cpp -----------------------------------
    void CalcSize(bool aReCalcContentSize, bool aReCalcTextSize) override;
    void CalcMarginAndSize() override;
    // Where the segment aCenter-aOuterPoint crosses the topic's frame (the
    // crossing nearest aCenter); EmptyFloatPoint when it does not.
    bool GetFrameIntersectionPoint(
        const TFloatPoint& aCenter, const TFloatPoint& aOuterPoint, TFloatPoint& aPoint) const;

    // ---- Contents — TmmTopicContents.cpp -----------------------------------
    // aLink must have this topic as source or target; the list is created on demand.
    void AddExtraLink(TmmExtraLink* aLink);
    // Takes aLink out of the list (freed when it becomes empty).
    void ExtractExtraLink(TmmExtraLink* aLink);

    // ---- Numbering — TmmTopicNumbering.cpp ---------------------------------
    const QString& GetChildNumberingFormat() const { return FChildNumberingFormat; }
    const QString& GetChildNumberingPrefix() const { return FChildNumberingPrefix; }
    TmmNumberingType GetChildNumberingType() const { return FChildNumberingType; }
    const QString& GetChildNumberingSeparater() const { return FChildNumberingSeparater; }
    const QString& GetNumberingString() const { return FNumberingString; }
    bool GetChildNumberingPropertiesFromAncestors();
    void GenNumberingString();
    void UpdateSelfAndChildNumberingString(bool aUpdateSelf);

    // ---- Task data — TmmTopicTask.cpp --------------------------------------
    float GetTaskCost() const { return FTaskCost; }
    float GetTaskCostActual() const { return FTaskCostActual; }
    TDateTime GetTaskDueDate() const { return FTaskDueDate; }
    TDateTime GetTaskDueDateActual() const { return FTaskDueDateActual; }
    float GetTaskDuration() const { return FTaskDuration; }
    float GetTaskDurationActual() const { return FTaskDurationActual; }
    TTaskDuration GetTaskDurationUnit() const { return FTaskDurationUnit; }
    float GetTaskInfoWidth() const { return FTaskInfoWidth; }
    float GetTaskInfoHeight() const { return FTaskInfoHeight; }
    TDateTime GetSchedulerPropsLastModified() const { return FSchedulerPropsLastModified; }
    bool GetTaskIsAllDay() const { return FTaskIsAllDay; }
    bool GetTaskIsMilestone() const { return FTaskIsMilestone; }
    // Reports a visual change.
    void SetTaskIsMilestone(bool aValue);
    TDateTime GetTaskStartDate() const { return FTaskStartDate; }
    TDateTime GetTaskStartDateActual() const { return FTaskStartDateActual; }

    // ---- Hit tests, indicators, counts — TmmTopicHitTest.cpp ---------------
    void UpdateIndicatorIcons(bool aReCalcSize);

    // ---- Folding and visibility — TmmTopicFolding.cpp ----------------------
    bool GetIsVisible() const override;
    bool GetVisibleInFolding() const { return FVisibleInFolding; }
    void SetVisibleInFolding(bool aValue);
    bool GetVisibleInFilter() const { return FVisibleInFilter; }
    void SetVisibleInFilter(bool aValue);
    void SetIsExpanded(bool aValue);
    virtual void ArrangeSubtopicLayout(
        TmmTopicSide aSide, bool arrangeX, bool arrangeY, bool recalculateFirstTopic);

    // ---- Link registration (TmmTopicTree.cpp) ------------------------------
    // Called by links when they join or leave a topic end (aOld, aNew may be
    // any glyph or nullptr; only topics keep a record).
    static void RelinkEnd(ImmTopicLinkEnd* aLink, TmtGlyph* aOld, TmtGlyph* aNew);

protected:
    TmmTopic* FFirstChild = nullptr;
    TmmTopic* FNextSibling = nullptr;
    TmmTopic* FPrevSibling = nullptr;

private:
    friend class TmmParentLink;
    friend class TmmExtraLink;
    friend class TmmTopicNotes;
    friend class TmmTopicNotesLink;

    // Splices aNewTopic into the chain of children before aNextSibling (or at
    // the end) / after aPrevSibling (or at the head).
    bool InsertSubTopic(TmmTopic* aNewTopic, TmmTopic* aSibling, bool aBefore);
    void EnsureSideOrder();
    // Idx of aFrom and every later sibling, counting on from aFrom's previous sibling.
    void RenumberSiblingsFrom(TmmTopic* aFrom);
    // Takes the topic out of its sibling chain under aParent, silently.
    void UnlinkFromChain(TmmTopic* aParent);
    // The parent link is going: leave the chain under its target and forget it.
    void ParentLinkDestroyed(TmmParentLink* aLink);
    // A relationship line is going: leave the list, silently.
    void ExtraLinkDestroyed(TmmExtraLink* aLink);
    void ExtractExtraLinksFromDoc();
    // The subtree below this topic (not the topic), parents before children.
    std::vector<TmmTopic*> CollectDescendants() const;

    TTextImgAlign FTextImgAlign = tiaTextLeft;
    TmmLayoutMgr* FChildLayoutMgr = nullptr;
    TmmParentLink* FParentLink = nullptr;
    std::unique_ptr<TmmExtraLinkList> FExtraLinks;
    std::unique_ptr<TmmTopicImage> FImage;
    std::unique_ptr<TmmIconList> FIcons;
    std::unique_ptr<QByteArray> FExtraNotes;
    std::unique_ptr<QStringList> FTextMarkers;
    bool FIsExpanded = true;
    std::unique_ptr<TmmTopicNotesList> FNotesList;
    // Starts below the constructor's value so that its setter measures.
    TmmShapeFrameType FFrameType = sftNoneStandard;
    TmmIconAlign FIconAlign = miaIconLeft;
    std::unique_ptr<TmmHyperlinkList> FHyperlinkList;
    std::unique_ptr<TmmAttachList> FAttachList;
    int FIdx = 0;
    int FLevel = 0;
    TmmTopicSide FSide = msLeft;
    TmmParentLinkType FChildLinkType = mslNoneStandard;
    TmmChildLayout FChildLayout = mclLeftMap;
    QString FChildNumberingFormat;
    QString FExtraNotesText;
    float FExtraParentSpacing = 0;
    float FExtraSiblingSpacing = 0;
    float FIconsWidth = 0;
    bool FIsImageSelected = false;
    QString FChildNumberingPrefix;
    TmmNumberingType FChildNumberingType = nsNone;
    QString FChildNumberingSeparater = QStringLiteral(".");
    std::unique_ptr<TmmIcon> FIndicatorIconHyperlink;
    std::unique_ptr<TmmIcon> FIndicatorIconAttach;
    float FIndicatorIconsWidth = 0;
    std::unique_ptr<TmmIconList> FIndicatorIcons;
    bool FVisibleInFolding = true;
    int FIconIdxAtCurrMousePos = 0;
    bool FIsSyncWithOLCallendar = false;
    int FIsSyncWithGCalendar = 0;
    TmmMindMapBase* FMindMap = nullptr;
    TmmMindMapBase* FNestedMindMap = nullptr;
    QString FNumberingString;
    float FNumberingStringWidth = 0;
    float FNumberingStringHeight = 0;
    std::unique_ptr<TmmOleObject> FOleObject;
    QString FSourceMapId;
    bool FIsSyncWithOLTask = false;
    bool FVisibleInFilter = true;
    float FTaskCost = 0;
    float FTaskCostActual = 0;
    TDateTime FTaskDueDate = EmptyTaskDate;
    TDateTime FTaskDueDateActual = EmptyTaskDate;
    float FTaskDuration = 1;
    float FTaskDurationActual = 0;
    TTaskDuration FTaskDurationUnit = tdDay;
    float FTaskInfoWidth = 0;
    float FTaskInfoHeight = 0;
    TDateTime FSchedulerPropsLastModified = 0;
    bool FTaskIsAllDay = true;
    bool FTaskIsMilestone = false;
    TDateTime FTaskStartDate = EmptyTaskDate;
    TDateTime FTaskStartDateActual = EmptyTaskDate;
    TFloatRect FTopicImgResizingRect;
    TTagSizeList FTagSizeList;
    TDateTime FCreatedDateUtc = 0;
    TDateTime FDocEditedDateUtc = 0;
    TDateTime FExtraNotesEditedDateUtc = 0;
    std::unique_ptr<QByteArray> FDocContent;
    int FDocWordCount = 0;
    int FDocCharCount = 0;
    int FTargetWordCount = 0;
    int FTargetCharCount = 0;
    TSizeF FCountInfoSize;
    bool FPublishOrNot = true;
    bool FExportTopicAsHeading = true;
    TDocBreakType FBreakType = dbtNoBreak;
    std::unique_ptr<THashedTagList> FTags;

    // Links whose source or target is this topic (one entry per end).
    std::vector<ImmTopicLinkEnd*> FLinkEnds;
};
