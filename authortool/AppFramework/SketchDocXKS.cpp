// Saving a drawing document as a document folder or a package.
//
// A save never puts a half-written document in place of a good one. The new
// document is built in a staging folder beside the target (".<name>.saving-"
// and six random characters, made with mkdtemp):
//   package: written there (a same-file save updates a copy of the old
//     package), checked, then renamed over the target;
//   folder:  the new folder is built there (files of the old folder that the
//     save keeps are hard-linked in: the format library replaces files, it
//     never writes into them), checked, then swapped with the old folder by
//     two renames; the old folder is removed last.
// Every exit removes the staging folder.
#include "AppFramework/SketchDoc.h"
#include "Preferences/PemblyHelper.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "AppFramework/FileKinds.h"
#include "AppFramework/LibraryDocument.h"
#include "AppFramework/MediaDocument.h"
#include "ColorManagement/ColorList.h"
#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "Library/LibraryItem.h"
#include "Library/LibraryXKS.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/PersistentData.h"
#include "Preferences/KSPreferences.h"
#include "AppFramework/DocumentServices.h"
#include "Utility/FileOperations.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "Utility/PathUtilities.h"
#include "Utility/StringUtilities.h"
#include "XKS/ExplodedXKSContainer.h"
#include "XKS/SampleFileSystem.h"
#include "XKS/WadrelClient.h"
#include "XKS/XKSAttributeRecords.h"
#include "XKS/XKSHandler.h"
#include "revozodod/UTF.h"
#include "XKS/XKSValueRecords.h"
#include "XmlCodeView/UCFPackagingUtils.h"
#include "wadrel/WadrelNames.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "mivrel/Exceptions.h"
#include "Components/SwcCache.h"
#include "AppFramework/SymDependCache.h"
#include "AppFramework/SketchDocXKS_p.h"

namespace fs = std::filesystem;
using kestoprocore::KSPreferences;

namespace {

// The document's title as the file saved at `path` gives it (the title it
// takes when it is opened from there), for the life of this object.
class SavedTitle {
public:
    // The title is held by reference, so the change shows to whatever reads the document's title
    // meanwhile. The destructor puts the kept title back, also when a failing step throws past it.
    // A path without a base name leaves the title as it is.
    SavedTitle(CString& title, const CString& path) : m_title(title), m_kept(title)
    {
        CString name = path;
        GetBaseFileName(name);
        if (!name.IsEmpty())
            m_title = name;
    }
    ~SavedTitle() { m_title = m_kept; }
    SavedTitle(const SavedTitle&) = delete;
    SavedTitle& operator=(const SavedTitle&) = delete;

private:
    CString& m_title;
    const CString m_kept;
};

// A failed stage of a save (the writer's own failures and failed checks),
// with the system's error number when a call of the system failed.
struct SaveFailed
{
    // Zero means that no system reason is known; OnSaveDocument then shows the message without a
    // reason.
    int error = 0;
};

// The names of a save's staging folder and of the old folder a folder save
// moves aside, beside the target T: ".T.saving-" and ".T.old-", each with
// six characters of mkdtemp.
std::string StagingPattern(const std::string& parent, const std::string& targetName)
{
    // mkdtemp replaces the six X's, so they must stay at the very end;
    // RemoveLeftoversOfStoppedCopy cuts them off by count. For "/w/Clock.ksa" the pattern is
    // "/w/.Clock.ksa.saving-XXXXXX". Lying in the target's own parent folder lets the finished
    // document be put in place by a rename, which does not work across file systems.
    return parent + "/." + targetName + ".saving-XXXXXX";
}

std::string OldFolderPattern(const std::string& parent, const std::string& targetName)
{
    return parent + "/." + targetName + ".old-XXXXXX";
}

[[noreturn]] void Fail()
{
    // Caught in WriteXKS, which turns it into a false result with no system reason.
    throw SaveFailed{};
}

// A call of the system failed: its reason goes with the failure.
[[noreturn]] void FailWithErrno()
{
    // errno holds only until a later call changes it, so this must be the first thing called after
    // the failure.
    throw SaveFailed{errno};
}

// Prints a record of the format library; a fatal one ends the save.
void CheckRecord(xqelt::QELTError* error)
{
    if (!error)
        return;
    const char* message = error->m_message ? error->m_message : "";
    if (error->m_severity == xqelt::kQELTSeverityError) {
        std::printf("XKS Writer - Error - %s\n\n", message);
        // The record itself is thrown, as a pointer. WriteXKS takes it in its catch-all, so
        // m_saveErrno stays zero for such a failure.
        throw error;
    }
    if (error->m_severity == xqelt::kQELTSeverityNonFatal)
        std::printf("XKS Writer - Non-Fatal Error - %s\n\n", message);
    else
        std::printf("XKS Writer - Warning - %s\n\n", message);
}

std::string Utf8(const CString& text)
{
    return text.ToUtf8();
}

CString FolderOf(const CString& path)
{
    CString folder = path;
    GetPathFromFileName(folder);
    // Trailing slashes go, so that callers can add "/" and a name themselves; the length test
    // keeps the root folder "/" from becoming empty.
    while (folder.GetLength() > 1 && folder.Str().back() == u'/')
        folder = folder.Left(folder.GetLength() - 1);
    return folder;
}

CString BaseName(const CString& path)
{
    CString base = path;
    // A folder path may end in a slash, which would leave nothing after the last separator;
    // "/w/Clock/" is therefore treated as "/w/Clock".
    while (base.GetLength() > 1 && base.Str().back() == u'/')
        base = base.Left(base.GetLength() - 1);
    GetBaseFileName(base);
    return base;
}

bool Exists(const std::string& path)
{
    // lstat looks at the entry itself, so a symbolic link whose destination is gone still counts
    // as existing and is not taken for a free name.
    struct stat info{};
    return ::lstat(path.c_str(), &info) == 0;
}

bool IsDirectory(const std::string& path)
{
    std::error_code ec;
    // Unlike Exists, this follows a symbolic link; an error, such as a missing path, gives false.
    return fs::is_directory(path, ec);
}

// Copies a folder tree, hard-linking files where the file system allows it;
// symbolic links are left out, never followed, and so is `skip` (the
// staging folder, when it lies inside the tree).
bool LinkCopyTree(const fs::path& from, const fs::path& to, const fs::path& skip)
{
    std::error_code ec;
    fs::create_directories(to, ec);
    if (ec)
        return false;
    // One error code serves the whole walk. A failure to open or advance the iterator ends the
    // loop and is reported by the return after it, so a partly read folder does not pass for a
    // full copy.
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::file_status status = it->symlink_status(ec);
        if (ec)
            return false;
        const fs::path target = to / it->path().filename();
        // The staging folder is recognised by file identity, not by the spelling of its path. It
        // matters when folder document /w/A is saved as /w/A/B: staging then lies inside /w/A, the
        // tree being copied, and without this test the copy would descend into itself.
        if (fs::is_symlink(status) || fs::equivalent(it->path(), skip, ec)) {
            ec.clear();
            continue;
        }
        if (fs::is_directory(status)) {
            if (!LinkCopyTree(it->path(), target, skip))
                return false;
        } else if (fs::is_regular_file(status)) {
            // A link costs no copying, but the file system may refuse it; the file is then copied
            // instead. Entries that are neither folders nor regular files, such as sockets, are
            // passed over without failing the save.
            fs::create_hard_link(it->path(), target, ec);
            if (ec) {
                ec.clear();
                fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec);
                if (ec)
                    return false;
            }
        }
    }
    return !ec;
}

