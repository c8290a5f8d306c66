/*
 * Translates Qt key events into the program's virtual-key codes and shift state. Navigation keys
 * come from a table, shifted digits are turned back into their digit, and the rest goes through
 * KzQtKeyToVirtualKey.
 */
#include "view/base/mtViewKeysU.h"

#include "kz/widgets/KzInputUtils.h"

#include <QKeyEvent>

uint16_t ViewVirtualKey(const QKeyEvent* aEvent)
{
    const int key = aEvent->key();
    switch (key) {
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    // Qt reports Shift+Tab as a key of its own; the Shift is still found in ViewKeyShiftState.
    case Qt::Key_Backtab:
        return VK_TAB;
    default:
        break;
    }
    if (aEvent->modifiers() & Qt::ShiftModifier) {
        // The shifted digit row of the US layout.
        static constexpr int Shifted[10] = { Qt::Key_ParenRight, Qt::Key_Exclam, Qt::Key_At,
            Qt::Key_NumberSign, Qt::Key_Dollar, Qt::Key_Percent, Qt::Key_AsciiCircum, Qt::Key_Ampersand,
            Qt::Key_Asterisk, Qt::Key_ParenLeft };
        for (int d = 0; d < 10; ++d)
            if (key == Shifted[d])
                return uint16_t('0' + d);
    }
    return uint16_t(KzQtKeyToVirtualKey(key));
}

TShiftState ViewKeyShiftState(const QKeyEvent* aEvent)
{
    return KzShiftStateFromModifiers(aEvent->modifiers());
}
