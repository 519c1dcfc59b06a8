/*
 * Routes trace text to whichever handler is current. TraceHost holds no state of its own: its
 * methods end in GetMasterTraceHandler, asked afresh on each call, so a newly installed handler
 * takes effect from the next call on. AppendMessageToTrace and AppendFile both go through
 * AppendLine.
 */
#include "Utility/TraceHost.h"

#include "Utility/Localizer.h"
#include "Utility/UtfText_p.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace kestoprocore::trace {

namespace {
TraceHandler g_defaultTraceHandler;
// Null selects g_defaultTraceHandler. An installed handler must stay alive until another one, or
// null, replaces it.
TraceHandler* g_traceHandler = nullptr;
}  // namespace

void TraceHandler::HandleAppendString(const std::u16string& text)
{
    std::string utf8 = kesto::utility_internal::Utf16ToUtf8(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}

// A caller can install a handler for a while and later pass the returned pointer back, null
// included, to restore the earlier state.
TraceHandler* InstallMasterTraceHandler(TraceHandler* handler)
{
    TraceHandler* previous = g_traceHandler;
    g_traceHandler = handler;
    return previous;
}

TraceHandler& GetMasterTraceHandler()
{
    return g_traceHandler ? *g_traceHandler : g_defaultTraceHandler;
}

TraceHost& TraceHost::Get()
{
    static TraceHost host;
    return host;
}

void TraceHost::AppendLine(const std::u16string& text, bool append)
{
    if (!append)
        Clear();
    GetMasterTraceHandler().HandleAppendString(text + u"\n");
}

void TraceHost::AppendString(const std::u16string& text)
{
    GetMasterTraceHandler().HandleAppendString(text);
}

bool TraceHost::AppendFile(const std::u16string& path, bool append)
{
    std::ifstream in(std::filesystem::path(kesto::utility_internal::Utf16ToUtf8(path)), std::ios::binary);
    // Tested before clearing, so a file that cannot be opened leaves the earlier output in place.
    if (!in)
        return false;
    if (!append)
        Clear();
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        // A UTF-8 byte order mark counts only at the start of the file; kept, it would be traced
        // as a character.
        if (first && line.size() >= 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        first = false;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Always appends: handing on a false `append` would clear the lines already written.
        AppendLine(kesto::utility_internal::Utf8ToUtf16(line), true);
    }
    return true;
}

void TraceHost::Clear()
{
    GetMasterTraceHandler().HandleClear();
}

void TraceHost::BringOutputWinToTopOnNextFlush(bool bringToTop)
{
    GetMasterTraceHandler().HandleBringOutputWinToTopOnNextFlush(bringToTop);
}

bool TraceHost::SaveTextFile(const std::u16string& path, bool append, bool useSystemEncoding)
{
    std::filesystem::path p(kesto::utility_internal::Utf16ToUtf8(path));
    std::error_code ec;
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path(), ec);
    {
        // Append mode creates a missing file but keeps the contents of an existing one. The block
        // closes the stream before the handler writes.
        std::ofstream touch(p, std::ios::binary | std::ios::app);
        if (!touch)
            return false;
    }
    return GetMasterTraceHandler().HandleSaveTextFile(path, append, useSystemEncoding);
}

}  // namespace kestoprocore::trace

namespace SketchUtilities {

void AppendMessageToTrace(const char16_t* text)
{
    kestoprocore::trace::TraceHost::Get().AppendLine(text ? std::u16string(text) : std::u16string(), true);
}

void AppendMessageToTrace(const char* key)
{
    kestoprocore::trace::TraceHost::Get().AppendLine(LoadLocalizedText(key), true);
}

}  // namespace SketchUtilities
