/*
 * Registers a host class whose callbacks all refuse, makes one host object of it and hands that
 * object to the stage movie, which does the library and preview work in its own script.
 * ConnectToStagePlayer must succeed first: it sets the player pointer that LoadLibraries and the
 * two instance calls test, and until then they do nothing or return 0. In each script call the
 * argument array starts with the receiver, which the argument count leaves out.
 */
#include "LiveStage/StagePreviewManager.h"

#include <vector>

#include "ObjectStore/PicASObj.h"
#include "LiveStage/LiveStage.h"

namespace {

// The stage movie makes no managers, and nothing of one is its to read,
// change or call: every callback answers 1 (not handled).
std::int32_t PreviewManagerRefuse(QXP*, void*, std::int32_t, QXAtom*, void**)
{
    return 1;
}
std::int32_t PreviewManagerRefuseDisconnect(QXP*, void*, void*)
{
    return 1;
}
std::int32_t PreviewManagerRefuseGet(QXP*, void*, void*, QXAtom, QXAtom*)
{
    return 1;
}
std::int32_t PreviewManagerRefuseSet(QXP*, void*, void*, QXAtom, QXAtom)
{
    return 1;
}
std::int32_t PreviewManagerRefuseInvoke(QXP*, void*, void*, QXAtom, std::int32_t, QXAtom*, QXAtom*)
{
    return 1;
}

} // namespace

void StagePreviewManager::ConnectToStagePlayer(CStagePlayer* player)
{
    // The player is recorded only at the end of a successful connection, so a second call does
    // nothing, while one that got no host object can be repeated.
    if (!player || m_player)
        return;
    m_extension = QXANamespaceExtension{};
    m_extension.className = kClassName;
    m_extension.userData = this;
    m_extension.CreateObject = PreviewManagerRefuse;
    m_extension.ObjectDisconnect = PreviewManagerRefuseDisconnect;
    m_extension.GetProperty = PreviewManagerRefuseGet;
    m_extension.SetProperty = PreviewManagerRefuseSet;
    m_extension.InvokeMethod = PreviewManagerRefuseInvoke;
    // The player receives the address of this member and userData points at the manager, so both
    // have to stay in place while the player can use them.
    player->RegisterExtension(&m_extension);
    m_object = player->HostObjectToAtom(this, kClassName);
    if (!m_object)
        return;
    QXAtom self[1] = {m_object};
    player->InvokeMethod(m_object, "Initialize", 0, self);
    QXAtom a[2] = {player->Root(), m_object};
    player->InvokeMethod(player->Root(), "SetPreviewManager", 1, a);
    player->SetPreviewManager(m_object);
    m_player = player;
}

QXAtom StagePreviewManager::LoadLibraries(CPicASObj* object)
{
    if (!object || !object->GetTypeName())
        return 0;
    return LoadLibraries(*object->GetTypeName(), object->GetPreviewClassname(), object->GetLibraryPaths(),
                         object->GetLibraryPathCount());
}

QXAtom StagePreviewManager::LoadLibraries(const CString& typeName, const CString& previewClassName,
                                          const CString* libraryPaths, int libraryPathCount)
{
    if (!m_player || !m_object)
        return 0;
    // The type name's atom is made once here and used again as the first argument of the load call
    // below.
    QXAtom find[2] = {m_object, m_player->StringToAtom(typeName, true)};
    const QXAtom known = m_player->InvokeMethod(m_object, "getLibraryInfoForTypeName", 1, find);
    if (known && known != m_player->NullObjectAtom())
        return known;
    std::vector<QXAtom> a{m_object, find[1], m_player->StringToAtom(previewClassName, true)};
    for (int i = 0; libraryPaths && i < libraryPathCount; ++i)
        a.push_back(m_player->StringToAtom(libraryPaths[i], false));
    // With two library paths the vector holds five atoms (receiver, type name, preview class, two
    // paths) and the count passed is 4.
    return m_player->InvokeMethod(m_object, "loadLibraryInfoForTypeName", static_cast<long>(a.size() - 1), a.data());
}

void StagePreviewManager::finishAddInstances()
{
    if (!m_player)
        return;
    // The player clears its pending mark and tells the stage movie.
    m_player->FinishAddInstances();
}

void StagePreviewManager::addInstanceToFinish(long long first, long long second)
{
    if (!m_player)
        return;
    QXAtom a[3] = {m_object, first, second};
    m_player->InvokeMethod(m_object, "addInstanceToFinish", 2, a);
}
