/*
 * Keeps the code-model service informed of the open projects and files, and passes editor look-ups
 * on to it for the current file. Application messages about view activation, saving, closing and
 * preferences lead to private steps that load, reload or unload a project and open or close files.
 * m_classPaths records the loaded projects with their class paths and m_openFiles the open files,
 * so that neither is announced twice. The static Notify functions go through PeekInstance and do
 * nothing until Instance has made the manager. A save spans two calls: the old project name is
 * noted before the write and used or dropped after it.
 */
#include "CodeView/CodeModel/CodeModelManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cwctype>

#include "ASCompiler/paths/LibraryPathInfo.h"
#include "AppFramework/SketchDoc.h"
#include "CodeView/CodeModel/CodeModelJNIDozade.h"
#include "ObjectStore/DocumentPage.h"
#include "SketchView/SketchView.h"
#include "orrin/AppBase.h"
#include "Application/Application.h"
#include "AppDocuments/Documents.h"
#include "AppDocuments/KsDocument.h"
#include "Cursor/KsCursor.h"
#include "AppMessages/Messages.h"
#include "Java/JavaVMSupport.h"
#include "Preferences/KSPreferences.h"
#include "Utility/ConfigurationFolders.h"

namespace kestoauth {

namespace {

// The holder is made on the first call and starts empty; Instance fills it and Terminate empties
// it again, after which Instance can make a new manager.
std::unique_ptr<CodeModelManager>& Singleton()
{
    static std::unique_ptr<CodeModelManager> manager;
    return manager;
}

// Null until SetServiceFactory is called. Instance reads it only while making the manager, so a
// factory set later has no effect on a manager that already exists.
CodeModelManager::ServiceFactory& Factory()
{
    static CodeModelManager::ServiceFactory factory = nullptr;
    return factory;
}

// An empty function until one is set; UpdateActiveDocument tests for that before calling it.
CodeModelManager::ScriptViewResolver& Resolver()
{
    static CodeModelManager::ScriptViewResolver resolver;
    return resolver;
}


// Serves two purposes in ChangeClassPath: it names the copies, and it marks the list entries to
// take out again, so both uses must share this one constant.
constexpr char16_t kCopySuffix[] = u".xve.temporary.codehint.swc";

// The size test must come first: with a tail longer than the text the unsigned subtraction would
// wrap and substr would throw.
bool EndsWithNoCase(const std::u16string& text, const std::u16string& tail)
{
    return text.size() >= tail.size() && EqualIgnoringCase(text.substr(text.size() - tail.size()), tail);
}

// Copies a regular file into a new file that must not exist yet (a link
// standing at the new file's place is not followed).
bool CopyInto(const std::string& from, const std::string& to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    // The check is made on the open descriptor, not on the path, so it holds for the very file
    // that is read below. Folders and devices are refused.
    struct stat info {};
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(in);
        return false;
    }
    // O_EXCL makes this fail when anything already has the name, so a caller that wants to replace
    // a copy has to unlink it first. Mode 0600 keeps the copy to the current user.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            ok = false;
            break;
        }
        // One write may take fewer bytes than asked. With 65536 bytes read and 40000 written, the
        // next turn writes the remaining 25536 from buffer + 40000.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer + done, static_cast<size_t>(got - done));
            if (put <= 0) {
                ok = false;
                break;
            }
            done += put;
        }
        if (!ok)
            break;
    }
    ::close(in);
    // Closing can report a write error that was held back until now, so its result counts as part
    // of the copy.
    if (::close(out) != 0)
        ok = false;
    // A partial copy is removed, so a file left under this name is a complete one.
    if (!ok)
        ::unlink(to.c_str());
    return ok;
}

// Document types without a code model: ActionScript 2.0 documents and
// mobile player documents.
constexpr int kAS2DocumentType = 3;
constexpr int kMobileDocumentType = 6;

