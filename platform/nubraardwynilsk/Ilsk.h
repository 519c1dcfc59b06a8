// The layout dialog engine: builds a dialog (or a sub-view) from a layout
// text (XML, described in Formats.md) and binds its controls and their
// visibility to the cells of a property sheet. It measures and places the
// toolkit's controls itself, so layouts are laid out and tested headless.
//
// An engine object (UI_Ilsk) is given three callbacks: the action handler
// (buttons' actions such as "do_ok"), the client widget adapter factory
// (asked for every element the engine does not know, and for "subview"),
// and the custom variables callback (the texts of "${name}" in a layout's
// texts). ParseIlskScript builds the nodes, calls Initialize(), then lays
// the layout out and answers its root, which the caller owns and hands to
// Release before deleting it.
#pragma once

#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nubraardwynilsk/Corvane.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/drawbot/Drawbot.h"

namespace nubraardwynilsk {

using nubraui::controls::SizeF;
using nubraui::controls::UI_Dialog;
using nubraui::controls::UI_DialogP;
using nubraui::controls::UI_View;
using nubraui::controls::UI_ViewP;

// Limits of the layout reader.
constexpr int kMaxLayoutDepth = 64;
constexpr size_t kMaxLayoutElements = 100000;

class UI_Ilsk;
struct LayoutNode;

// What a factory is told about the widget it builds.
struct WidgetNode {
    std::string element;  // the element's name
    std::string name;     // its "name" attribute (the node ID), may be empty
    int line = 0;
};
struct FactoryToken {
    UI_Ilsk* engine = nullptr;
};

// A control the application builds for a layout element.
class ClientWidgetAdapter {
public:
    virtual ~ClientWidgetAdapter() = default;
    virtual UI_ViewP GetView() = 0;
    // The size the control asks for (by default the view's).
    virtual SizeF GetPreferredSize() { return GetView() ? GetView()->GetPreferredSize() : SizeF{}; }
};
using ClientWidgetAdapterP = std::shared_ptr<ClientWidgetAdapter>;

using ActionHandler = std::function<void(const corvane::name_t&, const corvane::any_regular_t&)>;
using ClientWidgetAdapterFactory = std::function<ClientWidgetAdapterP(
    const corvane::name_t& widget, const corvane::dictionary_t& parameters, const WidgetNode& node,
    const FactoryToken& token)>;
using CustomVariablesCallback =
    std::function<corvane::any_regular_t(const corvane::name_t& variable, const corvane::sheet_t* sheet)>;

// The root of a built layout: a dialog window (a layout of kind "dialog")
// or a sub-view ("subview") with the nodes it owns.
class UI_NUBRAIlskRoot {
public:
    virtual ~UI_NUBRAIlskRoot();
    // A dialog root gives the initial focus and runs the window modally;
    // it returns when the window has closed. A sub-view root does nothing.
    virtual void Show();
    // The outermost view of the layout (the dialog's content).
    virtual UI_ViewP GetContainer() const;
    // Gives the keyboard focus to the node that takes it first.
    virtual void SetInitialFocus();
    virtual int GetDefaultLayoutTheme() const { return 0; }
    // The node marked focus="true", else the first text field; null when none.
    virtual UI_ViewP GetNodeWithInitialFocus() const;

    UI_DialogP GetParentDialog() const { return m_dialog; }
    // Lays the layout out at least at width by height (options and the
    // last argument are kept for callers).
    void ILSKAdjust(int options, int width, int height, bool);
    // The size the layout asks for as it stands.
    SizeF GetPreferredSize() const;
    const std::string& GetLayoutName() const { return m_name; }

private:
    friend class UI_Ilsk;
    friend struct LayoutBuilder;
    UI_NUBRAIlskRoot() = default;
    void Layout();

    std::string m_name;
    std::unique_ptr<LayoutNode> m_tree;
    UI_DialogP m_dialog;
    std::vector<ClientWidgetAdapterP> m_adapters;
    std::map<std::string, UI_ViewP> m_nodes;
    UI_ViewP m_initialFocus;
    float m_minWidth = 0;
    float m_minHeight = 0;
    corvane::sheet_ptr m_sheet;
    corvane::sheet_ptr m_second;
};

class UI_Ilsk {
public:
    // `parent` (the main window's node) is kept for callers; the toolkit
    // puts dialogs over the active window.
    UI_Ilsk(const nubraui::drawbot::DrawSupplier* drawSupplier, nubraui::ui::UI_Node* parent);
    virtual ~UI_Ilsk();
    UI_Ilsk(const UI_Ilsk&) = delete;
    UI_Ilsk& operator=(const UI_Ilsk&) = delete;

    void SetActionHandler(ActionHandler handler) { m_actions = std::move(handler); }
    void SetClientWidgetAdpaterFactory(ClientWidgetAdapterFactory factory) { m_factory = std::move(factory); }
    void SetCustomVariablesCallback(CustomVariablesCallback callback) { m_variables = std::move(callback); }

    // Builds the layout bound to the sheets (either may be null), calls
    // Initialize() once the nodes exist, lays it out and answers the root
    // (owned by the caller). Throws corvane::parse_error naming
    // `sourceName` and the line; nothing is left built then.
    UI_NUBRAIlskRoot* ParseIlskScript(std::istream& in, corvane::sheet_ptr sheet, corvane::sheet_ptr second,
                                      const std::string& sourceName = "layout");

