/*
 * Converts swatch lists to and from bytes in memory, and carries those bytes between the disk and
 * a document. An importer loads the file with ReadFileBytes, decodes it into objects of its own
 * and touches the document's lists only once decoding has succeeded. Colour tables and GIF
 * palettes both become plain colour values that end in InstallColours, while a colour set arrives
 * as complete lists. The exporters run the other way: the lists are encoded in memory first, then
 * WriteFileBytes puts the result in place with a rename.
 */
#include "ColorManagement/manager/SwatchFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocSwatches.h"
#include "ColorManagement/ColorList.h"
#include "ImportExport/GifReader.h"
#include "Utility/FileOperations.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

namespace swatchfiles {

namespace {

// Falls back to a fixed text, so that a failed read does not leave the caller with an empty
// reason.
std::string Reason(const CException& e)
{
    const std::string text = e.GetErrorMessage().ToUtf8();
    return text.empty() ? std::string("the file is damaged") : text;
}

// Packs the channels as 0xFFRRGGBB: 0x12, 0x34, 0x56 gives 0xFF123456. InstallColours assigns this
// value to SRGB::all unchanged.
uint32_t Opaque(uint8_t r, uint8_t g, uint8_t b)
{
    return 0xFF000000u | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
}

std::filesystem::path PathOf(const CString& path)
{
    return std::filesystem::path(path.ToUtf8());
}

} // namespace

// Defaulted here and not in the header, because destroying the unique_ptr members needs the
// complete CColorList, which the header only declares.
ColorSetFile::ColorSetFile() = default;
ColorSetFile::~ColorSetFile() = default;
ColorSetFile::ColorSetFile(ColorSetFile&&) noexcept = default;
ColorSetFile& ColorSetFile::operator=(ColorSetFile&&) noexcept = default;

bool ReadColorSet(const uint8_t* data, size_t size, ColorSetFile& out, std::string& error)
{
    // Emptied first and filled only by the move at the end, so after a failure the caller holds no
    // half-read set.
    out = ColorSetFile();
    if (size == 0) {
        error = "the file is empty";
        return false;
    }
    // CMemFile is given a writable buffer, so it works on a copy and the caller's bytes stay
    // const.
    std::vector<uint8_t> copy(data, data + size);
    CMemFile file(copy.data(), copy.size());
    try {
        ColorManagementRegisterClasses();
        // Must stay a named object that outlives both ReadObject calls; a temporary would be gone
        // before the first list is read.
        const CColorList::ReadLimits limits(kMaxListEntries, kMaxSetDepth);
        CArchive ar(&file, CArchive::load, 4096);
        ColorSetFile read;
        for (std::unique_ptr<CColorList>* list : {&read.solid, &read.gradients}) {
            CObject* object = ar.ReadObject(RUNTIME_CLASS(CColorList));
            // A null object is refused, so a successful read leaves both lists set.
            // CColorSetImporterKesto dereferences them without a check and relies on this.
            if (!object)
                AfxThrowNotSupportedException();
            auto* colours = static_cast<CColorList*>(object);
            // One list named twice would be owned twice.
            if (colours == read.solid.get())
                AfxThrowArchiveException(CArchiveException::badIndex, nullptr);
            list->reset(colours);
        }
        // Closed inside the try block and before `out` is filled, so an exception raised here also
        // counts as a failed read.
        ar.Close();
        out = std::move(read);
        return true;
    } catch (const CException& e) {
        error = Reason(e);
    }
    return false;
}

bool ReadColorTable(const uint8_t* data, size_t size, std::vector<uint32_t>& out, std::string& error)
{
    out.clear();
    if (size == 0) {
        error = "the file is empty";
        return false;
    }
    const size_t bytes = std::min(size, kMaxColorTableBytes);
    // Only complete triples count: 7 bytes give two colours and the last byte is ignored. Repeated
    // colours are kept here; InstallColours drops them.
    for (size_t i = 0; i + 3 <= bytes; i += 3)
        out.push_back(Opaque(data[i], data[i + 1], data[i + 2]));
    return true;
}

bool ReadGifPalette(const uint8_t* data, size_t size, std::vector<uint32_t>& out, std::string& error)
{
    out.clear();
    if (size == 0) {
        error = "the file is empty";
        return false;
    }
    // fmemopen takes a writable buffer, hence the copy, which has to live until fclose. The
    // palette lies within the head, so the image data behind it is not needed.
    std::vector<uint8_t> head(data, data + std::min(size, kGifHeadBytes));
    std::FILE* file = fmemopen(head.data(), head.size(), "rb");
    if (!file) {
        error = "the file cannot be read";
        return false;
    }
    bool read = false;
    try {
        SBitmap scratch;
        GifReader reader(file, &scratch);
        if (reader.ReadHeader()) {
            const SColorTable& table = reader.GlobalTable();
            // The count comes from the file, so the loop is also capped at 256. A table with no
            // entries is still a success and yields no colours.
            for (int32_t i = 0; i < table.n && i < 256; ++i)
                out.push_back(Opaque(table.colors[i].rgb.red, table.colors[i].rgb.green, table.colors[i].rgb.blue));
            read = true;
        } else {
            error = "the file is no GIF file";
        }
    } catch (const CException& e) {
        out.clear();
        error = Reason(e);
    }
    // Reached after success, a bad header and a caught exception alike. The reader was declared
    // inside the try block, so it is already destroyed when its stream is closed.
    std::fclose(file);
    return read;
}

std::vector<uint8_t> ColorSetBytes(const CColorList* solid, const CColorList* gradients)
{
    CMemFile file;
    {
        ColorManagementRegisterClasses();
        CArchive ar(&file, CArchive::store, 4096);
        if (solid && !solid->sets.empty()) {
            // The file's solid list holds the entries of its colour sets as
            // its own.
            CColorList flat(*solid);
            // Works on the copy, so the document's own list keeps its sets. Each entry is cloned
            // before its set is deleted, because the flat list must not point into a freed set.
            for (CColorList* set : flat.sets) {
                for (int i = 0; i < set->GetOwnCount(); ++i)
                    flat.AddColor(new CColorDef(*set->OwnAt(i)->GetShapeFill()));
                delete set;
            }
            // The sets were deleted above; clearing the vector keeps dangling pointers from the
            // archive writer and from the destruction of `flat`.
            flat.sets.clear();
            ar.WriteObject(&flat);
        } else {
            ar.WriteObject(solid);
        }
        // The order is part of the format: ReadColorSet expects the solid list first and the
        // gradients second.
        ar.WriteObject(gradients);
        // Flushes the archive's buffer into the memory file; the bytes taken below would be
        // incomplete without it.
        ar.Close();
    }
    const uint8_t* bytes = file.GetData();
    return std::vector<uint8_t>(bytes, bytes + file.GetLength());
}

std::vector<uint8_t> ColorTableBytes(const CColorList* solid)
{
    std::vector<uint8_t> out;
    // Accepts a null list, so neither a null set nor a missing solid list needs a check by the
    // caller.
    auto add = [&](const CColorList* list) {
        for (int i = 0; list && i < list->GetOwnCount(); ++i) {
            const SRGB c = list->OwnAt(i)->GetShapeFill()->color;
            out.insert(out.end(), {c.rgb.red, c.rgb.green, c.rgb.blue});
        }
    };
    add(solid);
    if (solid)
        for (const CColorList* set : solid->sets)
            add(set);
    // Ten colours make 30 bytes, and zeros then fill the table up to 768.
    if (out.size() < 3 * 256)
        out.resize(3 * 256, 0);
    return out;
}

bool ReadFileBytes(const CString& path, size_t limit, std::vector<uint8_t>& out)
{
    out.clear();
    std::ifstream in(PathOf(path), std::ios::binary);
    if (!in)
        return false;
    // Allocates the full limit up front and shrinks to what was read. A longer file is cut at the
    // limit without an error, which the GIF import uses to load just the head.
    out.resize(limit);
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(limit));
    out.resize(static_cast<size_t>(in.gcount()));
    // Reaching the end early sets eofbit and failbit but not badbit. A 100-byte file read with a
    // limit of 781 is thus a success with 100 bytes, where testing the stream itself would report
    // failure.
    return !in.bad();
}

