// TfrmMMView: construction, the IMMView operations, change notifications and
// the mouse-idle timer.

#include "view/canvas/MMViewForm.h"

#include "common/MyUtilsGeo.h"
#include "common/MyUtilsLang.h"
#include "common/mtAppServicesU.h"
#include "controller/mtControllerU.h"
#include "kz/KzExceptionReportU.h"
#include "kz/KzHtmlUtils.h"
#include "kz/widgets/KzHintModuleU.h"
#include "model/map/TMindMap.h"
#include "model/topic/TmmTopic.h"
#include "painter/mmPainterU.h"
#include "platform/mtExceptions.h"
#include "view/base/mtViewHooksU.h"
#include "view/canvas/StNavigator.h"
#include "view/canvas/mtMapCanvas.h"
#include "view/tools/mmTopicSelectTool.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolTip>

namespace {

constexpr const char* MMViewFormUnitName = "src/view/canvas/MMViewForm";

// The change kinds after which the view redraws.
constexpr TUpdateStatusTypes RedrawKinds { ustTopicSelectionChanged, ustMouseOverTopicChanged,
    ustExternalDragOverTopicChanged, ustExternalDragOverPosChanged, ustMouseOverTopicImageChanged,
    ustDragOverTopicChanged, ustTopicSelectionRectChanged, ustGlyphVisualPropModified, ustGlyphInserted,
    ustDraggingTopic, ustPageSizeChanged, ustDocModified, ustGlyphRemoved, ustMouseOverTopicIconIdxChanged,
    ustSelectedTopicIconIdxChanged, ustAddingExtraLinkMouseOverChanged, ustAddingExtraLinkSourceTopicChanged,
    ustAddingExtraLinkFloatingPointChanged, ustSelectedExtraLinkChanged, ustDraggingExtraLinkChanged,
    ustMouseOverTopicAreaChanged, ustTopicTextResizing, ustEditTopicImgStatusChanged,
    ustTopicImgResizingRectChanged };

// The change kinds after which the canvas hint is worked out again.
constexpr TUpdateStatusTypes HintKinds { ustSelectedTopicIconIdxChanged, ustMouseOverTopicIconIdxChanged,
    ustMouseOverTopicAreaChanged, ustGlyphVisualPropModified };

// "Clear Filter" shows while the map's filter hides topics (a condition is set).
bool IsMapFiltered(const TMindMap* aMap) { return aMap && aMap->IsFiltered(); }

int ScreenWidth()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 1280;
}

} // namespace