// Callers append names straight to the result without adding a separator, as in user + "cm-cache",
// so they rely on the path ending in one.
std::u16string CodeModelFolder(SketchUtilities::ConfigPathType kind)
{
    const CString path = SketchUtilities::GetConfigurationPath("$$$/private/IDS_CODEMODEL=CodeModel", false, kind);
    return std::u16string(path.GetString());
}

} // namespace

// m_notify gets a reference to a manager still under construction. m_connection and m_warnings are
// declared after it and do not exist yet, so its constructor may keep the reference but not use
// those members.
CodeModelManager::CodeModelManager()
    : m_classPathManager(std::make_unique<CodeModelClasspathManager>()),
      m_notify(std::make_unique<CodeModelNotifyManager>(*this))
{
    if (kestopro::Application* app = kestopro::Application::Get())
        app->RegisterForDocumentViewActivationChangedMessage(*this);
    using Unlink = orrin::messaging::Listener<const kestopro::messaging::UnlinkKsDocumentMessage&>;
    using Saving = orrin::messaging::Listener<const kestopro::messaging::KsDocumentSaveMessage&>;
    using GlobalPaths = orrin::messaging::Listener<const kestopro::messaging::GlobalPathPrefrencesChangedMessage&>;
    using EditorPrefs = orrin::messaging::Listener<const kestopro::messaging::EditorPrefrencesChangedMessage&>;
    // The class has several Listener bases, each with its own ListenTo, so a plain call would be
    // ambiguous; the cast picks the base for one message type.
    static_cast<Unlink&>(*this).ListenTo(kestopro::messaging::GetUnlinkKsDocumentMessageBroadcaster());
    static_cast<Saving&>(*this).ListenTo(kestopro::messaging::GetKsDocumentSaveMessageBroadcaster());
    static_cast<GlobalPaths&>(*this).ListenTo(kestopro::messaging::GetGlobalPathPrefrencesChangedMessageBroadcaster());
    static_cast<EditorPrefs&>(*this).ListenTo(kestopro::messaging::GetEditorPrefrencesChangedMessageBroadcaster());
    using Status = orrin::messaging::Listener<const orrin::app::DocStatusMessage&>;
    static_cast<Status&>(*this).ListenTo(orrin::app::DocumentApplication::GetDocStatusNotifier());
}

// Undoes the constructor's registrations one by one. A message added there needs its counterpart
// here, or its broadcaster would keep a listener that is gone.
CodeModelManager::~CodeModelManager()
{
    DeleteCopies();
    // The application may already be gone or may have dropped the registration, so both are tested
    // before unregistering.
    if (kestopro::Application* app = kestopro::Application::Get(); app && app->IsRegisteredForDocumentViewActivationChangedMessage(*this))
        app->UnregisterForDocumentViewActivationChangedMessage(*this);
    using Unlink = orrin::messaging::Listener<const kestopro::messaging::UnlinkKsDocumentMessage&>;
    using Saving = orrin::messaging::Listener<const kestopro::messaging::KsDocumentSaveMessage&>;
    using GlobalPaths = orrin::messaging::Listener<const kestopro::messaging::GlobalPathPrefrencesChangedMessage&>;
    using EditorPrefs = orrin::messaging::Listener<const kestopro::messaging::EditorPrefrencesChangedMessage&>;
    static_cast<Unlink&>(*this).StopListeningTo(kestopro::messaging::GetUnlinkKsDocumentMessageBroadcaster());
    static_cast<Saving&>(*this).StopListeningTo(kestopro::messaging::GetKsDocumentSaveMessageBroadcaster());
    static_cast<GlobalPaths&>(*this).StopListeningTo(kestopro::messaging::GetGlobalPathPrefrencesChangedMessageBroadcaster());
    static_cast<EditorPrefs&>(*this).StopListeningTo(kestopro::messaging::GetEditorPrefrencesChangedMessageBroadcaster());
    using Status = orrin::messaging::Listener<const orrin::app::DocStatusMessage&>;
    static_cast<Status&>(*this).StopListeningTo(orrin::app::DocumentApplication::GetDocStatusNotifier());
}

