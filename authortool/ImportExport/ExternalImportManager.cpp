/*
 * Loads importer plug-ins from shared libraries, finds the one that takes a given file and runs
 * its import into a shape of the document. The manager is a singleton made on first use that owns
 * the importers, and an importer joins its list only after its initialisation has answered 1. An
 * import picks its importer by type code, then by extension, then by asking each in turn, and
 * hands over target, page and view through the shared ZNXKestoApplication context. The application
 * supplies the view functions and the import scope as callbacks; while these are unset, the code
 * works with null.
 */
#include "ImportExport/ExternalImportManager.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "ImportExport/AddFormatInterface.h"
#include "ImportExport/FileType.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"
#include "kestoproimport/src/SndFileLibrary.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderKey = "$$$/private/IDS_IMPORTERS_DIRECTORY=Importers";
constexpr const char* kLibraryExtension = "so";

void Output(const std::u16string& text)
{
    kestoprocore::trace::TraceHost::Get().AppendLine(text);
}

externalimport::StageViewAccess& Access()
{
    // Built on the first call, so SetStageViewAccess can fill it at any time, even during static
    // initialisation. The reference is mutable because that setter replaces the whole set through
    // it.
    static externalimport::StageViewAccess access;
    return access;
}

std::function<std::shared_ptr<void>()>& ImportScope()
{
    static std::function<std::shared_ptr<void>()> open;
    return open;
}

CSketchView* ActiveView()
{
    // Null until the application has installed its view functions, so callers must cope with
    // having no view.
    return Access().activeView ? Access().activeView() : nullptr;
}

// The text of a buffer the plug-in filled: up to its first zero, never past
// its end.
CString TextOf(const char* buffer, size_t size)
{
    return CString::FromUtf8(std::string_view(buffer, ::strnlen(buffer, size)));
}

// The real path of the file when it is a regular file right inside one of
// the folders; empty otherwise.
fs::path InsideOneOf(const CString& file, const std::vector<CString>& folders)
{
    // Both sides are resolved to real paths before they are compared, so a link in a folder counts
    // as the file it points to: a link to a library elsewhere has its parent elsewhere and is
    // refused. A file in a subfolder is refused too, since only the direct parent is compared.
    std::error_code ec;
    const fs::path realFile = fs::canonical(fs::path(file.ToUtf8()), ec);
    if (ec || !fs::is_regular_file(realFile, ec))
        return {};
    for (const CString& folder : folders) {
        // A folder that does not exist sets the error code and is passed over; the next call to
        // canonical sets the code anew.
        const fs::path realFolder = fs::canonical(fs::path(folder.ToUtf8()), ec);
        if (!ec && realFile.parent_path() == realFolder)
            return realFile;
    }
    return {};
}

void Step(kestoprocore::ui::ProgressIndicator* progress, int times = 1)
{
    // A null indicator makes this a no-op, so callers need not test for one.
    for (int i = 0; progress && i < times; ++i)
        progress->StepIt();
}

// Upper-cases a copy.
CString Upper(CString text)
{
    text.MakeUpper();
    return text;
}

// Both ends of the range belong to it.
struct ErrorCode {
    long lowest, highest;
    const char* message;
};
// s_lErrCodes: the reason of a failed import by its code, searched in order.
constexpr ErrorCode s_lErrCodes[] = {
    {-1, -1, "$$$/IDS_ERR_STR_CANCELED=the user canceled the operation"},
    {-113, -108, "$$$/IDS_ERR_STR_IMPORT_MEMORY=there was insufficient memory"},
    {0, 0, "$$$/IDS_ERR_STR_IMPORT_GENERIC=an unknown error occurred"},
};

const char* ReasonOf(long code)
{
    for (const ErrorCode& row : s_lErrCodes)
        if (code >= row.lowest && code <= row.highest)
            return row.message;
    // A code in no range gets the generic reason. Import relies on this: its starting code 1
    // matches no row.
    return s_lErrCodes[2].message;
}

// Restores a flag when it goes, also when an exception passes.
class FlagsDuringImport {
public:
    // The old value is read before the body sets the flag, so when one import runs inside another,
    // the end of the inner one leaves the flag true for the outer. The page may be null; then only
    // the global flag is handled.
    explicit FlagsDuringImport(CDocumentPage* page)
        : m_importing(g_bImporting), m_model(page ? page->GetDocModel() : nullptr)
    {
        g_bImporting = true;
        if (m_model) {
            m_immediate = m_model->WantsImmediateUpdates();
            m_model->SetImmediateUpdates(false);
        }
    }
    ~FlagsDuringImport()
    {
        g_bImporting = m_importing;
        if (m_model)
            m_model->SetImmediateUpdates(m_immediate);
    }
    // A copy would restore the flags a second time, and possibly too early.
    FlagsDuringImport(const FlagsDuringImport&) = delete;
    FlagsDuringImport& operator=(const FlagsDuringImport&) = delete;

private:
    bool m_importing;
    CDocumentModel* m_model;
    bool m_immediate = false;
};

} // namespace

