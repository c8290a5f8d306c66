/*
 * Answers, without keeping any state, the questions a window's key dispatch asks: which part of
 * the window has the focus, who gets the key, and how a key event reads as a tab step or a
 * shortcut. The place that PlaceOf finds is the input of WayOf. ControlClaims alone sends an event
 * to a control; the other functions just read their arguments.
 */
#include "shell/chrome/mtKeyRouteU.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

bool Within(const QWidget* aFocus, const QWidget* aArea)
{
    return aArea && aFocus && (aFocus == aArea || aArea->isAncestorOf(aFocus));
}

} // namespace

TmtKeyPlace TmtKeyRoute::PlaceOf(const QWidget* aFocus, const QWidget* aWindow, const QWidget* aTabArea,
    const QWidget* aDocEditor, const QWidget* aFindBar)
{
    // The document editor and the find bar are tested before the tab area: they may lie inside
    // aTabArea, and a focus in them would then come out as TabArea.
    if (Within(aFocus, aDocEditor))
        return TmtKeyPlace::DocEditor;
    if (Within(aFocus, aFindBar))
        return TmtKeyPlace::FindBar;
    if ((aFocus && aFocus == aWindow) || Within(aFocus, aTabArea))
        return TmtKeyPlace::TabArea;
    return TmtKeyPlace::Elsewhere;
}

TmtKeyWay TmtKeyRoute::WayOf(bool aMapOpen, TmtKeyPlace aPlace)
{
    if (aPlace == TmtKeyPlace::TabArea)
        return TmtKeyWay::Menus;
    return aMapOpen ? TmtKeyWay::ControlOnly : TmtKeyWay::ControlThenMenus;
}

int TmtKeyRoute::TabStepOf(const QKeyEvent* aEvent)
{
    // The keypad modifier is dropped so that the exact comparisons below hold; Ctrl+Alt+Tab still
    // matches neither and gives 0.
    const Qt::KeyboardModifiers mods = aEvent->modifiers() & ~Qt::KeypadModifier;
    const int key = aEvent->key();
    if (key == Qt::Key_Tab && mods == Qt::ControlModifier)
        return 1;
    // Shift+Tab comes as Backtab.
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && mods == (Qt::ControlModifier | Qt::ShiftModifier))
        return -1;
    return 0;
}

bool TmtKeyRoute::IsModifierKey(int aKey)
{
    return aKey == 0 || aKey == Qt::Key_unknown || aKey == Qt::Key_Shift || aKey == Qt::Key_Control
        || aKey == Qt::Key_Alt || aKey == Qt::Key_Meta || aKey == Qt::Key_AltGr;
}

bool TmtKeyRoute::IsPlainKey(const QKeyEvent* aEvent)
{
    const int key = aEvent->key();
    return !(aEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        && !(key >= Qt::Key_F1 && key <= Qt::Key_F35);
}

QKeySequence TmtKeyRoute::SequenceOf(const QKeyEvent* aEvent)
{
    return QKeySequence(QKeyCombination(aEvent->modifiers() & ~Qt::KeypadModifier, Qt::Key(aEvent->key())));
}

bool TmtKeyRoute::ControlClaims(QWidget* aFocus, QKeyEvent* aOverride)
{
    if (!aFocus)
        return false;
    // A new event starts out accepted, so without this a control that ignores the question would
    // seem to claim the key.
    aOverride->ignore();
    // event() is protected in QWidget but public in QObject; the call is virtual and still reaches
    // the control's own handler.
    static_cast<QObject*>(aFocus)->event(aOverride);
    return aOverride->isAccepted();
}

bool TmtKeyRoute::ControlRefuses(const QWidget* aFocus, const QKeyEvent* aEvent)
{
    bool readOnly = false;
    if (const auto* edit = qobject_cast<const QTextEdit*>(aFocus))
        readOnly = edit->isReadOnly();
    else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(aFocus))
        readOnly = plain->isReadOnly();
    else if (const auto* line = qobject_cast<const QLineEdit*>(aFocus))
        readOnly = line->isReadOnly();
    if (!readOnly)
        return false;
    static const QKeySequence::StandardKey editing[] = { QKeySequence::Paste, QKeySequence::Cut,
        QKeySequence::Copy, QKeySequence::Undo, QKeySequence::Redo, QKeySequence::SelectAll,
        QKeySequence::Bold, QKeySequence::Italic, QKeySequence::Underline, QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfWord, QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine };
    for (const QKeySequence::StandardKey k : editing)
        if (aEvent->matches(k))
            return true;
    return false;
}
