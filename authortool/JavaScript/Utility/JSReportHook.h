// A hook called with each text JSUtility::ReportText reports, while its
// error is pending: the script debugger stops there.
#pragma once

#include <jsapi.h>

#include "mivrel/String.h"

namespace JSUtility {

using ReportHook = void (*)(JSContext* cx, const CString& text);
// Null for none.
void SetReportHook(ReportHook hook);

}  // namespace JSUtility