// ---- CExternalImporter

CExternalImporter::~CExternalImporter()
{
    // An importer attached in process has no library handle, so nothing is shut down or closed for
    // it.
    if (!m_library)
        return;
    // The shutdown function is optional and has to run before dlclose, which may unmap its code.
    if (auto shutdown = reinterpret_cast<ZNXShutdownLibraryProc>(::dlsym(m_library, kZNXShutdownLibrary)))
        shutdown();
    ::dlclose(m_library);
}

// ZNXInitialize passes this object to the plug-in, which can report its interface type here. The
// type decides the order in which the manager's destructor unloads the importers; values other
// than these two are ignored.
void CExternalImporter::InitializationComplete(ExternalInterfaceType type)
{
    if (type == kInterfaceType1 || type == kInterfaceType2)
        CExternalImportManager::GetInstance()->SetInterfaceType(type);
}

bool CExternalImporter::_LoadImp(const CString& libraryPath)
{
    m_path = libraryPath;
    // RTLD_NOW makes a library with unresolved functions fail here instead of in the middle of an
    // import, and RTLD_LOCAL keeps its symbols from serving libraries loaded later.
    void* library = ::dlopen(libraryPath.ToUtf8().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // dlerror clears its message when read and may return null, so it is called once and its
        // result kept.
        const char* why = ::dlerror();
        Output(u"Importer plug-in could not be loaded: " + libraryPath.Str() + u" (" +
               CString::FromUtf8(why ? why : "").Str() + u")");
        CStringZ text;
        text.ReplaceInString("$$$/IDS_EXT_IMP_LOAD_FAIL=Unable to load external importer @0.", libraryPath);
        SketchUtilities::DisplayMessageBox(text.GetString(), 0, false);
        return false;
    }
    // Stored before the entry points are checked, so that the destructor also closes a library
    // that turns out to have no importer interface.
    m_library = library;
    // This entry point may be absent: GetTypeN then reports no types, and the importer can be
    // found only through CanImport.
    m_fileTypes = reinterpret_cast<ZNXGetFileTypeSupportedProc>(::dlsym(library, kZNXGetFileTypeSupported));
    auto getInterface = reinterpret_cast<ZNXv6GetImporterInterfaceProc>(::dlsym(library, kZNXv6GetImporterInterface));
    if (!getInterface) {
        Output(u"Importer plug-in has no importer interface: " + libraryPath.Str());
        return false;
    }
    getInterface(&m_interface);
    m_loaded = true;
    Output(u"Importer plug-in loaded: " + libraryPath.Str());
    return true;
}

// The interface is neither copied nor freed here, so it must stay valid for as long as this
// importer is used.
void CExternalImporter::AttachInProcess(ZNXImporterInterface* importer, ZNXGetFileTypeSupportedProc fileTypes,
                                        const CString& name)
{
    m_interface = importer;
    m_fileTypes = fileTypes;
    m_path = name;
    m_loaded = true;
}

// Without an interface the answer is 0, which callers treat as not started, since they accept only
// 1.
char CExternalImporter::ZNXInitialize(ZNXMAC* moduleAccess)
{
    return m_interface ? m_interface->Initialize(moduleAccess, this) : 0;
}

bool CExternalImporter::CanImport(const CString& path)
{
    if (!m_loaded)
        return false;
    // The plug-in may look at the context while it decides, so the current view is set before it
    // is asked.
    ZNXKestoApplication::GetInstance()->SetView(ActiveView());
    return m_interface && m_interface->CanImport(path.ToUtf8().c_str());
}

