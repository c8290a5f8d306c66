#include "view/base/mtBalloonHintU.h"

#include "kz/widgets/KzHintModuleU.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

TmtBalloonPosition DefaultPos = bpLeftDown;

// A click on the bubble cancels it.
class TCloseOnClick : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override
    {
        if (aEvent->type() == QEvent::MouseButtonPress)
            if (auto* w = qobject_cast<QWidget*>(aWatched))
                w->window()->close();
        return false;
    }
};

} // namespace

TmtBalloonPosition TmtBalloonHints::DefaultPosition() { return DefaultPos; }

void TmtBalloonHints::SetDefaultPosition(TmtBalloonPosition aValue) { DefaultPos = aValue; }

TKzBalloonHint* TmtBalloonHints::Show(
    QWidget* aControl, const QString& aText, TmtBalloonPosition aPosition, int aVisibleMs)
{
    if (!aControl)
        return nullptr;
    const TmtBalloonPosition pos = aPosition == bpAuto ? DefaultPos : aPosition;
    const bool up = pos == bpLeftUp || pos == bpRightUp;
    const QPoint anchor(aControl->width() / 2, up ? 0 : aControl->height());
    // Owned by the control's window, so it never outlives it, even when the
    // program ends before the bubble's time is up.
    auto* balloon = new TKzBalloonHint(aControl->window());
    balloon->setAttribute(Qt::WA_DeleteOnClose);
    balloon->SetContent(QString(), aText, 0);
    auto* closer = new TCloseOnClick(balloon);
    balloon->installEventFilter(closer);
    for (QWidget* child : balloon->findChildren<QWidget*>())
        child->installEventFilter(closer);
    balloon->ShowAt(aControl->mapToGlobal(anchor), aVisibleMs);
    // The bubble frees itself shortly after it hides.
    QTimer::singleShot(aVisibleMs + 100, balloon, [balloon] { balloon->close(); });
    return balloon;
}
