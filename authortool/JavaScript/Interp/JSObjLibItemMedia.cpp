/*
 * Resolves script objects to media items and does the source-file and export work that several
 * item classes share. A class calls MediaOf first and goes on only if the result is not null. For
 * an export, ExportPath turns the script's URI into a local path and makes its folder, and
 * ExportToFile then writes there. An empty path passes the first and is turned down by the second,
 * so the script gets false and no error.
 */
#include "JavaScript/Interp/JSObjLibItemMedia.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "ImportExport/LibraryFiles.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Utility/JSScriptUtilities.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/MediaElem.h"
#include "Utility/FileOperations.h"
#include "Utility/PathUtilities.h"
#include "Utility/URI.h"
#include "mivrel/File.h"
#include "mivrel/Time.h"

namespace jslibitemmedia {

CMediaElem* MediaOf(JSObject* obj, Kind kind)
{
    CLibraryItem* item = JSInterp::JSObjectToLibItem(obj);
    if (!item || item->GetParentID() == kTrashFolderID || !item->IsLibraryMediaElem())
        return nullptr;
    auto* media = dynamic_cast<CMediaElem*>(item);
    if (!media)
        return nullptr;
    switch (kind) {
    case Kind::kBitmap:
        return media->IsMediaBits() ? media : nullptr;
    case Kind::kSound:
        return media->IsMediaSound() ? media : nullptr;
    case Kind::kVideo:
        return media->IsMediaVideoStream() ? media : nullptr;
    case Kind::kAny:
        return media;
    }
    return nullptr;
}

bool SetString(JSContext* cx, const CString& text, JS::MutableHandleValue value)
{
    JSString* str = JSUtility::NewString(cx, text);
    if (!str)
        return false;
    value.setString(str);
    return true;
}

bool ReportReadOnly(JSContext* cx, const char16_t* property)
{
    JSUtility::ReportText(cx, JSUtility::FormatText("$$$/IDS_JS_READ_ONLY_PROPERTY=The property @0 is currently read-only.",
                                                    CString(property)));
    return false;
}

HeldMedia::HeldMedia(CMediaElem* media) : m_media(media)
{
    // Needs a non-null item, so callers test it before opening the scope. The destructor's Release
    // pairs with this AddRef on every way out.
    m_media->AddRef();
}

HeldMedia::~HeldMedia()
{
    m_media->Release();
}

bool GetSourceRow(JSContext* cx, CMediaElem* media, SourceRow row, JS::MutableHandleValue value, const CString* path)
{
    // The path argument changes only the text that kPath shows; existence, currency and file date
    // are still taken from the item's own source path.
    const CString source = media->GetAbsPathName();
    const bool exists = !source.IsEmpty() && SketchUtilities::FileExists(source);
    switch (row) {
    case SourceRow::kPath: {
        const CString shown = path ? *path : source;
        if (shown.IsEmpty())
            return SetString(cx, CString(), value);
        CURI uri;
        uri.LocalPathToURI(shown);
        return SetString(cx, uri.ToString(false), value);
    }
    case SourceRow::kExists:
        value.setBoolean(exists);
        return true;
    case SourceRow::kIsCurrent:
        value.setBoolean(exists && !media->NeedsUpdating());
        return true;
    case SourceRow::kFileDate: {
        CFileStatus status;
        // A missing source or a failed status query leaves the time at 0, so the script gets zeros
        // and not an error.
        CTime time(static_cast<time_t>(0));
        if (exists && SketchUtilities::GetFileStatus(source, status))
            time = status.m_mtime;
        CString hex;
        JSUtility::CTimeToHexString(time, hex);
        return SetString(cx, hex, value);
    }
    case SourceRow::kItemDate: {
        CString hex;
        JSUtility::CTimeToHexString(media->GetModDateForLibrary(), hex);
        return SetString(cx, hex, value);
    }
    }
    return true;
}

bool ExportPath(JSContext* cx, const CString& text, CString& path)
{
    path.Empty();
    if (text.IsEmpty())
        return true;
    const CURI uri(text);
    const auto invalid = [&] {
        JSUtility::ReportText(cx, JSUtility::FormatText("$$$/IDS_JS_INVALID_URI=Invalid URI: @0.", text));
        return false;
    };
    if (!uri.IsValidURI())
        return invalid();
    path = uri.ToLocalPath();
    CString folder = path;
    GetPathFromFileName(folder);
    if (folder.IsEmpty() || SketchUtilities::FileExists(folder))
        return true;
    std::error_code error;
    // create_directories also returns false if the folder is already there, so the error code
    // decides, not the result.
    std::filesystem::create_directories(std::filesystem::path(folder.ToUtf8()), error);
    return !error || invalid();
}

bool ExportToFile(CMediaElem* media, const CString& path, int quality)
{
    if (path.IsEmpty())
        return false;
    const std::filesystem::path target(path.ToUtf8());
    // The same extension, so that the writer picks the same format.
    std::filesystem::path beside = target;
    // For a.png and process 42 the name is .a-42-writing.png. It lies in the target's own folder,
    // so the rename stays within one file system, and the process id keeps two running copies of
    // the program apart.
    beside.replace_filename("." + target.stem().string() + "-" + std::to_string(::getpid()) + "-writing" +
                            target.extension().string());
    std::error_code error;
    // Clears a leftover of the same name; finding none is no error.
    std::filesystem::remove(beside, error);
    const bool written = DoFileExportFromLibrary(media, CString::FromUtf8(beside.string()), quality) &&
                         std::filesystem::is_regular_file(beside, error);
    if (!written) {
        std::filesystem::remove(beside, error);
        return false;
    }
    // On POSIX systems this replaces an existing target in one step, so a reader finds either the
    // old file or the complete new one.
    std::filesystem::rename(beside, target, error);
    if (error) {
        std::filesystem::remove(beside, error);
        return false;
    }
    return std::filesystem::is_regular_file(target, error);
}

}  // namespace jslibitemmedia
