// Feeds arbitrary text to both dump normalisers as a dump and checks that
// a normalisation that ends well writes a well-formed copy; a failed check
// of a normaliser is an expected outcome.
#include "selftest/harness/SwfDumpHandler.h"
#include "testing/FuzzTarget.h"

#include "XMLParser/LibXML2ParseHandler.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <class Handler>
void NormalizeOnce(const std::string& bytes, const std::string& out)
{
    std::filesystem::remove(out);
    nubraunittesting::TestContext context;
    auto handler = std::make_unique<Handler>(revozodod::filesupport::File(revozodod::utility::UTF8to16(out)),
                                             "fuzz.xml", context,
                                             ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage());
    auto parser = revozodod::xml::GetParser(std::move(handler));
    int result = revozodod::xml::kParseFailed;
    try {
        result = parser->ParseBuffer(bytes);
    } catch (const nubraunittesting::TestFailure&) {
        if (std::filesystem::exists(out))
            std::abort(); // a failed check writes nothing
        return;
    }
    if (result != revozodod::xml::kParseOK)
        return;
    const std::string written = Read(out);
    revozodod::xml::LibXML2ParserFactory factory;
    if (factory.GetParser(std::make_unique<revozodod::xml::AbstractParseHandler>())->ParseBuffer(written) !=
        revozodod::xml::kParseOK)
        std::abort(); // the copy must be well-formed
}

} // namespace

KESTO_FUZZ_TARGET(swfdumphandler_fuzzer)(const uint8_t* data, size_t size)
{
    static const bool installed = [] {
        revozodod::xml::SetParserFactory(std::make_unique<revozodod::xml::LibXML2ParserFactory>());
        return true;
    }();
    (void)installed;
    const char* tmp = std::getenv("TMPDIR");
    const std::string out = std::string(tmp && *tmp ? tmp : "/tmp") + "/swfdumphandler-fuzz-" +
                            std::to_string(getpid()) + ".xml";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    NormalizeOnce<KestoUnitTests::CppSwfDumpHandler>(bytes, out);
    NormalizeOnce<KestoUnitTests::JavaSwfDumpHandler>(bytes, out);
    std::filesystem::remove(out);
    return 0;
}
