// Precompiled header of the tests of non-widget layers.
#pragma once

#include "BrcPchCore.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
