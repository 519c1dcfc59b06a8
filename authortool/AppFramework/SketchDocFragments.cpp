// Fragment documents: small, complete documents of the folder format that
// carry objects, layers or a scene with the library folders and items they
// use through the clipboard, duplication and the outside editor. They are
// written with the stages of the whole-document save and read back with the
// document reader into a temporary document.
//
// Clipboard bytes may come from another process. They are read only as a
// package in memory (every size bounded by the bytes given) or, for the
// temporary package that a too-large copy falls back to, as the whole path
// of the configuration folder's own temporary package: no other path taken
// from clipboard bytes is ever opened. The in-memory package stops growing
// at 100 MiB; such a write fails cleanly and the caller falls back to the
// temporary package, which is written beside its final name (created 0600,
// exclusively) and renamed into place when complete.
#include "IK/ikSpan2Static.h"
#include "AppFramework/SketchDoc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AppFramework/FileKinds.h"
#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDocXKS_p.h"
#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "Library/LibraryItem.h"
#include "Library/LibraryItemRef.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicVeldsparConvert.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/TraceHost.h"
#include "XKS/InMemoryPKGFileSystem.h"
#include "XKSBinding/KestoXKS.h"
#include "XKSBinding/KestoXKSOpen.h"
#include "XKS/MemContainer.h"
#include "XKSBinding/XKSBindingInstall.h"
#include "XKS/SampleFileSystem.h"
#include "XKS/WadrelClient.h"
#include "XKS/XKSAttributeRecords.h"
#include "XKS/XKSHandler.h"
#include "XKS/XKSValueRecords.h"

const char16_t* const CSketchDoc::xksTemporaryFileName = u"TMPkesto12xks.ksa";

