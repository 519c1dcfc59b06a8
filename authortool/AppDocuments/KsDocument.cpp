/*
 * Wraps a CSketchDoc as a document of the application: opening, saving and closing go to the
 * drawing, whose title and change messages come back here and are passed on. Save As is marked by
 * a flag that Write reads, and a save that succeeds removes the recovery copies. Auto-recovery
 * picks a target name, lists it with the application, writes the copy in place or through detached
 * work, and then takes the outcome in. The application's list of copies is shared state: a copy is
 * deleted while it is still listed and unlisted afterwards.
 */
#include "AppDocuments/KsDocument.h"

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/SketchDocMessages.h"
#include "Utility/DetachedWork.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/LiveStageTextMovie.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/MasterHandlers.h"
#include "XKSBinding/KestoXKS.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "revozodod/UTF.h"
#include "Application/Application.h"
#include "AppMessages/Messages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace kestopro {

using kestoprocore::KSPreferences;
using revozodod::filesupport::File;
using revozodod::utility::UTF16to8;
using revozodod::utility::UTF8to16;
namespace fs = std::filesystem;

namespace {

// Paths are UTF-16 in the application and UTF-8 in the file system calls; this and U16 are the two
// directions of that conversion.
fs::path FsPath(const std::u16string& path)
{
    return fs::path(UTF16to8(path));
}

std::u16string U16(const fs::path& path)
{
    return UTF8to16(path.string());
}

// lstat: a link counts as itself, never as what it points at.
bool Exists(const fs::path& path)
{
    struct stat info{};
    return ::lstat(path.c_str(), &info) == 0;
}

// A link to a folder answers false here. DeleteXKSFile relies on that before it removes a whole
// folder.
bool IsRealFolder(const fs::path& path)
{
    struct stat info{};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The comparison ignores case, so "Doc.XKS" counts as a document folder's file just as "Doc.xks"
// does.
bool HasXksExtension(const std::u16string& path)
{
    return CString(U16(FsPath(path).extension())).CompareNoCase(u".xks") == 0;
}

std::u16string Localized(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text.Str();
}

std::u16string RecoveryPrefix()
{
    return Localized("$$$/IDS_AUTORECOVER_FILENAME_PREFIX=RECOVER_");
}

// A title as a file name: no folder dividers, no control characters, and
// never "." or "..".
std::u16string FileNameOf(const std::u16string& title)
{
    std::u16string name;
    // Each forbidden character becomes one underscore, so the length stays the same: "a/b" gives
    // "a_b".
    for (char16_t c : title)
        name += (c == u'/' || c == u'\\' || c < 0x20) ? u'_' : c;
    // An empty title gives "_" and ".." gives "_..", so the result is an ordinary name in its
    // folder and not a step out of it.
    if (name.empty() || name == u"." || name == u"..")
        name = u"_" + name;
    return name;
}

std::u16string ConfigurationFolder()
{
    return SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig).Str();
}

} // namespace

KsDocument::ScriptScopeRelease& KsDocument::ScopeRelease()
{
    // One function shared by all drawing documents, made on first use. It is empty until
    // SetScriptScopeRelease gives one, which is why the destructor tests it before the call.
    static ScriptScopeRelease release;
    return release;
}

void KsDocument::SetScriptScopeRelease(ScriptScopeRelease release)
{
    ScopeRelease() = std::move(release);
}

KsDocument::KsDocument(int kind, std::u16string untitledTitle)
    : BaseDocument(std::nullopt, std::move(untitledTitle)), m_doc(std::make_unique<CSketchDoc>(kind))
{
    // The document owns its live stage manager.
    // It answers the stage movie's data requests.
    InstallStageRequests(GiveLiveStage(*m_doc), *m_doc);
    // From here on the drawing's messages arrive in the two ListenToMessage overloads; the
    // destructor ends both subscriptions while the drawing still exists.
    TitleListener::ListenTo(m_doc->GetTitleChangedBroadcaster());
    ChangeListener::ListenTo(m_doc->GetModifiedBroadcaster());
}

