/*
 * Routes title and busy requests through PartsHooks, testing each pointer at the time of the call,
 * so replacing a hook inside a busy scope changes what the end of the scope calls.
 */
#include "model/mmPartsHooksU.h"

#include <QCoreApplication>

TmmPartsHooks PartsHooks;

QString PartsAppTitle()
{
    if (PartsHooks.AppTitle)
        return PartsHooks.AppTitle();
    return QCoreApplication::applicationName();
}

TmmBusyScope::TmmBusyScope()
{
    if (PartsHooks.SetBusy)
        PartsHooks.SetBusy(true);
}

TmmBusyScope::~TmmBusyScope()
{
    if (PartsHooks.SetBusy)
        PartsHooks.SetBusy(false);
}
