/*
 * Translates Qt's keys and modifiers to virtual-key codes and shift-state bits, answers questions
 * about the current input state, and sends synthetic left clicks. The tests for single keys and
 * modifiers all rest on GetShiftState, which merges keyboard modifiers and mouse buttons into one
 * set of bits. The click functions share SendClicks, which hands the events straight to the widget
 * instead of going through the window system.
 */
#include "kz/widgets/KzInputUtils.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

int KzQtKeyToVirtualKey(int aQtKey)
{
    if ((aQtKey >= Qt::Key_0 && aQtKey <= Qt::Key_9) || (aQtKey >= Qt::Key_A && aQtKey <= Qt::Key_Z))
        return aQtKey; // the same codes
    // A key and its shifted sign share one code, as they are the same physical key on a US layout:
    // semicolon and colon both give 186.
    switch (aQtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
        return VK_TAB;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return 186;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return 189;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return 222;
    default:
        break;
    }
    // Qt numbers the function keys in a row, and so do the virtual-key codes: F5 gives 0x70 + 4 =
    // 0x74.
    if (aQtKey >= Qt::Key_F1 && aQtKey <= Qt::Key_F24)
        return 0x70 + (aQtKey - Qt::Key_F1);
    return 0;
}

// Other Qt modifiers are left out. Enter on the number pad, which carries KeypadModifier,
// therefore still has the state 0 that IsEnterKey asks for.
TShiftState KzShiftStateFromModifiers(Qt::KeyboardModifiers aModifiers)
{
    TShiftState s = 0;
    if (aModifiers & Qt::ShiftModifier)
        s |= ssShift;
    if (aModifiers & Qt::AltModifier)
        s |= ssAlt;
    if (aModifiers & Qt::ControlModifier)
        s |= ssCtrl;
    return s;
}

bool TKzInputUtils::IsEnterKey(int aKey, TShiftState aShift) { return aKey == VK_RETURN && aShift == 0; }

bool TKzInputUtils::IskeyPressed(int aVirtualKey)
{
    const TShiftState s = GetShiftState();
    switch (aVirtualKey) {
    case VK_SHIFT:
        return s & ssShift;
    case VK_CONTROL:
        return s & ssCtrl;
    case VK_MENU:
        return s & ssAlt;
    case VK_LBUTTON:
        return s & ssLeft;
    case VK_RBUTTON:
        return s & ssRight;
    case VK_MBUTTON:
        return s & ssMiddle;
    default:
        return false;
    }
}

bool TKzInputUtils::IsCtrlPressed() { return IskeyPressed(VK_CONTROL); }
bool TKzInputUtils::IsAltPressed() { return IskeyPressed(VK_MENU); }
bool TKzInputUtils::IsShiftPressed() { return IskeyPressed(VK_SHIFT); }

TShiftState TKzInputUtils::GetShiftState()
{
    // The modifiers are asked from the window system at this moment; the mouse buttons are those
    // Qt knows from the events it has handled.
    TShiftState s = KzShiftStateFromModifiers(QGuiApplication::queryKeyboardModifiers());
    const Qt::MouseButtons b = QGuiApplication::mouseButtons();
    if (b & Qt::LeftButton)
        s |= ssLeft;
    if (b & Qt::RightButton)
        s |= ssRight;
    if (b & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

bool TKzInputUtils::IsAnyModifierKeyDown() { return GetShiftState() & (ssShift | ssAlt | ssCtrl); }

bool TKzInputUtils::KeyStrokeEqualsShortcut(const QKeySequence& aShortcut, int aKey, TShiftState aShift)
{
    if (aShortcut.isEmpty())
        return false;
    // Only the first combination of a sequence is compared: "Ctrl+K, Ctrl+C" matches at Ctrl+K.
    // For Ctrl+S the key must be the code of S and the modifier bits exactly ssCtrl, so
    // Ctrl+Shift+S does not match.
    const QKeyCombination kc = aShortcut[0];
    return KzQtKeyToVirtualKey(kc.key()) == aKey
        && KzShiftStateFromModifiers(kc.keyboardModifiers()) == (aShift & (ssShift | ssAlt | ssCtrl));
}

TMouseButton TKzInputUtils::KeysToMouseButton(int aKeys)
{
    // The order of the tests decides when several buttons are down: 0x03 (left and right) gives
    // left, 0x12 (middle and right) gives right. The shift and control flags play no part.
    if (aKeys & MK_LBUTTON)
        return mbLeft;
    if (aKeys & MK_RBUTTON)
        return mbRight;
    if (aKeys & MK_MBUTTON)
        return mbMiddle;
    return mbLeft;
}

bool TKzInputUtils::IsPrimaryMouseButtonSwitched() { return false; }

namespace {

void SendClicks(const QPoint& aScreenPos, int aCount)
{
    // The widget is looked up once, so all the clicks go to the same one even if another window
    // comes up at that point. With no widget of the program there, nothing is sent.
    QPointer<QWidget> target = QApplication::widgetAt(aScreenPos);
    for (int i = 0; i < aCount && target; ++i) {
        // Worked out anew for each click, as the handler of the one before may have moved the
        // widget.
        const QPointF local = target->mapFromGlobal(QPointF(aScreenPos));
        QMouseEvent press(QEvent::MouseButtonPress, local, QPointF(aScreenPos), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        // sendEvent returns after the handlers have run, and a press may have destroyed the
        // widget; the QPointer is then null and the release has no receiver.
        if (!target)
            return;
        // The buttons still held are none here, since Qt reports the state after the release; the
        // press above already includes the left button.
        QMouseEvent release(QEvent::MouseButtonRelease, local, QPointF(aScreenPos), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }
}

} // namespace

void TKzInputUtils::SimulateMouseClick(const QPoint& aScreenPos)
{
    QCursor::setPos(aScreenPos);
    SendClicks(aScreenPos, 1);
}

void TKzInputUtils::SendLeftMouseClickMessage(const QPoint& aScreenPos) { SendClicks(aScreenPos, 1); }

void TKzInputUtils::SendDoubleClickMessage(const QPoint& aScreenPos) { SendClicks(aScreenPos, 2); }
