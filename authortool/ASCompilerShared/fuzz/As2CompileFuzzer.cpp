// Compiles any text as a fragment, frame, button, clip-event, init-clip or
// class-file block for players 4 to 10, and walks what was written action by action:
// every record's length stays inside the block, button records chain by
// their offsets, clip action records by their sizes, each ends with the End
// action and the walk ends exactly at the block's end. The author's inline
// bytes are whole records but may hold End actions of their own.
//
// Byte 0 chooses the block kind (byte % 5: 0 fragment, 1 frame, 2 button,
// 3 clip events, 4 init clip); byte 1 the player (4 + byte % 7); byte 2
// bit 0 leaves trace out, bit 1 asks for DefineFunction2, bit 2 compiles
// ActionScript 2, bit 3 compiles a class file instead (ActionScript 2). The
// rest is the text in UTF-8.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ASCompilerShared/ActionScriptCompiler.h"
#include "testing/FuzzTarget.h"

namespace as2compilefuzz {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

unsigned Read(const unsigned char* bytes, long long at, int width)
{
    unsigned value = 0;
    for (int i = 0; i < width; ++i)
        value |= static_cast<unsigned>(bytes[at + i]) << (8 * i);
    return value;
}

// Walks the action records from `at` to exactly `end`: each record's
// length stays inside, and the last record is the End action. Without
// inline bytes the compiler writes End only there; an author's inline
// bytes may hold more of them (`ownEndsOnly` false).
void WalkActions(const unsigned char* bytes, long long at, long long end, bool ownEndsOnly)
{
    Check(at < end);
    unsigned code = 0;
    while (at < end) {
        code = bytes[at++];
        if (code == 0)
            Check(!ownEndsOnly || at == end);
        if (code & 0x80) {
            Check(at + 2 <= end);
            at += 2 + Read(bytes, at, 2);
            Check(at <= end);
        }
    }
    Check(code == 0);
}

// Whether the text may hold inline bytes: their function's name, in any
// case, or an escape that could spell it.
bool MayHoldInlineBytes(const std::string& text)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("bytecode") != std::string::npos || text.find('\\') != std::string::npos;
}

class Host : public ActionScriptCompiler {
public:
    using ActionScriptCompiler::ActionScriptCompiler;
    void ReportError(AsError*) override {}
};

}  // namespace as2compilefuzz

KESTO_FUZZ_TARGET(fuzz_as2_compile)(const uint8_t* data, size_t size)
{
    using namespace as2compilefuzz;
    if (size < 3)
        return 0;
    static const ACTIONTYPE kTypes[] = {kActionFragment, kActionFrame, kActionButton, kActionClipEvents,
                                        kActionInitClip};
    const ACTIONTYPE type = (data[2] & 8) ? kActionClassFile : kTypes[data[0] % 5];
    const int player = 4 + data[1] % 7;
    const unsigned long flags = ((data[2] & 1) ? 0x2000u : 0u) | ((data[2] & 2) ? 0x40000u : 0u);
    const int asVersion = (data[2] & 12) ? 2 : 1;
    const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);

    Host host(player, nullptr, type, flags, asVersion);
    host.CompileScript(text.c_str(), kEncodingUTF8, true);
    const long long length = host.GetOutputLength();
    if (length <= 0)
        return 0;
    const unsigned char* bytes = host.GetOutputBytes();
    // A block with errors is the End action alone, whatever its kind.
    if (length == 1 && bytes[0] == 0)
        return 0;
    const bool ownEndsOnly = !MayHoldInlineBytes(text);
    if (type == kActionButton) {
        // Condition records: next-record offset, condition, actions; the
        // last record's offset is 0 and it runs to the block's end.
        long long at = 0;
        while (true) {
            Check(at + 4 <= length);
            const unsigned next = Read(bytes, at, 2);
            const long long end = next == 0 ? length : at + next;
            Check(end <= length);
            WalkActions(bytes, at + 4, end, ownEndsOnly);
            at = end;
            if (next == 0)
                break;
        }
    } else if (type == kActionClipEvents) {
        const int width = player >= 6 ? 4 : 2;
        Check(length >= 2 + width);
        long long at = 2 + width;
        while (true) {
            Check(at + width <= length);
            const unsigned events = Read(bytes, at, width);
            at += width;
            if (events == 0)
                break;
            Check(at + 4 <= length);
            const long long recordEnd = at + 4 + Read(bytes, at, 4);
            at += 4;
            Check(recordEnd <= length);
            if (width == 4 && (events & 0x20000))
                ++at;
            WalkActions(bytes, at, recordEnd, ownEndsOnly);
            at = recordEnd;
        }
        Check(at == length);
    } else {
        WalkActions(bytes, 0, length, ownEndsOnly);
    }
    return 0;
}