// The writer calls of library folders, mapped onto the format's writer.
class FolderWriterAdapter : public libxks::IXKSHandler
{
public:
    explicit FolderWriterAdapter(wadr::IXKSHandler* writer) : m_writer(writer) {}
    libxks::XKSError* startDOMFolderItem(const wadr::CXKSDOMItem& item, bool expanded) override
    {
        return Map(m_writer->startDOMFolderItem(item, expanded));
    }
    libxks::XKSError* endDOMFolderItem() override { return Map(m_writer->endDOMFolderItem()); }

    // Null stands for success on both sides. The mapped record is one object per thread that the
    // next mapping overwrites, so a caller must read it before making another call and must not
    // delete it.
    static libxks::XKSError* Map(xqelt::QELTError* error)
    {
        if (!error)
            return nullptr;
        static thread_local libxks::XKSError mapped;
        mapped.severity = error->m_severity;
        mapped.message = error->m_message;
        return &mapped;
    }

private:
    wadr::IXKSHandler* m_writer;
};

// The folder operations of the open document on its library folder.
class FolderFileAdapter : public libxks::CXKSFile
{
public:
    explicit FolderFileAdapter(wadr::CXKSFile* file) : m_file(file) {}
    libxks::XKSError* addFolder(const char* path) override
    {
        wadr::IKSItem* item = nullptr;
        return FolderWriterAdapter::Map(m_file->addFolder(path, item, wadr::kRootLibrary));
    }
    libxks::XKSError* findFolderItem(const char* path, bool* found) override
    {
        wadr::IKSItem* item = nullptr;
        libxks::XKSError* error = FolderWriterAdapter::Map(m_file->findFolderItem(path, item, wadr::kRootLibrary));
        // Finding nothing and failing are told apart: the answer depends on the item alone, while
        // an error is returned separately. The caller may pass null when it does not need the
        // answer.
        if (found)
            *found = item != nullptr;
        return error;
    }
    // A folder that is not in the open container cannot be moved, so it is added under its new
    // path; either way the new path is what the container is asked to hold. An error while looking
    // it up ends the move before anything is changed.
    libxks::XKSError* moveFolder(const char* from, const char* to) override
    {
        wadr::IKSItem* item = nullptr;
        if (libxks::XKSError* error =
                FolderWriterAdapter::Map(m_file->findFolderItem(from, item, wadr::kRootLibrary)))
            return error;
        if (!item)
            return addFolder(to);
        return FolderWriterAdapter::Map(m_file->moveFolder(item, to, wadr::kRootLibrary));
    }

private:
    wadr::CXKSFile* m_file;
};

}  // namespace

// The open container, writer and staging folder of one save; whatever is
// still held when it ends is released, and the staging folder removed.
class XKSSaveTransaction
{
public:
    explicit XKSSaveTransaction(CSketchDoc* doc) : m_doc(doc) {}
    ~XKSSaveTransaction()
    {
        // The writer goes first, since it is released through the file and needs it still open.
        // deleteXMLWriter takes the pointer by reference; if it is still set afterwards, the
        // writer is deleted directly. Results are ignored because the save has already been
        // decided by now.
        if (writer && file) {
            file->deleteXMLWriter(writer);
            if (writer)
                delete writer;
        }
        writer = nullptr;
        if (file)
            wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr);
        file = nullptr;
        // The container lies inside this folder, so it is closed before the folder is removed.
        // After a successful save the finished document has been renamed out, and what goes here
        // is the emptied folder with any working copy of the old package.
        if (!staging.empty()) {
            std::error_code ec;
            fs::remove_all(staging, ec);
        }
        // Another document's entry is left alone; it is cleared just when it still names this one.
        if (CSketchDoc::m_pActiveDocForXKS == m_doc)
            CSketchDoc::m_pActiveDocForXKS = nullptr;
        m_doc->m_xksDocumentType = 0;
        // A save that stopped early leaves the component files' users as
        // the written items gave them; the binary form writes them all.
        if (CSwcCache* cache = m_doc->GetSwcCacheIfAny())
            cache->EndRebuildingReferences();
    }
    XKSSaveTransaction(const XKSSaveTransaction&) = delete;
    XKSSaveTransaction& operator=(const XKSSaveTransaction&) = delete;

    wadr::CXKSFile* file = nullptr;
    wadr::IXKSHandler* writer = nullptr;
    std::string staging;

private:
    CSketchDoc* m_doc;
};

void CSketchDoc::CheckFailStage(XKSStage stage) const
{
    // Makes a save fail on purpose at a chosen stage. It leaves by the same throw as a real
    // failure, so the cleanup of that stage can be exercised; no system reason is given.
    if (s_failXKSStage == stage)
        Fail();
}

