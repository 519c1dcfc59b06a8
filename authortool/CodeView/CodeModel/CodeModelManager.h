// The application's one code-model manager: between the script editors and
// the code-model service. It forwards the look-ups of the code hints and
// of the help look-up to the service for the current file and keeps their
// answers (stored by the notify manager while the look-up runs), and hands
// the service's warnings to the editor containers as messages.
// Made on first use, ended by Terminate at application end.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CodeView/CodeModel/CodeModelClasspathManager.h"
#include "CodeView/CodeModel/CodeModelConnection.h"
#include "CodeView/CodeModel/CodeModelNotifyManager.h"
#include "CodeView/CodeModel/CodeModelWarningMessage.h"
#include "orrin/Messaging.h"

class CSketchDoc;

namespace orrin::app {
class DocStatusMessage;
}

namespace kestopro {
class DocumentView;
class DocumentViewActivationChangedMessage;
namespace messaging {
struct UnlinkKsDocumentMessage;
struct KsDocumentSaveMessage;
struct GlobalPathPrefrencesChangedMessage;
struct EditorPrefrencesChangedMessage;
}
}

namespace kestoauth {

class CodeModelManager : private orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&>,
                         private orrin::messaging::Listener<const kestopro::messaging::UnlinkKsDocumentMessage&>,
                         private orrin::messaging::Listener<const kestopro::messaging::KsDocumentSaveMessage&>,
                         private orrin::messaging::Listener<const kestopro::messaging::GlobalPathPrefrencesChangedMessage&>,
                         private orrin::messaging::Listener<const kestopro::messaging::EditorPrefrencesChangedMessage&>,
                         private orrin::messaging::Listener<const orrin::app::DocStatusMessage&> {
public:
    static CodeModelManager* Instance();
    // The manager when it exists, else null.
    static CodeModelManager* PeekInstance();
    // Stops the service and ends the manager.
    static void Terminate();
    virtual ~CodeModelManager();
    CodeModelManager(const CodeModelManager&) = delete;
    CodeModelManager& operator=(const CodeModelManager&) = delete;

    // Whether code hints may use the service for the current document.
    bool codeModelEnabled = true;

    // What makes the service when the manager is made (the application
    // installs the Java one at start-up); null makes none.
    using ServiceFactory = std::unique_ptr<CodeModelConnection> (*)();
    static void SetServiceFactory(ServiceFactory factory);
    // The Java service in the process's virtual machine, or null when the
    // machine or the service class is not there.
    static std::unique_ptr<CodeModelConnection> CreateJavaService();

    // The service; null when there is none (every look-up then answers
    // nothing). Replacing it ends the old one.
    void SetConnection(std::unique_ptr<CodeModelConnection> connection);
    CodeModelConnection* GetConnection() const { return m_connection.get(); }
    // The file the look-ups are made for (empty: none).
    void SetCurrentFile(const std::u16string& file) { m_currentFile = file; }
    const std::u16string& GetCurrentFile() const { return m_currentFile; }

    // Look-ups: the text is the whole editor buffer in UTF-8, the offset
    // the caret counted in characters; flag and number go to the service
    // unchanged. "(" asks for context information, any other trigger for
    // completions.
    void DoLiveBufferOffsetLookup(const std::string& text, int offset, unsigned char triggerChar, signed char flag);
    void DoInsertionLookup(const std::string& text, int offset, int number);
    void DoAutoImportLookup(const std::string& text, int offset, int number);
    void DoHelpIdLookup(const std::string& text, int offset, signed char flag);

    bool HasCompletionProposals() const { return !m_completionResult.empty(); }
    void GetCompletionProposals(std::string& out) const { out = m_completionResult; }
    bool HasHelpId() const { return !m_helpIdResult.empty(); }
    void GetHelpId(std::string& out) const { out = m_helpIdResult; }
    // The last completion answer was a warning of the service.
    bool HasIssuedWarning() const { return !m_completionResult.empty() && m_completionResult[0] == '*'; }
    // How many completion answers (proposals or warnings) the service has
    // given: a look-up after which it is unchanged was not answered, and the
    // result still is the one of an earlier look-up.
    unsigned long CompletionAnswerCount() const { return m_completionAnswers; }

    CodeModelNotifyManager& GetNotifyManager() { return *m_notify; }

    // The project of a drawing document: its root path name, or for one
    // never saved "<user code-model folder><title>/<title>.ksa".
    static std::u16string GetProjectName(CSketchDoc* doc);
    // The drawing document's project is loaded (once) with its class path
    // and its frame-script file ("<project>.as") becomes the current file.
    void UpdateActiveDocument(CSketchDoc* doc);
    // A view became active: a stage view's drawing, or the target drawing
    // and the file of a script view (through the resolver), else nothing.
    void UpdateActiveDocument(kestopro::DocumentView* view);
    // What a script view targets: its target drawing (null: none) and its
    // file's path; false for a view that is no script view.
    using ScriptViewResolver = std::function<bool(kestopro::DocumentView*, CSketchDoc*& target, std::u16string& path)>;
    static void SetScriptViewResolver(ScriptViewResolver resolver);
    // A drawing document closes: its project is unloaded (saved) or
    // deleted (never saved).
    static void NotifyDocumentClosed(CSketchDoc* doc);
    // Around a write of a drawing document: under another path the old
    // project and its SWC hash folder go; the project is loaded again.
    static void NotifyDocumentToBeSaved(CSketchDoc* doc, const std::u16string& path);
    // A script file is about to be written to `path`; `current` is where it
    // is now (empty for a new one).
    static void NotifyScriptToBeSaved(const std::u16string& current, const std::u16string& path);
    static void NotifyDocumentSaved(CSketchDoc* doc);
    static void NotifyDocumentSaveFailed();
    bool IsProjectLoaded(CSketchDoc* doc) const { return m_classPaths.count(doc) != 0; }
    CodeModelClasspathManager& GetClasspathManager() { return *m_classPathManager; }
    // The files opened in the service.
    void OpenFile(const std::u16string& path);
    void OpenFileInProject(const std::u16string& project, const std::u16string& file, bool frameScript);
    void CloseFile(const std::u16string& path);
    bool IsFileOpen(const std::u16string& path) const { return m_openFiles.count(path) != 0; }
    // The SWC copies of ".xve" libraries this process made.
    const std::vector<std::string>& GetLibraryCopies() const { return m_copies; }

    // A script file's target drawing changed (null: none): the file is
    // opened in the target's project, or closed. The last pair is kept.
    // Nothing while no manager exists (the file is opened when its view is
    // activated).
    static void NotifyProjectChanged(const void* script, const std::u16string& scriptPath, CSketchDoc* target);
    const void* GetLastProjectScript() const { return m_projectScript; }
    CSketchDoc* GetLastProjectTarget() const { return m_projectTarget; }
    int GetProjectChangeCount() const { return m_projectChanges; }
    // The document's class path may have changed: sent again when its
    // string changed (letter case ignored). Nothing while no manager exists
    // (a project is loaded with its class path of the time).
    static void NotifyClassPathChanged(CSketchDoc* doc);
    int GetClassPathChangeCount() const { return m_classPathChanges; }

    static void RegisterForCodeModelWarningMessage(orrin::messaging::Listener<const CodeModelWarningMessage&>& listener);
    static void UnregisterForCodeModelWarningMessage(orrin::messaging::Listener<const CodeModelWarningMessage&>& listener);
    orrin::messaging::Broadcaster<const CodeModelWarningMessage&>& GetWarningBroadcaster() { return m_warnings; }

private:
    friend class CodeModelNotifyManager;
    CodeModelManager();
    // Starts the service with the code-model folders of the configuration
    // and the project file cap.
    void StartVozod();
    void LoadProject(CSketchDoc* doc);
    void UnloadProject(CSketchDoc* doc);
    void ReloadClassPathInfo(CSketchDoc* doc, const std::u16string& previous, bool force);
    // The class path of a drawing with ".xve" libraries: each copied as an
    // SWC into this process's private folder and listed while the class
    // path is built again.
    void ChangeClassPath(CSketchDoc* doc);
    // This process's private folder of the copies (0700, made once), or
    // empty when it cannot be made.
    const std::string& CopiesFolder();
    // Deletes the copies this process made.
    void DeleteCopies();
    std::string m_copiesFolder;
    std::vector<std::string> m_copies;
    void ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message) override;
    void ListenToMessage(const kestopro::messaging::UnlinkKsDocumentMessage& message) override;
    void ListenToMessage(const kestopro::messaging::KsDocumentSaveMessage& message) override;
    // A script document that closes is closed in the service (script
    // documents send no unlink message).
    void ListenToMessage(const orrin::app::DocStatusMessage& message) override;
    // The global class paths: every project whose class path changed is
    // sent again. The project file cap: sent, and every project again.
    void ListenToMessage(const kestopro::messaging::GlobalPathPrefrencesChangedMessage& message) override;
    void ListenToMessage(const kestopro::messaging::EditorPrefrencesChangedMessage& message) override;
    int m_fileCap = 800;
    std::map<CSketchDoc*, std::u16string> m_classPaths;
    std::map<std::u16string, std::u16string> m_openFiles;
    std::u16string m_pendingOldProject;

    std::string m_completionResult;
    std::string m_helpIdResult;
    unsigned long m_completionAnswers = 0;
    std::u16string m_currentFile;
    std::unique_ptr<CodeModelClasspathManager> m_classPathManager;
    std::unique_ptr<CodeModelNotifyManager> m_notify;
    std::unique_ptr<CodeModelConnection> m_connection;
    orrin::messaging::Broadcaster<const CodeModelWarningMessage&> m_warnings;
    const void* m_projectScript = nullptr;
    CSketchDoc* m_projectTarget = nullptr;
    int m_projectChanges = 0;
    int m_classPathChanges = 0;
};

} // namespace kestoauth