namespace {

// Name handed to OpenXKS when a package is read from memory; the bytes come from the in-memory
// file system passed along with it, not from a disk file of this name.
constexpr char kMemoryFileName[] = "kestoMemoryFile.ksa";
constexpr char kCustomDocumentName[] = "Kesto11ClipboardDocument.xks";
constexpr char kParseFailed[] = "$$$/IDS_WADREL_XKS_PARSER_FAILED=Kesto can not parse this document.";
// The longest path clipboard bytes may name.
constexpr uint64_t kMaxPathBytes = 4096;

constexpr auto kTimelines = static_cast<wadr::CXKSPropertyType>(42);
constexpr auto kLayers = static_cast<wadr::CXKSPropertyType>(20);
constexpr auto kFonts = static_cast<wadr::CXKSPropertyType>(17);
constexpr auto kFrames = static_cast<wadr::CXKSPropertyType>(18);
constexpr auto kElements = static_cast<wadr::CXKSPropertyType>(10);

// Thrown inside this file to leave a half-done read or write. It carries no detail: the entry
// methods catch everything and turn it into a false result, while destructors release what was
// held.
struct FragmentFailed
{
};

void Check(xqelt::QELTError* error)
{
    sketchdocxks::CheckWriterRecord(error);
}

// Returns a new[] array with a terminating zero that `length` does not count, so 5 bytes take an
// array of 6. The caller owns it, as it owns the new[] array that CloseMemory hands over.
char* CopyBytes(const char* data, size_t length)
{
    char* copy = new char[length + 1];
    if (length)
        std::memcpy(copy, data, length);
    copy[length] = '\0';
    return copy;
}

// The library items the references name, sorted into media and symbols.
void SortReferences(CSketchDoc* doc, const TVectorOfLibraryItemRefs& refs, std::vector<CMediaElem*>& media,
                    std::vector<CDocumentPage*>& symbols, std::vector<CFontElem*>& fonts)
{
    // The list is built once and scanned for each reference. The results follow the order of the
    // references, not of the library, and a reference whose ID matches no item is passed over
    // without an error.
    std::vector<CLibraryItem*> items;
    doc->BuildLibraryItemList(items, 2 | 4 | 8);
    for (const CLibraryItemRef* ref : refs) {
        if (!ref)
            continue;
        for (CLibraryItem* item : items) {
            if (item->GetID() != ref->m_id)
                continue;
            if (item->IsLibraryMediaElem()) {
                auto* m = static_cast<CMediaElem*>(item);
                // Two references to the same item give one entry, so a medium is not written twice
                // into the fragment. Symbols and fonts are filtered the same way.
                if (std::find(media.begin(), media.end(), m) == media.end())
                    media.push_back(m);
            } else if (item->IsLibraryDocumentPage()) {
                auto* page = static_cast<CDocumentPage*>(item);
                if (std::find(symbols.begin(), symbols.end(), page) == symbols.end())
                    symbols.push_back(page);
            } else if (item->IsLibraryFont()) {
                auto* font = static_cast<CFontElem*>(item);
                // A font marked deleted may still be in the list, so it is left out here even when
                // a reference names it.
                if (!font->IsDeleted() && std::find(fonts.begin(), fonts.end(), font) == fonts.end())
                    fonts.push_back(font);
            }
            // The first item with the ID settles the reference, even if it is of none of the three
            // kinds and so adds nothing.
            break;
        }
    }
}

// The scene, layer and keyframe that hold the elements of a clipboard or
// launch-edit fragment.
void StartOneElementTimeline(wadr::IXKSHandler* writer, int duration)
{
    // Leaves seven levels open: timelines, timeline, layers, layer, frames, frame, elements. The
    // caller writes the elements next and then calls EndOneElementTimeline, which closes the
    // levels in reverse order. A level added here needs its counterpart there.
    Check(writer->startProperty(kTimelines));
    Check(writer->startDOMTimeline("Scene 1", 0, nullptr));
    Check(writer->startProperty(kLayers));
    const wadr::CKSColor black(0, 0, 0);
    Check(writer->startDOMLayer("Layer 1", black, -1, true, static_cast<wadr::CXKLayerType>(0),
                                static_cast<wadr::CXKAnimationType>(0), true, false, false, false,
                                wadr::CKSReal(1.0), wadr::CKSReal(-1.0), true, nullptr, false, false));
    Check(writer->startProperty(kFrames));
    wadr::CXKFrameAttributes frame;
    frame.m_duration = duration;
    Check(writer->startDOMFrame(frame));
    Check(writer->startProperty(kElements));
}

void EndOneElementTimeline(wadr::IXKSHandler* writer)
{
    Check(writer->endProperty(kElements));
    Check(writer->endDOMFrame());
    Check(writer->endProperty(kFrames));
    Check(writer->endDOMLayer());
    Check(writer->endProperty(kLayers));
    Check(writer->endDOMTimeline());
    Check(writer->endProperty(kTimelines));
}

// Clears a flag of the document for the scope and puts it back.
class FlagScope
{
public:
    // m_saved takes the old value in the initializer list, before the body assigns the new one.
    // Passing the flag's own current value changes nothing at first but still undoes whatever the
    // scope does to the flag.
    FlagScope(bool& flag, bool value) : m_flag(flag), m_saved(flag) { flag = value; }
    ~FlagScope() { m_flag = m_saved; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
    bool m_saved;
};

std::string ConfigurationTemporaryPath()
{
    return CSketchDoc::GetXKSTemporaryFilePath().ToUtf8();
}

}  // namespace

// What a fragment write holds: the container, the writer, the in-memory
// file system or the staged temporary package. Whatever is still held when
// it ends is released; the document state it changed is put back.
class XKSFragmentWriter
{
public:
    // The save flags are captured here, before ClearSaveFlags can change them. With
    // setsDocumentType false, `type` is ignored and the document's type is left alone both here
    // and in the destructor.
    XKSFragmentWriter(CSketchDoc* doc, bool setsDocumentType, uint32_t type)
        : m_doc(doc),
          m_setsDocumentType(setsDocumentType),
          m_sameFileSave(doc->m_sameFileSave),
          m_realSave(doc->m_realSave)
    {
        CKestoXKSHandler::SetProcessingXKSFile(true);
        if (m_setsDocumentType)
            doc->m_xksDocumentType = type;
    }
    ~XKSFragmentWriter()
    {
        // The order matters: deleting the writer needs the open file, and closing the file needs
        // the file system it was opened on. So the writer goes first, then the file, and the file
        // system last.
        ReleaseWriter();
        if (file) {
            // A custom container has its own close method on the document; other files go through
            // CWadrel. After a successful write `file` is already null and this is skipped.
            if (customContainer)
                m_doc->CloseXKSCustomContainer(file);
            else
                wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr);
        }
        file = nullptr;
        // Still set only when the write did not reach its rename, so this removes the unfinished
        // package and leaves the final path alone.
        if (!staged.empty())
            ::unlink(staged.c_str());
        if (fileSystem) {
            // Bytes handed to the caller were detached already.
            fileSystem.reset();
        }
        CMediaElem::s_bForceExport = false;
        // Cleared only if it still points to this document, so that another document's
        // registration is kept.
        if (CSketchDoc::m_pActiveDocForXKS == m_doc)
            CSketchDoc::m_pActiveDocForXKS = nullptr;
        if (m_setsDocumentType)
            m_doc->m_xksDocumentType = 0;
        CKestoXKSHandler::SetProcessingXKSFile(false);
        // A caller that did not use ClearSaveFlags, such as the document page write, keeps the
        // flags as they are now.
        if (m_keepsSaveFlags) {
            m_doc->m_sameFileSave = m_sameFileSave;
            m_doc->m_realSave = m_realSave;
        }
    }
    XKSFragmentWriter(const XKSFragmentWriter&) = delete;
    XKSFragmentWriter& operator=(const XKSFragmentWriter&) = delete;