// Steps report failure by throwing, and the handlers at the end turn that into false. The
// transaction is declared outside the try block, so a handler runs first and takes the error
// number, and the container and staging folder are released afterwards. The target is touched only
// by the renames near the end, once the written document has been read back.
bool CSketchDoc::WriteXKS(const char16_t* pathArg)
{
    if (!pathArg || !*pathArg)
        return false;
    const CString path(pathArg);
    m_saveErrno = 0;
    PemblyHelper::LogPemblyEvent(u"Sketch Command", nullptr, u"Saving Kesto XKS document", nullptr);
    m_xksDocumentType = 1;
    XKSSaveTransaction save(this);
    try {
        // A folder document saved under a package's name is written as a
        // package: its folder would be the one the package lies in.
        const bool folderForm = m_openedAsXKSFolder && IsXksFile(path);
        // Names: the target (the package, or the document folder), the
        // document file name, and the document the save starts from.
        const CString target = folderForm ? FolderOf(path) : path;
        // Both forms keep a document file of this name: saving as "/w/Clock.ksa" gives "Clock.xks"
        // inside the package, and the folder form of "/w/Clock/Clock.xks" has the target
        // "/w/Clock" with "Clock.xks" in it.
        const CString xksName = RemoveFileExtension(BaseName(path)) + CString(u".xks");
        // True when a document that already has a file is saved under another name. Case is
        // ignored, so "clock.ksa" and "Clock.ksa" count as one file. A document without a path is
        // not deferred, and its source is then the target.
        const bool deferred = !m_strPathName.IsEmpty() && m_strPathName.CompareNoCase(path) != 0;
        CString source = deferred ? m_strPathName : target;
        // The path of a folder document names the .xks file inside it, while the files to carry
        // over are those of the whole folder.
        if (deferred && m_uncompressed)
            source = FolderOf(m_strPathName);
        // The same name is not enough: what is on disk must also be of the kind about to be
        // written, XKS from version 11 on and the binary form below it.
        m_sameFileSave = path.CompareNoCase(m_strPathName) == 0 &&
                         (m_isXKS ? m_saveAsVersion >= 11 : m_saveAsVersion < 11);

        // The document may hold a lock on its file from an earlier save. It is released before the
        // target is tested and replaced, and a real save locks the new file at its end.
        UnlockXKSFile();
        const std::string targetPath = Utf8(target);
        const std::string parent = Utf8(FolderOf(target));
        const std::string targetName = Utf8(BaseName(target));
        // The name is appended to the staging path. With "." the result would be the staging
        // folder itself, and with ".." the user's own folder around it.
        if (targetPath.empty() || targetName.empty() || targetName == "." || targetName == "..")
            Fail();
        // A read-only target is not replaced.
        if (Exists(targetPath) && ::access(targetPath.c_str(), W_OK) != 0)
            FailWithErrno();
        std::string pattern = StagingPattern(parent, targetName);
        // mkdtemp writes the chosen characters into its argument, so it needs a writable buffer
        // with a closing null.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data()))
            FailWithErrno();
        // Set once the folder exists; from here on the transaction removes it on every way out.
        save.staging = buffer.data();
        const std::string staged = save.staging + "/" + targetName;
        const std::string documentName = Utf8(xksName);

        bool update = false;
        CString oldDocName;
        if (!folderForm) {
            const std::string sourcePath = Utf8(source);
            // Updating needs an existing package to start from. A document that came from the
            // binary form or from a folder, or whose file is gone, is written into a new container
            // instead.
            const bool fromPackage = m_isXKS && !(deferred && m_uncompressed) && !sourcePath.empty() &&
                                     SketchUtilities::FileExists(source) && !SketchUtilities::IsFolder(source);
            // A document without a path that is saved over an existing package is neither a
            // same-file save nor deferred. It gets a new container, so nothing of the package it
            // replaces is carried over.
            if (fromPackage && (m_sameFileSave || deferred)) {
                // The old package is updated in a copy; only what changed is
                // written, and the copy is saved as the new package.
                const std::string copy = save.staging + "/update.ksa";
                std::error_code ec;
                fs::copy_file(sourcePath, copy, ec);
                if (!ec && !wadr::CWadrel::OpenXKS(copy.c_str(), wadr::kContainerUpdate, save.file,
                                                   Sample_QELTFileSystem::getInstance(), documentName.c_str(),
                                                   nullptr) &&
                    save.file) {
                    update = true;
                    // The copy still holds its document file under the old name. When "Clock" is
                    // saved as "Watch", closing the container is given both "Clock.xks" and
                    // "Watch.xks".
                    oldDocName = RemoveFileExtension(BaseName(source)) + CString(u".xks");
                } else {
                    // Whatever went wrong with the copy, a null file sends the save on to the new
                    // container below rather than ending it.
                    save.file = nullptr;
                }
            }
            if (!save.file)
                CheckRecord(wadr::CWadrel::OpenXKS(staged.c_str(), wadr::kContainerNew, save.file,
                                                   Sample_QELTFileSystem::getInstance(), documentName.c_str(),
                                                   nullptr));
        } else {
            // The new folder starts from the old one where the save keeps
            // files: a same-file save, a folder document saved under a new
            // name (without its old document file), and a target folder that
            // holds something other than a document of this name.
            const bool targetIsDocument =
                IsDirectory(targetPath) && Exists(targetPath + "/" + documentName) &&
                RemoveFileExtension(xksName) == BaseName(target);
            // The three cases are tried in order and at most one applies. When none does, as when
            // another document of the target's name is being replaced, nothing is linked in and
            // the folder starts empty.
            if (m_sameFileSave && IsDirectory(targetPath)) {
                if (!LinkCopyTree(targetPath, staged, save.staging))
                    Fail();
            } else if (deferred && m_uncompressed && IsDirectory(Utf8(source)) &&
                       Exists(Utf8(source) + "/" + Utf8(RemoveFileExtension(BaseName(m_strPathName))) + ".xks")) {
                if (!LinkCopyTree(Utf8(source), staged, save.staging))
                    Fail();
                // Without this, "/w/Clock" saved as "/w/Watch" would hold both Clock.xks and
                // Watch.xks. Only the name in staging is unlinked; the old folder still has its
                // own name for the same file.
                const std::string oldDocument =
                    staged + "/" + Utf8(RemoveFileExtension(BaseName(source))) + ".xks";
                if (oldDocument != staged + "/" + documentName)
                    ::unlink(oldDocument.c_str());
            } else if (IsDirectory(targetPath) && !targetIsDocument) {
                if (!LinkCopyTree(targetPath, staged, save.staging))
                    Fail();
            }
            CheckRecord(wadr::CWadrel::OpenXKSCustom(staged.c_str(), wadr::kContainerNew, save.file,
                                                     wadr::getExplodedXKSContainerFactory(), documentName.c_str(),
                                                     nullptr));
        }
        // The open call may report no error and still leave no file, so both are tested.
        if (!save.file)
            Fail();
        CheckFailStage(XKSStage::kOpen);

        if (!CreateXKSWriter(save.file, save.writer, false) || !save.writer)
            Fail();
        CheckFailStage(XKSStage::kWriter);
        m_pActiveDocForXKS = this;
        // Dependencies are gathered anew while the symbols are written, and the cache goes into
        // the file after the document element has closed. Entries of an earlier save would
        // otherwise be mixed in.
        m_symDependCache->ClearRecorded();

        // This opens the document element and leaves it open. What the writer gets from here to
        // the matching end call lies inside it, so the order of the steps below is the order of
        // the parts in the file.
        if (!WriteXKSDocumentAttributes(save.file, save.writer))
            Fail();
        CheckFailStage(XKSStage::kAttributes);
        {
            // The profiles' default output names follow the title the saved
            // file gives the document, as they read when it is opened.
            const SavedTitle title(m_strTitle, path);
            if (!WriteReservedFilesToXKS(save.file))
                Fail();
        }
        CheckFailStage(XKSStage::kReservedFiles);
        // The component files are written once, in the document's list, for
        // the items that use them as they are written.
        if (CSwcCache* cache = GetSwcCacheIfAny())
            cache->RemoveAllReferences(save.file);
        if (!WriteXKSLibraryFolders(save.file, save.writer))
            Fail();
        CheckFailStage(XKSStage::kFolders);
        if (!WriteXKSLibraryFonts(save.file, save.writer))
            Fail();
        if (!WriteXKSLibraryMedia(save.file, save.writer))
            Fail();
        CheckFailStage(XKSStage::kMedia);
        if (!WriteXKSLibrarySymbols(save.file, save.writer))
            Fail();
        CheckFailStage(XKSStage::kSymbols);
        if (!WriteXKSDocumentPages(save.file, save.writer))
            Fail();
        CheckFailStage(XKSStage::kScenes);
        // Both swatch lists are written by the same method; the last argument tells the special
        // fills from the plain colours. A list the document does not have is skipped.
        if (m_colorList && !m_colorList->WriteXKS(save.writer, this, false))
            Fail();
        if (m_specialFillList && !m_specialFillList->WriteXKS(save.writer, this, true))
            Fail();
        if (m_persistentData && !m_persistentData->WriteXKS(save.writer))
            Fail();
        CheckFailStage(XKSStage::kSwatches);
        if (!WriteXKSPrinterSettings(save.file, save.writer))
            Fail();
        CheckFailStage(XKSStage::kPrinter);
        // Written as an empty pair, with nothing between start and end.
        CheckRecord(save.writer->startProperty(static_cast<wadr::CXKSPropertyType>(55)));
        CheckRecord(save.writer->endProperty(static_cast<wadr::CXKSPropertyType>(55)));
        CheckFailStage(XKSStage::kPublishHistory);
        // Must follow the fonts, media, symbols and scenes, because writing those is what tells
        // the cache which component files are in use.
        if (CSwcCache* cache = GetSwcCacheIfAny(); cache && !cache->WriteXKS(save.writer, save.file))
            Fail();

        // Other saves leave the three lists alone, so the deletions still wait for the next real
        // save.
        if (m_realSave) {
            // Deferred deletions; failures are ignored.
            for (const CString& name : m_assetsToDelete) {
                wadr::IKSItem* item = nullptr;
                // The library returns null for success, hence the negation; the item is tested
                // too, as a name may have no entry. Assets are looked up under the bin root,
                // library items and folders under the library root.
                if (!save.file->findFolderItem(Utf8(name).c_str(), item, wadr::kRootBin) && item)
                    save.file->deleteFolder(item);
            }
            for (const CString& name : m_itemsToDelete) {
                wadr::IKSItem* item = nullptr;
                if (!save.file->findFolderItem(Utf8(name).c_str(), item, wadr::kRootLibrary) && item)
                    save.file->deleteFolder(item);
            }
            for (const CString& name : m_foldersToDelete) {
                wadr::IKSItem* item = nullptr;
                if (!save.file->findFolderItem(Utf8(name).c_str(), item, wadr::kRootLibrary) && item)
                    save.file->deleteFolder(item);
            }
        }
        CheckFailStage(XKSStage::kDeletions);

        // The document element closes as it was opened.
        CheckRecord(m_saveAsVersion > 114 ? save.writer->endDOMDocument2() : save.writer->endDOMDocument());
        CheckFailStage(XKSStage::kEnd);
        // Takes the file and not the writer: the cache is stored beside the main XML, and by now
        // it has seen each symbol written.
        if (!WriteSymDependCacheToXKS(save.file))
            Fail();
        CheckFailStage(XKSStage::kDependencyCache);

        // Finishing the writer clears the pointer. One that is still set means the XML was not
        // completed, and the transaction then deletes it.
        CheckRecord(save.file->deleteXMLWriter(save.writer));
        if (save.writer)
            Fail();

        wadr::CXKSFile* file = save.file;
        // Ownership is given up before closing. If the close reports a fatal record and throws,
        // the transaction would otherwise close the same file a second time.
        save.file = nullptr;
        xqelt::QELTError* closed = nullptr;
        // An updated package was opened as the working copy and is now written out under the
        // staged name, with its document file renamed. A new container was opened at its staged
        // path already and needs no names.
        if (update) {
            const std::string oldName = Utf8(oldDocName);
            closed = wadr::CWadrel::CloseXKS(file, staged.c_str(), documentName.c_str(), oldName.c_str());
        } else {
            closed = wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr);
        }
        CheckRecord(closed);
        CheckFailStage(XKSStage::kClose);

        // What was written must read back as a document of version 2.0 or
        // later whose main file is complete.
        const CString written = CString::FromUtf8(folderForm ? staged + "/" + documentName : staged);
        // Version 2.0 becomes 200 and passes, while 1.99 becomes 199 and fails. The added half
        // keeps a value stored slightly low, such as 2.1, from being cut down to 209.
        double version = 0;
        if (!GetFileXksVersion(written, version, nullptr) || static_cast<int>(static_cast<float>(version) * 100.0f + 0.5f) <= 199)
            Fail();
        CString mainText;
        const bool mainRead =
            folderForm ? UCFPackagingUtils::ReadXMLFile(CString::FromUtf8(staged + "/DOMDocument.xml"), mainText)
                       : UCFPackagingUtils::ExtractFileFromPackageToString(written, CString(u"DOMDocument.xml"),
                                                                           mainText);
        // The closing tag is the last thing the main file needs, so its absence shows that the XML
        // was cut short.
        if (!mainRead || mainText.Find(u"</DOMDocument>") < 0)
            Fail();
        CheckFailStage(XKSStage::kCheck);

        // Into place.
        if (!folderForm) {
            // rename replaces an existing file in one step, so another program sees either the old
            // package or the new one, with no gap between.
            if (std::rename(staged.c_str(), targetPath.c_str()) != 0)
                FailWithErrno();
        } else if (Exists(targetPath)) {
            std::string oldPattern = OldFolderPattern(parent, targetName);
            std::vector<char> old(oldPattern.begin(), oldPattern.end());
            old.push_back('\0');
            // The empty folder reserves a unique name. A folder can be renamed onto an empty one,
            // so the old document takes its place directly.
            if (!mkdtemp(old.data()))
                FailWithErrno();
            if (std::rename(targetPath.c_str(), old.data()) != 0) {
                // rmdir may change errno, so the reason for the failed rename is kept first. The
                // target has not moved at this point, and just the empty reserved folder has to
                // go.
                const int error = errno;
                ::rmdir(old.data());
                throw SaveFailed{error};
            }
            if (std::rename(staged.c_str(), targetPath.c_str()) != 0) {
                const int error = errno;
                // Between the two renames the target's name is vacant. If the new folder cannot
                // take it, the old one is moved back, and the first error is the one reported.
                std::rename(old.data(), targetPath.c_str());
                throw SaveFailed{error};
            }
            // The new document is already in place, so the result of this removal does not decide
            // the save.
            DeleteFolderSafely(CString::FromUtf8(old.data()));
        } else if (std::rename(staged.c_str(), targetPath.c_str()) != 0) {
            FailWithErrno();
        }

        // Done after the rename, so that a save that failed earlier keeps its deletions for the
        // next attempt. The lock goes on the .xks file inside a folder document, or on the package
        // itself.
        if (m_realSave) {
            m_assetsToDelete.clear();
            m_itemsToDelete.clear();
            m_foldersToDelete.clear();
            m_isXKS = true;
            LockXKSFile(folderForm ? (target + CString(u"/") + xksName).GetString() : target.GetString());
        }
        m_sameFileSave = true;
        return true;
    } catch (const SaveFailed& failed) {
        m_saveErrno = failed.error;
        UnlockXKSFile();
        return false;
    } catch (...) {
        // Covers thrown records of the format library and the class
        // library's exceptions.
        UnlockXKSFile();
        return false;
    }
}

