// The previews' manager of a live stage player: the host object
// "ZuzorArod.PreviewManager" through which the stage movie loads the script
// libraries of the types of script-backed objects and completes the preview
// instances added in a batch. The stage movie cannot call back into it: its
// host class has no methods or properties of its own.
#pragma once

#include <cstdint>

#include "mivrel/String.h"
#include "playerengine/QXScripting.h"

class CPicASObj;
class CStagePlayer;

class StagePreviewManager
{
public:
    static constexpr const char* kClassName = "ZuzorArod.PreviewManager";

    StagePreviewManager() = default;
    StagePreviewManager(const StagePreviewManager&) = delete;
    StagePreviewManager& operator=(const StagePreviewManager&) = delete;

    // Once, when the player has connected to the stage movie: the host
    // class is registered, the manager's host object made and initialised
    // and handed to the stage movie's root ("SetPreviewManager").
    void ConnectToStagePlayer(CStagePlayer* player);
    CStagePlayer* Player() const { return m_player; }
    QXAtom Object() const { return m_object; }

    // The library information object of a type: the one the stage movie
    // already has for the type name, else the one it makes from the
    // preview class name and the library paths. 0 when not connected.
    QXAtom LoadLibraries(CPicASObj* object);
    QXAtom LoadLibraries(const CString& typeName, const CString& previewClassName, const CString* libraryPaths,
                         int libraryPathCount);
    // The batch of instances added since the last call is complete.
    void finishAddInstances();
    void addInstanceToFinish(long long first, long long second);

private:
    CStagePlayer* m_player = nullptr;
    QXANamespaceExtension m_extension{};
    QXAtom m_object = 0;
};