    // The same-file and real-save flags are cleared for the write and put
    // back at its end.
    void ClearSaveFlags()
    {
        m_keepsSaveFlags = true;
        m_doc->m_sameFileSave = false;
        m_doc->m_realSave = false;
    }

    void ReleaseWriter()
    {
        // Does nothing after a complete WriteBody, which has already deleted the writer. On an
        // early exit the file is asked to delete it first; a pointer still set afterwards is
        // deleted directly.
        if (writer && file) {
            file->deleteXMLWriter(writer);
            if (writer)
                delete writer;
        }
        writer = nullptr;
    }

    // Opens a package in a new in-memory file system.
    void OpenMemory()
    {
        // Held as a member so that it outlives `file`, which works on it until CloseMemory or the
        // destructor closes the file.
        fileSystem = std::make_unique<InMemoryPKG_QELTFileSystem>();
        if (!m_doc->OpenXKSMemoryFile(fileSystem.get(), file) || !file)
            throw FragmentFailed{};
    }
    void OpenCustom()
    {
        // Set before the open, so that the destructor picks the matching close even if the open
        // fails with `file` already set.
        customContainer = true;
        if (!m_doc->OpenXKSCustomContainer(file) || !file)
            throw FragmentFailed{};
    }
    // Opens a new package beside `finalPath`, created 0600 and exclusively.
    void OpenStagedPackage(const std::string& finalPath)
    {
        // The temporary file goes into the target's own folder so that the later rename stays
        // within one file system. "/a/b/x.ksa" gives "/a/b", a bare "x.ksa" gives ".", and
        // "/x.ksa" gives an empty folder, which still forms a path in the root.
        const size_t slash = finalPath.find_last_of('/');
        const std::string folder = slash == std::string::npos ? std::string(".") : finalPath.substr(0, slash);
        std::string pattern = folder + "/.kesto-fragment-XXXXXX";
        // mkstemp replaces the X characters in place, so it needs a writable, zero-terminated
        // buffer rather than the string itself.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = ::mkstemp(name.data());
        if (fd < 0)
            throw FragmentFailed{};
        ::close(fd);
        // Recorded before the package is opened, so that a failing open still gets the file
        // removed by the destructor. The descriptor is no longer needed: mkstemp has reserved the
        // name, and OpenXKS opens the file by path.
        staged = name.data();
        Check(wadr::CWadrel::OpenXKS(staged.c_str(), wadr::kContainerNew, file, Sample_QELTFileSystem::getInstance(),
                                     nullptr, nullptr));
        if (!file)
            throw FragmentFailed{};
    }

