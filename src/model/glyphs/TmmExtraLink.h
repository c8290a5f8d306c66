#pragma once

// The relationship line: a free line between two topics, outside the tree.
// It is straight or a cubic Bezier curve (SourcePoint, SourceCtrlPoint,
// TargetCtrlPoint, TargetPoint, inches), carries a caption with its own font,
// and may stand for a task dependency (finish-to-start and so on), which fixes
// its caption and caps. The document owns the line; both end topics list it
// in their ExtraLinks. The line owns its font and caption path.

#include "model/topic/TmmTopic.h"
#include "model/types/mtFont.h"

#include <memory>

class TmmExtraLink : public TmmTopicLink {
public:
    // The glyph link's defaults; ZOrder 3 and a Bezier curve (fields); round
    // start cap, arrow end cap, dotted, opaque blue (setters); an 11-point
    // black font; a caption path of 4 points; no dependency, no caption.
    explicit TmmExtraLink(TmtDrawingDoc* aDoc, bool aNotifyChange = true, bool aGenObjId = true);
    // Leaves the ExtraLinks lists of both end topics.
    ~TmmExtraLink() override;

    // The glyph link's copy (ends and end points), caption as displayed, a copy
    // of the caption path, font, line kind, control points and dependency kind.
    // Not the identifier: a copy is a new line.
    void Assign(const TmtGlyph* Source) override;
    // The bounding box of the end points and, for a curve, the control points.
    float GetHeight() const override;
    float GetLeft() const override;
    float GetTop() const override;
    float GetWidth() const override;
    // A dependency draws an arrow at its end and nothing at its start.
    TLineCap GetEndCap() const override;
    TLineCap GetStartCap() const override;
    // Always 1.5, whatever is stored.
    float GetLineWidth() const override;
    // An end topic that no longer joins the line drops it from its ExtraLinks.
    void SetSourceGlyph(TmtGlyph* aValue) override;
    void SetTargetGlyph(TmtGlyph* aValue) override;
    // End and control points on the page, inches. The point and the control
    // point at an end whose topic is placed are kept relative to that topic,
    // so they move with it (and with its branch) without being touched.
    TFloatPoint GetSourcePoint() const override;
    TFloatPoint GetTargetPoint() const override;
    void SetSourcePoint(const TFloatPoint& aValue) override;
    void SetTargetPoint(const TFloatPoint& aValue) override;

    virtual TFloatPoint GetSourceCtrlPoint() const;
    virtual TFloatPoint GetTargetCtrlPoint() const;
    virtual void SetCaption(const QString& aValue);
    virtual void SetCaptionDrawingPath(const TArrayOfFixedPoint& aValue);
    // Takes the font over.
    virtual void SetFont(std::unique_ptr<TmtFont> aValue);
    virtual void SetLinkType(TmmExtraLinkType aValue);
    virtual void SetSourceCtrlPoint(const TFloatPoint& aValue);
    virtual void SetTargetCtrlPoint(const TFloatPoint& aValue);

    // The dependency's display text for a task dependency, else the stored caption.
    QString GetCaption() const;
    // The pixel path the painter draws the caption along. The painter writes
    // the points in place on every paint (no change report); SetCaptionDrawingPath
    // replaces the array and reports.
    const TArrayOfFixedPoint& GetCaptionDrawingPath() const { return FCaptionDrawingPath; }
    TArrayOfFixedPoint& CaptionDrawingPath() { return FCaptionDrawingPath; }
    TmtFont* GetFont() const { return FFont.get(); }
    TmmExtraLinkType GetLinkType() const { return FLinkType; }
    TmmTaskDependType GetTaskDependType() const { return FTaskDependType; }
    // When it differs: the caption becomes the kind's display text; reports.
    void SetTaskDependType(TmmTaskDependType aValue);

