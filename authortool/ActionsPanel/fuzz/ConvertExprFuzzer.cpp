// Puts any text through the modernisation of old expressions, and, parsed as
// a frame script, through the conversion of trees to statement lists.
#include <cstddef>
#include <cstdint>

#include "ASCompiler/AuthASCompiler.h"
#include "ASCompilerShared/AsNode.h"
#include "ASCompilerShared/AsParse.h"
#include "ActionsPanel/ConvertUIAction.h"
#include "ActionsPanel/PicActionConverter.h"
#include "ActionsPanel/UIAction.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(fuzz_convert_expr)(const uint8_t* data, size_t size)
{
    // No document is made, so the script parser is installed here.
    InstallScriptParser();
    // The input as UTF-16 units, little-endian.
    CString text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    (void)CPicActionConverter::ConvertExpr(text, true);

    CAuthASCompiler compiler(8, nullptr, kActionFrame, 1, 2, nullptr);
    AsNode* root = nullptr;
    if (compiler.ParseString(kActionFrame, text, 1u | kAsParseTypecheckOff, &root, 8, 2) && root) {
        ConvertUIAction converter;
        converter.GenerateNode(root);
        UIActionList list;
        for (UIAction* statement : converter.TakeStatements())
            list.Add(statement);
        (void)list.ToSource(0, 0);
        list.DestroyActions();
    }
    if (root)
        root->Release();
    return 0;
}
