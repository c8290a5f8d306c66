// Precompiled header of the tests of widget layers.
#pragma once

#include "BrcPchWidgets.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
