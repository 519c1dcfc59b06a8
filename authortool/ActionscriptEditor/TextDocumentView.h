// The view of a script or text file in its document tab: the document's
// view, through which the application saves, reverts and sends the Edit
// menu's commands, and a code editor container at once. Edits mark the
// document modified, reaching the editor's save point clears the mark, a
// save moves the save point to the saved text, the editor's text goes into
// the document's buffer whenever the document writes, and the tab's name
// follows the document's title.
//
// The view class follows the document: ActionScript files get an
// ActionscriptFileView (editor type 1), automation scripts a
// JavascriptFileView (2), every other text a plain TextDocumentView (0).
#pragma once

#include <memory>
#include <string>

#include "ActionscriptEditor/TextEditorContainer.h"
#include "orrin/AppBase.h"
#include "orrin/Messaging.h"
#include "AppDocuments/Documents.h"
#include "AppDocuments/TextDocument.h"

namespace kestoauth {

class TextDocumentView : public kestopro::DocumentView, public TextEditorContainer {
public:
    // Creates the editor and listens to the document's title and buffer
    // refresh messages until the view goes.
    explicit TextDocumentView(kestopro::TextDocument& document);
    ~TextDocumentView() override;

    kestopro::TextDocument& GetTextDocument() const { return m_textDocument; }

    bool IsTextDocumentView() const override { return true; }
    virtual bool IsJSKSDocumentView() const { return false; }
    // Does nothing here; the ActionScript file view follows the drawings.
    virtual void HandleMessage(const orrin::app::DocStatusMessage& message);

    // The container's hooks.
    void SetModified(bool modified) override;
    void SavePointReached() override;
    std::u16string GetFileNameForRunScript() override;

    // Save and Save As move the editor's save point on success.
    bool HandleFileSave() override;
    bool HandleFileSaveAs() override;

    // The Edit menu of the document view goes to the editor.
    bool HandleEditUndo() override { return TextEditorContainer::HandleEditUndo(); }
    bool CanEditUndo() override { return TextEditorContainer::CanEditUndo(); }
    bool HandleEditRedo() override { return TextEditorContainer::HandleEditRedo(); }
    bool CanEditRedo() override { return TextEditorContainer::CanEditRedo(); }
    bool HandleEditCut() override { return TextEditorContainer::HandleEditCut(); }
    bool CanEditCut() override { return TextEditorContainer::CanEditCut(); }
    bool HandleEditCopy() override { return TextEditorContainer::HandleEditCopy(); }
    bool CanEditCopy() override { return TextEditorContainer::CanEditCopy(); }
    bool HandleEditPaste() override { return TextEditorContainer::HandleEditPaste(); }
    bool CanEditPaste() override { return TextEditorContainer::CanEditPaste(); }
    bool HandleEditClear() override { return TextEditorContainer::HandleEditClear(); }
    bool CanEditClear() override { return TextEditorContainer::CanEditClear(); }
    bool HandleEditSelectAll() override { return TextEditorContainer::HandleEditSelectAll(); }
    bool CanEditSelectAll() override { return TextEditorContainer::CanEditSelectAll(); }

private:
    // The document's title changed: the tab showing this view is renamed.
    void TitleChanged();
    // The document is about to write: its buffer becomes the editor's text.
    void RefreshBuffer();

    struct TitleListener : orrin::messaging::Listener<const kestopro::DocumentTitleChangedMessage&> {
        explicit TitleListener(TextDocumentView& view) : owner(view) {}
        void ListenToMessage(const kestopro::DocumentTitleChangedMessage&) override { owner.TitleChanged(); }
        TextDocumentView& owner;
    };
    struct BufferListener : orrin::messaging::Listener<const kestopro::RefreshBufferMessage&> {
        explicit BufferListener(TextDocumentView& view) : owner(view) {}
        void ListenToMessage(const kestopro::RefreshBufferMessage&) override { owner.RefreshBuffer(); }
        TextDocumentView& owner;
    };

    kestopro::TextDocument& m_textDocument;
    TitleListener m_titleListener{*this};
    BufferListener m_bufferListener{*this};
};

// The view of an automation script: no breakpoints, the scripting help.
class JavascriptFileView : public TextDocumentView {
public:
    using TextDocumentView::TextDocumentView;
    bool IsJSKSDocumentView() const override { return true; }
    bool CanBreakpointToggle() override { return false; }
    bool CanHelp() override { return true; }
    TextEditorHelpManager* GetHelpManager() override;
};

// The view for a document and editor type: 1 ActionScript, 2 automation
// script, anything else plain text.
std::unique_ptr<TextDocumentView> MakeTextDocumentView(TextEditorType type, kestopro::TextDocument& document);

} // namespace kestoauth
