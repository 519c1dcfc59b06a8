// The toolkit's controls as nodes, free of Qt: views that a layout places
// (each with a node ID and a frame in its parent's coordinates), controls
// with a value that report interactive changes, and the standard controls
// of dialogs. A control's screen side is its peer (a Qt widget, see
// QtControls.h); without one a control keeps its whole state, so that
// dialogs run headless in tests.
//
// Interactive changes reach the handler given to NotifyWhenChanged as a
// UI_ControlChangedMessage of one of four kinds (ChangeKind). Changes made
// by code (SetValue, SetText) notify nobody.
//
// State flags: 2 mouse over, 4 disabled, 8 keyboard focus.
//
// Text is measured by the installed measurer (the Qt front installs one on
// its fonts); without one a fixed measurer is used: every character is
// 0.6 of the font size wide, a line is 1.25 font sizes high.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nubraui/drawbot/ColorRGBA.h"
#include "nubraui/ui/SubView.h"

namespace nubraui::drawbot {
class Drawbot;
}

namespace nubraui::controls {

using ui::PointF;
using ui::RectF;

struct SizeF {
    float width = 0;
    float height = 0;
};

// ----- Text measurement.
// The size of a text at a font size; `wrapWidth` above 0 breaks lines at
// spaces to stay within it. New lines always break.
using TextMeasurer = std::function<SizeF(std::u16string_view text, float fontSize, float wrapWidth)>;
// Installs a measurer (empty: the fixed one) and answers the one it replaces.
TextMeasurer SetTextMeasurer(TextMeasurer measurer);
SizeF MeasureText(std::u16string_view text, float fontSize, float wrapWidth = 0);
SizeF MeasureTextFixed(std::u16string_view text, float fontSize, float wrapWidth = 0);
// A font of a view's text: its family ("": the interface's), its style
// name ("": regular; "Italic", "Bold", "Bold Italic") and its pixel size.
struct TextFont {
    std::u16string family;
    std::u16string style;
    float size = 13;
};
using FontTextMeasurer = std::function<SizeF(std::u16string_view text, const TextFont& font, float wrapWidth)>;
// Installs a measurer of texts in a given font (empty: each text measured
// at its font's size alone) and answers the one it replaces.
FontTextMeasurer SetFontTextMeasurer(FontTextMeasurer measurer);
SizeF MeasureText(std::u16string_view text, const TextFont& font, float wrapWidth = 0);
// Font sizes here are pixel sizes, the drawing surface's text sizes are
// points (4 pixels make 3 points on a 96 dpi screen): the size
// to hand to Drawbot::DrawText for a text measured at `pixels`.
inline float TextPointsOfPixels(float pixels)
{
    return pixels * 0.75f;
}

enum StateFlags : unsigned { kStateMouseOver = 2, kStateDisabled = 4, kStateFocused = 8 };

// The peer of a view: told whenever the view's state changed.
class ViewPeer {
public:
    virtual ~ViewPeer() = default;
    virtual void PeerSync() = 0;
    // The node goes while its peer stays (a widget whose deletion waits for
    // the event loop): a peer that keeps the node lets go of it here and
    // never touches it again.
    virtual void PeerNodeGone() {}
};

class UI_View;
using UI_ViewP = std::shared_ptr<UI_View>;

// A placed node with children.
class UI_View : public ui::UI_SubView, public std::enable_shared_from_this<UI_View> {
public:
    UI_View() = default;
    ~UI_View() override;

    const std::string& GetNodeID() const { return m_nodeID; }
    void SetNodeID(std::string id) { m_nodeID = std::move(id); }

    // The frame in the parent's coordinates; setting it sets the size too.
    RectF GetFrame() const { return m_frame; }
    void SetFrame(const RectF& frame);
    // The view's own visibility; a view is on screen when it and every
    // parent are visible.
    void SetVisible(bool visible);
    bool IsVisible() const { return m_visible; }
    bool IsVisibleInTree() const;
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_enabled; }
    void SetMouseOver(bool over);
    unsigned GetStateFlags() const;

