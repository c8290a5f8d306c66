#pragma once

// The drawing document: owns the glyphs, the selection, the undo and redo
// stacks, the page setup and the file identity, and tells its observers what
// changed.
//
// Change notification: every change adds a TUpdateStatusType to the pending set
// (and a changed glyph to the pending list). When the outermost BeginUpdate /
// EndUpdate bracket closes, or at once when none is open, every registered
// observer is called synchronously, in registration order, with the pending set
// and list themselves (observers copy what they keep); then both are emptied.
// An observer that changes the document with no bracket open starts a nested
// pass. Observers may register and unregister during a pass: a pass calls the
// observers registered when it started that are still registered.

#include "common/MyUtilsTypes.h"
#include "kz/KzTypes.h"
#include "model/glyphs/mtGlyphU.h"
#include "model/types/mtColorU.h"
#include "model/types/mtCommonTypesU.h"
#include "model/types/mtUpdateStatus.h"

#include <QString>
#include <exception>
#include <memory>
#include <vector>

class TmtCommand;
class TmtCommandStack;

// Implemented by views, sidebars and the controller. Observers are not owned:
// an observer unregisters itself before it is destroyed.
class IMindMapViewObserver {
public:
    virtual ~IMindMapViewObserver() = default;
    // aStatus is the document's pending set itself; relatedGlyphs its pending
    // glyph list (nullptr for the before-selection announcement).
    virtual void OnMindMapViewStateChanged(
        TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc)
        = 0;
};

class TmtDrawingDoc {
public:
    explicit TmtDrawingDoc(bool OwnsObjects = true);
    virtual ~TmtDrawingDoc();
    TmtDrawingDoc(const TmtDrawingDoc&) = delete;
    TmtDrawingDoc& operator=(const TmtDrawingDoc&) = delete;

    // --- Hooks and virtual operations (the map overrides them) ---
    virtual void Assign(const TmtDrawingDoc* Source);
    // Runs when the outermost bracket closes, before the observers are called.
    virtual void BeforeNotifyObservers();
    virtual void SetBgColor(TColor32 aValue);
    virtual void SetMouseOverGlyph(TmtGlyph* aValue);
    virtual void SelectGlyphsInRect(const TFloatRect& r);
    virtual void SetBottomMargin(float aValue);
    virtual void SetLeftMargin(float aValue);
    virtual void SetRightMargin(float aValue);
    virtual void SetTopMargin(float aValue);
    virtual TFloatRect GetAllGlyphRect() const;
    virtual void BeginUpdate();
    virtual void EndUpdate();
    virtual TmtGlyph* GetGlyphAtPt(float x, float y) const;
    virtual void RegisterObserver(IMindMapViewObserver* obs);
    virtual void UnregisterObserver(IMindMapViewObserver* obs);
    virtual void CalcNewPageSize();
    virtual void SelectedGlyphsChanged(TmtGlyph* aGlyph);
    virtual void GlyphChanged(TmtGlyph* aGlyph, bool IsVisualProp);
    virtual void ClearSelection();
    virtual void SelectSingleGlyph(TmtGlyph* aGlyph, bool aReselectIfAlreadySelected = false);
    virtual void AddGlyph(TmtGlyph* aGlyph);
    virtual void OnBeforeSave();
    virtual void SelectOneMoreGlyph(TmtGlyph* aGlyph);
    virtual void UnselectGlyph(TmtGlyph* aGlyph);

