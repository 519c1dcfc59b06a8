/*
 * Creates one shared manager on first use and appends the recorded calls to it.
 */
#include "Publish/standin/VayloSdkManager.h"

VayloSdkManager* VayloSdkManager::GetInstance()
{
    static VayloSdkManager manager;
    return &manager;
}

void VayloSdkManager::AddSdkPathToDocument(CSketchDoc* document, const CString& playerId)
{
    sdkPathCalls.emplace_back(document, playerId);
}
