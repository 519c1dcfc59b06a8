/*
 * Decides from typed characters, an explicit request or a finished insertion whether the code
 * model is asked for a hint, and shows the answer in the active editor as a list or a tooltip.
 * Typed characters pass from HandleNotification to BeginCodeHint, then through the look-up to
 * CreateCodeHintWnd; an accepted proposal returns through InsertCodeHint, which may add an import
 * and start a follow-up hint. The editor counts positions in bytes and the model in characters, so
 * offsets are converted in both directions. The remembered insertion index links the insertion to
 * the look-ups after it, so the order of those steps matters.
 */
#include "ActionscriptEditor/CodeHintManager.h"

#include <cctype>
#include <memory>

#include "ActionscriptEditor/UI_CodeHintList.h"
#include "ActionscriptEditor/UI_CodeHintToolTip.h"
#include "ActionscriptEditor/UI_TextEditor_Kesto.h"
#include "CodeView/CodeModel/CodeModelManager.h"

namespace kestoauth {

namespace {

// Holds the one manager in a function-local static, made on first use. Instance() creates a
// manager when the holder is empty, even after Terminate(), whereas PeekInstance() returns null
// then.
std::unique_ptr<CodeHintManager>& Singleton()
{
    static std::unique_ptr<CodeHintManager> manager;
    return manager;
}

// The range test comes first because std::isalnum is undefined for negative values other than EOF.
// It also makes bytes of multi-byte UTF-8 characters end an identifier.
bool IsIdentifierChar(int c)
{
    return c > 0 && c < 128 && (std::isalnum(c) || c == '_');
}

// A comma is accepted here although it names no hint of its own; BeginCodeHint replaces it with
// the character that governs the caret.
bool IsHintTrigger(int c)
{
    return c == '(' || c == ',' || c == '.' || c == ':' || c == '<';
}

} // namespace

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). For "é(" with bytes 3 the
// answer is 2; a count beyond the text stops at its end.
int GetUTF8CharacterCount(const std::string& text, int bytes)
{
    int count = 0;
    const int end = std::min<int>(bytes, static_cast<int>(text.size()));
    for (int i = 0; i < end; ++i)
        if ((static_cast<unsigned char>(text[static_cast<size_t>(i)]) & 0xC0) != 0x80)
            ++count;
    return count;
}

// The inverse of GetUTF8CharacterCount: returns the byte index where the given character starts.
// For "éa", character 1 starts at byte 2. An index past the last character gives the size of the
// text.
int GetUTF8ByteCount(const std::string& text, int characters)
{
    int seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (seen == characters)
                return static_cast<int>(i);
            ++seen;
        }
    }
    return static_cast<int>(text.size());
}

CodeHintManager* CodeHintManager::Instance()
{
    if (!Singleton())
        Singleton().reset(new CodeHintManager);
    return Singleton().get();
}

CodeHintManager* CodeHintManager::PeekInstance()
{
    return Singleton().get();
}

void CodeHintManager::Terminate()
{
    Singleton().reset();
}

CodeHintManager::~CodeHintManager()
{
    // Without hiding first, the hint objects are released and Display is not called on them during
    // teardown.
    DestroyCodeHint(false);
}

void CodeHintManager::UpdateActiveEditor(UI_TextEditor_Kesto* editor)
{
    m_editor = editor;
    if (!editor)
        DestroyCodeHint(true);
}

int CodeHintManager::CaretCharacterOffset(const std::string& text) const
{
    return GetUTF8CharacterCount(text, m_editor ? m_editor->GetCurrentPosition() : 0);
}

// Looks back over blanks and tabs from the caret, so both "x: " and "new " count as places where a
// type is expected.
bool CodeHintManager::IsTypeListTrigger() const
{
    if (!m_editor)
        return false;
    int p = m_editor->GetCurrentPosition();
    while (p > 0 && (m_editor->GetCharAt(p - 1) == ' ' || m_editor->GetCharAt(p - 1) == '\t'))
        --p;
    if (p <= 0)
        return false;
    if (m_editor->GetCharAt(p - 1) == ':')
        return true;
    static const char* const kWords[] = {"as", "extends", "implements", "new", "import"};
    for (const char* word : kWords) {
        const int n = static_cast<int>(std::char_traits<char>::length(word));
        if (p >= n && m_editor->GetTextRange(p - n, p) == word)
            return true;
    }
    return false;
}