void CodeModelManager::ListenToMessage(const kestopro::messaging::GlobalPathPrefrencesChangedMessage&)
{
    ks::Cursor::BeginBusy();
    if (m_classPathManager->UpdateGlobalClassPaths()) {
        // Each project present now, once.
        const auto projects = m_classPaths;
        // The loop runs over a copy because ReloadClassPathInfo writes to m_classPaths. With force
        // false, a project is sent again only when its class path string differs.
        for (const auto& [doc, classPath] : projects)
            ReloadClassPathInfo(doc, classPath, false);
    }
    ks::Cursor::EndBusy();
}

void CodeModelManager::ListenToMessage(const kestopro::messaging::EditorPrefrencesChangedMessage&)
{
    ks::Cursor::BeginBusy();
    // The fallback of 800 matches the one in StartVozod and the initial m_fileCap; if they
    // differed, an unset preference would look like a change.
    const int cap = kestoprocore::KSPreferences::GetProfileInt(u"Application", u"Project File Cap", 800);
    if (cap != m_fileCap) {
        m_fileCap = cap;
        if (m_connection)
            m_connection->FileCapChanged(cap);
        // The class paths are normally the same as before, so force is true here; without it the
        // comparison in ReloadClassPathInfo would hold the projects back. The new cap has been
        // sent first.
        const auto projects = m_classPaths;
        for (const auto& [doc, classPath] : projects)
            ReloadClassPathInfo(doc, classPath, true);
    }
    ks::Cursor::EndBusy();
}

void CodeModelManager::ListenToMessage(const kestopro::messaging::UnlinkKsDocumentMessage& message)
{
    // Other document kinds fail the cast and are ignored here; a null sketch document is caught by
    // NotifyDocumentClosed.
    if (auto* drawing = dynamic_cast<kestopro::KsDocument*>(message.document))
        NotifyDocumentClosed(drawing->GetSketchDoc());
}

void CodeModelManager::ListenToMessage(const orrin::app::DocStatusMessage& message)
{
    if (!message.IsClosing())
        return;
    auto* document = dynamic_cast<kestopro::BaseDocument*>(message.GetDocument());
    // CloseFile does nothing for a path that is not in m_openFiles, so a script that was never
    // opened in the service needs no test here.
    if (document && document->IsASDocument())
        CloseFile(document->GetPathName());
}

void CodeModelManager::ListenToMessage(const kestopro::messaging::KsDocumentSaveMessage& message)
{
    if (!message.document)
        return;
    // Script documents need only the stage before the write; the later stages are dropped.
    // Drawings go on below, where all three stages matter because m_pendingOldProject lives from
    // the first to one of the other two.
    if (message.document->IsASDocument()) {
        if (message.stage == kestopro::messaging::KsDocumentSaveMessage::kToBeSaved)
            NotifyScriptToBeSaved(message.document->GetPathName(), message.path);
        return;
    }
    auto* drawing = dynamic_cast<kestopro::KsDocument*>(message.document);
    CSketchDoc* doc = drawing ? drawing->GetSketchDoc() : nullptr;
    if (!doc)
        return;
    switch (message.stage) {
    case kestopro::messaging::KsDocumentSaveMessage::kToBeSaved:
        NotifyDocumentToBeSaved(doc, message.path);
        break;
    case kestopro::messaging::KsDocumentSaveMessage::kSaved:
        NotifyDocumentSaved(doc);
        break;
    case kestopro::messaging::KsDocumentSaveMessage::kSaveFailed:
        NotifyDocumentSaveFailed();
        break;
    }
}

