// Stand-in for the manager of the Vaylo runtime SDKs that player targets
// can use. No SDK is known: the list loads empty, nothing is missing, and
// the calls that record in a document which SDK its target uses, that apply
// added SDKs, or that register built-in SDK versions are only kept, in
// order. The Test Movie subsystem replaces this header's content; callers
// keep including it.
#pragma once

#include <utility>
#include <vector>

#include "mivrel/String.h"

class CSketchDoc;

class VayloSdkManager {
public:
    static VayloSdkManager* GetInstance();

    bool IsSdkListLoaded() const { return sdkListLoaded; }
    void LoadSdkList() { sdkListLoaded = true; }
    // The SDK records and the built-in SDK versions: none.
    int GetSdkCount() const { return 0; }
    int GetBuiltinSdkVersionCount() const { return static_cast<int>(builtinSdkVersions.size()); }
    void ApplyNewSdks(CSketchDoc* document) { appliedDocuments.push_back(document); }
    bool HasMissingSdks() const { return false; }
    void ShowVayloSdkMissingWarning() {}
    void AddToBuiltinSdkList(const CString& version) { builtinSdkVersions.push_back(version); }

    // Records in the document the SDK that the player target uses.
    void AddSdkPathToDocument(CSketchDoc* document, const CString& playerId);

    bool sdkListLoaded = false;
    // Every call of AddSdkPathToDocument: the document and the target.
    std::vector<std::pair<CSketchDoc*, CString>> sdkPathCalls;
    std::vector<CSketchDoc*> appliedDocuments;
    std::vector<CString> builtinSdkVersions;
};
