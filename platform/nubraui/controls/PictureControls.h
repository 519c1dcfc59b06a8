// Controls that show pictures, free of Qt: the picture button, the static
// image and the picture popup ask an image supply function for their
// picture each time they draw (with the state flags and scale factor of
// that moment), so nothing is cached by the control. Also the focus outline
// of the toolkit's utilities (the grid of equal cells is in GridControl.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nubraui/controls/Controls.h"
#include "nubraui/drawbot/ColorRGBA.h"

namespace nubraui::drawbot {
class DrawSupplier;
}
namespace nubraui::ui {
class ResourceManager;
}

namespace nubraui::controls {

// An encoded picture (PNG or JPEG bytes) by its file name.
struct UI_Picture {
    std::string name;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
};
using UI_PictureP = std::shared_ptr<const UI_Picture>;

// The question a control asks its image supply: the control, its state
// flags and scale factor; the supply answers with SetImage (null: none).
class UI_PictureSupplyMessage {
public:
    UI_PictureSupplyMessage(UI_View* control, unsigned stateFlags, double scaleFactor)
        : m_control(control), m_stateFlags(stateFlags), m_scale(scaleFactor)
    {
    }
    UI_View* GetControl() const { return m_control; }
    unsigned GetStateFlags() const { return m_stateFlags; }
    double GetScaleFactor() const { return m_scale; }
    void SetImage(UI_PictureP image) { m_image = std::move(image); }
    const UI_PictureP& GetImage() const { return m_image; }
    // The resource manager and the drawing supplier bound to the control
    // that asks (null when none is bound).
    ui::ResourceManager* GetResourceManager() const { return m_resources; }
    drawbot::DrawSupplier* GetDrawSupplier() const { return m_supplier; }
    void SetSources(ui::ResourceManager* resources, drawbot::DrawSupplier* supplier)
    {
        m_resources = resources;
        m_supplier = supplier;
    }

private:
    UI_View* m_control;
    unsigned m_stateFlags;
    double m_scale;
    UI_PictureP m_image;
    ui::ResourceManager* m_resources = nullptr;
    drawbot::DrawSupplier* m_supplier = nullptr;
};
using ImageSupplyFunction = std::function<void(UI_PictureSupplyMessage*)>;

// Asks the supply for the control's picture now (null without a supply).
UI_PictureP SupplyPicture(const ImageSupplyFunction& supply, UI_View& control);
// Draws a picture centred in a rectangle of the control (alpha 0.5 while
// the control is disabled).
// `pictureScale` shrinks (below 1) or grows the picture about its centre.
void DrawPicture(drawbot::Drawbot& drawbot, const UI_PictureP& picture, const UI_View& control, const RectF& rect,
                 float pictureScale = 1.0f);

// A button showing a picture; its value is its down (pressed) state. A
// click (press and release over it) or the activation key sends the value
// changed message.
class UI_PictureButton : public UI_InteractiveControlView {
public:
    UI_PictureButton();
    void SetImageBaseName(std::string name) { m_baseName = std::move(name); Redraw(); }
    const std::string& GetImageBaseName() const { return m_baseName; }
    void SetImageSupplyFunction(ImageSupplyFunction supply) { m_supply = std::move(supply); Redraw(); }
    // Shown pressed.
    void SetDown(bool down);
    bool IsDown() const { return GetValue() != 0; }
    // Whether a click moves the keyboard focus to the button.
    void SetChangeFocusOnClick(bool change) { m_focusOnClick = change; }
    bool GetChangeFocusOnClick() const { return m_focusOnClick; }
    // The picture the button shows now.
    UI_PictureP GetCurrentPicture() { return SupplyPicture(m_supply, *this); }
    // The picture its menu shows beside item `index` (none by default; a
    // popup of icons gives each item's).
    virtual UI_PictureP GetItemPicture(size_t index, double scaleFactor)
    {
        (void)index;
        (void)scaleFactor;
        return nullptr;
    }
    // The picture drawn at this share of its size (both directions).
    void SetPictureScale(float scale) { m_pictureScale = scale > 0 ? scale : 1.0f; Redraw(); }
    float GetPictureScale() const { return m_pictureScale; }
    // A one-pixel frame around the button in every state (none by default).
    void SetDisplayBorderAlways(bool display) { m_borderAlways = display; Redraw(); }
    bool GetDisplayBorderAlways() const { return m_borderAlways; }

    // The activation key (Space) presses the button.
    virtual bool HandleControlActivateViaKeyboard(const ui::KeyboardEvent& key);
    // A spring-loaded button (the default) reports a click and stays as it
    // is; one that is not toggles its down state before reporting.
    void SetSpringLoaded(bool springLoaded) { m_springLoaded = springLoaded; }
    bool IsSpringLoaded() const { return m_springLoaded; }
    // The user clicked the button.
    void Click();

