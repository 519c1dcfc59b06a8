/*
 * Routes work on typed library items through one table that pairs each script class name with that
 * class's own functions. Registration walks the table in order, creation looks up a row by name,
 * and the class test compares engine class pointers.
 */
#include "JavaScript/Interp/JSObjLibItemTypes.h"

#include <cstring>

#include "JavaScript/Interp/JSObjLibItemBitmap.h"
#include "JavaScript/Interp/JSObjLibItemFolder.h"
#include "JavaScript/Interp/JSObjLibItemFont.h"
#include "JavaScript/Interp/JSObjLibItemSound.h"
#include "JavaScript/Interp/JSObjLibItemSymbol.h"
#include "JavaScript/Interp/JSObjLibItemVideo.h"

namespace jslibitemclasses {

namespace {

// Plain function pointers let six unrelated namespaces share one interface, provided their
// functions keep exactly these signatures.
struct Row {
    const char* name;
    const JSClass* (*cls)();
    JSObject* (*init)(JSContext*, JS::HandleObject, JS::HandleObject);
    JSObject* (*make)(JSContext*, JS::HandleObject, CLibraryItem*);
};

const Row kRows[] = {
    {"BitmapItem", JSObjLibItemBitmap::Class, JSObjLibItemBitmap::InitClass, JSObjLibItemBitmap::CreateInstance},
    {"SymbolItem", JSObjLibItemSymbol::Class, JSObjLibItemSymbol::InitClass, JSObjLibItemSymbol::CreateInstance},
    {"SoundItem", JSObjLibItemSound::Class, JSObjLibItemSound::InitClass, JSObjLibItemSound::CreateInstance},
    {"VideoItem", JSObjLibItemVideo::Class, JSObjLibItemVideo::InitClass, JSObjLibItemVideo::CreateInstance},
    {"FolderItem", JSObjLibItemFolder::Class, JSObjLibItemFolder::InitClass, JSObjLibItemFolder::CreateInstance},
    {"FontItem", JSObjLibItemFont::Class, JSObjLibItemFont::InitClass, JSObjLibItemFont::CreateInstance},
};

// Matching is exact, so "bitmapitem" finds nothing, and a null name gives null without reaching
// strcmp.
const Row* Find(const char* className)
{
    for (const Row& row : kRows)
        if (className && std::strcmp(row.name, className) == 0)
            return &row;
    return nullptr;
}

}  // namespace

bool InitClasses(JSContext* cx, JS::HandleObject window, JS::HandleObject itemProto)
{
    // The first failure ends the walk; classes registered before it stay registered.
    for (const Row& row : kRows)
        if (!row.init(cx, window, itemProto))
            return false;
    return true;
}

bool HandlesClass(const char* className)
{
    return Find(className) != nullptr;
}

JSObject* CreateInstance(JSContext* cx, const char* className, JS::HandleObject window, CLibraryItem* item)
{
    const Row* row = Find(className);
    // An unknown name gives null without a message.
    return row ? row->make(cx, window, item) : nullptr;
}

bool IsClass(const JSClass* cls)
{
    // Identity is the address of the class structure, not its name.
    for (const Row& row : kRows)
        if (cls && cls == row.cls())
            return true;
    return false;
}

}  // namespace jslibitemclasses
