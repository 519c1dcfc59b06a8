// A small document reader of XML texts held in memory: the parsed document's
// elements by name and index, and a node view for walking from the root.
// External entities and network access are refused (see XmlParsing.h).
#pragma once

#include <map>
#include <memory>
#include <string>

struct _xmlDoc;
struct _xmlNode;
class CXmlReader;

class CXmlNode {
public:
    std::u16string GetName() const;
    // The text content of the element and its descendants.
    std::u16string GetContent() const;
    unsigned GetTotalChildren(const char16_t* name) const;
    // The index-th child element of that name (from 0), or null.
    CXmlNode* GetChildNode(const char16_t* name, unsigned index) const;
    // The attribute's text, "" when absent.
    std::u16string GetElementAttrValue(const char16_t* name) const;

private:
    friend class CXmlReader;
    CXmlNode(CXmlReader* owner, _xmlNode* node) : m_owner(owner), m_node(node) {}
    CXmlReader* m_owner;
    _xmlNode* m_node;
};

class CXmlReader {
public:
    CXmlReader();
    ~CXmlReader();
    CXmlReader(const CXmlReader&) = delete;
    CXmlReader& operator=(const CXmlReader&) = delete;

    // Prepares a non-validating reader; validation is not offered (false).
    bool Initialize(bool validate = false, const char16_t* schema = nullptr);
    // Parses UTF-16 text; false when it is not well-formed or is refused.
    bool LoadXmlBuffer(const char16_t* text, const char16_t* name = nullptr, const char16_t* path = nullptr);
    // Parses UTF-8 bytes (zero-terminated).
    bool LoadXmlBuffer(const char* utf8, const char16_t* name = nullptr, const char16_t* path = nullptr);
    // The document as indented text.
    bool GetFormattedXml(std::u16string& out) const;
    unsigned GetTotalElements(const char16_t* name) const;
    std::u16string GetElementContent(const char16_t* name, unsigned index) const;
    std::u16string GetElementAttrValue(const char16_t* name, unsigned index, const char16_t* attr) const;
    // The document element (owned by the reader), null before a successful parse.
    CXmlNode* GetRootNode();

    const std::u16string& GetLastError() const { return m_error; }

private:
    friend class CXmlNode;
    bool Load(const char* bytes, std::size_t size);
    void Reset();
    CXmlNode* NodeFor(_xmlNode* node);
    _xmlNode* FindElement(const char16_t* name, unsigned index) const;

    _xmlDoc* m_doc = nullptr;
    std::map<_xmlNode*, std::unique_ptr<CXmlNode>> m_nodes;
    std::u16string m_error;
};

// Parses a UTF-16 text into a document whose elements the caller walks
// (namespaces and schemas are not processed).
class CXMLParser {
public:
    explicit CXMLParser(const std::u16string& text) : m_text(text) {}
    // False when the text is not well-formed or is refused.
    bool ParseBuffer() { return m_reader.LoadXmlBuffer(m_text.c_str()); }
    // The parsed document (its GetRootNode is the document element).
    CXmlReader* getDOMDocument() { return &m_reader; }

private:
    std::u16string m_text;
    CXmlReader m_reader;
};
