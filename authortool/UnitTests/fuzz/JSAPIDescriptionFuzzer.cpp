// Feeds arbitrary bytes to the script interface suite as its test
// description "testrun.xml". Reading either fails the case with a clear
// failure or lists the scripts and comparisons; it never touches a file
// outside the media folder (a comparison deletes a stale output it names).
#include "UnitTests/JSAPITestRuns.h"
#include "testing/FuzzTarget.h"

#include "XMLParser/LibXML2ParseHandler.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

KESTO_FUZZ_TARGET(kesto_UnitTests_jsapi_description_fuzzer)(const uint8_t* data, size_t size)
{
    static const bool installed = [] {
        kestopro::InitParserFactory();
        return true;
    }();
    (void)installed;
    const char* tmp = std::getenv("TMPDIR");
    const fs::path root = fs::path(tmp && *tmp ? tmp : "/tmp") / ("jsapi-description-fuzz-" + std::to_string(getpid()));
    const fs::path media = root / "media";
    fs::remove_all(root);
    // A script, an expected file and, beside the media folder, a file that
    // must survive whatever the description names.
    Write(media / "a.jsks", "true;\n");
    Write(media / "expected" / "a.txt", "text\n");
    Write(root / "outside.txt", "keep\n");
    Write(media / "testrun.xml", std::string(reinterpret_cast<const char*>(data), size));
    try {
        nubraunittesting::TestContext context;
        KestoUnitTests::JSAPITestDescription description = KestoUnitTests::ReadJSAPITestDescription(
            context, KestoUnitTests::Dir(revozodod::utility::UTF8to16(media.string())), false);
        for (const auto& runner : description.m_scriptRunners)
            if (!runner || !runner->m_scriptFile.Exists())
                std::abort(); // a listed script exists
    } catch (const nubraunittesting::TestFailure&) {
    }
    if (!fs::exists(root / "outside.txt") || !fs::exists(media / "expected" / "a.txt"))
        std::abort();
    fs::remove_all(root);
    return 0;
}
