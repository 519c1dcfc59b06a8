/*
 * Joins a code editor to the toolbar, find bar, status bar and prompt built from a layout
 * resource, and turns commands into calls on the editor. The editor exists from construction on,
 * the other controls only after CreateControlsContainer has succeeded, so methods that can run
 * earlier test for them. What the editor reports comes back through the ListenToMessage overloads
 * and goes on to hooks that a derived view can override. The find bar's height decides the
 * editor's top edge, whether it is set at once or slid by the timer. Destruction cuts listeners
 * and back pointers before it releases the controls.
 */
#include "ActionscriptEditor/TextEditorContainer.h"

#include "ActionscriptEditor/CodeHintManager.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "ActionscriptEditor/ScriptSelector.h"
#include "ActionscriptEditor/TextEditorContextMenu_Kesto.h"
#include "ActionscriptEditor/TextEditorHelpManager.h"
#include "ActionscriptEditor/UI_TextEditorContainerToolbar.h"
#include "ActionscriptEditor/UI_TextEditorFindToolbar.h"
#include "ActionscriptEditor/UI_TextEditorStatusBar.h"
#include "ActionscriptEditor/ActionscriptFileTargetSelector.h"
#include "Dialogs/ScriptFileDialogs.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"
#include "revozodod/UTF.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"

