/*
 * Copies, compares, switches and stores lists of owned filters, and maps filter kinds to names and
 * back. The kind number ties these together: it picks the class in the factory, indexes both name
 * tables and is the byte written ahead of a filter's record, so renumbering a kind affects stored
 * data as well as lookups. Changes made by index pass through one clamping rule and then through
 * GetGraphicEffectAt, which does the range check. Loading goes through the factory too, so a new
 * kind has to be known there before it can be read back.
 */
#include "Geometry/GraphicEffectList.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Geometry/AdjustColorEffect.h"
#include "Geometry/GradientEffect.h"
#include "mivrel/Archive.h"
#include "mivrel/Collections.h"
#include "mivrel/Exceptions.h"

namespace {

// Ids are positions in this array, so an entry inserted in the middle shifts the ids after it.
// Some names occur twice, such as "normal" at 8 and 51 or "round" at 46 and 49, so a search has to
// be limited to the group it means.
const char* const kNames[] = {
    // 0 to 7: filter kinds
    "dropShadowFilter", "blurFilter", "glowFilter", "bevelFilter", "gradientGlowFilter", "dummy",
    "adjustColorFilter", "gradientBevelFilter",
    // 8 to 21: blend modes 1 to 14
    "normal", "layer", "multiply", "screen", "lighten", "darken", "difference", "add", "subtract", "invert",
    "alpha", "erase", "overlay", "hardLight",
    // 22 to 38: filter properties
    "strength", "blurX", "blurY", "distance", "angle", "brightness", "contrast", "saturation", "hue", "knockout",
    "inner", "hideObject", "color", "shadowColor", "highlightColor", "quality", "type",
    // 39 to 41: filter types
    "inner", "outer", "full",
    // 42 to 44: qualities
    "low", "medium", "high",
    // 45 to 47: stroke caps
    "none", "round", "square",
    // 48 to 50: stroke joins
    "miter", "round", "bevel",
    // 51 to 54: stroke scale modes
    "normal", "Horizontal", "Vertical", "none",
    // 55
    "cacheAsBitmap"};
constexpr int kNameCount = static_cast<int>(sizeof kNames / sizeof kNames[0]);
// Catches an added or dropped entry at build time, but not two entries that changed places.
static_assert(kNameCount == 56);

// Indexed by filter kind. The null holds place 5, so that kinds 6 and 7 keep their positions.
const char16_t* const kAnimCoreIds[] = {u"DropShadow_Filter", u"Blur_Filter",   u"Glow_Filter",
                                        u"Bevel_Filter",      u"GradientGlow_Filter", nullptr,
                                        u"AdjustColor_Filter", u"GradientBevel_Filter"};

CGraphicEffect* EffectAt(POSITION pos, const CObList* list)
{
    CObject* object = list->GetAt(pos);
    return object ? static_cast<CGraphicEffect*>(object) : nullptr;
}

// The position EnableEffect and ResetColorMatrix act on: `index`, or the
// last one past the end; -1 for none.
int ClampedPosition(const CObList* list, int index)
{
    if (!list)
        return -1;
    // With 3 filters, index 7 gives 2 and index 1 stays 1. An empty list gives -1 for index 0, and
    // a negative index passes through unchanged; GetGraphicEffectAt answers null for both.
    const int count = list->GetCount();
    return index >= count ? count - 1 : index;
}

} // namespace

// The caller owns the result. Loading casts a stored byte straight to the enumeration, so the
// default branch is what turns an unknown kind into null.
CGraphicEffect* NewGraphicEffect(GraphicEffectID id)
{
    switch (id) {
    case kDropShadowEffectID:
        return new CDropShadowEffect;
    case kBlurEffectID:
        return new CBlurEffect;
    case kGlowEffectID:
        return new CGlowEffect;
    case kBevelEffectID:
        return new CBevelEffect;
    case kGradientGlowEffectID:
        return new CGradientGlowEffect;
    case kAdjustColorEffectID:
        return new CAdjustColorEffect;
    case kGradientBevelEffectID:
        return new CGradientBevelEffect;
    default:
        return nullptr;
    }
}

