#include "view/base/mtBalloonHintU.h"

#include "kz/widgets/KzHintModuleU.h"

#include <QTimer>
#include <QWidget>

namespace {
TmtBalloonPosition DefaultPos = bpLeftDown;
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
    auto* balloon = new TKzBalloonHint(nullptr);
    balloon->setAttribute(Qt::WA_DeleteOnClose);
    balloon->SetContent(QString(), aText, 0);
    balloon->ShowAt(aControl->mapToGlobal(anchor), aVisibleMs);
    // The bubble frees itself shortly after it hides.
    QTimer::singleShot(aVisibleMs + 100, balloon, [balloon] { balloon->close(); });
    return balloon;
}