// Skips whitespace before the position, then walks back over one run of identifier characters. The
// run must begin with a letter or underscore: "foo1 " passes, "12" does not, and an empty run
// fails.
bool CodeHintManager::IsIdentifier(int position) const
{
    if (!m_editor)
        return false;
    int p = position;
    while (p > 0) {
        const int c = m_editor->GetCharAt(p - 1);
        if (c != '\t' && c != '\n' && c != '\r' && c != ' ')
            break;
        --p;
    }
    const int end = p;
    while (p > 0 && IsIdentifierChar(m_editor->GetCharAt(p - 1)))
        --p;
    if (p == end)
        return false;
    const int first = m_editor->GetCharAt(p);
    return (first > 0 && first < 128 && std::isalpha(first)) || first == '_';
}

// Scans back along the caret's line for the character that governs the hint. In "foo(bar(1), " the
// ')' cancels the inner '(', so the outer '(' is found. Once a comma has been passed, '.' and ':'
// belong to an earlier argument and are skipped, as in "foo(a.b, ".
bool CodeHintManager::FindHintCharForShowFlag(int position, unsigned char& hintChar) const
{
    if (!m_editor)
        return false;
    const int lineStart = m_editor->GetPositionFromLine(m_editor->GetLineFromPosition(position));
    int brackets = 0;
    int commas = 0;
    for (int p = position - 1; p >= lineStart; --p) {
        const int c = m_editor->GetCharAt(p);
        switch (c) {
        case ')': ++brackets; break;
        case ',': ++commas; break;
        case '(':
            if (brackets == 0) {
                hintChar = '(';
                return true;
            }
            --brackets;
            break;
        case '.':
        case ':':
            if (commas == 0) {
                hintChar = static_cast<unsigned char>(c);
                return true;
            }
            break;
        case '<':
            // The '<' counts just after a '.', as in "Vector.<", so a less-than comparison is
            // passed over.
            if (commas == 0 && p > 0 && m_editor->GetCharAt(p - 1) == '.') {
                hintChar = '<';
                return true;
            }
            break;
        case ' ': {
            // The type-list test at the blank.
            int q = p;
            while (q > lineStart && (m_editor->GetCharAt(q - 1) == ' ' || m_editor->GetCharAt(q - 1) == '\t'))
                --q;
            bool typeList = q > 0 && m_editor->GetCharAt(q - 1) == ':';
            static const char* const kWords[] = {"as", "extends", "implements", "new", "import"};
            for (const char* word : kWords) {
                const int n = static_cast<int>(std::char_traits<char>::length(word));
                typeList = typeList || (q >= n && m_editor->GetTextRange(q - n, q) == word);
            }
            if (typeList) {
                hintChar = ':';
                return true;
            }
            break;
        }
        default: break;
        }
    }
    return false;
}

bool CodeHintManager::HandleNotification(const UI_TextNotification& message)
{
    if (!message.notification || !m_editor)
        return false;
    const nubratexteditor::UI_TextNotification& n = *message.notification;
    int c = n.character;
    if (c > 126)
        return false;
    bool handled = false;
    // The list sees the character, but handled stays false, so a trigger typed while the list is
    // open can still begin a new hint below.
    if (m_list && m_editor->IsAutoCompleteActive()) {
        // Kept alive: the list may close the hint while it handles this.
        std::shared_ptr<UI_CodeHintList> list = m_list;
        list->HandleNotification(message);
    } else if (m_toolTip && m_editor->IsToolTipActive()) {
        // A character that opens a hint of its own bypasses the open tooltip. A '(' does so after
        // an identifier, as in a nested call "foo(bar("; a grouping bracket goes to the tooltip
        // first. The position minus one steps back over the bracket just typed.
        bool opensHint = c == '(' || c == '.' || c == ':' || c == '<' || (c == ' ' && IsTypeListTrigger());
        if (c == '(' && !IsIdentifier(m_editor->GetCurrentPosition() - 1))
            opensHint = false;
        if (!opensHint) {
            std::shared_ptr<UI_CodeHintToolTip> tip = m_toolTip;
            handled = tip->HandleNotification(message);
        }
    }
    if (!handled && n.code == nubratexteditor::UI_TextNotification::kCharAdded && message.editor && c > 0) {
        // A blank after a type keyword is treated as ':', so "new " asks for the same hint as
        // "x:".
        if (c == ' ' && IsTypeListTrigger())
            c = ':';
        if (IsHintTrigger(c))
            BeginCodeHint(static_cast<unsigned char>(c), kCodeHintTyped);
        return false;
    }
    return handled;
}