KsDocument::~KsDocument()
{
    // Sent first, while the drawing is still alive, so that receivers can let go of a document
    // that is whole.
    messaging::GetUnlinkKsDocumentMessageBroadcaster().BroadcastMessage(messaging::UnlinkKsDocumentMessage{this});
    // Has to come before the drawing is reset: taking in the stopped copy can ask the drawing for
    // its path.
    StopAutoRecoverCopy();
    if (Application* app = Application::Get())
        app->StopAutoRecover(this);
    if (m_doc) {
        TitleListener::StopListeningTo(m_doc->GetTitleChangedBroadcaster());
        ChangeListener::StopListeningTo(m_doc->GetModifiedBroadcaster());
    }
    // The document's script scope goes before the document.
    if (const ScriptScopeRelease& release = ScopeRelease())
        release(m_doc.get());
    m_doc.reset();
}

// Makes the drawing an empty document and registers it for auto-recovery. When the drawing
// refuses, false is returned and nothing is registered. An empty title leaves the one the drawing
// has.
bool KsDocument::InitNewDocument(const std::u16string& title)
{
    if (!m_doc->OnNewDocument())
        return false;
    if (!title.empty())
        m_doc->SetTitle(CString(title));
    if (Application* app = Application::Get())
        app->StartAutoRecover(this);
    return true;
}

void KsDocument::ListenToMessage(const ::DocumentTitleChangedMessage& message)
{
    BroadcastTitleChanged(message.modified);
}

void KsDocument::ListenToMessage(const ::DocumentModifiedMessage&)
{
    // The recovery copy follows the work: a crash loses the last moments
    // only, however long the interval.
    if (Application* app = Application::Get())
        app->AutoRecoverSoon(this);
}

// Opens the file into the drawing. Failure leaves as a thrown int, which a handler for
// std::exception does not catch. The file is taken as the document's own after the drawing has
// opened it, and an invisible document is not registered for auto-recovery.
void KsDocument::Read(const File& file)
{
    if (!m_doc->OnOpenDocument(file.FullPath().c_str()))
        throw 0;
    SetFile(file);
    if (!m_doc->IsInvisibleDoc()) {
        if (Application* app = Application::Get())
            app->StartAutoRecover(this);
    }
}

void KsDocument::ReadFromTemplate(const File& file)
{
    // The flag is static and outlives this call, so it is cleared on both ways out, the failed
    // read included; otherwise later documents would be opened as templates too.
    CKestoXKSHandler::SetOpeningTemplateFile(true);
    try {
        Read(file);
    } catch (...) {
        CKestoXKSHandler::SetOpeningTemplateFile(false);
        throw;
    }
    CKestoXKSHandler::SetOpeningTemplateFile(false);
    // Read has just made the template the document's own file. Dropping it here and in the drawing
    // makes the document untitled, so its next Save asks for a name and does not write over the
    // template.
    SetFile(std::nullopt);
    m_doc->SetTitle(CSketchDoc::GetNextDefaultTitle());
    m_doc->SetPathName(nullptr);
    m_doc->SetTemplateFilename(CString(file.FullPath()));
    m_doc->SetWriteEverythingOnNextSave(true);
}

// The drawing holds the title that counts; the base's title serves when there is no drawing.
std::u16string KsDocument::GetTitle() const
{
    return m_doc ? std::u16string(m_doc->GetTitle().Str()) : BaseDocument::GetTitle();
}

bool KsDocument::DoIsDirty() const
{
    return m_doc && m_doc->IsModified();
}

// Sets the drawing's flag on a real change alone, so setting the same state twice sends no second
// title message.
void KsDocument::SetDirty(bool dirty)
{
    // The drawing document tells the title listeners (through this object).
    if (m_doc && m_doc->IsModified() != dirty)
        m_doc->SetModifiedFlag(dirty);
}

// The flag makes Write take its Save As branch when the base class comes to write the chosen file.
bool KsDocument::SaveAs()
{
    m_inKsSaveAs = true;
    const bool saved = BaseDocument::SaveAs();
    m_inKsSaveAs = false;
    return saved;
}

