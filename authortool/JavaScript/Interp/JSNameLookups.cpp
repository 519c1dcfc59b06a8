/*
 * Walks a table from its first entry to the nameless one at the end, so a null table finds nothing
 * and the first of several matches wins.
 */
#include "JavaScript/Interp/JSNameLookups.h"

#include <cstring>
#include <string>

int getJSPropertyID(const JSPropertyExtraSpec* table, const CString& name)
{
    const std::string utf8 = name.ToUtf8();
    for (const JSPropertyExtraSpec* entry = table; entry && entry->name; ++entry)
        if (utf8 == entry->name)
            return entry->id;
    return -1;
}

CString getJSPropertyName(const JSPropertyExtraSpec* table, int id)
{
    for (const JSPropertyExtraSpec* entry = table; entry && entry->name; ++entry)
        if (entry->id == id)
            return CString::FromUtf8(entry->name);
    return CString();
}

CString getJSFunctionName(const JSFunctionSpec* table, JSNative native)
{
    // Methods keyed by a symbol are passed over, since they have no string name to return.
    for (const JSFunctionSpec* entry = table; entry && entry->name; ++entry)
        if (!entry->name.isSymbol() && entry->call.op == native)
            return CString::FromUtf8(entry->name.string());
    return CString();
}
