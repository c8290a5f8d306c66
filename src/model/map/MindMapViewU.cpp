/*
 * Stores the name, grouping and hidden parts of a map view, and keeps the single default view that
 * the whole process shares. The pointer to that view changes only inside AccessInstance: Instance
 * creates the view on first use, and a static object releases it at program end.
 */
#include "model/map/MindMapViewU.h"

#include "common/MyUtilsLang.h"
#include "platform/mtExceptions.h"

#include <memory>

namespace {
TmmMapViewOriginal* gOriginalView = nullptr;

// Frees the default view at program end.
struct TOriginalViewRelease {
    ~TOriginalViewRelease() { TmmMapViewOriginal::ReleaseInstance(); }
} gOriginalViewRelease;
}

TmmRestructProp TmmMapView::GetGroupBy() const { return FGroupBy; }
QString TmmMapView::GetViewName() const { return FViewName; }

void TmmMapView::SetHiddenTopicProps(TmmTopicProps aValue)
{
    if (!(aValue == FHiddenTopicProps))
        FHiddenTopicProps = aValue;
}

void TmmMapView::SetViewName(const QString& aValue)
{
    if (aValue != FViewName)
        FViewName = aValue;
}

TmmMapViewOriginal* TmmMapViewOriginal::AccessInstance(int aRequest)
{
    switch (aRequest) {
    case 0:
        break;
    case 1:
        if (!gOriginalView)
            gOriginalView = new TmmMapViewOriginal();
        break;
    case 2:
        gOriginalView = nullptr;
        break;
    default:
        throw Exception(QStringLiteral("Illegal request %1 in AccessInstance").arg(aRequest));
    }
    return gOriginalView;
}

TmmMapViewOriginal* TmmMapViewOriginal::Instance() { return AccessInstance(1); }

// Deleting null does nothing, so this may run before the first Instance call or twice in a row.
// The destructor clears gOriginalView through request 2, so a later Instance call makes a new
// view.
void TmmMapViewOriginal::ReleaseInstance() { delete AccessInstance(0); }

TmmMapViewOriginal::~TmmMapViewOriginal()
{
    if (gOriginalView == this)
        AccessInstance(2);
}

TmmRestructProp TmmMapViewOriginal::GetGroupBy() const { return TmmRestructProp {}; }

QString TmmMapViewOriginal::GetViewName() const { return GetLangStr(QStringLiteral("OriginalMapViewName")); }
