/*
 * Defines the import flag and keeps the plug-in context and the library id list as statics created
 * on first use.
 */
#include "ImportExport/standin/ImporterSDK.h"

bool g_bImporting = false;

ZNXKestoApplication* ZNXKestoApplication::GetInstance()
{
    static ZNXKestoApplication context;
    return &context;
}

std::vector<std::uint32_t>& ZNXLibraryIDs()
{
    static std::vector<std::uint32_t> ids;
    return ids;
}

void ZNXCleanupLibraryIDs()
{
    ZNXLibraryIDs().clear();
}