namespace kestoauth {

using nubraui::controls::UI_ViewP;
using nubraui::ui::RectF;
using revozodod::utility::UTF16to8;
using revozodod::utility::UTF8to16;

namespace {

// The text a script host runs: UTF-16, or a unit per byte when the text is
// no well-formed UTF-8.
std::u16string ScriptText(const std::string& utf8)
{
    std::u16string text;
    if (revozodod::utility::UTF8to16(utf8, text))
        return text;
    // Whatever the failed conversion left here must not end up in front of the bytes.
    text.clear();
    // Each byte becomes the unit of the same value, so E9 gives U+00E9. The unsigned type matters:
    // a signed char would be sign-extended and give FFE9.
    for (unsigned char byte : utf8)
        text += static_cast<char16_t>(byte);
    return text;
}

} // namespace

// The timer's callback and the menu handler both hold this container's bare address, which is why
// the destructor stops the one and detaches the other.
TextEditorContainer::TextEditorContainer() : m_slideTimer([this] { SlideStep(); })
{
    // The manager is asked for before RegisterMessageListeners registers with it.
    CodeModelManager::Instance();
    m_editor = std::make_shared<UI_TextEditor_Kesto>();
    m_menuHandler = std::make_shared<TextEditorContextMenu_Kesto>(this);
    m_editor->SetContextMenuHandler(m_menuHandler);
    // Needs m_editor, since three of the listeners attach to the editor's own broadcasters.
    RegisterMessageListeners();
    // Help for a selection asks the active container.
    static const bool provider = [] {
        // Set once for the process, by the first container made. The function captures no
        // container and looks up the active one at each call, so it stays valid when this one
        // goes.
        kestoprocore::CKestoHelp::SetActiveScriptEditorProvider(
            []() -> kestoprocore::ScriptSelectionHelp* { return CScriptSelector::GetActiveTextContainer(); });
        return true;
    }();
    (void)provider;
}

TextEditorContainer::~TextEditorContainer()
{
    // First of all, so that no slide step runs on a container that is being taken apart.
    m_slideTimer.Stop();
    // The hint manager holds the editor by bare pointer and is told to drop it while the editor
    // still exists. Another editor that is active by now stays active.
    if (CodeHintManager* hints = CodeHintManager::PeekInstance(); hints && hints->GetActiveEditor() == m_editor.get())
        hints->UpdateActiveEditor(nullptr);
    // Has to come before m_editor is released, because it removes the listeners from the editor's
    // broadcasters.
    UnregisterMessageListeners();
    // The layout's nodes may outlive the container: none of them keeps it.
    if (m_toolbar)
        m_toolbar->SetContainer(nullptr);
    if (m_findBar)
        m_findBar->SetContainer(nullptr);
    // The editor view shares ownership of the editor, which may therefore live on. It must not
    // keep a menu handler that points to this container.
    m_editor->SetContextMenuHandler(nullptr);
    m_menuHandler.reset();
    m_prompt.reset();
    m_findBar.reset();
    m_toolbar.reset();
    m_statusBar.reset();
    m_editor.reset();
}

// ----- Hooks.

void TextEditorContainer::InitializeText(const std::string& utf8)
{
    m_editor->InitializeText(utf8);
    // Loading can turn an empty editor into one with text or the other way round, and CanRunScript
    // depends on that.
    if (m_toolbar)
        m_toolbar->UpdateRunButton();
}

namespace {

// The toolkit's control code of a key: 1 Space, 2 Backspace, 3 Tab,
// 4 Return, 5 Enter, 6 Escape, 42 to 45 the arrows, from 46 the other
// moving keys, 10 to 30 the function keys, 0 the keys that type.
int ControlCodeOf(int16_t key)
{
    using namespace nubraui::ui;
    switch (key) {
    case kKeySpace: return 1;
    case kKeyBackspace: return 2;
    case kKeyTab: return 3;
    case kKeyReturn: return 4;
    case kKeyPadEnter: return 5;
    case kKeyEscape: return 6;
    case kKeyLeft: return 42;
    case kKeyRight: return 43;
    case kKeyUp: return 44;
    case kKeyDown: return 45;
    case kKeyHome: return 46;
    case kKeyEnd: return 47;
    case kKeyPageUp: return 48;
    case kKeyPageDown: return 49;
    case kKeyForwardDelete: return 50;
    // Keys not named above go on to the range test: 96 gives 10, 115 gives 29, and 116 starts
    // again at 10. Shared codes do no harm, as the caller only asks whether a code lies between 7
    // and 30.
    default: break;
    }
    // The function keys' codes lie between the typing keys' and the pad's.
    if (key >= 96 && key <= 122)
        return 10 + (key - 96) % 20;
    // Zero is below 7, so DoKeyboardEvent counts typing keys as the editor's.
    return 0;
}

} // namespace

// Tells whether the key belongs to the editor; on true, TextDocumentTab does not pass it to its
// base class. That holds for presses without modifiers or with Shift alone, of any key except the
// function keys. A plain letter has code 0 and the left arrow 42, so both give true; a function
// key with code 16 gives false, as does any key held with Command.
bool TextEditorContainer::DoKeyboardEvent(nubraui::ui::UI_Node*, const nubraui::ui::KeyboardEvent& event)
{
    bool result = false;
    const uint8_t modifiers = event.GetModifiers();
    if (event.GetAction() == nubraui::ui::KeyboardEvent::kPress &&
        (modifiers == 0 || modifiers == nubraui::ui::kModShift)) {
        const int code = ControlCodeOf(event.GetKeyCode());
        result = code < 7 || code > 30;
    }
    // The hint manager hears every event, including releases and those for which the result is
    // false.
    CodeHintManager::Instance()->HandleKeyboardEvent(event);
    return result;
}

bool TextEditorContainer::HandleNotification(nubratexteditor::UI_TextNotification*)
{
    return false;
}

bool TextEditorContainer::FocusChanged(int reason)
{
    // True means that the editor took the focus. Reasons other than 2 and 3 leave the focus where
    // it is, and the tab reads the false as a refusal by the editor.
    if (reason != 2 && reason != 3)
        return false;
    m_editor->TakeKeyboardFocus(3);
    // With reason 2 the hint manager is not told here, so its active editor stays as it was.
    if (reason == 3)
        CodeHintManager::Instance()->UpdateActiveEditor(m_editor.get());
    return true;
}

// Empty here, for a container without a document of its own; TextDocumentView overrides it to set
// the document's dirty mark.
void TextEditorContainer::SetModified(bool)
{
}

void TextEditorContainer::UpdateTargetDocument(CSketchDoc*)
{
}

void TextEditorContainer::SavePointReached()
{
}

bool TextEditorContainer::HasText() const
{
    return m_editor->GetLength() > 0;
}

// ----- Command handlers.

bool TextEditorContainer::HandsUndoToDocument(bool)
{
    return false;
}

bool TextEditorContainer::HandleEditUndo()
{
    // The hint manager gets the first chance. Only when it has nothing of its own to undo does the
    // editor step back, so one command never undoes twice.
    if (!CodeHintManager::Instance()->HandleEditUndo())
        m_editor->Undo();
    return true;
}

bool TextEditorContainer::CanEditUndo()
{
    return m_editor->CanUndo();
}

bool TextEditorContainer::HandleEditRedo()
{
    m_editor->Redo();
    return true;
}

bool TextEditorContainer::CanEditRedo()
{
    return m_editor->CanRedo();
}

bool TextEditorContainer::HandleEditCut()
{
    m_editor->Cut();
    return true;
}

bool TextEditorContainer::CanEditCut()
{
    return m_editor->CanCut();
}

bool TextEditorContainer::HandleEditCopy()
{
    m_editor->Copy();
    return true;
}

bool TextEditorContainer::CanEditCopy()
{
    return m_editor->CanCopy();
}

bool TextEditorContainer::HandleEditPaste()
{
    m_editor->Paste();
    return true;
}

bool TextEditorContainer::CanEditPaste()
{
    return m_editor->CanPaste();
}

bool TextEditorContainer::HandleEditClear()
{
    m_editor->Clear();
    return true;
}

bool TextEditorContainer::CanEditClear()
{
    return m_editor->CanClear();
}

bool TextEditorContainer::HandleEditSelectAll()
{
    m_editor->SelectAll();
    return true;
}

bool TextEditorContainer::CanEditSelectAll()
{
    return HasText();
}

bool TextEditorContainer::HandleEditFindAndReplace()
{
    // Without controls there is nothing to open, yet the command still counts as handled.
    if (!m_findBar)
        return true;
    // A closed bar has height 0. It opens at once here, without the slide of ToggleFindToolbar, so
    // that it can take the focus on the next line.
    if (!(m_findBar->GetFrame().height > 0))
        SetFindToolbarOpen(true);
    m_findBar->SetFocus(true);
    // With nothing selected the search text stays as it is.
    if (const std::u16string selected = GetSelectedTextString(); !selected.empty())
        m_findBar->SetSearchText(selected);
    return true;
}

bool TextEditorContainer::CanEditFindAndReplace()
{
    return true;
}

bool TextEditorContainer::HandleEditFindNext()
{
    return m_findBar && m_findBar->HandleEditFindNext();
}

bool TextEditorContainer::CanEditFindNext()
{
    return m_findBar && m_findBar->CanEditFindNext();
}

bool TextEditorContainer::HandleEditFindPrev()
{
    return m_findBar && m_findBar->HandleEditFindPrev();
}

bool TextEditorContainer::CanEditFindPrev()
{
    return m_findBar && m_findBar->CanEditFindPrev();
}

bool TextEditorContainer::HandleEditGoToLine()
{
    const int lines = m_editor->GetLineCount();
    if (lines <= 0)
        return true;
    const int line = tarvel::dialogs::DoGotoLineIlskDialog(lines);
    if (line >= 1 && line <= lines) {
        m_editor->GotoLineEnsureVisible(line - 1);
        m_editor->TakeKeyboardFocus(3);
    }
    return true;
}

bool TextEditorContainer::CanEditGoToLine()
{
    return true;
}

bool TextEditorContainer::HandleCheckSyntax()
{
    return true;
}

bool TextEditorContainer::CanCheckSyntax()
{
    return true;
}

bool TextEditorContainer::HandleViewFoldingMargin()
{
    m_editor->ShowFoldingMargin(!m_editor->IsFoldingMarginShown());
    return true;
}

bool TextEditorContainer::CanViewFoldingMargin()
{
    // Answers with the current state and not with whether the command is available: false only
    // means that the margin is hidden. The line number and word wrap queries work the same way.
    return m_editor->IsFoldingMarginShown();
}

bool TextEditorContainer::HandleViewLineNumbers()
{
    m_editor->ShowLineNumbers(!m_editor->AreLineNumbersShown());
    return true;
}

bool TextEditorContainer::CanViewLineNumbers()
{
    return m_editor->AreLineNumbersShown();
}

bool TextEditorContainer::HandleViewWordWrap()
{
    // Any wrapping mode is switched to none, and none is switched to word wrap.
    m_editor->SetWrapMode(m_editor->GetWrapMode() == nubratexteditor::kWrapNone ? nubratexteditor::kWrapWord
                                                                                 : nubratexteditor::kWrapNone);
    return true;
}

bool TextEditorContainer::CanViewWordWrap()
{
    return m_editor->GetWrapMode() != nubratexteditor::kWrapNone;
}

bool TextEditorContainer::HandleViewToggleFold()
{
    m_editor->ToggleFold();
    return true;
}

bool TextEditorContainer::CanViewToggleFold()
{
    return HasText();
}

bool TextEditorContainer::HandleViewToggleAllFolds()
{
    m_editor->ToggleAllFolds();
    return true;
}

bool TextEditorContainer::CanViewToggleAllFolds()
{
    return HasText();
}

bool TextEditorContainer::HandleViewCodeHint()
{
    CodeHintManager::Instance()->ShowCodeHint();
    return true;
}

bool TextEditorContainer::CanViewCodeHint()
{
    return HasText();
}

bool TextEditorContainer::HandleViewHiddenCharacters()
{
    // The two kinds count as shown only when both are on. If just the line ends show, the command
    // turns on the white space too, and the next call hides both.
    const bool show = !HiddenCharactersShown();
    m_editor->ShowLineEnds(show);
    m_editor->ShowWhiteSpace(show);
    return true;
}

bool TextEditorContainer::HiddenCharactersShown()
{
    return m_editor->AreLineEndsShown() && m_editor->IsWhiteSpaceShown();
}

bool TextEditorContainer::HandleEditCommentSelection()
{
    m_editor->CommentSelection();
    return true;
}

bool TextEditorContainer::CanEditCommentSelection()
{
    return HasText();
}

bool TextEditorContainer::HandleEditUncommentSelection()
{
    m_editor->UncommentSelection();
    return true;
}

bool TextEditorContainer::CanEditUncommentSelection()
{
    return HasText();
}

bool TextEditorContainer::HandleBreakpointToggle()
{
    const int line = m_editor->GetCurrentLineNumber();
    m_editor->MarkerToggle(line, UI_TextEditor_Kesto::kBreakpointMarker);
    // The marker is read after the toggle, so the hook learns the new state.
    NotifyBreakpointToggle(line + 1, m_editor->MarkerPresent(line, UI_TextEditor_Kesto::kBreakpointMarker));
    return true;
}

bool TextEditorContainer::CanBreakpointToggle()
{
    return HasText();
}

bool TextEditorContainer::HandleEditDuplicateLines()
{
    m_editor->DuplicateSelection();
    return true;
}

bool TextEditorContainer::CanEditDuplicateLines()
{
    return HasText();
}

// Shifts every line that the selection touches by the given number of columns; outdenting passes a
// negative change. The undo bracket makes the whole shift a single undo step, so both of its ends
// must be reached.
void TextEditorContainer::IndentLines(int change)
{
    m_editor->BeginUndoAction();
    if (!m_editor->HasSelection()) {
        const int line = m_editor->GetCurrentLineNumber();
        // Without a selection the current line is selected, and it stays selected afterwards.
        m_editor->SetSelection(m_editor->GetPositionFromLine(line), m_editor->GetLineEndPosition(line));
    }
    const auto [start, end] = m_editor->GetSelection();
    const int first = m_editor->GetLineFromPosition(start);
    const int last = m_editor->GetLineFromPosition(end);
    for (int line = first; line <= last; ++line)
        m_editor->SetLineIndentation(line, std::max(0, m_editor->GetLineIndentation(line) + change));
    m_editor->EndUndoAction();
}

bool TextEditorContainer::HandleEditIndentCode()
{
    IndentLines(m_editor->GetIndentWidth());
    return true;
}

bool TextEditorContainer::CanEditIndentCode()
{
    return HasText();
}

bool TextEditorContainer::HandleEditOutdentCode()
{
    IndentLines(-m_editor->GetIndentWidth());
    return true;
}

bool TextEditorContainer::CanEditOutdentCode()
{
    return HasText();
}

bool TextEditorContainer::CanHelp()
{
    return false;
}

bool TextEditorContainer::HandleHelp()
{
    const std::u16string id = GetHelpId();
    return !id.empty() && kestoprocore::CKestoHelp::LaunchHelp(CString(id.c_str()));
}

void TextEditorContainer::NotifyBreakpointToggle(int, bool)
{
}

TextEditorHelpManager* TextEditorContainer::GetHelpManager()
{
    return nullptr;
}

std::u16string TextEditorContainer::GetFileNameForRunScript()
{
    return {};
}

bool TextEditorContainer::CanOfferHelpForSelection() const
{
    // CanHelp is not const because it is an overridable command query. Going through it lets a
    // derived view decide, as JavascriptFileView does by answering true.
    return const_cast<TextEditorContainer*>(this)->CanHelp();
}

bool TextEditorContainer::ShowHelpForSelection()
{
    return HandleHelp();
}

// ----- User interface.

UI_ViewP TextEditorContainer::InstantiateCustomControl(const std::u16string& type)
{
    // The names are those used in the layout resource and must match it exactly. InitControls
    // later looks up several of these controls by their C++ type, so a name and the class made for
    // it have to change together.
    if (type == u"UI_TextEditorView")
        return std::make_shared<UI_TextEditorView>();
    if (type == u"UI_TextEditorStatusBar")
        return std::make_shared<UI_TextEditorStatusBar>();
    if (type == u"UI_PictureButton_Kesto")
        return std::make_shared<tarvel::UI_PictureButton_Kesto>();
    if (type == u"UI_ActionscriptToolbarView")
        return std::make_shared<UI_TextEditorContainerToolbar>();
    if (type == u"UI_ActionscriptFindToolbarView")
        return std::make_shared<UI_TextEditorFindToolbar>();
    if (type == u"UI_SearchBox")
        return std::make_shared<tarvel::UI_SearchBox_Kesto>(false, false);
    if (type == u"TargetSelector")
        return std::make_shared<ActionscriptFileTargetSelector>();
    if (type == u"KestoPicturePopup")
        return std::make_shared<tarvel::KestoPicturePopup>();
    // A name that is not listed gives null.
    return nullptr;
}

// Builds the control tree from the layout resource and returns its root, or null when the resource
// manager or the layout is missing or the build throws. The caller has to test the result;
// TextDocumentTab hosts the controls only when it gets a root.
UI_ViewP TextEditorContainer::CreateControlsContainer(const nubraui::drawbot::DrawSupplier* supplier)
{
    const kestopro::ResourceManager* resources = kestopro::GetAppResourceManager();
    if (!resources)
        return nullptr;
    const std::optional<std::string> layout = resources->GetText("texteditorview", "xml");
    if (!layout)
        return nullptr;
    try {
        nubraui::ui::UI_NodeBuilder builder(*layout, "texteditorview");
        nubraui::ui::UI_ControlIdMap controls;
        UI_ViewP root = builder.Build(supplier, controls, &TextEditorContainer::InstantiateCustomControl);
        InitControls(builder, controls);
        // Set only after InitControls has succeeded. LayoutControls tests m_root first, so a
        // failed first build makes it do nothing.
        m_root = root;
    } catch (const revozodod::Exception& error) {
        // The error ends here as a trace line. The control pointers are then dropped, so that
        // later calls find null and not half a set of controls.
        kestoprocore::trace::TraceHost::Get().AppendLine(UTF8to16(std::string("texteditorview: ") + error.what()));
        m_editorView = nullptr;
        m_toolbar.reset();
        m_findBar.reset();
        m_statusBar.reset();
        m_prompt.reset();
        return nullptr;
    }
    // Not tested for null: reaching this line means that InitControls has already used both bars.
    m_toolbar->ConnectControls();
    m_findBar->ConnectControls();
    return m_root;
}

void TextEditorContainer::InitControls(nubraui::ui::UI_NodeBuilder& builder,
                                       const nubraui::ui::UI_ControlIdMap& controls)
{
    using nubraui::ui::GetTypedControlForID;
    // The bare pointer does not keep the view alive; the built control tree has to do that.
    m_editorView = GetTypedControlForID<UI_TextEditorView>(controls, "TextEditorView").get();
    m_editorView->Attach(m_editor);
    m_toolbar = GetTypedControlForID<UI_TextEditorContainerToolbar>(controls, "UI_ACTIONSCRIPT_TOOLBAR");
    m_toolbar->InitControls(builder, controls);
    m_toolbar->SetContainer(this);
    m_findBar = GetTypedControlForID<UI_TextEditorFindToolbar>(controls, "UI_ACTIONSCRIPT_FIND_TOOLBAR");
    m_findBar->InitControls(builder, controls);
    m_findBar->SetContainer(this);
    // The layout places the editor below the fully open find bar.
    m_closedEditorTop = m_editorView->GetFrame().y - m_findBar->FullOpenHeight();
    m_statusBar = std::dynamic_pointer_cast<UI_TextEditorStatusBar>(nubraui::ui::GetNodeForID(controls, "TextEditorStatusBar"));
    // A node of another type gives null in the cast. The status bar and the prompt are therefore
    // tested wherever they are used, while the toolbar, find bar and editor view are required.
    if (m_statusBar)
        m_statusBar->InitControls(builder, controls);
    m_prompt = std::dynamic_pointer_cast<nubraui::controls::UI_StaticText>(
        nubraui::ui::GetNodeForID(controls, "UI_INVALID_SELECTION_PROMPT"));
    SetFindToolbarOpen(false);
    m_findBar->SetShowReplaceState(false);
}

// Fits the controls to the root's current frame. For a root of 600 by 400, a status bar 20 high, a
// closed top of 30 and a find bar of 40, the status bar goes to 380 and the editor takes 70 to
// 380, a height of 310.
void TextEditorContainer::LayoutControls()
{
    if (!m_root || !m_editorView || !m_toolbar || !m_findBar)
        return;
    const RectF root = m_root->GetFrame();
    RectF toolbar = m_toolbar->GetFrame();
    toolbar.width = root.width;
    m_toolbar->SetFrame(toolbar);
    RectF find = m_findBar->GetFrame();
    find.width = root.width;
    m_findBar->SetFrame(find);
    float bottom = root.height;
    if (m_statusBar) {
        RectF status = m_statusBar->GetFrame();
        // In a root lower than the status bar, the bar stays at the top edge and does not move to
        // a negative position.
        status.y = std::max(0.0f, root.height - status.height);
        status.width = root.width;
        m_statusBar->SetFrame(status);
        bottom = status.y;
    }
    RectF editor = m_editorView->GetFrame();
    // The same sum as in SetHeight, so a resize during a slide agrees with the next slide step.
    editor.y = m_closedEditorTop + find.height;
    editor.width = root.width;
    editor.height = std::max(0.0f, bottom - editor.y);
    m_editorView->SetFrame(editor);
    if (m_prompt) {
        RectF prompt = m_prompt->GetFrame();
        // The prompt keeps 8 units free on either side and sits in the middle of the editor's
        // height. When it is taller than the editor, it starts at the editor's top.
        prompt.x = editor.x + 8;
        prompt.width = std::max(0.0f, editor.width - 16);
        prompt.y = editor.y + std::max(0.0f, (editor.height - prompt.height) / 2);
        m_prompt->SetFrame(prompt);
    }
}

// ----- Host operations.

void TextEditorContainer::SetEditorType(TextEditorType type)
{
    // TextDocumentTab calls this after the controls are built. Before that, only the editor would
    // learn the type and the toolbar would miss it.
    m_editor->SetEditorType(type);
    if (m_toolbar)
        m_toolbar->SetEditorType(type);
}

void TextEditorContainer::SetContentEnabled(bool enabled)
{
    m_editor->SetVisible(enabled);
    if (m_toolbar)
        m_toolbar->UI_SetEnabled(enabled);
    if (m_findBar)
        m_findBar->SetEnabled(enabled);
    if (m_statusBar)
        m_statusBar->SetVisible(enabled);
}

void TextEditorContainer::ShowInvalidSelectionMessage(bool show)
{
    if (m_prompt)
        m_prompt->SetVisible(show);
}

void TextEditorContainer::SetInvalidSelectionText(const std::u16string& text)
{
    if (m_prompt)
        m_prompt->SetText(text);
}

void TextEditorContainer::SetFrameInfoText(const std::u16string& text)
{
    if (m_toolbar)
        m_toolbar->SetFrameInfoText(text);
}

void TextEditorContainer::ActivateEditor()
{
    m_editor->TakeKeyboardFocus(3);
}

void TextEditorContainer::UpdateStatusBar()
{
    if (!m_editor || !m_statusBar)
        return;
    // The editor's line and column start at 0, the status bar's at 1, so a caret at the very
    // beginning shows as 1, 1. The line count needs no shift.
    m_statusBar->Update(m_editor->GetCurrentLineNumber() + 1, m_editor->GetColumn() + 1, m_editor->GetLineCount());
}

std::u16string TextEditorContainer::GetHelpId()
{
    // The help manager, where a view has one, looks for an id matching the selection within the
    // whole text. Without a manager or a match, the general id below is used.
    if (TextEditorHelpManager* help = GetHelpManager()) {
        const auto [start, end] = m_editor->GetSelection();
        const std::string id = help->GetHelpId(m_editor->GetText(), start, end);
        if (!id.empty())
            return UTF8to16(id);
    }
    return u"HELPID_PANEL_ACTIONS";
}

bool TextEditorContainer::CanRunScript()
{
    // Without a script host nothing can run.
    return m_editor->GetEditorType() == kTextEditorTypeScript && HasText() && kestoprocore::scriptcommands::GetMasterScriptCommandHandler().CanRunScripts();
}

void TextEditorContainer::RunScript()
{
    // Runs what the editor holds at this moment, edits not yet saved included. CanRunScript is not
    // asked again here.
    const CString script(ScriptText(m_editor->GetText()).c_str());
    kestoprocore::scriptcommands::GetMasterScriptCommandHandler().RunCommandText(script.Str(), GetFileNameForRunScript(), nullptr, true);
}

// ----- Text, selection and markers.

void TextEditorContainer::SetText(const std::string& utf8)
{
    m_editor->SetText(utf8);
}

std::string TextEditorContainer::GetText() const
{
    return m_editor->GetText();
}

void TextEditorContainer::SetTextString(const std::u16string& text)
{
    m_editor->SetText(UTF16to8(text));
    // Unlike SetText, this leaves the whole new text selected.
    m_editor->SetSelection(0, m_editor->GetLength());
}

std::u16string TextEditorContainer::GetTextString() const
{
    return UTF8to16(m_editor->GetText());
}

std::u16string TextEditorContainer::GetSelectedTextString() const
{
    return UTF8to16(m_editor->GetSelectedText());
}

void TextEditorContainer::ReplaceSelectedText(const std::u16string& text)
{
    const std::string bytes = UTF16to8(text);
    // Taken before the insertion moves the caret. With a selection its start is used, because the
    // caret may stand at either end.
    const int start = m_editor->HasSelection() ? m_editor->GetSelectionStart() : m_editor->GetCurrentPosition();
    m_editor->AddText(bytes);
    // Editor positions count UTF-8 bytes, not UTF-16 units. Inserting a single "é" at 10 adds two
    // bytes and selects 10 to 12; using the length of the UTF-16 text would stop in the middle of
    // the character.
    m_editor->SetSelection(start, start + static_cast<int>(bytes.size()));
}

bool TextEditorContainer::HasSelection() const
{
    return m_editor->HasSelection();
}

void TextEditorContainer::GetSelection(std::pair<int, int>& selection) const
{
    selection = m_editor->GetSelection();
}

void TextEditorContainer::SetSelection(std::pair<int, int> selection)
{
    m_editor->SetSelection(selection.first, selection.second);
    m_editor->ScrollToCaret();
}

int TextEditorContainer::AddErrorMarker(int line)
{
    // The result is a handle, not a line; GetLineNumberFromMarker turns it back into a line.
    return m_editor->MarkerAdd(line, UI_TextEditor_Kesto::kErrorMarker);
}

int TextEditorContainer::GetLineNumberFromMarker(int handle) const
{
    return m_editor->GetMarkedLineFromHandle(handle);
}

void TextEditorContainer::ClearErrorMarkers()
{
    m_editor->MarkerClearAll(UI_TextEditor_Kesto::kErrorMarker);
}

// ----- Find.

bool TextEditorContainer::FindNext(const std::u16string& text)
{
    return m_editor->FindNext(UTF16to8(text));
}

bool TextEditorContainer::FindPrev(const std::u16string& text)
{
    return m_editor->FindPrev(UTF16to8(text));
}

bool TextEditorContainer::ReplaceOnce(const std::u16string& find, const std::u16string& replacement)
{
    return m_editor->ReplaceOnce(UTF16to8(find), UTF16to8(replacement));
}

bool TextEditorContainer::ReplaceAll(const std::u16string& find, const std::u16string& replacement)
{
    // The editor returns the number of replacements, and the caller learns only whether there was
    // at least one.
    return m_editor->ReplaceAll(UTF16to8(find), UTF16to8(replacement)) > 0;
}

void TextEditorContainer::SetMatchCase(bool on)
{
    m_editor->SetSearchFlag(nubratexteditor::kSearchMatchCase, on);
}

bool TextEditorContainer::GetMatchCase() const
{
    return m_editor->GetSearchFlag(nubratexteditor::kSearchMatchCase);
}

void TextEditorContainer::SetWholeWord(bool on)
{
    m_editor->SetSearchFlag(nubratexteditor::kSearchWholeWord, on);
}

bool TextEditorContainer::GetWholeWord() const
{
    return m_editor->GetSearchFlag(nubratexteditor::kSearchWholeWord);
}

namespace {
std::function<void()>& AdvancedFindFocusProc()
{
    // Held once for all containers, and made on first use so that it does not depend on the order
    // in which static objects are set up.
    static std::function<void()> proc;
    return proc;
}
} // namespace

bool TextEditorContainer::CanFindAdvanced()
{
    pellowhost::PanelManager* manager = pellowhost::PanelManager::PeekInstance();
    // It is enough that the panel is already there or that its class is registered, since
    // FindAdvanced can open it in both cases.
    return manager && (manager->FindFirstTabOfType(pellowhost::kFindReplacePanel) ||
                       pellowhost::PanelFactory::HasPanelClass(pellowhost::kFindReplacePanel));
}

void TextEditorContainer::FindAdvanced()
{
    pellowhost::PanelManager* manager = pellowhost::PanelManager::PeekInstance();
    if (!manager)
        return;
    const pellowhost::PanelRef panel = manager->FindFirstTabOfType(pellowhost::kFindReplacePanel);
    if (!panel) {
        // With no panel yet, toggling its tab brings it up. The focus procedure below is not run
        // on this path.
        pellowhost::PellowWorkspaceUtil::ToggleTabState(pellowhost::PellowWorkspace::Get(),
                                                        pellowhost::kFindReplacePanel);
        return;
    }
    manager->ShowPanel(panel, pellowhost::PanelManager::kShow, false);
    pellowhost::PellowWorkspaceUtil::SetFocusedTabPanel(panel.get(), true, true);
    // Calling an empty std::function would throw, so nothing happens until a procedure has been
    // set.
    if (AdvancedFindFocusProc())
        AdvancedFindFocusProc()();
}

void TextEditorContainer::SetAdvancedFindFocusProc(std::function<void()> proc)
{
    AdvancedFindFocusProc() = std::move(proc);
}

// The one place that changes the find bar's height, for the slide as well as for opening at once.
// It moves the editor along, so the two stay next to each other.
void TextEditorContainer::PlaceFindBar(float height)
{
    if (!m_findBar)
        return;
    RectF frame = m_findBar->GetFrame();
    frame.height = std::max(0.0f, height);
    m_findBar->SetFrame(frame);
    SetHeight(frame.height);
}

void TextEditorContainer::SetHeight(float height)
{
    if (m_editorView) {
        RectF frame = m_editorView->GetFrame();
        // The bottom edge stays where it is and only the top moves. An editor from 30 to 330 with
        // a closed top of 30 becomes, for a height of 40, one from 70 to 330, so 260 high.
        const float bottom = frame.y + frame.height;
        frame.y = m_closedEditorTop + height;
        frame.height = std::max(0.0f, bottom - frame.y);
        m_editorView->SetFrame(frame);
    }
    if (m_findBar) {
        m_findBar->Redraw();
        // Drawn at once, so that each step of a slide becomes visible.
        m_findBar->UI_UpdateNow();
    }
}

void TextEditorContainer::SetFindToolbarOpen(bool open)
{
    if (!m_findBar)
        return;
    // A slide still running would overwrite the height set here on its next step.
    m_slideTimer.Stop();
    PlaceFindBar(open ? m_findBar->OpenHeight() : 0);
    if (open) {
        m_findBar->UpdateAdvancedButton();
        if (m_toolbar)
            m_toolbar->SetFindControlSelection(true);
    }
}

// Gives the bar's height at a moment of the slide, slow at both ends and fast in the middle.
// Opening from 0 by 40, it is 0.625 after a quarter of the time, 20 at half and 39.375 after three
// quarters.
float TextEditorContainer::SlideHeight(float start, float change, std::uint32_t elapsed, bool closing)
{
    float value;
    // Both ends are given exactly, because the curve only comes close to them: at time 0 it would
    // already have moved by 1/2048 of the change.
    if (elapsed == 0) {
        value = start;
    } else if (elapsed >= kToggleMilliseconds) {
        value = start + change;
    } else {
        // Runs from 0 to 2 over the whole slide, and 1 is the point where the two halves of the
        // curve meet.
        const double u = elapsed / (kToggleMilliseconds / 2.0);
        value = static_cast<float>(u < 1 ? start + change / 2 * std::pow(2.0, 10 * (u - 1))
                                         : start + change / 2 * (2 - std::pow(2.0, -10 * (u - 1))));
    }
    // A closing bar drops its last fraction. Closing from 40, it would be at 0.625 after three
    // quarters of the time and is set to 0 there.
    if (closing && value < 1)
        value = 0;
    return value;
}

// Only prepares the slide and starts the timer. SlideStep then moves the bar, and SlideEnded sets
// the final height and the focus.
void TextEditorContainer::ToggleFindToolbar()
{
    if (!m_findBar)
        return;
    if (m_slideTimer.IsRunning()) {
        // A slide under way reverses from where it is.
        m_slideTimer.Stop();
    }
    const float open = m_findBar->OpenHeight();
    const float current = m_findBar->GetFrame().height;
    m_slideClosing = !(current < 1);
    m_slideFrom = current;
    // The signed way still to go: a closed bar with an open height of 40 gets 40, a fully open one
    // gets -40.
    m_slideChange = (m_slideClosing ? 0 : open) - current;
    m_slideStart = nubraui::ui::GetTickCount();
    if (!m_slideClosing)
        m_findBar->UpdateAdvancedButton();
    m_slideTimer.Start(kToggleStepMilliseconds, true);
}

void TextEditorContainer::SlideStep()
{
    // The unsigned difference stays right when the tick count wraps round: a start at FFFFFFF0 and
    // a present count of 10 hex give 32 milliseconds.
    const std::uint32_t elapsed = nubraui::ui::GetTickCount() - m_slideStart;
    if (elapsed >= kToggleMilliseconds) {
        // Stopped before SlideEnded, so that no further step follows the final height.
        m_slideTimer.Stop();
        SlideEnded();
        return;
    }
    PlaceFindBar(SlideHeight(m_slideFrom, m_slideChange, elapsed, m_slideClosing));
}

void TextEditorContainer::SlideEnded()
{
    // Timer steps rarely fall exactly on the end, so the final height is set here from the stored
    // start and change.
    PlaceFindBar(m_slideFrom + m_slideChange);
    if (!m_slideClosing) {
        if (m_toolbar)
            m_toolbar->SetFindControlSelection(true);
        m_findBar->SetFocus(true);
    } else {
        if (m_toolbar)
            m_toolbar->SetFindControlSelection(false);
        m_findBar->SetFocus(false);
        // A closed bar must not keep the keys, so typing goes on in the text.
        m_editor->TakeKeyboardFocus(3);
    }
}

// ----- Messages.

void TextEditorContainer::RegisterMessageListeners()
{
    // The flag lets both methods be called repeatedly. TextDocumentTab unregisters before it drops
    // the view, and the destructor then does so again without effect.
    if (m_listenersRegistered)
        return;
    m_editor->GetTextModifiedBroadcaster().AddListener(*this);
    m_editor->GetNotificationBroadcaster().AddListener(*this);
    // Margin messages have the same type as the general notifications, so both arrive in the same
    // ListenToMessage.
    m_editor->GetMarginBroadcaster().AddListener(*this);
    kestopro::messaging::GetEditorPrefrencesChangedMessageBroadcaster().AddListener(*this);
    if (ErrorMarkerKeeper* errors = ErrorMarkerKeeper::GetAppController())
        errors->GetClearErrorInfoBroadcaster().AddListener(*this);
    CodeModelManager::RegisterForCodeModelWarningMessage(*this);
    m_listenersRegistered = true;
}

void TextEditorContainer::UnregisterMessageListeners()
{
    if (!m_listenersRegistered)
        return;
    using ModifiedListener = orrin::messaging::Listener<const UI_TextModifiedMessage&>;
    using NotificationListener = orrin::messaging::Listener<const UI_TextNotification&>;
    // The container is a listener for several message types, and the cast names the base that was
    // registered with this broadcaster.
    m_editor->GetTextModifiedBroadcaster().RemoveListener(static_cast<ModifiedListener&>(*this));
    m_editor->GetNotificationBroadcaster().RemoveListener(static_cast<NotificationListener&>(*this));
    m_editor->GetMarginBroadcaster().RemoveListener(static_cast<NotificationListener&>(*this));
    kestopro::messaging::GetEditorPrefrencesChangedMessageBroadcaster().RemoveListener(*this);
    // The keeper may have gone before the editor (it takes its listeners
    // along then): the listener lets go of whatever it still hears.
    static_cast<orrin::messaging::Listener<const ClearErrorInfoMessage&>&>(*this).StopListening();
    CodeModelManager::UnregisterForCodeModelWarningMessage(*this);
    m_listenersRegistered = false;
}

void TextEditorContainer::ListenToMessage(const UI_TextModifiedMessage& message)
{
    HandleNotification(message.notification);
    // Called for every modification the editor reports, styling included. Sorting out which of
    // them count is left to the override, as in TextDocumentView::SetModified.
    SetModified(true);
    if (m_toolbar)
        m_toolbar->UpdateRunButton();
}

void TextEditorContainer::ListenToMessage(const UI_TextNotification& message)
{
    // The hint manager comes first and hears the message even when it carries no notification; the
    // test below protects only the switch.
    CodeHintManager::Instance()->HandleNotification(message);
    HandleNotification(message.notification);
    if (!message.notification)
        return;
    switch (message.notification->code) {
    case nubratexteditor::UI_TextNotification::kSavePointReached:
        SavePointReached();
        break;
    case nubratexteditor::UI_TextNotification::kMarginClick:
        // The editor's line from 0 becomes a line from 1, as in HandleBreakpointToggle, so the
        // hook sees the same numbering from the margin and from the command.
        NotifyBreakpointToggle(message.notification->line + 1, message.notification->markerPresent);
        break;
    case nubratexteditor::UI_TextNotification::kUpdateUI:
        UpdateStatusBar();
        break;
    default:
        break;
    }
}

void TextEditorContainer::ListenToMessage(const kestopro::messaging::EditorPrefrencesChangedMessage&)
{
    m_editor->InitializeSettings();
}

void TextEditorContainer::ListenToMessage(const ClearErrorInfoMessage&)
{
    ClearErrorMarkers();
}

void TextEditorContainer::ListenToMessage(const CodeModelWarningMessage& message)
{
    if (!m_statusBar)
        return;
    // Level 0 goes to the status bar of every listening container. Levels 1 and 2 show only in the
    // active one, and any other level changes nothing.
    if (message.level == 0)
        m_statusBar->UpdateCodeModelWarning(message.text, message.tooltip, 0);
    else if ((message.level == 1 || message.level == 2) && CScriptSelector::GetActiveTextContainer() == this)
        m_statusBar->UpdateCodeModelWarning(message.text, message.tooltip, message.level);
}

} // namespace kestoauth
