// A user's Find and Replace search with a regular expression, from
// untrusted bytes: the expression the user typed searched in a text object's
// text through the script host (MatchString, the host's pattern search, the
// engine's expression), every match after the last one, as Find All does.
// Byte 0: bit 0 matches case, bit 1 whole words only; the rest is the
// expression, a zero byte, then the text searched (UTF-8). An expression
// that backtracks without end is stopped at the search limit; every match
// found lies inside the text and after the one before.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FindReplace/FindReplaceStringUtils.h"
#include "JavaScript/Interp/JSInterp.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"
#include "testing/FuzzTarget.h"

namespace patternsearchfuzz {

class SilentTrace : public kestoprocore::trace::TraceHandler {
public:
    void HandleAppendString(const std::u16string&) override {}
};

class NoAnswers : public kestoprocore::alerts::AlertHandler {
protected:
    // A question here would be a search that asked instead of stopping.
    int ShowAlert(const std::u16string&, const std::u16string&, unsigned) override { std::abort(); }
};

struct Host {
    Host()
    {
        kestoprocore::trace::InstallMasterTraceHandler(&trace);
        kestoprocore::alerts::InstallMasterAlertHandler(&alerts);
        JSInterp::CreateInstance();
        // The dialogs' case (someone to ask), with a search limit short
        // enough for fuzzing.
        JSInterp::GetInstance()->SetQuietMode(false);
        JSInterp::SetPatternSearchLimit(50);
        JSInterp::SetWatchdogPeriod(10);
        std::atexit([] { JSInterp::DestroyInstance(); });
    }
    SilentTrace trace;
    NoAnswers alerts;
};

} // namespace patternsearchfuzz

KESTO_FUZZ_TARGET(kesto_FindReplace_pattern_fuzzer)(const uint8_t* data, size_t size)
{
    using namespace patternsearchfuzz;
    static Host* host = new Host;
    (void)host;
    if (size < 2 || size > 4096)
        return 0;
    const bool matchCase = (data[0] & 1) != 0;
    const bool wholeWord = (data[0] & 2) != 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t zero = rest.find('\0');
    const CString pattern = CString::FromUtf8(rest.substr(0, zero));
    const CString text = CString::FromUtf8(zero == std::string::npos ? std::string() : rest.substr(zero + 1));
    const int length = text.GetLength();
    int from = 0;
    for (int found = 0; found < 64 && from <= length; ++found) {
        int start = from, end = -1;
        kestoauth::FindReplaceStringUtils::PatternOutcome outcome;
        if (!kestoauth::FindReplaceStringUtils::MatchString(text, pattern, matchCase, wholeWord, true, start, end,
                                                            &outcome))
            break;
        if (start < from || end <= start || end > length)
            std::abort();
        from = end;
    }
    return 0;
}