    // --- Change notification ---
    void AddChangedType(TUpdateStatusType aChangedType, bool aNotifyNow);
    // Marks the document modified (not while loading) and reports ustDocModified.
    void Changed();
    // ustNeedRecalcPageSize without a pass; the map resizes the page when the
    // bracket closes.
    void AutoResizePageLaterWhenYouCan();
    // ustGlyphRemoved, the glyph named among the changed glyphs while it is
    // alive (so observers follow removals glyph by glyph); marks the document
    // modified as Changed does.
    void GlyphRemoved(TmtGlyph* aGlyph);
    // Calls every observer at once, even inside a bracket, with
    // {ustBeforeTopicSelectionChanged} and no glyph list; the pending set is
    // untouched. Inside a bracket only the first call announces: the
    // observers hear of a selection change once per outermost bracket, however
    // many glyphs it touches.
    void NotifyBeforeSelectionChange();
    void NotifyBecomeActive() { AddChangedType(ustBecomeActive, true); }
    void NotifyAfterOpen() { AddChangedType(ustAfterMapOpened, true); }
    void NotifyAboutToSave() { AddChangedType(ustAboutToSave, true); }
    void NotifyAfterSave() { AddChangedType(ustAfterSave, true); }
    void NotifyBeforeClose() { AddChangedType(ustBeforeClose, true); }
    void NotifyAboutToClose() { AddChangedType(ustAboutToClose, true); }
    void NotifyAfterClose() { AddChangedType(ustAfterClose, true); }
    void NotifyViewTypeChanged() { AddChangedType(ustViewTypeChanged, true); }
    bool IsObserverRegistered(const IMindMapViewObserver* obs) const;

    // --- Commands (undo and redo) ---
    // Runs a new command inside one update bracket and takes it over: on success
    // it goes onto the undo stack (or, when it cannot be undone, clears that
    // stack and is freed); on failure, or for an empty group, it is freed.
    // A command that ran marks the document modified (Changed).
    bool ExecuteCommand(std::unique_ptr<TmtCommand> aCmd);
    // Undoes the last command inside an update bracket and marks the document
    // modified; False when there is none.
    bool Undo();
    // Runs the last undone command again, marking the document modified;
    // False when there is none.
    bool Redo();
    TmtCommandStack* GetExecutedCommands() const { return FExecutedCommands.get(); }
    TmtCommandStack* GetReversedCommands() const { return FReversedCommands.get(); }

    // --- Glyphs ---
    // (AddGlyph, above: a glyph that joins the list is named among the
    // changed glyphs and reported as ustGlyphInserted.)
    void ExtractGlyph(TmtGlyph* aGlyph);
    bool Contains(const TmtGlyph* aGlyph) const;
    TmtGlyphList* GetGlyphList() const { return FGlyphList.get(); }
    TmtGlyphList* GetExtractedGlyphList() const { return FExtractedGlyphList.get(); }
    TmtGlyphList* GetChangedGlyphs() const { return FChangedGlyphs.get(); }
    TmtGlyphSelection* GetSelectedGlyphs() const { return FSelectedGlyphs.get(); }
    TUpdateStatusTypes& GetChangedTypes() { return FChangedTypes; }
    int GetUpdateCount() const { return FUpdateCount; }
    // Called by a glyph's destructor: forgets the glyph in every list and pointer.
    void GlyphDestroyed(TmtGlyph* aGlyph);
    // True from the start of the document's destructor: every glyph of the
    // document is being freed, in no particular order, so a glyph's destructor
    // must not touch another glyph (it may be gone) and need not unhook from it.
    bool IsDestroying() const { return FDestroying; }

    // --- Selection ---
    // The selection becomes the glyphs of aGlyphList that can be selected
    // (CanSelect: a hidden glyph is left out); nothing for an empty list.
    void SelectGlyphs(const TmtGlyphList* aGlyphList);
    const TFloatRect& GetSelectionRect() const { return FSelectionRect; }
    void SetSelectionRect(const TFloatRect& aValue);
    bool IsSelectionRectEmpty() const;

