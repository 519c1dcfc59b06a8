// "ZNXLayerModule" 6.0: the layers of a page (a scene, a symbol instance or
// a library symbol handle), counted from 0 at the top row.
#pragma once

#include "ZNXTypes.h"

class ZNXLayerModule {
public:
    struct ZNXLayerAttributes {
        int kind; // 0 normal, 1 guide, 2 mask
        bool outline;
        bool locked;
        bool hidden;
    };

    virtual int GetNumberOfLayers(unsigned short& count, void* page) = 0;
    virtual int GetLayer(void*& layer, void* page, unsigned short index) = 0;
    // The page's timeline object.
    virtual int GetParent(void*& parent, void* layer) = 0;
    // Under a folder, or at the top or bottom of a page.
    virtual int CreateLayer(void*& layer, void* parent, bool onTop, long duration) = 0;
    // Directly above or below a layer of the page.
    virtual int CreateLayer(void*& layer, void* page, void* referenceLayer, bool above, long duration) = 0;
    virtual int CreateLayerGroup(void*& folder, void* parent, bool onTop) = 0;
    virtual int GetObjectCount(void* layer, unsigned long* count) = 0;
    // At most `size` units, the terminating zero included.
    virtual int GetLayerNameUC(void* layer, char16_t* buffer, unsigned long size) = 0;
    virtual int GetLayerName(void* layer, char* buffer, unsigned long size) = 0;
    virtual int SetLayerNameUC(void* layer, const char16_t* name) = 0;
    virtual int SetLayerName(void* layer, const char* name) = 0;
    virtual int SetLayerColor(void* layer, const ZNXColor& color) = 0;
    virtual int SetLayerAttributes(void* layer, const ZNXLayerAttributes& attributes) = 0;
    virtual int AddLayerToMaskLayer(void* mask, void* layer) = 0;
    virtual int DeleteLayer(void* layer) = 0;
    // Into a folder, or to the top of a page.
    virtual int MoveLayer(void* layer, void* target) = 0;
    virtual ~ZNXLayerModule() = default;
};