    // The named node of the roots built by this object (the latest root
    // first), or null.
    UI_ViewP GetUINodePtr(const std::string& name) const;
    // Evaluates the layouts again after cells changed: visibility, bound
    // controls' values, and the placing (hidden nodes take no room).
    void RunRootBehavior();
    // Forgets a root before the caller deletes it.
    void Release(const UI_NUBRAIlskRoot* root);

    // Called by ParseIlskScript once the nodes exist.
    virtual void Initialize() {}

    const nubraui::drawbot::DrawSupplier* GetDrawSupplier() const { return m_drawSupplier; }
    nubraui::ui::UI_Node* GetParentNode() const { return m_parent; }
    const ClientWidgetAdapterFactory& GetClientWidgetAdapterFactory() const { return m_factory; }

private:
    friend struct LayoutBuilder;
    void Evaluate(UI_NUBRAIlskRoot& root);
    void Fire(const std::string& action, const corvane::any_regular_t& value);

    const nubraui::drawbot::DrawSupplier* m_drawSupplier;
    nubraui::ui::UI_Node* m_parent;
    ActionHandler m_actions;
    ClientWidgetAdapterFactory m_factory;
    CustomVariablesCallback m_variables;
    std::vector<UI_NUBRAIlskRoot*> m_roots;
    bool m_evaluating = false;
};

// Reads the layout texts of sub-views by name (the application reads them
// from its resources); nothing when there is none.
using LayoutLoader = std::function<std::optional<std::string>(const std::string& layoutName)>;

// A view that shows one of several sub-views, each built from a layout of
// its own by the container's own engine object.
class UI_IlskMultiSubViewContainer : public UI_View {
public:
    UI_IlskMultiSubViewContainer();
    ~UI_IlskMultiSubViewContainer() override;

    // Builds a sub-view from the layout `layoutName`, its sheet holding the
    // one cell given (none when `cell` is empty). False when the layout is
    // missing or cannot be read (the error is kept, GetLastError).
    bool InsertSubView(const LayoutLoader& loader, const std::string& layoutName, const corvane::name_t& cell,
                       const corvane::any_regular_t& value);
    // Shows the named sub-view alone; false when there is none of that name.
    bool ActivateSubView(const std::string& layoutName);
    UI_NUBRAIlskRoot* GetSubView(const std::string& layoutName) const;
    const std::string& GetActiveSubView() const { return m_active; }
    UI_Ilsk& GetEngine() { return m_engine; }
    const std::string& GetLastError() const { return m_lastError; }

    // The room the largest sub-view needs.
    float GetNeededWidth() const { return m_neededWidth; }
    float GetNeededHeight() const { return m_neededHeight; }
    SizeF GetPreferredSize() const override { return {m_neededWidth, m_neededHeight}; }

private:
    UI_Ilsk m_engine;
    std::map<std::string, std::unique_ptr<UI_NUBRAIlskRoot>> m_subViews;
    std::map<std::string, corvane::sheet_ptr> m_sheets;
    std::string m_active;
    std::string m_lastError;
    float m_neededWidth = 0;
    float m_neededHeight = 0;
};

// The container of one further layout: the sub-view it holds is built
// from a layout, and a later one takes its place.
class UI_IlskSubViewContainer : public UI_View {
public:
    UI_IlskSubViewContainer();
    ~UI_IlskSubViewContainer() override;

    // Builds a sub-view from the layout `layoutName` (its sheet holding the
    // one cell given, none when `cell` is empty) in place of the one held.
    // False when the layout is missing or cannot be read: the error is
    // kept (GetLastError) and the sub-view held stays.
    bool SetSubView(const LayoutLoader& loader, const std::string& layoutName, const corvane::name_t& cell,
                    const corvane::any_regular_t& value);
    UI_NUBRAIlskRoot* GetSubView() const { return m_subView.get(); }
    const std::string& GetSubViewName() const { return m_name; }
    UI_Ilsk& GetEngine() { return m_engine; }
    const std::string& GetLastError() const { return m_lastError; }
    // The room the sub-view held needs (none without one).
    SizeF GetPreferredSize() const override { return m_needed; }

private:
    UI_Ilsk m_engine;
    std::unique_ptr<UI_NUBRAIlskRoot> m_subView;
    corvane::sheet_ptr m_sheet;
    std::string m_name;
    std::string m_lastError;
    SizeF m_needed{0, 0};
};

// The localised text of a key of the form "$$$/path/KEY=Default text"
// (another text stays as it is), through the installed localiser; without
// one the default text after "=".
void LocalizeString(std::u16string& text);
using Localizer = std::function<std::u16string(const std::u16string& key)>;
void SetLocalizer(Localizer localizer);

// The error raised when a node is asked for as a kind it is not.
[[noreturn]] void ThrowInvalidTypeConversion();

// The named node as a T: null when there is none, the error above when it
// is of another kind.
template <class T>
std::shared_ptr<T> GetUINodeAs(const UI_Ilsk& engine, const std::string& name)
{
    UI_ViewP node = engine.GetUINodePtr(name);
    if (!node)
        return nullptr;
    std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(node);
    if (!typed)
        ThrowInvalidTypeConversion();
    return typed;
}

} // namespace nubraardwynilsk