bool KsDocument::SaveAsFile(const File& file)
{
    // The earlier value is put back, not false, so a call made while SaveAs is running leaves the
    // outer Save As marked.
    const bool was = m_inKsSaveAs;
    m_inKsSaveAs = true;
    // Save writes to the document's current file, so the new one is set first. If the write fails,
    // Write gives the document its former file back.
    SetFile(file);
    const bool saved = Save();
    m_inKsSaveAs = was;
    return saved;
}

// Writes the drawing as the file, by DoFileSaveAs during a Save As and by OnSaveDocument
// otherwise. Past the two early returns the outcome is broadcast whether it is good or bad. The
// recovery copies, recent files and menus are touched after a success alone.
bool KsDocument::Write(const File& file)
{
    if (!m_doc)
        return false;
    const std::u16string path = file.FullPath();
    if (path.empty())
        return false;
    Application* app = Application::Get();
    bool saved = false;
    if (m_inKsSaveAs) {
        // Two open documents must not share one file. The target is refused when a document other
        // than this one has it open, and that counts as a failed save.
        if (app && app->IsDocumentAlreadyOpen(path, this)) {
            CStringZ text;
            text.ReplaceInString("$$$/IDS_WARNING_DOCALREADYOPEN=@0 is already open in another window.^n",
                                 CString(U16(FsPath(path).filename())));
            SketchUtilities::DisplayMessageBox(text.Str().c_str(), alertstyle::kOk, false);
        } else {
            saved = m_doc->DoFileSaveAs(path.c_str(), 130, true) != nullptr;
        }
        // The new file may be set on this object already, while the drawing still knows where it
        // was saved last. Its path decides what the document goes back to; an empty path makes it
        // untitled again.
        if (!saved) {
            const CString own = m_doc->GetPathName();
            if (own.IsEmpty())
                SetFile(std::nullopt);
            else
                SetFile(File(own.Str()));
        }
    } else {
        saved = m_doc->OnSaveDocument(path.c_str());
    }
    messaging::GetKsDocumentSaveMessageBroadcaster().BroadcastMessage(messaging::KsDocumentSaveMessage{
        this, path, saved ? messaging::KsDocumentSaveMessage::kSaved : messaging::KsDocumentSaveMessage::kSaveFailed});
    // The copy goes once the document's own file holds the work; a save
    // that failed keeps it (nothing else holds the changes).
    if (saved) {
        DeleteAutoRecoverFile();
        // A document opened from a recovery copy may be saved onto that very copy. The paths are
        // then equal, and the copy is unlisted but not deleted, since it is now the user's file.
        if (!m_recoveredCopy.empty())
            LetGoOfRecoveredCopy(FsPath(m_recoveredCopy) != FsPath(path));
    }
    if (saved && app) {
        app->AddRecentFile(path);
        app->StartAutoRecover(this);
        // The Window menu shows the new title, the recent files the path.
        app->UpdateMenusForActiveDoc();
    }
    return saved;
}

