// Reads arbitrary bytes as a string dictionary and looks up a few keys and the
// first bytes of the input as a literal: nothing may crash or read out of bounds.
#include "Localization/Dictionary.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

KESTO_FUZZ_TARGET(kesto_Localization_dictionary_fuzzer)(const std::uint8_t* data, std::size_t size)
{
    Quarrow::Dictionary dictionary;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    dictionary.Read(&in);
    (void)dictionary.IsValid();
    (void)dictionary.NumKeys();
    for (const char* literal : {"$$$/IDS_ONE=One", "$$$/menu/Edit=&Edit", "$$$/k=x", "$$$=", "$$$/a/b"})
        (void)dictionary.Lookup(literal).Text();
    std::string tail(reinterpret_cast<const char*>(data), size < 64 ? size : 64);
    (void)dictionary.Lookup(("$$$" + std::string(tail.c_str())).c_str()).Text();
    return 0;
}
