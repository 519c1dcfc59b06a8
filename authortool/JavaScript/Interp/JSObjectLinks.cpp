// Model objects as script objects: an element, frame, page, library item or
// tool gets one script object, made on its first conversion and kept in a
// link record that the model object (or the tool's peer) owns. The link
// roots the script object (so a script reading the same element twice gets
// the same object, with the properties it set on it); destroying the link
// cuts the script object loose, and every later use of it finds it dead.
// The peers of things without an object of their own (points, paths, the
// topology of a shape, text runs) are owned by their script object instead:
// their link does not root it, follows it when the collector moves it, and
// the object's finaliser deletes the peer.
#include <cstring>
#include <unordered_set>

#include <js/GCAPI.h>
#include <js/Object.h>
#include <js/TracingAPI.h>

#include "AppFramework/SketchDoc.h"
#include "JavaScript/Interp/PluginTool.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjSymbolInstance.h"
#include "JavaScript/Interp/ScriptClasses.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ScriptLink.h"

namespace {

// What every link holds: its script object, whose private data it clears
// when it goes while the engine lives (the object is dead from then on).
// When the engine ends, or the object is finalised, the link forgets the
// object and touches it no more.
class JSLinkedObject : public JSLinkRecord {
public:
    ~JSLinkedObject() override
    {
        JSObject* obj = m_object.unbarrieredGet();
        if (obj && jsinterp::Context())
            JS::SetReservedSlot(obj, jsinterp::kPrivateSlot, JS::UndefinedValue());
    }
    JSObject* Object() const { return m_object; }
    void Forget() { m_object = nullptr; }

protected:
    explicit JSLinkedObject(JSObject* obj) : m_object(obj) {}
    JS::Heap<JSObject*> m_object;
};

class JSObjectLink;

// The links that root their script object, traced by the engine.
std::unordered_set<JSObjectLink*>& Links()
{
    static std::unordered_set<JSObjectLink*> links;
    return links;
}

// A model object's link to its script object: the object is a root while
// the engine lives.
class JSObjectLink : public JSLinkedObject {
public:
    explicit JSObjectLink(JSObject* obj) : JSLinkedObject(obj) { Links().insert(this); }
    ~JSObjectLink() override { Links().erase(this); }
    void Trace(JSTracer* trc) { JS::TraceEdge(trc, &m_object, "script link"); }
};

// The kinds a model object (or a tool's peer) holds.
class JSPicObjData final : public JSObjectLink {
    using JSObjectLink::JSObjectLink;
};
class JSDocumentPageData final : public JSObjectLink {
    using JSObjectLink::JSObjectLink;
};
class JSLibItemData final : public JSObjectLink {
    using JSObjectLink::JSObjectLink;
};
class JSToolObjData final : public JSObjectLink {
    using JSObjectLink::JSObjectLink;
};

JSObject* LinkedObject(JSLinkRecord* record)
{
    auto* link = dynamic_cast<JSObjectLink*>(record);
    return link ? link->Object() : nullptr;
}

class JSObjData;

// The links of peers: weak, updated after each collection.
std::unordered_set<JSObjData*>& WeakLinks()
{
    static std::unordered_set<JSObjData*> links;
    return links;
}

// A peer's link to the script object that owns the peer. It does not keep
// the object alive: after each collection it follows the object to where
// the collector moved it, or lets go of it when it is about to be
// finalised.
class JSObjData final : public JSLinkedObject {
public:
    explicit JSObjData(JSObject* obj) : JSLinkedObject(obj) { WeakLinks().insert(this); }
    ~JSObjData() override { WeakLinks().erase(this); }
    void Sweep(JSTracer* trc) { JS_UpdateWeakPointerAfterGC(trc, &m_object); }
};

// A new object of the class in the document's scope, its private data the
// model object; null without a scope or when the engine cannot make it.
JSObject* MakeObject(CSketchDoc* doc, const char* className, void* model)
{
    JSInterp* host = JSInterp::GetInstance();
    JSContext* cx = JSInterp::GetJSContext();
    JsksDoc* scope = host && doc && cx ? host->GetDocumentScope(doc) : nullptr;
    if (!scope || !scope->GetJavaScriptRoot())
        return nullptr;
    JS::RootedObject window(cx, scope->GetJavaScriptRoot());
    JSAutoRealm realm(cx, window);
    return scriptclasses::CreateInstance(cx, className, window, model);
}

// The object linked through the accessors, or a new one linked there.
template <class Link, class Get, class Set>
JSObject* FindOrMake(CSketchDoc* doc, const char* className, void* model, Get get, Set set)
{
    if (JSObject* linked = LinkedObject(get()))
        return linked;
    JSObject* obj = MakeObject(doc, className, model);
    if (obj)
        set(new Link(obj));
    return obj;
}

// The script class of an element, layer or frame; null for other kinds.
const char* ClassOfPicObj(CPicObj& obj)
{
    if (obj.IsPicLayer())
        return "Layer";
    if (obj.IsPicFrame())
        return "Frame";
    if (obj.IsPicShape())
        return "Shape";
    if (obj.IsPicText())
        return "Text";
    if (obj.IsPicSymbol()) {
        CDocumentPage* page = obj.IsPicSprite() ? static_cast<CPicSymbol&>(obj).GetLibraryPage() : nullptr;
        // A movie clip of a movie clip symbol whose definition makes it a
        // component.
        if (page && page->GetSymbolType() == CDocumentPage::kMovieClip && page->GetPropertySymbol().IsSmart())
            return "ComponentInstance";
        return "SymbolInstance";
    }
    if (obj.IsPicButton())
        return "SymbolInstance";
    // Sound elements take the class of that name too.
    if (obj.IsPicBitmap() || obj.IsPicSound())
        return "Bitmap";
    if (obj.IsPicVideoStream())
        return "Video";
    if (obj.IsPicSwf())
        return "CompiledClipInstance";
    if (obj.IsPicASObj())
        return "ASElement";
    return nullptr;
}

const char* ClassOfLibItem(const CLibraryItem* item)
{
    if (!item)
        return "LibraryItem";
    if (item->IsLibraryDocumentPage())
        return "SymbolItem";
    if (const auto* media = dynamic_cast<const CMediaElem*>(item)) {
        if (media->IsMediaSound())
            return "SoundItem";
        if (media->IsMediaVideoStream())
            return "VideoItem";
        if (media->IsMediaBits())
            return "BitmapItem";
    }
    if (item->IsLibraryFolder())
        return "FolderItem";
    if (item->IsLibraryFont())
        return "FontItem";
    return "LibraryItem";
}

// The private data of a host object of one of the named classes; null for
// another class, an object of no host class, or a dead object.
void* ModelOf(JSObject* obj, std::initializer_list<const char*> classes)
{
    if (!obj)
        return nullptr;
    const JSClass* cls = JS::GetClass(obj);
    if (!scriptclasses::IsHostClass(cls))
        return nullptr;
    bool accepted = false;
    for (const char* name : classes)
        accepted = accepted || std::strcmp(cls->name, name) == 0;
    if (!accepted)
        return nullptr;
    const JS::Value& slot = JS::GetReservedSlot(obj, jsinterp::kPrivateSlot);
    return slot.isUndefined() ? nullptr : slot.toPrivate();
}

}  // namespace

