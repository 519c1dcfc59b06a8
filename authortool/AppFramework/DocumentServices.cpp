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

bool FindPlayer(const CString& id, PlayerTarget& out)
{
    return Installed().findPlayer && Installed().findPlayer(id, out);
}

int CurrentPlayerFeatureSupport(CSketchDoc* doc, const CString& name)
{
    return Installed().currentPlayerFeatureSupport ? Installed().currentPlayerFeatureSupport(doc, name) : 0;
}

}  // namespace documentservices
