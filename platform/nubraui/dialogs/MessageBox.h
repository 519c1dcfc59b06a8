// The toolkit's modal message box as a node, free of Qt: an icon, a message,
// a row of standard buttons (one of them the default), and room below the
// message for extra controls (the icon layout decorator) and an optional
// check box. It is a dialog window (controls/Dialog.h): the Qt front shows
// it over the main window; without a presenter a test's scripted driver
// runs it, and without either it never blocks: it answers its default
// button at once.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nubraui/controls/Dialog.h"

namespace nubraui::dialogs {

// The icon at the top left of a box; the Qt front shows the theme's icon.
class UI_AlertIconView : public controls::UI_View {
public:
    explicit UI_AlertIconView(int icon);
    int GetIcon() const { return m_icon; }

private:
    int m_icon;
};

class UI_MessageBox;
using UI_MessageBoxP = std::shared_ptr<UI_MessageBox>;

class UI_MessageBox : public controls::UI_Dialog {
public:
    // Button kinds as bits; a box takes the OR of its buttons.
    enum Button : unsigned {
        kButtonNone = 0,
        kButtonOK = 0x1,
        kButtonYes = 0x10,
        kButtonNo = 0x40,
        kButtonAbort = 0x100,
        kButtonRetry = 0x200,
        kButtonIgnore = 0x400,
        kButtonCancel = 0x800,
    };
    enum Icon : int { kIconNone = 0, kIconStop = 1, kIconCaution = 2, kIconQuestion = 4, kIconInformation = 8 };

    // The parent window is the platform's handle (null: the front's own
    // choice, the active or the main window). Buttons outside the kinds
    // above are ignored; a box without any gets OK.
    UI_MessageBox(std::u16string title, std::u16string text, unsigned buttons, Button defaultButton, Icon icon,
                  void* parentWindow = nullptr);
    ~UI_MessageBox() override;

    const std::u16string& GetText() const { return m_text; }
    unsigned GetButtons() const { return m_buttons; }
    Button GetDefaultButton() const { return m_default; }
    Icon GetIcon() const { return m_icon; }
    void* GetParentWindow() const { return m_parentWindow; }

    // The button of a kind, null when the box has none.
    controls::UI_TextButton* GetSpecificButton(Button which) const;
    // The buttons from left to right.
    std::vector<controls::UI_TextButton*> GetButtonViews() const;
    controls::UI_StaticText* GetMessageView() const { return m_message.get(); }
    UI_AlertIconView* GetIconView() const { return m_iconView.get(); }

    // Adds a view to the box's content (placed by the decorator).
    void AddToContent(controls::UI_ViewP view);
    // Puts a view in the keyboard focus order (index -1: at the end).
    void RegisterForKeyboardFocus(controls::UI_ViewP view, int index, bool);
    const std::vector<controls::UI_ViewP>& GetFocusOrder() const { return m_focusOrder; }

    // The parts placed below the message, top to bottom: spacers of a
    // height, and views joined below with an offset (x from the message's
    // left; y the least height of the view's row).
    class IconLayoutDecorator {
    public:
        struct Part {
            float spacer = 0;
            controls::UI_ViewP view;
            controls::PointF offset;
        };
        void AddSpacerOnTheBottom(float height) { m_parts.push_back({height, nullptr, {}}); }
        void AddBelow(controls::UI_ViewP view, controls::PointF offset) { m_parts.push_back({0, std::move(view), offset}); }
        const std::vector<Part>& GetParts() const { return m_parts; }

    private:
        std::vector<Part> m_parts;
    };
    IconLayoutDecorator& GetIconLayoutDecorator() { return m_decorator; }

    // The box's own check box below everything else; an empty text gives none.
    void InitOptionalCheckbox(const std::u16string& text, bool state);
    controls::UI_Checkbox* GetOptionalCheckbox() const { return m_optional.get(); }

    // Places the parts (RunModal does it first). A box whose content is laid
    // out by its owner places it here instead.
    virtual void Layout();
    // Lays out, shows (UI_Show) and runs the box modally; answers the
    // response, the bit of the button pressed (0 for none: closed without
    // a button). Without a presenter and a driver the default button.
    unsigned RunModal();
    unsigned GetResponse() const { return m_response; }
    // Asked before the box closes with a response (a button, Escape, a
    // PostClose): answering true keeps it open.
    using PostCloseCallback = std::function<bool(unsigned response)>;
    void SetPostCloseCallback(PostCloseCallback callback) { m_postClose = std::move(callback); }
    // Closes the box with the response set here (through the callback).
    // Before its modal run the close waits for the run, which then ends at
    // once without showing the box. False when the callback kept it open.
    void SetResponse(unsigned response) { m_response = response; }
    bool PostClose();
    bool IsClosePending() const { return m_closePending; }
    // The box goes on screen: the default button takes the keyboard focus.
    virtual void UI_Show(bool show);

    // A box can be put on screen for someone to answer (not in an
    // unattended run) or driven by a test.
    static bool CanRunModal();

    static constexpr float kMargin = 20;
    static constexpr float kIconSize = 32;
    static constexpr float kMessageWidth = 360;

private:
    void Press(Button which);
    // The callback's veto for a close with `response`.
    bool KeptOpen(unsigned response) const { return m_postClose && m_postClose(response); }

    std::u16string m_text;
    unsigned m_buttons;
    Button m_default;
    Icon m_icon;
    void* m_parentWindow;
    unsigned m_response = 0;
    controls::UI_ViewP m_body;
    std::shared_ptr<UI_AlertIconView> m_iconView;
    std::shared_ptr<controls::UI_StaticText> m_message;
    std::vector<std::pair<Button, std::shared_ptr<controls::UI_TextButton>>> m_buttonViews;
    std::shared_ptr<controls::UI_Checkbox> m_optional;
    std::vector<controls::UI_ViewP> m_focusOrder;
    IconLayoutDecorator m_decorator;
    PostCloseCallback m_postClose;
    bool m_closePending = false;
};

} // namespace nubraui::dialogs
