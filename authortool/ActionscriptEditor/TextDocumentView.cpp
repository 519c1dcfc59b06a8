/*
 * Ties a text editor to its document: title changes and buffer requests come in through two
 * listeners, and the editor's changes go out as the document's dirty mark. SetModified sets that
 * mark while the text is away from the save point, and SavePointReached clears it. A save takes
 * the editor's text through RefreshBuffer and then moves the save point. The factory at the end
 * picks the view class for an editor type.
 */
#include "ActionscriptEditor/TextDocumentView.h"

#include "ActionscriptEditor/ActionscriptFileView.h"
#include "ActionscriptEditor/ScriptHelpManagers.h"
#include "Application/Application.h"
#include "ui/workspace/DocumentTabUtil.h"
#include "ui/workspace/DocumentTarvelPanel.h"

namespace kestoauth {

TextDocumentView::TextDocumentView(kestopro::TextDocument& document)
    : kestopro::DocumentView(document), m_textDocument(document)
{
    m_titleListener.ListenTo(document.GetTitleChangedBroadcaster());
    m_bufferListener.ListenTo(document.GetRefreshBufferBroadcaster());
}

TextDocumentView::~TextDocumentView()
{
    // Both listeners call back into this view, so they stop before its members go.
    m_titleListener.StopListening();
    m_bufferListener.StopListening();
}

void TextDocumentView::HandleMessage(const orrin::app::DocStatusMessage&) {}

void TextDocumentView::SetModified(bool modified)
{
    // The editor reports styling and marker changes as modifications too:
    // only text away from the save point marks the document.
    if (modified && GetEditor() && !GetEditor()->IsModified())
        return;
    m_textDocument.SetDirty(modified);
}

void TextDocumentView::SavePointReached()
{
    SetModified(false);
}

std::u16string TextDocumentView::GetFileNameForRunScript()
{
    // A document without a file has no path to give, so the script runs under an empty name.
    return m_textDocument.DoIsFileBacked() ? m_textDocument.GetPathName() : std::u16string();
}

bool TextDocumentView::HandleFileSave()
{
    const bool saved = kestopro::DocumentView::HandleFileSave();
    // Only a successful save moves the save point, so after a failed one undo still leads back to
    // the old one.
    if (saved && GetEditor())
        GetEditor()->SetSavePoint();
    return saved;
}

bool TextDocumentView::HandleFileSaveAs()
{
    const bool saved = kestopro::DocumentView::HandleFileSaveAs();
    if (saved && GetEditor())
        GetEditor()->SetSavePoint();
    return saved;
}

void TextDocumentView::TitleChanged()
{
    tarvel::DocumentTarvelPanel* tab = tarvel::GetDocumentPanelForDocumentView(this);
    // A view that no tab shows has no name to update.
    if (!tab)
        return;
    tab->SetName(m_textDocument.GetModifiedTitle());
    tab->UpdateTabToolTip();
    if (kestopro::Application* app = kestopro::Application::Get())
        app->UpdateDocumentsWindowMenu();
}

void TextDocumentView::RefreshBuffer()
{
    m_textDocument.SetBuffer(GetText());
}

TextEditorHelpManager* JavascriptFileView::GetHelpManager()
{
    return JavascriptHelpManager::Instance();
}

std::unique_ptr<TextDocumentView> MakeTextDocumentView(TextEditorType type, kestopro::TextDocument& document)
{
    switch (type) {
    case kTextEditorTypeActionScript:
        return std::make_unique<ActionscriptFileView>(document);
    case kTextEditorTypeScript:
        return std::make_unique<JavascriptFileView>(document);
    default:
        return std::make_unique<TextDocumentView>(document);
    }
}

} // namespace kestoauth
