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
// Links that name a topic (parent links, relationship lines and callout
// pointers, all TmmTopicLink) register with it; a topic that is destroyed tells
// them to let go, and a link that is destroyed leaves the topic's lists, so
// neither side ever holds a pointer to a destroyed object.
//
// Units: positions, sizes and spacings are inches; dates are TDateTime (days
// since 1899-12-30); 29221.0 (1980-01-01) stands for an unset task date.
//
// The class is implemented by concern in several files:
//   TmmTopic.cpp            fields, construction, copying, setters
//   TmmTopicTree.cpp        child and sibling links, insertion, removal
//   TmmTopicTreeQuery.cpp   tree queries and collections
//   and the files named in the sections below.
// Its task data, numbering, document and attachments are parts held by value,
// each a class with a header of its own, reached through Task(), Numbering(),
// Document() and Attachments().

#include "kz/KzTypes.h"
#include "model/glyphs/mtGlyphLinkU.h"
#include "model/glyphs/mtShapeU.h"
#include "model/topic/TmmTopicAttachments.h"
#include "model/topic/TmmTopicDocument.h"
#include "model/topic/TmmTopicNumbering.h"
#include "model/topic/TmmTopicTask.h"
#include "model/types/mmBasicTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <memory>
#include <vector>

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
class TmmTopicLink;
class TmmTopicNotes;
class TmmTopicNotesList;
class THashedTagList;

// The largest Level and Idx a topic may have.
inline constexpr int MaxTopicLevel = 10000;
inline constexpr int MaxTopicIdx = 10000;

// The measured size of each tag of a topic, inches.
class TTagSizeList : public std::vector<TSizeF> {
public:
    // The sum of the widths; 0 for no tags.
    float GetTotalWidth() const;
};

// The layout manager for a child layout (one process-wide manager per map
// layout); nullptr for a layout without one. Supplied by the layout managers.
TmmLayoutMgr* mmLayoutMgrForChildLayout(TmmChildLayout aLayout);