CodeModelManager* CodeModelManager::Instance()
{
    if (!Singleton()) {
        // The manager is stored before the service starts and the document is announced, so a
        // nested call of Instance during those steps finds it instead of making a second one.
        Singleton().reset(new CodeModelManager);
        CodeModelManager* manager = Singleton().get();
        if (Factory())
            manager->m_connection = Factory()();
        // Starting must come before the active document is announced: LoadProject records a
        // project as loaded whatever the service answers, and would not send it again on the next
        // activation.
        if (kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"InitVozod", 1) != 0)
            manager->StartVozod();
        // Activation messages tell only of later changes, so the view that is already active is
        // handled here.
        if (kestopro::Application* app = kestopro::Application::Get())
            if (CSketchView* view = app->GetActiveSketchView(); view && view->GetPage())
                manager->UpdateActiveDocument(view->GetPage()->GetSketchDoc());
    }
    return Singleton().get();
}

void CodeModelManager::SetServiceFactory(ServiceFactory factory)
{
    Factory() = factory;
}

std::unique_ptr<CodeModelConnection> CodeModelManager::CreateJavaService()
{
    JNIEnv* env = nullptr;
    JavaVM* vm = SketchUtilities::GetJVM(&env);
    if (!vm || !env)
        return nullptr;
    // When Init fails, the unique_ptr destroys the half-bound service on return and the manager
    // runs without one.
    auto service = std::make_unique<CodeModelJNIDozade>();
    if (!service->Init(vm, env))
        return nullptr;
    return service;
}

void CodeModelManager::StartVozod()
{
    if (!m_connection)
        return;
    // The cap is remembered as well as sent, so that the preference listener can later tell a real
    // change from a message about some other setting.
    m_fileCap = kestoprocore::KSPreferences::GetProfileInt(u"Application", u"Project File Cap", 800);
    // Both caches go below the user's folder, while the second argument is the folder of the
    // application's own configuration.
    const std::u16string user = CodeModelFolder(SketchUtilities::kUserConfig);
    m_connection->Start(user + u"cm-cache", CodeModelFolder(SketchUtilities::kAppConfig), user + u"bundle-cache",
                        m_fileCap);
}

CodeModelManager* CodeModelManager::PeekInstance()
{
    return Singleton().get();
}

void CodeModelManager::Terminate()
{
    CodeModelManager* manager = Singleton().get();
    if (!manager)
        return;
    // The service is stopped and then destroyed while the manager still exists, so PeekInstance
    // still finds the manager during both steps.
    if (manager->m_connection)
        manager->m_connection->Stop();
    manager->m_connection.reset();
    Singleton().reset();
}

void CodeModelManager::SetConnection(std::unique_ptr<CodeModelConnection> connection)
{
    // The assignment destroys the previous service. Nothing else happens here: Start is not called
    // on the new one, and m_classPaths and m_openFiles keep their entries.
    m_connection = std::move(connection);
}

void CodeModelManager::DoLiveBufferOffsetLookup(const std::string& text, int offset, unsigned char triggerChar,
                                                signed char flag)
{
    // With no current file the earlier answer is dropped, so HasCompletionProposals turns false.
    // m_completionAnswers does not move, which tells a caller comparing counts that this look-up
    // was not answered.
    if (m_currentFile.empty()) {
        m_completionResult.clear();
        return;
    }
    if (!m_connection)
        return;
    if (triggerChar == '(')
        m_connection->LookupContextProposals(m_currentFile, text, offset, flag);
    else
        m_connection->LookupCompletionProposals(m_currentFile, text, offset, flag);
}

void CodeModelManager::DoInsertionLookup(const std::string& text, int offset, int number)
{
    // Insertion and auto-import look-ups share m_completionResult with the completions, so the
    // same clearing applies to them.
    if (m_currentFile.empty()) {
        m_completionResult.clear();
        return;
    }
    if (m_connection)
        m_connection->LookupProposalInserted(m_currentFile, text, offset, number);
}

void CodeModelManager::DoAutoImportLookup(const std::string& text, int offset, int number)
{
    if (m_currentFile.empty()) {
        m_completionResult.clear();
        return;
    }
    if (m_connection)
        m_connection->LookupAutoImportProposal(m_currentFile, text, offset, number);
}

