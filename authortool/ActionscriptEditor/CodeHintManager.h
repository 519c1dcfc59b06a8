// The code hints of the code editors: when one opens (a trigger character
// typed, or the View.ShowCodeHint command), the code model's proposals at
// the caret, shown as a completion list, a parameter tooltip or inserted at
// once, the insertion of a chosen completion with its automatic import as
// one undo step, and closing the hint again. One manager serves whichever
// editor is active; made on first use, ended by Terminate at application
// end.
#pragma once

#include <memory>
#include <string>

#include "nubraui/ui/Input.h"

namespace kestoauth {

class UI_TextEditor_Kesto;
struct UI_TextNotification;
class UI_CodeHintList;
class UI_CodeHintToolTip;

// What the hint windows ask of the manager.
class CodeHintContainer {
public:
    virtual ~CodeHintContainer() = default;
    virtual bool IsCodeHintActive() = 0;
    virtual void ShowCodeHint() = 0;
    virtual void DestroyCodeHint(bool hideFirst) = 0;
    virtual bool InsertCodeHint(const std::string& text) = 0;
    // Replaces from `replaceBack` bytes before the completion start to the
    // selection end; true when done, false when a parameter tooltip of the
    // inserted function took over.
    virtual bool InsertCodeHint(const std::string& text, int proposalIndex, int replaceBack) = 0;
    virtual UI_TextEditor_Kesto* GetEditor() = 0;
};

// Converts between byte offsets of UTF-8 text and character offsets.
int GetUTF8CharacterCount(const std::string& text, int bytes);
int GetUTF8ByteCount(const std::string& text, int characters);

class CodeHintManager : public CodeHintContainer {
public:
    // Request flags.
    enum : unsigned { kCodeHintTyped = 1, kCodeHintExplicit = 2, kCodeHintAfterInsertion = 8 };
    // The list's stop characters.
    static constexpr const char* kStopCharacters = ".;, (!@#$%^&*)_+-=:<>?'/{}[]|\\`~";

    struct HintInfo {
        unsigned char hintChar = 0;
        std::string text;
        int isList = 0;
    };

    static CodeHintManager* Instance();
    // The manager when it exists, else null.
    static CodeHintManager* PeekInstance();
    static void Terminate();
    ~CodeHintManager() override;

    void EnableCodeHints(bool enabled) { m_enabled = enabled; }
    bool AreCodeHintsEnabled() const { return m_enabled; }
    // The editor the hints follow; none closes the hint.
    void UpdateActiveEditor(UI_TextEditor_Kesto* editor);
    UI_TextEditor_Kesto* GetActiveEditor() const { return m_editor; }

    // Every notification of an editor, before the container's own handling.
    bool HandleNotification(const UI_TextNotification& message);
    bool HandleKeyboardEvent(const nubraui::ui::KeyboardEvent& event);
    // Offered the Undo command first; false: the editor undoes.
    bool HandleEditUndo();

    // CodeHintContainer.
    bool IsCodeHintActive() override;
    void ShowCodeHint() override;
    void DestroyCodeHint(bool hideFirst) override;
    bool InsertCodeHint(const std::string& text) override { return InsertCodeHint(text, -1, 0); }
    bool InsertCodeHint(const std::string& text, int proposalIndex, int replaceBack) override;
    UI_TextEditor_Kesto* GetEditor() override { return m_editor; }

    // The current hint windows (null: none).
    UI_CodeHintList* GetList() const { return m_list.get(); }
    UI_CodeHintToolTip* GetToolTip() const { return m_toolTip.get(); }
    unsigned char GetHintChar() const { return m_hintChar; }

    // The scans of the text before the caret.
    bool IsTypeListTrigger() const;
    bool IsIdentifier(int position) const;
    bool FindHintCharForShowFlag(int position, unsigned char& hintChar) const;

private:
    CodeHintManager() = default;
    // True when a hint window (or the direct insertion) took over.
    bool BeginCodeHint(unsigned char hintChar, unsigned flags);
    bool LookupWithCodeModel(unsigned flags, HintInfo& info);
    void CreateCodeHintWnd(unsigned flags, const HintInfo& info);
    void LookupAutoImport();
    // The caret as a character offset of the text.
    int CaretCharacterOffset(const std::string& text) const;

    std::shared_ptr<UI_CodeHintToolTip> m_toolTip;
    std::shared_ptr<UI_CodeHintList> m_list;
    bool m_enabled = true;
    int m_insertionIndex = -1;
    unsigned char m_hintChar = 0;
    UI_TextEditor_Kesto* m_editor = nullptr;
};

} // namespace kestoauth
