// TfrmMMView: the small floating buttons that add a sub-topic to, or delete,
// the topic under (or near) the mouse, placed just below that topic.
//
// The buttons are children of the canvas viewport, so they scroll with
// nothing: every refresh places them from the topic's frame at the current
// zoom and scroll position. A refresh comes after zoom, scrolling, caption
// editing, a change of the map (through the idle timer) and a use of the
// buttons; a drag from outside hides them.

#include "view/canvas/MMViewForm.h"

#include "common/MyUtilsGeo.h"
#include "controller/mtAppEditsU.h"
#include "kz/KzExceptionReportU.h"
#include "model/map/TMindMap.h"
#include "model/settings/AppSettingU.h"
#include "model/topic/TmmTopic.h"
#include "view/canvas/mtCaptionEditor.h"
#include "view/canvas/mtMapCanvas.h"

#include <QMenu>
#include <QToolButton>

namespace {

// The parent owns the button. With no focus policy, a click leaves the keyboard focus where it
// was, so an open caption editor is not closed by a loss of focus before the click handler runs.
// The custom context menu policy makes a right click emit the signal that popup connects to.
QToolButton* MakeButton(QWidget* aParent, const char* aName, const QString& aText)
{
    auto* b = new QToolButton(aParent);
    b->setObjectName(QString::fromLatin1(aName));
    b->setText(aText);
    b->setFocusPolicy(Qt::NoFocus);
    b->setContextMenuPolicy(Qt::CustomContextMenu);
    b->setAutoRaise(false);
    b->hide();
    return b;
}

void MoveIfDifferent(QToolButton* aButton, const QPoint& aPos)
{
    if (aButton->pos() != aPos)
        aButton->move(aPos);
}

} // namespace

void TfrmMMView::RefreshFloatingButtons() { UpdateFloatingButtons(TFloatingBtnsRefresh::Normal); }