// Clears up after a process that was stopped in the middle of a save, when no destructor could
// run. The process number finds its working folder, and the path it was saving to finds the
// folders beside the target. Without a path just the working folder is removed. It must not run
// while a save to the same path is under way, whose staging folder would match too.
void CSketchDoc::RemoveLeftoversOfStoppedCopy(long pid, const char16_t* pathArg)
{
    std::error_code ec;
    fs::remove_all(MediaDocument::WorkingFolderOfCopy(pid), ec);
    if (!pathArg || !*pathArg)
        return;
    const CString path(pathArg);
    // The path alone decides the form here: a .xks path means that its folder was the target.
    const CString target = IsXksFile(path) ? FolderOf(path) : path;
    const std::string parent = Utf8(FolderOf(target));
    const std::string targetName = Utf8(BaseName(target));
    if (parent.empty() || targetName.empty())
        return;
    // A pattern's fixed part, and the six characters mkdtemp put at its end.
    std::vector<std::string> prefixes;
    // Built by the same functions that name the folders during a save, so the two agree. For
    // "Clock.ksa" the prefixes are ".Clock.ksa.saving-" and ".Clock.ksa.old-".
    for (std::string pattern : {StagingPattern(parent, targetName), OldFolderPattern(parent, targetName)}) {
        pattern.resize(pattern.size() - 6);
        prefixes.push_back(fs::path(pattern).filename().string());
    }
    // Matches are collected first and removed after the walk, so the parent folder does not change
    // while it is being read. A match has the prefix plus exactly six more characters and is a
    // real folder; a symbolic link of such a name is left.
    std::vector<fs::path> left;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        for (const std::string& prefix : prefixes)
            if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
                fs::is_directory(it->symlink_status(ec)))
                left.push_back(it->path());
    }
    for (const fs::path& folder : left)
        fs::remove_all(folder, ec);
}