    void MakeWriter(bool inMemory)
    {
        if (!m_doc->CreateXKSWriter(file, writer, inMemory) || !writer)
            throw FragmentFailed{};
    }

    // The outer sequence every fragment writes around its timeline.
    template <typename Timeline>
    void WriteBody(const TVectorOfLibraryFolders& folders, const TVectorOfLibraryItemRefs& refs, bool forceExport,
                   int symbolArgument, Timeline&& timeline)
    {
        // Needs an open file and a writer from MakeWriter. The stages run in a fixed order:
        // attributes, folders, fonts, media, symbols, timeline, persistent data, document end. On
        // return the writer is gone but the file is still open, and the caller must close it with
        // the method that fits its container.
        if (!m_doc->WriteXKSDocumentAttributes(file, writer))
            throw FragmentFailed{};
        if (!folders.empty()) {
            std::vector<CLibraryFolder*> list(folders.begin(), folders.end());
            if (!sketchdocxks::WriteFolders(m_doc, file, writer, list))
                throw FragmentFailed{};
        }
        if (!refs.empty()) {
            std::vector<CMediaElem*> media;
            std::vector<CDocumentPage*> symbols;
            std::vector<CFontElem*> fonts;
            SortReferences(m_doc, refs, media, symbols, fonts);
            // No fonts section is written when the references name no usable font, so the fragment
            // does not carry an empty one.
            if (!fonts.empty()) {
                Check(writer->startProperty(kFonts));
                for (CFontElem* font : fonts)
                    if (!font->WriteXKS(writer, file))
                        throw FragmentFailed{};
                Check(writer->endProperty(kFonts));
            }
            // A static flag shared by all media elements, so it is raised just around WriteMedia.
            // The result is kept and tested after the flag is lowered, which covers a false
            // return; if WriteMedia throws, the destructor lowers it.
            CMediaElem::s_bForceExport = forceExport;
            const bool mediaWritten = sketchdocxks::WriteMedia(file, writer, media);
            CMediaElem::s_bForceExport = false;
            // The memory limit is polled after the large stages, so a fragment that has outgrown
            // it is given up before more is written.
            if (!mediaWritten || Overflowed())
                throw FragmentFailed{};
            if (!sketchdocxks::WriteSymbols(m_doc, file, writer, symbols, symbolArgument) || Overflowed())
                throw FragmentFailed{};
        }
        // The callback writes the whole timelines section, its start and end included. It may
        // throw FragmentFailed to abandon the fragment.
        timeline();
        if (Overflowed())
            throw FragmentFailed{};
        if (CPersistentData* data = m_doc->GetPersistentData())
            if (!data->WriteXKS(writer))
                throw FragmentFailed{};
        // The version picks the closing call: 114 still ends with endDOMDocument, 115 and later
        // with endDOMDocument2.
        Check(m_doc->m_saveAsVersion > 114 ? writer->endDOMDocument2() : writer->endDOMDocument());
        // The writer has to be finished before the container is closed. A pointer that is still
        // set afterwards counts as a failed write.
        Check(file->deleteXMLWriter(writer));
        if (writer)
            throw FragmentFailed{};
    }

    // False for staged and custom containers, which have no in-memory file system, so the shared
    // code can ask without knowing the container.
    bool Overflowed() const { return fileSystem && fileSystem->memoryExhausted(); }

    // Closes the in-memory package and hands its bytes over.
    void CloseMemory(const char*& bytes, uint64_t& length)
    {
        // `file` is given up before the close, so that a throw from here on does not make the
        // destructor close it a second time.
        wadr::CXKSFile* closing = file;
        file = nullptr;
        // The limit is tested once more after closing, which covers bytes added by the close
        // itself. A cut-off package is thus not handed out as a good one.
        if (!m_doc->CloseXKSMemoryFile(closing) || Overflowed())
            throw FragmentFailed{};
        const char* data = nullptr;
        unsigned long size = 0;
        if (!fileSystem->mainFile().getFileData(data, size) || size == 0)
            throw FragmentFailed{};
        // The array the file grew is a new[] array: the caller owns it now.
        fileSystem->mainFile().detachData();
        // Nothing after this point can fail, so a failed call leaves the caller's `bytes` and
        // `length` as they were.
        bytes = data;
        length = size;
    }

