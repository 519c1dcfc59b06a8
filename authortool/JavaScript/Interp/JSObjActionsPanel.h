// The script class "ActionsPanel": the text and the selection of the
// Actions panel's code editor. The objects hold nothing; each member finds
// the editor through the services the application installs, showing the
// panel when it is hidden, and lets the panel follow the running script's
// stage view while it works when the panel follows none. Text crosses as
// script strings; the editor counts its positions in bytes of its UTF-8
// text, while scripts count characters.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include <jsapi.h>

class CSketchView;

namespace JSObjActionsPanel {

constexpr int propsNum = 1;
constexpr int methodsNum = 8;
const JSClass* Class();

// What the objects ask of the application; the editor is opaque here.
struct EditorServices {
    // The Actions panel's editor, the panel shown (and focused) first when
    // it is not; null without one.
    std::function<void*()> findEditor;
    // The stage view the panel follows (null: none), and making it follow
    // another (null: none), which loads that view's frame script.
    std::function<CSketchView*(void* editor)> followedView;
    std::function<void(void* editor, CSketchView* view)> follow;
    std::function<bool(void* editor)> hasSelection;
    std::function<std::u16string(void* editor)> selectedText;
    std::function<std::u16string(void* editor)> text;
    // Replaces the selection (inserts at the caret without one) and selects
    // what was put in.
    std::function<void(void* editor, const std::u16string& text)> replaceSelectedText;
    std::function<void(void* editor, const std::u16string& text)> setText;
    // Start and end, in bytes of the UTF-8 text.
    std::function<std::pair<int, int>(void* editor)> selection;
    std::function<void(void* editor, std::pair<int, int> selection)> setSelection;
};
void SetEditorServices(EditorServices services);

// The number of bytes the first `count` characters (UTF-16 code units; a
// pair is not split) of the text take in UTF-8; the whole text's when it
// is shorter.
int Utf8Offset(const std::u16string& text, int count);

// Registers the class on the window (entered); the prototype, or null.
JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto);
// A new object for the window of `parent`; null when the engine fails.
JSObject* CreateInstance(JSContext* cx, JS::HandleObject parent);

}  // namespace JSObjActionsPanel