// Used by the geometry, contents and hit-test operations below.
class TmmHyperLink;
enum TmmTopicArea : int;
enum TmmUserIconGroupType : int;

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
    // Topics come from a pool of their own (mmSlotPoolU.h): maps hold them by
    // the hundred thousand, and a paste or an undo makes and frees thousands.
    static void* operator new(std::size_t aSize);
    static void operator delete(void* aPtr, std::size_t aSize) noexcept;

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

    // Creation and notes edit times (UTC). Written directly by the file loader.
    TDateTime GetCreatedDateUtc() const { return FCreatedDateUtc; }
    void SetCreatedDateUtc(TDateTime aValue) { FCreatedDateUtc = aValue; }
    TDateTime GetExtraNotesEditedDateUtc() const { return FExtraNotesEditedDateUtc; }
    void SetExtraNotesEditedDateUtc(TDateTime aValue) { FExtraNotesEditedDateUtc = aValue; }

    // ---- Topic document (TmmTopicDocument.h) -------------------------------
    TmmTopicDocument& Document() { return FDocument; }
    const TmmTopicDocument& Document() const { return FDocument; }

    // Kept and copied by nothing; read and written by the file loader only.
    bool GetIsSyncWithOLCallendar() const { return FIsSyncWithOLCallendar; }
    void SetIsSyncWithOLCallendar(bool aValue) { FIsSyncWithOLCallendar = aValue; }
    int GetIsSyncWithGCalendar() const { return FIsSyncWithGCalendar; }
    void SetIsSyncWithGCalendar(int aValue) { FIsSyncWithGCalendar = aValue; }
    bool GetIsSyncWithOLTask() const { return FIsSyncWithOLTask; }
    void SetIsSyncWithOLTask(bool aValue) { FIsSyncWithOLTask = aValue; }
    const QString& GetSourceMapId() const { return FSourceMapId; }
    void SetSourceMapId(const QString& aValue) { FSourceMapId = aValue; }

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
    // Measuring. The results are stored in the topic; drawing and hit tests
    // read them without measuring text. Without a map every element that needs
    // the map's values measures 0.
    //
    // Margin by frame type and content (picture / icons / neither), then
    // CalcSize(true, true). sftNoneStandard and sftDiamond keep their margin.
    void CalcMarginAndSize() override;
    // The shape's text measuring; with aReCalcContentSize every element of the
    // content row; then Width and Height through their setters (relationship
    // lines follow, the branch re-arranges); sftRound becomes a square.
    void CalcSize(bool aReCalcContentSize, bool aReCalcTextSize) override;
    void CalcIconsWidth();
    void CalcIndicatorIconsWidth();
    void CalcNumberingStringWidth();
    void CalcNumberingStringHeight();
    void CalcTaskInfoWidthHeight();
    void CalcCountInfoSize();
    void CalcAllTagSizes();
    // Width of a tag drawn with a trailing blank (aTag + " ") in the map's tags
    // font; 0 without a map or for an empty text.
    float CalcTagWidth(const QString& aTag) const;
    // The tag widths plus TagSpacing between tags; 0 without tags.
    float GetTotatWidthOfTags() const;
    // Width := content + 2 x (margin + frame + selection frame); the same for Height.
    void CalcTopicWidth();
    void CalcTopicHeight();
    // The content block: text, number, icons, indicators, picture, tags, count.
    float CalcContentWidth() const;
    float CalcContentHeight() const;
    float CalcContentLeft() const;
    float CalcContentTop() const;
    float CalcContentBottom() const;

    // Heights of the rows (inches): the icon row (0 without icons and
    // indicators), the indicator row, and the picture's display size.
    float GetIconsHeight() const;
    float GetIndicatorIconsHeight() const;
    float GetImageWidth() const;
    float GetImageHeight() const;

    // Element positions, inches in document coordinates.
    float GetTextLeft() const;
    float GetTextTop() const;
    TFloatRect GetTextRectF() const;
    float GetIconsLeft() const;
    float GetIconsTop() const;
    TFloatRect GetIconsRectF() const;
    // Icon aIdx; the zero rectangle for an index outside the list.
    TFloatRect GetIconRectF(int aIdx) const;
    float GetSingleIconWidth() const;
    float GetImageLeft() const;
    float GetImageTop() const;
    // The zero rectangle without a picture.
    TFloatRect GetImageRectF() const;
    float GetNumberingStringLeft() const;
    float GetNumberingStringTop() const;
    float GetTagsLeftF() const;
    float GetTagsTopF() const;
    TFloatRect GetTagsRectF() const;
    float GetCountInfoLeft() const;
    float GetCountInfoTop() const;
    TFloatRect GetCountInfoRectF() const;
    float GetIndicatorIconsLeft() const;
    float GetIndicatorIconsTop() const;
    TFloatRect GetIndicatorIconsRectF() const;
    TFloatRect GetIndicatorIconRectF(int aIdx) const;
    float GetSingleIndicatorIconWidth() const;
    // The task info hangs below the frame, outside the topic's height.
    float GetTaskInfoLeft() const;
    float GetTaskInfoTop() const;
    TFloatRect GetTaskInfoRectF() const;
    // The folding button straddles the edge away from the parent: the right
    // edge for right-side, root and floating topics, the left edge for
    // left-side ones. The zero rectangle for the tree layouts; the org-chart
    // layouts are an assertion failure ("not implemented yet").
    TFloatRect GetFoldingRectF() const;

    // Device rectangles (pixels). A DPI of 0 means the glyph's own DPI, except
    // where noted; a zoom of exactly 1 changes nothing.
    TRect GetTextRect(int xDPI, int yDPI, float aZoom) const;
    TRect GetIconRect(int aIdx, int xDPI, int yDPI, float aZoom) const;
    TRect GetIndicatorIconRect(int aIdx, int xDPI, int yDPI, float aZoom) const;
    TRect GetTaskInfoRect(int xDPI, int yDPI, float aZoom) const;
    TRect GetCountInfoRect(int xDPI, int yDPI, float aZoom) const;
    TRect GetIconsRect(int xDPI, int yDPI) const;
    // DPI 0 here means the screen's (the conversion's default).
    TRect GetImageRect(int xDPI, int yDPI, float aZoom) const;
    TRect GetFoldingRect(int xDPI, int yDPI) const;
    // EmptyRect while no picture is being resized.
    TRect GetTopicImgResizingRect(float aZoom, int xDPI, int yDPI) const;
    // The text rectangle; while the user drags the text width (the map's
    // TempCustomTextWidth is not -1) its right and bottom follow that width
    // and the height of the text wrapped at it (not zoomed).
    TRect GetTextResizingRect(float aZoom, int xDPI, int yDPI) const;

    // Where the segment aCenter-aOuterPoint crosses the topic's frame (the
    // ellipse for sftEllipse and sftRound, else the rectangle, both less the
    // selection frame); the crossing nearest aCenter. aPoint is EmptyFloatPoint
    // and the result false when the segment does not cross it.
    bool GetFrameIntersectionPoint(
        const TFloatPoint& aCenter, const TFloatPoint& aOuterPoint, TFloatPoint& aPoint) const;

    // ---- Contents — TmmTopicContents.cpp, TmmTopicAttachments.cpp ---------
    // Notes: rich text (RTF bytes) with a plain-text copy.
    // Notes text, or a notes stream holding at least one byte.
    bool HasExtraNotes() const;
    // Replaces the notes by a copy of aStream and aText (refreshes the
    // indicators unless loading, stamps the edit time, reports). False, and
    // nothing done, when aStream is the topic's own stream and aText the
    // current text.
    bool AddExtraNotes(const QByteArray& aStream, const QString& aText);
    // Frees the stream, empties the text, refreshes the indicators, stamps, reports.
    void ClearExtraNotes();
    // Replaces the notes by an RTF file (a plain-text file becomes RTF) and its
    // plain text; stamps the edit time. No indicator update, no report. False
    // when the file cannot be read.
    bool LoadExtraNotesFromRtf(const QString& aFileName);

    // Hyperlinks. The list owns its links.
    bool HasHyperlinks() const;
    // Takes aLink over; with SetAsDefaultIfNoLinks the first link becomes the
    // default. Refreshes the link indicator unless loading; reports. True.
    bool AddHyperlink(TmmHyperLink* aLink, bool SetAsDefaultIfNoLinks);
    // A new link; an existing path is stored relative to the map's folder when
    // aTryConvertToRelPath and a relative form exists.
    bool AddHyperlink(const QString& aUrl, const QString& aCaption, bool aTryConvertToRelPath);
    // Removes and frees aLink; the list is freed when empty. False when the
    // link is not the topic's.
    bool RemoveHyperlink(TmmHyperLink* aLink);
    void SetDefaultLink(TmmHyperLink* aLink, bool UpdateIndicatorIcon);
    TmmHyperLink* FindDefaultLink(bool ReturnFirstIfNoDefault) const;

    // Attachments (TmmTopicAttachments.h).
    TmmTopicAttachments& Attachments() { return FAttachments; }
    const TmmTopicAttachments& Attachments() const { return FAttachments; }

    // Icons.
    void EnsureIconListCreate();
    int GetIconCount() const;
    TmmIcon* FindIconByGroupAndName(const QString& aGroup, const QString& aFileName) const;
    // Takes the icon out without freeing it (the caller owns it then).
    TmmIcon* ExtractIcon(TmmIcon* aIcon);
    // The icon at the map's selected icon index; nullptr when invalid.
    TmmIcon* GetSelectedIcon() const;
    // The icon at IconIdxAtCurrMousePos; nullptr when invalid.
    TmmIcon* GetIconAtCurrMousePos() const;
    QString GetIconNameByIconGroupType(TmmUserIconGroupType AIconGroupType) const;

    // Picture.
    // Loads the file into the picture (created when missing); re-measures
    // unless loading. False when the file could not be read.
    bool AddImage(const QString& aFileName);
    // Display size in pixels; reports; does not re-measure.
    void SetImagePixelWidth(int aWidth);
    void SetImagePixelHeight(int aHeight);

    // Relationship lines. aLink must have this topic as source or target; the
    // list is created on demand; reports.
    void AddExtraLink(TmmExtraLink* aLink);
    // Takes aLink out of the list (freed when it becomes empty); reports.
    void ExtractExtraLink(TmmExtraLink* aLink);

    // Tags (case-insensitive, duplicates dropped). None of these re-measures
    // or reports: the tag commands do.
    bool HasAnyTextTags() const;
    void SetTags(const QStringList& aTags);
    bool AddTag(const QString& aTag);
    bool RemoveTag(const QString& aTag);

    // A filled topic that is neither root nor floating takes its frame colour
    // as background with alpha aTransparency (clamped to 0..255); with an
    // underline frame the map's background instead.
    void SetTransparentBgColorByFrameColor(int aTransparency);

    // ---- Numbering (TmmTopicNumbering.h) -----------------------------------
    TmmTopicNumbering& Numbering() { return FNumbering; }
    const TmmTopicNumbering& Numbering() const { return FNumbering; }

    // ---- Task data (TmmTopicTask.h) ----------------------------------------
    TmmTopicTask& Task() { return FTask; }
    const TmmTopicTask& Task() const { return FTask; }

    // ---- Hit tests, indicators, counts — TmmTopicHitTest.cpp ---------------
    // The part of the topic at aPt (inches): folding button (with children),
    // frame borders (7 px in, 3 px out), text, count, picture, task info,
    // icons, indicator icons; tapNone elsewhere. Sets IconIdxAtCurrMousePos
    // for tapIcons and -1 for anything else.
    TmmTopicArea GetAreaPartAtPt(const TFloatPoint& aPt);
    // Rebuilds the indicators (notes, hyperlinks, attachments); with
    // aReCalcSize re-measures their width and the topic's width. No report.
    void UpdateIndicatorIcons(bool aReCalcSize);
    // The icon of the default link's file type, then UpdateIndicatorIcons
    // (kept as they are when neither would change); reports.
    void UpdateHyperlinkIndicatorIcon(bool aReCalcSize);
    bool HasIndicatorIcons() const;
    // IndicatorIconHyperlink while there is a default link; IndicatorIconAttach
    // while there is exactly one attachment; else nullptr.
    TmmIcon* GetIndicatorIconHyperlinkIfShown() const;
    TmmIcon* GetIndicatorIconAttachIfShown() const;
    // First icon containing aPt; -1 for none. aExact is not used.
    int GetIconIdxAtPt(const TFloatPoint& aPt, bool aExact = false) const;
    int GetIndicatorIconIdxAtPt(const TFloatPoint& aPt, bool aExact = false) const;
    TmmIcon* GetIndicatorIconAtPt(const TFloatPoint& aPt) const;
    int GetIndicatorIconIdxByTopicArea(TmmTopicArea aTopicAreaType) const;
    // Hover rectangles for the map's MouseOverTopicArea; zero for none.
    TRect GetMouseOverIconRect(int xDPI, int yDPI, float aZoom) const;
    TRect GetMouseOverIndicatorIconRect(int xDPI, int yDPI, float aZoom) const;
    // Which border or corner of the picture aPt grabs (tolerance 0.042 inch).
    TmtRectPartType GetTopicImgRectPartType(const TFloatPoint& aPt) const;
    // The area around the topic in which the small floating buttons show;
    // areas of neighbouring siblings meet halfway.
    TFloatRect GetMouseNearRectF(bool VisibleOnly) const;
    // "(120w) ", or "(700字) " in a Chinese interface; empty without counts.
    QString GetCountInfoStringForDrawing() const;
    // Sums over the topic (with aIncludeSelf) and all its descendants.
    qint64 CalcChildrenTotalWordCount(bool aIncludeSelf) const;
    qint64 CalcChildrenTotalCharCount(bool aIncludeSelf) const;
    qint64 CalcChildrenTotalTargetWordCount(bool aIncludeSelf) const;
    qint64 CalcChildrenTotalTargetCharCount(bool aIncludeSelf) const;

    // ---- Folding and visibility — TmmTopicFolding.cpp ----------------------
    // Visible exactly when visible in folding and in the filter.
    bool GetIsVisible() const override;
    bool GetVisibleInFolding() const { return FVisibleInFolding; }
    // Setting either flag: the mouse-near topic is cleared when the topic is
    // now hidden, relationship lines follow, a visual change is reported.
    void SetVisibleInFolding(bool aValue);
    bool GetVisibleInFilter() const { return FVisibleInFilter; }
    void SetVisibleInFilter(bool aValue);
    bool GetVisibility(TmmVisibleOptions aOptions) const;
    bool HasChildVisibleInFilter() const;
    // Some child visible in the filter is a task.
    bool HasSubTaskVisibleInFilter() const;
    void UpdateExtraLinksVisibility();
    // Expanding shows the descendants not under a collapsed topic; collapsing
    // unselects and hides the shown ones. Both are linear in the subtree.
    void SetIsExpanded(bool aValue);
    // -1 unfolds the whole subtree, 0 collapses the topic, n unfolds n levels.
    void ExpandChild(int ExpandLevel);
    void EnsureAllParentIsExpanded();

    // ---- Layout support — TmmTopicLayoutSupport.cpp ------------------------
    // Asks the layout manager to arrange the children on aSide (msAllSide: all
    // four) with automatic arrangement switched off meanwhile. Nothing while
    // position or size is unset or without a manager.
    virtual void ArrangeSubtopicLayout(
        TmmTopicSide aSide, bool arrangeX, bool arrangeY, bool recalculateFirstTopic);
    virtual void ArrangeSubtopicLayout();
    // Dropping the topic at (X, Y) would change its previous sibling or side.
    virtual bool Should_PrevSibling_or_Side_Change(
        float X, float Y, TmmTopic*& aNewPrevSibling, TmmTopicSide& aNewSide);
    // Page positions, inches (TmmTopicPosition.cpp). A topic below a placed
    // parent stores its position relative to the parent, so it moves with its
    // branch; relationship-line ends at the topic move with it. Setting a
    // position keeps every other page position as it is. With automatic
    // arrangement on the branch re-arranges. Size setters move the control
    // points beside or below and recompute the ends.
    float GetLeft() const override;
    float GetTop() const override;
    void SetLeft(float aValue) override;
    void SetTop(float aValue) override;
    void SetWidth(float aValue) override;
    void SetHeight(float aValue) override;
    float GetStdSiblingSpacing() const;
    float GetMinSiblingSpacing() const;
    float GetStdParentSpacing() const;
    float GetMinParentSpacing() const;
    float GetParentWidth(float aDefault) const;
    float GetHeightEx(bool includeTaskInfoHeight) const;
    float GetMaxElementWidth() const;
    float GetHeightIncludeChild(bool includeExtraParentSpacing, bool includeExtraSiblingSpacing,
        bool includeHidden, bool includeTaskInfoHeight) const;
    TFloatRect GetRect(bool includeExtraParentSpacing, bool includeExtraSiblingSpacing) const;
    using TmtShape::GetRect;
    float GetLowestBottom(bool includeHidden) const;
    float GetHighestTop(bool includeHidden) const;
    TmmTopic* GetNearestChildOfY(TmmTopicSide aSide) const;
    bool IsPointExactlyAboveTopic(const TFloatPoint& aPt) const;
    bool IsPointExactlyOnLeftOfTopic(const TFloatPoint& aPt) const;

    // ---- Layout bookkeeping (TmmTopicPosition.cpp) --------------------------
    // The next arrangement that reaches this topic lays out its whole visible
    // subtree anew instead of only what changed (bulk operations, loading).
    void InvalidateLayout();
    // The topic this topic's position is kept relative to: its parent while
    // the parent is placed, else nullptr (map coordinates).
    TmmTopic* GetPositionAnchor() const { return FPosAnchor; }

    // ---- Link registration (TmmTopicTree.cpp) ------------------------------
    // Called by links when they join or leave a topic end (aOld, aNew may be
    // any glyph or nullptr; only topics keep a record).
    static void RelinkEnd(TmmTopicLink* aLink, TmtGlyph* aOld, TmtGlyph* aNew);

