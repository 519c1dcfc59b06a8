// Stand-in for the manager of the Vaylo runtime SDKs that player targets
// can use. No SDK is known: recording in a document which SDK its target
// uses keeps only the calls, in order. The Test Movie subsystem replaces
// this header's content; callers keep including it.
#pragma once

#include <utility>
#include <vector>

#include "mivrel/String.h"

class CSketchDoc;

class VayloSdkManager {
public:
    static VayloSdkManager* GetInstance();

    // Records in the document the SDK that the player target uses.
    void AddSdkPathToDocument(CSketchDoc* document, const CString& playerId);

    // Every call of AddSdkPathToDocument: the document and the target.
    std::vector<std::pair<CSketchDoc*, CString>> sdkPathCalls;
};
