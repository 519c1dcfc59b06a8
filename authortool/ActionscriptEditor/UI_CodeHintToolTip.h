// The parameter tooltip of a code hint: the code model's definitions of a
// function shown as the editor's call tip at the caret, the parameter the
// caret is in highlighted, following the typing until the call's closing
// bracket. Brackets and separators inside comments and strings do not
// count.
#pragma once

#include <string>
#include <utility>

#include "ActionscriptEditor/UI_CodeHintList.h"

namespace kestoauth {

class UI_CodeHintToolTip : public UI_CodeHintBase {
public:
    explicit UI_CodeHintToolTip(CodeHintContainer* container) : m_container(container) {}

    // The definitions: one or more, each ended by a vertical bar.
    void Initialize(const std::string& definitions) override;
    void Display(bool show) override;
    bool HandleNotification(const UI_TextNotification& message) override;
    virtual bool HandleCharAdded(const UI_TextNotification& message);
    virtual bool HandleCharDeleted(const UI_TextNotification& message);
    virtual bool HandleEditUndo();
    virtual bool HandleKeyboardEvent(const nubraui::ui::KeyboardEvent& key);

    const std::string& GetDefinition() const { return m_definition; }
    int GetCallDepth() const { return m_callDepth; }
    int GetCallStart() const { return m_callStart; }
    int GetOverloadCount() const { return m_overloads; }
    // The highlighted part of the definition, as last set (bytes).
    std::pair<int, int> GetHighlight() const { return m_highlight; }

private:
    UI_TextEditor_Kesto* Editor() const;
    bool IsCounting(int position) const;
    void StartCallTip();
    void FillFunctionDefinition();
    void ContinueCallTip();
    // The highlight after the caret moved: kept after the call start, else
    // the tip hides.
    void UpdateOrHide();

    CodeHintContainer* m_container;
    std::string m_definitions;
    std::string m_paramStart = "(";
    std::string m_paramEnd = ")";
    std::string m_callNameChars = "_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
    std::string m_definition;
    std::string m_separators = ",;";
    std::string m_openBrackets = "{[";
    std::string m_closeBrackets = "}]";
    int m_callDepth = 0;
    int m_callStart = 0;
    int m_overloads = 1;
    int m_callLine = -1;
    std::pair<int, int> m_highlight{0, 0};
};

} // namespace kestoauth