// The first call creates the three buttons, in whatever mode it comes; they are made together, so
// testing FBtnAddSubTopic covers all three. The rest picks a topic, decides whether buttons show
// for it and places them afresh.
void TfrmMMView::UpdateFloatingButtons(TFloatingBtnsRefresh aMode)
{
    if (!FBtnAddSubTopic) {
        QWidget* vp = FScrollBox->viewport();
        FBtnAddSubTopic = MakeButton(vp, "btnAddSubTopic", QStringLiteral("+"));
        FBtnAddSubTopicLeft = MakeButton(vp, "btnAddSubTopicLeft", QStringLiteral("+"));
        FBtnDelTopic = MakeButton(vp, "btnDelTopic", QString(QChar(0x2212))); // minus sign
        // Both plus buttons share this handler and differ only in the side they pass. Exceptions
        // end here, as they must not leave a slot and pass through the Qt event loop.
        auto add = [this](TmmTopicSide aSide) {
            try {
                TMindMap* map = CurrMindMap();
                TmmTopic* t = map ? map->GetMouseNearTopic() : nullptr;
                // After a caption edit the buttons may stand at the last selected topic with no
                // topic near the mouse, so the click falls back to the same one.
                if (!t && map)
                    t = map->LastSelectedTopic();
                if (!t)
                    return;
                if (FCurrentTool)
                    FCurrentTool->ResetLeftBtnState(map);
                EndEditTopicCaption(true);
                // The root and floating topics never hand on a task state; below any other topic,
                // the new one is a task when its parent is.
                const bool asTask = !(t->IsRoot() || t->IsFloating()) && t->Task().IsTask();
                AppEdits().InsertSubTopicBaseOnMouseNearTopic(asTask, aSide, true, true);
                RefreshFloatingButtons();
            } catch (...) {
                KzReportCurrentException(QStringLiteral("TfrmMMView.btnAddSubTopic"));
            }
        };
        connect(FBtnAddSubTopic, &QToolButton::clicked, this, [add] { add(msRight); });
        connect(FBtnAddSubTopicLeft, &QToolButton::clicked, this, [add] { add(msLeft); });
        connect(FBtnDelTopic, &QToolButton::clicked, this, [this] {
            try {
                TMindMap* map = CurrMindMap();
                if (!map || !map->GetMouseNearTopic())
                    return;
                if (FCurrentTool)
                    FCurrentTool->ResetLeftBtnState(map);
                // Ended before the deletion: this stores the typed text and clears FEditingShape,
                // which could otherwise still point to the topic being removed.
                EndEditTopicCaption(true);
                AppEdits().DeleteMouseNearTopic();
                RefreshFloatingButtons();
            } catch (...) {
                KzReportCurrentException(QStringLiteral("TfrmMMView.btnDelTopic"));
            }
        });
        // The handler keeps the bare aMenu pointer until a later right click, so pass only strings
        // that live as long as the view, such as the literals below.
        auto popup = [this](QToolButton* aButton, const char* aMenu) {
            connect(
                aButton, &QWidget::customContextMenuRequested, this, [this, aButton, aMenu](const QPoint& p) {
                    // Filled from the command table when it opens.
                    ContextMenu(QString::fromLatin1(aMenu))->popup(aButton->mapToGlobal(p));
                });
        };
        popup(FBtnAddSubTopic, "pmFloatingBtns");
        popup(FBtnDelTopic, "pmFloatingBtns");
        popup(FBtnAddSubTopicLeft, "pmFloatingBtnsLeft");
    }
    auto hideAll = [this] {
        FBtnAddSubTopic->hide();
        FBtnAddSubTopicLeft->hide();
        FBtnDelTopic->hide();
    };
    TMindMap* map = CurrMindMap();
    if (aMode == TFloatingBtnsRefresh::HideAll || !map) {
        hideAll();
        return;
    }
    // A topic right under the mouse wins over one that is merely near it.
    TmmTopic* t = map->GetMouseOverTopic();
    if (!t)
        t = map->GetMouseNearTopic();
    bool show;
    if (!GetAppSetting().ShowSmallFloatingButtons) {
        // Turned off, none shows, also after a caption edit.
        show = false;
    } else if (aMode == TFloatingBtnsRefresh::AfterCaptionEdit) {
        // The caption may have been typed with the mouse far from any topic.
        if (!t)
            t = map->LastSelectedTopic();
        show = t != nullptr;
    } else {
        // An empty selection passes, several selected glyphs do not. A drag shift other than zero
        // means a drag is under way, when the frame is not where the topic is drawn.
        show = t && t->GetIsVisible() && map->GetSelectedGlyphs()->Count() <= 1 && !GetIsEditingText()
            && map->GetDragXShift() == 0 && map->GetDragYShift() == 0;
    }
    if (!show) {
        hideAll();
        return;
    }

    const int size = GetAppSetting().SmallFloatingButtonsSize();
    const int gap = ScaleControlSize(4);
    for (QToolButton* b : { FBtnAddSubTopic, FBtnAddSubTopicLeft, FBtnDelTopic })
        if (b->size() != QSize(size, size))
            b->setFixedSize(size, size);
    const int dpi = TmtHelperGeo::PixPerInchX();
    // The frame comes unzoomed, ZoomRect scales it in place, and only then can PageToViewport take
    // off the scroll position.
    TRect r = t->GetFrameRect(dpi, dpi);
    TmtHelperGeo::ZoomRect(r, FZoomRate);
    const QPoint topLeft = FScrollBox->PageToViewport(QPoint(r.Left, r.Top));
    const QPoint bottomRight = FScrollBox->PageToViewport(QPoint(r.Right, r.Bottom));
    const int top = bottomRight.y() + gap;
    // With a frame from x = 100 to 300 and size 20, rightAdd is 275 and leftAdd 105; a delete
    // button beside the right one starts at 255, so the two touch.
    const int rightAdd = bottomRight.x() - size - 5;
    const int leftAdd = topLeft.x() + 5;
    if (t->IsRoot() || t->IsFloating()) {
        MoveIfDifferent(FBtnAddSubTopicLeft, QPoint(leftAdd, top));
        MoveIfDifferent(FBtnAddSubTopic, QPoint(rightAdd, top));
        MoveIfDifferent(FBtnDelTopic, QPoint(rightAdd - size, top));
        FBtnAddSubTopicLeft->show();
        FBtnAddSubTopic->show();
        // The root gets no delete button, though it was placed above.
        FBtnDelTopic->setVisible(t->IsFloating());
    } else if (t->GetSide() == msRight) {
        MoveIfDifferent(FBtnAddSubTopic, QPoint(rightAdd, top));
        MoveIfDifferent(FBtnDelTopic, QPoint(rightAdd - size, top));
        FBtnAddSubTopic->show();
        FBtnDelTopic->show();
        FBtnAddSubTopicLeft->hide();
    } else if (t->GetSide() == msLeft) {
        // Mirrored: the plus button takes the left edge and the delete button follows on its
        // right, at 105 and 125 in the example above. FBtnAddSubTopic serves here too;
        // FBtnAddSubTopicLeft is kept for topics that show both.
        MoveIfDifferent(FBtnAddSubTopic, QPoint(leftAdd, top));
        MoveIfDifferent(FBtnDelTopic, QPoint(leftAdd + size, top));
        FBtnAddSubTopic->show();
        FBtnDelTopic->show();
        FBtnAddSubTopicLeft->hide();
    }
    // Topics of other sides keep the buttons as they were.
    for (QToolButton* b : { FBtnAddSubTopic, FBtnAddSubTopicLeft, FBtnDelTopic })
        if (b->isVisible())
            b->raise();
}
