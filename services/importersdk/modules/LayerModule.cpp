// The layer module: the layers of a page, counted from the top row (the
// page keeps them bottom row first), made, named, coloured, masked, moved
// and deleted.
#include <climits>

#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "Utility/MultiByteText.h"
#include "mivrel/Exceptions.h"
#include "services/importersdk/modules/Modules.h"

namespace importersdk {

namespace {

// Passed to the TransactionDescriptor under which DeleteLayer runs.
constexpr int kDeleteLayerEdit = 129;

// The top row first.
CPicLayer* TopLayer(CPicPage* timeline)
{
    // The last child is the top row, so the search runs backwards and skips children that are no
    // layers.
    for (CPicObj* obj = timeline->GetLastChild(); obj; obj = obj->GetPrev())
        if (auto* layer = dynamic_cast<CPicLayer*>(obj))
            return layer;
    return nullptr;
}

// The next layer down, or null under the bottom row. Starting from TopLayer, repeated calls visit
// the rows in the order that plug-ins count them.
CPicLayer* LayerBelow(CPicLayer* layer)
{
    for (CPicObj* obj = layer->GetPrev(); obj; obj = obj->GetPrev())
        if (auto* below = dynamic_cast<CPicLayer*>(obj))
            return below;
    return nullptr;
}

// A page handle's timeline: 9 null, 5 no page, 4 no timeline.
int Timeline(const void* handle, CPicPage*& timeline)
{
    if (!handle)
        return kZNXNullArgument;
    // Besides a page this takes a symbol instance or a library record, so either can stand for the
    // page whose layers are wanted.
    CDocumentPage* page = ZNXGetDocumentPage(handle);
    if (!page)
        return kZNXWrongKind;
    timeline = page->GetContent();
    return timeline ? kZNXOk : kZNXFailed;
}

// Null and wrong-kind handles get separate codes, and on failure `layer` must not be used.
int Layer(const void* handle, CPicLayer*& layer)
{
    if (!handle)
        return kZNXNullArgument;
    layer = ResolveAs<CPicLayer>(handle);
    return layer ? kZNXOk : kZNXWrongKind;
}

// The new row on top of the page.
void ToTop(CPicPage* timeline, CPicLayer* layer)
{
    // A layer that is already the top row is left alone, without being taken out and put back.
    if (TopLayer(timeline) == layer)
        return;
    // Taken out of its present place before it is added again; kLast makes it the last child and
    // so the top row.
    layer->Orphan();
    timeline->AddChild(layer, CPicObj::kLast);
}

// The target of a new row: a folder (and its timeline) or a page's timeline.
int RowParent(void* parent, CPicPage*& timeline, CPicLayer*& folder)
{
    if (!parent)
        return kZNXNullArgument;
    // Tried as a layer first. For a page `folder` stays null, which is how MakeRow tells the two
    // cases apart.
    folder = ResolveAs<CPicLayer>(parent);
    if (folder) {
        // An ordinary layer cannot hold rows, and a folder that is on no page gives no timeline to
        // work in.
        if (!folder->IsFolder() || !folder->Page())
            return kZNXWrongKind;
        timeline = folder->Page();
        return kZNXOk;
    }
    // Whatever keeps Timeline from succeeding is reported as kZNXWrongKind, a page without a
    // timeline included.
    return Timeline(parent, timeline) == kZNXOk ? int{kZNXOk} : int{kZNXWrongKind};
}

// Directly below the folder's row, inside it.
void IntoFolder(CPicPage* timeline, CPicLayer* layer, CPicLayer* folder)
{
    // The row's place and its parent folder are set in separate steps, and both are needed for the
    // row to count as inside.
    timeline->MoveLayer(layer, folder, true, true, folder);
    layer->SetParentFolder(folder);
}

// Stretches the frame at position 0. A duration of zero or less keeps the length the new layer
// came with.
void ApplyDuration(CPicLayer* layer, long duration)
{
    if (duration <= 0)
        return;
    // Capped at INT_MAX / 2 before the cast: with a 32-bit int, 2147483647 becomes 1073741823.
    // This keeps a wide long from being cut to a wrong or negative int.
    if (CPicFrame* first = layer->FindFrame(0))
        first->SetDuration(static_cast<int>(duration > INT_MAX / 2 ? INT_MAX / 2 : duration), false);
}

class ZNXLayerModuleDefinition final : public ZNXLayerModule {
public:
    int GetNumberOfLayers(unsigned short& count, void* page) override
    {
        CPicPage* timeline = nullptr;
        if (const int status = Timeline(page, timeline))
            return status;
        count = 0;
        // Stops at 65535, since one more step would wrap the unsigned short back to 0.
        for (CPicLayer* layer = TopLayer(timeline); layer && count < 0xFFFF; layer = LayerBelow(layer))
            ++count;
        return kZNXOk;
    }
    int GetLayer(void*& out, void* page, unsigned short index) override
    {
        CPicPage* timeline = nullptr;
        if (const int status = Timeline(page, timeline))
            return status;
        CPicLayer* layer = TopLayer(timeline);
        // Index 0 is the top row. On a page with two layers, index 2 steps to the second row, then
        // to null, and is answered with kZNXBadLayerIndex while `out` stays as it was.
        for (unsigned short i = 0; i < index && layer; ++i)
            layer = LayerBelow(layer);
        if (!layer)
            return kZNXBadLayerIndex;
        out = HandleOf(layer);
        return kZNXOk;
    }
    int GetParent(void*& parent, void* handle) override
    {
        CPicLayer* layer = nullptr;
        if (const int status = Layer(handle, layer))
            return status;
        // The answer is the timeline that holds the row, even when the layer sits in a folder.
        CPicPage* timeline = layer->Page();
        if (!timeline)
            return kZNXFailed;
        parent = HandleOf(timeline);
        return kZNXOk;
    }
    int CreateLayer(void*& out, void* parent, bool onTop, long duration) override
    {
        return MakeRow(out, parent, onTop, duration, false);
    }
    // Places the new layer next to a given one, in contrast to the overload above, which knows
    // only the top or a folder.
    int CreateLayer(void*& out, void* page, void* referenceLayer, bool above, long duration) override
    {
        CPicPage* timeline = nullptr;
        if (!page)
            return kZNXNullArgument;
        if (Timeline(page, timeline) != kZNXOk)
            return kZNXWrongKind;
        CPicLayer* reference = nullptr;
        if (const int status = Layer(referenceLayer, reference))
            return status;
        // Only a layer of that page places the new row.
        if (reference->Page() != timeline)
            return kZNXWrongKind;
        return Guarded([&] {
            CPicLayer* layer = nullptr;
            {
                // The inner braces close this edit before the second one opens. A failed AddLayer
                // thus returns without starting the move.
                EditWrapping edit(timeline->OwnerPage());
                layer = timeline->AddLayer(false, true);
            }
            if (!layer)
                return int{kZNXFailed};
            EditWrapping edit(timeline->OwnerPage());
            layer->Orphan();
            // Children run from the bottom row up, so "above" means after the reference and
            // "below" means before it.
            timeline->AddChild(layer, above ? CPicObj::kAfterSibling : CPicObj::kBeforeSibling, reference);
            ApplyDuration(layer, duration);
            out = HandleOf(layer);
            return int{kZNXOk};
        });
    }
    int CreateLayerGroup(void*& folder, void* parent, bool onTop) override
    {
        return MakeRow(folder, parent, onTop, 0, true);
    }
    int GetObjectCount(void* handle, unsigned long* count) override
    {
        // Cleared before the handle is looked at, so a failed call leaves 0 and not an old value.
        if (count)
            *count = 0;
        CPicLayer* layer = nullptr;
        if (const int status = Layer(handle, layer))
            return status;
        unsigned long n = 0;
        for (CPicObj* obj = layer->GetFirstChild(); obj; obj = obj->GetNext()) {
            auto* frame = dynamic_cast<CPicFrame*>(obj);
            if (!frame)
                continue;
            // A frame's own drawing counts as one object however many edges it has. A frame with
            // 12 edges and 3 children adds 4.
            if (frame->shape.nEdges > 0)
                ++n;
            for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
                ++n;
        }
        if (count)
            *count = n;
        return count ? int{kZNXOk} : int{kZNXNullArgument};
    }
    // Copies as much of the name as fits. `size` counts 16-bit units with the terminator, and a
    // shortened name is not reported.
    int GetLayerNameUC(void* handle, char16_t* buffer, unsigned long size) override
    {
        CPicLayer* layer = nullptr;
        if (const int status = Layer(handle, layer))
            return status;
        // Returned before the buffer is tested, so a null buffer is accepted with size 0. It also
        // keeps size - 1 below from wrapping round.
        if (size == 0)
            return kZNXOk;
        if (!buffer)
            return kZNXNullArgument;
        const CString& name = layer->GetName();
        const unsigned long length = static_cast<unsigned long>(name.GetLength());
        // One unit is kept for the terminator. A name of 10 units with size 5 gives n = 4, so four
        // units and a zero are written.
        const unsigned long n = length < size - 1 ? length : size - 1;
        const char16_t* text = name.GetString();
        for (unsigned long i = 0; i < n; ++i)
            buffer[i] = text[i];
        buffer[n] = 0;
        return kZNXOk;
    }
    int GetLayerName(void* handle, char* buffer, unsigned long size) override
    {
        // Bounds the name at 1023 units plus the terminator before it is converted. The handle is
        // checked through the wide call, so a bad handle is reported ahead of a missing buffer.
        char16_t wide[1024];
        if (const int status = GetLayerNameUC(handle, wide, 1024))
            return status;
        if (size == 0)
            return kZNXOk;
        if (!buffer)
            return kZNXNullArgument;
        // The conversion takes its room as an int, so sizes above 0x7FFFFFFF are clamped before
        // the cast.
        const int room = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
        CUTFConversion::WideCharToMBChar(wide, -1, buffer, room, -1);
        return kZNXOk;
    }
    int SetLayerNameUC(void* handle, const char16_t* name) override
    {
        CPicLayer* layer = nullptr;
        if (const int status = Layer(handle, layer))
            return status;
        return Guarded([&] {
            EditWrapping edit(layer->OwnerPage());
            layer->SetName(TextOf(name), false);
            return int{kZNXOk};
        });
    }
    int SetLayerName(void* layer, const char* name) override
    {
        const CString text = ConvertImporterToCString(name);
        return SetLayerNameUC(layer, text.GetString());
    }
    int SetLayerColor(void* handle, const ZNXColor& color) override
    {
        CPicLayer* layer = nullptr;
        if (const int status = Layer(handle, layer))
            return status;
        return Guarded([&] {
            SRGB rgb;
            CopyColor(rgb, color);
            EditWrapping edit(layer->OwnerPage());
            layer->SetLayerColor(rgb.all);
            return int{kZNXOk};
        });
    }
    int SetLayerAttributes(void* handle, const ZNXLayerAttributes& attributes) override
    {
        CPicLayer* layer = nullptr;
        if (const int status = Layer(handle, layer))
            return status;
        return Guarded([&] {
            // A layer inside a hidden folder is hidden too, whatever the caller asked for. The
            // walk goes up the parent folders and stops at the first hidden one; the guard ends it
            // should the parents form a ring.
            bool hidden = attributes.hidden;
            int guard = 0;
            for (CPicLayer* up = layer->GetParentLayer(); up && !hidden && guard < 100000;
                 up = up->GetParentLayer(), ++guard)
                hidden = up->IsHidden();
            EditWrapping edit(layer->OwnerPage());
            layer->SetHidden(hidden, true);
            layer->SetLocked(attributes.locked, true);
            layer->SetOutlineViewMode(attributes.outline);
            // Kind 1 makes a guide and 2 a mask; any other value switches both off. Kind 0 also
            // calls SetNormal, except on a folder.
            layer->SetGuide(attributes.kind == 1);
            layer->SetClipLayer(attributes.kind == 2);
            if (attributes.kind == 0 && !layer->IsFolder())
                layer->SetNormal();
            return int{kZNXOk};
        });
    }
    int AddLayerToMaskLayer(void* maskHandle, void* layerHandle) override
    {
        // A layer cannot mask itself, so two equal handles are refused like a null one.
        if (!maskHandle || !layerHandle || maskHandle == layerHandle)
            return kZNXNullArgument;
        auto* mask = ResolveAs<CPicLayer>(maskHandle);
        auto* layer = ResolveAs<CPicLayer>(layerHandle);
        if (!mask || !layer)
            return kZNXWrongKind;
        return Guarded([&] {
            EditWrapping edit(layer->OwnerPage());
            // The mask is turned into a clip layer before the other layer is attached to it.
            mask->SetClipLayer(true);
            layer->AttachMask(mask);
            return int{kZNXOk};
        });
    }
    int DeleteLayer(void* handle) override
    {
        CPicLayer* layer = nullptr;
        if (const int status = Layer(handle, layer))
            return status;
        // The transaction below runs on the page shown in the view, so without a view nothing is
        // deleted.
        CSketchView* view = ZNXKestoApplication::GetInstance()->GetView();
        if (!view)
            return kZNXFailed;
        return Guarded([&] {
            TransactionBlock block(view->GetPage());
            block.BeginTransaction(256, TransactionDescriptor(kDeleteLayerEdit));
            // MFC code throws its exceptions as pointers; the second handler takes those thrown as
            // objects. Both hand the exception to AbortTransaction.
            try {
                layer->Clear();
            } catch (CException* e) {
                block.AbortTransaction(e);
            } catch (CException& e) {
                block.AbortTransaction(&e);
            }
            block.EndTransaction();
            return int{kZNXOk};
        });
    }
    // A target that resolves to a layer has to be a folder and takes the layer in; any other
    // target has to give a timeline, where the layer becomes the top row.
    int MoveLayer(void* handle, void* target) override
    {
        if (!handle || !target)
            return kZNXNullArgument;
        auto* layer = ResolveAs<CPicLayer>(handle);
        if (!layer)
            return kZNXWrongKind;
        if (layer == ResolveAs<CPicLayer>(target))
            return kZNXWrongKind;
        if (auto* folder = ResolveAs<CPicLayer>(target)) {
            // Refuses to put a folder into one of its own subfolders, which would close the parent
            // chain into a ring. With B inside A, moving A into B walks from B up to A and finds
            // it.
            if (!folder->IsFolder() || !folder->Page() || IsInside(folder, layer))
                return kZNXWrongKind;
            return Guarded([&] {
                EditWrapping edit(folder->OwnerPage());
                IntoFolder(folder->Page(), layer, folder);
                return int{kZNXOk};
            });
        }
        CPicPage* timeline = nullptr;
        if (Timeline(target, timeline) != kZNXOk)
            return kZNXWrongKind;
        return Guarded([&] {
            EditWrapping edit(timeline->OwnerPage());
            ToTop(timeline, layer);
            return int{kZNXOk};
        });
    }

private:
    // Whether `layer` is `folder` or one of its folders.
    static bool IsInside(CPicLayer* layer, CPicLayer* folder)
    {
        // Bounds the climb, so that the search ends even if the parent links run in a circle.
        int guard = 0;
        for (CPicLayer* up = layer; up && guard < 100000; up = up->GetParentLayer(), ++guard)
            if (up == folder)
                return true;
        return false;
    }
    // The shared way for new layers and new folders. `out` is written only once the row is in
    // place.
    static int MakeRow(void*& out, void* parent, bool onTop, long duration, bool asFolder)
    {
        CPicPage* timeline = nullptr;
        CPicLayer* folder = nullptr;
        if (const int status = RowParent(parent, timeline, folder))
            return status;
        return Guarded([&] {
            EditWrapping edit(timeline->OwnerPage());
            CPicLayer* layer = asFolder ? timeline->AddFolder() : timeline->AddLayer(false, true);
            if (!layer)
                return int{kZNXFailed};
            // A folder as parent outranks `onTop`, which matters only for a page. With neither,
            // the row stays where the page put it.
            if (folder)
                IntoFolder(timeline, layer, folder);
            else if (onTop)
                ToTop(timeline, layer);
            // Folders get no duration; CreateLayerGroup passes 0 just to fill the parameter.
            if (!asFolder)
                ApplyDuration(layer, duration);
            out = HandleOf(layer);
            return int{kZNXOk};
        });
    }
};

} // namespace

ZNXLayerModule* LayerModule()
{
    // One object, without data members, serves every caller for the life of the program.
    static ZNXLayerModuleDefinition module;
    return &module;
}

} // namespace importersdk
