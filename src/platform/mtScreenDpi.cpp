/*
 * Gives the pixels per inch of each axis: a non-zero override wins, else the primary screen's
 * rounded logical DPI, or 96 without a GUI application or a screen. The horizontal value is kept
 * after its first measurement, the vertical one is read anew.
 */
#include "platform/mtScreenDpi.h"

#include <QGuiApplication>
#include <QScreen>
#include <atomic>

namespace {
std::atomic<int> gOverrideX { 0 };
std::atomic<int> gOverrideY { 0 };
// 0 means not measured yet; setting or clearing an override leaves this value as it is.
std::atomic<int> gMeasuredX { 0 };

int ScreenLogicalDpiY()
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (QScreen* s = app->primaryScreen())
            return qRound(s->logicalDotsPerInchY());
    }
    return 96;
}
int ScreenLogicalDpiX()
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (QScreen* s = app->primaryScreen())
            return qRound(s->logicalDotsPerInchX());
    }
    return 96;
}
}

int TmtScreenDpi::PixPerInchX()
{
    if (int o = gOverrideX.load())
        return o;
    int m = gMeasuredX.load();
    if (m == 0) {
        m = ScreenLogicalDpiX();
        gMeasuredX.store(m);
    }
    return m;
}

int TmtScreenDpi::PixPerInchY()
{
    if (int o = gOverrideY.load())
        return o;
    return ScreenLogicalDpiY();
}

void TmtScreenDpi::SetOverride(int xDpi, int yDpi)
{
    gOverrideX.store(xDpi);
    gOverrideY.store(yDpi);
}

void TmtScreenDpi::ClearOverride()
{
    gOverrideX.store(0);
    gOverrideY.store(0);
}
