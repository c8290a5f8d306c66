// TfrmMMView: painting the canvas, mouse and key dispatch to the current
// tool, and tool switching.

#include "view/canvas/MMViewForm.h"

#include "common/MyUtilsLang.h"
#include "common/MyUtilsText.h"
#include "common/mtAppServicesU.h"
#include "controller/mtAppIconsU.h"
#include "controller/mtControllerU.h"
#include "controller/mtShellIntfU.h"
#include "kz/KzHtmlUtils.h"
#include "model/map/TMindMap.h"
#include "model/services/mmAppUtilsU.h"
#include "model/topic/TmmTopic.h"
#include "model/types/mtColorU.h"
#include "painter/mmPainterU.h"
#include "platform/mtExceptions.h"
#include "view/base/mtViewHooksU.h"
#include "view/base/mtViewKeysU.h"
#include "view/canvas/mtCaptionEditor.h"
#include "view/canvas/mtMapCanvas.h"
#include "view/tools/mmEditingToolsU.h"
#include "view/tools/mmPanMMViewToolU.h"
#include "view/tools/mmTopicSelectTool.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

namespace {

constexpr const char* MMViewInputUnitName = "src/view/canvas/MMViewForm";

TShiftState ShiftOf(const QMouseEvent* aEvent)
{
    TShiftState s = 0;
    const Qt::KeyboardModifiers m = aEvent->modifiers();
    if (m & Qt::ShiftModifier)
        s |= ssShift;
    if (m & Qt::AltModifier)
        s |= ssAlt;
    if (m & Qt::ControlModifier)
        s |= ssCtrl;
    const Qt::MouseButtons b = aEvent->buttons();
    if (b & Qt::LeftButton)
        s |= ssLeft;
    if (b & Qt::RightButton)
        s |= ssRight;
    if (b & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

bool ButtonOf(const QMouseEvent* aEvent, TmtMouseButton& aButton)
{
    switch (aEvent->button()) {
    case Qt::LeftButton:
        aButton = tmbLeft;
        return true;
    case Qt::RightButton:
        aButton = tmbRight;
        return true;
    case Qt::MiddleButton:
        aButton = tmbMiddle;
        return true;
    default:
        return false;
    }
}

} // namespace

// ------------------------------------------------------------------ painting

void TfrmMMView::CanvasPaint(QPaintEvent* aEvent)
{
    QWidget* vp = FScrollBox->viewport();
    QPainter p(vp);
    const bool preview = !FZoomPreview.isNull() && !FDrawingForExternal;
    if (!FDrawingForExternal && !preview) {
        const QRect wanted = FScrollBox->VisiblePageRect(PageSizePx());
        if (!wanted.isEmpty()
            && (FBuffer.IsStale() || FBuffer.Viewport() != wanted || FBuffer.DrawnZoom() != FZoomRate))
            FullDrawMindMap({}, false, false, false);
    }
    QRegion around(aEvent->rect());
    if (preview) {
        // The picture of the last exact zoom, scaled from the page's origin to
        // the current zoom (page pixels grow with the zoom); what it does not
        // cover of the page shows the page's colour until the exact redraw.
        const QPoint pageOrigin = FScrollBox->PageToViewport(QPoint(0, 0));
        const QRect shown = QRect(pageOrigin, PageSizePx()).intersected(vp->rect());
        const qreal scale = qreal(FZoomRate) / qreal(FZoomPreviewZoom);
        const QRectF target(
            QPointF(pageOrigin) + QPointF(FZoomPreviewOrigin) * scale, QSizeF(FZoomPreview.size()) * scale);
        p.save();
        p.setClipRect(shown);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(shown, Color32ToQColor(CurrMindMap()->GetBgColor()));
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(target, FZoomPreview);
        p.restore();
        around -= shown;
    } else if (!FBuffer.IsEmpty() && !FDrawingForExternal) {
        const QRect target(FScrollBox->PageToViewport(FBuffer.Viewport().topLeft()), FBuffer.Image().size());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(target.topLeft(), FBuffer.Image());
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        around -= target;
    }
    for (const QRect& r : around)
        p.fillRect(r, palette().color(QPalette::Dark));
    if (FScrollBox->ShadowsVisible) {
        const QPoint scroll(FScrollBox->ScrollPosition(TmtScrollBarKind::sbkHorizontal),
            FScrollBox->ScrollPosition(TmtScrollBarKind::sbkVertical));
        p.fillRect(FScrollBox->RightShadow.translated(-scroll), Qt::black);
        p.fillRect(FScrollBox->BottomShadow.translated(-scroll), Qt::black);
    }
}

void TfrmMMView::CanvasScrolled()
{
    // A scroll of the user's shows the exact picture. A zoom moves the bars
    // itself and keeps its scaled one; a page layout or a bring-into-view
    // (screen updates locked) is followed by its own drawing, or the scaled
    // picture follows it until the steps pause.
    if (!FApplyingZoom && FUpdateLocks == 0)
        FinishZoomPreview();
    FScrollBox->viewport()->update();
    // A scroll while the view keeps its size is where the person now looks.
    if (FLastClientSize.isValid()
        && FLastClientSize
            == QSize(FScrollBox->ClientSize(TmtScrollBarKind::sbkHorizontal),
                FScrollBox->ClientSize(TmtScrollBarKind::sbkVertical)))
        RememberViewPlace();
    // The buttons are children of the viewport: they follow their topic.
    if (FBtnAddSubTopic && (FBtnAddSubTopic->isVisible() || FBtnAddSubTopicLeft->isVisible()))
        RefreshFloatingButtons();
}

// ------------------------------------------------------------------ mouse and keys

void TfrmMMView::TakeNextTool(std::unique_ptr<TmtDrawingTool> aNext)
{
    if (aNext)
        SwitchTool(std::move(aNext), true);
}

void TfrmMMView::CanvasMouseDown(QMouseEvent* aEvent)
{
    TmtMouseButton button;
    if (!ButtonOf(aEvent, button) || !FCurrentTool)
        return;
    // Tools hit-test and draw their feedback on the exact picture.
    FinishZoomPreview();
    const QPoint pt = FScrollBox->ViewportToPage(aEvent->position().toPoint());
    TakeNextTool(FCurrentTool->HandleMouseDown(
        CurrMindMap(), FZoomRate, FScrollBox->viewport(), button, ShiftOf(aEvent), pt.x(), pt.y()));
    if (button == tmbLeft)
        IndicatorClick();
}

void TfrmMMView::IndicatorClick()
{
    TMindMap* map = CurrMindMap();
    if (!map || map->GetSelectedTopicCount() == 0)
        return;
    TmtApp& app = TmtApp::Instance();
    IAppMainForm* main = app.Services().MainForm;
    switch (map->GetMouseDownArea()) {
    case tapNotesIcon:
        if (main)
            main->ShowNotesPanel(true, false);
        break;
    case tapLinksIcon:
        if (main)
            main->ShowHyperlinksPanel();
        break;
    case tapAttachIcon:
        if (main)
            main->ShowAttachPanel();
        break;
    case tapCountInfo:
        if (IMMViewCntr* cntr = app.ActiveViewCntr())
            cntr->ShowDocEditor(true);
        break;
    default:
        break;
    }
}

void TfrmMMView::UpdatePaintBoxHint()
{
    TMindMap* map = CurrMindMap();
    TmmTopic* t = FCurrentTool ? FCurrentTool->MouseOverTopic() : nullptr;
    if (!map)
        return;
    const TmmTopicArea area = map->GetMouseOverTopicArea();
    if (area == tapNone)
        return; // the hint stays as it is
    QString hint;
    if (t) {
        switch (area) {
        case tapImage:
            hint = GetLangStr(QStringLiteral("hintMouseOverImg"));
            break;
        case tapIcons:
            if (TmmIcon* icon = t->GetIconAtCurrMousePos(); icon && !icon->IconName().isEmpty())
                hint = icon->IconName();
            else
                hint = GetLangStr(QStringLiteral("hintMouseOverIcon"));
            break;
        case tapNotesIcon:
            if (t->HasExtraNotes())
                hint = TmtHelperText::MyWrapText(
                    t->GetExtraNotesText(), QStringLiteral("\n"), QStringLiteral(" \t-"), 80);
            break;
        case tapLinksIcon:
            if (t->HasHyperlinkList())
                hint = GetLangStr(QStringLiteral("sHyperlinkHint"));
            break;
        case tapAttachIcon:
            if (t->Attachments().HasAttachList())
                hint = GetLangStr(QStringLiteral("sAttachHint"));
            break;
        case tapCountInfo:
            hint = TmmAppUtils::GetTopicCountInfoHint(t);
            break;
        default:
            break; // the caption of a topic that is no task, and every other part
        }
    }
    FPaintBoxHint = hint;
}

void TfrmMMView::IconClick()
{
    TmmTopic* t = FCurrentTool ? FCurrentTool->GetLeftBtnUpTopic() : nullptr;
    if (!t || FCurrentTool->LeftBtnUpArea() != tapIcons)
        return;
    // Only a click steps the icon: a drag (a picture border, a move) that
    // happens to end over an icon changes nothing more.
    TMindMap* map = CurrMindMap();
    if (FCurrentTool->GetLeftBtnDownTopic() != t || !map || map->GetMouseDownArea() != tapIcons)
        return;
    TmmIcon* icon = t->GetIconAtCurrMousePos();
    if (!icon || icon->UserIconGroupType() == igtLegacy || icon->UserIconGroupType() == igtMisc1)
        return;
    if (!AppIcons().CirculateToNextIcon(t, icon))
        return;
    // The hint names the icon now under the mouse.
    UpdatePaintBoxHint();
    if (!FPaintBoxHint.isEmpty())
        QToolTip::showText(QCursor::pos(), TKzHtmlUtils::PlainToolTip(FPaintBoxHint), FScrollBox->viewport());
}

void TfrmMMView::CanvasMouseMove(QMouseEvent* aEvent)
{
    if (FMouseMoveDetached || !FCurrentTool)
        return;
    if (aEvent->buttons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton))
        FinishZoomPreview();
    const QPoint pt = FScrollBox->ViewportToPage(aEvent->position().toPoint());
    TakeNextTool(FCurrentTool->HandleMouseMove(
        CurrMindMap(), FZoomRate, FScrollBox->viewport(), ShiftOf(aEvent), pt.x(), pt.y()));
    if (!(aEvent->buttons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)))
        UpdatePaintBoxHint();
    if (!FTimerMouseIdleTime->isActive())
        FTimerMouseIdleTime->start();
}

