// The core library's event-driven XML reading: a feature that reads an XML
// file writes an AbstractParseHandler, asks GetParser for a document parser
// around it, and parses a file or a buffer. The parser comes from the
// installed parser factory (the application installs one at start-up).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace revozodod::xml {

struct Attribute {
    std::u16string qualifiedName;
    std::u16string uri;
    std::u16string localName;
    std::u16string value;

    bool operator==(const Attribute& other) const = default;
};

using AttributeList = std::vector<Attribute>;

// Parse events, all texts UTF-16. A namespace-aware parser calls only the
// namespace forms of the element events; the prefix mappings of an element
// arrive before the element itself and end after it.
class AbstractParseHandler {
public:
    virtual ~AbstractParseHandler() = default;
    virtual void StartDocument() {}
    virtual void StartElement(const std::u16string& name, const AttributeList& attributes) {}
    virtual void StartElementWithNamespace(const std::u16string& qualifiedName, const std::u16string& uri,
                                           const std::u16string& localName, const AttributeList& attributes)
    {
    }
    virtual void EndElement(const std::u16string& name) {}
    virtual void EndElementWithNamespace(const std::u16string& qualifiedName, const std::u16string& uri,
                                         const std::u16string& localName)
    {
    }
    virtual void StartCDATA() {}
    virtual void EndCDATA() {}
    virtual void Characters(const std::u16string& text) {}
    virtual void Comment(const std::u16string& text) {}
    virtual void EndDocument() {}
    virtual void StartPrefixMapping(const std::u16string& prefix, const std::u16string& uri) {}
    virtual void EndPrefixMapping(const std::u16string& prefix) {}
};

// Results of a parse.
inline constexpr int kParseOK = 0;
inline constexpr int kParseFailed = 10;

// A document parser owns its client handler.
class AbstractDocParser {
public:
    explicit AbstractDocParser(std::unique_ptr<AbstractParseHandler> client) : m_client(std::move(client)) {}
    virtual ~AbstractDocParser() = default;
    AbstractDocParser(const AbstractDocParser&) = delete;
    AbstractDocParser& operator=(const AbstractDocParser&) = delete;

    virtual bool HasNamespaceSupport() const = 0;
    // kParseOK when the document is well-formed, else kParseFailed.
    virtual int ParseDocument(const std::u16string& path) = 0;
    virtual int ParseBuffer(const std::string& bytes) = 0;

    AbstractParseHandler* GetClient() const { return m_client.get(); }

protected:
    std::unique_ptr<AbstractParseHandler> m_client;
};

class DocParserFactory {
public:
    virtual ~DocParserFactory() = default;
    virtual std::unique_ptr<AbstractDocParser> GetParser(std::unique_ptr<AbstractParseHandler> client) = 0;
};

// Installs the factory (null removes it); returns the previous one.
std::unique_ptr<DocParserFactory> SetParserFactory(std::unique_ptr<DocParserFactory> factory);
DocParserFactory* GetParserFactory();
// A parser from the installed factory, or null when none is installed.
std::unique_ptr<AbstractDocParser> GetParser(std::unique_ptr<AbstractParseHandler> client);

}  // namespace revozodod::xml