    // Closes the staged package and renames it to `finalPath`.
    void CloseStagedPackage(const std::string& finalPath)
    {
        wadr::CXKSFile* closing = file;
        file = nullptr;
        // If the close reports an error, `staged` is still set and the destructor removes the
        // file. The final path receives a package only after it was closed successfully.
        Check(wadr::CWadrel::CloseXKS(closing, nullptr, nullptr, nullptr));
        ::chmod(staged.c_str(), 0600);
        if (std::rename(staged.c_str(), finalPath.c_str()) != 0)
            throw FragmentFailed{};
        // The temporary name no longer exists after the rename; clearing it tells the destructor
        // that there is nothing to remove.
        staged.clear();
    }

    wadr::CXKSFile* file = nullptr;
    wadr::IXKSHandler* writer = nullptr;
    // Set for in-memory packages only; Overflowed relies on it being null for the others.
    std::unique_ptr<InMemoryPKG_QELTFileSystem> fileSystem;
    bool customContainer = false;
    // Path of the temporary package while it waits for its rename, otherwise empty.
    std::string staged;

private:
    CSketchDoc* m_doc;
    bool m_setsDocumentType;
    bool m_sameFileSave;
    bool m_realSave;
    bool m_keepsSaveFlags = false;
};

// Returns an empty string when there is no configuration folder. Both the clipboard write and the
// clipboard read test for that and fail, rather than use a bare file name relative to the current
// folder.
CString CSketchDoc::GetXKSTemporaryFilePath()
{
    const CString folder = SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig);
    if (folder.IsEmpty())
        return CString();
    return folder + CString(xksTemporaryFileName);
}

// fileType selects the container and what the caller gets back. 0 writes the temporary package and
// returns its path as the bytes, 1 fills the custom container and leaves `bytes` and `length`
// untouched, and 2 returns the package itself. For 0 and 2 the caller owns the array. Failures
// come back as false; no exception leaves the method.
bool CSketchDoc::WriteXKSClipboardDocument(int fileType, const TVectorOfPicObj& elements,
                                           const TVectorOfLibraryFolders& folders,
                                           const TVectorOfLibraryItemRefs& refs, const char*& bytes,
                                           uint64_t& length, bool forceExport, int symbolArgument)
{
    if (fileType < 0 || fileType > 2)
        return false;
    try {
        // Declared inside the try block, so its cleanup has finished and the document state is
        // back before the catch block returns false.
        XKSFragmentWriter w(this, true, 2);
        w.ClearSaveFlags();
        std::string temporary;
        if (fileType == 0) {
            temporary = ConfigurationTemporaryPath();
            if (temporary.empty())
                return false;
            ::unlink(temporary.c_str());
            // The package of an earlier copy has just been unlinked. If this write fails, no old
            // package is left at the path to be pasted in place of the new selection.
            w.OpenStagedPackage(temporary);
        } else if (fileType == 2) {
            w.OpenMemory();
        } else {
            w.OpenCustom();
        }
        w.MakeWriter(true);
        // Set after the container and writer exist; the destructor of `w` takes it back on success
        // and failure alike.
        m_pActiveDocForXKS = this;
        w.WriteBody(folders, refs, forceExport, symbolArgument, [&] {
            StartOneElementTimeline(w.writer, 1);
            for (CPicObj* element : elements) {
                if (!element)
                    continue;
                element->WriteXKS(w.writer, w.file, -1);
                if (w.Overflowed())
                    throw FragmentFailed{};
            }
            EndOneElementTimeline(w.writer);
        });
        if (fileType == 2) {
            w.CloseMemory(bytes, length);
        } else if (fileType == 1) {
            // Taken out of `w` first, so that its destructor does not close the container again.
            wadr::CXKSFile* closing = w.file;
            w.file = nullptr;
            if (!CloseXKSCustomContainer(closing))
                return false;
        } else {
            w.CloseStagedPackage(temporary);
            // The path itself is the clipboard content here. ReadXKSClipboardDocument compares it
            // with the same ConfigurationTemporaryPath result, so writer and reader must go on
            // building the path the same way.
            bytes = CopyBytes(temporary.data(), temporary.size());
            length = temporary.size();
        }
        return true;
    } catch (...) {
        return false;
    }
}

