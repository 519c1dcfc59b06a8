// The application's code editor: the editor component set up from the
// user's preferences for one of four kinds of editor, with the breakpoint
// (marker 1, icon "Breackpoint"), debug line (marker 2, icon "CurrentLine")
// and compiler error (marker 3) markers, passing the component's events on
// as messages on five broadcasters.
//
// Preferences read by InitializeSettings (section, key, default):
//   "Application" "Word Wrap" 0, "Editor Tab Size" 4, "Editor Color Syntax" 1,
//     "Editor Foreground" "0 0 0", "Editor Background" "255 255 255",
//     "View Line Numbers" 1, "Editor Comment" "128 128 128",
//     "Editor Keyword" "128 0 128", "Editor Identifier" "0 0 255",
//     "Editor String" "0 153 00", "Editor Auto Indent" 1,
//     "Editor Auto Close Braces" 1, "Editor Code Hints" 1,
//     "Editor Use Yen for Backslash" 0;
//   "ActionsInspector" "Editor Font" (PrefsUtils::GetFontName) and
//     "Editor Font Size" 10 (the component gets 3 more).
// A colour text is three decimal numbers (red, green, blue, 0 to 255)
// separated by blanks; a text with fewer than three numbers gives the
// key's default colour.
//
// The text-modified broadcaster is held off while text is loaded
// (InitializeText) and while the debug line moves, so that neither counts
// as an edit. Style changes never count; a marker change counts except for
// the error marker and in an ActionScript file editor (type 1), so a
// breakpoint toggled in the Actions panel (type 3) modifies its script.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "nubraui/texteditor/TextEditor.h"
#include "orrin/Messaging.h"

namespace kestoauth {

enum TextEditorType : std::int32_t {
    kTextEditorTypeText = 0,
    kTextEditorTypeActionScript = 1,
    kTextEditorTypeScript = 2,
    kTextEditorTypeFrameScript = 3,
};

class UI_TextEditor_Kesto;

// An edit of the editor's text (or a marker change that counts as one).
struct UI_TextModifiedMessage {
    UI_TextEditor_Kesto* editor = nullptr;
    nubratexteditor::UI_TextNotification* notification = nullptr;
};
// Any other event of the component, and margin clicks.
struct UI_TextNotification {
    UI_TextEditor_Kesto* editor = nullptr;
    nubratexteditor::UI_TextNotification* notification = nullptr;
};
struct UI_DuringCloseMessage {
    UI_TextEditor_Kesto* editor = nullptr;
};
struct UI_PostCloseMessage {
    UI_TextEditor_Kesto* editor = nullptr;
};

// A broadcaster held off by a nesting count: while it is above 0 a
// broadcast delivers nothing.
template <class T>
class HoldableBroadcaster : public orrin::messaging::Broadcaster<T> {
public:
    void Hold()
    {
        ++m_holds;
        this->SetSuspended(true);
    }
    void Release()
    {
        if (m_holds > 0 && --m_holds == 0)
            this->SetSuspended(false);
    }
    int GetHoldCount() const { return m_holds; }

private:
    int m_holds = 0;
};

// Holds a broadcaster off for a scope.
template <class T>
class BroadcastHold {
public:
    explicit BroadcastHold(HoldableBroadcaster<T>& broadcaster) : m_broadcaster(broadcaster) { m_broadcaster.Hold(); }
    ~BroadcastHold() { m_broadcaster.Release(); }
    BroadcastHold(const BroadcastHold&) = delete;
    BroadcastHold& operator=(const BroadcastHold&) = delete;

private:
    HoldableBroadcaster<T>& m_broadcaster;
};

class UI_TextEditor_Kesto : public nubratexteditor::UI_TextEditor {
public:
    // Markers.
    static constexpr int kBreakpointMarker = 1;
    static constexpr int kCurrentLineMarker = 2;
    static constexpr int kErrorMarker = 3;
    // The completion list's fill-up characters.
    static constexpr const char* kFillUps = ";, (!@#%^&*)+-=:<>?'/{}[]|\\`~";

