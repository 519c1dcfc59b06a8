#pragma once
// The entry point of a fuzz target, named as its kesto_fuzzer block names it:
//
//   KESTO_FUZZ_TARGET(kesto_Utility_xml_fuzzer)(const uint8_t* data, size_t size)
//   {
//       ...
//       return 0;
//   }
//
// With libFuzzer (KESTO_FUZZ) every target is a program of its own and this is
// its LLVMFuzzerTestOneInput. Otherwise the targets are compiled together into
// the replaying program (testing/FuzzMain.cpp, KESTO_FUZZ_REPLAY), where the
// entry is a file-local function registered under the target's name, which
// the program's first argument picks.
#include <cstddef>
#include <cstdint>

#if defined(KESTO_FUZZ_REPLAY)

namespace kesto::fuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

// Adds a target to the replaying program; a name given twice stops it.
bool RegisterTarget(const char* name, Entry entry);

} // namespace kesto::fuzz

#define KESTO_FUZZ_TARGET(name)                                                     \
    static int KestoFuzzEntry_##name(const std::uint8_t*, std::size_t);             \
    [[maybe_unused]] static const bool kKestoFuzzRegistered_##name =                \
        ::kesto::fuzz::RegisterTarget(#name, &KestoFuzzEntry_##name);               \
    static int KestoFuzzEntry_##name

#else

#define KESTO_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput

#endif
