// The data formats of sprite sheets: each plug-in names its data file's
// encoding and extension, its id and display name, the packing features it
// allows, and makes the data file's text of a sheet.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "mivrel/String.h"

class SpriteSheetFrame;
class TexturePacker;

namespace SpriteSheet {

extern const char16_t* const c_str_UTF16Encoding;
extern const char16_t* const c_str_UTF8Encoding;

class IExport {
public:
    virtual ~IExport() = default;
    CString encoding = CString(c_str_UTF16Encoding);
    // A UTF-8 or UTF-16 data file begins with its byte-order mark; a format
    // whose text names its own encoding (an XML declaration) turns it off.
    bool byteOrderMark = true;
    CString extension;
    CString identifier;
    CString displayName;

    virtual bool FeatureIsSupported(const CString& name) = 0;
    // Each appends the text it produces to `text`.
    virtual bool StartExport(TexturePacker* packer, CString& text) = 0;
    virtual bool ExportFrame(const SpriteSheetFrame& frame, bool trimming, CString& text) = 0;
    virtual bool FinishExport(TexturePacker* packer, CString& text) = 0;
    virtual void Cleanup() = 0;
};

// Writes a data file's text in the format's encoding: UTF-8 and UTF-16
// with their byte order marks (unless `byteOrderMark` is false), anything
// else as UTF-16 without one. The file is replaced only when it was
// written whole.
bool WriteDataText(const CString& path, const CString& text, const CString& encoding, bool byteOrderMark = true);

// The data formats by id (ascending), loaded on first use by the installed
// loader.
class DataLayoutPluginManager {
public:
    static DataLayoutPluginManager& GetInstance();
    // The loader fills the list of formats (kept by whoever made them).
    using Loader = std::function<void(std::vector<IExport*>& formats)>;
    static void SetLoader(Loader loader);
    // Null for an unknown id.
    IExport* GetPluginType(const CString& id);
    // Appends the formats in ascending id order.
    void GetPluginVector(std::vector<IExport*>& out);
    // Forgets the formats; the next use loads them again.
    void Reset();

private:
    void Load();
    bool m_loaded = false;
    std::map<std::u16string, IExport*> m_formats;
};

}  // namespace SpriteSheet