// Unlike the clipboard write, this opens just the timeline and its layers section: the layers
// write their own content, limited by `selection`. Objects that are not layers are skipped. The
// document type is not set for this kind of fragment.
bool CSketchDoc::WriteXKSLayersDocument(const TVectorOfPicObj& layers, const TVectorOfLibraryFolders& folders,
                                        const TVectorOfLibraryItemRefs& refs, const CFrameSelection* selection,
                                        const char*& bytes, uint64_t& length)
{
    try {
        XKSFragmentWriter w(this, false, 0);
        w.ClearSaveFlags();
        w.OpenMemory();
        w.MakeWriter(true);
        w.WriteBody(folders, refs, false, -1, [&] {
            Check(w.writer->startProperty(kTimelines));
            Check(w.writer->startDOMTimeline("Scene 1", 0, nullptr));
            Check(w.writer->startProperty(kLayers));
            for (CPicObj* object : layers) {
                CPicLayer* layer = object ? object->GetCPicLayerPtr() : nullptr;
                if (!layer)
                    continue;
                if (!layer->WriteXKSForFrameSelection(w.writer, w.file, selection) || w.Overflowed())
                    throw FragmentFailed{};
            }
            Check(w.writer->endProperty(kLayers));
            Check(w.writer->endDOMTimeline());
            Check(w.writer->endProperty(kTimelines));
        });
        w.CloseMemory(bytes, length);
        return true;
    } catch (...) {
        return false;
    }
}

// Refuses a null page and a page lying in the trash folder. The page writes its own timeline, so
// the callback supplies just the surrounding section. The save flags are not cleared here, so the
// page is written under their current values.
bool CSketchDoc::WriteXKSDocumentPageDocument(CDocumentPage* page, const TVectorOfLibraryFolders& folders,
                                              const TVectorOfLibraryItemRefs& refs, const char*& bytes,
                                              uint64_t& length)
{
    if (!page || page->GetParentID() == kTrashFolderID)
        return false;
    try {
        XKSFragmentWriter w(this, false, 0);
        w.OpenMemory();
        w.MakeWriter(true);
        w.WriteBody(folders, refs, false, -1, [&] {
            Check(w.writer->startProperty(kTimelines));
            if (!page->WriteXKS(w.writer, w.file))
                throw FragmentFailed{};
            Check(w.writer->endProperty(kTimelines));
        });
        w.CloseMemory(bytes, length);
        return true;
    } catch (...) {
        return false;
    }
}

bool CSketchDoc::WriteXKSForLaunchEdit(const char16_t* pathArg, const TVectorOfLibraryFolders& folders,
                                       const TVectorOfLibraryItemRefs& refs, const TVectorOfPicObj& elements,
                                       int duration)
{
    if (!pathArg || !*pathArg)
        return false;
    // Saved outside the try block and restored after it, so the version comes back on both
    // outcomes. The two flag scopes likewise outlive the fragment writer and restore their flags
    // after it has cleaned up.
    const int saveAsVersion = m_saveAsVersion;
    FlagScope folderFlag(m_openedAsXKSFolder, false);
    FlagScope uncompressed(m_uncompressed, m_uncompressed);
    bool ok = false;
    try {
        XKSFragmentWriter w(this, true, 3);
        w.ClearSaveFlags();
        // The outside editor's document is always a package.
        s_tmpXKSFileName = CString(pathArg);
        // The path also stays behind in the static s_tmpXKSFileName. ReadXKSClipboardDocument
        // reads from there when it is called with fileType 0 and no bytes, so a later launch edit
        // redirects that read.
        const std::string path = s_tmpXKSFileName.ToUtf8();
        w.OpenStagedPackage(path);
        w.MakeWriter(false);
        m_pActiveDocForXKS = this;
        w.WriteBody(folders, refs, true, -1, [&] {
            // The frame lasts at least one frame: 12 stays 12, while 0 and -5 become 1.
            StartOneElementTimeline(w.writer, duration > 0 ? duration : 1);
            for (CPicObj* element : elements)
                if (element)
                    element->WriteXKS(w.writer, w.file, -1);
            EndOneElementTimeline(w.writer);
        });
        w.CloseStagedPackage(path);
        ok = true;
    } catch (...) {
        ok = false;
    }
    m_saveAsVersion = saveAsVersion;
    return ok;
}

