// Scripts become syntax trees through the application's compiler host
// (CAuthASCompiler), which stands above the statement lists and the object
// tree: the application installs its parser (InstallScriptParser in
// ASCompiler/AuthASCompiler.h) when it makes its first document, and tests
// that read scripts without a document install it themselves. Without one
// no script parses (ParseScript answers false).
#pragma once

#include "ASCompilerShared/AsTypes.h"
#include "mivrel/String.h"

class AsNode;

namespace scriptparser {

// Parses `text` as a script of `type` with no page, object or document,
// for a movie of `playerVersion` in ActionScript `asVersion`, with the
// compile flags `compileFlags` and the parse flags `parseFlags`. `root`
// receives the tree (the caller releases it), also on a failure when the
// parser made one.
using ParseProc = bool (*)(ACTIONTYPE type, CString& text, unsigned long compileFlags, unsigned parseFlags,
                           int playerVersion, int asVersion, AsNode** root);

void SetParseProc(ParseProc proc);
bool ParseScript(ACTIONTYPE type, CString& text, unsigned long compileFlags, unsigned parseFlags, int playerVersion,
                 int asVersion, AsNode** root);

}  // namespace scriptparser
