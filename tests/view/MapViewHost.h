#pragma once

// A map hosted the way the application hosts it, for the view tests and the
// benchmarks: the tests' fake main window whose one tab is this host, a
// container holding the map and, when one is shown, a TfrmMMView in a plain
// top-level window.
// Registered with the controller (Register), so the controller sees the map
// as the active map and the mind-map view, if any, as the active view.
//
// The host owns the map and the window. It is destroyed in this order: the
// controller forgets it, the window goes (the view unregisters from the map),
// then the map is freed.
//
// No Qt Test here: the benchmarks include this header too.

#include "../support/BrcFakeMainForm.h"

#include "controller/mtControllerU.h"
#include "model/map/TMindMap.h"
#include "view/canvas/MMViewForm.h"

#include <QApplication>
#include <QBoxLayout>
#include <QSize>
#include <QWidget>
#include <memory>

namespace MapViewHost {

class TMainForm : public BrcTest::TFakeMainForm, public IMMViewCntr {
public:
    explicit TMainForm(std::unique_ptr<TMindMap> aMap)
        : Map(std::move(aMap))
    {
        AddTab(this);
    }
    ~TMainForm() override
    {
        TmtApp::Instance().SetServices(TmtAppServices {});
        delete Window; // the view unregisters from the map here
        Map.reset();
    }
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    std::unique_ptr<TMindMap> Map;
    QWidget* Window = nullptr;
    TfrmMMView* View = nullptr; // nullptr: the tab shows no mind-map view
    bool MindMapViewActive = true;

    // Makes this the application's main window.
    void Register()
    {
        TmtAppServices services;
        services.MainForm = this;
        TmtApp::Instance().SetServices(services);
    }

    // Puts aView (made over Map with Window as its parent) into a new
    // top-level window of aSize without margins and shows it.
    template <class TMake> void ShowView(QSize aSize, TMake&& aMakeView)
    {
        Window = new QWidget;
        Window->resize(aSize);
        auto* layout = new QVBoxLayout(Window);
        layout->setContentsMargins(0, 0, 0, 0);
        View = aMakeView(Window, Map.get(), static_cast<IAppMainForm*>(this));
        layout->addWidget(View);
        Window->show();
        QApplication::processEvents();
    }

    // IMMViewCntr.
    TMindMap* MindMapPtr() const override { return Map.get(); }
    IBaseMMView* ActiveViewPtr() const override { return View ? static_cast<IMMView*>(View) : nullptr; }
    IMMView* MindMapView() const override { return View; }
    void EnsureMindMapViewIsCreated() override { }
    IGanttView* GanttView() const override { return nullptr; }
    bool IsMindMapViewActive() const override { return View && MindMapViewActive; }
    bool IsSchedulerViewActive() const override { return false; }
    bool IsGanttViewActive() const override { return false; }
    bool IsCalendarViewActive() const override { return false; }
    bool SwitchToMindMapView() override { return View != nullptr; }
    bool SwitchToOutlineView() override { return false; }
    bool SwitchToGanttView() override { return false; }
    bool SwitchToCalendarView() override { return false; }
    void FocusActiveView() override
    {
        if (View)
            View->SetFocus();
    }
    void EnsureLastSelectedTopicVisibleInCurrentView() override
    {
        if (View)
            View->EnsureLastSelectedTopicVisible(false);
    }
    void ToggleInplaceSearchMode(bool) override { }
    void SearchMapFindNext() override { }
    void EnsureDocEditorTabsCreated() override { }
    void ShowDocEditor(bool) override { }
    IDocEditor* GetActiveDocEditor() override { return nullptr; }
    void CloseViews() override { }
};

} // namespace MapViewHost
