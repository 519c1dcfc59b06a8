/*
 * Implements the behaviour shared by the application's documents: titles, saving, reverting, the
 * questions before closing, and their creation by kind. A DocumentView passes menu commands to its
 * BaseDocument, and both ways of saving end in WriteAnnounced, which broadcasts the coming save
 * and then calls the document's Write. The file and the dirty flag change only after a successful
 * write, and those changes are broadcast so that titles can follow. DocumentKindRegistry chooses
 * the factory that makes or reads a document, and failures to open leave as DocumentOpenError.
 */
#include "AppDocuments/Documents.h"

#include "ObjectStore/ObjectStoreInit.h"
#include "SketchView/ShapePaint.h"
#include "XKSBinding/XKSClipboardUtilities.h"
#include "Alerts/Alerts.h"
#include "Utility/CStringZ.h"
#include "Application/Application.h"
#include "AppDocuments/KsDocument.h"
#include "AppMessages/AppDocuments.h"
#include "AppMessages/Messages.h"
#include "AppDocuments/SwfDocument.h"
#include "AppDocuments/TextDocument.h"
#include "Utility/MasterHandlers.h"
#include "revozodod/UTF.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <type_traits>

namespace kestopro {

using revozodod::filesupport::File;

namespace {

// How the areas below the shell read the application's documents
// (AppMessages/AppDocuments.h), installed as the program starts.
bool IsKind(const BaseDocument& document, appdocuments::Kind kind)
{
    // The switch has no default, so a value outside the listed kinds falls through to the false
    // below.
    switch (kind) {
    case appdocuments::Kind::kDrawing:
        return document.IsKsDocument();
    case appdocuments::Kind::kMovie:
        return document.IsSwfDocument();
    case appdocuments::Kind::kActionScript:
        return document.IsASDocument();
    case appdocuments::Kind::kScript:
        return document.IsJSKSDocument();
    }
    return false;
}

// The initialiser runs with the program's static initialisation, which is what installs the
// readers; the constant itself is only there to be initialised.
[[maybe_unused]] const bool s_readersInstalled = [] {
    appdocuments::Readers readers;
    readers.documentOf = +[](orrin::document::DocumentInterface* document) -> BaseDocument* {
        return dynamic_cast<BaseDocument*>(document);
    };
    readers.isKind = IsKind;
    readers.drawingOf = +[](const BaseDocument& document) -> CSketchDoc* {
        // The kind is tested first because static_cast checks nothing at run time.
        return document.IsKsDocument() ? static_cast<const KsDocument&>(document).GetSketchDoc() : nullptr;
    };
    readers.titleOf = +[](const BaseDocument& document) { return document.GetTitle(); };
    appdocuments::SetReaders(readers);
    return true;
}();

} // namespace

// Never returns. Callers depend on that: CreateFileDocument goes straight on to read the file
// after its check.
void ThrowDocumentOpenError(const std::u16string& path, const std::string& reason)
{
    throw DocumentOpenError("cannot open \"" + revozodod::utility::UTF16to8(path) + "\": " + reason);
}

// The broadcaster is made on the first call, so code running during static initialisation can
// already subscribe.
orrin::messaging::Broadcaster<const DocumentViewGoingMessage&>& GetDocumentViewGoingBroadcaster()
{
    static orrin::messaging::Broadcaster<const DocumentViewGoingMessage&> broadcaster;
    return broadcaster;
}

DocumentView::~DocumentView()
{
    // The pointer in the message is good only during the broadcast. When the view goes with its
    // document, the document's derived part has already been destroyed, so listeners should use
    // the pointer to recognise the view and drop it.
    GetDocumentViewGoingBroadcaster().BroadcastMessage(DocumentViewGoingMessage{this});
}

bool DocumentView::IsKsDocumentView() const
{
    return m_document.IsKsDocument();
}

bool DocumentView::IsTextDocumentView() const
{
    return m_document.IsTextDocument();
}

bool DocumentView::IsSwfDocumentView() const
{
    return m_document.IsSwfDocument();
}

// An empty path counts as missing. The error_code form keeps a failed query from throwing; it then
// answers false.
static bool FileExistsAt(const std::u16string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::exists(revozodod::utility::UTF16to8(path), error);
}

// The result is whether the document is clean afterwards, not what Save or SaveAs returned. A
// dirty document whose file dialog is cancelled gives false.
bool DocumentView::HandleFileSave()
{
    BaseDocument& document = m_document;
    const std::u16string path = document.GetPathName();
    // An existing file that may not be written goes to SaveAs. Existence is tested as well because
    // access also fails for a missing file, and that case should go through Save, which writes the
    // file anew.
    if (document.DoIsFileBacked() && FileExistsAt(path) &&
        ::access(revozodod::utility::UTF16to8(path).c_str(), W_OK) != 0)
        document.SaveAs();
    else
        document.Save();
    return !document.DoIsDirty();
}

bool DocumentView::CanFileSave() const
{
    // A document without a file can be saved even when it has no changes.
    return m_document.DoIsDirty() || m_document.GetPathName().empty();
}

bool DocumentView::HandleFileSaveAs()
{
    m_document.SaveAs();
    return !m_document.DoIsDirty();
}

bool DocumentView::CanFileRevert() const
{
    return m_document.CanRevertDocument();
}

// True is returned on each path, also when the user cancels or nothing can be reverted, so it does
// not tell whether a revert took place.
bool DocumentView::HandleFileRevert()
{
    BaseDocument& document = m_document;
    if (!document.CanRevertDocument())
        return true;
    const int answer = tarvel::alerts::DoRevertDocumentAlert();
    Application* app = Application::Get();
    // The file is looked for again because it may have disappeared while the box was open.
    if (answer != alertstyle::kAnswerOk || !app || !FileExistsAt(document.GetPathName()))
        return true;
    // The view goes with its document: nothing of this object is used after.
    app->RevertDocument(&document);
    return true;
}

// The view receives *this before the derived document is constructed, so its constructor may keep
// the reference but cannot ask for anything a derived class answers.
BaseDocument::BaseDocument(std::optional<File> file, std::u16string untitledTitle)
    : m_file(std::move(file)), m_untitledTitle(std::move(untitledTitle)), m_view(std::make_unique<DocumentView>(*this))
{
}

BaseDocument::~BaseDocument() = default;

std::u16string BaseDocument::GetTitle() const
{
    return m_file ? m_file->GetName() : m_untitledTitle;
}

std::u16string BaseDocument::GetModifiedTitle() const
{
    std::u16string title = GetTitle();
    // A document with neither a file name nor an untitled title is named after the last part of
    // its old path: "/work/Scene" gives "Scene", or "Scene*" when dirty. A path without a slash is
    // used whole.
    if (title.empty()) {
        const size_t divider = m_oldFilePath.rfind(u'/');
        title = divider == std::u16string::npos ? m_oldFilePath : m_oldFilePath.substr(divider + 1);
    }
    return DoIsDirty() ? title + u"*" : title;
}

std::u16string BaseDocument::GetPathName() const
{
    // An empty path is how the rest of the code recognises a document without a file.
    return m_file ? m_file->FullPath() : std::u16string();
}

void BaseDocument::SetFile(const std::optional<File>& file)
{
    m_file = file;
    m_titleChanged.BroadcastMessage(DocumentTitleChangedMessage{false});
}

void BaseDocument::SetDirty(bool dirty)
{
    // Compared before the base class stores the new value; afterwards the two would always be
    // equal and no title change would be sent.
    const bool changed = dirty != DoIsDirty();
    orrin::document::DocumentInterface::SetDirty(dirty);
    if (changed)
        m_titleChanged.BroadcastMessage(DocumentTitleChangedMessage{dirty});
}

std::optional<File> BaseDocument::GetSaveFileNameFromDialog()
{
    Application* app = Application::Get();
    // Having no application counts as having chosen no file.
    return app ? app->GetSaveFileNameFromDialog(*this) : std::nullopt;
}

bool BaseDocument::SaveAs()
{
    m_inSaveAs = true;
    // The old path is kept for as long as the dialog and the write last, and is cleared again
    // whether or not the save succeeded.
    m_oldFilePath = GetPathName();
    std::optional<File> target = GetSaveFileNameFromDialog();
    const bool saved = target && SaveAsFile(*target);
    m_inSaveAs = false;
    m_oldFilePath.clear();
    return saved;
}

// Reverting needs a file, unsaved changes, and a file on disk that exists and can be written; a
// write-protected file therefore cannot be reverted to.
bool BaseDocument::CanRevertDocument() const
{
    if (!m_file || !DoIsDirty())
        return false;
    const std::string path = revozodod::utility::UTF16to8(m_file->FullPath());
    return ::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) == 0;
}

