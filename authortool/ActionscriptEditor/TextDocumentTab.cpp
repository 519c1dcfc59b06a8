#include "ActionscriptEditor/TextDocumentTab.h"

#include "ActionscriptEditor/ActionscriptFileView.h"
#include "ActionscriptEditor/CodeHintManager.h"
#include "CodeView/CodeModel/CodeModelManager.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "Application/Application.h"
#include "ui/pellow/PanelFactory.h"

namespace kestoauth {

const std::string TabType_TextDocumentEditor = "TextDocumentEditor";

TextDocumentTab::TextDocumentTab(pellowhost::ITabType tabType, std::u16string title, PELLOWWidgetRef hostView, bool flag)
    : DocumentTarvelPanel(tabType, std::move(title), hostView, flag)
{
}

TextDocumentTab::~TextDocumentTab()
{
    // The view goes first, while the tab base still knows it; the tab base
    // then finds no view and takes no document along.
    ReleaseAttachedDocument();
}

void TextDocumentTab::SetDocumentType(TextEditorType type, kestopro::TextDocument& document)
{
    if (m_view)
        return;
    m_view = MakeTextDocumentView(type, document);
    AttachView(m_view.get());
    CreateControlsContainer();
    FinishCreate();
    m_view->SetEditorType(type);
    SetCurrentPanel();
}

TextEditorType EditorTypeOfDocument(const kestopro::TextDocument& document)
{
    if (document.IsASDocument())
        return kTextEditorTypeActionScript;
    if (document.IsJSKSDocument())
        return kTextEditorTypeScript;
    return kTextEditorTypeText;
}

void TextDocumentTab::OpenDocument(kestopro::TextDocument& document)
{
    SetDocumentType(EditorTypeOfDocument(document), document);
    if (!m_view)
        return;
    InitializeText(document.GetBuffer());
    // What the editor shows is not the whole file: it is only looked at.
    if (!document.IsShownWhole() && m_view->GetEditor())
        m_view->GetEditor()->SetReadOnlyMode(true);
    SetName(document.GetModifiedTitle());
    UpdateTabToolTip();
    if (kestopro::Application* app = kestopro::Application::Get())
        app->NotifyDocumentViewActivationChanged(m_view.get());
    // The debugger hears the file's breakpoint toggles, the view its
    // breakpoint and execution changes.
    if (auto* script = dynamic_cast<ActionscriptFileView*>(m_view.get()))
        CVrexDebugManager::Instance()->RegisterDebuggerAsBreakpointListener(script);
}

void TextDocumentTab::InitializeText(const std::string& utf8)
{
    if (m_view)
        m_view->InitializeText(utf8);
}

void TextDocumentTab::SetText(const std::string& utf8)
{
    if (m_view)
        m_view->SetText(utf8);
}

std::string TextDocumentTab::GetText() const
{
    return m_view ? m_view->GetText() : std::string();
}

void TextDocumentTab::FinishCreate()
{
    DocumentTarvelPanel::FinishCreate();
    if (m_view && !m_root) {
        m_root = m_view->CreateControlsContainer(nullptr);
        if (m_root) {
            SetHostedControls({m_root});
            m_root->SetFrame(UI_GetLocalRectF());
            m_view->LayoutControls();
        }
    }
    if (!m_controller)
        m_controller = std::make_unique<TextDocumentTabController>(*this);
    if (m_view)
        m_view->SetContentEnabled(true);
}

void TextDocumentTab::SetCurrentPanel()
{
    DocumentTarvelPanel::SetCurrentPanel();
    if (m_view)
        CodeHintManager::Instance()->UpdateActiveEditor(m_view->GetEditor().get());
}

void TextDocumentTab::ListenToMessage(const orrin::app::DocStatusMessage& message)
{
    if (m_view)
        m_view->HandleMessage(message);
    DocumentTarvelPanel::ListenToMessage(message);
}

void TextDocumentTab::ReleaseAttachedDocument()
{
    if (!m_view)
        return;
    // The document is about to go: the editor's controls and the view with
    // its listeners go first.
    if (CodeHintManager* hints = CodeHintManager::PeekInstance())
        if (hints->GetActiveEditor() == m_view->GetEditor().get())
            hints->UpdateActiveEditor(nullptr);
    m_view->UnregisterMessageListeners();
    SetHostedControls({});
    m_root.reset();
    AttachView(nullptr);
    m_view.reset();
}

void TextDocumentTab::DestroyYourself()
{
    if (m_view)
        m_view->UnregisterMessageListeners();
    DocumentTarvelPanel::DestroyYourself();
}

PELLOWSize TextDocumentTab::GetMinSize()
{
    return {kMinWidth, kMinHeight};
}

void TextDocumentTab::UI_SizeChanged()
{
    DocumentTarvelPanel::UI_SizeChanged();
    if (!m_root || !m_view)
        return;
    m_root->SetFrame(UI_GetLocalRectF());
    m_view->LayoutControls();
    HostedControlsMoved();
}

bool TextDocumentTab::UI_WantsKeyboardFocus()
{
    return m_view && DocumentTarvelPanel::UI_WantsKeyboardFocus();
}

bool TextDocumentTab::UI_TakesKeyboardFocus(int reason)
{
    if (!m_view)
        return false;
    // The editor takes the keys when the container hands them on.
    if (!m_view->FocusChanged(reason))
        return true;
    // Then the tab counts as focused: a click or a document's request makes
    // it the current tab.
    if (reason == 2 || reason == 3)
        BecomeCurrent();
    return false;
}

bool TextDocumentTab::UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& event)
{
    if (m_view && node == static_cast<nubraui::ui::UI_Node*>(this) && m_view->DoKeyboardEvent(node, event))
        return true;
    return DocumentTarvelPanel::UI_DoKeyboardEvent(node, event);
}

void RegisterTextDocumentTabs(bool on)
{
    if (!on) {
        pellowhost::PanelFactory::RegisterTabClass(pellowhost::kScriptTab, {});
        CodeModelManager::SetScriptViewResolver({});
        return;
    }
    // An ActionScript file's view is edited in its target drawing's project.
    CodeModelManager::SetScriptViewResolver([](kestopro::DocumentView* view, CSketchDoc*& target, std::u16string& path) {
        auto* file = dynamic_cast<ActionscriptFileView*>(view);
        if (!file)
            return false;
        target = file->GetTargetDocument();
        path = file->GetTextDocument().GetPathName();
        return true;
    });
    pellowhost::PanelFactory::RegisterTabClass(pellowhost::kScriptTab, [](pellowhost::ITabType type, PELLOWWidgetRef host) {
        return std::make_shared<TextDocumentTab>(type, u"", host, false);
    });
}

} // namespace kestoauth