void TfrmMMView::CanvasMouseUp(QMouseEvent* aEvent)
{
    TmtMouseButton button;
    if (!ButtonOf(aEvent, button) || !FCurrentTool)
        return;
    if (FIgnoreNextMouseUp) {
        FIgnoreNextMouseUp = false;
        return;
    }
    FinishZoomPreview();
    const QPoint pt = FScrollBox->ViewportToPage(aEvent->position().toPoint());
    const bool wasPan = dynamic_cast<TmmPanMMViewTool*>(FCurrentTool.get()) != nullptr;
    TakeNextTool(FCurrentTool->HandleMouseUp(
        CurrMindMap(), FZoomRate, FScrollBox->viewport(), button, ShiftOf(aEvent), pt.x(), pt.y()));
    if (wasPan)
        return;
    if (button == tmbLeft)
        IconClick();
    else if (button == tmbRight)
        OpenContextMenu(aEvent->globalPosition().toPoint());
}

void TfrmMMView::CanvasDblClick(QMouseEvent* aEvent)
{
    if (aEvent->button() != Qt::LeftButton || !FCurrentTool)
        return;
    // The release that ends a double click is not a click of its own.
    FIgnoreNextMouseUp = true;
    FinishZoomPreview();
    TakeNextTool(FCurrentTool->HandleDblClick(CurrMindMap(), FZoomRate, FScrollBox->viewport()));
}