bool BaseDocument::CanClose()
{
    if (!DoIsDirty())
        return true;
    switch (SaveBeforeCloseMessage()) {
    case kCloseSave:
        // A cancelled file dialog or a failed write makes Save return false, which keeps the
        // document open with its changes.
        return Save();
    case kCloseDontSave:
        return true;
    default:
        return false;
    }
}

// Any answer other than Yes or No, including a box closed without a button, counts as Cancel, so
// the document stays open.
BaseDocument::CloseAnswer BaseDocument::SaveBeforeCloseMessage()
{
    CStringZ text;
    text.ReplaceInString("$$$/kestopro/document/SaveBeforeClose=Save changes to ^Q@0^Q?", CString(GetTitle()));
    CStringZ title;
    title.LoadString("$$$/kestopro/Document/SaveBeforeClosing/title=Save Document");
    const int answer = SketchUtilities::DisplayMessageBoxWithTitle(
        text.Str().c_str(), title.Str().c_str(), alertstyle::kYesNoCancel | alertstyle::kIconWarning, true);
    switch (answer) {
    case alertstyle::kAnswerYes:
        return kCloseSave;
    case alertstyle::kAnswerNo:
        return kCloseDontSave;
    default:
        return kCloseCancel;
    }
}

// Returns true when there is nothing to report: the document has no file, or the file is still
// there. Otherwise it tells the user, detaches the document from the file and returns false.
bool BaseDocument::CheckFileBackedOnAppActivate()
{
    const std::u16string path = GetPathName();
    if (path.empty() || FileExistsAt(path))
        return true;
    CStringZ reason;
    reason.LoadString(
        "$$$/IDS_FILE_MOVED_OR_DELETED=The file associated with this document has been moved or deleted outside "
        "of Kesto.  You may want to resave the document before continuing.");
    CStringZ text;
    text.ReplaceInString("$$$/IDS_FILE_MOVED_OR_DELETED_MESSAGE=@0^n^n@1", CString(path), CString(reason.Str()));
    SketchUtilities::DisplayMessageBox(text.Str().c_str(), alertstyle::kOk, false);
    // The path was copied at the top because GetPathName is empty once the file is dropped. It is
    // handed over before SetFile, which broadcasts a title change at once.
    SetOldFilePath(path);
    SetFile(std::nullopt);
    // Marks the contents as unsaved. With no file left, the next Save asks for a name instead of
    // writing to the old place.
    SetDirty(true);
    return false;
}