void CodeModelManager::DoHelpIdLookup(const std::string& text, int offset, signed char flag)
{
    // Cleared before every help look-up, even without a file or a service, so HasHelpId never
    // reports the answer to an earlier one.
    m_helpIdResult.clear();
    if (!m_currentFile.empty() && m_connection)
        m_connection->LookupHelpId(m_currentFile, text, offset, flag);
}

// Worked out afresh from the document's present path or title, so the name changes once a document
// is saved elsewhere. Code that needs the old name must take it before the write, as
// NotifyDocumentToBeSaved does.
std::u16string CodeModelManager::GetProjectName(CSketchDoc* doc)
{
    if (!doc)
        return {};
    const std::u16string root(doc->GetRootPathName().GetString());
    if (!root.empty())
        return root;
    const std::u16string title(doc->GetTitle().GetString());
    // A never-saved document titled "Untitled-1" gives "Untitled-1/Untitled-1.ksa" below the
    // user's code-model folder.
    return CodeModelFolder(SketchUtilities::kUserConfig) + title + u"/" + title + u".ksa";
}

void CodeModelManager::SetScriptViewResolver(ScriptViewResolver resolver)
{
    Resolver() = std::move(resolver);
}

void CodeModelManager::ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message)
{
    UpdateActiveDocument(message.GetView());
}

void CodeModelManager::UpdateActiveDocument(kestopro::DocumentView* view)
{
    if (!view)
        return;
    CSketchDoc* target = nullptr;
    std::u16string scriptPath;
    bool script = false;
    // The resolver is asked first and fills in target and path itself; only when it declines is
    // the view tried as a stage view. If neither fits, target stays null.
    if (Resolver() && Resolver()(view, target, scriptPath)) {
        script = true;
    } else if (CSketchView* stage = view->GetSketchView()) {
        target = stage->GetPage() ? stage->GetPage()->GetSketchDoc() : nullptr;
    }
    // Called for a null target too, since that is what switches the hints off when a view without
    // a drawing becomes active.
    LoadProject(target);
    // Cleared before the early return, so look-ups made from a view without a target do not run
    // against the previous view's file.
    m_currentFile.clear();
    if (!target)
        return;
    if (!script) {
        // The suffix is added to the whole project name: project "/work/a.ksa" gets the
        // frame-script file "/work/a.ksa.as".
        m_currentFile = GetProjectName(target) + u".as";
        OpenFileInProject(GetProjectName(target), m_currentFile, true);
        m_notify->ClearWarning();
    } else if (scriptPath.empty()) {
        // A script without a path gives the service no file to work on. This has to follow
        // LoadProject, which may just have set the flag to true.
        codeModelEnabled = false;
    } else {
        m_currentFile = scriptPath;
        OpenFileInProject(GetProjectName(target), m_currentFile, false);
    }
}

void CodeModelManager::UpdateActiveDocument(CSketchDoc* doc)
{
    // Unlike the overload for views, a null document changes nothing here: the current file and
    // the flag stay as they were.
    if (!doc)
        return;
    LoadProject(doc);
    m_currentFile = GetProjectName(doc) + u".as";
    OpenFileInProject(GetProjectName(doc), m_currentFile, true);
    m_notify->ClearWarning();
}

void CodeModelManager::LoadProject(CSketchDoc* doc)
{
    if (!doc) {
        codeModelEnabled = false;
        return;
    }
    const int type = doc->GetType();
    const int version = doc->GetASVersion();
    // The flag is set again on each call, even for a loaded project, because it describes the
    // document now in front. The document type affects only the flag; a version below 3 also
    // prevents loading.
    codeModelEnabled = type != kAS2DocumentType && type != kMobileDocumentType && version >= 3;
    if (version < 3 || m_classPaths.count(doc))
        return;
    const std::u16string classPath = m_classPathManager->GetClasspathInfo(doc, true);
    // Recorded before ChangeClassPath can run below, because that function reloads only a document
    // it finds in m_classPaths.
    m_classPaths[doc] = classPath;
    if (m_connection)
        m_connection->LoadProject(GetProjectName(doc), classPath);
    for (LibraryPathInfo* entry = doc->GetPublishProfileLibraryPathInfo(); entry; entry = entry->next)
        if (EndsWithNoCase(std::u16string(entry->swcPath.GetString()), u".xve")) {
            // One ".xve" entry is enough, as ChangeClassPath goes through the whole list itself.
            // It also relinks that list, so the loop must end here.
            ChangeClassPath(doc);
            break;
        }
}