bool CodeHintManager::HandleKeyboardEvent(const nubraui::ui::KeyboardEvent& event)
{
    if (!m_editor || !m_toolTip || !m_editor->IsToolTipActive())
        return false;
    std::shared_ptr<UI_CodeHintToolTip> tip = m_toolTip;
    return tip->HandleKeyboardEvent(event);
}

bool CodeHintManager::HandleEditUndo()
{
    if (!m_editor)
        return false;
    if (m_list && m_editor->IsAutoCompleteActive()) {
        std::shared_ptr<UI_CodeHintList> list = m_list;
        if (list->HandleEditUndo())
            return true;
    }
    if (m_toolTip && m_editor->IsToolTipActive()) {
        std::shared_ptr<UI_CodeHintToolTip> tip = m_toolTip;
        return tip->HandleEditUndo();
    }
    return false;
}

bool CodeHintManager::IsCodeHintActive()
{
    if (!m_editor)
        return false;
    return (m_toolTip && m_editor->IsToolTipActive()) || (m_list && m_editor->IsAutoCompleteActive());
}

void CodeHintManager::ShowCodeHint()
{
    if (m_editor)
        BeginCodeHint(0, kCodeHintExplicit);
}

// Both members are emptied before Display runs, so a nested call finds nothing left to close. The
// locals keep the objects alive until the function ends.
void CodeHintManager::DestroyCodeHint(bool hideFirst)
{
    std::shared_ptr<UI_CodeHintList> list = std::move(m_list);
    std::shared_ptr<UI_CodeHintToolTip> tip = std::move(m_toolTip);
    m_list.reset();
    m_toolTip.reset();
    if (hideFirst) {
        if (list)
            list->Display(false, false);
        if (tip)
            tip->Display(false);
    }
}

bool CodeHintManager::BeginCodeHint(unsigned char hintChar, unsigned flags)
{
    // Marking the comma explicit lets it pass the m_enabled test below.
    if (hintChar == ',')
        flags |= kCodeHintExplicit;
    if (!m_enabled && !(flags & kCodeHintExplicit))
        return false;
    CodeModelManager* model = CodeModelManager::Instance();
    if (!model->codeModelEnabled || !m_editor)
        return false;
    if (hintChar == ',') {
        unsigned char found = 0;
        if (!FindHintCharForShowFlag(m_editor->GetCurrentPosition(), found))
            return false;
        hintChar = found;
    }
    HintInfo info;
    info.hintChar = hintChar;
    if (!LookupWithCodeModel(flags, info))
        return false;
    CreateCodeHintWnd(flags, info);
    return true;
}

bool CodeHintManager::LookupWithCodeModel(unsigned flags, HintInfo& info)
{
    CodeModelManager* model = CodeModelManager::Instance();
    const std::string text = m_editor->GetText();
    const int offset = CaretCharacterOffset(text);
    // Taken before the look-up so that a changed count shows that this request was answered.
    const unsigned long answers = model->CompletionAnswerCount();
    // The index serves one look-up and is then cleared; with no index pending, the ordinary offset
    // look-up runs instead.
    if ((flags & kCodeHintAfterInsertion) && m_insertionIndex >= 0) {
        model->DoInsertionLookup(text, offset, m_insertionIndex);
        m_insertionIndex = -1;
    } else {
        model->DoLiveBufferOffsetLookup(text, offset, info.hintChar, (flags & kCodeHintExplicit) ? 1 : 0);
    }
    // Without an answer the model still holds an earlier look-up's result,
    // which is no hint for this one.
    if (model->CompletionAnswerCount() == answers || !model->HasCompletionProposals() || model->HasIssuedWarning())
        return false;
    model->GetCompletionProposals(info.text);
    info.isList = info.text.find('[') != std::string::npos ? 1 : 0;
    return true;
}