std::optional<File> KsDocument::GetSaveFileNameFromDialog()
{
    using nubraui::dialogs::FileDialogRequest;
    FileDialogRequest request;
    request.title = Localized("$$$/IDS_SAVEAS=Save As");
    request.filters = {
        {Localized("$$$/FileDialogFilter/KestoDocument=Kesto Document (*.ksa)"), u"ksa"},
        {Localized("$$$/FileDialogFilter/UncompressedKestoDocument=Kesto Uncompressed Document (*.xks)"), u"xks"},
    };
    request.suggestedName = GetTitle();
    const std::u16string path = GetPathName();
    std::error_code error;
    // A document whose file exists starts the dialog at its own place and type; an untitled one,
    // or one whose file is gone, starts from the settings of the last Save As.
    if (!path.empty() && Exists(FsPath(path))) {
        // A document folder lives in a folder of its own: start beside it.
        const bool uncompressed = m_doc->IsUncompressed();
        fs::path folder = FsPath(path).parent_path();
        // For /a/b/Doc/Doc.xks the dialog starts in /a/b. The root is its own parent, so the
        // comparison keeps the step from being taken there.
        if (uncompressed && folder.has_parent_path() && folder.parent_path() != folder)
            folder = folder.parent_path();
        request.initialFolder = U16(folder);
        request.filterIndex = uncompressed ? 1 : 0;
    } else {
        std::u16string last = KSPreferences::GetProfileString(u"Settings", u"lastFileOpenDirectory", u"").Str();
        // A remembered folder that is gone is replaced by Documents in the home folder; if that is
        // missing too, the initial folder stays empty.
        if (last.empty() || !fs::is_directory(FsPath(last), error)) {
            last.clear();
            if (const char* home = std::getenv("HOME")) {
                const fs::path documents = fs::path(home) / "Documents";
                if (fs::is_directory(documents, error))
                    last = U16(documents);
            }
        }
        request.initialFolder = last;
        const int index = KSPreferences::GetProfileInt(u"Settings", u"lastFileTypeIndex", 0);
        // The stored index is held to the two filters above: -3 becomes 0 and 5 becomes 1.
        request.filterIndex = index < 0 ? 0 : (index > 1 ? 1 : index);
    }

    // A choice refused and then made again unchanged is refused once more
    // and ends the Save As: a dialog that keeps giving the same answer does
    // not hold the application in this loop.
    std::optional<fs::path> refused;
    // Answers whether the dialog may be shown again. Just the last refused path is kept: choosing
    // A, A ends the Save As, while A, B, A goes on asking.
    auto refuse = [&](const fs::path& chosen, const fs::path& folder) {
        if (refused == chosen)
            return false;
        refused = chosen;
        request.initialFolder = U16(folder);
        return true;
    };
    for (;;) {
        const nubraui::dialogs::FileDialogResult result = nubraui::dialogs::OS_FileSaveAsDialog(request);
        if (!result.chosen)
            return std::nullopt;
        const fs::path chosen = FsPath(result.paths[0]);
        // The dialog asks about a file it was given, before it adds the
        // type's extension: a file of the name it made is asked about here.
        if (!SketchUtilities::MayReplaceChosenFile(U16(chosen), result.extensionAdded, request.title)) {
            if (!refuse(chosen, chosen.parent_path()))
                return std::nullopt;
            continue;
        }
        fs::path target = chosen;
        fs::path remembered = chosen.parent_path();
        // Filter 0 is the single .ksa file, whose path is used as chosen. The other filter is the
        // uncompressed form, which gets a folder of its own.
        if (result.filterIndex == 0) {
            m_doc->SetOpenedAsXKSFolder(false);
        } else {
            m_doc->SetOpenedAsXKSFolder(true);
            const fs::path name = chosen.filename();
            const fs::path stem = chosen.stem();
            const fs::path folder = chosen.parent_path();
            // The choice is already a document's file, or lies in a folder named like it, so no
            // further folder is made. For /a/b/Doc/Doc.xks the target stays as it is and /a/b is
            // remembered.
            if (Exists(chosen) || folder.filename() == stem) {
                remembered = folder.has_parent_path() && folder.parent_path() != folder ? folder.parent_path() : folder;
            } else {
                // Choosing /a/b/Doc.xks leads to /a/b/Doc/Doc.xks, with /a/b remembered. If that
                // inner file exists, the user is asked about replacing it; if just /a/b/Doc
                // exists, whether file or folder, the name is refused.
                const fs::path own = folder / stem;
                const std::u16string title = Localized("$$$/IDS_SAVEAS=Save As");
                if (Exists(own / name)) {
                    CStringZ text;
                    text.ReplaceInString("$$$/IDS_WARN_OVERWRITEXKSPROMPT=An uncompressed Kesto XKS document already "
                                         "exists in folder '@0'.^nDo you want to replace it ?",
                                         CString(U16(own)));
                    const int answer = SketchUtilities::DisplayMessageBoxWithTitle(
                        text.Str().c_str(), title.c_str(), alertstyle::kYesNo | alertstyle::kIconWarning, false);
                    if (answer != alertstyle::kAnswerYes) {
                        if (!refuse(chosen, folder))
                            return std::nullopt;
                        continue;
                    }
                } else if (Exists(own)) {
                    CStringZ text;
                    text.ReplaceInString("$$$/IDS_ERROR_FILEALREADYEXISTS=A file already exists with the same name "
                                         "'@0'.^nPlease try saving with a different filename.",
                                         CString(U16(own)));
                    SketchUtilities::DisplayMessageBoxWithTitle(text.Str().c_str(), title.c_str(), alertstyle::kOk,
                                                                false);
                    if (!refuse(chosen, folder))
                        return std::nullopt;
                    continue;
                }
                target = own / name;
            }
        }
        // Reached by an accepted choice alone, so a cancelled or refused dialog leaves the
        // remembered folder and type as they were.
        KSPreferences::WriteProfileString(u"Settings", u"lastFileOpenDirectory", U16(remembered).c_str());
        KSPreferences::WriteProfileInt(u"Settings", u"lastFileTypeIndex", result.filterIndex);
        return File(U16(target));
    }
}