std::u16string FilterHelper::GetAnimCoreIdFilterId(GraphicEffectID id)
{
    // The null test is for kind 5: building a string from a null pointer is undefined.
    if (id < 0 || id > 7 || !kAnimCoreIds[id])
        return std::u16string();
    return kAnimCoreIds[id];
}

int GetGraphicEffectIdFromAnimCoreId(const std::u16string& name)
{
    // Kind 5 is left out because its table entry is null and must not reach the string comparison.
    static const int order[] = {0, 1, 2, 3, 4, 7, 6};
    for (int id : order)
        if (name == kAnimCoreIds[id])
            return id;
    return -1;
}

CString ConvertIDToString(int id)
{
    if (id < 0 || id >= kNameCount)
        return CString();
    return CString(kNames[id]);
}

int ConvertStringToID(const CString& text, int first, int last)
{
    // The range is cut to the table, while the result still counts from `first`: "multiply"
    // searched for in 8 to 21 is found at id 10 and gives 2.
    const int from = std::max(first, 0);
    const int to = std::min(last, kNameCount - 1);
    for (int id = from; id <= to; ++id)
        if (text.CompareNoCase(CString(kNames[id])) == 0)
            return id - first;
    return -1;
}

void FreeGraphicEffectsList(CObList* list)
{
    if (!list)
        return;
    // GetNext moves `pos` on before the filter is deleted, and deleting a null element does
    // nothing.
    for (POSITION pos = list->GetHeadPosition(); pos;)
        delete static_cast<CGraphicEffect*>(list->GetNext(pos));
    list->RemoveAll();
    delete list;
}

// Cloning ends before the old filters are deleted, so `dest` and `src` may be the same list. A
// null `src` leaves `dest` empty.
void CopyGraphicEffectList(CObList* dest, const CObList* src)
{
    if (!dest)
        return;
    // The clones are made first, so that a failure leaves `dest` as it was
    // and reaches the caller.
    std::vector<std::unique_ptr<CGraphicEffect>> clones;
    if (src)
        for (POSITION pos = src->GetHeadPosition(); pos;) {
            CGraphicEffect* filter = static_cast<CGraphicEffect*>(const_cast<CObject*>(src->GetNext(pos)));
            if (!filter)
                continue;
            if (CGraphicEffect* clone = filter->Clone())
                clones.emplace_back(clone);
        }
    for (POSITION pos = dest->GetHeadPosition(); pos;)
        delete static_cast<CGraphicEffect*>(dest->GetNext(pos));
    dest->RemoveAll();
    // release() passes ownership to the list, so the vector has nothing left to delete.
    for (auto& clone : clones)
        dest->AddTail(clone.release());
}

void AppendGraphicEffectList(CObList* dest, const CObList* src, int index)
{
    if (!dest || !src)
        return;
    int k = 0;
    for (POSITION pos = src->GetHeadPosition(); pos; ++k) {
        CGraphicEffect* filter = static_cast<CGraphicEffect*>(const_cast<CObject*>(src->GetNext(pos)));
        CGraphicEffect* clone = filter ? filter->Clone() : nullptr;
        if (!clone)
            continue;
        // Adding k keeps the clones in source order: with dest x, y, index 1 and source A, B, A
        // goes before y, and B then finds y at position 2, giving x, A, B, y.
        POSITION at = index >= 0 ? dest->FindIndex(index + k) : nullptr;
        if (at)
            dest->InsertBefore(at, clone);
        else
            dest->AddTail(clone);
    }
}

CObList* CreateDummyGraphicEffectList(const CObList* list)
{
    // A null `list` gives an empty list rather than null, so the caller has a list to free in
    // either case.
    auto* out = new CObList(10);
    if (!list)
        return out;
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        CGraphicEffect* filter = static_cast<CGraphicEffect*>(const_cast<CObject*>(list->GetNext(pos)));
        if (CGraphicEffect* dummy = filter ? filter->CreateDummyGraphicEffect() : nullptr)
            out->AddTail(dummy);
    }
    return out;
}

