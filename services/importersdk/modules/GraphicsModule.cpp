// The graphics module: filters, filter properties and blend modes of
// imported objects, by the model's script names.
#include "Geometry/GraphicEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "services/importersdk/include/ZNXGraphicsModule.h"
#include "services/importersdk/modules/Modules.h"

namespace importersdk {

namespace {

// The name table's ranges: filter kinds, blend modes, filter properties.
constexpr int kFirstFilter = 0;
constexpr int kFirstBlendName = 7;
constexpr int kLastBlendName = 21;
// SetFilterProperty numbers its properties from 0 at the start of this range, so entries 22 to 38
// correspond to 0 to 16. Inserting a name here shifts the type ranges tested there.
constexpr int kFirstProperty = 22;
constexpr int kLastProperty = 38;

// Movie clip and button instances and classic text take filters; graphic
// instances do not.
GraphicEffectInstance* FilterOwner(CObject* object)
{
    // Behaviour 0 is the graphic instance, which is turned away. A null object matches neither
    // cast, so callers report kZNXWrongKind for it.
    if (auto* symbol = DYNAMIC_DOWNCAST(CPicSymbol, object))
        return symbol->GetBehavior() != 0 ? static_cast<GraphicEffectInstance*>(symbol) : nullptr;
    if (auto* text = DYNAMIC_DOWNCAST(CPicText, object))
        return static_cast<GraphicEffectInstance*>(text);
    return nullptr;
}

// Finds the page for EditWrapping; the result is null when the object is not a CPicObj.
CDocumentPage* PageOf(CObject* object)
{
    auto* obj = DYNAMIC_DOWNCAST(CPicObj, object);
    return obj ? obj->OwnerPage() : nullptr;
}

// Filter changes are made on a copy of the owner's list, which is then handed to
// ChangeGraphicEffectsList; the live list is not edited in place. Names that the table does not
// know leave the object unchanged and still return kZNXOk.
class ZNXGraphicsModuleDefinition final : public ZNXGraphicsModule {
public:
    int AddFilter(void*& handle, const char* name, unsigned long index) override
    {
        if (!handle)
            return kZNXNullArgument;
        CObject* object = Resolve(handle);
        GraphicEffectInstance* owner = FilterOwner(object);
        if (!owner)
            return kZNXWrongKind;
        return Guarded([&] {
            EditWrapping edit(PageOf(object));
            // The lookup spans the whole name table, not just the filter kinds. An id for which
            // NewGraphicEffect makes nothing ends below with kZNXOk and no change.
            const int id = ConvertStringToID(ConvertImporterToCString(name), kFirstFilter, kLastProperty);
            if (id < 0)
                return int{kZNXOk};
            CGraphicEffect* filter = NewGraphicEffect(id);
            if (!filter)
                return int{kZNXOk};
            OwnedGraphicEffectList list(new CObList(10));
            try {
                CopyGraphicEffectList(list.get(), owner->GetFilters());
            } catch (...) {
                // Until it is inserted, the new filter belongs to no list, so it must be deleted
                // by hand if copying the existing filters throws.
                delete filter;
                throw;
            }
            // The index is read as a signed 32-bit number, so 0xFFFFFFFF becomes -1 and means
            // append. FindIndex gives null for a position past the end, which appends as well.
            // With filters A and B, index 1 gives A, new, B.
            const int32_t at = static_cast<int32_t>(static_cast<uint32_t>(index));
            POSITION before = at >= 0 ? list->FindIndex(at) : nullptr;
            if (before)
                list->InsertBefore(before, filter);
            else
                list->AddTail(filter);
            owner->ChangeGraphicEffectsList(list.get(), true, true, -1, -1);
            return int{kZNXOk};
        });
    }