    void AppendChild(UI_ViewP child);
    void RemoveChild(const UI_View* child);
    const std::vector<UI_ViewP>& GetChildren() const { return m_children; }
    UI_View* GetParentView() const { return m_parentView; }
    // The frame in the coordinates of the outermost view.
    RectF GetRootFrame() const;
    // An outermost view drawn by a host that is not a view (a panel that
    // draws its own control tree) gives where the host's top left corner
    // lies on the screen; false when there is no such host.
    virtual bool UI_GetHostOriginOnScreen(PointF&) const { return false; }

    // The size the view asks for when placed (by default its frame's).
    virtual SizeF GetPreferredSize() const { return {m_frame.width, m_frame.height}; }
    float GetFontSize() const { return m_fontSize; }
    void SetFontSize(float size);
    // The font family of the view's text ("": the interface's).
    const std::u16string& GetFontFamily() const { return m_fontFamily; }
    void SetFontFamily(std::u16string family);
    // The style of the view's font ("": regular; "Italic", "Bold", "Bold
    // Italic").
    const std::u16string& GetFontStyleName() const { return m_fontStyle; }
    void SetFontStyleName(std::u16string style);
    TextFont GetFont() const { return {m_fontFamily, m_fontStyle, m_fontSize}; }
    // The size of a text in the view's own font.
    SizeF MeasureInOwnFont(std::u16string_view text, float wrapWidth = 0) const;

    bool UI_WantsKeyboardFocus() override { return m_wantsFocus && m_enabled; }
    void SetWantsKeyboardFocus(bool wants) { m_wantsFocus = wants; }

    // The help text shown while the mouse rests on the view (empty: none),
    // wrapped at `width` pixels when that is above 0.
    void SetToolTip(std::u16string text, float width = 0);
    const std::u16string& GetToolTip() const { return m_toolTip; }
    float GetToolTipWidth() const { return m_toolTipWidth; }

    ViewPeer* GetViewPeer() const { return m_viewPeer; }
    void SetViewPeer(ViewPeer* peer) { m_viewPeer = peer; }
    // Tells the peer that the state changed; without a peer, the views that
    // draw this one repaint it.
    void Changed();

    // A compound control that draws its children itself and hands them the
    // mouse (its children get no peers of their own).
    virtual bool DrawsOwnChildren() const { return false; }
    // Draws the visible children, each in its own frame; a child shown as a
    // widget of its own (one with a view peer) draws itself there.
    void DrawChildren(drawbot::Drawbot& drawbot);
    // The visible child under a point of this view, or null (the last child
    // added wins where children overlap).
    UI_View* ChildAt(PointF point) const;
    // Offers a mouse event to the child under its position (in that child's
    // coordinates); answers whether the child handled it. From a press to
    // its release every event goes to the pressed child (a new press always
    // goes to the child under it); a child the mouse
    // moved off loses its mouse-over state.
    bool DispatchMouseToChild(const ui::MouseEvent& event);
    // Marks the view for repaint, and the views drawing it up to the one
    // with a peer (past the outermost view, the sub-views holding it).
    void Redraw();
    // Screen pixels per point where the view is shown (its outermost view's).
    double GetViewScaleFactor() const;

protected:
    bool m_wantsFocus = false;

private:
    std::string m_nodeID;
    RectF m_frame;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_mouseOver = false;
    float m_fontSize = 13;
    std::u16string m_fontFamily;
    std::u16string m_fontStyle;
    std::u16string m_toolTip;
    float m_toolTipWidth = 0;
    std::vector<UI_ViewP> m_children;
    UI_View* m_parentView = nullptr;
    UI_View* m_pressedChild = nullptr;
    UI_View* m_hoveredChild = nullptr;
    ViewPeer* m_viewPeer = nullptr;
};

class UI_InteractiveControlView;

enum ChangeKind : int {
    kChangeValue = 0,      // clicked, toggled or chosen
    kChangeEditing = 1,    // text typed
    kChangeCommitted = 2,  // text committed (Return, focus leaving)
    kChangeSelection = 3,  // another tab or item chosen
    kChangeCancelled = 4,  // an interactive change was given up (Escape)
    kChangeOpening = 5,    // a popup's menu is about to show (popups that report it)
};

struct UI_ControlChangedMessage {
    UI_InteractiveControlView* control = nullptr;
    int kind = kChangeValue;
    double value = 0;
};