const std::string& CodeModelManager::CopiesFolder()
{
    if (!m_copiesFolder.empty())
        return m_copiesFolder;
    // TMPDIR is used only when it is an absolute path; unset, empty or relative values fall back
    // to "/tmp".
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/kesto-codehint.XXXXXX";
    // mkdtemp makes the folder for this process alone (0700).
    if (::mkdtemp(pattern.data()))
        m_copiesFolder = pattern;
    // Still empty when the folder could not be made, so the next call tries again.
    return m_copiesFolder;
}

void CodeModelManager::DeleteCopies()
{
    // The copies go first because rmdir removes only an empty folder. A path can be listed twice
    // after repeated class path changes; the second unlink then simply fails.
    for (const std::string& copy : m_copies)
        ::unlink(copy.c_str());
    m_copies.clear();
    if (!m_copiesFolder.empty())
        ::rmdir(m_copiesFolder.c_str());
    // Forgetting the name makes the next CopiesFolder call create a new folder.
    m_copiesFolder.clear();
}

// Works in three steps: copy the ".xve" libraries and add the copies to the document's list,
// rebuild the class path with them in it, then take them out again. The order is essential, as the
// document must end up with its own entries only, while the class path is built with the copies
// present.
void CodeModelManager::ChangeClassPath(CSketchDoc* doc)
{
    const bool as3 = doc->GetASVersion() >= 3;
    if (as3) {
        LibraryPathInfo* last = nullptr;
        std::vector<LibraryPathInfo*> added;
        for (LibraryPathInfo* entry = doc->GetPublishProfileLibraryPathInfo(); entry; entry = entry->next) {
            last = entry;
            const std::u16string path(entry->swcPath.GetString());
            if (!EndsWithNoCase(path, u".xve") || CopiesFolder().empty())
                continue;
            const size_t slash = path.find_last_of(u'/');
            std::u16string title = path.substr(slash == std::u16string::npos ? 0 : slash + 1);
            // Cuts off ".xve". The suffix test above guarantees at least four characters, and none
            // of them is a slash, so the title is long enough too.
            title.resize(title.size() - 4);
            // "/libs/ui.xve" becomes "ui.xve.temporary.codehint.swc" in the private folder. A copy
            // from an earlier call has the same name and is unlinked first, since CopyInto refuses
            // an existing file.
            const std::string copy = CopiesFolder() + "/" + mivrel::Utf16ToUtf8(title) + mivrel::Utf16ToUtf8(kCopySuffix);
            ::unlink(copy.c_str());
            if (!CopyInto(mivrel::Utf16ToUtf8(path), copy))
                continue;
            m_copies.push_back(copy);
            // Owned by no smart pointer: the item is linked into the document's list below and
            // freed by the clean-up loop at the end.
            auto* item = new LibraryPathInfo(CString::FromUtf8(copy));
            item->linkType = 1;
            // Gathered first and linked after the walk, so the walk sees only the entries that
            // were there at the start.
            added.push_back(item);
        }
        for (LibraryPathInfo* item : added) {
            if (last) {
                last->next = item;
                item->prev = last;
            } else {
                doc->SetPublishProfileLibraryPathInfo(item);
            }
            last = item;
        }
    }
    // A document whose project is not loaded sends nothing; it gets its class path when
    // LoadProject runs.
    if (const auto found = m_classPaths.find(doc); found != m_classPaths.end())
        ReloadClassPathInfo(doc, found->second, false);
    if (as3) {
        LibraryPathInfo* entry = doc->GetPublishProfileLibraryPathInfo();
        while (entry) {
            // Taken before the entry can be freed below.
            LibraryPathInfo* next = entry->next;
            // Entries are recognised by their suffix, not by the added vector. Only the list
            // entries go here; the copied files stay on disk until DeleteCopies.
            if (EndsWithNoCase(std::u16string(entry->swcPath.GetString()), kCopySuffix)) {
                if (entry->prev)
                    entry->prev->next = next;
                else
                    doc->SetPublishProfileLibraryPathInfo(next);
                if (next)
                    next->prev = entry->prev;
                // Both links are cut before the delete, because DeleteLinkedList would otherwise
                // follow them into the document's remaining entries.
                entry->next = nullptr;
                entry->prev = nullptr;
                LibraryPathInfo::DeleteLinkedList(entry);
            }
            entry = next;
        }
    }
}