bool TfrmMMView::CanvasKeyDown(QKeyEvent* aEvent)
{
    // A key that reaches the canvas while the caption editor is open (the
    // focus was elsewhere) is the editor's.
    if (GetIsEditingText()) {
        // (A key the editor passed up to its parent is not sent back.)
        if (QApplication::focusWidget() != FCaptionEditor)
            QApplication::sendEvent(FCaptionEditor, aEvent);
        return true;
    }
    return HandleKeyEvent(aEvent);
}

bool TfrmMMView::HandleKeyEvent(QKeyEvent* aEvent)
{
    uint16_t key = ViewVirtualKey(aEvent);
    if (key == 0 && (aEvent->modifiers() & Qt::KeypadModifier) && aEvent->text().size() == 1) {
        // The keypad's operator keys: multiply, add, subtract, decimal point, divide.
        const int op = QStringLiteral("*+-./").indexOf(aEvent->text());
        static constexpr uint16_t Codes[] = { 106, 107, 109, 110, 111 };
        if (op >= 0)
            key = Codes[op];
    }
    // The event's text gives the character typed to start a caption edit.
    FKeyText = aEvent->text();
    bool handled = false;
    try {
        handled = HandleKeyDown(FScrollBox, key, ViewKeyShiftState(aEvent));
    } catch (...) {
        FKeyText.clear();
        throw;
    }
    FKeyText.clear();
    return handled;
}

