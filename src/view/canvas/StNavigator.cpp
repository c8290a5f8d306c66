/*
 * Turns presses on a small square pad into callbacks that its owner assigns. A press records the
 * button's tag, calls Raise at once and starts the timer, whose ticks call Raise with the recorded
 * tag until the release clears it. Every size change goes through SetSize, called directly or from
 * a resize, which ends by placing the buttons in DoLayout.
 */
#include "view/canvas/StNavigator.h"

#include "common/MyUtilsLang.h"
#include "kz/KzExceptionReportU.h"

#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

TStNavigator::TStNavigator(QWidget* aParent)
    : QFrame(aParent)
    , FRepeatTimer(new QTimer(this))
{
    static constexpr Qt::ArrowType Arrows[4] = { Qt::LeftArrow, Qt::RightArrow, Qt::UpArrow, Qt::DownArrow };
    static constexpr const char* Names[5] = { "NAV_LEFT", "NAV_RIGHT", "NAV_UP", "NAV_DOWN", "NAV_TOTAL" };
    for (int tag = 1; tag <= 5; ++tag) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(Names[tag - 1]));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        if (tag <= 4)
            b->setArrowType(Arrows[tag - 1]);
        else {
            b->setText(QStringLiteral("\u25CF"));
            b->setToolTip(GetLangStr(QStringLiteral("s_MMView_NavTotal")));
        }
        connect(b, &QToolButton::pressed, this, [this, tag] {
            FActiveButton = tag;
            Raise(tag);
            FRepeatTimer->start(); // repeats only while a button is held
        });
        connect(b, &QToolButton::released, this, [this] {
            FActiveButton = 0;
            FRepeatTimer->stop();
        });
        FButtons[size_t(tag - 1)] = b;
    }
    FRepeatTimer->setInterval(RepeatMs);
    connect(FRepeatTimer, &QTimer::timeout, this, [this] {
        // The tag is already 0 if a handler ran events and the release came before the press
        // started the timer; this tick then ends the repeat.
        if (FActiveButton != 0)
            Raise(FActiveButton);
        else
            FRepeatTimer->stop();
    });
    setFrameShape(QFrame::StyledPanel);
    // Comes last: the layout needs all five buttons and the final frame width.
    SetSize(40);
}

TStNavigator::~TStNavigator() = default;

void TStNavigator::Raise(int aTag)
{
    const TDirectChangeEvent* ev = nullptr;
    switch (aTag) {
    case 1:
        ev = &OnRight;
        break;
    case 2:
        ev = &OnLeft;
        break;
    case 3:
        ev = &OnUp;
        break;
    case 4:
        ev = &OnDown;
        break;
    case 5:
        ev = &OnTotal;
        break;
    default:
        return;
    }
    if (!*ev)
        return;
    // Raise runs inside Qt signal handlers, and an exception must not pass through Qt's event
    // dispatch.
    try {
        (*ev)(this, aTag);
    } catch (...) {
        KzReportCurrentException(QStringLiteral("TStNavigator"));
    }
}

void TStNavigator::SetSize(int aValue)
{
    if (aValue > 10)
        FSize = aValue;
    // resize() can call resizeEvent before it returns; the flag keeps that from entering SetSize
    // again.
    FApplyingSize = true;
    resize(FSize, FSize);
    FApplyingSize = false;
    DoLayout();
    update();
}

void TStNavigator::resizeEvent(QResizeEvent* aEvent)
{
    QFrame::resizeEvent(aEvent);
    // The longer side wins: 60 x 40 becomes 60 x 60.
    if (!FApplyingSize)
        SetSize(std::max(aEvent->size().width(), aEvent->size().height()));
}

void TStNavigator::DoLayout()
{
    const int a = frameWidth();
    // With size 40 and a frame of 1, b is 38 / 3 = 12 and c is 13, so the columns start at 1, 13
    // and 25; the remainder stays free at the right and bottom.
    const int b = (FSize - 2 * a) / 3;
    const int c = a + b;
    const QPoint places[5] = { { a, c }, { a + 2 * b, c }, { c, a }, { c, a + 2 * b }, { c, c } };
    for (int i = 0; i < 5; ++i)
        FButtons[size_t(i)]->setGeometry(QRect(places[i], QSize(b, b)));
}

void TStNavigator::enterEvent(QEnterEvent* aEvent)
{
    QFrame::enterEvent(aEvent);
    if (OnMouseEnter)
        OnMouseEnter();
}

void TStNavigator::leaveEvent(QEvent* aEvent)
{
    QFrame::leaveEvent(aEvent);
    if (OnMouseLeave)
        OnMouseLeave();
}