class UI_ControlView : public UI_View {
public:
    const std::u16string& GetText() const { return m_text; }
    void SetText(std::u16string text);

protected:
    // The text itself, for controls that change it in place (they tell the
    // peer themselves).
    std::u16string& EditableText() { return m_text; }

private:
    std::u16string m_text;
};
using UI_ControlViewP = std::shared_ptr<UI_ControlView>;

class UI_InteractiveControlView : public UI_ControlView {
public:
    UI_InteractiveControlView() { m_wantsFocus = true; }
    double GetValue() const { return m_value; }
    // Sets the value without notifying.
    void SetValue(double value);
    using ChangeHandler = std::function<void(UI_ControlChangedMessage*)>;
    // The handler of interactive changes (replaces an earlier one).
    void NotifyWhenChanged(ChangeHandler handler) { m_handler = std::move(handler); }
    // The layout engine's own handler (bindings, actions); it runs before
    // the one given to NotifyWhenChanged.
    void SetLayoutHandler(ChangeHandler handler) { m_layoutHandler = std::move(handler); }
    // The user changed the value: it is set, then the handlers hear of it.
    // A disabled control ignores the user.
    void UI_UserChangedValue(double value, int kind = kChangeValue);

    // Changes of a control that the user changes over a while (a drag, a
    // step through a list): continues are sent as kind 1, the finish as
    // kind 2; the value-changed message as kind 0. Ignored while disabled.
    void ContinueInteractiveChange(uint8_t modifiers);
    void FinishInteractiveChange();
    // Opens an interactive change (nothing is sent) and gives one up
    // (kind 4 is sent; the value stays as the control holds it).
    void BeginInteractiveChange();
    void CancelInteractiveChange();
    void SendValueChanged() { Notify(kChangeValue); }
    bool IsChangePending() const { return m_changePending; }
    uint8_t GetChangeModifiers() const { return m_changeModifiers; }

protected:
    void Notify(int kind);

private:
    bool m_changePending = false;
    uint8_t m_changeModifiers = 0;
    double m_value = 0;
    ChangeHandler m_layoutHandler;
    ChangeHandler m_handler;
};

class UI_TextButton : public UI_InteractiveControlView {
public:
    explicit UI_TextButton(std::u16string text = {}) { SetText(std::move(text)); }
    // Return presses the default button, Escape the cancel button.
    void SetDefaultButton(bool isDefault);
    bool IsDefaultButton() const { return m_default; }
    void SetCancelButton(bool isCancel) { m_cancel = isCancel; }
    bool IsCancelButton() const { return m_cancel; }
    // The user pressed the button.
    void Click() { UI_UserChangedValue(1); }
    SizeF GetPreferredSize() const override;
    // The activation key (Space) pressed on the focused button: presses it
    // and answers true.
    virtual bool HandleControlActivateViaKeyboard(const ui::KeyboardEvent& key);
    bool UI_DoKeyboardEvent(ui::UI_Node* node, const ui::KeyboardEvent& key) override;

private:
    bool m_default = false;
    bool m_cancel = false;
};

class UI_Checkbox : public UI_InteractiveControlView {
public:
    explicit UI_Checkbox(std::u16string text = {}) { SetText(std::move(text)); }
    void Toggle() { UI_UserChangedValue(GetValue() != 0 ? 0 : 1); }
    // The mixed state is the value 2 (a box neither ticked nor empty).
    static constexpr double kMixedValue = 2;
    void SetValueUnknown() { SetValue(kMixedValue); }
    bool IsValueUnknown() const { return GetValue() != 0 && GetValue() != 1; }
    SizeF GetPreferredSize() const override;
    // The activation key (Space) pressed on the focused box toggles it and
    // answers true.
    virtual bool HandleControlActivateViaKeyboard(const ui::KeyboardEvent& key);
    bool UI_DoKeyboardEvent(ui::UI_Node* node, const ui::KeyboardEvent& key) override;
};

class UI_RadioButton : public UI_InteractiveControlView {
public:
    explicit UI_RadioButton(std::u16string text = {}) { SetText(std::move(text)); }
    SizeF GetPreferredSize() const override;
};