// The announcement goes out before the write, so listeners can still act on the document, but they
// also hear of saves that then fail.
bool BaseDocument::WriteAnnounced(const File& file)
{
    messaging::GetKsDocumentSaveMessageBroadcaster().BroadcastMessage(
        messaging::KsDocumentSaveMessage{this, file.FullPath(), messaging::KsDocumentSaveMessage::kToBeSaved});
    return Write(file);
}

// A document with a file is written in place and becomes clean only if that succeeds. Without one
// it asks for a name, and a cancelled dialog gives false.
bool BaseDocument::Save()
{
    if (m_file) {
        if (!WriteAnnounced(*m_file))
            return false;
        SetDirty(false);
        return true;
    }
    std::optional<File> target = GetSaveFileNameFromDialog();
    return target && SaveAsFile(*target);
}

bool BaseDocument::SaveAsFile(const File& file)
{
    if (!WriteAnnounced(file))
        return false;
    // Reached only after a successful write, so a failed save under a new name leaves the document
    // with its old file and its changes still marked.
    SetFile(file);
    SetDirty(false);
    return true;
}

void BaseDocument::BringDocumentToFocus()
{
    if (Application* app = Application::Get())
        app->SetActiveDocument(this);
}

// The extension is compared with its dot. Whatever is not listed, including a path without an
// extension, is taken for a drawing, and reading it then decides whether it can be opened.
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