// On entry `count` is the room in `formatCodes`, on return the number of codes stored there. False
// means that there is no type at `index`, which is how callers find the end of the list; the texts
// are then left untouched.
bool CExternalImporter::GetTypeN(long index, CString& typeText, CString& extensionPattern, CString& description,
                                 long* formatCodes, long& count)
{
    if (!m_loaded || !m_fileTypes)
        return false;
    char type[kZNXTypeTextSize] = {};
    char pattern[kZNXPatternSize] = {};
    char text[kZNXDescriptionSize] = {};
    constexpr long kMostCodes = 64;
    // The plug-in writes 32-bit codes into a local array of 64, and the caller's longs are filled
    // from that, so the room offered never exceeds either array.
    const long capacity = std::clamp<long>(count, 0, kMostCodes);
    std::int32_t codes[kMostCodes] = {};
    std::int32_t written = static_cast<std::int32_t>(capacity);
    const bool more = m_fileTypes(static_cast<std::int32_t>(index), type, pattern, text, codes, &written);
    // The number the plug-in reports is not taken as it stands: with room for 8, a report of 12
    // gives 8 and a report of -1 gives 0.
    const long copied = std::clamp<long>(written, 0, capacity);
    for (long i = 0; formatCodes && i < copied; ++i)
        formatCodes[i] = codes[i];
    count = formatCodes ? copied : 0;
    if (!more)
        return false;
    typeText = TextOf(type, sizeof type);
    extensionPattern = TextOf(pattern, sizeof pattern);
    description = TextOf(text, sizeof text);
    return true;
}

// True means done or cancelled, told apart by `cancelled`; only a failure shows a message. The
// context is filled before the plug-in runs, because the call itself carries just the path and the
// mode.
bool CExternalImporter::Import(const CString& path, int, CPicShape* target, CDocumentPage* page, int highFlags,
                               bool firstOfBatch, bool& cancelled)
{
    if (!m_loaded)
        return false;
    cancelled = false;
    if (!target)
        return false;
    const externalimport::StageViewAccess& access = Access();
    // View, layer and frame number are noted now because the import may change them; the restore
    // callback gets them back afterwards.
    CSketchView* view = ActiveView();
    CPicLayer* layer = view && access.activeLayer ? access.activeLayer(view) : nullptr;
    const int frameNumber = view && access.activeFrame ? access.activeFrame(view) : 0;
    CDocumentPage* viewPage = view && access.page ? access.page(view) : nullptr;

    ZNXKestoApplication* context = ZNXKestoApplication::GetInstance();
    context->SetGroup(target);
    context->SetIsImportToGroup(true);
    CPicFrame* frame = nullptr;
    // Climbs from the target, which may itself be the frame, to the nearest enclosing frame.
    // Without one, both frame and layer are null in the context.
    for (CPicObj* obj = target; obj && !frame; obj = obj->GetParent())
        frame = dynamic_cast<CPicFrame*>(obj);
    context->SetFrame(frame);
    context->SetDocPage(page);
    context->SetFinalDocPage(viewPage);
    context->SetLayer(frame ? frame->Layer() : nullptr);
    context->SetView(view);
    context->SetAppDrawSupplier(access.drawSupplier ? access.drawSupplier() : nullptr);
    context->SetMainTopLevelWindow(access.mainWindow ? access.mainWindow() : nullptr);
    if (page && page->IsSymbol())
        context->SetIsImportToLibrary(true);

    // Stays 1, the generic failure, unless a result below replaces it; this also covers an
    // importer without an interface.
    long code = 1;
    if (m_interface) {
        // High flags of exactly 0x30 give mode 2, whatever the batch position; otherwise the first
        // file of a batch gets 0 and later ones 1.
        const std::int32_t importMode = highFlags == 0x30 ? 2 : (firstOfBatch ? 0 : 1);
        std::int32_t result = kZNXImportFailed;
        // A plug-in that fails leaves nothing of what it built before it
        // failed, also inside a step that holds other edits.
        CUndoItem* const mark = CDocumentPage::OpenStepMark();
        try {
            // The scope is opened first and so released last, after the flags are restored. Both
            // are gone before any rollback, on the normal path and in the handler alike.
            const std::shared_ptr<void> scope = externalimport::OpenPlugInImportScope();
            FlagsDuringImport flags(page);
            result = m_interface->Import(path.ToUtf8().c_str(), importMode);
        } catch (...) {
            CDocumentPage::RollBackOpenStepTo(mark);
            throw;
        }
        // Done and cancelled both keep what was built; every other result is undone back to the
        // mark.
        if (result != kZNXImportDone && result != kZNXImportCancelled)
            CDocumentPage::RollBackOpenStepTo(mark);
        if (result == kZNXImportDone) {
            code = 0;
        } else if (result == kZNXImportCancelled) {
            cancelled = true;
            code = 0;
        } else if (result == kZNXImportOutOfMemory) {
            // This code lies in the memory row, -113 to -108, and so selects the message about
            // insufficient memory.
            code = -108;
        }
        ZNXCleanupLibraryIDs();
    }

    // Runs after failures too, and before the message box. The page is read from the context
    // again, not from `viewPage`, so that a change made there during the import counts.
    if (view && access.restore)
        access.restore(view, layer, frameNumber, context->GetFinalDocPage());
    if (code == 0)
        return true;
    CStringZ reason;
    reason.LoadString(ReasonOf(code));
    CStringZ text;
    text.ReplaceInString("$$$/IDS_ERR_STR_IMPORT_FORMAT=The import did not finish because @0", reason);
    Output(text.Str());
    SketchUtilities::DisplayMessageBox(text.GetString(), 0, false);
    return false;
}