class UI_StaticText : public UI_ControlView {
public:
    explicit UI_StaticText(std::u16string text = {}) { SetText(std::move(text)); }
    // A multi-line text wraps at its wrap width (its frame's width once placed).
    void SetMultiLine(bool multiLine);
    bool IsMultiLine() const { return m_multiLine; }
    void SetWrapWidth(float width) { m_wrapWidth = width; }
    float GetWrapWidth() const { return m_wrapWidth; }
    // The least width the text asks for when placed (0: its text's width).
    void SetMinimumWidth(float width) { m_minimumWidth = width; }
    float GetMinimumWidth() const { return m_minimumWidth; }
    // The text's size in its own font, at least the minimum width.
    SizeF GetPreferredSize() const override;
    // Drawn by a compound control: one line, vertically centred.
    void UI_Draw(drawbot::Drawbot& drawbot) override;
    // A colour of its own for the text (a text over a light picture in a
    // dark interface); without one the interface's.
    void SetTextColor(const drawbot::ColorRGBA& color);
    bool HasTextColor() const { return m_hasTextColor; }
    const drawbot::ColorRGBA& GetTextColor() const { return m_textColor; }
    // 0 left (the default), 1 centred, 2 right.
    enum Alignment : int { kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2 };
    void SetTextAlignment(int alignment);
    int GetTextAlignment() const { return m_alignment; }

private:
    int m_alignment = kAlignLeft;
    bool m_multiLine = false;
    float m_wrapWidth = 0;
    float m_minimumWidth = 0;
    bool m_hasTextColor = false;
    drawbot::ColorRGBA m_textColor;
};

class UI_TextEdit : public UI_InteractiveControlView {
public:
    enum Flags : unsigned { kMultiLine = 1, kPassword = 2, kReadOnly = 4 };
    explicit UI_TextEdit(unsigned flags = 0) : m_flags(flags) {}
    unsigned GetFlags() const { return m_flags; }
    // Setting the text clears the unknown state and puts the caret at the end.
    void SetText(std::u16string text);
    // The selection in UTF-16 units; an end of -1 (or beyond) is the end.
    void SetSelection(int start, int end);
    int GetSelectionStart() const { return m_selStart; }
    int GetSelectionEnd() const { return m_selEnd; }
    // Counts selection changes made by code (the peer applies new ones).
    int GetSelectionGeneration() const { return m_selGeneration; }
    // The unknown (mixed) state shows an empty field, or the unknown-state
    // text when there is one (a prompt, in the unknown-value style).
    void SetUnknown(bool unknown);
    bool IsUnknown() const { return m_unknown; }
    void SetValueKnown() { SetUnknown(false); }
    void SetValueUnknown() { SetUnknown(true); }
    void SetUnknownStateText(std::u16string text);
    const std::u16string& GetUnknownStateText() const { return m_unknownText; }
    // The hook through which the user's typing sets the text: answering
    // true keeps the text unchanged and sends nothing.
    virtual bool SetValueOverride(const std::u16string&) { return false; }
    // Characters the field is sized for.
    void SetCharacters(int count) { m_characters = count; }
    // The user typed: the text changes, the caret goes to `caret` (-1 the
    // end), then the handler hears of it (kind 1); Commit sends kind 2 with
    // its reason (GetCommitReason).
    void UI_UserEditedText(std::u16string text, int caret = -1);
    enum CommitReason : int { kCommitFocusLeft = 0, kCommitReturn = 1 };
    void UI_UserCommitted(int reason = kCommitFocusLeft)
    {
        m_commitReason = reason;
        Notify(kChangeCommitted);
    }
    int GetCommitReason() const { return m_commitReason; }
    // A field that asks for it reports Escape as the end of its edit
    // session (kind 4); others leave Escape to the window around them.
    void SetCancelOnEscape(bool cancel) { m_cancelOnEscape = cancel; }
    bool CancelsOnEscape() const { return m_cancelOnEscape; }
    // The peer reports the user's selection.
    void UI_UserSelected(int start, int end);
    SizeF GetPreferredSize() const override;

