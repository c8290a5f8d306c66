#pragma once

// Glyphs: everything a drawing document holds and a view draws (topics, notes,
// links, lines, frames) derives from TmtGlyph. Geometry is in inches (float);
// EmptyFloat marks a coordinate or size that was never set.
//
// Ownership: the document's GlyphList owns its glyphs (when the document owns);
// the selection, the changed-glyph list and query results do not. A glyph
// removed undoably is parked, still alive, in the document's extracted-glyph
// list, which owns it until a list that owns its items takes it back. A glyph
// that is destroyed tells its document, which forgets it everywhere.
//
// Accessors: a property P reads through GetP() and writes through SetP().

#include "common/MyUtilsTypes.h"
#include "model/glyphs/mtGlyphSeqU.h"
#include "model/types/mtCommonTypesU.h"

#include <QString>
#include <memory>
#include <typeinfo>

class TmtDrawingDoc;

// Width in inches of the selection frame drawn inside a selected glyph. The
// application settings own the value (0.032 inch by default) and push it here,
// since the model cannot reach the settings.
float SelectionFrameWidth();
void SetSelectionFrameWidth(float aInches);

class TmtGlyph {
public:
    // Binds the glyph to aDoc and adds it to aDoc's glyph list (reported as
    // ustGlyphInserted). aGenObjId gives it a new 22-character identifier.
    // Position and size start as EmptyFloat. The base constructor reaches only
    // the base SetDoc: a descendant that keeps more per document sets it up in
    // its own constructor.
    explicit TmtGlyph(TmtDrawingDoc* aDoc, bool aNotifyChange = true, bool aGenObjId = true,
        TmtGlyphStatus aGlyphStatus = gsUnspecified);
    virtual ~TmtGlyph();
    TmtGlyph(const TmtGlyph&) = delete;
    TmtGlyph& operator=(const TmtGlyph&) = delete;

    // Copies visibility, points, Left, Width, Top, Height and ZOrder (through the
    // setters); not the identifier, tags, document or selection state.
    virtual void Assign(const TmtGlyph* Source);

    virtual float GetHeight() const;
    virtual bool GetIsVisible() const;
    virtual float GetLeft() const;
    virtual float GetTop() const;
    virtual float GetWidth() const;
    virtual void SetDoc(TmtDrawingDoc* aDoc);
    virtual void SetIsVisible(bool aValue);
    virtual void SetIsSelected(bool aValue);
    virtual void SetTop(float aValue);
    virtual void SetWidth(float aValue);
    virtual void SetHeight(float aValue);
    virtual void SetLeft(float aValue);
    // Reports a property change to the document (not while it loads, nor when
    // change notification is off for this glyph).
    virtual void Changed(bool IsVisualProp);
    // Inches; zero when any of the four values is EmptyFloat; a zero width or
    // height becomes 0.02 inch so that the rectangle is never empty.
    virtual TFloatRect GetRectF() const;
    // Pixels; a DPI of 0 means the glyph's own (GetDpiX / GetDpiY); never
    // narrower or lower than one pixel.
    virtual TRect GetRect(int xDPI = 0, int yDPI = 0) const;
    // The rectangle less the selection frame drawn inside it.
    virtual TFloatRect GetFrameRectF() const;
    virtual TRect GetFrameRect(int xDPI = 0, int yDPI = 0) const;
    // Leaves the selection, then is parked for undo (aCanUndo) or removed from
    // the document's glyph list and freed when that list owns it: after
    // Remove(false) the object may be gone. Reports ustGlyphRemoved. True.
    virtual bool Remove(bool aCanUndo);
    virtual bool CanMove() const;
    virtual bool CanResizeHeight() const;
    virtual bool CanResizeWidth() const;
    virtual void BeginUpdate();
    virtual void EndUpdate();
    virtual void Shift(float dx, float dy);

    bool CanSelect() const;
    float GetRight() const { return GetLeft() + GetWidth(); }
    float GetBottom() const { return GetTop() + GetHeight(); }
    float GetMidX() const { return GetLeft() + GetWidth() / 2; }
    float GetMidY() const { return GetTop() + GetHeight() / 2; }
    TFloatPoint GetCenterPoint() const { return { GetMidX(), GetMidY() }; }
    TFloatPoint GetTopMidPoint() const { return { GetMidX(), GetTop() }; }
    TFloatPoint GetBottomMidPoint() const { return { GetMidX(), GetTop() + GetHeight() }; }
    TFloatPoint GetLeftMidPoint() const { return { GetLeft(), GetMidY() }; }
    TFloatPoint GetRightMidPoint() const { return { GetLeft() + GetWidth(), GetMidY() }; }
    float LeftWithoutSelectionFrame() const { return GetLeft() + SelectionFrameWidth(); }
    float TopWithoutSelectionFrame() const { return GetTop() + SelectionFrameWidth(); }
    float WidthWithoutSelectionFrame() const { return GetWidth() - 2 * SelectionFrameWidth(); }
    float HeightWithoutSelectionFrame() const { return GetHeight() - 2 * SelectionFrameWidth(); }
    bool IsPtInRect(const TFloatPoint& aPt) const;
    int GetDpiX() const;
    int GetDpiY() const;
    bool IsExtracted() const;
    bool IsLoading() const;
    // The document is being destroyed with all its glyphs (see
    // TmtDrawingDoc::IsDestroying): a destructor then leaves the other glyphs,
    // which may be freed already, alone. Glyphs of a document name only glyphs
    // of the same document.
    bool IsDocDestroying() const;
    bool IsPositionOrSizeEmpty() const;