protected:
    TmmTopic* FFirstChild = nullptr;
    TmmTopic* FNextSibling = nullptr;
    TmmTopic* FPrevSibling = nullptr;

private:
    friend class TmmParentLink;
    friend class TmmTopicAttachments;
    friend class TmmExtraLink;
    friend class TmmLayoutEngine;
    friend class TmmGlyphIndex;
    friend class TmmTopicLink;
    friend class TmmTopicNotes;
    friend class TmmTopicNotesLink;
    friend class TmmTopicNumbering;
    friend class TmmTopicTask;

    // Splices aNewTopic into the chain of children before aNextSibling (or at
    // the end) / after aPrevSibling (or at the head).
    bool InsertSubTopic(TmmTopic* aNewTopic, TmmTopic* aSibling, bool aBefore);
    void EnsureSideOrder();
    // Idx of aFrom and every later sibling, counting on from aFrom's previous sibling.
    void RenumberSiblingsFrom(TmmTopic* aFrom);
    // Takes the topic out of its sibling chain under aParent, silently.
    void UnlinkFromChain(TmmTopic* aParent);
    // aParent no longer keeps aChild as its last child.
    static void ForgetLastChild(TmmTopic* aParent, const TmmTopic* aChild);
    // The parent link is going: leave the chain under its target and forget it.
    void ParentLinkDestroyed(TmmParentLink* aLink);
    // A relationship line is going: leave the list, silently.
    void ExtraLinkDestroyed(TmmExtraLink* aLink);
    void ExtractExtraLinksFromDoc();
    // The subtree below this topic (not the topic), parents before children.
    std::vector<TmmTopic*> CollectDescendants() const;
    // The topic aStep places away among the topics of this side and level in
    // the top-level ancestor's branch; nullptr past either end.
    TmmTopic* SameLevelNeighbour(bool includeHidden, int aStep) const;
    // The indicator list holds exactly the icons UpdateIndicatorIcons would
    // make now (kinds and names, in order).
    bool IndicatorIconsCurrent() const;
    // ---- Positions, layout and box bookkeeping (TmmTopicPosition.cpp) -----
    // Layout flags: the children on a side are to be placed again; the cached
    // subtree height and extent are to be recomputed; some descendant has
    // flags; the children on a side were placed by this topic's manager.
    enum : uint8_t {
        kLayRelayRight = 1,
        kLayRelayLeft = 2,
        kLayRecalc = 4,
        kLayDescDirty = 8,
        kLayPlacedRight = 16,
        kLayPlacedLeft = 32,
    };
    static constexpr uint8_t kLayWork = kLayRelayRight | kLayRelayLeft | kLayRecalc | kLayDescDirty;
    // The page position, from the cache while the position stamp holds.
    void PagePosition(float& aLeft, float& aTop) const;
    // Stores a page position on one axis; the other axis keeps its page position.
    void StorePagePosition(float aValue, bool aHorizontal);
    // Both stored coordinates are set (the topic can anchor children).
    bool IsPlaced() const { return !IsEmptyFloat(FLeft) && !IsEmptyFloat(FTop); }
    // Anchors the topic to its parent while the parent is placed, else to the
    // map, keeping the page position. Called whenever the parent may change.
    void Reanchor();
    // What is anchored to this topic (children, relationship-line ends) keeps
    // its page position in map terms: the topic loses its place or goes.
    void DetachDependents();
    // The topic got its place: its children and relationship-line ends
    // anchor to it, keeping their page positions.
    void AttachDependents();
    // A layout write: the position relative to the parent (both axes, the
    // parent placed). Reports a visual change when it differs.
    void SetLayoutPosition(float aRelLeft, float aRelTop);
    // A layout write of the extra sibling spacing (the overlap rule): reports,
    // marks nothing for layout.
    void SetLayoutExtraSiblingSpacing(float aValue);
    // This topic's own layout flags; kLayDescDirty up the ancestors.
    void MarkLayout(uint8_t aFlags);
    // The parent re-places its children on this topic's side.
    void MarkParentLayout();
    static uint8_t LayoutFlagsOfSide(TmmTopicSide aSide);
    // After the width or height changed: layout and box marks.
    void SizeChanged();
    // The chain of children changed: layout and box marks.
    void MarkChainChanged();
    // The cached boxes of this topic's subtree are stale (and so those of
    // the topics it is anchored to, up to the index root).
    void MarkBoxDirty();
    // The box this topic's placement counts in: its anchor's, or its own
    // entry in the map's index when it has no anchor.
    void MarkPlacementBoxDirty();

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
    TmmTopicAttachments FAttachments { *this };
    int FIdx = 0;
    int FLevel = 0;
    TmmTopicSide FSide = msLeft;
    TmmParentLinkType FChildLinkType = mslNoneStandard;
    TmmChildLayout FChildLayout = mclLeftMap;
    QString FExtraNotesText;
    float FExtraParentSpacing = 0;
    float FExtraSiblingSpacing = 0;
    float FIconsWidth = 0;
    bool FIsImageSelected = false;
    bool FIsSyncWithOLTask = false;
    bool FVisibleInFilter = true;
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
    TmmTopicNumbering FNumbering { *this };
    std::unique_ptr<TmmOleObject> FOleObject;
    QString FSourceMapId;
    TmmTopicTask FTask { *this };
    TFloatRect FTopicImgResizingRect;
    TTagSizeList FTagSizeList;
    TDateTime FCreatedDateUtc = 0;
    TDateTime FExtraNotesEditedDateUtc = 0;
    TmmTopicDocument FDocument;
    TSizeF FCountInfoSize;
    std::unique_ptr<THashedTagList> FTags;

    // Position: FLeft and FTop are relative to FPosAnchor's page position
    // when it is set, else map coordinates. The page position is cached.
    TmmTopic* FPosAnchor = nullptr;
    mutable float FAbsLeft = 0;
    mutable float FAbsTop = 0;
    mutable uint64_t FAbsStamp = 0;

    // Layout cache (inches, relative to the topic's own top): the height of
    // the visible subtree with sibling gaps, the smallest top and largest
    // bottom of the visible subtree; the layout generation it was computed
    // under (0: never, or invalidated); the kLay* flags.
    float FLayH = 0;
    float FLayHigh = 0;
    float FLayLow = 0;
    uint32_t FLayGen = 0;
    uint8_t FLayFlags = 0;

    // Boxes of the visible subtree relative to the topic's own position
    // (kept by the spatial index): the indexed rectangles (rectangle with
    // folding button and task information), the plain rectangles, and the
    // page extents (left to the widest element, top to bottom).
    struct TSubtreeBoxes {
        TFloatRect Index;
        TFloatRect Plain;
        TFloatRect Page;
        bool Any = false;
    };
    TSubtreeBoxes FBoxes;
    bool FBoxDirty = true;

    // Links whose source or target is this topic (one entry per end).
    std::vector<TmmTopicLink*> FLinkEnds;
    // The last child as last seen, so that appending to a long chain does not
    // walk it; checked before use. Only a child whose parent link targets this
    // topic is kept here, and it is cleared when that child leaves the chain,
    // changes its parent link or is destroyed.
    mutable TmmTopic* FLastChildHint = nullptr;
};

// The base of the line glyphs that name topics by pointer (parent link,
// relationship line, callout pointer). It registers with every topic it joins
// and unregisters when it lets go or is destroyed; a topic that is destroyed
// makes it drop every pointer to the topic. While the whole document is
// destroyed neither side tells the other (TmtGlyph::IsDocDestroying).
class TmmTopicLink : public TmtGlyphLink {
public:
    using TmtGlyphLink::TmtGlyphLink;
    ~TmmTopicLink() override;

    void SetSourceGlyph(TmtGlyph* aValue) override;
    void SetTargetGlyph(TmtGlyph* aValue) override;

private:
    friend class TmmTopic;
    // aTopic is being destroyed: drop the ends that name it, silently (no change
    // report: the document itself may be going).
    void TopicDestroyed(const TmmTopic* aTopic);
};