    // Colours (red, green, blue, alpha).
    static constexpr nubraui::drawbot::ColorRGBA kToolTipBackground{1, 1, 0.88f, 1};
    static constexpr nubraui::drawbot::ColorRGBA kToolTipForeground{0.3f, 0.3f, 0.3f, 1};
    static constexpr nubraui::drawbot::ColorRGBA kToolTipHighlight{0, 0.2f, 1, 1};
    static constexpr nubraui::drawbot::ColorRGBA kIndentGuideForeground{0.047f, 0.047f, 0.047f, 1};
    static constexpr nubraui::drawbot::ColorRGBA kBraceLightForeground{0, 0, 1, 1};
    static constexpr nubraui::drawbot::ColorRGBA kBraceBadForeground{1, 0, 0, 1};
    static constexpr nubraui::drawbot::ColorRGBA kLineNumberForeground{0.4f, 0.4f, 0.4f, 1};

    // Applies the settings (InitializeSettings).
    UI_TextEditor_Kesto();
    ~UI_TextEditor_Kesto() override;

    // Applies the preferences, in the order given at the top of this file.
    virtual void InitializeSettings();
    // Keeps the type; the word lists of its language (with colouring on),
    // and for types 1 and 3 breakpoints by margin click and the marker
    // images.
    virtual void SetEditorType(TextEditorType type);
    TextEditorType GetEditorType() const { return m_type; }
    // The per-unit hook of the presets: applies nothing.
    virtual void ReadStylesFromProfile(int unit, const char* styleName);
    // Fits the line number margin to the line count again.
    virtual void RefreshLineNumbers();

    // Remembered and applied.
    void SetReadOnlyMode(bool readOnly) override;
    bool GetReadOnly() const override { return m_readOnly; }
    // Applied and stored ("Application" "Word Wrap", "View Line Numbers").
    void SetWrapMode(nubratexteditor::WrapMode mode) override;
    void ShowLineNumbers(bool show) override;

    // Loads text that counts as unedited: no modified message, nothing to
    // undo, the save point set.
    void InitializeText(const std::string& utf8);
    // Marker 2 on the line (0-based) alone, the line selected and shown.
    void SetDebugExecutionLine(int line);
    void ClearDebugExecutionLine();
    // Below the caret, on the screen: where code hint windows open.
    nubraui::ui::PointF GetCaretXYPosition() const;

    HoldableBroadcaster<const UI_TextModifiedMessage&>& GetTextModifiedBroadcaster() { return m_modified; }
    HoldableBroadcaster<const UI_TextNotification&>& GetNotificationBroadcaster() { return m_notifications; }
    HoldableBroadcaster<const UI_TextNotification&>& GetMarginBroadcaster() { return m_margins; }
    HoldableBroadcaster<const UI_DuringCloseMessage&>& GetDuringCloseBroadcaster() { return m_duringClose; }
    HoldableBroadcaster<const UI_PostCloseMessage&>& GetPostCloseBroadcaster() { return m_postClose; }

    // The colour of a colour text (see the top of this file).
    static nubraui::drawbot::ColorRGBA ParseColorText(const std::u16string& text, const char16_t* fallback);

protected:
    bool HandleNotification(nubratexteditor::UI_TextNotification* notification) override;
    bool HandleModified(nubratexteditor::UI_TextNotification* notification) override;
    bool HandleMarginClick(nubratexteditor::UI_TextNotification* notification) override;
    bool HandleDuringClose() override;
    bool HandlePostClose() override;

private:
    void SetUnitColor(int unit, const char16_t* key, const char16_t* fallback);

    HoldableBroadcaster<const UI_TextModifiedMessage&> m_modified;
    HoldableBroadcaster<const UI_TextNotification&> m_notifications;
    HoldableBroadcaster<const UI_TextNotification&> m_margins;
    HoldableBroadcaster<const UI_DuringCloseMessage&> m_duringClose;
    HoldableBroadcaster<const UI_PostCloseMessage&> m_postClose;
    TextEditorType m_type = kTextEditorTypeText;
    bool m_readOnly = false;
};
using UI_TextEditor_KestoP = std::shared_ptr<UI_TextEditor_Kesto>;

// The editor's place in a layout ("UI_TextEditorView"): it holds one
// editor and keeps it at its own size.
class UI_TextEditorView : public nubraui::controls::UI_View {
public:
    // Replaces the held editor (the old one leaves) and fits the new one in.
    void Attach(UI_TextEditor_KestoP editor);
    const UI_TextEditor_KestoP& GetEditor() const { return m_editor; }
    void UI_SizeChanged() override;

private:
    UI_TextEditor_KestoP m_editor;
};

} // namespace kestoauth
