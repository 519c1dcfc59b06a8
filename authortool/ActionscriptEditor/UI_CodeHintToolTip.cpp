/*
 * Keeps a parameter tip in step with the caret by reading the editor's text afresh instead of
 * storing a parse. Initialize stores the definitions; a later Display or typed bracket makes
 * StartCallTip search backwards for the enclosing call. FillFunctionDefinition then picks the text
 * to show, and ContinueCallTip counts separators from the call's bracket to the caret to choose
 * the highlight. Typing, deletion and arrow keys re-enter at one of these steps, sharing the call
 * start, call line and depth. Display(false) ends the tip from any of them.
 */
#include "ActionscriptEditor/UI_CodeHintToolTip.h"

#include <algorithm>

#include "ActionscriptEditor/CodeHintManager.h"
#include "ActionscriptEditor/UI_TextEditor_Kesto.h"

namespace kestoauth {

namespace {

bool IsLineSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

UI_TextEditor_Kesto* UI_CodeHintToolTip::Editor() const
{
    return m_container ? m_container->GetEditor() : nullptr;
}

void UI_CodeHintToolTip::Initialize(const std::string& definitions)
{
    m_definitions = definitions;
    m_overloads = 1;
}

// Decides by the style the editor holds for the position, so the styling must be current before
// this is asked. Without an editor nothing counts.
bool UI_CodeHintToolTip::IsCounting(int position) const
{
    UI_TextEditor_Kesto* editor = Editor();
    if (!editor)
        return false;
    const int style = editor->GetStyleAt(position);
    return !editor->IsBlockCommentStyle(style) && !editor->IsLineCommentStyle(style) && !editor->IsStringStyle(style);
}

void UI_CodeHintToolTip::Display(bool show)
{
    UI_TextEditor_Kesto* editor = Editor();
    if (show) {
        m_callDepth = 1;
        StartCallTip();
    } else {
        m_callDepth = 0;
        if (editor)
            editor->CancelToolTip();
    }
}

// Walks back from the caret to the nearest unclosed bracket that follows a name. The start and
// definition are cleared first, so a failed search leaves no earlier call behind.
void UI_CodeHintToolTip::StartCallTip()
{
    UI_TextEditor_Kesto* editor = Editor();
    m_callStart = 0;
    m_definition.clear();
    if (!editor)
        return;
    int position = editor->GetCurrentPosition() - 1;
    int depth = 0;
    // Position 0 is not examined, since a bracket there could have no name before it.
    while (position > 0) {
        const int c = editor->GetCharAt(position);
        if (c == '(' && IsCounting(position)) {
            if (depth == 0) {
                const int bracket = position;
                int before = bracket - 1;
                // Blanks and line breaks may stand between the name and its bracket, as in "trace
                // (".
                while (before > 0 && IsLineSpace(editor->GetCharAt(before)))
                    --before;
                if (before <= 0 && IsLineSpace(editor->GetCharAt(0)))
                    return;
                const int name = editor->GetCharAt(before);
                // The range check comes before the cast to char, so only ASCII values are looked
                // up among the name characters.
                if (name > 0 && name < 128 && m_callNameChars.find(static_cast<char>(name)) != std::string::npos &&
                    IsCounting(before)) {
                    // Start and line must be set before FillFunctionDefinition, because it goes on
                    // to ContinueCallTip, which reads both.
                    m_callStart = bracket;
                    m_callLine = editor->GetLineFromPosition(bracket);
                    FillFunctionDefinition();
                    return;
                }
                // A grouping bracket: look further out for the call.
                position = before;
                // The search resumes on the character before the bracket. In "foo((a" the inner
                // bracket follows "(", so that outer bracket is tested next and "foo" is found.
                depth = 0;
                continue;
            }
            --depth;
        } else if (c == ')' && IsCounting(position)) {
            ++depth;
        }
        --position;
    }
}

void UI_CodeHintToolTip::FillFunctionDefinition()
{
    // Each definition ends with a bar, so the bars give the count: "f(a)|f(a,b)|" has two. Then a
    // \x01 byte goes in front and the text is cut at the first bar, leaving "\x01f(a)". Highlight
    // offsets are measured in this string, prefix included.
    m_overloads = static_cast<int>(std::count(m_definitions.begin(), m_definitions.end(), '|'));
    if (m_definitions.empty())
        return;
    m_definition = m_overloads >= 2 ? std::string("\x01") + m_definitions : m_definitions;
    if (const size_t bar = m_definition.find('|'); bar != std::string::npos)
        m_definition.resize(bar);
    ContinueCallTip();
}

void UI_CodeHintToolTip::ContinueCallTip()
{
    UI_TextEditor_Kesto* editor = Editor();
    if (!editor)
        return;
    const int caret = editor->GetCurrentPosition();
    const int caretLine = editor->GetLineFromPosition(caret);
    if (editor->IsToolTipActive()) {
        // An open tip is moved to the caret only after a comma or a change of line; otherwise just
        // its highlight changes.
        if (editor->GetCharBefore(caret) == ',' || caretLine != m_callLine) {
            editor->CancelToolTip();
            m_callLine = caretLine;
            editor->ShowToolTip(caret, m_definition);
        }
    } else {
        editor->ShowToolTip(caret, m_definition);
    }

    // The commas of the call before the caret.
    if (caret <= m_callStart) {
        Display(false);
        return;
    }
    int open = 0, depth = 0, commas = 0;
    // Starts on the call's own bracket, which raises depth to 1; a return to 0 means the call is
    // closed before the caret. Separators count only at depth 1 outside braces and square
    // brackets, so "foo(a, [b, c], " yields two, not three.
    for (int p = m_callStart; p < caret; ++p) {
        const int c = editor->GetCharAt(p);
        if (c <= 0 || c >= 128 || !IsCounting(p))
            continue;
        const char ch = static_cast<char>(c);
        if (m_openBrackets.find(ch) != std::string::npos)
            ++open;
        else if (m_closeBrackets.find(ch) != std::string::npos)
            --open;
        else if (ch == '(')
            ++depth;
        else if (ch == ')' && depth > 0)
            --depth;
        else if (m_separators.find(ch) != std::string::npos && depth == 1 && open == 0)
            ++commas;
        if (depth == 0) {
            Display(false);
            return;
        }
    }

    // The parameter in the definition.
    const std::string& d = m_definition;
    // Skips one separator per counted comma. For "f(a,b)" with one comma, start moves from 2 to 4
    // and end stops at 5, which highlights "b". A definition without "(" gets an empty range at
    // its end.
    size_t start = d.find('(');
    start = start == std::string::npos ? d.size() : start + 1;
    while (commas > 0 && start < d.size()) {
        if (d[start] == ')')
            break;
        if (m_separators.find(d[start]) != std::string::npos)
            --commas;
        ++start;
    }
    if (start < d.size() && m_separators.find(d[start]) != std::string::npos)
        ++start;
    size_t end = start;
    while (end < d.size() && d[end] != ')' && m_separators.find(d[end]) == std::string::npos)
        ++end;
    // More arguments than parameters: nothing is highlighted. "f(a,b)" with two commas gives the
    // range 5 to 5.
    if (commas > 0)
        end = start;
    m_highlight = {static_cast<int>(start), static_cast<int>(end)};
    editor->SetToolTipHighlight(m_highlight.first, m_highlight.second);
}

bool UI_CodeHintToolTip::HandleNotification(const UI_TextNotification& message)
{
    if (!message.notification)
        return false;
    using N = nubratexteditor::UI_TextNotification;
    if (message.notification->code == N::kCharAdded)
        return HandleCharAdded(message);
    if (message.notification->code == N::kCharDeleted)
        return HandleCharDeleted(message);
    return false;
}

bool UI_CodeHintToolTip::HandleCharAdded(const UI_TextNotification& message)
{
    UI_TextEditor_Kesto* editor = Editor();
    if (!editor || editor->GetSelectionStart() != editor->GetSelectionEnd())
        return false;
    const int caret = editor->GetCurrentPosition();
    if (caret <= 0)
        return false;
    // The new character is styled first, because IsCounting depends on its style.
    editor->RefreshStyle(editor->GetPositionFromLine(editor->GetLineFromPosition(caret)), caret);
    const int c = message.notification->character;
    const bool counting = IsCounting(caret - 1);
    if (editor->IsToolTipActive()) {
        if (c == ')' && counting) {
            // Closing an inner bracket searches again from the caret: after "foo((a)" the depth
            // falls from 2 to 1 and the tip stays with "foo". At 0 the tip closes.
            if (--m_callDepth > 0)
                StartCallTip();
            else
                Display(false);
        } else if (c == '(' && counting) {
            ++m_callDepth;
            StartCallTip();
        } else {
            ContinueCallTip();
        }
        return true;
    }
    if (c == '(' && counting) {
        m_callDepth = 1;
        StartCallTip();
        return true;
    }
    return false;
}

bool UI_CodeHintToolTip::HandleCharDeleted(const UI_TextNotification&)
{
    UpdateOrHide();
    return true;
}

// The caret must stay behind the opening bracket; on or before it, the tip goes.
void UI_CodeHintToolTip::UpdateOrHide()
{
    UI_TextEditor_Kesto* editor = Editor();
    if (editor && editor->GetCurrentPosition() > m_callStart)
        ContinueCallTip();
    else
        Display(false);
}

// Returns false even when the tip was updated or hidden.
bool UI_CodeHintToolTip::HandleKeyboardEvent(const nubraui::ui::KeyboardEvent& key)
{
    using namespace nubraui::ui;
    if (key.GetAction() != KeyboardEvent::kPress)
        return false;
    // The arrow keys alone: a character key (the comma among them) reaches
    // the tip as the character it adds.
    const int code = key.GetKeyCode();
    if (code == kKeyLeft || code == kKeyRight || code == kKeyUp || code == kKeyDown)
        UpdateOrHide();
    return false;
}

bool UI_CodeHintToolTip::HandleEditUndo()
{
    Display(false);
    return false;
}

} // namespace kestoauth
