/*
 * Forwards each look-up unchanged to AsMsgsInternal, which keeps the table and loads it on the
 * first request.
 */
#include "ASCompilerShared/AsMsgs.h"

#include "ASCompilerShared/AsMsgsInternal.h"

bool AsMsgs::GetErrorMessage(int id, CString& text)
{
    return AsMsgsInternal::GetErrorMessage(id, text);
}

CString AsMsgs::GetErrorMessage(int id)
{
    return AsMsgsInternal::GetErrorMessage(id);
}

CString AsMsgs::GetFieldText(int id)
{
    return AsMsgsInternal::GetFieldText(id);
}
