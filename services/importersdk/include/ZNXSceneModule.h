// "ZNXSceneModule" 6.0: the scenes of the document imported into.
#pragma once

#include "ZNXTypes.h"

class ZNXSceneModule {
public:
    // A new last scene, which the stage view then shows.
    virtual int CreateScene(void*& scene) = 0;
    virtual int SetSceneNameUC(void* scene, const char16_t* name) = 0;
    virtual int SetSceneName(void* scene, const char* name) = 0;
    virtual int GetNumberOfScenes(unsigned short& count) = 0;
    virtual int GetSceneByIndex(void*& scene, unsigned short index) = 0;
    // The scene the view shows when the import returns.
    virtual int SetCurrentScene(void* scene) = 0;
    virtual ~ZNXSceneModule() = default;
};