void TfrmMMView::CanvasKeyUp(QKeyEvent* aEvent)
{
    if (!FCurrentTool)
        return;
    uint16_t key = ViewVirtualKey(aEvent);
    TakeNextTool(
        FCurrentTool->HandleKeyUp(CurrMindMap(), FZoomRate, FScrollBox, key, ViewKeyShiftState(aEvent)));
}

// HandleKeyDown and caption editing: MMViewEdit.cpp.

void TfrmMMView::ToggleDocEditor(bool aFocusMap)
{
    if (ImtViewServices* view = AppServices().View)
        view->ToggleDocEditor(aFocusMap);
}

void TfrmMMView::SetCanvasCursor(const QCursor& aCursor) { FScrollBox->viewport()->setCursor(aCursor); }

TPoint TfrmMMView::CanvasCursorPos() const
{
    const QPoint p = FScrollBox->ViewportToPage(FScrollBox->viewport()->mapFromGlobal(QCursor::pos()));
    return { p.x(), p.y() };
}

// ------------------------------------------------------------------ tools

void TfrmMMView::SwitchTool(std::unique_ptr<TmtDrawingTool> aNewTool, bool AssignPreviousToolStatus)
{
    if (aNewTool && aNewTool.get() == FCurrentTool.get()) {
        // The caller handed over the tool the view owns already: keep the one owner.
        (void)aNewTool.release();
        mtAssert(false, MMViewInputUnitName, __LINE__);
    }
    mtAssert(aNewTool != nullptr, MMViewInputUnitName, __LINE__);
    if (FCurrentTool) {
        if (AssignPreviousToolStatus)
            aNewTool->AssignData(FCurrentTool.get());
        FCurrentTool->SetHost(nullptr);
        // The tool may be the one whose callback asked for the switch: it is
        // freed on the next turn of the event loop, not under its own feet.
        FRetiredTools.push_back(std::move(FCurrentTool));
        QTimer::singleShot(0, this, [this] { FRetiredTools.clear(); });
    }
    aNewTool->SetHost(this);
    FCurrentTool = std::move(aNewTool);
}

TmtViewToolKind TfrmMMView::CurrentToolKind() const
{
    TmtDrawingTool* t = FCurrentTool.get();
    if (dynamic_cast<TmmTopicSelectTool*>(t))
        return vtkSelect;
    if (dynamic_cast<TmmInsertFloatTopicTool*>(t))
        return vtkInsertFloatTopic;
    if (dynamic_cast<TmmInsertFloatText*>(t))
        return vtkInsertFloatText;
    if (dynamic_cast<TmmAddExtraLinkTool*>(t))
        return vtkAddExtraLink;
    if (dynamic_cast<TmmTopicImgEditTool*>(t))
        return vtkTopicImgEdit;
    return vtkOther;
}

void TfrmMMView::SwitchTool(TmtViewToolKind aKind, TmmExtraLinkType aLinkType, bool AssignPreviousToolStatus)
{
    std::unique_ptr<TmtDrawingTool> tool;
    switch (aKind) {
    case vtkSelect:
        tool = std::make_unique<TmmTopicSelectTool>();
        break;
    case vtkInsertFloatTopic:
        tool = std::make_unique<TmmInsertFloatTopicTool>();
        break;
    case vtkInsertFloatText:
        tool = std::make_unique<TmmInsertFloatText>();
        break;
    case vtkAddExtraLink:
        tool = std::make_unique<TmmAddExtraLinkTool>(aLinkType);
        break;
    case vtkTopicImgEdit:
        tool = std::make_unique<TmmTopicImgEditTool>();
        break;
    case vtkOther:
        tool = std::make_unique<TmmPanMMViewTool>(false);
        break;
    }
    SwitchTool(std::move(tool), AssignPreviousToolStatus);
}

void TfrmMMView::ResetCurrentToolLeftBtnUpTimes()
{
    if (FCurrentTool)
        FCurrentTool->SetLeftBtnUpTimes(0);
}

bool TfrmMMView::MoveUpSelectedTopic()
{
    TmmTopicSelectTool tool;
    tool.SetHost(this);
    uint16_t key = VK_UP;
    return tool.HandleAltUp(CurrMindMap(), key, ssAlt);
}

bool TfrmMMView::MoveDownSelectedTopic()
{
    TmmTopicSelectTool tool;
    tool.SetHost(this);
    uint16_t key = VK_DOWN;
    return tool.HandleAltDown(CurrMindMap(), key, ssAlt);
}
