/*
 * Holds the shared behaviour of open documents: title, dirty state, saving, closing, and creation
 * by kind. Saving runs through SaveAsFile or Save, which write first and change the document's
 * file or dirty state only on success. Both state setters broadcast title changes, so windows can
 * follow a document without polling it. Opening picks a kind from the path's extension and then
 * asks the registry's factory for that kind; failures there leave as DocumentOpenError.
 */
#include "shell/Documents.h"

#include "Utility/CStringZ.h"
#include "shell/App.h"
#include "Utility/MasterHandlers.h"
#include "revozodod/UTF.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace kestopro {

using revozodod::filesupport::File;

void ThrowDocumentOpenError(const std::u16string& path, const std::string& reason)
{
    throw DocumentOpenError("cannot open \"" + revozodod::utility::UTF16to8(path) + "\": " + reason);
}

bool DocumentView::IsKsDocumentView() const
{
    return m_document.IsKsDocument();
}

bool DocumentView::IsTextDocumentView() const
{
    return m_document.IsTextDocument();
}

BaseDocument::BaseDocument(std::optional<File> file, std::u16string untitledTitle)
    : m_file(std::move(file)), m_untitledTitle(std::move(untitledTitle)), m_view(std::make_unique<DocumentView>(*this))
{
}

BaseDocument::~BaseDocument() = default;

std::u16string BaseDocument::GetTitle() const
{
    return m_file ? m_file->GetName() : m_untitledTitle;
}

// The fallback serves a title that is empty while SaveAs has the old path stored: "/work/a.xml"
// gives "a.xml", and a path without a slash is used whole. The star is added after that choice, so
// it marks either form.
std::u16string BaseDocument::GetModifiedTitle() const
{
    std::u16string title = GetTitle();
    if (title.empty()) {
        const size_t divider = m_oldFilePath.rfind(u'/');
        title = divider == std::u16string::npos ? m_oldFilePath : m_oldFilePath.substr(divider + 1);
    }
    return DoIsDirty() ? title + u"*" : title;
}

std::u16string BaseDocument::GetPathName() const
{
    return m_file ? m_file->FullPath() : std::u16string();
}

void BaseDocument::SetFile(const std::optional<File>& file)
{
    m_file = file;
    m_titleChanged.BroadcastMessage(DocumentTitleChangedMessage{false});
}

void BaseDocument::SetDirty(bool dirty)
{
    // Compared before the base call, which may change what DoIsDirty returns. Setting the same
    // state again sends no message.
    const bool changed = dirty != DoIsDirty();
    orrin::document::DocumentInterface::SetDirty(dirty);
    if (changed)
        m_titleChanged.BroadcastMessage(DocumentTitleChangedMessage{dirty});
}

bool BaseDocument::SaveAs()
{
    // The flag and the old path are in place before the dialog opens and stay through the write,
    // so code called from either can tell that a save under a new name is under way.
    m_inSaveAs = true;
    m_oldFilePath = GetPathName();
    App* app = App::GetApp();
    std::optional<File> target = app ? app->GetSaveFileNameFromDialog(*this) : std::nullopt;
    // A cancelled dialog, or no application to show one, leaves target empty; SaveAsFile is then
    // skipped and the result is false.
    const bool saved = target && SaveAsFile(*target);
    m_inSaveAs = false;
    m_oldFilePath.clear();
    return saved;
}

bool BaseDocument::CanRevertDocument() const
{
    if (!m_file || !DoIsDirty())
        return false;
    const std::string path = revozodod::utility::UTF16to8(m_file->FullPath());
    return ::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) == 0;
}