namespace jsinterp {

void TraceScriptLinks(JSTracer* trc)
{
    for (JSObjectLink* link : Links())
        link->Trace(trc);
}

void ForgetScriptLinks()
{
    for (JSObjectLink* link : Links())
        link->Forget();
    for (JSObjData* link : WeakLinks())
        link->Forget();
}

void SweepPeerLinks(JSTracer* trc, void*)
{
    for (JSObjData* link : WeakLinks())
        link->Sweep(trc);
}

bool MoveLibItemLink(CLibraryItem* from, CLibraryItem* to, JSObject* obj)
{
    auto* link = from && to && obj ? dynamic_cast<JSLibItemData*>(from->GetJSLibItemData()) : nullptr;
    if (!link || link->Object() != obj)
        return false;
    // The old link lets go of the object without cutting it loose.
    link->Forget();
    from->SetJSLibItemData(nullptr);
    to->SetJSLibItemData(new JSLibItemData(obj));
    JS::SetReservedSlot(obj, kPrivateSlot, JS::PrivateValue(to));
    return true;
}

}  // namespace jsinterp

JSObject* JSInterp::PicObjToJSObject(CPicObj* obj, CSketchDoc* doc)
{
    if (!obj)
        return nullptr;
    if (obj->IsPicFrame()) {
        auto* frame = static_cast<CPicFrame*>(obj);
        return FindOrMake<JSPicObjData>(
            doc, "Frame", obj, [frame] { return frame->GetJSPicObjDataForFrame(); },
            [frame](JSLinkRecord* link) { frame->SetJSPicObjDataForFrame(link); });
    }
    const char* className = ClassOfPicObj(*obj);
    if (!className)
        return nullptr;
    return FindOrMake<JSPicObjData>(
        doc, className, obj, [obj] { return obj->GetJSPicObjData(); },
        [obj](JSLinkRecord* link) { obj->SetJSPicObjData(link); });
}

