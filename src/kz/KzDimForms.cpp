// The form overlay of KzUtils: semi-transparent windows that dim every visible
// top-level window while a modal task runs.

#include "kz/KzUtils.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <memory>
#include <vector>

namespace {

class TDimOverlay : public QRasterWindow {
public:
    explicit TDimOverlay(QWindow* aOwner)
    {
        setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        setTransientParent(aOwner); // owned window: stays above its owner
        setOpacity(140.0 / 255.0);
        setGeometry(aOwner->geometry());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(QRect(QPoint(0, 0), size()), Qt::black);
    }
};

// Null while no overlay is shown. An owner destroyed while dimmed clears its
// overlay's transient parent, so nothing dangles.
std::unique_ptr<std::vector<std::unique_ptr<TDimOverlay>>> gOverlays;

} // namespace

void DimAllForms()
{
    if (gOverlays)
        return;
    gOverlays = std::make_unique<std::vector<std::unique_ptr<TDimOverlay>>>();
    const QWindowList windows = QGuiApplication::topLevelWindows(); // snapshot
    for (QWindow* w : windows) {
        if (!w->isVisible() || dynamic_cast<TDimOverlay*>(w))
            continue;
        auto overlay = std::make_unique<TDimOverlay>(w);
        overlay->show();
        gOverlays->push_back(std::move(overlay));
    }
}

void UndimAllForms() { gOverlays.reset(); }

int DimmedFormCount() { return gOverlays ? int(gOverlays->size()) : 0; }