// Closes the drawing and then settles the recovery copies. After an ordinary close they are
// deleted, because the user has already decided about the changes; at the end of a session they
// stay.
void KsDocument::OnCloseDocument()
{
    BaseDocument::OnCloseDocument();
    if (!m_doc)
        return;
    m_doc->OnCloseDocument(true);
    Application* app = Application::Get();
    // At the end of a session nobody was asked to save: the copy stays, and
    // one under way is given its time to end.
    if (!app || !app->IsEndingSession()) {
        DeleteAutoRecoverFile();
        if (!m_recoveredCopy.empty())
            LetGoOfRecoveredCopy(true);
    } else if (m_autoRecoverCopy) {
        // Waits up to 30 seconds. AutoRecoverUnderWay then takes in a copy that has ended; one
        // still running is left for the destructor to stop.
        m_autoRecoverCopy->Wait(std::chrono::seconds(30));
        AutoRecoverUnderWay();
    }
    if (app)
        app->StopAutoRecover(this);
}

// ---------------------------------------------------------------------------
// Auto-recovery

std::u16string KsDocument::UntitledRecoveryName(const std::u16string& title, std::tm when)
{
    // tm_year counts from 1900 and tm_mon from 0, and the numbers are joined without padding:
    // tm_year 124, tm_mon 2, day 5 at 14:07:09 gives "2024351479".
    const std::string stamp = std::to_string(when.tm_year + 1900) + std::to_string(when.tm_mon + 1) +
                              std::to_string(when.tm_mday) + std::to_string(when.tm_hour) +
                              std::to_string(when.tm_min) + std::to_string(when.tm_sec);
    return RecoveryPrefix() + FileNameOf(title) + u"_" + UTF8to16(stamp);
}

// Gives two paths: recoveryName is the file the copy is written to, and name is a path whose
// parent folder must take the copy. They differ for document folders alone. False means there is
// no drawing, or an untitled document without a configuration folder.
bool KsDocument::MakeAutoRecoverFilename(std::u16string& name, std::u16string& recoveryName) const
{
    name.clear();
    recoveryName.clear();
    if (!m_doc)
        return false;
    const std::u16string prefix = RecoveryPrefix();
    const std::u16string path = m_doc->GetPathName().Str();
    if (path.empty()) {
        name = ConfigurationRecoveryName();
        recoveryName = name;
    } else if (!HasXksExtension(path)) {
        // The copy lies beside the document: /a/b/Doc.ksa gives /a/b/RECOVER_Doc.ksa for both
        // names.
        const fs::path file = FsPath(path);
        name = U16(file.parent_path() / (UTF16to8(prefix) + file.filename().string()));
        recoveryName = name;
    } else {
        // A document folder: /a/b/Doc/Doc.xks gives /a/b/RECOVER_Doc/RECOVER_Doc.xks.
        const fs::path file = FsPath(path);
        const fs::path above = file.parent_path().parent_path();
        const std::string p = UTF16to8(prefix);
        recoveryName = U16(above / (p + file.stem().string()) / (p + file.filename().string()));
        // For the same document this is /a/b/RECOVER_Doc.xks. Its parent /a/b exists before the
        // first copy, whereas the folder RECOVER_Doc may not.
        name = U16(above / (p + file.filename().string()));
    }
    return !name.empty();
}

