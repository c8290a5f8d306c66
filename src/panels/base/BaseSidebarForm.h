#pragma once

// The base of every sidebar: a borderless form that exists once per program,
// sits in a dockable panel of the main window (TmtDockablePanel) and follows
// the active map.
//
// - As an observer of every open map it keeps CurrentMindMap on the map that
//   is active: a notification carrying ustBecomeActive or ustAfterMapOpened
//   with a map binds that map (and nothing else happens in the base); one
//   carrying ustAfterClose of the current map unbinds it. Every map that
//   announces ustAfterClose loses the sidebar as an observer (the sidebar
//   outlives the maps; the controller registers it with each map it opens).
//   A sidebar tells maps apart by comparing the notifying map with
//   CurrentMindMap.
// - It hears when the keyboard focus enters or leaves it
//   (IFocusedFormChangeEventReceiver, called by TKzFocusedFormChangeIntercepter).
// - It finds the dockable panel that holds it.
//
// Each concrete sidebar is a singleton reached through TmtSidebarInstance<T>
// (Instance / ReleaseInstance); its constructor is not public. A sidebar
// lives until ReleaseInstance, or until the panel it was docked into is
// destroyed with the main window; either way the registration is forgotten.

#include "kz/widgets/KzFocusedFormChangeIntercepterU.h"
#include "model/map/mtDrawingDocU.h"
#include "platform/mtExceptions.h"
#include "view/base/BaseForm.h"

#include <QString>

class TMindMap;
class TmtDockablePanel;

class TfrmBaseSidebar : public TfrmBase, public IFocusedFormChangeEventReceiver, public IMindMapViewObserver {
    Q_OBJECT
public:
    ~TfrmBaseSidebar() override;

    // The bound map (not owned); nullptr until a map is bound.
    TMindMap* CurrentMindMap() const { return FCurrentMindMap; }
    // Stores the map when it differs from the current one.
    virtual void SetCurrentMindMap(TMindMap* aMap);

    // Binds and unbinds CurrentMindMap (see above). Overrides call it first.
    void OnMindMapViewStateChanged(
        TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc) override;

    void FocusEnteredForm() override { }
    void FocusLeftForm() override { }
    // Empties the sidebar's controls (nothing in the base).
    virtual void ClearSidebar() { }

    // The nearest TmtDockablePanel among the form's ancestors; nullptr when none.
    TmtDockablePanel* GetParentPanel() const;
    // A parent panel exists and floats.
    bool IsParentPanelFloating() const;
    // The form's direct parent is a TmtDockablePanel that is minimized.
    bool IsParentPanelMinimized() const;

    // Design size at 130 pixels per inch.
    static constexpr int DesignWidth = 275;
    static constexpr int DesignHeight = 740;

protected:
    explicit TfrmBaseSidebar(QWidget* aParent = nullptr);

private:
    TMindMap* FCurrentMindMap = nullptr;
};

// The singleton access of sidebar T (T derives from TfrmBaseSidebar, declares
// this template a friend and has a constructor taking no arguments).
template <class T> class TmtSidebarInstance {
public:
    // 0: the instance (nullptr when none); 1: the instance, created when there
    // is none; 2: forgets the instance (nothing is freed). Any other request
    // raises Exception "Illegal request %d in AccessInstance".
    static T* AccessInstance(int aRequest)
    {
        switch (aRequest) {
        case 0:
            return FInstance;
        case 1:
            if (!FInstance)
                FInstance = new T();
            return FInstance;
        case 2:
            FInstance = nullptr;
            return nullptr;
        default:
            throw Exception(QStringLiteral("Illegal request %1 in AccessInstance").arg(aRequest));
        }
    }
    static T* Instance() { return AccessInstance(1); }
    // Frees the instance (nothing when there is none).
    static void ReleaseInstance() { delete AccessInstance(0); }
    static bool HasInstance() { return FInstance != nullptr; }

protected:
    // Called by the sidebar's destructor: forgets the registration when this
    // object is the registered one.
    static void Forget(const T* aObject)
    {
        if (FInstance == aObject)
            FInstance = nullptr;
    }

private:
    static inline T* FInstance = nullptr;
};
