// The text classes of scripts: "Text" (a classic text field's settings,
// characters and attributes over ranges, its style runs), "TextRun" (one
// style run: its characters and attributes) and "TextAttrs" (a style's
// character and paragraph attributes, a copy of its own or linked to a run,
// whose writes change the run's characters). TextRun and TextAttrs objects
// own their peers; a run reaches its field through the field's Text object
// (kept in the run object's third slot), so a run of a deleted field is
// dead, and a linked TextAttrs keeps its run object alive.
#pragma once

#include <jsapi.h>

#include "JavaScript/Utility/JSClassBinding.h"

class CPicText;
class CSketchDoc;

namespace JSObjText {
constexpr int propsNum = 29;
constexpr int methodsNum = 5;
extern const JSPropertyExtraSpec s_props_extra[propsNum];
extern const JSFunctionExtraSpec s_methods_extra[methodsNum];
extern const char16_t* const text_textTypeStringArray[];
extern const char16_t* const text_lineTypeStringArray[];
extern const char16_t* const text_orientationStringArray[];
extern const char16_t* const text_fontRenderingModeStringArray[];
const ScriptClassSpec& Members();

// The methods as the document's methods call them: `self` a Text object,
// the arguments laid out as the script method's.
bool setTextString(JSContext* cx, JS::HandleObject self, const JS::CallArgs& args);
bool getTextAttr(JSContext* cx, JS::HandleObject self, const JS::CallArgs& args);
bool setTextAttr(JSContext* cx, JS::HandleObject self, const JS::CallArgs& args);
}  // namespace JSObjText

namespace JSObjTextRun {
constexpr int propsNum = 3;
extern const JSPropertyExtraSpec s_props_extra[propsNum];
const ScriptClassSpec& Spec();
}  // namespace JSObjTextRun

namespace JSObjTextAttrs {
constexpr int propsNum = 20;
extern const JSPropertyExtraSpec s_props_extra[propsNum];
extern const char16_t* const textStyle_characterPositionStringArray[];
extern const char16_t* const textStyle_textAlignmentStringArray[];
struct StyleFlag {
    uint8_t tinyid;
    uint32_t mask;
};
extern const StyleFlag s_prop_styleflags[19];
// The mask of a property's attribute (0 for none).
uint32_t MaskOf(int tinyid);
const ScriptClassSpec& Spec();
}  // namespace JSObjTextAttrs

namespace jstextclasses {
// Registers TextRun and TextAttrs on the window (entered).
bool InitClasses(JSContext* cx, JS::HandleObject window);
// A new object of one of the two for the window, the peer in its private
// slot; null for another name.
JSObject* CreateInstance(JSContext* cx, const char* className, JS::HandleObject window, void* peer);
bool IsClass(const JSClass* cls);
}  // namespace jstextclasses
