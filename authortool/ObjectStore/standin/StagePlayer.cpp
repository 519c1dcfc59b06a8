#include "ObjectStore/standin/StagePlayer.h"

#include <algorithm>

#include "ObjectStore/PicObj.h"

void StageMemoryManager::RemoveStagePlayerIDMappingForPicObj(CPicObj* object)
{
    if (object && object->GetStagePlayerId() > 0)
        m_forgotten.push_back(object);
}

bool CStagePlayerManager::CacheChangedObjects(CPicObj* object, bool changed)
{
    if (std::find(m_changed.begin(), m_changed.end(), object) == m_changed.end())
        m_changed.push_back(object);
    return true;
}

void CStagePlayerManager::CacheObjectAdded(CPicObj* object)
{
    m_added.push_back(object);
}

void CStagePlayerManager::DeleteObject(CPicObj* object)
{
    m_deleted.push_back(object);
}

void CStagePlayerManager::SelectObject(CPicObj* object, bool selected)
{
    if (selected)
        m_selected.push_back(object);
    else
        std::erase(m_selected, object);
}
