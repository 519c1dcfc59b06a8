/*
 * Keeps a block's script name as an owned, 0-terminated UTF-16 copy, freeing the name held before
 * it.
 */
#include "ASCompilerShared/AsTypes.h"

#include <algorithm>

void AsActionsContainerInfo::SetModuleName(const CString& name)
{
    const size_t length = static_cast<size_t>(name.GetLength());
    moduleName = std::make_unique<char16_t[]>(length + 1);
    std::copy(name.GetString(), name.GetString() + length, moduleName.get());
    moduleName[length] = 0;
}
