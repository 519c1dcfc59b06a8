// The property tables of the four script classes whose property ids the
// rest of the application shares: Frame, SymbolInstance, Text and
// TextAttrs. The inspectors, the view's text commands and the undo
// history's descriptors turn an id into the script property's name with
// these lookups, so that a recorded step can be replayed as a script call;
// each class registers exactly these rows.
#pragma once

#include <cstddef>

#include "JavaScript/Utility/JSDOMReflection.h"
#include "mivrel/String.h"

extern const JSPropertyExtraSpec JSObjFrame__s_props_extra[];
extern const std::size_t sizeof_JSObjFrame__s_props_extra;
extern const JSPropertyExtraSpec JSObjSymbol__s_props_extra[];
extern const std::size_t sizeof_JSObjSymbol__s_props_extra;
extern const JSPropertyExtraSpec JSObjText__s_props_extra[];
extern const std::size_t sizeof_JSObjText__s_props_extra;
extern const JSPropertyExtraSpec JSObjTextAttrs__s_props_extra[];
extern const std::size_t sizeof_JSObjTextAttrs__s_props_extra;

// The value names of the Frame and SymbolInstance properties; a value is its
// position.
extern const char16_t* const frame_labelTypeStringArray[];
extern const char16_t* const frame_tweenTypeStringArray[];
extern const char16_t* const frame_rotateTypeStringArray[];
extern const char16_t* const frame_shapeTweenBlendStringArray[];
extern const char16_t* const frame_soundEffectStringArray[];
extern const char16_t* const frame_soundSyncModeStringArray[];
extern const char16_t* const frame_soundLoopModeStringArray[];
extern const char16_t* const symbol_typeStringArray[];
extern const char16_t* const symbol_buttonTrackingStringArray[];
extern const char16_t* const symbol_graphicLoopStringArray[];
extern const char16_t* const symbol_colorModeStringArray[];
extern const char16_t* const symbol_bitmapModeStringArray[];

// The name of a property id; empty (and false) when the table has none.
bool frame_getPropertyName(int id, CString& name);
bool symbol_getPropertyName(int id, CString& name);
CString text_getPropertyName(int id);
CString textAttrs_getPropertyName(int id);
