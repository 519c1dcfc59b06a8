// A player library for the player manager's tests: it counts the calls of
// its entry point, of creating, deleting and shutting down, keeps the host
// table it was given, and answers frame 7 for every player.
#include "playerengine/QXAbi.h"

namespace {

struct Counts {
    int entries = 0;
    int creates = 0;
    int deletes = 0;
    int shutdowns = 0;
    const QXAFunctionTable* host = nullptr;
};

Counts s_counts;

void Shutdown()
{
    ++s_counts.shutdowns;
}

std::int32_t Create(QXP* handle)
{
    ++s_counts.creates;
    handle->playerData = &s_counts;
    return 0;
}

void Delete(QXP*)
{
    ++s_counts.deletes;
}

std::int32_t CurrentFrame(QXP*)
{
    return 7;
}

} // namespace

extern "C" __attribute__((visibility("default"))) Counts* CountingPlayer_Counts()
{
    return &s_counts;
}

extern "C" __attribute__((visibility("default"))) std::int32_t ExternalPlayer_Initialize(const QXAFunctionTable* host,
                                                                                        QXPFunctionTable* player)
{
    ++s_counts.entries;
    s_counts.host = host;
    player->entries[kQXP_Shutdown] = QXSlotOf(&Shutdown);
    player->entries[kQXP_CreatePlayer] = QXSlotOf(&Create);
    player->entries[kQXP_DeletePlayer] = QXSlotOf(&Delete);
    player->entries[kQXP_CurrentFrame] = QXSlotOf(&CurrentFrame);
    return 0;
}
