// The layout builder: makes a tree of toolkit views from an XML layout
// text (a panel's or a section's resource of type "xml").
//
// Layout text. UTF-8 XML without a document type (no DTD, no entities, no
// network). Each element is one view; its name is the view's class and its
// child elements are the view's children, in order. The outermost element
// is the root of the built tree.
//
//   <UI_SubView id="Root" width="200" height="60">
//     <UI_StaticText id="UI_ViewName" x="8" y="4" width="120" height="16" text="Shape"/>
//     <UI_Checkbox_Kesto id="UI_LOCK" x="8" y="24" width="16" height="16"/>
//   </UI_SubView>
//
// The toolkit's own classes: UI_SubView (a plain container that draws its
// children and hands them the mouse), UI_Divider, UI_StaticText,
// UI_TextButton, UI_Checkbox, UI_RadioButton, UI_TextEdit, UI_Popup,
// UI_PictureButton, UI_DisclosureTriangleButton, UI_ProgressBar, UI_Slider,
// UI_HotTextNumber, UI_StaticImage. Every
// other class name goes to the custom-control factory the build is given
// (the application's own controls); a name it makes nothing of is an error.
//
// Attributes of every element: id (the control id, unique in a layout),
// x, y, width, height (numbers, sizes not negative; 0 when absent), text
// (a "$$$/KEY=Default" text is localised), visible and enabled ("true" or
// "false"), value (a number). The popup also takes items (separated by
// "|"), the picture button image (its image base name).
//
// A text that cannot be read raises UI_NodeBuilderError with the line and
// what is wrong; nothing of it is kept. Limits: 1 MiB of text, elements
// nest at most 64 deep, at most 10,000 elements.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "nubraui/controls/Controls.h"
#include "revozodod/Errors.h"

namespace nubraui::drawbot {
class DrawSupplier;
}

namespace nubraui::controls {

// A plain container of a layout: draws its visible children and hands them
// the mouse.
class UI_LayoutSubView : public UI_View {
public:
    void UI_Draw(drawbot::Drawbot& drawbot) override { DrawChildren(drawbot); }
    bool UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& event) override { return DispatchMouseToChild(event); }
};

// A thin bar between groups of controls, horizontal or vertical by its
// frame.
class UI_Divider : public UI_View {
public:
    void UI_Draw(drawbot::Drawbot& drawbot) override;
};

} // namespace nubraui::controls

namespace nubraui::ui {

class UI_NodeBuilderError : public revozodod::Exception {
public:
    using revozodod::Exception::Exception;
};

// The named controls of a built layout, by control id.
using UI_ControlIdMap = std::map<std::string, controls::UI_ViewP>;
// Makes the application's control for a class name of a layout (UTF-16);
// null: the name is none of the application's.
using UI_CustomControlFactory = std::function<controls::UI_ViewP(const std::u16string& className)>;

// The core library's error for a control of a missing id or another type;
// the id is kept for the caller's report (LastInvalidTypeConversionID).
[[noreturn]] void ThrowInvalidTypeConversion(const std::string& id = {});
// The id of the last typed look-up that failed ("" before any).
const std::string& LastInvalidTypeConversionID();

// The control of an id in a built layout's map (null when absent).
controls::UI_ViewP GetNodeForID(const UI_ControlIdMap& ids, const std::string& id);
// The control of an id as a T; a missing control or one of another type
// raises "Invalid type conversion.".
template <class T> std::shared_ptr<T> GetTypedControlForID(const UI_ControlIdMap& ids, const std::string& id)
{
    auto typed = std::dynamic_pointer_cast<T>(GetNodeForID(ids, id));
    if (!typed)
        ThrowInvalidTypeConversion(id);
    return typed;
}

class UI_NodeBuilder {
public:
    // The layout text; `sourceName` names it in errors.
    explicit UI_NodeBuilder(std::string layout, std::string sourceName = "layout");

    // Builds the tree: returns its root and adds every control with an id
    // to `ids` (and to the builder's own map). Raises UI_NodeBuilderError
    // when the text cannot be read; `ids` is then left as it was.
    controls::UI_ViewP Build(const drawbot::DrawSupplier* supplier, UI_ControlIdMap& ids,
                             const UI_CustomControlFactory& factory);

    const drawbot::DrawSupplier* GetDrawSupplier() const { return m_supplier; }
    const UI_ControlIdMap& GetControls() const { return m_ids; }
    controls::UI_ViewP GetNodeForID(const std::string& id) const { return ui::GetNodeForID(m_ids, id); }
    template <class T> std::shared_ptr<T> GetTypedControlForID(const std::string& id) const
    {
        return ui::GetTypedControlForID<T>(m_ids, id);
    }

private:
    std::string m_layout;
    std::string m_source;
    const drawbot::DrawSupplier* m_supplier = nullptr;
    UI_ControlIdMap m_ids;
};

} // namespace nubraui::ui
