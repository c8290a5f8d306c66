#pragma once

// A map view hosted for widget tests: a plain top-level window holding one
// TfrmMMView over a built map, registered with the controller as the one tab
// of a minimal main window (MapViewHost.h, shared with the benchmarks).
//
// Maps come from BuildMap: a styled central topic with main topics split
// between the right and the left and their sub-topics, laid out once.

#include "BrcTest.h"
#include "MapViewHost.h"

#include "common/MyUtilsGeo.h"
#include "common/mtAppServicesU.h"
#include "controller/mtControllerU.h"
#include "model/commands/mtCommandU.h"
#include "model/glyphs/TmmParentLink.h"
#include "model/layout/mmLayoutManagerU.h"
#include "model/layout/mmStyleManagerU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "view/base/mtViewHooksU.h"
#include "view/canvas/MMViewForm.h"
#include "view/canvas/mtMapCanvas.h"

#include <QApplication>
#include <QBoxLayout>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

namespace ViewTest {

// A new styled sub-topic of aParent on aSide, after aParent's children of that side.
inline TmmTopic* AddChild(TMindMap& aMap, TmmTopic* aParent, TmmTopicSide aSide, const QString& aText)
{
    TmtUpdateScope scope(&aMap);
    auto* t = new TmmTopic(&aMap);
    t->SetLevel(aParent->GetLevel() + 1);
    auto* link = new TmmParentLink(&aMap);
    t->SetParentLink(link);
    link->SetSourceGlyph(t);
    link->SetTargetGlyph(aParent);
    link->SetmmParentLinkType(aParent->GetChildLinkType());
    t->SetShapeText(aText);
    aMap.GetStyleMgr()->InitPropertiesForNewTopic(&aMap, t, aParent->GetTopicTypeOfNextLevel(), false, false);
    t->CalcSize(true, true);
    t->SetSide(aSide);
    aParent->InsertSubTopicBefore(
        t, aSide == msRight ? aParent->GetFirstChildOfSide(msLeft, false) : nullptr);
    return t;
}

inline void ArrangeAll(TMindMap& aMap)
{
    if (TmmTopic* root = aMap.GetRootTopic())
        if (TmmLayoutMgr* mgr = root->GetChildLayoutMgr())
            mgr->ArrangeSubtopicLayout(msAllSide, root, true, true);
}

// A map with aMainRight main topics on the right and aMainLeft on the left,
// each with aSubs sub-topics ("R1", "R1.1", ..., "L1", ...).
inline std::unique_ptr<TMindMap> BuildMap(int aMainRight, int aMainLeft, int aSubs)
{
    auto map = std::make_unique<TMindMap>(true, true);
    {
        TmtUpdateScope scope(map.get());
        TmmAutoArrangeOff off(map.get());
        TmmTopic* root = map->AddRootTopic();
        for (int i = 1; i <= aMainRight + aMainLeft; ++i) {
            const bool right = i <= aMainRight;
            const QString name
                = right ? QStringLiteral("R%1").arg(i) : QStringLiteral("L%1").arg(i - aMainRight);
            TmmTopic* m = AddChild(*map, root, right ? msRight : msLeft, name);
            for (int s = 1; s <= aSubs; ++s)
                AddChild(*map, m, m->GetSide(), name + QStringLiteral(".%1").arg(s));
        }
        map->ClearSelection();
    }
    ArrangeAll(*map);
    map->CenterMapContent();
    {
        TmtUpdateScope scope(map.get());
        map->AutoResizePageLaterWhenYouCan();
    }
    return map;
}

// The topic whose caption is aText; nullptr when none.
// The views' service for as long as it lives, answering as when there is none
// (no action, no notice); a test overrides what it watches.
class TViewServicesStub : public ImtViewServices {
public:
    bool ExecuteAction(const QString&) override { return false; }
    QAction* FindAction(const QString&) override { return nullptr; }
    void UpdateActions() override { }
    void ViewZoomRateChanged(TfrmBaseMMView*) override { }
    void ClearActiveMapFilter() override { }
    void ToggleDocEditor(bool) override { }
    bool IsDocEditorFocused() override { return false; }

private:
    TmtServiceScope<ImtViewServices> FScope { &TmtAppServices::View, this };
};

inline TmmTopic* FindTopic(TMindMap& aMap, const QString& aText)
{
    for (TmtGlyph* g : *aMap.GetGlyphList())
        if (auto* t = dynamic_cast<TmmTopic*>(g); t && t->GetText().join(QLatin1Char('\n')) == aText)
            return t;
    return nullptr;
}

// The view factory of a host (tests subclass TfrmMMView to watch it).
template <class TView = TfrmMMView> struct TViewMaker {
    static TfrmMMView* Make(QWidget* aParent, TMindMap* aMap, IAppMainForm* aMain)
    {
        return new TView(aParent, aMap, aMain);
    }
};

// The host of the view tests (see MapViewHost.h), waiting until the window is
// exposed, with helpers to find and sample viewport pixels.
class THost : public MapViewHost::TMainForm {
public:
    template <class TView = TfrmMMView>
    static std::unique_ptr<THost> Create(std::unique_ptr<TMindMap> aMap, QSize aSize = QSize(800, 600))
    {
        auto host = std::unique_ptr<THost>(new THost(std::move(aMap)));
        host->Register();
        host->ShowView(aSize, &TViewMaker<TView>::Make);
        (void)QTest::qWaitForWindowExposed(host->Window);
        QApplication::processEvents();
        return host;
    }

