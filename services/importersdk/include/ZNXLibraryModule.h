// "ZNXLibraryModule" 6.0: folders and symbols of the library of the
// document imported into. Item handles last until the import returns.
#pragma once

#include "ZNXTypes.h"

class ZNXLibraryModule {
public:
    // The symbol type of a new item; any other value makes a graphic.
    enum ZNXItemBehavior : int { kZNXMovieClip = 0, kZNXButton = 1, kZNXGraphic = 2 };

    virtual int CreateFolderUC(void*& folder, const char16_t* name, void* parentFolder) = 0;
    virtual int CreateFolder(void*& folder, const char* name, void* parentFolder) = 0;
    virtual int CreateItemUC(void*& item, const char16_t* name, ZNXItemBehavior behavior, void* parentFolder) = 0;
    virtual int CreateItem(void*& item, const char* name, ZNXItemBehavior behavior, void* parentFolder) = 0;
    virtual int SelectItemUC(void*& item, const char16_t* name) = 0;
    virtual int SelectItem(void*& item, const char* name) = 0;
    virtual int SelectFolderUC(void*& folder, const char16_t* name) = 0;
    virtual int SelectFolder(void*& folder, const char* name) = 0;
    virtual int SetScale9(void* item, bool enable, ZNXRect& rect) = 0;
    virtual int MoveItemToFolder(void* item, void* folder) = 0;
    virtual int SelectItemInFolderUC(void*& item, void* folder, const char16_t* name) = 0;
    virtual int SelectItemInFolder(void*& item, void* folder, const char* name) = 0;
    virtual int RemoveItem(void* item) = 0;
    virtual ~ZNXLibraryModule() = default;
};
