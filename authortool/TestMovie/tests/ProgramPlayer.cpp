// A player library whose entry point hands the host's table to the program
// that loaded it: a test executable defines and exports
// KestoProgramPlayer_Initialize to fill the table with players of its own,
// or links the frame player, which exports KestoFramePlayer_Initialize.
#include <dlfcn.h>

#include "playerengine/QXAbi.h"

extern "C" __attribute__((visibility("default"))) std::int32_t ExternalPlayer_Initialize(const QXAFunctionTable* host,
                                                                                        QXPFunctionTable* player)
{
    static const char* const kNames[] = {"KestoProgramPlayer_Initialize", "KestoFramePlayer_Initialize"};
    for (const char* name : kNames)
        if (auto init = reinterpret_cast<QXEntryPoint>(dlsym(RTLD_DEFAULT, name)))
            return init(host, player);
    return 1;
}