// The new writer is handed to the caller, who must release it through the same file before closing
// that. A fatal record throws, and false is left for the case of no error but no writer either.
// In-memory output is stored without compression.
bool CSketchDoc::CreateXKSWriter(wadr::CXKSFile* file, wadr::IXKSHandler*& out, bool inMemory)
{
    out = nullptr;
    CheckRecord(file->createWriterXML(out, true, wadrel::names::kMainXML,
                                      inMemory ? wadr::kCompressionStored : wadr::kCompressionDeflated));
    if (!out)
        return false;
    SetXKSExportProperties(out, inMemory);
    return true;
}

void CSketchDoc::SetXKSExportProperties(wadr::IXKSHandler* out, bool inMemory)
{
    int value = 1;
    // In-memory output asks for white space to be preserved, while a saved file is indented for
    // reading.
    if (inMemory) {
        CheckRecord(out->setExportProperty("/wadrel/export/property/preserve/space", &value));
    } else {
        int indent = 5;
        CheckRecord(out->setExportProperty("/wadrel/export/property/indent/spaces", &indent));
    }
    // The property is a double negative: it disables the suppression of default values. With the
    // preference on, which is its default, zero is passed and default values are left out; with it
    // off, one is passed and they are written.
    int suppression = KSPreferences::GetProfileBool(u"Settings", u"Suppress Default XKS Attributes", true) ? 0 : 1;
    CheckRecord(out->setExportProperty("kesto/pro/private/export/property/debug/disable/default/suppression",
                                       &suppression));
    // An active document's version wins over this one's. WriteXKS creates its writer before making
    // itself active, so with no other document active its own version counts. 115 is also the
    // first version that WriteXKSDocumentAttributes labels "2.1".
    if (m_pActiveDocForXKS ? m_pActiveDocForXKS->GetKsaVersionForSaveAs() >= 115 : m_saveAsVersion >= 115)
        CheckRecord(out->setExportProperty("/wadrel/export/property/xksversion2_1", &value));
}