    void UI_Draw(drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(ui::UI_Node* node, const ui::MouseEvent& mouse) override;
    bool UI_DoKeyboardEvent(ui::UI_Node* node, const ui::KeyboardEvent& key) override;

private:
    std::string m_baseName;
    ImageSupplyFunction m_supply;
    float m_pictureScale = 1.0f;
    bool m_focusOnClick = false;
    bool m_pressed = false;
    bool m_springLoaded = true;
    bool m_borderAlways = false;
};

// A picture that takes no input.
class UI_StaticImage : public UI_View {
public:
    void SetImageName(std::string name) { m_name = std::move(name); Redraw(); }
    const std::string& GetImageName() const { return m_name; }
    void SetImageSupplyFunction(ImageSupplyFunction supply) { m_supply = std::move(supply); Redraw(); }
    UI_PictureP GetCurrentPicture() { return SupplyPicture(m_supply, *this); }
    // The picture its menu shows beside item `index` (none by default; a
    // popup of icons gives each item's).
    virtual UI_PictureP GetItemPicture(size_t index, double scaleFactor)
    {
        (void)index;
        (void)scaleFactor;
        return nullptr;
    }
    void UI_Draw(drawbot::Drawbot& drawbot) override;

private:
    std::string m_name;
    ImageSupplyFunction m_supply;
};

class UI_PicturePopup;
// Runs the menu of a picture popup on screen until it closes; a chosen item
// reaches the popup as the user's choice (the Qt front installs one).
using PicturePopupMenuPresenter = std::function<void(UI_PicturePopup& popup)>;

// A popup whose face is a picture (the supply is asked with the popup as
// control; its value is the chosen item) beside a small arrow. Its menu
// lists the items; without a presenter it only counts as showing.
class UI_PicturePopup : public UI_Popup {
public:
    UI_PicturePopup() : UI_Popup(0, false) {}
    void SetImageSupplyFunction(ImageSupplyFunction supply) { m_supply = std::move(supply); Redraw(); }
    UI_PictureP GetCurrentPicture() { return SupplyPicture(m_supply, *this); }
    // The picture its menu shows beside item `index`: for an item added
    // with a custom icon the item image function's answer, else none (a
    // popup of icons may give each item's).
    virtual UI_PictureP GetItemPicture(size_t index, double scaleFactor);

    // The menu's items with their pictures: an item added with a custom
    // icon shows what the item image function supplies for it (asked with
    // the popup as control, the item's index and the menu's scale factor).
    void AddItemWithCustomIcon(std::u16string item);
    // As the popup's, forgetting which items have custom icons.
    void RemoveItemAt(size_t index);
    void RemoveAllItems();
    bool HasCustomIcon(size_t index) const { return index < m_customIcons.size() && m_customIcons[index]; }
    using ItemImageFunction = std::function<void(UI_PictureSupplyMessage*, int item)>;
    void SetItemImageFunction(ItemImageFunction supply) { m_itemSupply = std::move(supply); }
    bool HasItemImageFunction() const { return static_cast<bool>(m_itemSupply); }
    // The resource manager and drawing supplier the item pictures are
    // asked with (they reach the item image function in its messages).
    void BindResourceManager(ui::ResourceManager* resources, drawbot::DrawSupplier* supplier);
    ui::ResourceManager* GetBoundResourceManager() const { return m_resources; }
    drawbot::DrawSupplier* GetBoundDrawSupplier() const { return m_supplier; }

    // The icon menu's layout: parameter 0 is the width of the column that
    // holds the items' pictures (the pictures are drawn that wide at most),
    // parameter 1 the height of an item; 0, the default, leaves either to
    // the menu. Other parameters are ignored.
    enum IconMenuParameter { kIconColumnWidth = 0, kIconItemHeight = 1 };
    void SetIconMenuParameter(int parameter, int value);
    int GetIconMenuParameter(int parameter) const;

    // The face: a frame around it (off by default), a divider line between
    // the picture and the arrow (off by default), the popup arrow (on by
    // default).
    void SetAlwaysDrawBorder(bool draw) { m_border = draw; Redraw(); }
    bool AlwaysDrawsBorder() const { return m_border; }
    void SetDrawDivider(bool draw) { m_divider = draw; Redraw(); }
    bool DrawsDivider() const { return m_divider; }
    void SetDrawPopupArrow(bool draw) { m_arrow = draw; Redraw(); }
    bool DrawsPopupArrow() const { return m_arrow; }
    // Whether choosing the item already shown is reported too: on by
    // default (a picture popup is a menu of commands as a rule); off, such
    // a choice sends nothing.
    void SetAlwaysNotify(bool notify) { m_alwaysNotify = notify; }
    bool AlwaysNotifies() const { return m_alwaysNotify; }
    // The user chose an item from the menu.
    void UI_UserChose(size_t index);

    void DoPopupMenu(int options) override;
    void UI_Draw(drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(ui::UI_Node* node, const ui::MouseEvent& mouse) override;
    static void SetMenuPresenter(PicturePopupMenuPresenter presenter);

private:
    ImageSupplyFunction m_supply;
    ItemImageFunction m_itemSupply;
    std::vector<bool> m_customIcons;
    ui::ResourceManager* m_resources = nullptr;
    drawbot::DrawSupplier* m_supplier = nullptr;
    int m_iconMenu[2] = {0, 0};
    bool m_border = false;
    bool m_divider = false;
    bool m_arrow = true;
    bool m_alwaysNotify = true;
};

} // namespace nubraui::controls

namespace nubraui::utils {

// Edges of an outline.
enum OutlineEdges : unsigned { kEdgeLeft = 1, kEdgeTop = 2, kEdgeRight = 4, kEdgeBottom = 8, kAllEdges = 15 };

// The focus outline around a rectangle: `inset` moves it inwards (negative
// outwards), `width` is the pen; the edges drawn are chosen by `edges`.
void DrawOutline(drawbot::Drawbot& drawbot, const controls::RectF& rect, const drawbot::ColorRGBA& color, float inset,
                 float width, unsigned edges = kAllEdges);

} // namespace nubraui::utils