JSObject* JSInterp::PicShapeObjToJSObject(CPicShape* shape, CSketchDoc* doc)
{
    if (!shape || !shape->IsPicShape())
        return nullptr;
    if (!shape->IsPicFrame())
        return PicObjToJSObject(shape, doc);
    // A keyframe's own drawing is a Shape of the frame, linked through the
    // element slot (the frame slot holds its Frame object).
    return FindOrMake<JSPicObjData>(
        doc, "Shape", shape, [shape] { return shape->GetJSPicObjData(); },
        [shape](JSLinkRecord* link) { shape->SetJSPicObjData(link); });
}

JSObject* JSInterp::DocumentPageToJSObject(CDocumentPage* page, CSketchDoc* doc)
{
    if (!page)
        return nullptr;
    return FindOrMake<JSDocumentPageData>(
        doc, "Timeline", page, [page] { return page->GetJSDocumentPageData(); },
        [page](JSLinkRecord* link) { page->SetJSDocumentPageData(link); });
}

JSObject* JSInterp::LibItemToJSObject(CLibraryItem* item, CSketchDoc* doc)
{
    const char* className = ClassOfLibItem(item);
    if (!item)
        return MakeObject(doc, className, nullptr);
    return FindOrMake<JSLibItemData>(
        doc, className, item, [item] { return item->GetJSLibItemData(); },
        [item](JSLinkRecord* link) { item->SetJSLibItemData(link); });
}

CPicObj* JSInterp::JSObjectToPicObj(JSObject* obj)
{
    return static_cast<CPicObj*>(ModelOf(obj, {"Layer", "Frame", "Shape", "Text", "SymbolInstance",
                                               "ComponentInstance", "Bitmap", "CompiledClipInstance", "Video",
                                               "ASElement"}));
}

CDocumentPage* JSInterp::JSObjectToDocumentPage(JSObject* obj)
{
    return static_cast<CDocumentPage*>(ModelOf(obj, {"Timeline"}));
}

CLibraryItem* JSInterp::JSObjectToLibItem(JSObject* obj)
{
    return static_cast<CLibraryItem*>(ModelOf(obj, {"LibraryItem", "BitmapItem", "SoundItem", "VideoItem",
                                                    "SymbolItem", "FontItem", "FolderItem"}));
}


JSObject* JSInterp::PeerToJSObject(JSScriptPeer* peer, const char* className, CSketchDoc* doc)
{
    if (!peer || !className)
        return nullptr;
    if (auto* link = dynamic_cast<JSObjData*>(peer->GetJSObjData()); link && link->Object())
        return link->Object();
    JSObject* obj = MakeObject(doc, className, static_cast<void*>(peer));
    if (obj)
        peer->SetJSObjData(new JSObjData(obj));
    return obj;
}

JSScriptPeer* JSInterp::JSObjectToPeer(JSObject* obj, const char* className)
{
    return className ? static_cast<JSScriptPeer*>(ModelOf(obj, {className})) : nullptr;
}

void JSInterp::FinalizeOwnedPeer(JS::GCContext*, JSObject* obj)
{
    const JS::Value& slot = JS::GetReservedSlot(obj, jsinterp::kPrivateSlot);
    if (slot.isUndefined())
        return;
    auto* peer = static_cast<JSScriptPeer*>(slot.toPrivate());
    // The link must not write to the object being finalised.
    if (auto* link = dynamic_cast<JSObjData*>(peer->GetJSObjData()))
        link->Forget();
    delete peer;
}

JSObject* JSInterp::ToolToJSObject(JSObjToolPeer* peer, JsksDoc* scope)
{
    if (!peer)
        return nullptr;
    if (JSObject* linked = LinkedObject(peer->GetJSObjData()))
        return linked;
    JSContext* cx = GetJSContext();
    if (!cx || !scope || !scope->GetJavaScriptRoot())
        return nullptr;
    JS::RootedObject window(cx, scope->GetJavaScriptRoot());
    JSAutoRealm realm(cx, window);
    JSObject* obj = scriptclasses::CreateInstance(cx, "ToolObj", window, static_cast<JSScriptPeer*>(peer));
    if (obj)
        peer->SetJSObjData(new JSToolObjData(obj));
    return obj;
}

JSObjToolPeer* JSInterp::JSObjectToTool(JSObject* obj)
{
    return static_cast<JSObjToolPeer*>(JSObjectToPeer(obj, "ToolObj"));
}

bool jsinterp::ReassignPicObjLink(CPicObj* from, CPicObj* to)
{
    if (!from || !to || from == to)
        return false;
    JSObject* obj = LinkedObject(from->GetJSPicObjData());
    if (!obj)
        return false;
    // The old link goes (clearing the object's model), the new one roots the
    // same object for the new model object.
    JS::RootedObject kept(jsinterp::Context(), obj);
    from->SetJSPicObjData(nullptr);
    to->SetJSPicObjData(new JSPicObjData(kept));
    JS::SetReservedSlot(kept, jsinterp::kPrivateSlot, JS::PrivateValue(to));
    return true;
}
