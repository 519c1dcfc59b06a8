// Replays fuzz inputs when the build has no libFuzzer. Every fuzz target is
// compiled into this program and registered under its name (FuzzTarget.h):
//
//   kesto_fuzz_replay <target> [file or folder]...
//
// feeds the empty input to the named target once, then every file named on
// the command line, or every file below a named folder, once.
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, kesto::fuzz::Entry>& FuzzTargets()
{
    static std::map<std::string, kesto::fuzz::Entry> targets;
    return targets;
}

void RunOne(kesto::fuzz::Entry entry, const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

} // namespace

bool kesto::fuzz::RegisterTarget(const char* name, Entry entry)
{
    if (!FuzzTargets().emplace(name, entry).second) {
        std::fprintf(stderr, "fuzz target %s is defined twice\n", name);
        std::abort();
    }
    return true;
}

int main(int argc, char** argv)
{
    const auto& targets = FuzzTargets();
    const auto found = argc > 1 ? targets.find(argv[1]) : targets.end();
    if (found == targets.end()) {
        if (argc > 1)
            std::fprintf(stderr, "no fuzz target named %s; the targets:\n", argv[1]);
        else
            std::fprintf(stderr, "%s: name a fuzz target:\n", argv[0]);
        for (const auto& [name, entry] : targets)
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    const kesto::fuzz::Entry entry = found->second;
    int count = 0;
    // The empty input is always worth one run.
    entry(nullptr, 0);
    ++count;
    for (int i = 2; i < argc; ++i) {
        std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            for (const auto& e : std::filesystem::recursive_directory_iterator(p)) {
                if (e.is_regular_file()) {
                    RunOne(entry, e.path());
                    ++count;
                }
            }
        } else {
            RunOne(entry, p);
            ++count;
        }
    }
    std::printf("replayed %d inputs\n", count);
    return 0;
}
