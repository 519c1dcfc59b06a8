// The adapters through which layout dialogs build the application's own
// controls: each factory is given a widget's parameters, node and token,
// and answers an adapter holding the control its identifier (the widget's
// name) asks for, or null when it knows none. The control gets the
// identifier as its node ID, so the dialog finds it with GetUINodePtr and
// reads and writes its value itself; the adapter takes only construction
// settings from the layout (sizes, state, orientation, border).
//
// Every adapter wraps its control in a root, the handle through which the
// dialog shows it and reaches it as a node. The engine measures an adapter
// through GetPreferredSize and places its view itself.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "nubraardwynilsk/Ilsk.h"
#include "nubraui/drawbot/Drawbot.h"

class CLibraryItem;

namespace tarvel {
class UI_PictureButton_Kesto;
}

namespace tarvel::custom_controls {

using nubraui::controls::UI_View;
using nubraui::controls::UI_ViewP;

// The handle of an adapter's control. A root holds the control either by
// counted reference or by plain pointer (then the layout's node keeps it).
class UI_KestoAdapterRoot {
public:
    UI_KestoAdapterRoot(std::string name, const nubraardwynilsk::FactoryToken& token, UI_ViewP control,
                        bool counted);
    virtual ~UI_KestoAdapterRoot();
    UI_KestoAdapterRoot(const UI_KestoAdapterRoot&) = delete;
    UI_KestoAdapterRoot& operator=(const UI_KestoAdapterRoot&) = delete;

    // Shows the control.
    virtual void Show();
    // A new reference to the control (null once a plain-pointer root's
    // control is gone).
    virtual UI_ViewP GetContainer() const;

    const std::string& GetName() const { return m_name; }
    bool HoldsCountedReference() const { return m_counted != nullptr; }

private:
    std::string m_name;
    nubraardwynilsk::FactoryToken m_token;
    UI_ViewP m_counted;
    std::weak_ptr<UI_View> m_plain;
};

// The roots, one class per kind of adapter.
#define KESTO_ADAPTER_ROOT(Name)                                    \
    class Name : public UI_KestoAdapterRoot {                       \
    public:                                                         \
        using UI_KestoAdapterRoot::UI_KestoAdapterRoot;             \
    };
KESTO_ADAPTER_ROOT(UI_PictureButton_KestoRoot)
KESTO_ADAPTER_ROOT(UI_KestoSwatchRoot)
KESTO_ADAPTER_ROOT(UI_FontMenuRoot)
KESTO_ADAPTER_ROOT(UI_Checkbox_KestoRoot)
KESTO_ADAPTER_ROOT(UI_TextEdit_KestoRoot)
KESTO_ADAPTER_ROOT(UI_RadioButton_KestoRoot)
KESTO_ADAPTER_ROOT(UI_RegistrationControl_KestoRoot)
KESTO_ADAPTER_ROOT(UI_Popup_KestoRoot)
KESTO_ADAPTER_ROOT(UI_MenuPictureButtonRoot)
KESTO_ADAPTER_ROOT(UI_AnchorModeButtonGroupRoot)
KESTO_ADAPTER_ROOT(UI_KestoTreeRoot)
KESTO_ADAPTER_ROOT(UI_KestoPlaceholderRoot)
KESTO_ADAPTER_ROOT(UI_SubviewContainerRoot)
KESTO_ADAPTER_ROOT(UI_KestoListBoxRoot)
KESTO_ADAPTER_ROOT(UI_KestoPreviewRoot)
#undef KESTO_ADAPTER_ROOT

// What every adapter keeps of its widget: the identifier, the label and
// tooltip texts ("text" and "tooltip"), the preferred size, the focus
// flag ("focus"); its control and root.
class UI_KestoWidgetAdapter : public nubraardwynilsk::ClientWidgetAdapter {
public:
    UI_KestoWidgetAdapter(const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
                          const nubraardwynilsk::FactoryToken& token);
    ~UI_KestoWidgetAdapter() override;

    // The control, handed to the engine, which inserts and places it.
    UI_ViewP GetView() override { return m_control; }
    // The size the adapter measures for its control.
    nubraui::controls::SizeF GetPreferredSize() override { return Measure(); }
    virtual nubraui::controls::SizeF Measure() { return {m_preferredWidth, m_preferredHeight}; }

    // The root's control; null when the adapter made none.
    UI_ViewP GetContainer() const { return m_root ? m_root->GetContainer() : nullptr; }
    UI_KestoAdapterRoot* GetNUBRAIlskRoot() const { return m_root.get(); }
    virtual bool GetIsContainer() const { return false; }

