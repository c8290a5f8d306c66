/*
 * Unhooks a dragged relationship-line copy from its map on destruction and reports its changes to
 * the document.
 */
#include "model/map/mmMapCompanionsU.h"

#include "model/map/TMindMap.h"
#include "platform/mtExceptions.h"

namespace {
const char* const kMapCompanionsUnit = "src/model/mmMapCompanionsU";
} // namespace

TmmExtraLinkStandalone::~TmmExtraLinkStandalone()
{
    // The cast gives null without a document or in a plain drawing.
    if (auto* map = dynamic_cast<TMindMap*>(GetDoc()); map && !map->IsDestroying())
        map->ForgetDraggingCtrlPointExtraLink(this);
}

void TmmExtraLinkStandalone::Changed(bool)
{
    if (!GetEnableChangeNotify())
        return;
    mtAssert(GetDoc() != nullptr, kMapCompanionsUnit, __LINE__);
    GetDoc()->AddChangedType(ustDraggingExtraLinkChanged, true);
}
