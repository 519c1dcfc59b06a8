/*
 * Keeps one parser callback for the whole process and forwards scripts to it; while it is null,
 * ParseScript answers false and leaves `root` untouched.
 */
#include "ASCompilerShared/ScriptParser.h"

namespace scriptparser {

namespace {

ParseProc s_parse = nullptr;

}  // namespace

void SetParseProc(ParseProc proc)
{
    s_parse = proc;
}

bool ParseScript(ACTIONTYPE type, CString& text, unsigned long compileFlags, unsigned parseFlags, int playerVersion,
                 int asVersion, AsNode** root)
{
    return s_parse && s_parse(type, text, compileFlags, parseFlags, playerVersion, asVersion, root);
}

}  // namespace scriptparser