    TmtDrawingDoc* GetDoc() const { return FDoc; }
    bool GetEnableChangeNotify() const { return FEnableChangeNotify; }
    void SetEnableChangeNotify(bool aValue) { FEnableChangeNotify = aValue; }
    int GetZOrder() const { return FZOrder; }
    void SetZOrder(int aValue);
    bool GetIsSelected() const { return FIsSelected; }
    const TPointFDynArray& GetPoints() const { return FPoints; }
    void SetPoints(const TPointFDynArray& aPoints) { FPoints = aPoints; }
    const QString& GetObjId() const { return FObjId; }
    void SetObjId(const QString& aValue) { FObjId = aValue; }
    TmtGlyphStatus GetGlyphStatus() const { return FGlyphStatus; }
    void SetGlyphStatus(TmtGlyphStatus aValue) { FGlyphStatus = aValue; }
    int GetTag() const { return FTag; }
    void SetTag(int aValue) { FTag = aValue; }
    const QString& GetTagString() const { return FTagString; }
    void SetTagString(const QString& aValue) { FTagString = aValue; }

protected:
    QString FObjId;
    TmtGlyphStatus FGlyphStatus = gsUnspecified;
    TPointFDynArray FPoints;
    int FTag = -1;
    QString FTagString;
    bool FIsVisible = true;
    float FLeft = EmptyFloat;
    int FZOrder = 0;
    TmtDrawingDoc* FDoc = nullptr;
    bool FEnableChangeNotify = true;
    float FTop = EmptyFloat;
    bool FIsSelected = false;
    float FWidth = EmptyFloat;
    float FHeight = EmptyFloat;

    // The out-of-page checks of the position setters: each marks the page for
    // resizing (ustNeedRecalcPageSize, no pass) when the document checks.
    void CheckLeftOutOfPage();
    void CheckRightOutOfPage();
    void CheckTopOutOfPage();
    void CheckBottomOutOfPage();

private:
    friend class TmmGlyphIndex;
    // This glyph's entry in its map's spatial index; only the index reads it
    // and it trusts it only when that entry names this glyph back.
    int32_t FIndexSlot = -1;
};

// An ordered list of glyphs bound to a document, owning its items or not
// (fixed at construction). Membership tests are hash lookups.
class TmtGlyphList {
public:
    TmtGlyphList(TmtDrawingDoc* aDoc, bool OwnsObjects);
    virtual ~TmtGlyphList();
    TmtGlyphList(const TmtGlyphList&) = delete;
    TmtGlyphList& operator=(const TmtGlyphList&) = delete;

    // A new empty list of the same class (descendants override).
    virtual std::unique_ptr<TmtGlyphList> Create(TmtDrawingDoc* aDoc, bool OwnsObjects) const;

    TmtDrawingDoc* GetDoc() const { return FDoc; }
    bool OwnsObjects() const { return FOwnsObjects; }
    qsizetype Count() const { return FItems.Count(); }
    TmtGlyph* Items(qsizetype aIndex) const { return FItems.At(aIndex); }
    // Replaces an item; an owning list frees the one replaced.
    void SetItems(qsizetype aIndex, TmtGlyph* aGlyph);
    qsizetype IndexOf(const TmtGlyph* aGlyph) const { return FItems.IndexOf(aGlyph); }
    bool Contains(const TmtGlyph* aGlyph) const { return FItems.Contains(aGlyph); }

