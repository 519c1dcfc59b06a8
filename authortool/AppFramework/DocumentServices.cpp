/*
 * Keeps one table of installed procedures and calls through it, answering with a fixed fallback
 * when the needed entry is null.
 */
#include "AppFramework/DocumentServices.h"

namespace documentservices {

namespace {

Procs& Installed()
{
    // Built on first use, so SetProcs works even when called during static initialization.
    static Procs procs;
    return procs;
}

}  // namespace

void SetProcs(const Procs& procs)
{
    // Replaces the whole table: an entry left null in the new one is cleared, not kept.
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

bool CurrentPlayer(CSketchDoc* doc, PlayerTarget& out)
{
    return Installed().currentPlayer && Installed().currentPlayer(doc, out);
}

void ExternalPlayerName(CSketchDoc* doc, CString& out)
{
    // Emptied first so a caller's old text cannot pass for an answer.
    out.Empty();
    if (Installed().externalPlayerName)
        Installed().externalPlayerName(doc, out);
}

bool FindPlayerByName(const CString& name, CString& id)
{
    return Installed().findPlayerByName && Installed().findPlayerByName(name, id);
}

int CurrentPlayerFeatureSupport(CSketchDoc* doc, const CString& name)
{
    return Installed().currentPlayerFeatureSupport ? Installed().currentPlayerFeatureSupport(doc, name) : -1;
}

int PlayerFeatureSupport(const CString& id, const CString& name)
{
    return Installed().playerFeatureSupport ? Installed().playerFeatureSupport(id, name) : -1;
}

}  // namespace documentservices