namespace {

wadr::CKSColor XKSColor(SRGB colour)
{
    return wadr::CKSColor(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
}

}  // namespace

// Collects the settings into one record and opens the document element with it; the element stays
// open for the caller's further parts. Fatal records throw, so the result is true whenever it
// returns.
bool CSketchDoc::WriteXKSDocumentAttributes(wadr::CXKSFile*, wadr::IXKSHandler* writer)
{
    const int version = m_saveAsVersion;
    wadr::CXKDocumentAttributes2 a;
    // Save version 114 gives "2.0", 115 to 119 "2.1", 120 to 129 "2.2", and 130 and above "2.3".
    a.m_xksVersion = version <= 114 ? "2.0" : version <= 119 ? "2.1" : version <= 129 ? "2.2" : "2.3";
    a.m_applicationName = "Corvane Kesto Professional Ostwyn";
    a.m_platform = "Macintosh";
    char creator[128];
    std::snprintf(creator, sizeof creator, "Saved by Corvane Kesto %s %d.%d build %d", "Macintosh", 13, 0, 808);
    a.m_creatorInfo = creator;
    a.m_majorVersion = 13;
    a.m_minorVersion = 0;
    a.m_buildNumber = 808;
    a.m_backgroundColor = XKSColor(m_backgroundColor);
    // Bounds are kept in twentieths of a pixel: a width of 11000 is written as 550.
    a.m_width = wadr::CKSReal((m_paperBounds.xmax - m_paperBounds.xmin) / 20.0);
    a.m_height = wadr::CKSReal((m_paperBounds.ymax - m_paperBounds.ymin) / 20.0);
    // The rate is 16.16 fixed point and is rounded to hundredths, which hides the error of the
    // binary fraction: 1964114 divided by 65536 is about 29.970001 and is written as 29.97.
    a.m_frameRate = wadr::CKSReal(static_cast<int>(m_frameRate / 65536.0 * 100.0 + 0.5) / 100.0);
    // Scenes count from one, and a symbol being edited gets the number after the last scene. With
    // three scenes, the second gives 2 and a symbol gives 4; zero means no current timeline. The
    // loop runs to the end even after a match, as it also counts the scenes.
    int current = 0;
    if (m_currentPage) {
        int position = 0;
        int scenes = 0;
        for (CDocumentPage* page = m_firstPage; page; page = page->GetNextPage()) {
            ++scenes;
            if (page == m_currentPage)
                position = scenes;
        }
        current = position ? position : (m_currentPage->IsSymbol() ? scenes + 1 : 0);
    }
    a.m_currentTimeline = current;
    // The spacing is a 16.16 number of twentieths. Adding 0x8000 before the shift rounds to a
    // whole unit, and 64 bits keep that sum from overflowing. A value of 13107200 becomes 200 and
    // is written as 10.
    a.m_gridSpacingX = wadr::CKSReal(((int64_t(m_gridSpacingX) + 0x8000) >> 16) / 20.0);
    a.m_gridSpacingY = wadr::CKSReal(((int64_t(m_gridSpacingY) + 0x8000) >> 16) / 20.0);
    a.m_gridColor = XKSColor(m_gridColor);
    // Values outside the accepted set are written as 1. The grid accepts 0, 2 and 3 here, the
    // guides below just 0 and 2.
    a.m_gridSnapAccuracy = (m_gridSnapAccuracy == 0 || m_gridSnapAccuracy == 2 || m_gridSnapAccuracy == 3)
                               ? m_gridSnapAccuracy
                               : 1;
    a.m_gridSnapTo = m_snapToGrid;
    a.m_guidesColor = XKSColor(m_guidesColor);
    a.m_guidesLocked = m_guidesLocked;
    a.m_guidesSnapAccuracy = (m_guidesSnapAccuracy == 0 || m_guidesSnapAccuracy == 2) ? m_guidesSnapAccuracy : 1;
    a.m_guidesSnapTo = m_snapToGuides;
    a.m_guidesVisible = m_guidesVisible;
    // Grid visibility has no flag of its own in the document; it follows from the paper type.
    a.m_gridVisible = m_paperType == 3;
    a.m_wrapperOption = m_wrapperOption != 0;
    a.m_snapToPixels = m_snapToPixels != 0;
    a.m_snapAlign = m_snapAlign;
    a.m_snapAlignBorder = m_snapAlignBorder;
    a.m_snapAlignBorderSpacing = wadr::CKSReal(m_snapAlignBorderSpacing);
    a.m_snapAlignHorizontalCenters = m_snapAlignHCenter;
    a.m_snapAlignHorizontalSpacing = wadr::CKSReal(m_snapAlignHSpacing);
    a.m_snapAlignVerticalCenters = m_snapAlignVCenter;
    a.m_snapAlignVerticalSpacing = wadr::CKSReal(m_snapAlignVSpacing);
    a.m_snapToObjects = m_snapToObjects;
    a.m_documentValues[0] = 1;
    a.m_documentValues[1] = 1;
    a.m_documentValues[2] = m_storedCounter;
    a.m_documentValues[3] = m_breakpointCount;
    a.m_documentValues[4] = m_storedPairInt;
    a.m_documentValues[5] = static_cast<int32_t>(m_storedPairFloat);
    a.m_reservedFlag1 = false;
    a.m_reservedText1 = nullptr;
    a.m_keepFocalLength = m_keepFocalLength != 0;
    a.m_viewAngle3D = wadr::CKSReal(m_viewAngle3D);
    a.m_vanishingPointX = wadr::CKSReal(m_vanishingPoint.x / 20.0);
    a.m_vanishingPointY = wadr::CKSReal(m_vanishingPoint.y / 20.0);
    a.m_previewFrame = static_cast<int32_t>(m_previewFrame);
    // The record keeps plain pointers to these texts, so the strings must live until the start
    // call at the end. Taking c_str() from a temporary would leave the pointers dangling.
    const std::string templateFile = Utf8(m_templateFilename);
    const std::string templateText = Utf8(m_templateDescription);
    const std::string exportURL = Utf8(GetExportURL());
    a.m_documentTexts[0] = templateFile.c_str();
    a.m_documentTexts[1] = templateText.c_str();
    a.m_documentTexts[2] = exportURL.c_str();
    a.m_storedOption = m_storedOption;
    a.m_rulerUnits = (m_rulerUnits >= 1 && m_rulerUnits <= 5) ? m_rulerUnits : 0;
    a.m_drawingMode = m_drawMode <= 4 ? m_drawMode : 3;
    // The stored modes 2 and 4 become 1 and 2; other values are written as 0.
    a.m_tabOrderMode = m_tabOrderMode == 2 ? 1 : m_tabOrderMode == 4 ? 2 : 0;
    a.m_reservedFlag2 = false;
    a.m_reservedValue1 = -1;
    a.m_reservedFlag3 = true;
    a.m_reservedValue2 = 0;
    a.m_legacyLineSpacing = m_legacyLineSpacing;
    a.m_nextSceneNumber = m_nextScene;
    a.m_reservedValue3 = 1;
    // Spreads the low four bits over four flags, lowest first: 5 gives true, false, true, false.
    // The play options below are split the same way.
    for (int bit = 0; bit < 4; ++bit)
        a.m_displayFlags[bit] = (m_displayFlags >> bit) & 1;
    const int play = GetPlayOptions();
    for (int bit = 0; bit < 4; ++bit)
        a.m_playOptions[bit] = (play >> bit) & 1;
    a.m_laterFlag1 = true;
    a.m_laterFlag2 = m_xksOptionFlag2;
    a.m_laterValue = m_xksOptionValue;
    a.m_laterFlag3 = m_xksOptionFlag1;
    a.m_laterFlag4 = false;

    wadr::CXKAccessAttribGroup access;
    m_accessibleInfo.WriteXKS(&access);
    // WriteXKS picks the closing call by the same limit of 114. The two tests must be changed
    // together, or the element would be closed by the wrong call.
    if (version > 114)
        CheckRecord(writer->startDOMDocument2(a, access));
    else
        CheckRecord(writer->startDOMDocument(a, access));
    return true;
}

bool CSketchDoc::WriteXKSLibraryFolders(wadr::CXKSFile* file, wadr::IXKSHandler* writer)
{
    // A document without a library controller has no folders to write, which counts as success.
    CLibraryController* controller = GetLibraryController();
    if (!controller)
        return true;
    TVectorOfLibraryItems folders;
    controller->BuildFolderList(folders);
    std::vector<CLibraryFolder*> list;
    for (CLibraryItem* item : folders)
        if (auto* folder = dynamic_cast<CLibraryFolder*>(item))
            list.push_back(folder);
    return sketchdocxks::WriteFolders(this, file, writer, list);
}

bool CSketchDoc::WriteXKSLibraryFonts(wadr::CXKSFile* file, wadr::IXKSHandler* writer)
{
    // Collected before anything is written, so that a document with no usable fonts gets no
    // property at all instead of an empty one. A font that fails leaves the property open, which
    // does no harm as the save is then given up.
    std::vector<CFontElem*> fonts;
    for (CFontElem* item = m_firstFont; item; item = item->GetNextFont())
        if (!item->IsDeleted() && !IsInTrash(item))
            fonts.push_back(item);
    if (fonts.empty())
        return true;
    CheckRecord(writer->startProperty(static_cast<wadr::CXKSPropertyType>(17)));
    for (CFontElem* item : fonts)
        if (!item->WriteXKS(writer, file))
            return false;
    CheckRecord(writer->endProperty(static_cast<wadr::CXKSPropertyType>(17)));
    return true;
}

bool CSketchDoc::WriteXKSLibraryMedia(wadr::CXKSFile* file, wadr::IXKSHandler* writer)
{
    std::vector<CMediaElem*> items;
    for (CMediaElem* item = m_media->firstMedia; item; item = item->nextMedia)
        items.push_back(item);
    if (!items.empty()) {
        // Each media item's source copy is a file named after the item: two
        // items of one name in one folder would share it.
        std::vector<CLibraryItem*> all;
        BuildLibraryItemList(all, 47);
        TVectorOfLibraryItems list;
        list.assign(all.begin(), all.end());
        // Conflicts are settled before the first item is written, since the name decides the file.
        // Trashed items are not written, so they keep their names.
        for (CMediaElem* item : items)
            if (!IsInTrash(item))
                list.ResolveNameConflict(item);
    }
    return sketchdocxks::WriteMedia(file, writer, items);
}

bool CSketchDoc::WriteXKSLibrarySymbols(wadr::CXKSFile* file, wadr::IXKSHandler* writer)
{
    std::vector<CDocumentPage*> pages;
    for (CDocumentPage* page = m_firstSymbol; page; page = page->GetNextPage())
        pages.push_back(page);
    if (!pages.empty()) {
        // Each symbol is a file named after it: two symbols of one name in
        // one folder would share it. One of them gets a free name, marked
        // as a change.
        std::vector<CLibraryItem*> all;
        BuildLibraryItemList(all, 47);
        TVectorOfLibraryItems list;
        list.assign(all.begin(), all.end());
        // Skips the same pages as WriteSymbols does: trashed ones and symbol types 4 and 5. A page
        // that gets no file cannot clash over one, and renaming it would mark it as changed for
        // nothing.
        for (CDocumentPage* page : pages) {
            const int kind = page->GetSymbolType();
            if (!IsInTrash(page) && kind != 4 && kind != 5 && list.ResolveNameConflict(page))
                page->SetModified(true);
        }
    }
    return sketchdocxks::WriteSymbols(this, file, writer, pages, -1);
}

namespace sketchdocxks {

void CheckWriterRecord(xqelt::QELTError* error)
{
    // CheckRecord has internal linkage; this gives code outside this source file the same
    // treatment of records, including the throw on a fatal one.
    CheckRecord(error);
}

bool WriteFolders(CSketchDoc* doc, wadr::CXKSFile* file, wadr::IXKSHandler* writer,
                  const std::vector<CLibraryFolder*>& folders)
{
    // Each path is built once and kept beside its folder, as the sort compares it many times.
    std::vector<std::pair<CString, CLibraryFolder*>> pairs;
    for (CLibraryFolder* folder : folders) {
        if (!folder || folder->GetID() == kTrashFolderID || CSketchDoc::IsInTrash(folder))
            continue;
        CString path;
        folder->GetLibraryPath(path);
        pairs.emplace_back(path, folder);
    }
    (void)doc;
    if (pairs.empty())
        return true;
    // The order in the file follows the library paths and not the order of the list passed in.
    // Being stable, the sort leaves paths that compare equal in the order they came.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
        return NaturalOrderStringCompare(a.first, b.first) < 0;
    });
    CheckRecord(writer->startProperty(static_cast<wadr::CXKSPropertyType>(16)));
    FolderWriterAdapter folderWriter(writer);
    FolderFileAdapter folderFile(file);
    for (auto& [path, folder] : pairs) {
        try {
            if (!folder->WriteXKS(&folderWriter, &folderFile))
                return false;
        } catch (libxks::XKSError*) {
            return false;
        }
    }
    CheckRecord(writer->endProperty(static_cast<wadr::CXKSPropertyType>(16)));
    return true;
}