TfrmMMView::TfrmMMView(QWidget* aParent, TMindMap* aMindMap, IAppMainForm* aAppMainForm)
    : TfrmBaseMMView(aParent, aMindMap, aAppMainForm)
    , FScrollBox(nullptr)
    , FBtnNav(nullptr)
    , FBtnPan(nullptr)
    , FBtnClearFilter(nullptr)
    , FTimerMouseIdleTime(new QTimer(this))
    , FTimerZoomRedraw(new QTimer(this))
{
    mtAssert(aMindMap != nullptr, MMViewFormUnitName, __LINE__);
    setObjectName(QStringLiteral("frmMMView"));
    FPainter = std::make_unique<TMMPainter>();

    FScrollBox = new TmtMapCanvas(this, this);
    FScrollBox->setObjectName(QStringLiteral("sbClient"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FScrollBox);
    FBuffer.OnFlush = [this](const QRect& aPageRect) {
        if (FUpdateLocks == 0 && !FDrawingForExternal)
            FScrollBox->viewport()->update(
                QRect(FScrollBox->PageToViewport(aPageRect.topLeft()), aPageRect.size()));
    };

    // The pan button: a 1 x 1 pixel focus target in the bottom-right corner.
    FBtnPan = new QWidget(this);
    FBtnPan->setObjectName(QStringLiteral("btnPan"));
    FBtnPan->setFocusPolicy(Qt::TabFocus);
    FBtnPan->resize(1, 1);

    // The pan pad: created hidden; it hides itself when the mouse leaves it.
    FBtnNav = new TStNavigator(this);
    FBtnNav->setObjectName(QStringLiteral("btnNav"));
    FBtnNav->hide();
    FBtnNav->SetSize(int(ScreenWidth() / 1280.0 * 60));
    const int step = int(ScreenWidth() / 1280.0 * 10);
    auto moveBar = [this](TmtScrollBarKind aBar, int aStep) {
        FScrollBox->SetScrollPosition(aBar, FScrollBox->ScrollPosition(aBar) + aStep);
    };
    FBtnNav->OnRight
        = [moveBar, step](TStNavigator*, int) { moveBar(TmtScrollBarKind::sbkHorizontal, -step); };
    FBtnNav->OnLeft = [moveBar, step](TStNavigator*, int) { moveBar(TmtScrollBarKind::sbkHorizontal, step); };
    FBtnNav->OnUp = [moveBar, step](TStNavigator*, int) { moveBar(TmtScrollBarKind::sbkVertical, -step); };
    FBtnNav->OnDown = [moveBar, step](TStNavigator*, int) { moveBar(TmtScrollBarKind::sbkVertical, step); };
    FBtnNav->OnTotal = [this](TStNavigator*, int) { CenterMapInScrollBox(); };
    FBtnNav->OnMouseLeave = [this] { FBtnNav->hide(); };

    FBtnClearFilter = new QPushButton(GetLangStr(QStringLiteral("s_MMView_ClearFilter")), this);
    FBtnClearFilter->setObjectName(QStringLiteral("btnClearFilter"));
    // A click leaves the keys with the map: the button, which hides at once,
    // takes no focus to hand on to the next control.
    FBtnClearFilter->setFocusPolicy(Qt::NoFocus);
    FBtnClearFilter->hide();
    connect(FBtnClearFilter, &QPushButton::clicked, this, [this] {
        try {
            if (ImtViewServices* view = AppServices().View)
                view->ClearActiveMapFilter();
            UpdateClearFilterButton();
            SetFocus();
        } catch (...) {
            KzReportCurrentException(QStringLiteral("TfrmMMView.ClearFilter"));
        }
    });

    FTimerMouseIdleTime->setInterval(MouseIdleIntervalMs);
    connect(FTimerMouseIdleTime, &QTimer::timeout, this, [this] {
        try {
            MouseIdleTick();
        } catch (...) {
            KzReportCurrentException(QStringLiteral("TfrmMMView.MouseIdleTime"));
        }
    });

    FTimerZoomRedraw->setSingleShot(true);
    FTimerZoomRedraw->setInterval(ZoomRedrawDelayMs);
    connect(FTimerZoomRedraw, &QTimer::timeout, this, [this] {
        try {
            FinishZoomPreview();
        } catch (...) {
            KzReportCurrentException(QStringLiteral("TfrmMMView.ZoomRedraw"));
        }
    });

    FCurrentTool = std::make_unique<TmmTopicSelectTool>();
    FCurrentTool->SetHost(this);

    // The painter first: it must see a change before the view draws for it.
    aMindMap->RegisterObserver(FPainter.get());
    aMindMap->RegisterObserver(this);
}

TfrmMMView::~TfrmMMView()
{
    FTimerMouseIdleTime->stop();
    FTimerZoomRedraw->stop();
    if (TMindMap* map = CurrMindMap()) {
        map->UnregisterObserver(this);
        map->UnregisterObserver(FPainter.get());
    }
    FCurrentTool.reset();
    FRetiredTools.clear();
    FBuffer.OnFlush = nullptr;
    FPainter.reset();
}

// ------------------------------------------------------------------ drawing

TRect TfrmMMView::ClipRect() const
{
    if (FDrawingForExternal)
        return TRect {}; // the whole page
    const QRect r = FScrollBox->VisiblePageRect(PageSizePx());
    if (r.isEmpty())
        return EmptyRect;
    return { r.left(), r.top(), r.right() + 1, r.bottom() + 1 };
}

bool TfrmMMView::FullDrawMindMap(
    const TUpdateStatusTypes& aStatus, bool aFlush, bool DrawMapOnly, bool UseWhiteBgColor)
{
    DropZoomPreview();
    const TRect clip = ClipRect();
    if (clip.Left == EmptyRect.Left && clip.Right == EmptyRect.Right)
        return true; // nothing of the page is in view
    FBuffer.SetPageSize(PageSizePx());
    TUpdateStatusTypes status = aStatus;
    FPainter->DrawMindMap(
        status, CurrMindMap(), FBuffer, FZoomRate, clip, aFlush, DrawMapOnly, UseWhiteBgColor);
    return true;
}

void TfrmMMView::ClearTempStatus(bool aClearBuffer)
{
    (void)aClearBuffer;
    FinishZoomPreview();
    FPainter->ClearTempStatus(FBuffer, true);
}

QImage TfrmMMView::GetMindMapBitmap()
{
    FinishZoomPreview();
    if (FBuffer.IsEmpty())
        return QImage();
    return FBuffer.Image().convertToFormat(QImage::Format_ARGB32);
}

TColor TfrmMMView::GetCanvasBgWinColor() const
{
    if (!FBuffer.IsEmpty() && FBuffer.Image().width() > 0 && FBuffer.Image().height() > 0)
        return QColorToWinColor(FBuffer.Image().pixelColor(0, 0));
    return Color32ToWinColor(CurrMindMap()->GetBgColor());
}

void TfrmMMView::SetDrawingForExternal(bool aOn)
{
    if (FDrawingForExternal == aOn)
        return;
    FinishZoomPreview();
    FDrawingForExternal = aOn;
    FBuffer.MarkStale();
    if (!aOn)
        FScrollBox->viewport()->update();
}

void TfrmMMView::DisableVindowUpdate(bool aOn)
{
    if (aOn) {
        if (FUpdateLocks++ == 0)
            FScrollBox->setUpdatesEnabled(false);
    } else if (FUpdateLocks > 0 && --FUpdateLocks == 0) {
        FScrollBox->setUpdatesEnabled(true);
        FScrollBox->viewport()->update();
    }
}

// ------------------------------------------------------------------ view base

void TfrmMMView::OnViewActivated()
{
    TfrmBaseMMView::OnViewActivated();
    // A filter set or cleared while another view was active.
    UpdateClearFilterButton();
    // The page may have grown or shrunk meanwhile (topics added in the
    // outline): the scroll range follows it, so that every topic can be
    // scrolled into view.
    if (FFirstShown) {
        LayoutPage(FZoomRate);
        PlaceCornerControls();
    }
    FullDrawMindMap({ ustDocModified }, true, false, false);
    EnsureLastSelectedTopicVisible(false);
    FScrollBox->viewport()->repaint();
}

void TfrmMMView::SetFocus()
{
    if (isVisible() && FScrollBox->isEnabled())
        FScrollBox->setFocus();
}

bool TfrmMMView::IsCanvasFocused() const
{
    return FScrollBox->hasFocus() || FScrollBox->viewport()->hasFocus();
}

bool TfrmMMView::OneOrMoreTopicsSelectedOnMindMapView() const
{
    return TmtApp::Instance().OneOrMoreTopicsSelectedOnMindMapView();
}

QString TfrmMMView::GetSelectedIconName()
{
    TmmIcon* icon = CurrMindMap()->GetRightClickedIcon();
    if (!icon || icon->UserIconGroupType() == igtLegacy)
        return QString();
    return icon->IconName();
}

TmmTopic* TfrmMMView::GetTopicWhichFoldingBtnIsClickedByRightBtn() const
{
    if (!FCurrentTool || FCurrentTool->RightBtnUpArea() != tapFoldBtn)
        return nullptr;
    return FCurrentTool->GetRightBtnUpTopic();
}

void TfrmMMView::PointSelectedTopicWithHint(const QString& aHint, int aDurationMs)
{
    const TRect r = GetSelectedTopicScreenRect();
    if (r.Left == EmptyRect.Left && r.Top == EmptyRect.Top)
        return;
    TKzHintModule::GetInst().ShowFlashingHint(
        QPoint((r.Left + r.Right) / 2, r.Bottom), aHint, QString(), 0, aDurationMs);
}

// ------------------------------------------------------------------ notifications

void TfrmMMView::OnMindMapViewStateChanged(
    TUpdateStatusTypes& aStatus, TmtGlyphList* relatedGlyphs, TmtDrawingDoc* aDoc)
{
    TfrmBaseMMView::OnMindMapViewStateChanged(aStatus, relatedGlyphs, aDoc);
    if (!TmtApp::Instance().IsMindMapViewActive() || aStatus.IsEmpty())
        return;
    // A copy: redrawing may start a nested notification that empties the
    // document's pending set.
    const TUpdateStatusTypes changes = aStatus;
    // A caption being typed goes into the map before it is saved, closed or
    // exported: an export shows what the save keeps.
    if (changes.Contains(ustBeforeTopicSelectionChanged) || changes.Contains(ustAboutToSave)
        || changes.Contains(ustAboutToClose) || changes.Contains(ustBeforeExport))
        EndEditTopicCaption(true);
    if (!changes.Contains(ustBeforeTopicSelectionChanged) && changes.ContainsAny(RedrawKinds)) {
        if (changes.Contains(ustPageSizeChanged)) {
            LayoutPage(FZoomRate);
            PlaceCornerControls();
        }
        // A topic that joined the selection (a new topic among them) is
        // scrolled into view before the picture is drawn, so the one redraw
        // is of the part that shows and the paint that follows only copies it.
        const bool selectionOrPage
            = changes.Contains(ustTopicSelectionChanged) || changes.Contains(ustPageSizeChanged);
        if (selectionOrPage && changes.Contains(ustTopicSelectionChangedAdded)
            && !CurrMindMap()->IsSelectionFromSelectAll())
            EnsureLastSelectedTopicVisible(true);
        FullDrawMindMap(changes, true, false, false);
        if (!FBuffer.IsEmpty())
            FBtnNav->setPalette(QPalette(WinColorToQColor(GetCanvasBgWinColor())));
        if (changes.Contains(ustMouseOverTopicChanged))
            FBringMouseOverTopicIntoView = true;
        if (selectionOrPage && !changes.Contains(ustTopicSelectionChangedAdded)) {
            if (changes.Contains(ustDraggingTopic)) {
                if (TmmTopic* t = FCurrentTool ? FCurrentTool->GetLeftBtnDownTopic() : nullptr) {
                    TRect r = t->GetRect(TmtHelperGeo::PixPerInchX(), TmtHelperGeo::PixPerInchX());
                    TmtHelperGeo::ZoomRect(r, FZoomRate);
                    const TmtDrawingDoc* doc = CurrMindMap();
                    r.Left += doc->GetDragXShift();
                    r.Right += doc->GetDragXShift();
                    r.Top += doc->GetDragYShift();
                    r.Bottom += doc->GetDragYShift();
                    EnsurePageRectVisible(r, true, true);
                }
            } else if (changes.Contains(ustAddingExtraLinkFloatingPointChanged)) {
                Ensure_AddingExtraLinkFloatingPoint_Visible();
            }
        }
        if (changes.ContainsAny(HintKinds))
            FHoverHintShown = false;
    }
    // The topic the buttons belong to may be gone (deleted, folded away).
    if (FBtnAddSubTopic && (FBtnAddSubTopic->isVisible() || FBtnAddSubTopicLeft->isVisible())
        && (changes.Contains(ustMouseNearTopicChanged) || changes.Contains(ustMouseOverTopicChanged)
            || changes.Contains(ustGlyphRemoved)))
        RefreshFloatingButtons();
    if (changes.Contains(ustAfterFilter)) {
        CenterTopicAndChildInView(CurrMindMap()->GetRootTopic());
        UpdateClearFilterButton();
    }
    FIdleWorkPending = true;
    FTimerMouseIdleTime->start();
}

void TfrmMMView::UpdateClearFilterButton()
{
    const bool filtered = IsMapFiltered(CurrMindMap());
    FBtnClearFilter->setVisible(filtered);
    if (filtered) {
        FBtnClearFilter->adjustSize();
        FBtnClearFilter->move((width() - FBtnClearFilter->width()) / 2, CanvasMargin);
        FBtnClearFilter->raise();
    }
}

// ------------------------------------------------------------------ mouse-idle timer

void TfrmMMView::MouseIdleTick()
{
    if (!FCurrentTool)
        return;
    const uint32_t elapsed = TmtDrawingTool::TickCount() - FCurrentTool->LastMouseMoveTickCnt();
    if (elapsed > 19 && FIdleWorkPending) {
        FIdleWorkPending = false;
        RefreshFloatingButtons();
    }
    if (elapsed > 699 && !FHoverHintShown) {
        FHoverHintShown = true;
        ShowHoverHint();
    }
    if (elapsed > 199 && FBringMouseOverTopicIntoView) {
        FBringMouseOverTopicIntoView = false;
        EnsureMouseOverTopicVisible();
    }
    // All done: the next mouse move or change starts the timer again.
    if (!FIdleWorkPending && FHoverHintShown && !FBringMouseOverTopicIntoView)
        FTimerMouseIdleTime->stop();
}

void TfrmMMView::ShowHoverHint()
{
    if (!FPaintBoxHint.isEmpty() && FScrollBox->viewport()->underMouse())
        QToolTip::showText(QCursor::pos(), TKzHtmlUtils::PlainToolTip(FPaintBoxHint), FScrollBox->viewport());
}

void TfrmMMView::CanvasLeave()
{
    FTimerMouseIdleTime->stop();
    // A leave with the pointer still over the canvas comes from a window
    // opened over it (the menu of a topic or of its buttons, which acts on the
    // topic near the mouse): the hover stays.
    if (const QWidget* vp = FScrollBox->viewport(); vp->rect().contains(vp->mapFromGlobal(QCursor::pos())))
        return;
    // The pointer went onto one of the floating buttons: they stay.
    for (const QWidget* b : { static_cast<QWidget*>(FBtnAddSubTopic),
             static_cast<QWidget*>(FBtnAddSubTopicLeft), static_cast<QWidget*>(FBtnDelTopic) })
        if (b && b->isVisible() && b->underMouse())
            return;
    // Outside the canvas nothing is hovered: no hover frame, no buttons, and
    // the pointer shape the hover chose goes.
    if (TMindMap* map = CurrMindMap();
        map && FCurrentTool && QGuiApplication::mouseButtons() == Qt::NoButton) {
        FCurrentTool->SetMouseOverGlyph(nullptr);
        TmtUpdateScope scope(map);
        map->SetMouseOverGlyph(nullptr);
        map->SetMouseNearTopic(nullptr);
    }
    if (FBtnAddSubTopic)
        UpdateFloatingButtons(TFloatingBtnsRefresh::HideAll);
    if (dynamic_cast<TmmTopicSelectTool*>(FCurrentTool.get()))
        SetCanvasCursor(QCursor(Qt::ArrowCursor));
}

// ------------------------------------------------------------------ show and resize

void TfrmMMView::showEvent(QShowEvent* aEvent)
{
    TfrmBaseMMView::showEvent(aEvent);
    if (FFirstShown)
        return;
    FFirstShown = true;
    LayoutPage(FZoomRate);
    // The scroll bars the new ranges call for are placed now (the view is
    // laid out again for its final size), so the centring below sees the
    // size the view keeps.
    QEvent layoutRequest(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(FScrollBox, &layoutRequest);
    // A map opens at the middle of its page, where its content is centred: on
    // an axis where the page is larger than the view, the view is scrolled so
    // that the page's centre is at the view's centre (a smaller page is
    // already placed in the middle).
    const QRect page = FScrollBox->PaintBoxRect();
    const int clientW = FScrollBox->ClientSize(TmtScrollBarKind::sbkHorizontal);
    const int clientH = FScrollBox->ClientSize(TmtScrollBarKind::sbkVertical);
    if (page.width() > clientW)
        FScrollBox->SetScrollPosition(
            TmtScrollBarKind::sbkHorizontal, page.left() + (page.width() - clientW + 1) / 2);
    if (page.height() > clientH)
        FScrollBox->SetScrollPosition(
            TmtScrollBarKind::sbkVertical, page.top() + (page.height() - clientH + 1) / 2);
    RememberViewPlace();
    PlaceCornerControls();
    FullDrawMindMap({ ustDocModified }, true, false, false);
}

void TfrmMMView::changeEvent(QEvent* aEvent)
{
    TfrmBaseMMView::changeEvent(aEvent);
    if (aEvent->type() == QEvent::LanguageChange) {
        FBtnClearFilter->setText(GetLangStr(QStringLiteral("s_MMView_ClearFilter")));
        if (FBtnClearFilter->isVisible())
            UpdateClearFilterButton(); // centred again at its new width
    }
}

void TfrmMMView::resizeEvent(QResizeEvent* aEvent)
{
    TfrmBaseMMView::resizeEvent(aEvent);
    if (FBtnClearFilter->isVisible())
        UpdateClearFilterButton();
    PlaceCornerControls();
}

void TfrmMMView::CanvasResized()
{
    if (!FFirstShown)
        return;
    FinishZoomPreview();
    // The page point that was in the middle of the view stays there (leaving
    // full screen, docking a sidebar): what the person looked at stays in view.
    const QSize oldClient = FLastClientSize;
    const QPoint oldMiddle = FLastScrollPos + QPoint(oldClient.width() / 2, oldClient.height() / 2)
        - FScrollBox->PaintBoxRect().topLeft();
    // A selected topic that was shown whole stays shown whole.
    bool selectedShown = false;
    if (const TmtGlyph* g = CurrMindMap()->GetLastSelectedGlyph(); g && oldClient.isValid()) {
        TRect r = g->GetRect(TmtHelperGeo::PixPerInchX(), TmtHelperGeo::PixPerInchX());
        TmtHelperGeo::ZoomRect(r, FZoomRate);
        const QPoint o = FScrollBox->PaintBoxRect().topLeft() - FLastScrollPos;
        selectedShown = r.Right > r.Left && r.Bottom > r.Top
            && QRect(QPoint(0, 0), oldClient)
                   .contains(QRect(r.Left + o.x(), r.Top + o.y(), r.Width(), r.Height()));
    }
    LayoutPage(FZoomRate);
    if (oldClient.isValid()) {
        const QRect page = FScrollBox->PaintBoxRect();
        const int clientW = FScrollBox->ClientSize(TmtScrollBarKind::sbkHorizontal);
        const int clientH = FScrollBox->ClientSize(TmtScrollBarKind::sbkVertical);
        if (page.width() > clientW)
            FScrollBox->SetScrollPosition(
                TmtScrollBarKind::sbkHorizontal, page.left() + oldMiddle.x() - clientW / 2);
        if (page.height() > clientH)
            FScrollBox->SetScrollPosition(
                TmtScrollBarKind::sbkVertical, page.top() + oldMiddle.y() - clientH / 2);
    }
    if (selectedShown && FCurrentTool)
        EnsureLastSelectedTopicVisible(false);
    RememberViewPlace();
    PlaceCornerControls();
}
