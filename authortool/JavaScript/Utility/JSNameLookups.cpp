#include "JavaScript/Utility/JSNameLookups.h"

#include <string>

int getJSPropertyID(const JSPropertyExtraSpec* table, const CString& name)
{
    const std::string utf8 = name.ToUtf8();
    for (const JSPropertyExtraSpec* entry = table; entry && entry->name; ++entry)
        if (utf8 == entry->name)
            return entry->tinyid;
    return -1;
}

CString getJSPropertyName(const JSPropertyExtraSpec* table, int id)
{
    if (id < -128 || id > 127)
        return CString();
    for (const JSPropertyExtraSpec* entry = table; entry && entry->name; ++entry)
        if (entry->tinyid == id)
            return CString::FromUtf8(entry->name);
    return CString();
}

CString getJSFunctionName(const JSFunctionExtraSpec* table, ScriptNative native)
{
    for (const JSFunctionExtraSpec* entry = table; entry && entry->name; ++entry)
        if (entry->call == native)
            return CString::FromUtf8(entry->name);
    return CString();
}