bool WriteMedia(wadr::CXKSFile* file, wadr::IXKSHandler* writer, const std::vector<CMediaElem*>& media)
{
    // Null entries and trashed items drop out first, so the property is opened only when it will
    // hold something.
    std::vector<CMediaElem*> items;
    for (CMediaElem* item : media)
        if (item && !CSketchDoc::IsInTrash(item))
            items.push_back(item);
    if (items.empty())
        return true;
    CheckRecord(writer->startProperty(static_cast<wadr::CXKSPropertyType>(22)));
    for (CMediaElem* item : items)
        if (!item->WriteXKS(writer, file))
            return false;
    CheckRecord(writer->endProperty(static_cast<wadr::CXKSPropertyType>(22)));
    return true;
}

bool WriteSymbols(CSketchDoc* doc, wadr::CXKSFile* file, wadr::IXKSHandler* writer,
                  const std::vector<CDocumentPage*>& symbols, int symbolArgument)
{
    std::vector<std::pair<CString, CDocumentPage*>> pairs;
    for (CDocumentPage* page : symbols) {
        if (!page)
            continue;
        const int kind = page->GetSymbolType();
        if (CSketchDoc::IsInTrash(page) || kind == 4 || kind == 5)
            continue;
        CString path;
        page->GetLibraryPath(path);
        pairs.emplace_back(path, page);
    }
    if (pairs.empty())
        return true;
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
        return NaturalOrderStringCompare(a.first, b.first) < 0;
    });
    // Callers may pass no document; the symbols are then written without recording dependencies.
    CSymDependCache* cache = doc ? doc->GetSymDependCacheObject() : nullptr;
    CheckRecord(writer->startProperty(static_cast<wadr::CXKSPropertyType>(37)));
    for (auto& [path, page] : pairs) {
        // While a page is set, the cache can tell which symbol the recorded dependencies belong
        // to. It is reset before the result is tested, so a symbol that reports failure does not
        // stay the current one.
        if (cache)
            cache->SetCurrentDocPage(page);
        const bool ok = page->WriteXKSSymbol(writer, file, symbolArgument);
        if (cache)
            cache->SetCurrentDocPage(nullptr);
        if (!ok)
            return false;
    }
    CheckRecord(writer->endProperty(static_cast<wadr::CXKSPropertyType>(37)));
    return true;
}

}  // namespace sketchdocxks

bool CSketchDoc::WriteXKSDocumentPages(wadr::CXKSFile* file, wadr::IXKSHandler* writer)
{
    CheckRecord(writer->startProperty(static_cast<wadr::CXKSPropertyType>(42)));
    // Scenes are written in list order, unlike symbols, which are sorted by path: the position in
    // this list is also what the current timeline number counts. The property is written even when
    // no scene follows.
    for (CDocumentPage* page = m_firstPage; page; page = page->GetNextPage()) {
        if (IsInTrash(page))
            continue;
        if (!page->WriteXKS(writer, file))
            return false;
    }
    CheckRecord(writer->endProperty(static_cast<wadr::CXKSPropertyType>(42)));
    return true;
}

