// Reads arbitrary bytes through the client's reader table into a handler
// that reads every value it is given.
//
// With KESTO_XKS_COUNT_OPERATIONS set, the target prints at exit how many
// distinct handler operations the inputs reached (run it with -runs=0 on a
// corpus folder to measure the corpus).
#include "XKS/XKSReaderInterface.h"
#include "XKS/tests/events/XKSHandlerLog.h"
#include "wadrel/WadrelEventIO.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

std::set<std::string>* CountedOperations()
{
    static std::set<std::string>* seen = [] {
        if (std::getenv("KESTO_XKS_COUNT_OPERATIONS") == nullptr) {
            return static_cast<std::set<std::string>*>(nullptr);
        }
        std::atexit([] {
            std::string names;
            for (const std::string& n : *CountedOperations()) {
                names += n + " ";
            }
            std::fprintf(stderr, "reader operations reached: %zu\n%s\n", CountedOperations()->size(), names.c_str());
        });
        return new std::set<std::string>;
    }();
    return seen;
}

}  // namespace

KESTO_FUZZ_TARGET(kesto_XKS_events_fuzzer)(const uint8_t* data, size_t size)
{
    wadr::testing::LogHandler handler;
    wadrel::events::ParseXml(reinterpret_cast<const char*>(data), size, wadr::GetZXKS_READER_Interface(), &handler,
                             "fuzz.xml");
    if (std::set<std::string>* seen = CountedOperations()) {
        for (const std::string& line : handler.lines) {
            seen->insert(line.substr(0, line.find(':')));
        }
    }
    return 0;
}