    // --- Pointers set by the tools ---
    TmtGlyph* GetMouseOverGlyph() const { return FMouseOverGlyph; }
    TmtGlyph* GetDragOverGlyph() const { return FDragOverGlyph; }
    void SetDragOverGlyph(TmtGlyph* aValue);
    int GetDragXShift() const { return FDragXShift; }
    void SetDragXShift(int aValue);
    int GetDragYShift() const { return FDragYShift; }
    void SetDragYShift(int aValue);
    TmtGlyph* GetLastSelectedGlyph() const { return FLastSelectedGlyph; }
    void SetLastSelectedGlyph(TmtGlyph* aValue) { FLastSelectedGlyph = aValue; }
    TmtGlyph* GetLeftBtnDownGlyph() const { return FLeftBtnDownGlyph; }
    void SetLeftBtnDownGlyph(TmtGlyph* aValue) { FLeftBtnDownGlyph = aValue; }
    TmtGlyph* GetDblClickedGlyph() const { return FDblClickedGlyph; }
    void SetDblClickedGlyph(TmtGlyph* aValue) { FDblClickedGlyph = aValue; }
    TmtGlyph* GetLeftBtnUpGlyph() const { return FLeftBtnUpGlyph; }
    void SetLeftBtnUpGlyph(TmtGlyph* aValue) { FLeftBtnUpGlyph = aValue; }
    TmtGlyph* GetRightBtnUpGlyph() const { return FRightBtnUpGlyph; }
    void SetRightBtnUpGlyph(TmtGlyph* aValue) { FRightBtnUpGlyph = aValue; }
    TmtGlyph* GetRightBtnDownGlyph() const { return FRightBtnDownGlyph; }
    void SetRightBtnDownGlyph(TmtGlyph* aValue) { FRightBtnDownGlyph = aValue; }
    TmtGlyph* GetGlyphAtCurrMousePos() const { return FGlyphAtCurrMousePos; }
    void SetGlyphAtCurrMousePos(TmtGlyph* aValue) { FGlyphAtCurrMousePos = aValue; }

    // --- Page and appearance (inches) ---
    float GetPageWidth() const { return FPageWidth; }
    void SetPageWidth(float aValue);
    float GetPageHeight() const { return FPageHeight; }
    void SetPageHeight(float aValue);
    // Windows paper code: 0 leaves the page alone, 255 means A4 (9).
    void SetPaperType(uint8_t aCode);
    uint8_t GetPaperType() const { return FPaperType; }
    TPrinterOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TPrinterOrientation aValue);
    float GetBottomMargin() const { return FBottomMargin; }
    float GetLeftMargin() const { return FLeftMargin; }
    float GetRightMargin() const { return FRightMargin; }
    float GetTopMargin() const { return FTopMargin; }
    float GetZoomRate() const { return FZoomRate; }
    void SetZoomRate(float aValue);
    // The stored colour when opaque; otherwise composited over opaque white.
    TColor32 GetBgColor() const;
    // The colour as stored (what undo must restore and files keep).
    TColor32 GetStoredBgColor() const { return FBgColor; }
    int GetDpiX() const;
    void SetDpiX(int aValue) { FDpiX = aValue; }
    int GetDpiY() const;
    void SetDpiY(int aValue) { FDpiY = aValue; }
    bool GetEnableCheckNeedRecalcPageSize() const { return FEnableCheckGlyphOutOfPage; }
    void SetEnableCheckNeedRecalcPageSize(bool aValue) { FEnableCheckGlyphOutOfPage = aValue; }

    // --- File and status ---
    const QString& GetFileName() const { return FFileName; }
    void SetFileName(const QString& aValue);
    bool IsNewDoc() const { return FStatus == dsNew || FFileName.isEmpty(); }
    bool IsLoading() const { return FStatus == dsLoading; }
    TmtDocStatus GetStatus() const { return FStatus; }
    void SetStatus(TmtDocStatus aValue) { FStatus = aValue; }
    // Time of the last modification (UTC days). Inside a bracket the stamp is
    // taken once, when the bracket closes or the value is read.
    TDateTime GetLastModifed() const;
    void SetLastModifed(TDateTime aValue);
    // How many times the document was marked changed (Changed or SetIsDirty,
    // outside loading) or lost a glyph (GlyphRemoved). Unlike LastModifed it
    // tells apart changes in one clock tick: a copy of the document's data is
    // current while the count is unchanged.
    quint64 GetChangeCount() const { return FChangeCount; }
    // How many times a glyph joined or left the selection: the selection is
    // the same while the count is unchanged.
    quint64 GetSelectionChangeCount() const { return FSelectionChangeCount; }
    bool GetIsDirty() const { return FStatus == dsNew || FStatus == dsModified; }
    // Marks the document modified (every caller passes true).
    void SetIsDirty(bool aValue);
    const QString& GetPW() const { return FPW; }
    void SetPW(const QString& aValue);
    bool GetIsOriginalFileReadonly() const { return FIsOriginalFileReadonly; }
    void SetIsOriginalFileReadonly(bool aValue) { FIsOriginalFileReadonly = aValue; }

    // Advisory lock (flock) on the document's file, held while the handle is
    // open. False when the file was read-only, cannot be opened for writing, or
    // another process holds a lock on it.
    bool LockDiskFile();
    bool UnlockDiskFile();
    bool IsDiskFileLocked() const { return FFileHandle >= 0; }
    int GetFileHandle() const { return FFileHandle; }