// The setting counts as on when it was never stored. A document without changes needs no copy, as
// its file holds the work.
bool KsDocument::AutoRecoverDue() const
{
    return KSPreferences::GetProfileInt(u"Application", u"EnableAutoRecoverDocument", 1) && m_doc &&
           m_doc->IsXKS() && m_doc->IsModified();
}

// The name carries the current second, so calls at different times give different names;
// TakeInAutoRecover removes the copy before. Folder and name are joined directly, so the folder
// has to end with its divider.
std::u16string KsDocument::ConfigurationRecoveryName() const
{
    const std::u16string folder = ConfigurationFolder();
    if (folder.empty())
        return {};
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    return folder + UntitledRecoveryName(GetTitle(), local) + u".ksa";
}

// Chooses where the next copy goes and answers whether it may be written there.
bool KsDocument::AutoRecoverTarget(std::u16string& recoveryName) const
{
    std::u16string name;
    if (!MakeAutoRecoverFilename(name, recoveryName) || recoveryName.empty())
        return false;
    // A document whose folder takes no copy (a read-only folder, or one
    // where a copy failed) keeps it in the configuration folder, as an
    // untitled document does.
    if (!m_doc->GetPathName().IsEmpty() &&
        (m_autoRecoverElsewhere || ::access(FsPath(name).parent_path().c_str(), W_OK) != 0)) {
        recoveryName = ConfigurationRecoveryName();
        name = recoveryName;
        if (recoveryName.empty())
            return false;
    }
    Application* app = Application::Get();
    // A copy the user has opened as a document is left alone, as writing would replace the file
    // under that document.
    if (app && app->GetBaseDocumentIfOpen(File(recoveryName)))
        return false;
    // The copy never goes over the document's own file.
    const std::u16string own = m_doc->GetPathName().Str();
    return own.empty() || (FsPath(recoveryName) != FsPath(own) && FsPath(name) != FsPath(own));
}

// Called before the writing starts, so a copy is on the saved list even if the program ends
// halfway through. The list is stored again just when the name was added to it.
void KsDocument::ListAutoRecoverTarget(const std::u16string& recoveryName)
{
    if (Application* app = Application::Get(); app && app->AddActiveAutoRecoverFilename(recoveryName))
        app->SaveActiveAutoRecoverFilenames();
}

// Records how a copy ended, for both the in-place and the detached way. A written copy becomes the
// current one and its predecessor goes; a failed one may move later copies to the configuration
// folder. A copy that was stopped on purpose says nothing about the folder and does not cause that
// move.
void KsDocument::TakeInAutoRecover(const std::u16string& recoveryName, bool written, bool stopped)
{
    Application* app = Application::Get();
    if (written) {
        const std::u16string previous = std::exchange(m_autoRecoverFileName, recoveryName);
        if (app && !previous.empty() && FsPath(previous) != FsPath(recoveryName) &&
            app->IsActiveAutoRecoverFilename(previous) && !app->GetBaseDocumentIfOpen(File(previous))) {
            // (Gone already when the copy of the process wrote the new one.)
            DeleteXKSFile(previous);
            app->RemoveActiveAutoRecoverFilename(previous);
        }
    } else {
        // A copy beside the document that failed goes elsewhere next time.
        std::u16string name, beside;
        if (!stopped && !m_autoRecoverElsewhere && MakeAutoRecoverFilename(name, beside) &&
            FsPath(beside) == FsPath(recoveryName) && !m_doc->GetPathName().IsEmpty())
            m_autoRecoverElsewhere = true;
        // An older copy of the same name may have survived the failed write. It then stays current
        // and listed; the name is dropped when no file is there.
        if (!Exists(FsPath(recoveryName))) {
            if (FsPath(m_autoRecoverFileName) == FsPath(recoveryName))
                m_autoRecoverFileName.clear();
            if (app)
                app->RemoveActiveAutoRecoverFilename(recoveryName);
        }
    }
    if (app)
        app->SaveActiveAutoRecoverFilenames();
}

