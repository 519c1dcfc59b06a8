// The frame player as a player library of its own: the module's entry point
// hands the host's table to the frame player of the program that loaded it
// (a program linking the frame player exports KestoFramePlayer_Initialize);
// without one the entry fails and no player is made.
#include <dlfcn.h>

#include "playerengine/QXAbi.h"

extern "C" __attribute__((visibility("default"))) std::int32_t ExternalPlayer_Initialize(const QXAFunctionTable* host,
                                                                                        QXPFunctionTable* player)
{
    auto init = reinterpret_cast<QXEntryPoint>(dlsym(RTLD_DEFAULT, "KestoFramePlayer_Initialize"));
    return init ? init(host, player) : 1;
}