protected:
    void NotifyObservers();
    void RecalcPageSize();
    // For a caller that walks the glyph list inside a bracket of its own:
    // selects aGlyph, which it knows to be visible and listed, as
    // SelectOneMoreGlyph does, without looking it up in the glyph list again.
    void SelectListedGlyph(TmtGlyph* aGlyph);

    float FBottomMargin = 0.39370078f;
    int FDpiX = 0;
    int FDpiY = 0;
    TmtGlyph* FLastSelectedGlyph = nullptr;
    int FDragXShift = 0;
    int FDragYShift = 0;
    bool FEnableCheckGlyphOutOfPage = true;
    int FFileHandle = -1;
    TmtGlyph* FGlyphAtCurrMousePos = nullptr;
    bool FIsOriginalFileReadonly = false;
    mutable TDateTime FLastModifed = 0;
    TmtGlyph* FLeftBtnDownGlyph = nullptr;
    TmtGlyph* FDblClickedGlyph = nullptr;
    TmtGlyph* FLeftBtnUpGlyph = nullptr;
    TmtGlyph* FRightBtnUpGlyph = nullptr;
    float FLeftMargin = 0.39370078f;
    QString FPW;
    TmtGlyph* FRightBtnDownGlyph = nullptr;
    float FRightMargin = 0.39370078f;
    TmtDocStatus FStatus = dsNew;
    float FTopMargin = 0.39370078f;
    float FZoomRate = 1;
    int FUpdateCount = 0;
    QString FFileName;
    std::unique_ptr<TmtCommandStack> FReversedCommands;
    float FPageHeight = 0;
    float FPageWidth = 0;
    uint8_t FPaperType = 0;
    std::unique_ptr<TmtGlyphList> FGlyphList;
    TColor32 FBgColor = 0;
    std::unique_ptr<TmtCommandStack> FExecutedCommands;
    std::vector<IMindMapViewObserver*> FObservers;
    std::unique_ptr<TmtGlyphList> FChangedGlyphs;
    TUpdateStatusTypes FChangedTypes;
    TmtGlyph* FDragOverGlyph = nullptr;
    std::unique_ptr<TmtGlyphList> FExtractedGlyphList;
    TmtGlyph* FMouseOverGlyph = nullptr;
    std::unique_ptr<TmtGlyphSelection> FSelectedGlyphs;
    TFloatRect FSelectionRect;
    TPrinterOrientation FOrientation = poPortrait;

private:
    void StampLastModified() const;

    bool FDestroying = false;
    // The open bracket has announced a selection change already.
    bool FSelectionChangeAnnounced = false;
    mutable bool FLastModifedStale = false;
    quint64 FChangeCount = 0;
    quint64 FSelectionChangeCount = 0;
};

// Holds an update bracket of a document for a scope: BeginUpdate now,
// EndUpdate (and so the notification) when the scope ends, also when an
// exception leaves it. A notification that fails while an exception is already
// unwinding is reported and dropped rather than ending the program.
class TmtUpdateScope {
public:
    explicit TmtUpdateScope(TmtDrawingDoc* aDoc);
    ~TmtUpdateScope() noexcept(false);
    TmtUpdateScope(const TmtUpdateScope&) = delete;
    TmtUpdateScope& operator=(const TmtUpdateScope&) = delete;

private:
    TmtDrawingDoc* FDoc;
    int FExceptionsAtStart;
};
