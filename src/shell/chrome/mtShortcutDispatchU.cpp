/*
 * Turns a key into action runs: Dispatch asks FindItem for one match under each top item and hands
 * it to aRun, or to RunPlain when no runner is given.
 */
#include "shell/chrome/mtShortcutDispatchU.h"

#include <QAction>
#include <QMenu>

QAction* TmtShortcutWalk::FindItem(QAction* aTop, const QKeySequence& aKey)
{
    if (!aTop || aKey.isEmpty())
        return nullptr;
    if (!aTop->isSeparator() && aTop->shortcuts().contains(aKey))
        return aTop;
    if (QMenu* menu = aTop->menu())
        for (QAction* item : menu->actions())
            if (QAction* found = FindItem(item, aKey))
                return found;
    return nullptr;
}

bool TmtShortcutWalk::Dispatch(
    const QList<QAction*>& aTops, const QKeySequence& aKey, const TRunner& aRun, bool* aMatched)
{
    bool ran = false;
    bool matched = false;
    for (QAction* top : aTops) {
        QAction* item = FindItem(top, aKey);
        if (!item)
            continue;
        // Set before the run, so a key whose action is disabled still counts as matched even if
        // nothing ran.
        matched = true;
        if (aRun ? aRun(item) : RunPlain(item))
            ran = true;
    }
    if (aMatched)
        *aMatched = matched;
    return ran;
}

bool TmtShortcutWalk::RunPlain(QAction* aAction)
{
    if (!aAction || !aAction->isEnabled())
        return false;
    aAction->trigger();
    return true;
}