    // Edits of a long text that leave the rest of it as it is (a log that
    // gets lines): the peer applies only them instead of the whole text.
    // AppendText adds at the end; ReplaceTextFront puts `replacement` in
    // place of the first `count` units (the oldest lines of a log leave).
    // The selection keeps its place in the text that stays.
    void AppendText(std::u16string_view text);
    void ReplaceTextFront(size_t count, std::u16string_view replacement);
    // One such edit: `front` units off the front and `frontText` in their
    // place, then `back` added at the end.
    struct PartialEdit {
        size_t front = 0;
        std::u16string frontText;
        std::u16string back;
    };
    // Counts every change of the text.
    uint64_t GetTextSerial() const { return m_textSerial; }
    // The edits that lead from the text of `serial` to the text now; false
    // when they are not kept (the text was set whole since, or they are
    // too many), and the whole text is needed.
    bool GetEditsSince(uint64_t serial, std::vector<PartialEdit>& edits) const;

    // A context-menu click at a point of the field (its own coordinates):
    // the handler answers whether it showed a menu of its own (then the
    // field shows none).
    using ContextMenuHandler = std::function<bool(PointF point)>;
    void SetContextMenuHandler(ContextMenuHandler handler) { m_contextMenu = std::move(handler); }
    bool HandleContextMenu(PointF point) { return m_contextMenu && m_contextMenu(point); }

private:
    void TextSetWhole();
    void KeepEdit(PartialEdit edit);

    unsigned m_flags;
    static constexpr size_t kMaxKeptEdits = 256;
    uint64_t m_textSerial = 0;
    // The serial of the text the first kept edit starts from.
    uint64_t m_editsBase = 0;
    std::deque<PartialEdit> m_edits;
    ContextMenuHandler m_contextMenu;
    int m_commitReason = kCommitFocusLeft;
    bool m_cancelOnEscape = false;
    int m_selStart = 0;
    int m_selEnd = 0;
    int m_selGeneration = 0;
    bool m_unknown = false;
    int m_characters = 20;
    std::u16string m_unknownText;
};
using UI_TextEditP = std::shared_ptr<UI_TextEdit>;

// Value 1 when open.
class UI_DisclosureTriangleButton : public UI_InteractiveControlView {
public:
    explicit UI_DisclosureTriangleButton(std::u16string text = {}) { SetText(std::move(text)); }
    void Toggle() { UI_UserChangedValue(GetValue() != 0 ? 0 : 1); }
    SizeF GetPreferredSize() const override;
};

// Tabs with a view each (the container's children, below the tab bar); the
// current tab's view is the one shown. The value is the current tab.
class UI_TabContainer : public UI_InteractiveControlView {
public:
    static constexpr float kTabBarHeight = 28;
    // Adds a tab; its view becomes a child.
    void AddTab(std::u16string label, UI_ViewP view);
    size_t GetTabCount() const { return m_labels.size(); }
    const std::u16string& GetTabLabel(size_t index) const { return m_labels.at(index); }
    UI_ViewP GetTabView(size_t index) const;
    size_t GetCurrentTab() const { return static_cast<size_t>(GetValue()); }
    // Shows a tab (by code, no notification).
    void SetCurrentTab(size_t index);
    // The tab view that takes the focus inside the container.
    void SetFocusedTabView(size_t index);
    long GetFocusedTabView() const { return m_focusedTabView; }
    // Asked on a click on a tab; answering false keeps the current tab.
    using TabClickHandler = std::function<bool(std::shared_ptr<UI_TabContainer>, unsigned long)>;
    void SetTabClickHandler(TabClickHandler handler) { m_tabClick = std::move(handler); }
    // The user clicked a tab: answers what the handler answered (true
    // without one); the tab changes and kind 3 is sent when it was true.
    bool UI_UserClickedTab(size_t index);
    SizeF GetPreferredSize() const override;

private:
    std::vector<std::u16string> m_labels;
    long m_focusedTabView = -1;
    TabClickHandler m_tabClick;
};
using UI_TabContainerP = std::shared_ptr<UI_TabContainer>;

// A popup menu of items; the value is the chosen item. Popup type 0 is a
// menu button, 1 an editable text field with a list, 2 a text field whose
// own text is the value text.
class UI_Popup : public UI_InteractiveControlView {
public:
    UI_Popup() = default;
    UI_Popup(int type, bool) : m_type(type) {}
    void AddItem(std::u16string item) { m_items.push_back(std::move(item)); m_disabled.push_back(false); Changed(); }
    const std::vector<std::u16string>& GetItems() const { return m_items; }
    void RemoveItemAt(size_t index);
    void RemoveAllItems();
    // Disables the item, or with `disable` false enables it again.
    void DisableItem(size_t index, bool disable = true);
    bool IsItemDisabled(size_t index) const { return index < m_disabled.size() && m_disabled[index]; }
    void UI_UserChose(size_t index) { UI_UserChangedValue(static_cast<double>(index), kChangeSelection); }
    SizeF GetPreferredSize() const override;

