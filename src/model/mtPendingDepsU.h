/*
 * Small inline helpers for pixel conversion, rectangle tests, UTC time, paper sizes and short ids,
 * each standing alone without shared state.
 */
#pragma once
// TEMPORARY: stand-ins for routines that other branches are building; removed
// when those branches are merged.
#include "common/MyUtilsTypes.h"
#include "kz/KzTypes.h"
#include "platform/mtScreenDpi.h"
#include <QDateTime>
#include <QString>
#include <QUuid>
#include <cmath>
#include <cstdint>

namespace pending {
inline int32_t TruncPx(float v, int dpi) { return int32_t(std::trunc(float(double(v) * dpi))); }
inline void FloatRectToRect(const TFloatRect& r, TRect& out, int xDpi, int yDpi)
{
    // A zero resolution means the screen's own, settled for each axis separately. Values are cut
    // toward zero: 1.99 inches at 100 dpi gives 199.
    if (xDpi == 0)
        xDpi = TmtScreenDpi::PixPerInchX();
    if (yDpi == 0)
        yDpi = TmtScreenDpi::PixPerInchY();
    out = { TruncPx(r.Left, xDpi), TruncPx(r.Top, yDpi), TruncPx(r.Right, xDpi), TruncPx(r.Bottom, yDpi) };
}
inline bool PtInRect(const TFloatRect& R, const TFloatPoint& P)
{
    // Right and bottom edges are outside, so two adjoining rectangles never both claim a point.
    return R.Left <= P.X && P.X < R.Right && R.Top <= P.Y && P.Y < R.Bottom;
}
inline bool IntersectRectF(const TFloatRect& a, const TFloatRect& b)
{
    // Touching edges count as an intersection here.
    return std::max(a.Left, b.Left) <= std::min(a.Right, b.Right)
        && std::max(a.Top, b.Top) <= std::min(a.Bottom, b.Bottom);
}
// 25569 is the number of days from 1899-12-30 to 1970-01-01.
inline TDateTime NowUtc() { return QDateTime::currentMSecsSinceEpoch() / 86400000.0 + 25569.0; }
inline bool GetPaperSizeInInches(int code, float& w, float& h)
{
    if (code == 9) {
        w = float(2100 / 100.0 / 2.54);
        h = float(2970 / 100.0 / 2.54);
        return true;
    }
    if (code == 1) {
        w = float(2159 / 100.0 / 2.54);
        h = float(2794 / 100.0 / 2.54);
        return true;
    }
    return false;
}
inline QString GenShortGUID(bool) { return QUuid::createUuid().toString(QUuid::Id128).left(22); }
}