bool WriteFileBytes(const CString& path, const std::vector<uint8_t>& bytes)
{
    const std::filesystem::path target = PathOf(path);
    std::filesystem::path temporary = target;
    // Appends to the whole name, so "a.clr" becomes "a.clr.part" in the same folder, which keeps
    // the rename within one directory.
    temporary += ".part";
    {
        std::ofstream outFile(temporary, std::ios::binary | std::ios::trunc);
        if (!outFile)
            return false;
        outFile.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closed before the check, since buffered bytes may reach the disk only now and a full
        // disk would otherwise go unnoticed.
        outFile.close();
        if (!outFile) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

} // namespace swatchfiles

namespace {

// Creates the list on first use and hands it to the document, so a merging import has a target
// even in a document without swatches.
CColorList& SolidListOf(CSketchDoc& doc)
{
    CSketchDocSwatches& swatches = SwatchesOf(doc);
    if (!swatches.GetColorList())
        swatches.SetColorList(new CColorList);
    return *swatches.GetColorList();
}

CColorList& GradientListOf(CSketchDoc& doc)
{
    CSketchDocSwatches& swatches = SwatchesOf(doc);
    if (!swatches.GetSpecialFillList())
        swatches.SetSpecialFillList(new CColorList);
    return *swatches.GetSpecialFillList();
}

// Appends each own entry of `from` that `to` does not hold yet.
void MergeEntries(const CColorList& from, CColorList& to)
{
    // Entries added by this loop are found by later passes too, so duplicates within `from` also
    // collapse. Colour sets are left to the caller.
    for (int i = 0; i < from.GetOwnCount(); ++i) {
        SHAPE_FILL fill;
        CHSL hsl;
        from.OwnAt(i)->GetColorData(&fill, &hsl);
        if (!to.FindColor(&fill))
            to.AddColor(&fill, hsl);
    }
}

} // namespace

bool CColorSetImporter::InstallColours(const std::vector<uint32_t>& colours)
{
    // When replacing, the new list is built apart and swapped in at the end; when merging, the
    // document's own list is extended directly.
    CColorList* target = m_replace ? new CColorList : &SolidListOf(*m_document);
    for (uint32_t value : colours) {
        SRGB colour;
        colour.all = value;
        // Also absorbs the padding of colour tables: a file with ten colours and 246 black triples
        // adds black at most once.
        if (target->FindColor(colour))
            continue;
        CHSL hsl;
        CColorDef::CalcHSL(colour, &hsl);
        target->AddColor(colour, hsl);
    }
    target->modified = 1;
    if (m_replace) {
        delete SwatchesOf(*m_document).GetColorList();
        SwatchesOf(*m_document).SetColorList(target);
    }
    return true;
}

bool CColorSetImporterACT::Import()
{
    std::vector<uint8_t> bytes;
    if (!m_document || !swatchfiles::ReadFileBytes(m_path, swatchfiles::kMaxColorTableBytes, bytes)) {
        m_error = "the file cannot be opened";
        return false;
    }
    std::vector<uint32_t> colours;
    if (!swatchfiles::ReadColorTable(bytes.data(), bytes.size(), colours, m_error))
        return false;
    return InstallColours(colours);
}

bool CColorSetImporterGif::Import()
{
    std::vector<uint8_t> bytes;
    if (!m_document || !swatchfiles::ReadFileBytes(m_path, swatchfiles::kGifHeadBytes, bytes)) {
        m_error = "the file cannot be opened";
        return false;
    }
    std::vector<uint32_t> colours;
    if (!swatchfiles::ReadGifPalette(bytes.data(), bytes.size(), colours, m_error))
        return false;
    return InstallColours(colours);
}

bool CColorSetImporterKesto::Import()
{
    std::vector<uint8_t> bytes;
    if (!m_document || !swatchfiles::ReadFileBytes(m_path, swatchfiles::kMaxColorSetBytes, bytes)) {
        m_error = "the file cannot be opened";
        return false;
    }
    swatchfiles::ColorSetFile file;
    // The last step that can report a failure; the document is changed only below it.
    if (!swatchfiles::ReadColorSet(bytes.data(), bytes.size(), file, m_error))
        return false;
    CSketchDocSwatches& swatches = SwatchesOf(*m_document);
    if (m_replace) {
        file.solid->modified = 1;
        file.gradients->modified = 1;
        delete swatches.GetColorList();
        // release() passes ownership to the document; otherwise `file` would delete the list on
        // return.
        swatches.SetColorList(file.solid.release());
        delete swatches.GetSpecialFillList();
        swatches.SetSpecialFillList(file.gradients.release());
        return true;
    }
    CColorList& solid = SolidListOf(*m_document);
    MergeEntries(*file.solid, solid);
    // MergeEntries looks only at own entries, so the colour sets are added separately, each as a
    // set.
    for (const CColorList* set : file.solid->sets)
        solid.AddColorList(set);
    solid.modified = 1;
    CColorList& gradients = GradientListOf(*m_document);
    MergeEntries(*file.gradients, gradients);
    gradients.modified = 1;
    return true;
}

bool CColorSetExporterKesto::Export()
{
    if (!m_document)
        return false;
    const CSketchDocSwatches& swatches = SwatchesOf(*m_document);
    if (!swatchfiles::WriteFileBytes(m_path, swatchfiles::ColorSetBytes(swatches.GetColorList(),
                                                                        swatches.GetSpecialFillList())))
        return false;
    // Set after the write, because the rename has put a new file in place of the old one.
    SketchUtilities::SetFileTypeAndCreator(m_path, swatchfiles::kTypeColorSet, swatchfiles::kCreator);
    return true;
}

bool CColorSetExporterACT::Export()
{
    if (!m_document)
        return false;
    // Only the solid list goes in; a colour table has no room for gradients.
    if (!swatchfiles::WriteFileBytes(m_path, swatchfiles::ColorTableBytes(SwatchesOf(*m_document).GetColorList())))
        return false;
    SketchUtilities::SetFileTypeAndCreator(m_path, swatchfiles::kTypeColorTable, swatchfiles::kCreator);
    return true;
}