// Writes the copy before returning. A detached copy gets up to 60 seconds to end and is then
// stopped and taken in, so two writers do not work for this document at once.
bool KsDocument::DoAutoRecover()
{
    if (!AutoRecoverDue())
        return false;
    if (m_autoRecoverCopy) {
        m_autoRecoverCopy->Wait(std::chrono::seconds(60));
        StopAutoRecoverCopy();
    }
    std::u16string recoveryName;
    if (!AutoRecoverTarget(recoveryName))
        return false;
    ListAutoRecoverTarget(recoveryName);
    const bool written = m_doc->DoAutoRecover(recoveryName.c_str());
    TakeInAutoRecover(recoveryName, written);
    return written;
}

// Starts a detached copy and returns while it runs. TakeInAutoRecover follows later, from
// AutoRecoverUnderWay or StopAutoRecoverCopy, so the target name is kept in a member until then.
bool KsDocument::BeginAutoRecover()
{
    if (m_autoRecoverCopy)
        return true;
    if (!AutoRecoverDue())
        return false;
    // Set after a detached copy got stuck. The exchange clears it, so one copy is written in place
    // and the following one is tried detached again.
    if (std::exchange(m_autoRecoverInPlace, false))
        return DoAutoRecover();
    std::u16string recoveryName;
    if (!AutoRecoverTarget(recoveryName))
        return false;
    ListAutoRecoverTarget(recoveryName);
    // The copy before, of another name, goes as soon as the new one is in
    // place (the copy of the process removes it).
    std::function<void()> replaced;
    Application* app = Application::Get();
    const std::u16string previous = m_autoRecoverFileName;
    // The same conditions as in TakeInAutoRecover: another name, still listed and not open as a
    // document. The lambda holds the path by value because it runs after this function has
    // returned.
    if (app && !previous.empty() && FsPath(previous) != FsPath(recoveryName) &&
        app->IsActiveAutoRecoverFilename(previous) && !app->GetBaseDocumentIfOpen(File(previous)))
        replaced = [previous] { DeleteXKSFile(previous); };
    m_autoRecoverCopy = m_doc->StartAutoRecoverCopy(recoveryName.c_str(), std::move(replaced));
    // No detached copy could be started, so the same target is written here and taken in at once.
    if (!m_autoRecoverCopy) {
        const bool written = m_doc->DoAutoRecover(recoveryName.c_str());
        TakeInAutoRecover(recoveryName, written);
        return written;
    }
    m_autoRecoverTarget = recoveryName;
    return true;
}

// Polls the running copy and, once it has ended, finishes its bookkeeping. It has to be called
// again until it answers false, or the result is not recorded.
bool KsDocument::AutoRecoverUnderWay()
{
    if (!m_autoRecoverCopy)
        return false;
    const utility::DetachedWork::State state = m_autoRecoverCopy->Check();
    if (state == utility::DetachedWork::State::kRunning)
        return true;
    if (state == utility::DetachedWork::State::kStuck) {
        // The process and the target name identify what the stuck copy left behind, so this runs
        // before both are cleared below.
        CSketchDoc::RemoveLeftoversOfStoppedCopy(m_autoRecoverCopy->Process(), m_autoRecoverTarget.c_str());
        m_autoRecoverInPlace = true;
    }
    m_autoRecoverCopy.reset();
    TakeInAutoRecover(std::exchange(m_autoRecoverTarget, std::u16string()),
                      state == utility::DetachedWork::State::kSucceeded);
    return false;
}

