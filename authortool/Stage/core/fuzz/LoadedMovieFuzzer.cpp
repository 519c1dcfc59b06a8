// Movies the stage core loads: the bytes a host answers the requests of a
// text and of a compiled clip's preview with. The first byte chooses how
// they come (bit 0: a stream, else the byte path; bit 1: the stream written
// in pieces of the second byte's size plus one; bit 2: the stream closed as
// failed; bit 3: painted afterwards); the rest is the movie. The reader is
// also given the bytes directly.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Stage/core/StageCore.h"
#include "Stage/core/StageCoreLibrary.h"
#include "playerengine/QXAbi.h"
#include "playerengine/QXScripting.h"
#include "Stage/core/fuzz/FuzzMarkerMovie.h"
#include "testing/FuzzTarget.h"

// Named apart: the replaying program compiles the fuzz targets together.
namespace stagecore_loaded_movie_fuzz {

struct Input {
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    bool stream = false;
    std::size_t piece = 0;
    bool failClose = false;
};

Input g_input;
QXPFunctionTable g_table{};
QXAFunctionTable g_host{};

void* MemAlloc(int size)
{
    return size >= 0 ? std::malloc(static_cast<std::size_t>(size) + 1) : nullptr;
}

int MemFree(void* p)
{
    std::free(p);
    return 0;
}

void* RequestBytes(QXP*, const char*, unsigned long& length)
{
    length = static_cast<unsigned long>(g_input.size);
    return g_input.size ? const_cast<std::uint8_t*>(g_input.bytes) : nullptr;
}

bool RequestUrl(QXP* handle, const char* url, bool* handled, const char*, const char*, void* notify, unsigned long,
                const char*)
{
    QXStream stream;
    stream.notifyData = notify;
    stream.url = url;
    QXSlotAs<qxp::OpenStream>(g_table.entries[kQXP_OpenStream])(handle, &stream);
    auto write = QXSlotAs<qxp::WriteStream>(g_table.entries[kQXP_WriteStream]);
    const std::size_t piece = g_input.piece ? g_input.piece : (g_input.size ? g_input.size : 1);
    for (std::size_t at = 0; at < g_input.size; at += piece)
        write(handle, &stream, g_input.bytes + at, std::min(piece, g_input.size - at));
    QXSlotAs<qxp::CloseStream>(g_table.entries[kQXP_CloseStream])(handle, &stream, g_input.failClose ? 1 : 0);
    if (handled)
        *handled = true;
    return true;
}

// The marker movie's URL, written once into a folder of the run.
const std::string& MovieURL()
{
    static const std::string url = WriteFuzzMarkerMovie("kesto-stagecore-fuzz");
    return url;
}

bool Initialize()
{
    g_host.entries[kQXA_MemAlloc] = QXSlotOf(&MemAlloc);
    g_host.entries[kQXA_MemFree] = QXSlotOf(&MemFree);
    g_host.entries[kQXA_RequestUrlBytes] = QXSlotOf(&RequestBytes);
    g_host.entries[kQXA_RequestUrl] = QXSlotOf(&RequestUrl);
    return StageCore_Initialize(&g_host, &g_table) == 0;
}

} // namespace stagecore_loaded_movie_fuzz

KESTO_FUZZ_TARGET(kesto_StageCore_fuzz_loaded_movie)(const std::uint8_t* data, std::size_t size)
{
    using namespace stagecore_loaded_movie_fuzz;
    static const bool ready = Initialize();
    if (!ready || size < 2)
        return 0;
    stagecore::LoadedMovie direct;
    stagecore::ReadLoadedMovie(data + 2, size - 2, direct);

    g_input.bytes = data + 2;
    g_input.size = size - 2;
    g_input.stream = (data[0] & 1) != 0;
    g_input.piece = (data[0] & 2) ? std::size_t(data[1]) + 1 : 0;
    g_input.failClose = (data[0] & 4) != 0;
    const bool paint = (data[0] & 8) != 0;

    QXP handle{nullptr, nullptr};
    if (QXSlotAs<qxp::CreatePlayer>(g_table.entries[kQXP_CreatePlayer])(&handle) != 0)
        return 0;
    stagecore::Player* player = stagecore::Player::Of(&handle);
    if (player && player->LoadMovie(0, MovieURL().c_str())) {
        player->requestBytes = !g_input.stream;
        const QXAtom leaf = player->Create("ZuzorArod.display.StageDisplayLeaf", {QXIntAtom(2)});
        const QXAtom key = player->heap().String("17", false);
        stagecore::Args args;
        QXAtom argv[3] = {player->Root(), leaf, key};
        args.argc = 2;
        args.argv = argv;
        QXAtom result = 0;
        player->Invoke(player->Root(), "LoadText", args, result);
        // A compiled clip's preview asks for the same bytes.
        const QXAtom clip = player->Create("ZuzorArod.display.StageDisplayObject", {QXIntAtom(3)});
        QXAtom show[8] = {clip, QXIntAtom(12), stagecore::Heap::kFalse, QXIntAtom(0), QXIntAtom(-1), QXIntAtom(-1),
                          stagecore::Heap::kNull, player->heap().String("key", false)};
        stagecore::Args instance;
        instance.argc = 7;
        instance.argv = show;
        player->Invoke(clip, "loadInstance", instance, result);
        std::vector<std::uint32_t> pixels;
        QXBitmap bitmap;
        if (paint) {
            pixels.assign(64 * 64, 0);
            bitmap.bits = pixels.data();
            bitmap.width = 64;
            bitmap.height = 64;
            bitmap.rowBytes = 64 * 4;
            player->SetBitmap(&bitmap);
        }
        player->DoPlay();
        if (stagecore::DisplayNode* node = player->NodeOf(leaf); node && node->movie)
            (void)node->movie->depths.size();
    }
    QXSlotAs<qxp::DeletePlayer>(g_table.entries[kQXP_DeletePlayer])(&handle);
    return 0;
}
