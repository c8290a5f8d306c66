/*
 * Holds the program's single service set, built on first call.
 */
#include "common/mtAppServicesU.h"

TmtAppServices& AppServices()
{
    static TmtAppServices services;
    return services;
}
