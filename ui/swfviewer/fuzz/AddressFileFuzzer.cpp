// A ".http" file opened with File > Open: the file names a movie on the web
// (KestoPlayerInstance::LoadFromDisk). The input is the file. The player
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

// What the player was asked for, and what the user.
struct Calls {
    std::string asked;
    std::string loaded;
    int loads = 0;
};
Calls calls;
int token = 0;

struct View : PlayerViewSurface {
    double GetViewWidth() const override { return 40; }
    double GetViewHeight() const override { return 30; }
    void InvalidateViewArea(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
};

PlayerEntryTable MakeEntries()
{
    PlayerEntryTable t;
    t.setBitmap = [](QXPlayerHandle, const QXBitmap*) { return 0; };
    t.loadMovie = [](QXPlayerHandle, int, const char* url, bool) {
        ++calls.loads;
        calls.loaded = url;
        return 1;
    };
    t.destroy = [](QXPlayerHandle) {};
    return t;
}

int Run(const uint8_t* data, size_t size)
{
    static const PlayerEntryTable entries = MakeEntries();
    static const bool installed = [] {
        PlayerHosting::InstallPlayerLibrary(&entries,
                                            [](const std::string&, PlayerInstance&) -> QXPlayerHandle { return &token; });
        KestoPlayerInstance::SetFetchConfirmation([](const std::string& url) {
            calls.asked = url;
            return true;
        });
        return true;
    }();
    (void)installed;
    const std::filesystem::path file = kesto::fuzz::ScratchFolder("address-fuzz") / "movie.http";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    calls = Calls();
    View view;
    KestoPlayerInstance player(view, 0);
    const int result = player.LoadFromDisk(revozodod::utility::UTF8to16(file.string()), false);
    if (calls.loads == 0)
        return 0;
    const std::string& url = calls.loaded;
    const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (result != 1 || calls.loads != 1 || !web || url != calls.asked || url.size() > 2048 ||
        url.find_first_of("\r\n") != std::string::npos)
        std::abort();
    return 0;
}

} // namespace addressfilefuzz

KESTO_FUZZ_TARGET(kesto_swfviewer_address_file_fuzzer)(const uint8_t* data, size_t size)
{
    return addressfilefuzz::Run(data, size);
}