// Runs the regular OnSaveDocument with the document marked as writing a copy, then puts back the
// state a save changes. The open document thus keeps its modified mark, purpose, version and
// failure flag whether or not the copy succeeded.
bool CSketchDoc::WriteXKSForSaveAsCopy(const char16_t* pathArg)
{
    if (!pathArg || !*pathArg)
        return false;
    const bool modified = IsModified();
    const int purpose = m_writePurpose;
    const int saveAsVersion = m_saveAsVersion;
    const bool xksSaveFailed = m_xksSaveFailed;
    bool ok = false;
    {
        FlagScope copy(m_copyWriting, true);
        FlagScope realSave(m_realSave, false);
        FlagScope uncompressed(m_uncompressed, m_uncompressed);
        // The path of the copy decides between folder and package format, not the way the open
        // document is stored.
        FlagScope folder(m_openedAsXKSFolder, IsXksFile(CString(pathArg)));
        FlagScope sameFile(m_sameFileSave, m_sameFileSave);
        m_writePurpose = 1;
        ok = OnSaveDocument(pathArg);
    }
    // Done after the inner block, when the flag scopes have already restored their flags, so this
    // call no longer sees the document as writing a copy.
    SetModifiedFlag(modified, true);
    m_writePurpose = purpose;
    m_saveAsVersion = saveAsVersion;
    m_xksSaveFailed = xksSaveFailed;
    return ok;
}

