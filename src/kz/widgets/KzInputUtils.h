#pragma once

// Keyboard and mouse state. Key codes are virtual-key codes (kz/KzKeysU.h);
// KzQtKeyToVirtualKey translates Qt's key codes at the edge.

#include "kz/KzKeysU.h"

#include <QKeySequence>
#include <QPoint>

enum TMouseButton : int { mbLeft, mbRight, mbMiddle };

// Mouse-message key flags.
enum : int { MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08, MK_MBUTTON = 0x10 };

// The virtual-key code of a Qt key (0 when it has none).
int KzQtKeyToVirtualKey(int aQtKey);
// The shift state of Qt modifiers.
TShiftState KzShiftStateFromModifiers(Qt::KeyboardModifiers aModifiers);

class TKzInputUtils {
public:
    TKzInputUtils() = delete;

    // Return without any modifier or button.
    static bool IsEnterKey(int aKey, TShiftState aShift);
    // The current state of a key. The window system reports the modifier keys and
    // mouse buttons only; every other key answers false.
    static bool IskeyPressed(int aVirtualKey);
    static bool IsCtrlPressed();
    static bool IsAltPressed();
    static bool IsShiftPressed();
    // Modifier keys and mouse buttons held now.
    static TShiftState GetShiftState();
    static bool IsAnyModifierKeyDown();
    // aShortcut's key and modifiers equal aKey (a virtual-key code) and aShift
    // (its modifier bits; mouse bits are ignored).
    static bool KeyStrokeEqualsShortcut(const QKeySequence& aShortcut, int aKey, TShiftState aShift);
    // Left for MK_LBUTTON, else right for MK_RBUTTON, else middle for MK_MBUTTON, else left.
    static TMouseButton KeysToMouseButton(int aKeys);
    // The window system gives no swapped-button setting here: always false.
    static bool IsPrimaryMouseButtonSwitched();
    // Moves the cursor to aScreenPos and clicks the left button on the widget there.
    static void SimulateMouseClick(const QPoint& aScreenPos);
    // A press and release of the primary button on the widget at aScreenPos; the
    // cursor does not move.
    static void SendLeftMouseClickMessage(const QPoint& aScreenPos);
    // Two press-release pairs in a row at aScreenPos.
    static void SendDoubleClickMessage(const QPoint& aScreenPos);
};