    // Appends. An owning list first takes the glyph back from the document's
    // extracted-glyph list and reports ustGlyphInserted (and the document as
    // changed). Returns the index.
    virtual qsizetype Add(TmtGlyph* aGlyph);
    // For a glyph the list may hold already: nothing when it does (owning or
    // not), else what this class's Add does, with one membership look-up.
    // True when appended.
    bool AddIfAbsent(TmtGlyph* aGlyph);
    // Room for aCount glyphs in all, so that a list filled in one go (a map
    // being read) does not grow step by step.
    void Reserve(qsizetype aCount) { FItems.Reserve(aCount); }
    // Inserts at aIndex (0..Count); takes it back like Add; reports nothing.
    virtual void Insert(qsizetype aIndex, TmtGlyph* aGlyph);
    // Takes the glyph out without freeing it; an owning list parks it in the
    // document's extracted-glyph list. nullptr when the list does not hold it.
    virtual TmtGlyph* Extract(TmtGlyph* aGlyph);
    // Removes the first occurrence (freed when owning); its former index or -1.
    virtual qsizetype Remove(TmtGlyph* aGlyph);
    virtual void Delete(qsizetype aIndex);
    virtual void Clear();
    bool IsEmpty() const { return FItems.Count() < 1; }
    TmtGlyph* First() const { return FItems.At(0); }
    TmtGlyph* Last() const { return FItems.At(FItems.Count() - 1); }

    template <class T> bool ContainsObjectOfType() const
    {
        for (TmtGlyph* g : FItems)
            if (dynamic_cast<const T*>(g))
                return true;
        return false;
    }
    // Items whose class is T (aExact) or T or a descendant of it.
    template <class T> int GetCountOfType(bool aExact) const
    {
        int n = 0;
        for (TmtGlyph* g : FItems)
            if (aExact ? typeid(*g) == typeid(T) : dynamic_cast<const T*>(g) != nullptr)
                ++n;
        return n;
    }
    // First item whose ObjId equals aGlyphId exactly; nullptr when none.
    TmtGlyph* FindGlyph(const QString& aGlyphId) const;
    // Deletes every item that aList holds (freed when owning), in one pass.
    void Exclude(const TmtGlyphList* aList);
    void ReverseOrder();
    // Adds every item of aSrcList, the same objects, in order.
    void ShadowCopy(const TmtGlyphList* aSrcList);
    // Copies of the glyphs of aSrcList; nothing here (topic lists override).
    virtual void DeepCopy(const TmtGlyphList* aSrcGlyphList, bool includeChild);
    virtual void BeginUpdate();
    virtual void EndUpdate();

    // Union of the items' rectangles in inches (zero for none).
    TFloatRect GetRect(bool aVisibleGlyphOnly) const;
    // The same in pixels; a DPI of 0 means the screen's.
    TRect GetRect(int xDpi, int yDpi, bool aVisibleGlyphOnly) const;
    // Union of the items' frame rectangles, hidden ones included.
    TFloatRect GetFrameRect() const;
    // The same in pixels; a DPI of 0 means the document's (or the screen's).
    TRect GetFrameRect(int xDpi, int yDpi) const;

    std::vector<TmtGlyph*> ToVector() const { return FItems.ToVector(); }
    TmtGlyphSeq::const_iterator begin() const { return FItems.begin(); }
    TmtGlyphSeq::const_iterator end() const { return FItems.end(); }

protected:
    // Takes the glyph out of the document's extracted-glyph list when an owning
    // list receives it.
    void Reclaim(TmtGlyph* aGlyph);
    void FreeItem(TmtGlyph* aGlyph);
    // An owning list of a document reports the document changed and
    // ustGlyphInserted (naming aGlyph among the changed glyphs inside a bracket).
    void ReportInserted(TmtGlyph* aGlyph);

    TmtDrawingDoc* FDoc;
    bool FOwnsObjects;
    TmtGlyphSeq FItems;

    friend class TmtDrawingDoc;
};

// The document's selection (not owning). Every operation keeps the glyphs'
// IsSelected flags, the document's LastSelectedGlyph and its change set in
// step, and tells the observers before the selection changes.
class TmtGlyphSelection : public TmtGlyphList {
public:
    explicit TmtGlyphSelection(TmtDrawingDoc* aDoc);
    std::unique_ptr<TmtGlyphList> Create(TmtDrawingDoc* aDoc, bool OwnsObjects) const override;

    // -1 (and nothing happens) when the glyph is already selected.
    qsizetype Add(TmtGlyph* aGlyph) override;
    // -1 when the glyph is not selected; else its former index.
    qsizetype Remove(TmtGlyph* aGlyph) override;
    // Raises Exception("Index out of List!") for a bad index.
    void Delete(qsizetype aIndex) override;
    void Clear() override;

private:
    friend class TmtDrawingDoc;
    // Add for a glyph that CanSelect has just accepted (visible, of this
    // document, in its glyph list): the list membership is not looked up again.
    qsizetype AddSelectable(TmtGlyph* aGlyph);
};

// A rectangle object in inches.
class TmtFloatRect {
public:
    explicit TmtFloatRect(const TFloatRect& aRect)
        : Left(aRect.Left)
        , Top(aRect.Top)
        , Right(aRect.Right)
        , Bottom(aRect.Bottom)
    {
    }
    virtual ~TmtFloatRect() = default;
    // Copies nothing.
    virtual void Assign(const TmtFloatRect* /*Source*/) { }

    float Left;
    float Top;
    float Right;
    float Bottom;
};
