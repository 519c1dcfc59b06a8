// Swatch set files: the system's own colour-set file (".clr": the solid
// list and the gradient list, every fill detail, as two archived colour
// lists), the colour table (".act": 3-byte RGB entries, the solid list only)
// and the global colour table of a GIF file (read only, into the solid list).
//
// Files come from outside, so every reader is bounded: a ".clr" list holds
// at most 256 entries and its colour sets nest at most 8 deep (a set count
// is one byte, so at most 255 sets), a colour table is read at most 772
// bytes. A file is read whole before anything of the document changes: a
// damaged file changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mivrel/String.h"

class CColorList;
class CSketchDoc;

namespace swatchfiles {

inline constexpr int kMaxListEntries = 256;
inline constexpr int kMaxSetDepth = 8;
inline constexpr size_t kMaxColorTableBytes = 772;
// A ".clr" file larger than this is no swatch file.
inline constexpr size_t kMaxColorSetBytes = size_t{16} << 20;
// The head of a GIF file: signature, logical screen and the largest global
// colour table.
inline constexpr size_t kGifHeadBytes = 6 + 7 + 3 * 256;
// Classic type and creator codes of the files written.
inline constexpr unsigned kTypeColorSet = 0x4B636C72;     // "Kclr"
inline constexpr unsigned kTypeColorTable = 0x38424354;   // "8BCT"
inline constexpr unsigned kCreator = 0x564B5332;          // "VKS2"

// The two lists of a ".clr" file (either may be null: the file's null object).
struct ColorSetFile {
    std::unique_ptr<CColorList> solid;
    std::unique_ptr<CColorList> gradients;
    ColorSetFile();
    ~ColorSetFile();
    ColorSetFile(ColorSetFile&&) noexcept;
    ColorSetFile& operator=(ColorSetFile&&) noexcept;
};

// Each reader answers false with the reason in `error` for a file it
// cannot take.
bool ReadColorSet(const uint8_t* data, size_t size, ColorSetFile& out, std::string& error);
// Colour values 0xFFRRGGBB of every complete triple of the first 772 bytes;
// false for an empty file.
bool ReadColorTable(const uint8_t* data, size_t size, std::vector<uint32_t>& out, std::string& error);
// The global colour table (none when the file has no such table); false
// without the "GIF" signature, for an unknown version or a short head.
bool ReadGifPalette(const uint8_t* data, size_t size, std::vector<uint32_t>& out, std::string& error);

// The bytes of a ".clr" file holding the two lists (either may be null).
std::vector<uint8_t> ColorSetBytes(const CColorList* solid, const CColorList* gradients);
// The bytes of a colour table: the solid list's entries and then those of
// its colour sets, padded with black to 256 entries.
std::vector<uint8_t> ColorTableBytes(const CColorList* solid);

// Reads a whole file of at most `limit` bytes; false when it cannot be read.
bool ReadFileBytes(const CString& path, size_t limit, std::vector<uint8_t>& out);
// Writes the bytes beside the file and moves them over it, so that a
// failed write leaves the old file whole; false when it cannot be written.
bool WriteFileBytes(const CString& path, const std::vector<uint8_t>& bytes);

} // namespace swatchfiles

// The importers: the caller sets the replace flag, the document and the
// path, then calls Import once. True when the file was read and the
// document's lists changed; false when nothing changed (`Error()` says why).
class CColorSetImporter {
public:
    CColorSetImporter() = default;
    virtual ~CColorSetImporter() = default;
    virtual bool Import() { return false; }
    const std::string& Error() const { return m_error; }

    bool m_replace = false;
    CSketchDoc* m_document = nullptr;
    CString m_path;

protected:
    // The solid colours of a colour table or a palette, merged or replacing.
    bool InstallColours(const std::vector<uint32_t>& colours);
    std::string m_error;
};

class CColorSetImporterACT : public CColorSetImporter {
public:
    bool Import() override;
};

class CColorSetImporterKesto : public CColorSetImporter {
public:
    bool Import() override;
};

class CColorSetImporterGif : public CColorSetImporter {
public:
    bool Import() override;
};

// The exporters: the caller sets the document, the flag (the default
// swatch file is being written) and the path, then calls Export once.
class CColorSetExporter {
public:
    CColorSetExporter() = default;
    virtual ~CColorSetExporter() = default;
    virtual bool Export() { return false; }

    bool m_asDefault = false;
    CSketchDoc* m_document = nullptr;
    CString m_path;
};

class CColorSetExporterACT : public CColorSetExporter {
public:
    bool Export() override;
};

class CColorSetExporterKesto : public CColorSetExporter {
public:
    bool Export() override;
};