void CodeModelManager::UnloadProject(CSketchDoc* doc)
{
    const auto found = m_classPaths.find(doc);
    if (found != m_classPaths.end()) {
        m_classPaths.erase(found);
        // The name comes from the document itself, so it must still be alive and hold its path
        // when this runs.
        const std::u16string project = GetProjectName(doc);
        CloseFile(project + u".as");
        if (m_connection) {
            // A never-saved document has no root path; its project exists only under the user's
            // code-model folder and is deleted rather than unloaded.
            if (doc->GetRootPathName().IsEmpty())
                m_connection->DeleteProject(project);
            else
                m_connection->UnloadProject(project);
        }
    }
    if (m_classPaths.empty())
        codeModelEnabled = false;
}

void CodeModelManager::NotifyDocumentClosed(CSketchDoc* doc)
{
    CodeModelManager* manager = PeekInstance();
    if (!manager || !doc)
        return;
    // Only the copies this process made go (never other files of the
    // temporary folder).
    if (doc->GetASVersion() >= 3)
        manager->DeleteCopies();
    manager->UnloadProject(doc);
}

void CodeModelManager::NotifyDocumentToBeSaved(CSketchDoc* doc, const std::u16string& path)
{
    CodeModelManager* manager = PeekInstance();
    if (!manager || !doc)
        return;
    // The path written is the document's file (a folder document's ".xks"
    // file inside its folder), not its project's root.
    const std::u16string now(doc->GetPathName().GetString());
    // Saving "/a/one.ksa" as "/a/two.ksa" keeps the old project name for NotifyDocumentSaved. A
    // path that differs only in letter case counts as the same file and leaves nothing pending.
    if (!EqualIgnoringCase(now, path))
        manager->m_pendingOldProject = GetProjectName(doc);
}

void CodeModelManager::NotifyScriptToBeSaved(const std::u16string& current, const std::u16string& path)
{
    CodeModelManager* manager = PeekInstance();
    if (!manager || path.empty())
        return;
    // An exact comparison, letter case included. A new script has an empty current path and so
    // goes on to be opened under its new one.
    if (current == path) {
        if (manager->m_connection)
            manager->m_connection->DiskFileChanged(path);
        return;
    }
    // Saved under a new name: the service reads the file there from now on.
    manager->m_notify->ClearWarning();
    manager->OpenFile(path);
    manager->SetCurrentFile(path);
}

void CodeModelManager::NotifyDocumentSaved(CSketchDoc* doc)
{
    CodeModelManager* manager = PeekInstance();
    if (!manager || !doc)
        return;
    // The erase must stand first in the condition: it runs on every save, so that
    // UpdateActiveDocument below loads the project again with a fresh class path. The old project
    // is removed only when the document was loaded and a new path was noted.
    if (manager->m_classPaths.erase(doc) && !manager->m_pendingOldProject.empty()) {
        const std::u16string old = manager->m_pendingOldProject;
        manager->CloseFile(old + u".as");
        if (manager->m_connection)
            manager->m_connection->DeleteProject(old);
        manager->m_classPathManager->DeleteSwcHashCache(old);
    }
    manager->UpdateActiveDocument(doc);
    // Cleared last, so that a later save under the same path does not delete a project by this
    // name again.
    manager->m_pendingOldProject.clear();
}

