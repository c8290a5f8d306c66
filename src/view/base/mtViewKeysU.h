#pragma once

// Keys of the map views in the keyboard model of the program (virtual-key
// codes and shift-state bits, kz/KzKeysU.h): the navigation keys the views'
// key tables name, and the translation of a Qt key event into that model.

#include "kz/KzKeysU.h"

#include <cstdint>

class QKeyEvent;

enum : int {
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
};

// The virtual-key code of a key event (0 when it has none). Shift+Tab (Qt's
// Backtab) is Tab; the digits keep their code with Shift held (Qt reports the
// shifted symbol of the US layout, "$" for Shift+4); keypad keys are the keys
// they stand for.
uint16_t ViewVirtualKey(const QKeyEvent* aEvent);
// Shift, Alt and Ctrl of the event; the keypad flag is not part of the state.
TShiftState ViewKeyShiftState(const QKeyEvent* aEvent);
