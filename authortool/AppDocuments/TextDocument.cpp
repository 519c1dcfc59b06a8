/*
 * Loads, saves and watches text files. Read finds the byte order mark, converts UTF-16 (and, if
 * the preference says so, system-encoded text) to UTF-8 and stops at the first zero; DoWrite fills
 * a temporary file and renames it over the target. Both end by noting the file's modification
 * time, which CheckModifiedOnAppActivate compares with the disk to notice changes from outside.
 * Class and interface documents start from a template, which is detached from its file before its
 * placeholders are filled in.
 */
#include "AppDocuments/TextDocument.h"

#include "Preferences/KSPreferences.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/MasterHandlers.h"
#include "Utility/MultiByteText.h"
#include "Utility/StringUtilities.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "revozodod/UTF.h"
#include "Application/Application.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace kestopro {

using kestoprocore::KSPreferences;
using revozodod::filesupport::File;
using revozodod::utility::UTF16to8;
using revozodod::utility::UTF8to16;
namespace fs = std::filesystem;

namespace {

std::u16string LocalizedText(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text.Str();
}

std::int64_t ModificationTime(const std::u16string& path)
{
    // Counted in nanoseconds, so two writes within one second can still differ: 5 s and 7 ns give
    // 5000000007.
    struct stat info{};
    if (path.empty() || ::stat(UTF16to8(path).c_str(), &info) != 0)
        return TextDocument::kNoFileTime;
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// UTF-16 (little-endian) bytes to UTF-8, up to the first zero unit.
std::string Utf16LeToUtf8(const std::string& bytes, size_t from)
{
    std::u16string units;
    // Low byte first: 41 00 gives U+0041. The unsigned casts keep bytes from 0x80 up from being
    // sign-extended into the other half. An odd last byte is dropped.
    for (size_t i = from; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                    (static_cast<unsigned char>(bytes[i + 1]) << 8));
        if (unit == 0)
            break;
        units.push_back(unit);
    }
    return UTF16to8(units);
}

// Text in the system's default encoding to UTF-8.
std::string SystemTextToUtf8(const std::string& bytes, size_t from)
{
    const size_t zero = bytes.find('\0', from);
    const std::string text = bytes.substr(from, zero == std::string::npos ? std::string::npos : zero - from);
    if (text.empty())
        return {};
    const int codePage = CUTFConversion::GetSystemCodePage();
    // The first call has no buffer and only measures; the second fills a string of exactly that
    // size.
    const int units = CUTFConversion::MBCharToWideChar(text.data(), static_cast<int>(text.size()), nullptr, 0, codePage);
    std::u16string wide(static_cast<size_t>(units > 0 ? units : 0), u'\0');
    if (units > 0)
        CUTFConversion::MBCharToWideChar(text.data(), static_cast<int>(text.size()), wide.data(), units, codePage);
    return UTF16to8(wide);
}

// Read and write for everyone, less the process's file mode mask.
mode_t NewFilePermissions()
{
    // umask reports the mask only by setting a new one, so the old one is put back at once. A mask
    // of 022 gives 0666 & ~022 = 0644.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

TextDocument::TextDocument(std::optional<File> file) : BaseDocument(std::move(file), std::u16string())
{
    UpdateFileTime();
}

void TextDocument::Read(const File& file)
{
    std::ifstream in(UTF16to8(file.FullPath()), std::ios::binary);
    std::ostringstream bytes;
    bool ok = static_cast<bool>(in);
    if (ok) {
        // An empty file sets the failbit of the string stream here. That stream's state is not
        // tested, so such a file opens as empty text.
        bytes << in.rdbuf();
        ok = !in.bad();
    }
    if (ok) {
        const std::string data = bytes.str();
        const int mark = SketchUtilities::GetBOMSize(reinterpret_cast<const unsigned char*>(data.data()),
                                                     static_cast<int>(data.size()));
        // The UTF-16 mark counts too. As DoWrite knows only the UTF-8 mark, a UTF-16 file is saved
        // back as marked UTF-8.
        m_marked = mark != 0;
        // The text ends at the first zero byte (a zero unit of UTF-16): a
        // file with more after it cannot be shown whole.
        bool whole = true;
        if (mark == 2) {
            // The two-byte mark: the rest is UTF-16 (little-endian).
            m_buffer = Utf16LeToUtf8(data, 2);
            // Looks for a zero unit, not a zero byte, since ASCII text in UTF-16 is full of zero
            // bytes. After the mark, 41 00 00 00 42 00 shows "A" and counts as not whole.
            for (size_t i = 2; whole && i + 1 < data.size(); i += 2)
                whole = data[i] != '\0' || data[i + 1] != '\0';
        } else {
            const size_t from = static_cast<size_t>(mark);
            const size_t zero = data.find('\0', from);
            whole = zero == std::string::npos;
            if (mark != 3 && KSPreferences::GetProfileInt(u"Application", u"Import Encoding", 0) != 0) {
                // On a Latin-1 system the byte E9 becomes C3 A9, so the buffer differs and the
                // next save writes a mark; plain ASCII comes out the same and stays unmarked.
                m_buffer = SystemTextToUtf8(data, 0);
                // Text the conversion changed is UTF-8 now: the mark says so
                // to the next reader.
                m_marked = m_buffer != data.substr(0, data.find('\0'));
            } else {
                m_buffer = data.substr(from, zero == std::string::npos ? std::string::npos : zero - from);
            }
        }
        // Keeps the path rather than a flag: DoWrite refuses only a save onto this same file, so
        // the shown part can still be saved under another name.
        m_notShownWhole = whole ? std::u16string() : file.FullPath();
        if (!whole) {
            CStringZ text;
            text.ReplaceInString("$$$/IDS_FILE_NOT_SHOWN_WHOLE=The file \"@0\" contains zero bytes and cannot be shown "
                                 "whole. The text before the first of them is shown, read-only; the file will not be "
                                 "saved over.",
                                 CString(file.FullPath()));
            SketchUtilities::DisplayMessageBox(text.Str().c_str(), alertstyle::kOk, false);
        }
    } else {
        SketchUtilities::DisplayMessageBoxWithTitle(u"Error while reading the file.", u"Error", alertstyle::kOk, false);
    }
    // SetFile has to come before UpdateFileTime, which asks the document for its path.
    SetDirty(false);
    SetFile(file);
    UpdateFileTime();
}

void TextDocument::GenericFileSaveErrorString(const File& file, std::u16string& message)
{
    CStringZ text;
    text.ReplaceInString("$$$/IDS_DOC_FAILED_TO_SAVE=Unable to save the document as \"@0\".^n^nPlease try saving to "
                         "a different filename or to a different location.",
                         CString(file.FullPath()));
    message = text.Str();
}

bool TextDocument::Write(const File& file)
{
    return DoWrite(file, true);
}

bool TextDocument::DoWrite(const File& file, bool showErrors)
{
    // Has to come before m_buffer is used below, so that a listener holding newer text can put it
    // in first.
    m_refresh.BroadcastMessage(RefreshBufferMessage{this});
    const std::string path = UTF16to8(file.FullPath());
    std::u16string failure;
    struct stat info{};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    if (!m_notShownWhole.empty() && file.FullPath() == m_notShownWhole) {
        // Writing the part that was shown would cut the file short.
        CStringZ text;
        text.ReplaceInString("$$$/IDS_FILE_NOT_SAVED_NOT_WHOLE=The file \"@0\" was not saved: it could not be shown "
                             "whole and saving would cut it short.",
                             CString(file.FullPath()));
        failure = text.Str();
    } else if (exists && ::access(path.c_str(), W_OK) != 0) {
        // A rename needs write access to the folder only, so without this check a read-only file
        // would be replaced.
        GenericFileSaveErrorString(file, failure);
    } else {
        // Beside the file, then renamed over it: a failed write keeps it.
        std::string temporary = path + ".XXXXXX";
        // mkstemp overwrites the six X's in place and so needs a writable, zero-terminated copy.
        // The temporary file lies in the target's folder because rename cannot cross file systems.
        std::vector<char> name(temporary.begin(), temporary.end());
        name.push_back('\0');
        const int fd = ::mkstemp(name.data());
        bool ok = fd >= 0;
        if (ok) {
            temporary = name.data();
            // A file keeps the mark it was read with; a new one has none.
            const std::string content = (m_marked ? "\xEF\xBB\xBF" : "") + m_buffer;
            size_t written = 0;
            while (ok && written < content.size()) {
                // write may take only part of the data, so the loop goes on from where it stopped.
                // An interrupted call is repeated; a result of 0 counts as a failure, or the loop
                // might never end.
                const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
                if (n < 0 && errno == EINTR)
                    continue;
                ok = n > 0;
                if (ok)
                    written += static_cast<size_t>(n);
            }
            // Flushed before the rename, so that the new name does not reach the disk ahead of its
            // content.
            ok = ok && ::fsync(fd) == 0;
            // The old file's permissions, or those the user gives new files.
            if (ok)
                ::fchmod(fd, exists ? info.st_mode & 07777 : NewFilePermissions());
            // close stands first, so the descriptor is closed even after an earlier failure. Its
            // own result counts too, since a delayed write error can show up here.
            ok = ::close(fd) == 0 && ok;
            ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
            if (!ok)
                ::unlink(temporary.c_str());
        }
        if (ok) {
            if (m_inTextSaveAs) {
                if (Application* app = Application::Get()) {
                    app->AddRecentFile(file.FullPath());
                    app->UpdateMenusForActiveDoc();
                }
            }
            SetDirty(false);
            SetFile(file);
        } else {
            GenericFileSaveErrorString(file, failure);
        }
    }
    if (!failure.empty() && showErrors)
        SketchUtilities::DisplayMessageBox(failure.c_str(), alertstyle::kOk, false);
    // Runs after SetFile, so a Save As notes the new file's time. Without it the document's own
    // write would look like a change from outside.
    UpdateFileTime();
    return failure.empty();
}

std::u16string TextDocument::GetTitle() const
{
    return DoIsFileBacked() ? BaseDocument::GetTitle() : m_untitledFileName;
}

void TextDocument::SetUntitledFileName(const std::u16string& name)
{
    if (!DoIsFileBacked())
        m_untitledFileName = name;
}

bool TextDocument::SaveAs()
{
    // While this is set, DoWrite also adds the file to the recent files; a plain save leaves that
    // list alone.
    m_inTextSaveAs = true;
    const bool saved = BaseDocument::SaveAs();
    m_inTextSaveAs = false;
    return saved;
}

std::optional<File> TextDocument::GetSaveFileNameFromDialog()
{
    nubraui::dialogs::FileDialogRequest request;
    request.title = LocalizedText("$$$/IDS_SAVEAS=Save As");
    request.filters = {GetFileFilterInfo()};
    request.suggestedName = GetTitle();
    std::error_code error;
    // A document with a file starts in that file's folder, an untitled one in the folder last
    // saved to through this dialog, or else in its type's default.
    if (DoIsFileBacked()) {
        request.initialFolder = UTF8to16(fs::path(UTF16to8(GetPathName())).parent_path().string());
    } else {
        const std::u16string fallback = DefaultScriptFolder();
        request.initialFolder =
            KSPreferences::GetProfileString(u"Settings", u"lastScriptFileOpenDirectory", fallback.c_str()).Str();
    }
    // The remembered folder may be gone. With the error code, a failed check clears it instead of
    // throwing.
    if (!request.initialFolder.empty() && !fs::is_directory(UTF16to8(request.initialFolder), error))
        request.initialFolder.clear();
    const nubraui::dialogs::FileDialogResult result = nubraui::dialogs::OS_FileSaveAsDialog(request);
    // Returns before the preferences are written, so a cancelled dialog does not change the
    // remembered folder.
    if (!result.chosen || result.paths.empty() ||
        !SketchUtilities::MayReplaceChosenFile(result.paths[0], result.extensionAdded, request.title))
        return std::nullopt;
    const std::u16string folder = UTF8to16(fs::path(UTF16to8(result.paths[0])).parent_path().string());
    KSPreferences::WriteProfileString(u"Settings", u"lastScriptFileOpenDirectory", folder.c_str());
    KSPreferences::WriteProfileInt(u"Settings", u"lastScriptFileTypeIndex", 0);
    return File(result.paths[0]);
}

// True only when the file was read again. Mode 1 never reloads, mode 2 asks first, and other
// values reload without asking.
bool TextDocument::CheckModifiedOnAppActivate()
{
    // Shared by all text documents: the application may be activated again while the message box
    // is open. The early returns come before it is set, so they cannot leave it set.
    static bool alreadyChecking = false;
    const int mode = KSPreferences::GetProfileInt(u"Application", u"Editor Reload Files", 2);
    if (mode == 1 || !DoIsFileBacked() || alreadyChecking)
        return false;
    if (!DoCheckModifiedOutside())
        return false;
    alreadyChecking = true;
    bool reloaded = false;
    if (mode == 2) {
        CStringZ reason;
        reason.LoadString("$$$/IDS_FILE_MODIFIED_EXTERNALLY=This file has been modified outside of Kesto. ^nDo you "
                          "want to reload it?");
        CStringZ text;
        text.ReplaceInString("$$$/IDS_FILE_MODIFIED_EXTERNALLY_WITH_PATH=@0^n^n@1", CString(GetPathName()),
                             CString(reason.Str()));
        if (SketchUtilities::DisplayMessageBox(text.Str().c_str(), alertstyle::kYesNo | alertstyle::kIconQuestion,
                                               false) == alertstyle::kAnswerYes) {
            DoRevertToSaved();
            reloaded = true;
        } else {
            // Takes the present time as known, so the same change is not asked about at the next
            // activation.
            UpdateFileTime();
        }
    } else {
        DoRevertToSaved();
        reloaded = true;
    }
    alreadyChecking = false;
    return reloaded;
}

bool TextDocument::DoCheckModifiedOutside() const
{
    // Tests for a difference, not a later time, so an older copy put in the file's place is
    // noticed too.
    return ModificationTime(GetPathName()) != m_fileTime;
}

void TextDocument::DoRevertToSaved()
{
    // Read gets a copy, because it passes its argument to SetFile while still using it afterwards.
    if (const std::optional<File>& file = GetFile())
        Read(File(*file));
}

void TextDocument::UpdateFileTime()
{
    m_fileTime = DoIsFileBacked() ? ModificationTime(GetPathName()) : kNoFileTime;
}

nubraui::dialogs::FileFilter ASDocument::GetFileFilterInfo() const
{
    return {LocalizedText("$$$/FileDialogFilter/ActionScriptDocument=ActionScript Document (*.as)"), u"as"};
}

nubraui::dialogs::FileFilter JSKSDocument::GetFileFilterInfo() const
{
    return {LocalizedText("$$$/FileDialogFilter/KestoJavaScriptDocument=Kesto JavaScript Document (*.jsks)"),
            u"jsks"};
}

std::u16string JSKSDocument::DefaultScriptFolder() const
{
    const std::u16string folder = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig).Str();
    if (folder.empty())
        return {};
    // Joined without a separator, so the configuration path has to end in one.
    return folder + LocalizedText("$$$/private/IDS_COMMANDS_DIR=Commands");
}

nubraui::dialogs::FileFilter GenericTextDocument::GetFileFilterInfo() const
{
    return {LocalizedText("$$$/FileDialogFilter/XMLDocument=XML Document (*.xml)"), u"xml"};
}

// ---------------------------------------------------------------------------
// Class and interface documents

ASClassDocumentBase::ASClassDocumentBase(std::u16string fullClassName, std::u16string baseClassPath)
    : m_fullClassName(std::move(fullClassName)), m_baseClassPath(std::move(baseClassPath))
{
    CString package, name;
    SketchUtilities::GetPackageAndClassNames(CString(m_fullClassName), package, name);
    m_packageName = package.Str();
    m_className = name.Str();
}

std::u16string ASClassDocumentBase::GetTitle() const
{
    return DoIsFileBacked() ? TextDocument::GetTitle() : m_className;
}

// The search goes on behind the inserted text, so a replacement that contains the placeholder is
// not replaced again. `from` must not be empty, or the loop would never end.
static void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Called from the derived constructors, because GetTemplateName is virtual and a base constructor
// would not reach their overrides. An empty name leaves the document without template text.
void ASClassDocumentBase::InitializeFromTemplate()
{
    const std::u16string name = GetTemplateName();
    if (name.empty())
        return;
    const std::u16string folder = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kLocalData).Str();
    Read(File(folder + u"ActionScript 3.0/Templates/" + name));
    // Read made the template this document's file. Detaching it keeps a save from going over the
    // template, and the UpdateFileTime below then drops the template's time.
    SetFile(std::nullopt);
    ForgetFileForm();
    UpdateFileTime();
    std::string text = GetBuffer();
    ReplaceAll(text, "%PACKAGE_NAME%", UTF16to8(m_packageName));
    ReplaceAll(text, "%CLASS_NAME%", UTF16to8(m_className));
    // Without a base class these placeholders stay in the text as they are. With one, the two AUTO
    // placeholders are simply emptied.
    if (!m_baseClassPath.empty()) {
        CString basePackage, baseName;
        SketchUtilities::GetPackageAndClassNames(CString(m_baseClassPath), basePackage, baseName);
        ReplaceAll(text, "%BASE_CLASS_PATH%", UTF16to8(m_baseClassPath));
        ReplaceAll(text, "%BASE_CLASS_NAME%", UTF16to8(baseName.Str()));
        ReplaceAll(text, "%AUTO_IMPORTS%", "");
        ReplaceAll(text, "%AUTO_ELEMENTS%", "");
    }
    SetBuffer(text);
}

// The path is copied, not moved, into the base class, because m_hasBase is initialised after it
// and still reads the path. m_hasBase must be set before InitializeFromTemplate, which chooses the
// template by it.
ASClassDocument::ASClassDocument(std::u16string fullClassName, std::u16string baseClassPath)
    : ASClassDocumentBase(std::move(fullClassName), baseClassPath), m_hasBase(!baseClassPath.empty())
{
    InitializeFromTemplate();
}

std::u16string ASClassDocument::GetTemplateName() const
{
    return m_hasBase ? u"boundClass_as3.as" : u"standardClass_as3.as";
}

// Nothing here reads the base path again, so it can be moved on.
ASInterfaceDocument::ASInterfaceDocument(std::u16string fullClassName, std::u16string baseClassPath)
    : ASClassDocumentBase(std::move(fullClassName), std::move(baseClassPath))
{
    InitializeFromTemplate();
}

} // namespace kestopro