    TmmMindMapBase* GetMindMap() const;
    TmmTopic* GetSourceTopic() const;
    TmmTopic* GetTargetTopic() const;
    bool HasControlPoints() const { return FLinkType == eltBezier; }
    bool IsTaskDependency() const { return FTaskDependType != tdtNone; }
    // Both ends exist and are visible.
    bool CanShow() const;
    bool IsSourceGlyphAndTargetGlyphSelected() const;
    TFloatPoint GetMidPointFBetweenSrcTargetPt() const;
    // The point (inches) lies within 5 screen pixels (at 100 %) of the line,
    // or within 3.75 times the line width when that is more.
    bool IsPtInLine(const TFloatPoint& aPointF) const;
    // The point (inches) lies on the caption as it is drawn at 100 %: level
    // and centred on the middle of a straight line (or of any line with the
    // level-caption setting), else along the middle of the curve, above it.
    bool IsPtInCaption(const TFloatPoint& aPointF) const;
    // The line touches aRect (inches): a straight line that crosses its border
    // or lies inside it, a curve with a flattened vertex inside it.
    bool IntersectsWith(const TFloatRect& aRect) const;

    // Default end points, then (for a curve) default control points. Called
    // once both ends are attached.
    void CalcDefaultPoints();
    // Both ends on the same side and level of their parents (curve): the outer
    // middle points of both topics; otherwise where the centre-to-centre line
    // leaves each frame.
    void CalcDefaultEndPoints();
    // 1 inch outward from each end (same side and level), else 1 inch from each
    // end towards the other end on both axes.
    void CalcDefaultControlPoints();
    // The end recomputed from its control point; a control point inside its
    // topic is first moved out by the topic's height.
    void CalcSourcePoint_BaseOnCtrlPoint();
    void CalcTargetPoint_BaseOnCtrlPoint();
    // Moves an end to another topic, keeping a curve's control point where it
    // stands relative to its topic; the topics' ExtraLinks follow.
    void ChangeSourceGlyph(TmmTopic* aNewSource);
    void ChangeTargetGlyph(TmmTopic* aNewTarget);

    // Each end anchors to its topic while the topic is placed (page positions
    // kept); called when an end topic changes or gets its place.
    void ReanchorEnds();
    // The ends anchored to aTopic keep their page positions without it.
    void DetachEndsFrom(const TmmTopic* aTopic);

    // Shifts used when a topic grows and by callers that move an end.
    void ShiftSourceEndX(float aShift);
    void ShiftTargetEndX(float aShift);
    void ShiftSourceEndY(float aShift);
    void ShiftTargetEndY(float aShift);
    void ShiftSourceCtrlPoint(float xShift, float yShift);
    void ShiftTargetCtrlPoint(float xShift, float yShift);

private:
    // A point stored relative to aAnchor (plain page coordinates without one)
    // and back; unset coordinates stay unset.
    static TFloatPoint ToPage(const TFloatPoint& aStored, const TmmTopic* aAnchor);
    static TFloatPoint ToStored(const TFloatPoint& aPage, const TmmTopic* aAnchor);
    // Moves one end's anchor, keeping its points where they are on the page.
    void AnchorEnd(bool aSource, TmmTopic* aAnchor);
    bool AreEndTopicsOnSameSideAndLevel() const;
    void CheckOutOfPage();
    void DropFromOldEnd(TmtGlyph* aOld, TmtGlyph* aOtherEnd);

    TmmTaskDependType FTaskDependType = tdtNone;
    QString FCaption;
    TArrayOfFixedPoint FCaptionDrawingPath;
    std::unique_ptr<TmtFont> FFont;
    TmmExtraLinkType FLinkType = eltNoneStandard;
    // Stored as the end points are: relative to the end's anchor when it has one.
    TFloatPoint FSrcCtrlPoint;
    TFloatPoint FTargetCtrlPoint;
    TmmTopic* FSourceAnchor = nullptr;
    TmmTopic* FTargetAnchor = nullptr;
};

// The relationship lines of a topic or a query result. A topic's list does not
// own its lines (the document does).
class TmmExtraLinkList : public TmtGlyphList {
public:
    using TmtGlyphList::TmtGlyphList;
    std::unique_ptr<TmtGlyphList> Create(TmtDrawingDoc* aDoc, bool OwnsObjects) const override;

    TmmExtraLink* Items(qsizetype aIndex) const
    {
        return static_cast<TmmExtraLink*>(TmtGlyphList::Items(aIndex));
    }
    TmmExtraLink* First() const { return static_cast<TmmExtraLink*>(TmtGlyphList::First()); }
    TmmExtraLink* Last() const { return static_cast<TmmExtraLink*>(TmtGlyphList::Last()); }
};
