/*
 * Keeps the table of data formats by id and writes a finished data text to disk. The table fills
 * itself on the first lookup by calling the installed loader, and installing another loader
 * empties it, so the next lookup asks the new one. The format objects belong to whoever made them;
 * only their pointers are held here.
 */
#include "SpriteSheets/src/DataLayoutPluginManager.h"

#include <fstream>
#include <utility>

#include "ImageExport/Exporter.h"

namespace SpriteSheet {

const char16_t* const c_str_UTF16Encoding = u"utf16";
const char16_t* const c_str_UTF8Encoding = u"utf8";

namespace {

DataLayoutPluginManager::Loader& TheLoader()
{
    static DataLayoutPluginManager::Loader loader;
    return loader;
}

}  // namespace

bool WriteDataText(const CString& path, const CString& text, const CString& encoding, bool byteOrderMark)
{
    CString lower = encoding;
    lower.MakeLower();
    return exporterfiles::WriteReplacing(path, [&](const CString& partial) {
        std::ofstream out(partial.ToUtf8(), std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        if (lower == CString(c_str_UTF8Encoding)) {
            if (byteOrderMark)
                out << "\xEF\xBB\xBF";
            out << text.ToUtf8();
        } else {
            if (lower == CString(c_str_UTF16Encoding) && byteOrderMark)
                out << "\xFF\xFE";
            // Low byte first, so U+20AC goes out as AC 20. Binary mode keeps line-end bytes from
            // being translated, which would break the two-byte units.
            for (char16_t unit : text.Str()) {
                out.put(static_cast<char>(unit & 0xFF));
                out.put(static_cast<char>(unit >> 8));
            }
        }
        // Flushing here lets a late write error still turn the answer false.
        return static_cast<bool>(out.flush());
    });
}

DataLayoutPluginManager& DataLayoutPluginManager::GetInstance()
{
    static DataLayoutPluginManager manager;
    return manager;
}

void DataLayoutPluginManager::SetLoader(Loader loader)
{
    TheLoader() = std::move(loader);
    GetInstance().Reset();
}

void DataLayoutPluginManager::Reset()
{
    m_formats.clear();
    m_loaded = false;
}

void DataLayoutPluginManager::Load()
{
    if (m_loaded)
        return;
    // Set before the loader runs, so a lookup made from inside it does not load again.
    m_loaded = true;
    std::vector<IExport*> formats;
    if (TheLoader())
        TheLoader()(formats);
    // Null entries are skipped, and of two formats with one id the later wins.
    for (IExport* format : formats)
        if (format)
            m_formats[format->identifier.Str()] = format;
}

IExport* DataLayoutPluginManager::GetPluginType(const CString& id)
{
    Load();
    const auto found = m_formats.find(id.Str());
    return found == m_formats.end() ? nullptr : found->second;
}

void DataLayoutPluginManager::GetPluginVector(std::vector<IExport*>& out)
{
    Load();
    for (const auto& [id, format] : m_formats)
        out.push_back(format);
}

}  // namespace SpriteSheet