    int SetFilterProperty(void*& handle, unsigned long filterIndex, const char* property, void* value) override
    {
        if (!handle || !value)
            return kZNXNullArgument;
        CObject* object = Resolve(handle);
        GraphicEffectInstance* owner = FilterOwner(object);
        if (!owner)
            return kZNXWrongKind;
        return Guarded([&] {
            EditWrapping edit(PageOf(object));
            const int index = ConvertStringToID(ConvertImporterToCString(property), kFirstProperty, kLastProperty);
            if (index < 0 || !owner->GetFilters())
                return int{kZNXOk};
            int integer = 0;
            double number = 0;
            bool boolean = false;
            SRGB colour{};
            CString text;
            // The property's index decides what value must point to: a double for 0 to 8, a 32-bit
            // integer for 9 to 11, a ZNXColor for 12 to 14, and UTF-16 text above that. Table
            // entry 31, for instance, is index 9 and is read as a flag. Callers must pass the
            // matching type.
            if (index == 0)
                integer = TruncatedStrength(*static_cast<const double*>(value));
            else if (index <= 8)
                number = *static_cast<const double*>(value);
            else if (index <= 11)
                boolean = *static_cast<const int32_t*>(value) != 0;
            else if (index <= 14)
                CopyColor(colour, *static_cast<const ZNXColor*>(value));
            else
                text = TextOf(static_cast<const char16_t*>(value));
            OwnedGraphicEffectList list(new CObList(10));
            CopyGraphicEffectList(list.get(), owner->GetFilters());
            const long long last = static_cast<long long>(list->GetCount()) - 1;
            // An index past the end selects the last filter: with three filters, 9 becomes 2. An
            // empty list gives -1, and the call returns without a change.
            const long long position = std::min<long long>(static_cast<long long>(filterIndex), last);
            if (position < 0)
                return int{kZNXOk};
            auto* filter = static_cast<CGraphicEffect*>(list->GetAt(list->FindIndex(static_cast<int>(position))));
            // One of the five values was filled above according to the index; the others keep
            // their initial values.
            filter->SetProperty(index, integer, number, boolean, colour, text);
            owner->ChangeGraphicEffectsList(list.get(), true, true, -1, -1);
            return int{kZNXOk};
        });
    }

    int SetBlendMode(void*& handle, const char* name) override
    {
        if (!handle)
            return kZNXNullArgument;
        CObject* object = Resolve(handle);
        auto* obj = DYNAMIC_DOWNCAST(CPicObj, object);
        GraphicEffectInstance* effects = obj ? obj->GetGraphicEffect() : nullptr;
        // The test is wider than FilterOwner: whichever object has an effect instance that
        // supports blend modes is accepted.
        if (!effects || !effects->Supports(GraphicEffectInstance::kSupportsBlendMode))
            return kZNXWrongKind;
        return Guarded([&] {
            EditWrapping edit(obj->OwnerPage());
            const int mode = ConvertStringToID(ConvertImporterToCString(name), kFirstBlendName, kLastBlendName);
            // An unknown name leaves the blend mode as it is.
            if (mode >= 0)
                effects->SetBlendMode(static_cast<unsigned char>(mode));
            return int{kZNXOk};
        });
    }

    int SetDrawingObject(void*& shape, bool drawingObject) override
    {
        return ShapeModule()->SetDrawingObject(shape, drawingObject);
    }

private:
    // The double truncated toward zero, kept inside 32 bits (NaN: 0).
    static int TruncatedStrength(double value)
    {
        // NaN is the one value that differs from itself. It has to be caught first, since it would
        // pass both range tests below and reach the cast.
        if (!(value == value))
            return 0;
        // The limits are checked before the cast because converting an out-of-range double to int
        // is undefined. Within them the fraction is dropped, so 3.9 gives 3 and -3.9 gives -3.
        if (value >= 2147483647.0)
            return 2147483647;
        if (value <= -2147483648.0)
            return -2147483647 - 1;
        return static_cast<int>(value);
    }
};

} // namespace

ZNXGraphicsModule* GraphicsModule()
{
    // Shared by callers and built on first use; the module stays owned here.
    static ZNXGraphicsModuleDefinition module;
    return &module;
}

} // namespace importersdk