// ---- CExternalImportManager

CExternalImportManager* CExternalImportManager::s_extImportManager = nullptr;

CExternalImportManager* CExternalImportManager::GetInstance()
{
    if (!s_extImportManager)
        s_extImportManager = new CExternalImportManager();
    return s_extImportManager;
}

void CExternalImportManager::DeleteInstance()
{
    // The pointer is cleared only after the destructor has run, so a plug-in that calls back while
    // being unloaded reaches this manager and does not cause a new one to be made.
    delete s_extImportManager;
    s_extImportManager = nullptr;
}

CExternalImportManager::~CExternalImportManager()
{
    if (m_initialised)
        tuvo::lsf::Terminate();
    // Resetting the pointers one by one fixes the unload order: as loaded for type 2, last loaded
    // first otherwise. The vector then destroys only null pointers.
    if (m_interfaceType == 2) {
        for (auto& importer : m_importers)
            importer.reset();
    } else {
        for (auto it = m_importers.rbegin(); it != m_importers.rend(); ++it)
            it->reset();
    }
}

std::vector<CString> CExternalImportManager::ImporterFolders()
{
    CStringZ name;
    name.LoadString(kFolderKey);
    return ConfigurationFileList(name, false, false, CString()).GetFolders();
}

bool CExternalImportManager::Init()
{
    if (m_initialised)
        return true;
    // Importers added before the first Init make it refuse; nothing is loaded from disk, and the
    // manager stays uninitialised.
    if (!m_importers.empty())
        return false;
    if (!tuvo::lsf::IsAvailable())
        tuvo::lsf::Initialize();
    // A plug-in that fails to load or start does not fail Init; it is just missing from the list.
    LoadFromDisk();
    m_initialised = true;
    return true;
}

bool CExternalImportManager::LoadFromDisk()
{
    CStringZ name;
    name.LoadString(kFolderKey);
    ConfigurationFileList list(name, false, false, CString());
    std::vector<CString> titles;
    list.ReadFiles(CString(kLibraryExtension), titles);
    if (titles.empty())
        return true;
    auto progress =
        kestoprocore::ui::GetProgressIndicator("$$$/IDS_CAPTION_PREPARING_TO_IMPORT=Preparing to import", 50);
    // One step for the start and two for each library: three libraries give a range of 7.
    // AddExternalImporter therefore has to take two steps on its failure paths as well.
    progress->SetRange(0, static_cast<int>(2 * titles.size() + 1));
    progress->SetStep(1);
    progress->StepIt();
    for (const CString& title : titles)
        AddExternalImporter(list.GetFullPathOfConfigFile(title) + u"." + CString(kLibraryExtension), progress.get());
    return true;
}

bool CExternalImportManager::AddExternalImporter(const CString& libraryPath,
                                                 kestoprocore::ui::ProgressIndicator* progress)
{
    if (libraryPath.IsEmpty())
        return false;
    const fs::path real = InsideOneOf(libraryPath, ImporterFolders());
    if (real.empty()) {
        Output(u"Importer plug-in refused (it is not a file of an Importers configuration folder): " +
               libraryPath.Str());
        Step(progress, 2);
        return false;
    }
    auto importer = std::make_unique<CExternalImporter>();
    // The resolved path that passed the folder check is the one loaded, not the path as given.
    // When this or the start fails, the importer is destroyed on return, which closes its library.
    if (!importer->_LoadImp(CString(real.u16string()))) {
        Step(progress, 2);
        return false;
    }
    Step(progress);
    if (importer->ZNXInitialize(&m_moduleAccess) == 1) {
        Step(progress);
        m_importers.push_back(std::move(importer));
        return true;
    }
    Output(u"Importer plug-in did not start: " + libraryPath.Str());
    Step(progress);
    return false;
}

// Takes ownership in either case: an importer that does not start is destroyed on return.
bool CExternalImportManager::AddInProcessImporter(std::unique_ptr<CExternalImporter> importer)
{
    if (!importer || importer->ZNXInitialize(&m_moduleAccess) != 1)
        return false;
    m_importers.push_back(std::move(importer));
    return true;
}

