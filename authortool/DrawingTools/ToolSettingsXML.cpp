#include "DrawingTools/ToolSettingsXML.h"

#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "DrawingTools/ToolSettingsParser.h"

CToolSettingsXML::CToolSettingsXML(const CString& path)
{
    struct stat info{};
    const std::string file = path.ToUtf8();
    if (file.empty() || ::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<size_t>(info.st_size) > kMaxFileBytes)
        return;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return;
    std::string bytes(static_cast<size_t>(info.st_size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    ReadBytes(bytes.data(), bytes.size());
}

std::unique_ptr<CToolSettingsXML> CToolSettingsXML::FromBytes(const char* bytes, size_t size)
{
    std::unique_ptr<CToolSettingsXML> model(new CToolSettingsXML);
    if (size <= kMaxFileBytes)
        model->ReadBytes(bytes, size);
    return model;
}

void CToolSettingsXML::ReadBytes(const char* bytes, size_t size)
{
    // No document type declaration: settings files need no entities.
    const std::string text(bytes, size);
    if (text.find("<!DOCTYPE") != std::string::npos || text.find("<!ENTITY") != std::string::npos)
        return;
    ToolSettingsParser parser(this);
    try {
        // A file that stops being well-formed keeps what was read before
        // the fault, as the settings loader expects.
        xmlparser::ParseXMLBuffer(bytes, size, parser);
    } catch (...) {
    }
}

std::vector<CToolSettingsXMLItem*> CToolSettingsXML::GetChildrenNodes() const
{
    std::vector<CToolSettingsXMLItem*> items;
    items.reserve(m_items.size());
    for (const auto& item : m_items)
        items.push_back(item.get());
    return items;
}

void CToolSettingsXML::AppendChild(CToolSettingsXMLItem* item)
{
    std::unique_ptr<CToolSettingsXMLItem> owned(item);
    if (owned && m_items.size() < kMaxProperties)
        m_items.push_back(std::move(owned));
}
