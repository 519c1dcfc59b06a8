// The document tab of a script or text file (tab type 1027): it holds one
// text document view, made for the document's editor type, and lays the
// view's code editor over its whole area. A tab is born without a view and
// gets it once (SetDocumentType); without a view it shows nothing, gives no
// text and refuses the keyboard focus; with one the focus given to it goes
// to the editor, the tab counting as focused. When its document closes the
// tab lets go of the view before the document goes.
#pragma once

#include <memory>
#include <string>

#include "ActionscriptEditor/TextDocumentView.h"
#include "nubraui/controls/Controls.h"
#include "ui/workspace/DocumentTarvelPanel.h"

namespace kestoauth {

// The name of this tab kind.
extern const std::string TabType_TextDocumentEditor;

class TextDocumentTab;

// What the tab's commands reach: the tab it belongs to.
class TextDocumentTabController {
public:
    explicit TextDocumentTabController(TextDocumentTab& tab) : m_tab(tab) {}
    TextDocumentTabController(const TextDocumentTabController&) = delete;
    TextDocumentTabController& operator=(const TextDocumentTabController&) = delete;
    TextDocumentTab& GetTab() const { return m_tab; }

private:
    TextDocumentTab& m_tab;
};

class TextDocumentTab : public tarvel::DocumentTarvelPanel, public nubraui::controls::UI_ControlHost {
public:
    static constexpr float kMinWidth = 460;
    static constexpr float kMinHeight = 200;

    TextDocumentTab(pellowhost::ITabType tabType, std::u16string title, PELLOWWidgetRef hostView, bool flag);
    ~TextDocumentTab() override;

    // Makes the view of the type for the document (1 ActionScript, 2
    // automation script, else plain text), attaches it, builds the
    // editor's controls and makes the tab current. Only the first call
    // makes a view.
    void SetDocumentType(TextEditorType type, kestopro::TextDocument& document);
    // Opens the document in the tab as the application does: the view of
    // the document's kind, its buffer as the loaded text (the save point),
    // the title and tool tip, the view announced as the active one, and an
    // ActionScript file's view made known to the debugger.
    void OpenDocument(kestopro::TextDocument& document);

    void InitializeText(const std::string& utf8);
    void SetText(const std::string& utf8);
    std::string GetText() const;
    TextDocumentView* GetTextDocumentView() const { return m_view.get(); }
    TextDocumentTabController* GetController() const { return m_controller.get(); }

    nubraui::ui::UI_SubView& GetControlHostView() override { return *this; }

    // tarvel::DocumentTarvelPanel
    void FinishCreate() override;
    void SetCurrentPanel() override;
    void ListenToMessage(const orrin::app::DocStatusMessage& message) override;
    void ReleaseAttachedDocument() override;
    void DestroyYourself() override;
    PELLOWSize GetMinSize() override;
    void UI_SizeChanged() override;
    bool UI_WantsKeyboardFocus() override;
    bool UI_TakesKeyboardFocus(int reason) override;
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& event) override;

private:
    std::unique_ptr<TextDocumentView> m_view;
    std::unique_ptr<TextDocumentTabController> m_controller;
    nubraui::controls::UI_ViewP m_root;
};

// The editor type of a document: 1 for ActionScript, 2 for automation
// scripts, 0 for any other text.
TextEditorType EditorTypeOfDocument(const kestopro::TextDocument& document);

// Registers (or, off, removes) the tab class of type 1027 with the panel
// factory.
void RegisterTextDocumentTabs(bool on = true);

} // namespace kestoauth
