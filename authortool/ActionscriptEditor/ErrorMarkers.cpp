#include "ActionscriptEditor/ErrorMarkers.h"

namespace kestoauth {

namespace {

ErrorMarkerKeeper* g_keeper = nullptr;

} // namespace

ErrorMarkerKeeper* ErrorMarkerKeeper::GetAppController()
{
    return g_keeper;
}

void ErrorMarkerKeeper::SetAppController(ErrorMarkerKeeper* keeper)
{
    g_keeper = keeper;
}

} // namespace kestoauth
