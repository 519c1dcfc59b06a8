// Publishes the document of the input as `kestopro --publish DOC OUT.swf`
// does: the input is written as a binary document, a package or a document
// folder (see AppFramework/fuzz/DocumentInput_p.h), opened as File > Open
// does and exported as a movie with its publish profile. A movie written
// must be a SWF file.
#include "AppFramework/fuzz/DocumentInput_p.h"
#include "shell/PublishCommand.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

KESTO_FUZZ_TARGET(kesto_shell_publish_fuzzer)(const uint8_t* data, size_t size)
{
    const auto folder = fuzzdocument::ScratchFolder() / "publish";
    const auto path = fuzzdocument::WriteDocument(data, size, folder);
    const auto movie = fuzzdocument::ScratchFolder() / "publish-out.swf";
    std::ostringstream messages;
    const int status = kestopro::RunPublishCommand({path.string(), movie.string()}, messages);
    if (status == 0) {
        std::ifstream in(movie, std::ios::binary);
        char signature[3] = {};
        in.read(signature, 3);
        const std::string s(signature, 3);
        if (s != "FWS" && s != "CWS" && s != "ZWS")
            std::abort();
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::remove(movie, ec);
    return 0;
}
