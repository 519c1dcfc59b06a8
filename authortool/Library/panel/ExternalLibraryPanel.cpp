/*
 * Gives one document file a Library panel of its own and ties that document's life to the panel's.
 * A panel starts out waiting, and opening a file broadcasts a message that hands the new document
 * to a waiting panel, which then owns and shows it. Opening is started either by the import
 * command through OpenFileAsLibrary or by restoring a workspace, and both need the panel to exist
 * and listen before the file is opened. The waiting flag ends with the first document taken or
 * with a restore that named a path, so a panel never changes to another file.
 */
#include "Library/panel/ExternalLibraryPanel.h"

#include <filesystem>

#include "AppFramework/SketchDoc.h"
#include "Utility/Localizer.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "orrin/Commands.h"
#include "revozodod/FileSupport.h"
#include "revozodod/UTF.h"
#include "Application/Application.h"
#include "Application/HookTable.h"
#include "AppDocuments/KsDocument.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PanelManager.h"

namespace tarvel {

namespace {

// Compares the last extension without regard to case: "Foo.KSA" passes, "foo.ksa.bak" does not.
bool HasLibraryFileExtension(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    // std::tolower is undefined for negative values other than EOF, so each char goes through
    // unsigned char first.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".ksa" || extension == ".xks";
}

} // namespace

ExternalLibraryPanel::ExternalLibraryPanel(pellowhost::ITabType tabType, std::u16string title)
    : LibraryPanel(tabType, std::move(title))
{
    SetExternal(true);
    // The base is named in full because LibraryPanel brings ListenToMessage overloads of its own;
    // this subscribes to the hand-over message alone.
    Listener<const kestopro::messaging::SetKsDocForExternalLibrary&>::ListenTo(
        kestopro::messaging::GetSetKsDocForExternalLibraryBroadcaster());
}

ExternalLibraryPanel::~ExternalLibraryPanel()
{
    // Listening stops first, so that no document can be handed to a panel that is being torn down.
    Listener<const kestopro::messaging::SetKsDocForExternalLibrary&>::StopListening();
    CloseOwned();
}

pellowhost::PanelRef ExternalLibraryPanel::Make(pellowhost::ITabType tabType, std::u16string title)
{
    return std::make_shared<ExternalLibraryPanel>(tabType, std::move(title));
}

void ExternalLibraryPanel::FinishCreate()
{
    // The main panel's layout without its document selector; it shows the
    // owned document only.
    LibraryPanel::FinishCreate();
    // Without an owned document the panel is told to show null and so starts empty;
    // ListenToMessage shows the document once one arrives.
    ShowDocument(m_owned ? m_owned->GetSketchDoc() : nullptr);
}

// Can be called more than once: DestroyYourself and the destructor both do, and the second call
// finds m_owned null and returns.
void ExternalLibraryPanel::CloseOwned()
{
    if (!m_owned)
        return;
    // Ownership moves to a local first, so GetOwnedDocument already gives null while the calls
    // below run, and a nested CloseOwned does nothing. The document itself is deleted when the
    // local goes out of scope, after OnCloseDocument.
    std::unique_ptr<kestopro::KsDocument> owned = std::move(m_owned);
    // The panel must let go of the document before it closes, or it would go on showing one that
    // is about to be deleted.
    ShowDocument(nullptr);
    owned->OnCloseDocument();
}

void ExternalLibraryPanel::DestroyYourself()
{
    // The document is closed while the base panel is still whole, since CloseOwned calls its
    // ShowDocument.
    CloseOwned();
    LibraryPanel::DestroyYourself();
}

// Takes ownership of the raw document pointer in the message. The panel must be waiting and show
// nothing, and the shared taken flag must not be set yet; setting it tells the other listening
// panels that the document has an owner.
void ExternalLibraryPanel::ListenToMessage(const kestopro::messaging::SetKsDocForExternalLibrary& message)
{
    if (!message.document || GetDocument() || !m_waiting || (message.taken && *message.taken))
        return;
    m_owned.reset(message.document);
    if (message.taken)
        *message.taken = true;
    m_waiting = false;
    CSketchDoc* doc = m_owned->GetSketchDoc();
    if (!doc)
        return;
    ShowDocument(doc);
    SetExternalPath(doc->GetPathName().GetString());
}

void ExternalLibraryPanel::SetExternalPath(const std::u16string& path)
{
    // An empty path is stored too, but it leaves the panel's title as it was.
    m_externalPath = path;
    if (path.empty())
        return;
    // Only the last part of the path goes into the title: "/work/Foo.ksa" gives "Library -
    // Foo.ksa" with the default text.
    const std::u16string name =
        revozodod::utility::UTF8to16(std::filesystem::u8path(revozodod::utility::UTF16to8(path)).filename().string());
    SetName(LoadLocalizedText("$$$/IDS_SYMBOLWINDOW=Library") + u" - " + name);
}

void ExternalLibraryPanel::DoSaveStateData(revozodod::proplist::PropList& list)
{
    list.SetValue(kExtLibKSAPathPropertyKey, revozodod::utility::UTF16to8(m_externalPath));
}

void ExternalLibraryPanel::DoLoadStateData(const revozodod::proplist::PropList& list)
{
    // Without a saved path the panel is left waiting and can still take a document.
    std::string path;
    if (!list.GetValue(kExtLibKSAPathPropertyKey, path) || path.empty())
        return;
    // Set before the file is checked, so a panel whose file is missing still carries its name, and
    // the next save writes the path back to the workspace.
    SetExternalPath(revozodod::utility::UTF8to16(path));
    kestopro::Application* app = kestopro::Application::Get();
    if (app && IsKSAPathValid(&list)) {
        revozodod::filesupport::File file(revozodod::utility::UTF8to16(path));
        // The document comes back through ListenToMessage while this call runs, which is why
        // m_waiting may only be cleared after it.
        app->OpenAndAttachToLibraryPanel(file);
    }
    // A file that is gone (or could not be read) leaves the panel empty
    // for good: it takes no other document.
    m_waiting = false;
}

bool ExternalLibraryPanel::IsKSAPathValid(const revozodod::proplist::PropList* list)
{
    std::string path;
    if (!list || !list->GetValue(kExtLibKSAPathPropertyKey, path) || path.empty())
        return false;
    // The workspace file is outside input: only a document file is opened.
    const std::filesystem::path file = std::filesystem::u8path(path);
    // The error_code overload reports a failed lookup as false instead of throwing, so an
    // unreachable path just counts as not valid.
    std::error_code error;
    return std::filesystem::is_regular_file(file, error) && HasLibraryFileExtension(file);
}

// An id counts as free when the manager has no panel for it. Nothing is reserved here, so the
// caller must create the panel before asking again.
std::optional<pellowhost::ITabType> ExternalLibraryPanel::GetUnusedExternalLibraryPanelID()
{
    auto& manager = pellowhost::PanelManager::Instance();
    for (pellowhost::ITabType id = kFirstID; id <= kLastID; ++id)
        if (!manager.GetPanel(id))
            return id;
    return std::nullopt;
}

bool OpenFileAsLibrary(const std::u16string& path)
{
    kestopro::Application* app = kestopro::Application::Get();
    if (!app || path.empty())
        return false;
    const std::optional<pellowhost::ITabType> id = ExternalLibraryPanel::GetUnusedExternalLibraryPanelID();
    if (!id)
        return false;
    auto& manager = pellowhost::PanelManager::Instance();
    // The panel is shown before the file is opened because it has to be listening when the
    // document is broadcast.
    pellowhost::PanelRef panel = manager.ShowPanel(*id, pellowhost::PanelManager::kShow, false);
    revozodod::filesupport::File file(path);
    bool opened = false;
    try {
        opened = app->OpenAndAttachToLibraryPanel(file);
    } catch (...) {
        // An exception from opening counts as a plain failure, so the panel made above is still
        // closed below.
        opened = false;
    }
    auto* external = dynamic_cast<ExternalLibraryPanel*>(panel.get());
    // A successful open is not enough: this very panel must have taken the document. Otherwise it
    // would stay behind empty and hold one of the ids.
    if (!opened || !external || !external->GetOwnedDocument()) {
        if (panel)
            manager.ClosePanel(panel.get());
        return false;
    }
    return true;
}

void RegisterExternalLibraryPanels()
{
    // Every id of the range gets the same factory function and validator; the id passed to Make
    // tells the panels apart.
    for (pellowhost::ITabType id = ExternalLibraryPanel::kFirstID; id <= ExternalLibraryPanel::kLastID; ++id) {
        pellowhost::PanelFactory::RegisterPanelClass(id, &ExternalLibraryPanel::Make);
        pellowhost::PanelFactory::RegisterPanelStateValidator(
            // A new panel has no saved state; a saved one needs its file.
            id, [](const revozodod::proplist::PropList* list) { return !list || ExternalLibraryPanel::IsKSAPathValid(list); });
    }
    kestopro::Application* app = kestopro::Application::Get();
    if (!app)
        return;
    // File > Import > Open External Library...
    app->GetInitializationHooks().Register("RegisterApplicationCommands", [app] {
        // The command id is looked up when the hook runs, not at registration; zero means there is
        // no such command, and nothing is bound.
        const std::int32_t id = app->CommandID("Import.OpenExternalLibrary");
        if (!id)
            return;
        app->GetCommandHandler().RegisterCommandFunctions(
            id,
            [](std::int32_t) {
                nubraui::dialogs::FileDialogRequest request;
                request.title = LoadLocalizedText("$$$/IDS_OPEN_AS_LIBRARY=Open as Library");
                request.filters = {
                    {LoadLocalizedText("$$$/FileDialogFilter/AllKestoDocuments=All Kesto Documents (*.ksa *.xks)"),
                     u"ksa"},
                    {LoadLocalizedText("$$$/FileDialogFilter/UncompressedKestoDocument=Kesto Uncompressed Document "
                                       "(*.xks)"),
                     u"xks"},
                };
                const nubraui::dialogs::FileDialogResult result = nubraui::dialogs::OS_FileOpenDialog(request);
                // Each chosen file gets its own panel. The result is not looked at, so one file
                // that cannot be opened does not stop the rest.
                if (result.chosen)
                    for (const std::u16string& path : result.paths)
                        OpenFileAsLibrary(path);
                return true;
            },
            [](orrin::uisupport::EnablementParms& parms) {
                parms.enabled = true;
                return true;
            });
    });
}

} // namespace tarvel