void CodeHintManager::CreateCodeHintWnd(unsigned flags, const HintInfo& info)
{
    m_hintChar = info.hintChar;
    DestroyCodeHint(true);
    if (!m_editor)
        return;
    // The first '|' being the last character means a single proposal: "[a|" qualifies, "[a|b|"
    // does not. It goes through a local object and is not kept in m_list.
    if ((flags & kCodeHintExplicit) && info.isList && !info.text.empty() &&
        info.text.find('|') == info.text.size() - 1) {
        UI_CodeHintAutoComplete once(this);
        once.Initialize(info.text);
        once.Display(true);
        return;
    }
    if (info.isList) {
        auto list = std::make_shared<UI_CodeHintList>(this);
        list->Initialize(info.text);
        list->SetCAutoStops(kStopCharacters);
        // Stored before Display, so that notifications raised while showing can find the list; the
        // local pointer keeps it alive if one of them closes the hint.
        m_list = list;
        list->Display(true, false);
        return;
    }
    auto tip = std::make_shared<UI_CodeHintToolTip>(this);
    tip->Initialize(info.text);
    m_toolTip = tip;
    tip->Display(true);
}

// Replaces the text from replaceBack bytes before the autocomplete position up to the selection's
// end. With position 10, replaceBack 3 and "trace(", the start is 7 and the caret lands at 13.
// Returns false when a follow-up hint has taken over, otherwise true.
bool CodeHintManager::InsertCodeHint(const std::string& text, int proposalIndex, int replaceBack)
{
    if (!m_editor)
        return true;
    const bool call = !text.empty() && text.back() == '(';
    const int start = std::max(0, m_editor->GetAutoCompletePosition() - replaceBack);
    m_editor->SetSelection(start, m_editor->GetSelectionEnd());
    // The group stays open across the import look-up, so the proposal and its import are undone
    // together.
    m_editor->BeginUndoAction();
    m_editor->AddText(text);
    const int after = start + static_cast<int>(text.size());
    m_editor->SetSelection(after, after);
    m_editor->ScrollToCaret();
    // Must be set before LookupAutoImport, which reads it, and before the BeginCodeHint call,
    // whose look-up consumes it.
    m_insertionIndex = proposalIndex;
    if (proposalIndex != -1)
        LookupAutoImport();
    m_editor->EndUndoAction();
    if (call) {
        // The bracket is in: one typed next at the caret is not doubled.
        m_editor->TakeNextTypedCharacter(m_editor->GetCurrentPosition(), '(');
        // The function's parameters: a tooltip takes over; an insertion
        // look-up that answers nothing leaves the insertion done.
        const bool tookOver = BeginCodeHint('(', kCodeHintAfterInsertion);
        if (m_editor)
            m_editor->TakeKeyboardFocus(3);
        return !tookOver;
    }
    return true;
}

// Expects an answer of the form offset, '|', import text. For "12|import a.b;" the loop stops at
// the bar with offset 12, and the rest is inserted there.
void CodeHintManager::LookupAutoImport()
{
    CodeModelManager* model = CodeModelManager::Instance();
    if (!model->codeModelEnabled || !m_editor)
        return;
    const std::string text = m_editor->GetText();
    model->DoAutoImportLookup(text, CaretCharacterOffset(text), m_insertionIndex);
    if (!model->HasCompletionProposals() || model->HasIssuedWarning())
        return;
    std::string answer;
    model->GetCompletionProposals(answer);
    const size_t bar = answer.find('|');
    if (bar == std::string::npos)
        return;
    long offset = 0;
    size_t i = 0;
    for (; i < bar && std::isdigit(static_cast<unsigned char>(answer[i])) && offset < (1L << 30); ++i)
        offset = offset * 10 + (answer[i] - '0');
    // Only an offset of digits makes an import: a list or definitions left
    // from an earlier look-up (the service gave no answer) inserts nothing.
    if (i == 0 || i != bar)
        return;
    const std::string import = answer.substr(bar + 1);
    if (import.empty())
        return;
    // The offset counts characters of the text sent to the model, so it is converted against that
    // same string.
    m_editor->InsertText(import, GetUTF8ByteCount(text, static_cast<int>(offset)));
}

} // namespace kestoauth