void CExternalImportManager::GetDlgImportStrings(AddFormatInterface* sink)
{
    if (!sink)
        return;
    for (const auto& importer : m_importers) {
        for (long index = 0;; ++index) {
            CString type, pattern, description;
            long codes[8] = {};
            long count = 8;
            if (!importer->GetTypeN(index, type, pattern, description, codes, count))
                break;
            // The plug-in's fixed English text is swapped for the localised one; other
            // descriptions pass through unchanged.
            if (description == u"PNG File") {
                CStringZ png;
                png.LoadString("$$$/IDS_IMPORT_FORMAT_PNG_DESCRIPTION=PNG File");
                description = png;
            }
            // One entry for each code: a type with three codes is added three times, a type with
            // none not at all.
            for (long i = 0; i < count; ++i)
                sink->AddFormat(type, pattern, description, codes[i]);
        }
    }
}

CExternalImporter* CExternalImportManager::GetImporter(CString& text)
{
    // This changes the caller's string, which is why the parameter is not const.
    text.MakeUpper();
    for (const auto& importer : m_importers) {
        long codes[8] = {};
        long count = 8;
        for (long index = 0;; ++index) {
            CString type, pattern, description;
            if (!importer->GetTypeN(index, type, pattern, description, codes, count))
                break;
            // Drops the first two characters of the pattern, so "*.png" is compared as "PNG".
            const CString extension = pattern.GetLength() > 2 ? Upper(pattern.Mid(2)) : CString();
            if (extension == text || type == text)
                return importer.get();
        }
    }
    return nullptr;
}

CExternalImporter* CExternalImportManager::GetImporter(long typeCode)
{
    // The code is turned into text so that the search by text serves type codes and extensions
    // alike.
    char16_t text[5] = {};
    FileTypeToString(typeCode, text);
    CString asText(text);
    return GetImporter(asText);
}

CExternalImporter* CExternalImportManager::GetImporterByTrying(const CString& path)
{
    // The first importer to accept wins, so the order of loading decides between two that take the
    // same file.
    for (const auto& importer : m_importers) {
        ZNXKestoApplication::GetInstance()->SetView(ActiveView());
        if (importer->CanImport(path))
            return importer.get();
    }
    return nullptr;
}

namespace externalimport {

void SetStageViewAccess(StageViewAccess access)
{
    Access() = std::move(access);
}

void SetPlugInImportScope(std::function<std::shared_ptr<void>()> open)
{
    ImportScope() = std::move(open);
}

std::shared_ptr<void> OpenPlugInImportScope()
{
    // Null when no scope is installed; the importer merely holds the result until the plug-in
    // returns.
    return ImportScope() ? ImportScope()() : nullptr;
}

} // namespace externalimport

namespace UImportFile {

bool Import_ExternalFormatFile(const CString& path, int mode, CPicShape* target, CDocumentPage* page, int highFlags,
                               signed char*, kestoprocore::ui::ProgressIndicator*, bool firstOfBatch, bool& stop,
                               bool& plugInAccepted)
{
    stop = false;
    plugInAccepted = false;
    unsigned type = 0, creator = 0;
    if (!SketchUtilities::GetFileTypeAndCreator(path, type, creator))
        return false;
    CExternalImportManager* manager = CExternalImportManager::GetInstance();
    CExternalImporter* importer = manager->GetImporter(static_cast<long>(type));
    if (!importer) {
        CString extension = CFileType::ExtensionOf(path);
        importer = manager->GetImporter(extension);
    }
    if (!importer)
        importer = manager->GetImporterByTrying(path);
    if (!importer)
        return false;
    ZNXMAC moduleAccess;
    // Being listed for the type is not enough: the importer must start and accept this very file,
    // or all are asked. `plugInAccepted` stays false when only that second search finds one.
    if (importer->ZNXInitialize(&moduleAccess) == 1 && importer->CanImport(path))
        plugInAccepted = true;
    else
        importer = manager->GetImporterByTrying(path);
    // Without a page nothing is imported and the call only answers through `plugInAccepted`; it
    // returns true whatever that says.
    if (!page)
        return true;
    if (!importer)
        return false;
    bool cancelled = false;
    const bool done = importer->Import(path, mode, target, page, highFlags, firstOfBatch, cancelled);
    // The caller can tell three ends apart: cancelled is true with `stop` set, failed is false
    // with `stop` set, and done is true with `stop` clear.
    if (cancelled) {
        stop = true;
        return done;
    }
    stop = !done;
    return done;
}

} // namespace UImportFile
