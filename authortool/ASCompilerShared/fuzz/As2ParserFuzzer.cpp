// Parses and type-checks any text as a frame, button, clip or class
// script, as a class that a script loads, and as an expression, a
// parameter list or a left-hand value; players 4 to 10, ActionScript 1
// and 2, comments as tokens or not. ActionScript 2 compiles see a class
// path in memory: the intrinsic top level and classes, and the text itself
// as the class "Fuzz".
//
// Byte 0 chooses: bits 0 to 2 the kind (0 frame, 1 button, 2 clip events,
// 3 a class file, 4 the class a frame script loads, 5 an expression, 6 a
// parameter list, 7 a left-hand value), bit 3 ActionScript 1, bit 4
// comments as tokens, bit 5 strict from the start; byte 1 the player
// (4 + byte % 7). The rest is the text in UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ASCompilerShared/AscFile.h"
#include "ASCompilerShared/tests/AsParseTestSupport.h"
#include "testing/FuzzTarget.h"

namespace as2parsefuzz {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

std::u16string Text(const uint8_t* data, size_t size)
{
    const int count = static_cast<int>(size);
    const int units = ConvertUTF8ToUT16(reinterpret_cast<const char*>(data), count, nullptr, 0);
    std::vector<char16_t> buffer(static_cast<size_t>(units > 0 ? units : 0) + 1, 0);
    if (units > 0)
        ConvertUTF8ToUT16(reinterpret_cast<const char*>(data), count, buffer.data(), units);
    return std::u16string(buffer.data());
}

// Visits every node of the tree once (a freed node would show here).
void Walk(AsNode* root)
{
    std::vector<AsNode*> pending{root};
    size_t visited = 0;
    while (!pending.empty()) {
        AsNode* node = pending.back();
        pending.pop_back();
        if (!node)
            continue;
        Check(++visited < (1u << 24));
        Check(node->GetReferenceCount() > 0);
        GetFunctionName(node);
        for (int i = 0; i < node->GetNumChild(); ++i)
            pending.push_back(node->GetChild(i));
        if (node->GetType() == kAsNodeOnMouseEvent)
            pending.push_back(static_cast<AsOnMouseEvent*>(node)->GetEventNode());
    }
}

} // namespace as2parsefuzz

KESTO_FUZZ_TARGET(fuzz_as2_parser)(const uint8_t* data, size_t size)
{
    using namespace as2parsefuzz;
    if (size < 2 || size > (1u << 16))
        return 0;
    const uint8_t choice = data[0];
    const int player = 4 + data[1] % 7;
    const int as = (choice & 0x08) ? 1 : 2;
    const std::u16string text = Text(data + 2, size - 2);
    unsigned flags = 0;
    if (choice & 0x10)
        flags |= kAsParseCommentTokens;
    if (choice & 0x20)
        flags |= kAsParseStrict;

    asctest::MemoryPackages packages;
    packages.playerVersion = player;
    packages.Add(u"Fuzz", CString(text.c_str()));
    asctest::ReportingContext context;
    context.SetPackageManager(&packages);
    AsNode* root = nullptr;
    const int kind = choice & 7;
    switch (kind) {
    case 0:
    case 1:
    case 2: {
        static const ACTIONTYPE kTypes[] = {kActionFrame, kActionButton, kActionClipEvents};
        context.ParseString(kTypes[kind], text.c_str(), flags | 1, &root, player, as);
        break;
    }
    case 3:
        context.SetCurrentFileName(CString(u"Fuzz.as"));
        context.SetClassName(CString(u"Fuzz"));
        context.ParseString(kActionClassFile, text.c_str(), flags | 1, &root, player, as);
        break;
    case 4:
        context.ParseString(kActionFrame, u"var f:Fuzz = new Fuzz();\nf.x = f.y;\ntrace(f.z());", flags | 1, &root,
                            player, as);
        break;
    default:
        context.ParseString(kActionFrame, text.c_str(), flags | static_cast<unsigned>(kind == 5 ? 3 : kind == 6 ? 2 : 5),
                            &root, player, as);
        break;
    }
    if (root) {
        Check(!context.ErrorsExist(false));
        Walk(root);
        root->Release();
    }
    return 0;
}
