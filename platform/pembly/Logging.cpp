/*
 * Checks the arguments of the logging calls and forwards them through the handle's function
 * pointers, dropping the trailing int arguments.
 */
#include "pembly/Pembly.h"

extern "C" {

int UTLogEvent(PemblyLogSession* handle, const char* category, const char* subCategory, const char* name, int, int)
{
    // A null subCategory is let through; the library's own callback records it as an empty field.
    if (!handle || !handle->logEvent || !category || !name)
        return -1;
    return handle->logEvent(handle->context, category, subCategory, name);
}

int UTNewDataGroup(PemblyLogSession* handle, const char* category, const char* subCategory, const char* name,
                   uint32_t* group, int, int)
{
    // The group pointer is required because the library's callback writes the new number through
    // it unconditionally.
    if (!handle || !handle->newDataGroup || !category || !name || !group)
        return -1;
    return handle->newDataGroup(handle->context, category, subCategory, name, group);
}

int UTAddToGroup(PemblyLogSession* handle, uint32_t group, const char* key, const char* value)
{
    if (!handle || !handle->addToGroup || !key || !value)
        return -1;
    return handle->addToGroup(handle->context, group, key, value);
}

} // extern "C"
