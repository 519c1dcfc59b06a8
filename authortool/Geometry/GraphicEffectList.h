// Filter lists, the filter factory and the script name table.
//
// A filter list is a CObList (block size 10) of owned CGraphicEffect
// pointers, the first filter applied first. Lists are copied by cloning
// every filter and freed with FreeGraphicEffectsList.
//
// The name table (ids 0 to 55) holds the script names of the filter kinds
// (0 to 7), the blend modes (8 to 21, code + 7), the filter properties
// (22 to 38: the SetProperty index + 22), the filter types (39 to 41),
// the qualities (42 to 44), the stroke caps (45 to 47), joins (48 to 50)
// and scale modes (51 to 54), and "cacheAsBitmap" (55).
//
// Stored form of a list in the binary document: a signed 32-bit count, then
// per filter its kind byte and its record.
#pragma once

#include <memory>
#include <string>

#include "Geometry/GraphicEffect.h"

class CObList;

// A new filter of the kind with its defaults, or null for kind 5 and kinds
// outside 0 to 7.
CGraphicEffect* NewGraphicEffect(GraphicEffectID id);
inline CGraphicEffect* NewGraphicEffect(int id) { return NewGraphicEffect(static_cast<GraphicEffectID>(id)); }

// The motion model's filter container id of a kind ("DropShadow_Filter" ...),
// empty for kind 5 and unknown kinds; and back (-1 when unknown, exact).
namespace FilterHelper {
std::u16string GetAnimCoreIdFilterId(GraphicEffectID id);
}
int GetGraphicEffectIdFromAnimCoreId(const std::u16string& name);

// The name of an id of the table; empty for any other id.
CString ConvertIDToString(int id);
// The position, counted from 0 at `first`, of the first id in first..last
// whose name equals `text` ignoring letter case; -1 when none does.
int ConvertStringToID(const CString& text, int first, int last);

// Deletes every filter and the list; nothing for null.
void FreeGraphicEffectsList(CObList* list);
// Owns a filter list and frees it with FreeGraphicEffectsList.
struct GraphicEffectListDeleter {
    void operator()(CObList* list) const { FreeGraphicEffectsList(list); }
};
using OwnedGraphicEffectList = std::unique_ptr<CObList, GraphicEffectListDeleter>;

// `dest` becomes clones of `src`'s filters (null elements and null clones
// add nothing). Raises what the allocation or a clone raises, leaving
// `dest` empty.
void CopyGraphicEffectList(CObList* dest, const CObList* src);
// Inserts clones of `src`'s filters before position `index` of `dest`, in
// order, or at the end when `index` is negative or past the end.
void AppendGraphicEffectList(CObList* dest, const CObList* src, int index);
// A new list of the neutral filters of `list`'s filters; the caller owns it.
CObList* CreateDummyGraphicEffectList(const CObList* list);
// Both null, or the same count and each filter equal to its partner.
bool IsGraphicEffectListEqual(const CObList* a, const CObList* b);
// Some filter is enabled and, unless anyEnabled, valid.
bool HasGraphicEffect(const CObList* list, bool anyEnabled);
int GetEnabledEffectSize(const CObList* list);
void EnableAllEffects(CObList* list, bool enable);
// The filter at `index`, or the last one when `index` is past the end;
// nothing for a negative index or a null list.
void EnableEffect(CObList* list, int index, bool enable);
// The same choice of filter; an adjust colour filter's four settings
// become 0.
void ResetColorMatrix(CObList* list, int index);
// The filter at `index` (no clamping), or null.
CGraphicEffect* GetGraphicEffectAt(const CObList* list, int index);

// Stores the list, or appends the filters read to it. Loading raises the
// archive exception of cause 1 for an unknown kind (the filters read before
// it stay in the list) and passes on what a record raises.
void SerializeGraphicEffects(CArchive& ar, CObList* list);
