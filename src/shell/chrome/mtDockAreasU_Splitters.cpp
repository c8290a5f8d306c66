// TmtDockAreas: the splitters between the sides and the map tabs (their
// hint, and a middle click that collapses or opens a side).

#include "shell/chrome/mtDockAreasU.h"

#include "common/MyUtilsLang.h"
#include "kz/widgets/mtDockCaptionStrip.h"

#include <QDockWidget>
#include <QHelpEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QToolTip>
#include <algorithm>
#include <limits>

QString TmtDockAreas::SplitterHint()
{
    QString hint = GetLangStr(QStringLiteral("s_MainForm_VertSplitterHint"));
    if (hint.isEmpty())
        hint = QStringLiteral("Click middle button to hide/show sidebars\r\nOr drag to resize sidebars.\r\n"
                              "Or drag-and-drop a sidebar here.");
    return hint.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

Qt::DockWidgetArea TmtDockAreas::SplitterAt(const QPoint& aPos) const
{
    // The splitter of a side is the gap between its docked panels and the
    // map tabs, beside the tabs.
    const QWidget* central = FWindow->centralWidget();
    if (!central || !central->isVisible() || aPos.y() < central->geometry().top()
        || aPos.y() > central->geometry().bottom())
        return Qt::NoDockWidgetArea;
    const QRect tabs = central->geometry();
    for (Qt::DockWidgetArea area : { Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea }) {
        const QList<QDockWidget*> docks = DocksIn(area, true);
        if (docks.isEmpty())
            continue;
        const bool left = area == Qt::LeftDockWidgetArea;
        int edge = left ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
        for (const QDockWidget* d : docks)
            edge = left ? std::max(edge, d->geometry().right()) : std::min(edge, d->geometry().left());
        if (left ? aPos.x() > edge && aPos.x() < tabs.left() : aPos.x() < edge && aPos.x() > tabs.right())
            return area;
    }
    return Qt::NoDockWidgetArea;
}

bool TmtDockAreas::SplitterEvent(QWidget* aWidget, QEvent* aEvent)
{
    const bool hint = aEvent->type() == QEvent::ToolTip;
    if (!hint && static_cast<QMouseEvent*>(aEvent)->button() != Qt::MiddleButton)
        return false;
    // A side's splitter is the main window's own surface beside the tabs.
    if (aWidget == FWindow) {
        const QPoint pos = hint ? static_cast<QHelpEvent*>(aEvent)->pos()
                                : static_cast<QMouseEvent*>(aEvent)->position().toPoint();
        const Qt::DockWidgetArea area = SplitterAt(pos);
        if (area == Qt::NoDockWidgetArea)
            return false;
        if (hint)
            QToolTip::showText(static_cast<QHelpEvent*>(aEvent)->globalPos(), SplitterHint(), FWindow);
        else
            ToggleSide(area);
        return true;
    }
    // A collapsed side's splitter is its caption strip, which shows the hint
    // by itself.
    if (hint)
        return false;
    for (const QPointer<TmtDockCaptionStrip>& strip : FStrips)
        if (strip && strip->Area() != Qt::BottomDockWidgetArea
            && (aWidget == strip || strip->isAncestorOf(aWidget))) {
            ToggleSide(strip->Area());
            return true;
        }
    return false;
}