// For a document that was opened from a recovery copy: the path is remembered so that a save or
// close can clear the copy away, and the document is marked modified because its changes are not
// in a file of the user's yet.
void KsDocument::TakeOverRecoveryCopy()
{
    if (!m_doc)
        return;
    m_recoveredCopy = m_doc->GetPathName().Str();
    if (!m_doc->IsModified())
        m_doc->SetModifiedFlag(true);
}

// With deleted false the file stays and is just taken off the list. Deleting comes first, as
// DeleteXKSFile refuses a path that is no longer listed.
void KsDocument::LetGoOfRecoveredCopy(bool deleted)
{
    const std::u16string copy = std::exchange(m_recoveredCopy, std::u16string());
    Application* app = Application::Get();
    if (!app)
        return;
    if (deleted)
        DeleteXKSFile(copy);
    if (app->RemoveActiveAutoRecoverFilename(copy))
        app->SaveActiveAutoRecoverFilenames();
}

void KsDocument::StopAutoRecoverCopy()
{
    if (!m_autoRecoverCopy)
        return;
    m_autoRecoverCopy->Stop();
    // The copy may have finished before the stop reached it. It then counts as written and its
    // files are kept; otherwise its leftovers are removed.
    const bool written = m_autoRecoverCopy->Check() == utility::DetachedWork::State::kSucceeded;
    if (!written)
        CSketchDoc::RemoveLeftoversOfStoppedCopy(m_autoRecoverCopy->Process(), m_autoRecoverTarget.c_str());
    m_autoRecoverCopy.reset();
    TakeInAutoRecover(std::exchange(m_autoRecoverTarget, std::u16string()), written, true);
}

void KsDocument::DeleteAutoRecoverFile()
{
    // A copy still running could put its file in place after the deletion, so it is stopped first;
    // if it had finished, its name is now the current one and is deleted below.
    StopAutoRecoverCopy();
    Application* app = Application::Get();
    if (m_autoRecoverFileName.empty() || !app)
        return;
    if (app->GetBaseDocumentIfOpen(File(m_autoRecoverFileName)))
        return;
    bool removed = false;
    // DeleteXKSFile deletes only listed copies: delete, then unlist.
    if (app->IsActiveAutoRecoverFilename(m_autoRecoverFileName)) {
        DeleteXKSFile(m_autoRecoverFileName);
        removed = app->RemoveActiveAutoRecoverFilename(m_autoRecoverFileName);
    }
    m_autoRecoverFileName.clear();
    // Looks a second time under the name that belongs to the document's present path, which after
    // a Save As can differ from the name of the last copy.
    std::u16string name, recoveryName;
    if (MakeAutoRecoverFilename(name, recoveryName) && app->IsActiveAutoRecoverFilename(recoveryName)) {
        DeleteXKSFile(recoveryName);
        // The removal stands left of the || so that it runs even when the first copy was removed
        // already.
        removed = app->RemoveActiveAutoRecoverFilename(recoveryName) || removed;
    }
    if (removed)
        app->SaveActiveAutoRecoverFilenames();
}

// Deletes a listed recovery copy: a single file, or for .xks the whole folder around it. Paths
// that are not on the application's list are refused, which keeps this from deleting other
// documents.
bool KsDocument::DeleteXKSFile(const std::u16string& path)
{
    Application* app = Application::Get();
    if (path.empty() || !app || !app->IsActiveAutoRecoverFilename(path))
        return false;
    const fs::path file = FsPath(path);
    std::error_code error;
    if (!HasXksExtension(path)) {
        if (!Exists(file) || IsRealFolder(file))
            return false;
        return fs::remove(file, error);
    }
    const fs::path folder = file.parent_path();
    // The folder must bear the file's name. /a/b/RECOVER_Doc/RECOVER_Doc.xks passes, while
    // /a/b/RECOVER_Doc.xks does not, since otherwise all of /a/b would be removed.
    if (!Exists(file) || folder.filename() != file.stem() || !IsRealFolder(folder))
        return false;
    // remove_all removes links inside the folder as links.
    fs::remove_all(folder, error);
    return !error;
}

} // namespace kestopro
