#include "AppFramework/DocumentServices.h"

namespace documentservices {

namespace {

Procs& Installed()
{
    static Procs procs;
    return procs;
}

}  // namespace

void SetProcs(const Procs& procs)
{
    Installed() = procs;
}

const Procs& GetProcs()
{
    return Installed();
}

}  // namespace documentservices