void CodeModelManager::NotifyDocumentSaveFailed()
{
    if (CodeModelManager* manager = PeekInstance())
        manager->m_pendingOldProject.clear();
}

void CodeModelManager::NotifyProjectChanged(const void* script, const std::u16string& scriptPath, CSketchDoc* target)
{
    CodeModelManager* manager = PeekInstance();
    if (!manager)
        return;
    // The pair and the count are updated before the null test, so a call without a script is
    // recorded too.
    manager->m_projectScript = script;
    manager->m_projectTarget = target;
    ++manager->m_projectChanges;
    if (!script)
        return;
    if (!target)
        manager->CloseFile(scriptPath);
    else
        manager->OpenFileInProject(GetProjectName(target), scriptPath, false);
}

void CodeModelManager::NotifyClassPathChanged(CSketchDoc* doc)
{
    CodeModelManager* manager = PeekInstance();
    if (!manager)
        return;
    ++manager->m_classPathChanges;
    // Goes through ChangeClassPath rather than straight to ReloadClassPathInfo, so that ".xve"
    // libraries are included in the new class path.
    if (doc)
        manager->ChangeClassPath(doc);
}

// The previous string may be a reference to the map entry itself, as when ChangeClassPath calls
// this, so it must not be read after the assignment to m_classPaths below.
void CodeModelManager::ReloadClassPathInfo(CSketchDoc* doc, const std::u16string& previous, bool force)
{
    const std::u16string classPath = m_classPathManager->GetClasspathInfo(doc, false);
    if (force || !EqualIgnoringCase(classPath, previous)) {
        m_classPaths[doc] = classPath;
        if (m_connection)
            m_connection->ProjectChanged(GetProjectName(doc), classPath);
    }
    codeModelEnabled = doc->GetASVersion() >= 3;
}

void CodeModelManager::OpenFile(const std::u16string& path)
{
    if (path.empty() || !m_connection || m_openFiles.count(path))
        return;
    // Recorded only when the service accepts the file, so a failed open is tried again next time.
    if (m_connection->OpenFile(path))
        m_openFiles[path] = path;
}

void CodeModelManager::OpenFileInProject(const std::u16string& project, const std::u16string& file, bool frameScript)
{
    // Files are keyed by path alone: one already open, with or without a project, is not opened a
    // second time.
    if (file.empty() || !m_connection || m_openFiles.count(file))
        return;
    if (m_connection->OpenFileInProject(project, file, frameScript ? 1 : 0))
        m_openFiles[file] = file;
}

void CodeModelManager::CloseFile(const std::u16string& path)
{
    const auto found = m_openFiles.find(path);
    if (path.empty() || found == m_openFiles.end())
        return;
    // The record goes before the service is told and whatever it answers, so the file can be
    // opened again later.
    m_openFiles.erase(found);
    if (m_connection)
        m_connection->CloseFile(path);
}

void CodeModelManager::RegisterForCodeModelWarningMessage(
    orrin::messaging::Listener<const CodeModelWarningMessage&>& listener)
{
    // Without a manager nothing is registered or remembered, so a listener has to register after
    // Instance has made one.
    if (CodeModelManager* manager = PeekInstance())
        listener.ListenTo(manager->m_warnings);
}

void CodeModelManager::UnregisterForCodeModelWarningMessage(
    orrin::messaging::Listener<const CodeModelWarningMessage&>& listener)
{
    if (CodeModelManager* manager = PeekInstance())
        listener.StopListeningTo(manager->m_warnings);
}

} // namespace kestoauth
