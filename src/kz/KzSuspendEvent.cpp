/*
 * Blocks an object's signals between construction and destruction, after checking that the named
 * event exists, and then puts back the earlier blocking state.
 */
#include "kz/KzSuspendEvent.h"

#include "kz/KzFastRttiUtilsU.h"

TKzSuspendEvent::TKzSuspendEvent(QObject* aObject, const QString& aEventName)
    : fObject(aObject)
    , fEvent(aEventName)
{
    if (!TKzFastRttiUtils::HasPublishedEvent(aObject, aEventName))
        throw EPropertyError(QStringLiteral("Event %1 does not exist").arg(aEventName));
    fWasBlocked = aObject->blockSignals(true);
}

TKzSuspendEvent::~TKzSuspendEvent()
{
    if (fObject)
        fObject->blockSignals(fWasBlocked);
}