bool CSketchDoc::WriteXKSPrinterSettings(wadr::CXKSFile*, wadr::IXKSHandler* writer)
{
    const PrinterSettings& p = m_printer;
    // The scale is 16.16 fixed point and goes out as a percentage: 65536 is written as 100.
    xqelt::QELTError* error = writer->addPrinterSettings(
        p.margins[0], p.margins[1], p.margins[2], p.margins[3], p.options, p.flags[0], p.flags[1], p.flags[2],
        wadr::CKSReal(p.scale / 65536.0 * 100.0), static_cast<wadr::CXKPrintLayout>(p.layout),
        static_cast<wadr::CXKPrintFrames>(p.frames ? 1 : 0), p.nextFlag, p.smallOption,
        static_cast<wadr::CXKSourcePlatformType>(p.platform), nullptr, nullptr);
    // A fatal record is answered here with false instead of a throw, and WriteXKS then fails the
    // save itself. Lesser records go to CheckRecord, which prints them.
    if (error && error->m_severity == xqelt::kQELTSeverityError) {
        std::printf("XKS Writer - Error - %s\n\n", error->m_message ? error->m_message : "");
        return false;
    }
    if (error)
        CheckRecord(error);
    return true;
}

bool WriteReservedFileToXKS(wadr::CXKSFile* file, const CString& text, wadr::CXKS_Reserved_Files kind)
{
    const std::string bytes = text.ToUtf8();
    xqelt::IQELTOutputStream* stream = nullptr;
    CheckRecord(file->openWriteReserved(kind, stream, wadr::kCompressionDeflated, nullptr));
    if (!stream)
        return false;
    // The stream belongs to this function and is deleted before the count is compared, so a short
    // write does not leave it open. Empty text still creates the entry, with no bytes in it.
    const auto written = stream->writeBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    delete stream;
    return static_cast<size_t>(written) == bytes.size();
}

bool CSketchDoc::WriteReservedFilesToXKS(wadr::CXKSFile* file)
{
    if (!WriteReservedFileToXKS(file, m_metadataXML, wadr::kReservedMetadata))
        return false;
    CString profiles;
    // The service may not be installed. The profiles then stay empty and the reserved file is
    // written all the same.
    if (const auto write = documentservices::GetProcs().getLoadedProfilesXML)
        write(this, profiles);
    if (!WriteReservedFileToXKS(file, profiles, wadr::kReservedPublishSettings))
        return false;
    return WriteReservedFileToXKS(file, m_mobileSettings, wadr::kReservedMobileSettings);
}

// ---------------------------------------------------------------------------
// Saving

bool CSketchDoc::DoFileSave()
{
    // A document that has no path passes null, which OnSaveDocument answers with false without
    // showing anything.
    return OnSaveDocument(m_strPathName.IsEmpty() ? nullptr : m_strPathName.GetString());
}

bool CSketchDoc::OnSaveDocument(const char16_t* pathArg)
{
    if (pathArg && *pathArg) {
        const CString path(pathArg);
        // Set before the prompt and the binary branch, which run without WriteXKS. WriteXKS works
        // the flag out again for itself, ignoring case.
        m_sameFileSave = path == m_strPathName && (m_isXKS == (m_saveAsVersion >= 11));
    }
    if (!pathArg || !*pathArg)
        return false;
    if (!PromptForSaveAsWarning())
        return false;
    // Older versions leave here, so none of the flags and messages below apply to the binary form.
    if (m_saveAsVersion < 11)
        return OnSaveDocumentBinary(pathArg);
    if (m_type == kSlides || m_type == kForms) {
        SketchUtilities::DisplayMessageBox(
            "$$$/IDS_XKS_DOCTYPE_NOT_SUPPORTED=This document type is not supported by the Kesto Ostwyn file "
            "format.\n\nPlease save as a Kesto Dunmere4 document.",
            0, false);
        return false;
    }
    {
        CString target(pathArg);
        if (m_openedAsXKSFolder && IsXksFile(target))
            target = FolderOf(target);
        // The folder in which the saved document will lie. For a folder document
        // "/w/Clock/Clock.xks" the target is "/w/Clock", and this is "/w".
        m_saveTargetPath = FolderOf(target);
    }
    // The flag holds for one save: it is read here and set back to true below, whether or not the
    // writing succeeds. A caller that wants a copy must clear it each time.
    const bool realSave = m_realSave;
    m_xksWriting = true;
    const bool ok = WriteXKS(pathArg);
    m_xksWriting = false;
    m_sameFileSave = true;
    m_realSave = true;
    if (!ok) {
        // A recovery copy says nothing: the user asked for no file there,
        // and the next copy is tried a moment later.
        if (!m_autoRecoverWriting) {
            // The user's file, and the system's reason when one is known.
            const std::u16string path(pathArg);
            // The system's text comes as UTF-8 and is widened for the message. Zero gives an empty
            // reason, which picks the pattern without "@1".
            const std::u16string reason = m_saveErrno ? revozodod::utility::UTF8to16(std::strerror(m_saveErrno))
                                                      : std::u16string();
            const std::u16string pattern = LoadLocalizedText(
                reason.empty()
                    ? "$$$/IDS_DOC_FAILED_TO_SAVE=Unable to save the document as \"@0\".^n^nPlease try saving to a "
                      "different filename or to a different location."
                    : "$$$/IDS_DOC_FAILED_TO_SAVE_BECAUSE=Unable to save the document as \"@0\": @1.^n^nPlease try "
                      "saving to a different filename or to a different location.");
            // The entry at index 0 replaces "@0" and the one at index 1 "@1"; the rest of the
            // array stays null.
            const std::u16string* values[10] = {&path, &reason};
            const std::u16string text = ReplacePlaceholders(pattern, values);
            SketchUtilities::DisplayMessageBox(text.c_str(), 0, false);
        }
        // Set for a failed recovery copy as well, which otherwise fails silently. The document
        // stays marked as modified, since the lines that clear the mark are not reached.
        m_xksSaveFailed = true;
        return false;
    }
    // A copy leaves the mark in place, because the user's own file still lacks the changes.
    if (realSave)
        SetModifiedFlag(false);
    ksadocmodel::messaging::GetDocumentSavedMessageBroadcaster().BroadcastMessage({});
    if (realSave) {
        m_lastSavedVersion = 130;
        // What was written under a package's name is a package now.
        if (m_openedAsXKSFolder && !IsXksFile(CString(pathArg)))
            m_openedAsXKSFolder = false;
        // Must follow the test above, which may just have turned a folder document into a package;
        // the next save reads this flag to find its source.
        m_uncompressed = m_openedAsXKSFolder;
        m_writeEverythingOnNextSave = false;
    }
    return true;
}
