// A tool settings file as read: its "property" elements after the first
// "properties" tag, in document order, each with its non-empty attributes
// among "type", "defaultValue", "list", "variable", "min", "max",
// "maxlength" and "name", always kept in that order. The file comes from
// outside: only a regular file up to 1 MiB without a document type
// declaration is read, and at most 1,000 properties are kept; anything
// else gives no items.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "mivrel/String.h"

class CToolSettingsXMLItem
{
public:
    using Attribute = std::pair<CString, CString>;

    CToolSettingsXMLItem() = default;
    virtual ~CToolSettingsXMLItem() = default;
    void AddAttribute(const CString& name, const CString& value) { m_attributes.emplace_back(name, value); }
    std::vector<Attribute> GetAttributes() const { return m_attributes; }
    const std::vector<Attribute>& Attributes() const { return m_attributes; }

private:
    std::vector<Attribute> m_attributes;
};

class CToolSettingsXML
{
public:
    static constexpr size_t kMaxFileBytes = 1 << 20;
    static constexpr size_t kMaxProperties = 1000;

    // Reads the file at the path; a missing or refused file gives no items.
    explicit CToolSettingsXML(const CString& path);
    // Reads settings text already in memory (the same limits).
    static std::unique_ptr<CToolSettingsXML> FromBytes(const char* bytes, size_t size);
    virtual ~CToolSettingsXML() = default;
    CToolSettingsXML(const CToolSettingsXML&) = delete;
    CToolSettingsXML& operator=(const CToolSettingsXML&) = delete;

    // The items in document order (the model keeps them).
    std::vector<CToolSettingsXMLItem*> GetChildrenNodes() const;
    // Appends an item (owned); items past the limit are dropped.
    void AppendChild(CToolSettingsXMLItem* item);

private:
    CToolSettingsXML() = default;
    void ReadBytes(const char* bytes, size_t size);

    std::vector<std::unique_ptr<CToolSettingsXMLItem>> m_items;
};
