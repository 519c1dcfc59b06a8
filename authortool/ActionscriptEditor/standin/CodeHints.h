// Stand-ins for what the code editor needs of the code hints and the code
// model until those exist: the hint manager sees the editor's events and
// keys and declines them all (its undo too, so the editor undoes), and the
// code-model manager counts its help look-ups and answers no help id (a
// test may give it one), issues no warning of its own and counts the
// notices that a document's class path may have changed.
// Both are made on first use and ended by Terminate at application end.
#pragma once

#include <string>
#include <utility>

#include "nubraui/ui/Input.h"
#include "orrin/Messaging.h"

class CSketchDoc;

namespace kestoauth {

class UI_TextEditor_Kesto;
class TextEditorContainer;
struct UI_TextNotification;

// A warning of the code model for the editors' status bars: level 0 clears
// the warning, 1 the code-hint cache is being built, 2 it cannot be built.
struct CodeModelWarningMessage {
    int level = 0;
    std::u16string text;
    std::u16string tooltip;
};

class CodeHintManager {
public:
    static CodeHintManager* Instance();
    // The manager when it exists, else null.
    static CodeHintManager* PeekInstance();
    static void Terminate();

    void EnableCodeHints(bool enabled) { m_enabled = enabled; }
    bool AreCodeHintsEnabled() const { return m_enabled; }
    // The editor the hints follow (null: none).
    void UpdateActiveEditor(UI_TextEditor_Kesto* editor) { m_activeEditor = editor; }
    UI_TextEditor_Kesto* GetActiveEditor() const { return m_activeEditor; }

    // True when the manager took the event; the stand-in never does.
    bool HandleNotification(const UI_TextNotification&) { return false; }
    bool HandleKeyboardEvent(TextEditorContainer*, const nubraui::ui::KeyboardEvent&) { return false; }
    // Offered the Undo command first; the stand-in counts and declines.
    bool HandleEditUndo()
    {
        ++m_undoOffers;
        return false;
    }
    int GetUndoOffers() const { return m_undoOffers; }
    void ShowCodeHint(TextEditorContainer*) {}

private:
    CodeHintManager() = default;
    bool m_enabled = true;
    int m_undoOffers = 0;
    UI_TextEditor_Kesto* m_activeEditor = nullptr;
};

class CodeModelManager {
public:
    static CodeModelManager* Instance();
    static CodeModelManager* PeekInstance();
    static void Terminate();

    // A help look-up of the identifier at `position` in the text: the
    // stand-in resolves nothing, unless a test gave it an answer.
    void DoHelpIdLookup(const std::string& text, int position, bool)
    {
        ++m_helpLookups;
        m_hasHelpId = !m_answer.empty();
        (void)text;
        (void)position;
    }
    bool HasHelpId() const { return m_hasHelpId; }
    // A script's target drawing changed: the stand-in keeps the last pair.
    void NotifyProjectChanged(const void* script, CSketchDoc* target)
    {
        m_projectScript = script;
        m_projectTarget = target;
        ++m_projectChanges;
    }
    const void* GetLastProjectScript() const { return m_projectScript; }
    CSketchDoc* GetLastProjectTarget() const { return m_projectTarget; }
    int GetProjectChangeCount() const { return m_projectChanges; }
    void GetHelpId(std::string& out) const { out = m_hasHelpId ? m_answer : std::string(); }
    bool HasIssuedWarning() const { return m_warning; }
    int GetHelpLookupCount() const { return m_helpLookups; }
    void SetHelpLookupAnswerForTest(std::string id, bool warning)
    {
        m_answer = std::move(id);
        m_warning = warning;
    }

    // The document's class path may have changed (counted; nothing is
    // parsed yet).
    void NotifyClassPathChanged(CSketchDoc*) { ++m_classPathChanges; }
    int GetClassPathChangeCount() const { return m_classPathChanges; }

    static void RegisterForCodeModelWarningMessage(orrin::messaging::Listener<const CodeModelWarningMessage&>& listener);
    static void UnregisterForCodeModelWarningMessage(orrin::messaging::Listener<const CodeModelWarningMessage&>& listener);
    // The warnings' broadcaster (the code model broadcasts on it).
    orrin::messaging::Broadcaster<const CodeModelWarningMessage&>& GetWarningBroadcaster() { return m_warnings; }

private:
    CodeModelManager() = default;
    orrin::messaging::Broadcaster<const CodeModelWarningMessage&> m_warnings;
    int m_helpLookups = 0;
    int m_classPathChanges = 0;
    const void* m_projectScript = nullptr;
    CSketchDoc* m_projectTarget = nullptr;
    int m_projectChanges = 0;
    bool m_hasHelpId = false;
    std::string m_answer;
    bool m_warning = false;
};

} // namespace kestoauth