bool IsGraphicEffectListEqual(const CObList* a, const CObList* b)
{
    if (!a || !b)
        return !a && !b;
    if (a->GetCount() != b->GetCount())
        return false;
    // Filters are paired by position, so two differing filters in swapped order make the lists
    // unequal.
    POSITION pb = b->GetHeadPosition();
    for (POSITION pa = a->GetHeadPosition(); pa && pb;) {
        CGraphicEffect* fa = EffectAt(pa, a);
        CGraphicEffect* fb = EffectAt(pb, b);
        // GetNext changes its argument, so both positions move on only after the elements have
        // been read.
        a->GetNext(pa);
        b->GetNext(pb);
        if (!fa || !fa->IsEffectEqual(fb))
            return false;
    }
    return true;
}

bool HasGraphicEffect(const CObList* list, bool anyEnabled)
{
    if (!list)
        return false;
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        CGraphicEffect* filter = static_cast<CGraphicEffect*>(const_cast<CObject*>(list->GetNext(pos)));
        // A disabled filter counts under neither setting; anyEnabled only drops the validity test.
        if (filter && filter->IsEnabled() && (anyEnabled || filter->IsValidEffect()))
            return true;
    }
    return false;
}

int GetEnabledEffectSize(const CObList* list)
{
    if (!list)
        return 0;
    int count = 0;
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        const CObject* object = list->GetNext(pos);
        if (object && static_cast<const CGraphicEffect*>(object)->IsEnabled())
            ++count;
    }
    return count;
}

void EnableAllEffects(CObList* list, bool enable)
{
    if (!list)
        return;
    for (POSITION pos = list->GetHeadPosition(); pos;)
        if (CObject* object = list->GetNext(pos))
            static_cast<CGraphicEffect*>(object)->SetEnabled(enable);
}

CGraphicEffect* GetGraphicEffectAt(const CObList* list, int index)
{
    // Stopping negative indexes before FindIndex is what lets ClampedPosition use -1 for "none".
    if (!list || index < 0)
        return nullptr;
    POSITION pos = list->FindIndex(index);
    return pos ? EffectAt(pos, list) : nullptr;
}

void EnableEffect(CObList* list, int index, bool enable)
{
    if (CGraphicEffect* filter = GetGraphicEffectAt(list, ClampedPosition(list, index)))
        filter->SetEnabled(enable);
}

void ResetColorMatrix(CObList* list, int index)
{
    CGraphicEffect* filter = GetGraphicEffectAt(list, ClampedPosition(list, index));
    if (CAdjustColorEffect* adjust = filter ? filter->GetCAdjustColorEffectPtr() : nullptr) {
        adjust->SetBrightness(0);
        adjust->SetContrast(0);
        adjust->SetSaturation(0);
        adjust->SetHue(0);
    }
}

void SerializeGraphicEffects(CArchive& ar, CObList* list)
{
    if (ar.IsStoring()) {
        // The count leaves out null elements because the writing loop skips them. Both loops must
        // skip alike, or loading would expect the wrong number of records.
        int32_t count = 0;
        if (list)
            for (POSITION pos = list->GetHeadPosition(); pos;)
                if (list->GetNext(pos))
                    ++count;
        // A null list is stored as a count of 0, the same as an empty one.
        ar << count;
        if (!list)
            return;
        for (POSITION pos = list->GetHeadPosition(); pos;) {
            CObject* object = list->GetNext(pos);
            if (!object)
                continue;
            auto* filter = static_cast<CGraphicEffect*>(object);
            ar << static_cast<uint8_t>(filter->GetEffectID());
            filter->Serialize(ar);
        }
        return;
    }
    int32_t count = 0;
    ar >> count;
    // Every filter takes at least its kind byte, so a damaged count ends at
    // the end of the data.
    for (int32_t i = 0; i < count; ++i) {
        uint8_t kind = 0;
        ar >> kind;
        // The smart pointer holds the filter until it joins the list, so a filter whose record
        // raises is deleted.
        std::unique_ptr<CGraphicEffect> filter(NewGraphicEffect(static_cast<int>(kind)));
        if (!filter)
            AfxThrowArchiveException(CArchiveException::genericException, nullptr);
        if (CBevelEffect* bevel = filter->GetCBevelEffectPtr())
            bevel->FixBadSerialize(ar);
        else
            filter->Serialize(ar);
        // With a null `list` the records are still read, which moves the archive past them, and
        // each filter is deleted at the end of its turn.
        if (list)
            list->AddTail(filter.release());
    }
}
