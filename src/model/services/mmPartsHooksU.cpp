/*
 * Forwards the title request and the start and end of a busy scope to the registered parts
 * service, which is looked up anew each time.
 */
#include "model/services/mmPartsHooksU.h"

#include "common/mtAppServicesU.h"

#include <QCoreApplication>

QString PartsAppTitle()
{
    if (ImmPartsServices* parts = AppServices().Parts)
        return parts->AppTitle();
    return QCoreApplication::applicationName();
}

TmmBusyScope::TmmBusyScope()
{
    if (ImmPartsServices* parts = AppServices().Parts)
        parts->SetBusy(true);
}

TmmBusyScope::~TmmBusyScope()
{
    if (ImmPartsServices* parts = AppServices().Parts)
        parts->SetBusy(false);
}
