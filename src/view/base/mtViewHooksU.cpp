/*
 * Hands out the one shared TmtViewHooks, built on first use.
 */
#include "view/base/mtViewHooksU.h"

TmtViewHooks& TmtViewHooks::Get()
{
    static TmtViewHooks hooks;
    return hooks;
}
