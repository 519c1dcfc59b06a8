// A light well-formedness check of replay scripts: string literals closed
// and free of raw line terminators, brackets balanced, no placeholder left
// and no empty argument.
#pragma once

#include <string>

namespace historytest {

// Empty when the script passes; otherwise what is wrong with it.
// `requireArguments` false lets argument lists have gaps (a script filled
// without its required arguments).
std::string CheckScript(const std::u16string& script, bool requireArguments = true);

} // namespace historytest
