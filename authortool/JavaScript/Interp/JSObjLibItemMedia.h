// What the bitmap, sound and video item classes share: the library item
// behind an object as a media item of one kind, the rows about the item's
// source file and library date, and the writing of an item to a file.
#pragma once

#include <jsapi.h>

#include "mivrel/String.h"

class CMediaElem;

namespace jslibitemmedia {

enum class Kind { kBitmap, kSound, kVideo, kAny };

// The media item behind the object when it is of the kind (null for a
// dead object, one in the trash or another kind).
CMediaElem* MediaOf(JSObject* obj, Kind kind);

enum class SourceRow {
    kPath,        // the source file as a file URI, or ""
    kExists,      // something is at the source path
    kIsCurrent,   // it is there and the item recorded its modification time
    kFileDate,    // its modification time, eight hexadecimal digits
    kItemDate,    // the item's library date, eight hexadecimal digits
};
// `path` replaces the item's source path when not null (a device video's).
bool GetSourceRow(JSContext* cx, CMediaElem* media, SourceRow row, JS::MutableHandleValue value,
                  const CString* path = nullptr);

// The local path of an export's file URI: empty for an empty URI; the
// folder is made when missing. False after "Invalid URI: x." for a text
// that is no URI or a folder that cannot be made.
bool ExportPath(JSContext* cx, const CString& uri, CString& path);

// Writes the item to the path (its extension chooses the format) through a
// file beside it that then takes its place, so that a failed write leaves
// a file already there as it was. True only when the file is there.
bool ExportToFile(CMediaElem* media, const CString& path, int quality);

bool SetString(JSContext* cx, const CString& text, JS::MutableHandleValue value);

// "The property x is currently read-only."; false.
bool ReportReadOnly(JSContext* cx, const char16_t* property);

// Keeps an item's content loaded for a scope.
class HeldMedia {
public:
    explicit HeldMedia(CMediaElem* media);
    ~HeldMedia();
    HeldMedia(const HeldMedia&) = delete;
    HeldMedia& operator=(const HeldMedia&) = delete;

private:
    CMediaElem* m_media;
};

}  // namespace jslibitemmedia