    const std::u16string& GetIdentifier() const { return m_identifier; }
    const std::u16string& GetLabelText() const { return m_label; }
    int GetPreferredWidth() const { return static_cast<int>(m_preferredWidth); }
    int GetPreferredHeight() const { return static_cast<int>(m_preferredHeight); }

protected:
    // The identifier is exactly `text`, or (prefix) begins with it.
    bool IdentifierIs(const char* text) const;
    bool IdentifierBegins(const char* text) const;
    // The "width" and "height" numbers (truncated), else the defaults.
    void SizeFromParameters(int defaultWidth, int defaultHeight);
    // Node ID, the tooltip (localised, 400 wide) where asked, the focus
    // flag where asked, shown.
    void Finish(const UI_ViewP& control, bool tooltip, bool focus);
    // The root replaces any earlier one; the adapter keeps the control.
    void SetRoot(std::unique_ptr<UI_KestoAdapterRoot> root)
    {
        m_root = std::move(root);
        m_control = m_root ? m_root->GetContainer() : nullptr;
    }

    corvane::dictionary_t m_parameters;
    nubraardwynilsk::FactoryToken m_token;
    std::u16string m_identifier;
    std::u16string m_label;
    std::u16string m_toolTip;
    bool m_wantsFocus = true;
    float m_preferredWidth = 0;
    float m_preferredHeight = 0;

private:
    UI_ViewP m_control;
    std::unique_ptr<UI_KestoAdapterRoot> m_root;
};

// The parameter of that name as a number, string or truth value; absent or
// of another kind gives the default (no conversion is tried).
double NumberParameter(const corvane::dictionary_t& parameters, const char* name, double fallback);
std::string StringParameter(const corvane::dictionary_t& parameters, const char* name, const std::string& fallback);
bool BoolParameter(const corvane::dictionary_t& parameters, const char* name, bool fallback);

class UI_TextEdit_KestoAdapter : public UI_KestoWidgetAdapter {
public:
    UI_TextEdit_KestoAdapter(const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
                             const nubraardwynilsk::FactoryToken& token);
};

class UI_Checkbox_KestoAdapter : public UI_KestoWidgetAdapter {
public:
    UI_Checkbox_KestoAdapter(const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
                             const nubraardwynilsk::FactoryToken& token);
    nubraui::controls::SizeF Measure() override;

private:
    std::weak_ptr<UI_View> m_checkbox;
};

class UI_Popup_KestoAdapter : public UI_KestoWidgetAdapter {
public:
    UI_Popup_KestoAdapter(const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
                          const nubraardwynilsk::FactoryToken& token);
    nubraui::controls::SizeF Measure() override;

private:
    std::weak_ptr<UI_View> m_popup;
};

class UI_MenuPictureButtonAdapter : public UI_KestoWidgetAdapter {
public:
    UI_MenuPictureButtonAdapter(const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
                                const nubraardwynilsk::FactoryToken& token);
};

class UI_KestoSwatchAdapter : public UI_KestoWidgetAdapter {
public:
    UI_KestoSwatchAdapter(const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
                          const nubraardwynilsk::FactoryToken& token);
};

class UI_FontMenuAdapter : public UI_KestoWidgetAdapter {
public:
    UI_FontMenuAdapter(const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
                       const nubraardwynilsk::FactoryToken& token);
};

class UI_RadioButton_KestoAdapter : public UI_KestoWidgetAdapter {
public:
    UI_RadioButton_KestoAdapter(const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
                                const nubraardwynilsk::FactoryToken& token);
    nubraui::controls::SizeF Measure() override;

private:
    std::shared_ptr<UI_View> m_radio;
};

class UI_RegistrationControl_KestoAdapter : public UI_KestoWidgetAdapter {
public:
    UI_RegistrationControl_KestoAdapter(const corvane::dictionary_t& parameters,
                                        const nubraardwynilsk::WidgetNode& node,
                                        const nubraardwynilsk::FactoryToken& token);
};

class UI_AnchorModeButtonGroupAdapter : public UI_KestoWidgetAdapter {
public:
    UI_AnchorModeButtonGroupAdapter(const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
                                    const nubraardwynilsk::FactoryToken& token);
    bool GetIsContainer() const override { return true; }
};

// The library tree of dialogs: always the dialogs' library item tree
// (whatever the identifier; none without the application's maker), 200 by
// 200 unless given, wanting the focus; its root "kesto_libray_tree" holds
// it by plain pointer.
class UI_LibraryTreeAdapter : public UI_KestoWidgetAdapter {
public:
    UI_LibraryTreeAdapter(const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
                          const nubraardwynilsk::FactoryToken& token);
    bool GetIsContainer() const override { return true; }
};

// The dialogs' trees by identifier (exact): the Font Embedding tree for
// "UI_TREE_FONTS", the Preferences category tree
// for "UI_PREFS_TREE", the component parameter tree for "UI_UPP_ITEM_TREE",
// the item tree for "UI_ITEM_TREE", "UI_ITEM_TREE1", "UI_ITEM_TREE2",
// "UI_NEW_TYPES_TREE", "UI_SELECT_LANG_TREE", "UI_ACTIVE_LANG_TREE",
// "UI_TEMPLATE_TYPES_TREE", "UI_TEMPLATES_TREE", "UI_URLS_TREE",
// "UI_TARGET_TREE", "UI_SCHEMA_TREE" and "UI_SHORTCUT_TREE"; any other
// identifier none. 200 by 200 unless
// given, wanting the focus as the widget says; its root "kesto_tree" holds
// it by plain pointer.
class UI_KestoTreeAdapter : public UI_KestoWidgetAdapter {
public:
    UI_KestoTreeAdapter(const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
                        const nubraardwynilsk::FactoryToken& token);
};

// The generic slot of editors, previews, trees and the wizard page title,
// by identifier (exact; see the factory); 200 by 200 unless given. The
// root, named after the control, is made with the control and holds it.
class UI_KestoPlaceholderAdapter : public UI_KestoWidgetAdapter {
public:
    UI_KestoPlaceholderAdapter(const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
                               const nubraardwynilsk::FactoryToken& token);
    bool GetIsContainer() const override { return true; }
};

// The placeholder's player preview ("UI_PREVIEW") lives above the dialogs:
// the application installs its maker; without one that identifier makes
// no control.
using PlayerPreviewMaker = std::function<UI_ViewP()>;
void SetPlaceholderPlayerPreviewMaker(PlayerPreviewMaker maker);

// Draws a library item into a rectangle of a dialog's item preview; false
// when it drew nothing. The Library panel's module installs the drawer its
// own preview pane draws with; without one the preview shows the item's
// name.
using ItemPreviewDrawer =
    std::function<bool(CLibraryItem* item, nubraui::drawbot::Drawbot& drawbot, const nubraui::drawbot::RectT<float>& rect)>;
ItemPreviewDrawer SetItemPreviewDrawer(ItemPreviewDrawer drawer);

// The library item preview of dialogs (the swap dialogs, Sound
// Properties): the item the dialog chose drawn as the Library panel's
// preview pane draws it, never played, deaf to the mouse.
class LibraryItemPreviewView : public UI_View {
public:
    void PreviewThis(CLibraryItem* item);
    CLibraryItem* GetItem() const { return m_item; }
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;

private:
    CLibraryItem* m_item = nullptr;
};

// The library item preview, whatever the identifier: 100 by 100 unless
// given; its root "kesto_preview" holds it.
class UI_KestoPreviewAdapter : public UI_KestoWidgetAdapter {
public:
    UI_KestoPreviewAdapter(const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
                           const nubraardwynilsk::FactoryToken& token);
    bool GetIsContainer() const override { return true; }
};

// The application's list box for exactly "UI_KESTO_LISTBOX" (any other
// identifier none): "orientation" "horizontal" puts its items side by
// side, "useCheckboxes" gives them check boxes, "wrap_items" wraps a
// horizontal list into rows. 200 by 200 unless given; its root
// "kesto_listbox" holds it by plain pointer.
class UI_KestoListBoxAdapter : public UI_KestoWidgetAdapter {
public:
    UI_KestoListBoxAdapter(const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
                           const nubraardwynilsk::FactoryToken& token);
};

// The containers of further layouts: of one layout for exactly
// "UI_SUBVIEW_CONTAINER", of the pages the multi-view dialogs fill it with
// for exactly "UI_MULTI_SUBVIEW_CONTAINER"; any other identifier none. 10
// by 10 unless given, and never less than its layouts need; its root
// "kesto_SubviewContainer" holds it.
class UI_SubviewContainerAdapter : public UI_KestoWidgetAdapter {
public:
    UI_SubviewContainerAdapter(const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
                               const nubraardwynilsk::FactoryToken& token);
    nubraui::controls::SizeF Measure() override;
};

// A picture button: made only when the parameters hold "image" (the
// factory calls CreateAndInitializeButton then); it measures its image
// with a margin of 4 all round.
class UI_PictureButton_KestoAdapter : public UI_KestoWidgetAdapter {
public:
    UI_PictureButton_KestoAdapter(const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
                                  const nubraardwynilsk::FactoryToken& token);
    bool IsImageButton() const;
    void CreateAndInitializeButton();
    nubraui::controls::SizeF Measure() override;

protected:
    virtual std::shared_ptr<UI_PictureButton_Kesto> CreatePictureButton();

private:
    std::shared_ptr<UI_PictureButton_Kesto> m_button;
};

class UI_PictureButtonEnabler_KestoAdapter : public UI_PictureButton_KestoAdapter {
public:
    using UI_PictureButton_KestoAdapter::UI_PictureButton_KestoAdapter;

protected:
    std::shared_ptr<UI_PictureButton_Kesto> CreatePictureButton() override;
};

// The factories (the dialogs' custom control maps hold them).
#define KESTO_ADAPTER_FACTORY(Name)                                                               \
    nubraardwynilsk::ClientWidgetAdapterP Name(const corvane::dictionary_t& parameters,           \
                                               const nubraardwynilsk::WidgetNode& node,           \
                                               const nubraardwynilsk::FactoryToken& token);
// "UI_KEYPRESS_EVENT_EDIT", "UI_TextEdit_Kesto…", "UI_IDENTIFIER", "UI_CLASS",
// "UI_BASECLASS", "UI_INPUT_IDENTIFIER", "UI_INPUT_SYMBOL".
KESTO_ADAPTER_FACTORY(UI_TextEdit_KestoAdapterFactory)
// "UI_Checkbox_Kesto…" and nine fixed identifiers.
KESTO_ADAPTER_FACTORY(UI_Checkbox_KestoAdapterFactory)
// "UI_Popup_Kesto…" and "UI_POPUP_SKIN".
KESTO_ADAPTER_FACTORY(UI_Popup_KestoAdapterFactory)
// "UI_PICTURE_POPUP" and "IDC_CUSTOM_ICON_SELECT".
KESTO_ADAPTER_FACTORY(MenuPictureButtonAdapterFactory)
// Always a colour swatch of solid colours without alpha, 20 by 16.
KESTO_ADAPTER_FACTORY(SwatchAdapterFactory)
// Font name and font style popups.
KESTO_ADAPTER_FACTORY(FontMenuAdapterFactory)
// "UI_KESTORADIO…", "UI_RADIO_EMBEDDED", "UI_RADIO_VIDEO".
KESTO_ADAPTER_FACTORY(RadioButtonAdapterFactory)
// Always a registration grid, 24 by 24.
KESTO_ADAPTER_FACTORY(UI_RegistrationControl_KestoAdapterFactory)
// Always the nine anchor buttons.
KESTO_ADAPTER_FACTORY(AnchorModeButtonGroupAdapterFactory)
// A picture button, or its player-version enabler form, when "image" is given.
KESTO_ADAPTER_FACTORY(PictureButtonAdapterFactory)
// A picture button showing the "image" parameter's icon in the small size.
KESTO_ADAPTER_FACTORY(SmallPictureButtonFactory)
// Any identifier: the dialogs' library tree.
KESTO_ADAPTER_FACTORY(LibraryTreeAdapterFactory)
KESTO_ADAPTER_FACTORY(PictureButtonEnablerAdapterFactory)
// The item tree for the tree identifiers above.
KESTO_ADAPTER_FACTORY(TreeAdapterFactory)
// "UI_BEZIERCURVE", "UI_ENVELOPEEDITOR", "UI_TEMPLATE_PREVIEW",
// "UI_LINESTYLE_PREVIEW", "UI_ITEM_TREE", "UI_ITEM_TREE1", "UI_ITEM_TREE2",
// "UI_UPP_ITEM_TREE", "UI_WIZARD_PAGE_TITLE" and (with the application's
// maker) "UI_PREVIEW".
KESTO_ADAPTER_FACTORY(KestoPlaceholderAdapterFactory)
// "UI_KESTO_LISTBOX".
KESTO_ADAPTER_FACTORY(KestoListBoxAdapterFactory)
// Any identifier: the library item preview.
KESTO_ADAPTER_FACTORY(PreviewAdapterFactory)
// "UI_SUBVIEW_CONTAINER" and "UI_MULTI_SUBVIEW_CONTAINER".
KESTO_ADAPTER_FACTORY(SubviewContainerAdapterFactory)
#undef KESTO_ADAPTER_FACTORY

} // namespace tarvel::custom_controls
