// The stage movie's previews: the preview manager's library information
// for each type of script-backed object, asked for by type name, and the
// compiled clips' preview movies that display objects are asked to show.
// The stage core carries no script libraries to download, so a type's
// information reports none left, and its preview is an object only when
// the preview class is one of the stage core's own classes; every other
// type has the null preview.
#include "Stage/core/StageCore.h"

namespace stagecore {

namespace {

std::int32_t PreviewNothing(Player&, Object&, const Args&, QXAtom&)
{
    return 0;
}

std::string LibraryKey(const std::string& typeName)
{
    return "library " + typeName;
}

std::int32_t GetLibraryInfo(Player& p, Object& self, const Args& a, QXAtom& r)
{
    r = Heap::kNull;
    const std::string* name = p.heap().StringOf(a[1]);
    if (!name)
        return 0;
    if (auto it = self.props.find(LibraryKey(*name)); it != self.props.end())
        r = it->second;
    return 0;
}

// (type name, preview class name, library paths...): the information is
// kept under the type name, so that a type is loaded once.
std::int32_t LoadLibraryInfo(Player& p, Object& self, const Args& a, QXAtom& r)
{
    r = Heap::kNull;
    Heap& h = p.heap();
    const std::string* name = h.StringOf(a[1]);
    if (!name || name->empty())
        return 0;
    const std::string key = LibraryKey(*name);
    if (auto it = self.props.find(key); it != self.props.end()) {
        r = it->second;
        return 0;
    }
    Object* info = h.New(p.classes().Find("Object"));
    info->props["typeName"] = a[1];
    info->props["numLeftToDownload"] = h.Integer(0);
    QXAtom preview = 0;
    const std::string* previewClass = h.StringOf(a[2]);
    if (previewClass && !previewClass->empty() && p.classes().Find(*previewClass))
        preview = p.Create(*previewClass, Args{});
    info->props["preview"] = preview ? preview : Heap::kNull;
    self.props[key] = info->self;
    r = info->self;
    return 0;
}

std::int32_t RootSetPreviewManager(Player&, Object& self, const Args& a, QXAtom&)
{
    self.props["previewManager"] = a[1];
    return 0;
}

// A display object showing a compiled clip's preview movie: (object id,
// outline flag, outline colour, width, height in pixels or -1, bounds or
// null, the movie's key, then name and value strings of the parameters).
// The display object keeps what it was asked to show until it is unloaded;
// the movie is asked of the host by the object's identifier at the next
// play step.
std::int32_t LoadInstance(Player& p, Object& self, const Args& a, QXAtom&)
{
    Heap& h = p.heap();
    if (!h.StringOf(a[7]))
        return kQXFailed;
    self.props["previewObject"] = a[1];
    self.props["previewOutline"] = h.Bool(h.ToBool(a[2]));
    self.props["previewWidth"] = a[4];
    self.props["previewHeight"] = a[5];
    self.props["previewBounds"] = a[6] ? a[6] : Heap::kNull;
    self.props["previewKey"] = a[7];
    Object* parameters = h.New(p.classes().Find("Array"));
    for (int i = 8; i + 1 <= a.argc; i += 2) {
        if (!h.StringOf(a[i]) || !h.StringOf(a[i + 1]))
            break;
        parameters->elements.push_back(a[i]);
        parameters->elements.push_back(a[i + 1]);
    }
    self.props["previewParameters"] = parameters->self;
    p.InstanceLoaded(&self, h.ToInteger(a[1]));
    return 0;
}

std::int32_t UnloadInstance(Player& p, Object& self, const Args&, QXAtom&)
{
    p.InstanceUnloaded(&self);
    for (const char* name : {"previewObject", "previewOutline", "previewWidth", "previewHeight", "previewBounds",
                             "previewKey", "previewParameters"})
        if (auto it = self.props.find(name); it != self.props.end())
            self.props.erase(it);
    return 0;
}

} // namespace

void AddPreviewClasses(ClassTable& t, Class& root, Class& stageObject)
{
    stageObject.methods["loadInstance"] = LoadInstance;
    stageObject.methods["unloadInstance"] = UnloadInstance;
    Class& manager = t.Add("ZuzorArod.PreviewManager", t.Find("Object"));
    manager.methods["Initialize"] = PreviewNothing;
    manager.methods["getLibraryInfoForTypeName"] = GetLibraryInfo;
    manager.methods["loadLibraryInfoForTypeName"] = LoadLibraryInfo;
    manager.methods["finishAddInstances"] = PreviewNothing;
    manager.methods["addInstanceToFinish"] = PreviewNothing;
    root.methods["SetPreviewManager"] = RootSetPreviewManager;
}

} // namespace stagecore