// Closing with Yes depends on the save: a failed write or a cancelled file dialog returns false
// and keeps the document open. Any answer other than Yes or No counts as Cancel.
bool BaseDocument::CanClose()
{
    if (!DoIsDirty())
        return true;
    CStringZ text;
    text.ReplaceInString("$$$/IDS_SAVE_CHANGES_PROMPT=Save changes to ^Q@0^Q before closing?",
                         CString(GetTitle()));
    const int answer = kestoprocore::alerts::GetMasterAlertHandler().DisplayAlert(
        text.Str(), alertstyle::kYesNoCancel | alertstyle::kIconWarning, true);
    switch (answer) {
    case alertstyle::kAnswerYes:
        return Save();
    case alertstyle::kAnswerNo:
        return true;
    default:
        return false;
    }
}

bool BaseDocument::Save()
{
    if (m_file) {
        if (!Write(*m_file))
            return false;
        SetDirty(false);
        return true;
    }
    App* app = App::GetApp();
    std::optional<File> target = app ? app->GetSaveFileNameFromDialog(*this) : std::nullopt;
    return target && SaveAsFile(*target);
}

// The write comes first, so a failure leaves the document with its former file and its dirty mark.
// On success a dirty document sends two title messages, one for the file and one for the cleared
// mark.
bool BaseDocument::SaveAsFile(const File& file)
{
    if (!Write(file))
        return false;
    SetFile(file);
    SetDirty(false);
    return true;
}

void BaseDocument::BringDocumentToFocus()
{
    if (App* app = App::GetApp())
        app->SetActiveDocument(this);
}

// Anything not listed, including a path without an extension, is treated as a drawing, which is
// also the one kind that may be a folder.
DocumentKind DocumentKindForPath(const std::u16string& path)
{
    const std::u16string extension = File(path).GetExtension(true);
    if (extension == u".swf")
        return DocumentKind::kSwf;
    if (extension == u".as")
        return DocumentKind::kActionScript;
    if (extension == u".jsks")
        return DocumentKind::kJsks;
    if (extension == u".xml" || extension == u".ini" || extension == u".txt")
        return DocumentKind::kText;
    return DocumentKind::kDrawing;
}

StandInDocument::StandInDocument(DocumentKind kind, std::optional<File> file, std::u16string untitledTitle)
    : BaseDocument(std::move(file), std::move(untitledTitle)), m_kind(kind)
{
}

static std::unique_ptr<BaseDocument> CreateStandIn(DocumentKind kind, const File* file, const std::u16string& title)
{
    if (!file)
        return std::make_unique<StandInDocument>(kind, std::nullopt, title);
    // A drawing document may be a folder (the document-folder form) or a file.
    std::error_code error;
    const std::filesystem::path path(revozodod::utility::UTF16to8(file->FullPath()));
    // This overload reports a missing path through the status and the error code instead of
    // throwing, so the check below turns it into the same exception type as the other open
    // failures.
    const auto status = std::filesystem::status(path, error);
    const bool isFolder = std::filesystem::is_directory(status);
    if (!std::filesystem::is_regular_file(status) && !(isFolder && kind == DocumentKind::kDrawing))
        ThrowDocumentOpenError(file->FullPath(), isFolder ? "it is a folder" : "no such file");
    return std::make_unique<StandInDocument>(kind, *file, title);
}

DocumentKindRegistry::DocumentKindRegistry()
{
    for (DocumentKind kind : {DocumentKind::kDrawing, DocumentKind::kSwf, DocumentKind::kActionScript,
                              DocumentKind::kJsks, DocumentKind::kText}) {
        SetFactory(kind, [kind](const File* file, const std::u16string& title) {
            return CreateStandIn(kind, file, title);
        });
    }
}

void DocumentKindRegistry::SetFactory(DocumentKind kind, Factory factory)
{
    m_factories[static_cast<int>(kind)] = std::move(factory);
}

std::unique_ptr<BaseDocument> DocumentKindRegistry::Create(DocumentKind kind, const File* file,
                                                           const std::u16string& untitledTitle) const
{
    const Factory& factory = m_factories[static_cast<int>(kind)];
    if (!factory)
        ThrowDocumentOpenError(file ? file->FullPath() : untitledTitle, "no document kind can open it");
    return factory(file, untitledTitle);
}

} // namespace kestopro