    int GetPopupType() const { return m_type; }
    void SetPopupType(int type) { m_type = type; }
    void SetShouldUseCustomDrawnMenu(bool custom) { m_customMenu = custom; }
    bool ShouldUseCustomDrawnMenu() const { return m_customMenu; }
    // The mixed state (an enabled popup with no value shows it).
    void SetValueKnown() { m_unknown = false; Changed(); }
    void SetValueUnknown() { m_unknown = true; Changed(); }
    bool IsValueUnknown() const { return m_unknown; }
    // The text of the popup's text field (types 1 and 2) and its selection.
    const std::u16string& GetValueString() const { return m_valueText; }
    void SetValueString(std::u16string text);
    void SetValueSelection(int start, int end);
    int GetValueSelectionStart() const { return m_selStart; }
    int GetValueSelectionEnd() const { return m_selEnd; }
    // Starts editing the text field in place (the field takes the focus).
    void BeginInPlaceEdit(int reason);
    bool IsEditingInPlace() const { return m_inPlace; }

    // A popup that reports its opening sends kind 5 (kChangeOpening) just
    // before its menu shows, so that its owner can fill the items then;
    // off by default.
    void SetReportsOpening(bool reports) { m_reportsOpening = reports; }
    bool ReportsOpening() const { return m_reportsOpening; }
    // The menu is about to show: kind 5 when the popup reports it (and is
    // enabled). Every way of opening the menu calls it first.
    void ReportOpening();

    // Opens the menu; PopupWindowClosing runs when it closes (`byMouse`
    // when a mouse press closed it).
    virtual void DoPopupMenu(int options);
    virtual void PopupWindowClosing(bool byMouse);
    bool IsPopupShowing() const { return m_showing; }

protected:
    void SetPopupShowing(bool showing) { m_showing = showing; }

private:
    std::vector<std::u16string> m_items;
    std::vector<bool> m_disabled;
    int m_type = 0;
    bool m_customMenu = false;
    bool m_unknown = false;
    bool m_showing = false;
    bool m_inPlace = false;
    bool m_reportsOpening = false;
    std::u16string m_valueText;
    int m_selStart = 0;
    int m_selEnd = 0;
};

// A bar filled to current / maximum (full when the maximum is 0).
class UI_ProgressBar : public UI_View {
public:
    UI_ProgressBar() { SetFrame({0, 0, 300, 16}); }
    void SetProgress(unsigned current, unsigned maximum);
    unsigned GetCurrent() const { return m_current; }
    unsigned GetMaximum() const { return m_maximum; }
    // The filled part from 0 to 1.
    double GetFraction() const;

private:
    unsigned m_current = 0;
    unsigned m_maximum = 0;
};

// A sub-view that draws itself and has controls laid over it, which the
// front shows as widgets of their own while the sub-view is on screen
// (without a front the controls keep their state and the host draws and
// answers for them). Each control is placed at its frame in the
// coordinates of its outermost view, whose origin is the host's.
class UI_ControlHost {
public:
    virtual ~UI_ControlHost();
    virtual ui::UI_SubView& GetControlHostView() = 0;
    const std::vector<UI_ViewP>& GetHostedControls() const { return m_hosted; }
    // The front shows these controls from now on (instead of those before).
    void SetHostedControls(std::vector<UI_ViewP> controls);
    // The controls (or views around them) moved: the widgets follow.
    void HostedControlsMoved();
    // Whether a control is on screen as a widget of its own now.
    static bool IsShownAsWidget(const UI_View* control) { return control && control->GetViewPeer(); }

    // The front: told when a host's controls are set anew (`rebuild`) or
    // moved.
    using Presenter = std::function<void(UI_ControlHost& host, bool rebuild)>;
    static void SetPresenter(Presenter presenter);

private:
    std::vector<UI_ViewP> m_hosted;
};

} // namespace nubraui::controls