    TmtMapCanvas* Canvas() const { return View->sbClient(); }
    QWidget* Viewport() const { return View->sbClient()->viewport(); }

    // The viewport pixel at the centre of aTopic.
    QPoint ViewportPointOf(const TmmTopic* aTopic) const
    {
        const TFloatPoint c = aTopic->GetCenterPoint();
        const float z = View->ZoomRate();
        return Canvas()->PageToViewport(
            QPoint(TmtHelperGeo::CanvasXToScreen(c.X, z), TmtHelperGeo::CanvasYToScreen(c.Y, z)));
    }
    // One pixel of the viewport as drawn now.
    QColor PixelAt(const QPoint& aViewportPos) const
    {
        return Viewport()->grab(QRect(aViewportPos, QSize(1, 1))).toImage().pixelColor(0, 0);
    }

private:
    explicit THost(std::unique_ptr<TMindMap> aMap)
        : TMainForm(std::move(aMap))
    {
    }
};

// The helpers most view tests share. A test file takes the ones it uses with
// "using ViewTest::T;" and the like.

// The topic whose caption is aText.
inline TmmTopic* T(THost& aHost, const char* aText)
{
    return FindTopic(*aHost.Map, QString::fromLatin1(aText));
}

// The caption of aTopic, its lines joined by line breaks.
inline QString Caption(const TmmTopic* aTopic) { return aTopic->GetText().join(QLatin1Char('\n')); }

// The number of steps Undo can take back.
inline qsizetype UndoCount(THost& aHost) { return aHost.Map->GetExecutedCommands()->Count(); }

// aTopic as the only selected glyph.
inline void Select(THost& aHost, TmmTopic* aTopic)
{
    TmtUpdateScope scope(aHost.Map.get());
    aHost.Map->SelectSingleGlyph(aTopic);
}

// A mouse move to aPos over the view with aButtons held.
inline void MoveHeld(THost& aHost, const QPoint& aPos, Qt::MouseButtons aButtons)
{
    QMouseEvent ev(
        QEvent::MouseMove, aPos, aHost.Viewport()->mapToGlobal(aPos), Qt::NoButton, aButtons, Qt::NoModifier);
    QApplication::sendEvent(aHost.Viewport(), &ev);
}

// A mouse move to aPos over the view with the left button held.
inline void MoveHeldLeft(THost& aHost, const QPoint& aPos) { MoveHeld(aHost, aPos, Qt::LeftButton); }

} // namespace ViewTest
