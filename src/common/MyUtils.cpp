/*
 * Keeps the single TmtHelper in a function-local slot, filled on demand and emptied by
 * ReleaseMtHelper, after which earlier references dangle.
 */
#include "common/MyUtils.h"

#include <memory>

namespace {
std::unique_ptr<TmtHelper>& HelperSlot()
{
    static std::unique_ptr<TmtHelper> slot;
    return slot;
}
}

TmtHelper::TmtHelper() = default;
TmtHelper::~TmtHelper() = default;

TmtHelper& MtHelperInstance()
{
    auto& slot = HelperSlot();
    if (!slot)
        slot = std::make_unique<TmtHelper>();
    return *slot;
}

void ReleaseMtHelper() { HelperSlot().reset(); }
