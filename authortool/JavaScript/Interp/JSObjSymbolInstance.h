// The members of "SymbolInstance": a graphic, button or movie clip instance
// with its kind, symbol, colour effect, filters, blend mode, bitmap caching
// and background, visibility, graphic playback, button tracking and
// accessibility. The colour term writers are shared with the compiled clip
// class.
#pragma once

class CObList;

#include <jsapi.h>

#include "JavaScript/Utility/JSClassBinding.h"

class CAccessibleInfo;
class CDocumentPage;
class CPicObj;
class GraphicEffectInstance;

namespace JSObjSymbol {
constexpr int propsNum = 35;
extern const JSPropertyExtraSpec s_props_extra[propsNum];
extern const char16_t* const symbol_typeStringArray[];
extern const char16_t* const symbol_buttonTrackingStringArray[];
extern const char16_t* const symbol_graphicLoopStringArray[];
extern const char16_t* const symbol_colorModeStringArray[];
extern const char16_t* const symbol_bitmapModeStringArray[];
const ScriptClassSpec& Members();

// The blend mode of a name (ignoring case; "normal" 1 .. "hardLight" 14),
// -1 for none; and the name of a mode (empty for none).
int BlendModeOfName(const CString& name);
CString NameOfBlendMode(int mode);
}  // namespace JSObjSymbol

// One multiplier (id 4 alpha .. 7 blue) from a percent in -100..100, or one
// offset (id 8 alpha .. 11 blue) in -255..255; false (nothing reported,
// nothing changed) for no effects or a value outside.
bool setInstanceColorPercent(JSContext* cx, GraphicEffectInstance* effects, int id, JS::HandleValue value);
bool setInstanceColorAmount(JSContext* cx, GraphicEffectInstance* effects, int id, JS::HandleValue value);

// What the instance classes share (symbol and compiled clip instances).
// The position of the value's name in the table; a miss reports the bad
// name as a notice the run goes on after (the caller then fails with the
// property's bad value), so both messages reach the run's report; -1.
int LookupInstanceName(JSContext* cx, JS::HandleValue value, const char16_t* const* table);
// The colour mode's position in symbol_colorModeStringArray.
int InstanceColorModeIndex(int kind);
// The colour mode at `index` of that table, the current amount and tint
// colour kept (switching modes reuses the previous mode's amount).
void ApplyInstanceColorMode(GraphicEffectInstance* effects, int index);
// Accessibility by index: 0 name, 1 description, 2 shortcut, 3 tab index,
// 4 silent, 5 force simple. Reading without a record leaves the value; a
// write to a silent record changes only silent itself.
bool GetInstanceAccessibility(JSContext* cx, CAccessibleInfo* info, int index, JS::MutableHandleValue value);
void SetInstanceAccessibility(JSContext* cx, CAccessibleInfo* info, int index, JS::HandleValue value,
                              CDocumentPage* page);

// The filter list a `filters` write gives (the caller owns it): an array of
// filter objects gives its filters; an empty array and every value that is
// no object give none, which removes every filter.
CObList* FilterListOfValue(JSContext* cx, JS::HandleValue value);

namespace jsinterp {
// Moves the script object of `from` to `to`, which takes its place: the
// object stands for `to` from then on. False when `from` has none.
bool ReassignPicObjLink(CPicObj* from, CPicObj* to);
}  // namespace jsinterp
