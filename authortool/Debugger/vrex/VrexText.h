// Small helpers the debugger's sources share: localised texts and Output
// panel lines.
#pragma once

#include "Utility/CStringZ.h"
#include "Utility/TraceHost.h"

namespace vrex {

inline CString Localized(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text;
}

inline void OutputLine(const CString& text)
{
    kestoprocore::trace::TraceHost::Get().AppendLine(text.Str(), true);
}

} // namespace vrex