// A text or movie document of an existing file, or a new untitled one.
template <class Kind>
static std::unique_ptr<BaseDocument> CreateFileDocument(const File* file, const std::u16string& title)
{
    auto document = std::make_unique<Kind>();
    if (!file) {
        // Decided at compile time, so SetUntitledFileName is needed only in kinds derived from
        // TextDocument; for other kinds the title is not used.
        if constexpr (std::is_base_of_v<TextDocument, Kind>)
            document->SetUntitledFileName(title);
        return document;
    }
    std::error_code error;
    // The error_code form does not throw for a missing path. The status is then not a regular
    // file, and the error below says "no such file", or "it is a folder" for a directory.
    const auto status = std::filesystem::status(revozodod::utility::UTF16to8(file->FullPath()), error);
    if (!std::filesystem::is_regular_file(status))
        ThrowDocumentOpenError(file->FullPath(), std::filesystem::is_directory(status) ? "it is a folder" : "no such file");
    document->Read(*file);
    return document;
}

// A drawing document: a new untitled one, or the file read into one. A
// file that cannot be read was reported by the drawing document.
std::unique_ptr<BaseDocument> CreateUntitledDrawing(int sketchDocKind, const std::u16string& title)
{
    // These installers run before the document is made, here and in CreateDrawing, so they are
    // called again for each drawing and must tolerate that.
    ObjectStoreClassInit();
    InstallShapeObjectPaint();
    XKSClipboardUtilities::InstallClipboardDocumentServices();
    auto document = std::make_unique<KsDocument>(sketchDocKind, title);
    if (!document->InitNewDocument(title))
        ThrowDocumentOpenError(title, "the new document could not be made");
    return document;
}

static std::unique_ptr<BaseDocument> CreateDrawing(const File* file, const std::u16string& title)
{
    if (!file)
        return CreateUntitledDrawing(4, title);
    ObjectStoreClassInit();
    InstallShapeObjectPaint();
    XKSClipboardUtilities::InstallClipboardDocumentServices();
    auto document = std::make_unique<KsDocument>(4, title);
    // Whatever the read throws is turned into one DocumentOpenError with the path, so callers
    // handle a single type; the original reason is not carried along. The unique_ptr frees the
    // partly read document.
    try {
        document->Read(*file);
    } catch (...) {
        throw DocumentOpenError("cannot open \"" + revozodod::utility::UTF16to8(file->FullPath()) +
                                    "\": it is no document that can be read",
                                true);
    }
    return document;
}

// Gives each kind its standard factory. A later SetFactory for the same kind replaces it.
DocumentKindRegistry::DocumentKindRegistry()
{
    SetFactory(DocumentKind::kDrawing, CreateDrawing);
    SetFactory(DocumentKind::kSwf, CreateFileDocument<SwfDocument>);
    SetFactory(DocumentKind::kActionScript, CreateFileDocument<ASDocument>);
    SetFactory(DocumentKind::kJsks, CreateFileDocument<JSKSDocument>);
    SetFactory(DocumentKind::kText, CreateFileDocument<GenericTextDocument>);
}

void DocumentKindRegistry::SetFactory(DocumentKind kind, Factory factory)
{
    m_factories[static_cast<int>(kind)] = std::move(factory);
}

std::unique_ptr<BaseDocument> DocumentKindRegistry::Create(DocumentKind kind, const File* file,
                                                           const std::u16string& untitledTitle) const
{
    // The kind's number is the index into the table. An empty entry is reported as an open error
    // that names the path, or the title when there is no file.
    const Factory& factory = m_factories[static_cast<int>(kind)];
    if (!factory)
        ThrowDocumentOpenError(file ? file->FullPath() : untitledTitle, "no document kind can open it");
    return factory(file, untitledTitle);
}

} // namespace kestopro
