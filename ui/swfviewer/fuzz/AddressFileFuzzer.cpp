// A ".http" file opened with File > Open: the file names a movie on the web
// (KestoPlayerInstance::AddressOfFile). The input is the file. The player
// may be asked to fetch only an http or https address of one line, at most
// 2 KiB long, after the user agreed to that very address (the question is
// answered yes here); nothing else may reach it.
#include "ui/swfviewer/KestoPlayerInstance.h"
#include "testing/FuzzScratch.h"
#include "testing/FuzzTarget.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "revozodod/UTF.h"

namespace addressfilefuzz {

using namespace kestopro::swfviewer;

int Run(const uint8_t* data, size_t size)
{
    static std::string asked;
    static const bool installed = [] {
        KestoPlayerInstance::SetFetchConfirmation([](const std::string& url) {
            asked = url;
            return true;
        });
        return true;
    }();
    (void)installed;
    const std::filesystem::path file = kesto::fuzz::ScratchFolder("address-fuzz") / "movie.http";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    asked.clear();
    const std::string url = KestoPlayerInstance::AddressOfFile(revozodod::utility::UTF8to16(file.string()));
    if (url.empty())
        return 0;
    const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!web || url != asked || url.size() > 2048 || url.find_first_of("\r\n") != std::string::npos)
        std::abort();
    return 0;
}

} // namespace addressfilefuzz

KESTO_FUZZ_TARGET(kesto_swfviewer_address_file_fuzzer)(const uint8_t* data, size_t size)
{
    return addressfilefuzz::Run(data, size);
}
