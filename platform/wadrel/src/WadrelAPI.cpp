// The library's two exported functions and the tables they hand out.
#include "wadrel/Wadrel.h"

#include "WadrelContainer_p.h"
#include "wadrel/WadrelNames.h"
#include "wadrel/WadrelPaths.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>

using xqelt::QELTError;

namespace wadrel::lib {

namespace {

// Turns the opaque handle the program holds back into the Document that FinishOpen released into
// it. The cast checks nothing, so the functions here test the handle for null before they use the
// result.
Document* DocumentOf(void* handle)
{
    return static_cast<Document*>(handle);
}

// BuildTables also stores this function as the first content of the table slots, so a program that
// calls a slot with no entry of its own gets this error record back.
QELTError* NotAvailable()
{
    return LibraryError(xqelt::kQELTErrorUnclassified, kErrNotAvailable,
                        "This operation is not available in this library.");
}

// Nothing the library meets crosses back into the program as an exception.
QELTError* Unexpected()
{
    // The catch-all blocks call this, so the kind and text of the exception are lost and the
    // program sees one fixed number and message.
    return LibraryError(xqelt::kQELTErrorUnclassified, kErrInputOutput, "The operation failed unexpectedly.");
}

QELTError* BadArgument()
{
    return LibraryError(xqelt::kQELTErrorUnclassified, kErrBadArgument, "A required argument is missing.");
}

QELTError* RefusedPath()
{
    return LibraryError(xqelt::kQELTErrorReader, kErrRefusedPath,
                        "The path would leave the document or is not a valid path.");
}

QELTError* ReadOnly()
{
    return LibraryError(xqelt::kQELTErrorWriter, kErrReadOnly, "The document is open for reading only.");
}

// The folder of a folder-path root; null for an unknown root.
const char* RootPrefix(int32_t root)
{
    switch (root) {
    case wadr::kRootLibrary:
        return names::kLibraryRoot;
    case wadr::kRootBin:
        return names::kBinRoot;
    case wadr::kRootScripts:
        return names::kScriptsRoot;
    default:
        return nullptr;
    }
}

// The container path of a path under a root; empty when refused.
std::string RootedPath(int32_t root, const char* path, bool folder)
{
    // An empty result stands for a refusal of whatever kind: an unknown root, a null path or a
    // path the check rejects. Callers test for empty and answer with RefusedPath, so a null path
    // is reported that way too.
    const char* prefix = RootPrefix(root);
    if (!prefix || !path)
        return std::string();
    std::string relative(path);
    // Folders carry a trailing "/" among the known paths, and prefix searches depend on it. A
    // folder given as "a/b" therefore becomes "a/b/" before the check.
    if (folder && !relative.empty() && relative.back() != '/')
        relative += '/';
    // The check sees just the part below the root; the root's own prefix is added after it has
    // passed.
    if (!IsSafeContainerPath(relative, folder))
        return std::string();
    return prefix + relative;
}

// Null stands for an unknown kind, which the callers answer as a bad argument. The names are full
// container paths, so they are used without RootedPath.
const char* ReservedName(int32_t kind)
{
    switch (kind) {
    case wadr::kReservedMetadata:
        return names::kReservedMetadata;
    case wadr::kReservedMobileSettings:
        return names::kReservedMobile;
    case wadr::kReservedPublishSettings:
        return names::kReservedPublish;
    default:
        return nullptr;
    }
}

// Must hold before a storage is opened: FinishOpen treats whatever is not kContainerNew as an
// existing document, so an unknown number would otherwise be loaded as one.
bool ValidMode(int32_t mode)
{
    return mode == wadr::kContainerRead || mode == wadr::kContainerNew || mode == wadr::kContainerUpdate;
}

// Last step of both ways to open. The handle is written only on success; from then on the program
// owns the document until ContainersClose takes it back.
QELTError* FinishOpen(std::unique_ptr<Storage> storage, int32_t mode, const char* docName, void** handle)
{
    // A null name becomes an empty one, which initialiseNew reads as "make no document file".
    auto document = std::make_unique<Document>(std::move(storage), mode, docName ? docName : "");
    if (mode == wadr::kContainerNew) {
        if (QELTError* error = document->initialiseNew()) {
            // Closing with false drops the half-made document instead of keeping it. The
            // unique_ptr deletes the Document on return, and the caller's handle stays untouched.
            document->storage().close(false);
            return error;
        }
    } else {
        document->loadContents();
    }
    *handle = document.release();
    return nullptr;
}

// The reference checks need the document's XML, which this library does not
// scan: they answer "not available" in their own form.
QELTError* CheckNotAvailable(void*, void*, const char*, const WadrelWord*)
{
    return NotAvailable();
}

// Interface 1 ------------------------------------------------------------

QELTError* ContainersOpen(const char* path, int32_t mode, void** handle, void* fileSystem, const char* docName,
                          const WadrelWord* fileSystemTable)
{
    try {
        // The document name may be null and is not tested here, while an empty path counts as a
        // missing one.
        if (!path || !*path || !handle || !fileSystem || !fileSystemTable)
            return BadArgument();
        if (!ValidMode(mode))
            return LibraryError(xqelt::kQELTErrorUnclassified, kErrBadMode, "The open mode is not known.");
        QELTError* error = nullptr;
        // A null storage is the sign of failure, and the error record then says why.
        std::unique_ptr<Storage> storage = OpenPackageStorage(path, mode, TableObject{fileSystem, fileSystemTable}, error);
        if (!storage)
            return error;
        return FinishOpen(std::move(storage), mode, docName, handle);
    } catch (...) {
        return Unexpected();
    }
}

// The paths and names are checked in Document::saveAs. The handle stays valid afterwards, whether
// the save worked or not, so a ContainersClose is still due.
QELTError* ContainersSaveAs(void* handle, const char* savePath, const char* newDocName, const char* oldDocName)
{
    try {
        if (!handle)
            return BadArgument();
        return DocumentOf(handle)->saveAs(savePath, newDocName, oldDocName);
    } catch (...) {
        return Unexpected();
    }
}

QELTError* ContainersClose(void* handle)
{
    try {
        if (!handle)
            return BadArgument();
        // Takes ownership back from the program. The document and the items it handed out are
        // destroyed on return, even when close reports an error or throws, so neither the handle
        // nor an item pointer may be used again.
        std::unique_ptr<Document> document(DocumentOf(handle));
        return document->close();
    } catch (...) {
        return Unexpected();
    }
}

// The counterpart of ContainersOpen for a container object the program supplies. There is no path,
// since the container itself knows where its entries live.
QELTError* ContainersOpenCustom(void* container, const WadrelWord* containerTable, int32_t mode, void** handle,
                                const char* docName)
{
    try {
        if (!container || !containerTable || !handle)
            return BadArgument();
        if (!ValidMode(mode))
            return LibraryError(xqelt::kQELTErrorUnclassified, kErrBadMode, "The open mode is not known.");
        QELTError* error = nullptr;
        std::unique_ptr<Storage> storage = OpenCustomStorage(TableObject{container, containerTable}, mode, error);
        if (!storage)
            return error;
        return FinishOpen(std::move(storage), mode, docName, handle);
    } catch (...) {
        return Unexpected();
    }
}

// Interface 4 ------------------------------------------------------------

QELTError* FileAddFolder(void* h, const char* path, wadr::IKSItem** out, int32_t root)
{
    try {
        if (!h || !out)
            return BadArgument();
        Document* document = DocumentOf(h);
        if (document->mode() == wadr::kContainerRead)
            return ReadOnly();
        // The trailing "/" is added when missing, so a program may name the folder with or without
        // it.
        std::string full = RootedPath(root, path, true);
        if (full.empty())
            return RefusedPath();
        if (!document->storage().makeDirectory(full))
            return LibraryError(xqelt::kQELTErrorWriter, kErrInputOutput, "The folder could not be made.");
        // Records the parent folders as well, so a later FileNextFolderItem lists them even if the
        // program never added them itself.
        document->noteWritten(full);
        *out = document->item(full, full.substr(full.find('/') + 1), true);
        return nullptr;
    } catch (...) {
        return Unexpected();
    }
}

// Removes a folder with everything the document knows below it; true when
// nothing of it is left.
bool RemoveTree(Document& document, const std::string& folder)
{
    Storage& storage = document.storage();
    // This is a copy, so the loops below don't depend on the set of known paths, which noteRemoved
    // changes at the end.
    std::vector<std::string> below = document.entriesBelow(folder);
    for (const std::string& path : below) {
        // Files go one by one here; folders are left to removeDirectory, which needs them to be
        // empty or empties them itself.
        if (path.back() != '/' && storage.exists(path) == wadr::kEntryTypeFile)
            storage.remove(path);
    }
    // The return value is not used. What the storage reports afterwards decides, both for the
    // folder and for each path that was known below it.
    storage.removeDirectory(folder);
    bool gone = storage.exists(folder) == wadr::kEntryTypeNone;
    for (const std::string& path : below)
        gone = gone && storage.exists(path) == wadr::kEntryTypeNone;
    // The known paths are dropped only when nothing is left, so after a partial removal the
    // leftovers still turn up in listings.
    if (gone)
        document.noteRemoved(folder);
    return gone;
}

QELTError* FileDeleteFolder(void* h, wadr::IKSItem* item)
{
    try {
        if (!h || !item)
            return BadArgument();
        Document* document = DocumentOf(h);
        if (document->mode() == wadr::kContainerRead)
            return ReadOnly();
        // Items reach the program through Document::item, so the interface pointer it passes back
        // points to an Item.
        auto* own = static_cast<Item*>(item);
        if (!own->isFolder())
            return LibraryError(xqelt::kQELTErrorWriter, kErrBadArgument, "The item is not a folder.");
        if (!RemoveTree(*document, own->fullPath()))
            return LibraryError(xqelt::kQELTErrorWriter, kErrInputOutput, "The folder could not be removed.");
        return nullptr;
    } catch (...) {
        return Unexpected();
    }
}

// Copies every file below one folder to another; false at the first failure.
bool CopyTree(Document& document, const std::string& from, const std::string& to)
{
    // Both paths end in "/", so this refuses "x/a/" to "x/a/c/" and "x/a/" to itself, but lets
    // "x/a/" to "x/ab/" through.
    if (to.compare(0, from.size(), from) == 0)
        return false;  // into itself
    if (!document.storage().makeDirectory(to))
        return false;
    document.noteWritten(to);
    // The loop runs over a copy of the known paths, because noteWritten adds to that set on each
    // round.
    for (const std::string& path : document.entriesBelow(from)) {
        // Swaps the leading folder: with from "x/a/" and to "x/b/", the path "x/a/c.js" loses its
        // first 5 characters and becomes "x/b/c.js".
        std::string target = to + path.substr(from.size());
        if (path.back() == '/') {
            if (!document.storage().makeDirectory(target))
                return false;
        } else {
            QELTError* error = nullptr;
            // Copies are stored without compression and without a time stamp, whatever the source
            // entry had. The second open is skipped when the first gave nothing.
            std::unique_ptr<InStream> in = document.storage().openRead(path, error);
            std::unique_ptr<OutStream> out =
                in ? document.storage().openWrite(target, wadr::kCompressionStored, nullptr, error) : nullptr;
            if (!in || !out)
                return false;
            uint8_t buffer[65536];
            for (;;) {
                size_t got = in->read(buffer, sizeof buffer);
                if (got == 0)
                    break;
                // A short write ends the whole copy, since a shortened file must not pass for a
                // complete one.
                if (out->write(buffer, got) != got)
                    return false;
            }
            // The entry counts as copied only once finish has succeeded, so noteWritten comes
            // after it.
            if (!out->finish())
                return false;
        }
        document.noteWritten(target);
    }
    return true;
}

// The unnamed number is accepted and ignored. A failure part-way leaves the entries copied so far
// in the document, and *out is not written.
QELTError* FileCopyFolder(void* h, wadr::IKSItem* item, const char* path, wadr::IKSItem** out, int32_t,
                          int32_t root)
{
    try {
        if (!h || !item || !out)
            return BadArgument();
        Document* document = DocumentOf(h);
        if (document->mode() == wadr::kContainerRead)
            return ReadOnly();
        auto* own = static_cast<Item*>(item);
        std::string target = RootedPath(root, path, true);
        // An item that is not a folder is answered as a refused path too, in the same test.
        if (target.empty() || !own->isFolder())
            return RefusedPath();
        if (!CopyTree(*document, own->fullPath(), target))
            return LibraryError(xqelt::kQELTErrorWriter, kErrInputOutput, "The folder could not be copied.");
        *out = document->item(target, target.substr(target.find('/') + 1), true);
        return nullptr;
    } catch (...) {
        return Unexpected();
    }
}

// No item comes back for the new place. Items of the old folder keep their old path, so the
// program has to look the moved entries up again, for instance with FileFindFolderItem.
QELTError* FileMoveFolder(void* h, wadr::IKSItem* item, const char* newPath, int32_t root)
{
    try {
        if (!h || !item)
            return BadArgument();
        Document* document = DocumentOf(h);
        if (document->mode() == wadr::kContainerRead)
            return ReadOnly();
        auto* own = static_cast<Item*>(item);
        std::string target = RootedPath(root, newPath, true);
        if (target.empty() || !own->isFolder())
            return RefusedPath();
        // The copy is complete before the old folder goes.
        if (!CopyTree(*document, own->fullPath(), target))
            return LibraryError(xqelt::kQELTErrorWriter, kErrInputOutput, "The folder could not be moved.");
        // When this fails, the finished copy stays and so does whatever is left of the old folder.
        if (!RemoveTree(*document, own->fullPath()))
            return LibraryError(xqelt::kQELTErrorWriter, kErrInputOutput, "The old folder could not be removed.");
        return nullptr;
    } catch (...) {
        return Unexpected();
    }
}

// Walks a root without keeping any position: the item passed in is the position. Each call builds
// the list anew, so entries added or removed between two calls are taken into account.
QELTError* FileNextFolderItem(void* h, wadr::IKSItem* item, wadr::IKSItem** next, int32_t root)
{
    try {
        if (!h || !next)
            return BadArgument();
        Document* document = DocumentOf(h);
        const char* prefix = RootPrefix(root);
        if (!prefix)
            return BadArgument();
        std::vector<std::string> entries = document->entriesBelow(prefix);
        auto it = entries.begin();
        if (item) {
            const std::string& current = static_cast<Item*>(item)->fullPath();
            // Finds the first path sorted after the current one, so the walk goes on even if the
            // current item has been deleted. With "x/a/", "x/a/b" and "x/c" known, "x/a/b" leads
            // to "x/c".
            it = std::upper_bound(entries.begin(), entries.end(), current);
        }
        *next = nullptr;
        // At the end *next stays null and no error is returned; that is how the program sees that
        // the walk is over.
        if (it != entries.end()) {
            bool folder = it->back() == '/';
            *next = document->item(*it, it->substr(std::strlen(prefix)), folder);
        }
        return nullptr;
    } catch (...) {
        return Unexpected();
    }
}

QELTError* FileFindFolderItem(void* h, const char* path, wadr::IKSItem** out, int32_t root)
{
    try {
        if (!h || !out || !path)
            return BadArgument();
        *out = nullptr;
        Document* document = DocumentOf(h);
        size_t length = std::strlen(path);
        // A trailing "/" asks for a folder. Without one the path is tried as given first and as a
        // folder second.
        bool folder = length > 0 && path[length - 1] == '/';
        std::string full = RootedPath(root, path, folder);
        if (full.empty())
            return RefusedPath();
        wadr::CustomContainerEntryType type = document->storage().exists(full);
        if (type == wadr::kEntryTypeNone && !folder) {
            // A folder named without its trailing "/".
            if (document->storage().exists(full + "/") == wadr::kEntryTypeDirectory ||
                document->known().count(full + "/")) {
                full += '/';
                type = wadr::kEntryTypeDirectory;
            }
        }
        // A folder may exist only as part of longer paths, with no entry of its own in the
        // storage. AddWithParents has put it among the known paths, so it is still found.
        if (type == wadr::kEntryTypeNone && document->known().count(full))
            type = folder ? wadr::kEntryTypeDirectory : wadr::kEntryTypeFile;
        // Not finding the item is no error: the program gets a null item and a null error.
        if (type == wadr::kEntryTypeNone)
            return nullptr;
        bool isFolder = type == wadr::kEntryTypeDirectory;
        // The storage may report a folder for a path written without "/", and items of folders
        // need the full form for prefix searches.
        if (isFolder && full.back() != '/')
            full += '/';
        *out = document->item(full, full.substr(full.find('/') + 1), isFolder);
        return nullptr;
    } catch (...) {
        return Unexpected();
    }
}

// Shared by the read entries. The stream and its table are written together and only on success;
// MakeInputHandle takes over the stream.
QELTError* OpenReadPath(Document* document, const std::string& full, void** stream, const WadrelWord** table)
{
    QELTError* error = nullptr;
    std::unique_ptr<InStream> in = document->storage().openRead(full, error);
    if (!in)
        return error;
    *stream = MakeInputHandle(std::move(in));
    *table = InputStreamTable();
    return nullptr;
}

// Shared by the write entries, and the one place where they test for a document opened for
// reading.
QELTError* OpenWritePath(Document* document, const std::string& full, int32_t method, const uint32_t* modStamp,
                         void** stream, const WadrelWord** table)
{
    if (document->mode() == wadr::kContainerRead)
        return ReadOnly();
    QELTError* error = nullptr;
    std::unique_ptr<OutStream> out = document->storage().openWrite(full, method, modStamp, error);
    if (!out)
        return error;
    // The path becomes known as soon as the stream is open, before any content is written, so a
    // listing made during the write already shows it.
    document->noteWritten(full);
    *stream = MakeOutputHandle(std::move(out));
    *table = OutputStreamTable();
    return nullptr;
}

QELTError* FileOpenReadAsset(void* h, const char* path, void** stream, const WadrelWord** table, int32_t root)
{
    try {
        if (!h || !stream || !table)
            return BadArgument();
        std::string full = RootedPath(root, path, false);
        if (full.empty())
            return RefusedPath();
        return OpenReadPath(DocumentOf(h), full, stream, table);
    } catch (...) {
        return Unexpected();
    }
}

QELTError* FileOpenReadAssetItem(void* h, wadr::IKSItem* item, void** stream, const WadrelWord** table)
{
    try {
        if (!h || !item || !stream || !table)
            return BadArgument();
        // An item carries its full container path, so neither a root nor RootedPath is needed
        // here.
        auto* own = static_cast<Item*>(item);
        if (own->isFolder())
            return LibraryError(xqelt::kQELTErrorReader, kErrBadArgument, "A folder has no content to read.");
        return OpenReadPath(DocumentOf(h), own->fullPath(), stream, table);
    } catch (...) {
        return Unexpected();
    }
}

// The three unnamed parameters are accepted and ignored; path, root, method and time stamp decide
// what is written.
QELTError* FileOpenWriteAsset(void* h, const char* path, void** stream, const WadrelWord** table, const char*,
                              int32_t, int32_t method, int32_t root, const uint32_t* modStamp, int32_t)
{
    try {
        if (!h || !stream || !table)
            return BadArgument();
        std::string full = RootedPath(root, path, false);
        if (full.empty())
            return RefusedPath();
        return OpenWritePath(DocumentOf(h), full, method, modStamp, stream, table);
    } catch (...) {
        return Unexpected();
    }
}

QELTError* FileOpenWriteAssetItem(void* h, wadr::IKSItem* item, void** stream, const WadrelWord** table,
                                  int32_t method, const uint32_t* modStamp, int32_t)
{
    try {
        if (!h || !item || !stream || !table)
            return BadArgument();
        auto* own = static_cast<Item*>(item);
        if (own->isFolder())
            return LibraryError(xqelt::kQELTErrorWriter, kErrBadArgument, "A folder has no content to write.");
        return OpenWritePath(DocumentOf(h), own->fullPath(), method, modStamp, stream, table);
    } catch (...) {
        return Unexpected();
    }
}

QELTError* FileOpenReadReserved(void* h, int32_t kind, void** stream, const WadrelWord** table)
{
    try {
        // Looked up before the argument test, so that one test also covers an unknown kind. The
        // lookup needs nothing but the number.
        const char* name = ReservedName(kind);
        if (!h || !stream || !table || !name)
            return BadArgument();
        return OpenReadPath(DocumentOf(h), name, stream, table);
    } catch (...) {
        return Unexpected();
    }
}

QELTError* FileOpenWriteReserved(void* h, int32_t kind, void** stream, const WadrelWord** table, int32_t method,
                                 const uint32_t* modStamp)
{
    try {
        const char* name = ReservedName(kind);
        if (!h || !stream || !table || !name)
            return BadArgument();
        return OpenWritePath(DocumentOf(h), name, method, modStamp, stream, table);
    } catch (...) {
        return Unexpected();
    }
}

QELTError* FileParseReservedFile(void* h, int32_t kind, void** tree)
{
    try {
        const char* name = ReservedName(kind);
        if (!h || !tree || !name)
            return BadArgument();
        *tree = nullptr;
        // The tree was set to null beforehand, so the program finds no stale pointer there if
        // parsing reports an error.
        return ParseReservedTree(DocumentOf(h)->storage(), name, tree);
    } catch (...) {
        return Unexpected();
    }
}

// Pre-parse: the attributes of the first element of an XML text.
void DecodeEntities(std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // One pass from left to right that does not look at its own output again: "&amp;lt;" becomes
    // "&lt;" and not "<". A "&" that starts none of the five entities is copied as it stands.
    for (size_t i = 0; i < text.size();) {
        static const std::pair<const char*, char> kEntities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto& [entity, ch] : kEntities) {
                size_t n = std::strlen(entity);
                if (text.compare(i, n, entity) == 0) {
                    out.push_back(ch);
                    i += n;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out.push_back(text[i++]);
    }
    text = std::move(out);
}

// A small scanner and not an XML parser: it skips what stands before the first element, then reads
// name and value pairs until something doesn't fit. For <D v="1&amp;2"> it gives v the value 1&2.
// Text without an element gives an empty map.
std::map<std::string, std::string> RootAttributes(const std::string& xml)
{
    std::map<std::string, std::string> attributes;
    size_t i = 0;
    for (;;) {
        i = xml.find('<', i);
        if (i == std::string::npos || i + 1 >= xml.size())
            return attributes;
        // Has to come before the test for "!" below, because a comment begins with "<!" too and
        // may hold a ">" that does not end it.
        if (xml.compare(i, 4, "<!--") == 0) {
            i = xml.find("-->", i + 4);
            if (i == std::string::npos)
                return attributes;
            continue;
        }
        if (xml[i + 1] == '?' || xml[i + 1] == '!') {
            i = xml.find('>', i + 1);
            if (i == std::string::npos)
                return attributes;
            continue;
        }
        break;
    }
    // The text may be cut off inside the tag, since the caller reads a bounded head. The
    // attributes complete up to that point still count.
    size_t end = xml.find('>', i);
    if (end == std::string::npos)
        end = xml.size();
    size_t p = i + 1;
    while (p < end && !std::isspace(static_cast<unsigned char>(xml[p])) && xml[p] != '/')
        ++p;
    while (p < end) {
        // Skipping "/" along with the spaces deals with a tag that closes itself, as in <D
        // v="1"/>.
        while (p < end && (std::isspace(static_cast<unsigned char>(xml[p])) || xml[p] == '/'))
            ++p;
        size_t nameStart = p;
        while (p < end && xml[p] != '=' && !std::isspace(static_cast<unsigned char>(xml[p])))
            ++p;
        std::string name = xml.substr(nameStart, p - nameStart);
        while (p < end && std::isspace(static_cast<unsigned char>(xml[p])))
            ++p;
        // Whatever is not name, "=" and a quoted value ends the scan, and the attributes found so
        // far are returned.
        if (p >= end || xml[p] != '=')
            break;
        ++p;
        while (p < end && std::isspace(static_cast<unsigned char>(xml[p])))
            ++p;
        if (p >= end || (xml[p] != '"' && xml[p] != '\''))
            break;
        // Remembers which quote opened the value, so the other kind may appear inside it.
        char quote = xml[p++];
        size_t close = xml.find(quote, p);
        if (close == std::string::npos || close > end)
            break;
        std::string value = xml.substr(p, close - p);
        DecodeEntities(value);
        // emplace doesn't replace, so of two attributes with the same name the first one stays.
        attributes.emplace(name, value);
        p = close + 1;
    }
    return attributes;
}

QELTError* FilePreParseVersion(void* h, const char* path, const char** version, const char** application,
                               const char** platform, const char** creator, int32_t* major, int32_t* minor,
                               int32_t* build)
{
    try {
        if (!h || !version || !application || !platform || !creator || !major || !minor || !build)
            return BadArgument();
        Document* document = DocumentOf(h);
        // Without a path the main XML is read. The path counts from the top of the container and
        // is not placed under a root.
        std::string file = path && *path ? std::string(path) : std::string(names::kMainXML);
        if (!IsSafeContainerPath(file))
            return RefusedPath();
        std::string head;
        QELTError* error = nullptr;
        // A file that can't be opened is not reported: the head stays empty, so the four texts
        // come out empty and the three numbers 0.
        if (std::unique_ptr<InStream> in = document->storage().openRead(file, error)) {
            // The root element opens the file; a bounded head is enough.
            uint8_t buffer[16384];
            // The limit is tested before each read, so the head ends at 262144 bytes or less than
            // one buffer beyond.
            while (head.size() < (256u << 10)) {
                size_t got = in->read(buffer, sizeof buffer);
                if (got == 0)
                    break;
                head.append(reinterpret_cast<const char*>(buffer), got);
            }
        }
        std::map<std::string, std::string> attributes = RootAttributes(head);
        auto text = [&](const char* name) {
            auto it = attributes.find(name);
            return it == attributes.end() ? std::string() : it->second;
        };
        // A missing or non-numeric attribute gives 0, and "12b" gives 12. Values beyond 32 bits
        // are held at the limit, so 3000000000 becomes 2147483647.
        auto number = [&](const char* name) {
            std::string value = text(name);
            char* end = nullptr;
            long n = std::strtol(value.c_str(), &end, 10);
            return static_cast<int32_t>(n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : n);
        };
        // The texts are kept in the document because the program receives bare pointers into them.
        // The pointers hold until the next call of this function on the same document, or until it
        // is closed.
        document->fVersion = text(names::kAttrFormatVersion);
        document->fApplication = text(names::kAttrApplication);
        document->fPlatform = text(names::kAttrPlatform);
        document->fCreator = text(names::kAttrCreator);
        *version = document->fVersion.c_str();
        *application = document->fApplication.c_str();
        *platform = document->fPlatform.c_str();
        *creator = document->fCreator.c_str();
        *major = number(names::kAttrMajor);
        *minor = number(names::kAttrMinor);
        *build = number(names::kAttrBuild);
        return nullptr;
    } catch (...) {
        return Unexpected();
    }
}

// Tables ----------------------------------------------------------------

WadrelWord Count(uintptr_t n)
{
    // The first word of a table is its length and not a function, so the number is carried in the
    // form of a pointer.
    return reinterpret_cast<WadrelWord>(n);
}

WadrelWord sContainersTable[kContainersTableLength];
WadrelWord sFileTable[kFileTableLength];
std::map<int32_t, const WadrelWord*> sExtraTables;

// Handed to InstallEventEntries as a callback. A null table is ignored, and a second table under
// the same id replaces the first.
void SetExtraTable(int32_t id, const WadrelWord* table)
{
    if (table)
        sExtraTables[id] = table;
}

// Runs once, from Wadrel_GetAPI, before a table is handed out. The order counts: fill, then
// length, then own entries, then what InstallEventEntries adds.
void BuildTables()
{
    // Fills slot 0 as well, so the length has to be written after this loop.
    for (WadrelWord& word : sContainersTable)
        word = AsWord(&NotAvailable);
    sContainersTable[0] = Count(kContainersTableLength);
    sContainersTable[containers::kOpen] = AsWord(&ContainersOpen);
    sContainersTable[containers::kSaveAs] = AsWord(&ContainersSaveAs);
    sContainersTable[containers::kClose] = AsWord(&ContainersClose);
    sContainersTable[containers::kOpenCustom] = AsWord(&ContainersOpenCustom);

    for (WadrelWord& word : sFileTable)
        word = AsWord(&NotAvailable);
    sFileTable[0] = Count(kFileTableLength);
    sFileTable[file::kAddFolder] = AsWord(&FileAddFolder);
    sFileTable[file::kDeleteFolder] = AsWord(&FileDeleteFolder);
    sFileTable[file::kMoveFolder] = AsWord(&FileMoveFolder);
    sFileTable[file::kCopyFolder] = AsWord(&FileCopyFolder);
    sFileTable[file::kNextFolderItem] = AsWord(&FileNextFolderItem);
    sFileTable[file::kFindFolderItem] = AsWord(&FileFindFolderItem);
    sFileTable[file::kOpenReadAsset] = AsWord(&FileOpenReadAsset);
    sFileTable[file::kOpenReadAssetItem] = AsWord(&FileOpenReadAssetItem);
    sFileTable[file::kOpenWriteAsset] = AsWord(&FileOpenWriteAsset);
    sFileTable[file::kOpenWriteAssetItem] = AsWord(&FileOpenWriteAssetItem);
    sFileTable[file::kOpenReadReserved] = AsWord(&FileOpenReadReserved);
    sFileTable[file::kOpenWriteReserved] = AsWord(&FileOpenWriteReserved);
    sFileTable[file::kPreParseVersion] = AsWord(&FilePreParseVersion);
    sFileTable[file::kParseReservedFile] = AsWord(&FileParseReservedFile);
    // These two slots get a function with their own parameter list, though the answer equals that
    // of an empty slot.
    sFileTable[file::kCheckReferences] = AsWord(&CheckNotAvailable);
    sFileTable[file::kCheckAssets] = AsWord(&CheckNotAvailable);

    // Comes last, because the fill loop above would wipe out entries installed earlier.
    TableRegistry registry{sFileTable, &SetExtraTable};
    InstallEventEntries(registry);
}

}  // namespace

// Lends out the document's storage; the document keeps owning it, so the pointer is of no use
// after the close.
Container* ContainerOf(void* handle)
{
    return handle ? &DocumentOf(handle)->storage() : nullptr;
}

}  // namespace wadrel::lib

extern "C" int32_t Wadrel_GetAPI(int32_t id, const WadrelWord** table)
{
    using namespace wadrel::lib;
    static std::once_flag sOnce;
    // Concurrent first calls wait here until the tables are complete, and later calls pass
    // straight through.
    std::call_once(sOnce, BuildTables);
    if (!table)
        return wadrel::kStatusUnknownAPI;
    switch (id) {
    case wadrel::kAPIContainers:
        *table = sContainersTable;
        return wadrel::kStatusOK;
    case wadrel::kAPIFile:
        *table = sFileTable;
        return wadrel::kStatusOK;
    case wadrel::kAPIXmlTree:
        *table = XmlTreeTable();
        return wadrel::kStatusOK;
    default:
        break;
    }
    // Ids outside the three fixed ones may have been added through SetExtraTable. For an id found
    // nowhere, *table is left as it was.
    auto it = sExtraTables.find(id);
    if (it == sExtraTables.end())
        return wadrel::kStatusUnknownAPI;
    *table = it->second;
    return wadrel::kStatusOK;
}

extern "C" int32_t Wadrel_GetVersion(const void** reserved1, const void** reserved2, const void** reserved3,
                                     const void** versionRecord)
{
    static const wadrel::VersionRecord sVersion = {{0, 0, 0, 0, 0}, 0x2050000u, 0x2000030u, 0};
    // The three reserved places are cleared even when the call then fails for want of a place for
    // the record.
    if (reserved1)
        *reserved1 = nullptr;
    if (reserved2)
        *reserved2 = nullptr;
    if (reserved3)
        *reserved3 = nullptr;
    // The record is static, so the pointer stays valid and must not be freed. 0 means success and
    // 1 that there was nowhere to put it.
    if (!versionRecord)
        return 1;
    *versionRecord = &sVersion;
    return 0;
}
