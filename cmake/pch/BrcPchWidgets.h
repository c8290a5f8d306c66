// Precompiled header of the widget layers: the core set plus the widgets
// most of their code uses.
#pragma once

#include "BrcPchCore.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>
