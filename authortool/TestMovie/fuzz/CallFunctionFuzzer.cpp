// Feeds arbitrary text to the reader of movies' function calls as the host
// callback gets it, and checks what it read: no index below 0, objects and
// arrays read as such, no deeper than the nesting limit.
#include "CallFunctionArgs/CallFunctionParser.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(const QXAFunctionArgList& arguments, int depth)
{
    if (depth > kMaxCallNesting)
        std::abort();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const CQXAFunctionArg* argument = arguments[i];
        if (!argument || argument->m_index < 0)
            std::abort();
        if (argument->m_kind == CQXAFunctionArg::kObject || argument->m_kind == CQXAFunctionArg::kArray) {
            const auto* object = dynamic_cast<const CQXAObjectFunctionArg*>(argument);
            if (!object)
                std::abort();
            Check(object->m_children, depth + 1);
        }
    }
}

} // namespace

KESTO_FUZZ_TARGET(kesto_testmovie_callfunction_fuzzer)(const std::uint8_t* data, std::size_t size)
{
    const std::string request(reinterpret_cast<const char*>(data), size);
    CString name;
    QXAFunctionArgList arguments;
    ParseCallFunctionRequest(request.c_str(), name, arguments);
    Check(arguments, 0);
    DeleteFunctionArguments(arguments);
    return 0;
}
