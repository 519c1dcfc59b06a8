// The breakpoints file of external scripts ("AsBreakpoints.xml" of the
// user's data folder) from untrusted bytes, read as the debugger reads it at
// its first use. What was read must write again to a file that reads to the
// same lines, and the debugger service's form of it must be made.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "Debugger/ScriptBreakpointMap.h"
#include "testing/FuzzScratch.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_Debugger_breakpoints_file_fuzzer)(const uint8_t* data, size_t size)
{
    (void)kesto::fuzz::ScratchFolder("breakpoints-file");  // the data folder lies there
    if (size > (1u << 20))
        return 0;
    CString name;
    CScriptBreakpointMap::GetXMLFilename(name, true);
    if (name.IsEmpty())
        std::abort();
    std::ofstream(name.ToUtf8(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    CScriptBreakpointMap store;
    store.LoadBreakpoints();
    if (!store.IsLoaded())
        std::abort();
    int lines = 0;
    CScriptBreakpointMap::FileMap kept;
    for (const auto& [file, set] : store.Files()) {
        lines += static_cast<int>(set.size());
        if (!set.empty())
            kept.emplace(file, set);
    }
    if (lines != store.Count())
        std::abort();
    const std::string text = store.FileText();
    CScriptBreakpointMap again;
    again.ReadText(text.data(), text.size());
    if (again.Files() != kept)
        std::abort();
    CString service;
    GetXMLFromBkptMap(&store, service);
    return 0;
}
