#pragma once
// TEMPORARY: stand-in for the identifier routine being built on another
// branch; removed when that branch is merged.
#include <QString>
#include <QUuid>

namespace pending {
inline QString GenShortGUID(bool) { return QUuid::createUuid().toString(QUuid::Id128).left(22); }
}