// Called on the open document and fills `target`. fileType has the same meaning as in
// WriteXKSClipboardDocument. With 1 the bytes are not used; with 0 and no bytes the path of the
// last launch edit is read. A false result can leave `target` partly filled.
bool CSketchDoc::ReadXKSClipboardDocument(int fileType, CSketchDoc* target, const char* bytes, uint64_t length)
{
    if (!target || fileType < 0 || fileType > 2)
        return false;
    if (fileType == 2 && (!bytes || length == 0))
        return false;
    // A path is never longer than a path can be; the package bytes are
    // read within their length only.
    if (fileType == 0 && bytes && length > kMaxPathBytes)
        return false;

    std::string path;
    if (fileType == 0) {
        if (bytes && length) {
            path.assign(bytes, bytes + length);
            // Cuts the text at its first zero byte, so a path sent with its terminator compares
            // equal to one sent without: "abc" plus a zero, length 4, becomes "abc" of length 3.
            path = path.c_str();  // as a zero-terminated text
            // Only the configuration folder's own temporary package.
            const std::string own = ConfigurationTemporaryPath();
            if (own.empty() || path != own)
                return false;
        } else {
            path = s_tmpXKSFileName.ToUtf8();
            if (path.empty())
                return false;
        }
    }

    if (target->GetFrameRate() != GetFrameRate())
        target->SetFrameRate(GetFrameRate());

    // No return lies between this line and the matching reset near the end, since the try block
    // catches everything. An early return added in between would leave the flag on.
    CKestoXKSHandler::SetProcessingXKSFile(true);
    std::unique_ptr<InMemoryPKG_QELTFileSystem> fileSystem;
    wadr::CXKSFile* file = nullptr;
    bool ok = false;
    bool richText = false;
    bool armature = false;
    target->MediaState().xksDocument = true;
    try {
        xqelt::QELTError* opened = nullptr;
        if (fileType == 1) {
            opened = wadr::CWadrel::OpenXKSCustom(kCustomDocumentName, wadr::kContainerRead, file,
                                                  wadr::getMemContainerFactory(), nullptr, nullptr);
        } else if (fileType == 2) {
            fileSystem = std::make_unique<InMemoryPKG_QELTFileSystem>(bytes, static_cast<unsigned long>(length));
            opened = wadr::CWadrel::OpenXKS(kMemoryFileName, wadr::kContainerRead, file, fileSystem.get(), nullptr,
                                            nullptr);
        } else {
            opened = wadr::CWadrel::OpenXKS(path.c_str(), wadr::kContainerRead, file,
                                            Sample_QELTFileSystem::getInstance(), nullptr, nullptr);
        }
        // A record of lesser severity does not stop the read; the check on `file` then decides
        // whether there is something to parse.
        if (opened && opened->m_severity == xqelt::kQELTSeverityError)
            throw opened;
        if (!file)
            throw FragmentFailed{};

        {
            // The flag is static and may still be set from an earlier parse, so it is cleared
            // before each one.
            CKestoXKSHandler::m_xksParsingError = false;
            auto handler = std::make_unique<CKestoXKSHandler>(target, file, true, true, nullptr);
            xqelt::QELTError* parsed = file->parseXMLFile(handler.get(), nullptr);
            // Either sign of trouble is traced, but not each one ends the read. A record with
            // error severity fails, and so does the flag without a record; a record of lesser
            // severity is traced and the read goes on.
            if (parsed || CKestoXKSHandler::m_xksParsingError) {
                SketchUtilities::AppendMessageToTrace(kParseFailed);
                TraceDamagedItems(target);
                if (!parsed || parsed->m_severity == xqelt::kQELTSeverityError)
                    throw FragmentFailed{};
            }
            // Copied out while the handler still exists; it is destroyed at the end of this block,
            // and the conversions at the end of the method need both answers.
            richText = handler->HasVeldsparText();
            armature = handler->HasArmature();
        }
        // What the fragment left for later is read now: the package goes
        // away with this call.
        if (CLibraryController* controller = target->GetLibraryController()) {
            // Iterates over a copy of the list, so that items added to the library while a page
            // loads do not disturb the loop.
            const TVectorOfLibraryItems items = controller->GetItems();
            for (CLibraryItem* item : items) {
                if (item->IsLibraryDocumentPage()) {
                    auto* page = static_cast<CDocumentPage*>(item);
                    if (page->IsDelayLoad() && !page->GetIncludeHref().IsEmpty())
                        page->LoadFromXKS(target, file, &ReadSymbolFileWithBinding);
                } else if (item->IsLibraryMediaElem()) {
                    auto* media = static_cast<CMediaElem*>(item);
                    // A medium whose cached file already exists on disk is not extracted again.
                    if (!SketchUtilities::FileExists(media->GetCachedXksMediaFilename()))
                        media->ReadCachedXksMediaFileFromXKS(file);
                }
            }
        }
        // Cleared before the close, so that the catch block does not close the same file again
        // when the close reports an error.
        wadr::CXKSFile* closing = file;
        file = nullptr;
        xqelt::QELTError* closed = wadr::CWadrel::CloseXKS(closing, nullptr, nullptr, nullptr);
        if (closed && closed->m_severity == xqelt::kQELTSeverityError)
            throw FragmentFailed{};
        ok = true;
    } catch (...) {
        if (file)
            wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr);
        ok = false;
    }
    // The array came from the caller. It is detached before the file system is destroyed at the
    // end of the method, so that the file system does not release it.
    if (fileSystem)
        fileSystem->mainFile().detachData();
    CKestoXKSHandler::SetProcessingXKSFile(false);
    // Rich text of the clipboard becomes classic text before it is pasted.
    if (ok && richText)
        veldspar2classic::ChangeAllToClassic(target, !g_bSuppressForcedAlerts);
    // And its pose animation plain keyframes.
    if (ok && armature)
        ikSpan2Static::ChangeAllIKSpansToStatic(target, !g_bSuppressForcedAlerts, false);
    // The conversions above do not change the result: true means that the fragment was parsed, its
    // delayed items were handled and the package was closed without an error.
    return ok;
}
