// The application's XML parser: a namespace-aware SAX parser on libxml2.
//
// Internal entities (declared in the document's internal subset) are
// replaced by their text; external entities and external subsets are
// refused, nothing is fetched from the network, and the text that entities
// may produce is bounded, so a small document cannot expand without limit.
// An exception a client throws stops the parse, which fails; a failed check
// of a test (nubraunittesting::TestFailure) leaves ParseDocument and
// ParseBuffer as it was thrown, once the parse has been cleaned up.
#pragma once

#include "XMLParser/ParseHandler.h"

#include <cstddef>
#include <deque>
#include <exception>
#include <map>
#include <string>

struct _xmlParserCtxt;

namespace revozodod::xml {

class LibXML2ParseHandler : public AbstractDocParser {
public:
    explicit LibXML2ParseHandler(std::unique_ptr<AbstractParseHandler> client);
    ~LibXML2ParseHandler() override;

    bool HasNamespaceSupport() const override { return true; }
    int ParseDocument(const std::u16string& path) override;
    int ParseBuffer(const std::string& bytes) override;

    // Internal: the callbacks of the parse in progress.
    struct Callbacks;

private:
    friend struct Callbacks;
    using NamespaceMap = std::map<std::u16string, std::u16string>;

    _xmlParserCtxt* m_context = nullptr;
    std::deque<NamespaceMap> m_namespaces;
    std::size_t m_textBudget = 0;
    bool m_overBudget = false;
    bool m_clientFailed = false;
    std::exception_ptr m_testFailure;
};

class LibXML2ParserFactory : public DocParserFactory {
public:
    std::unique_ptr<AbstractDocParser> GetParser(std::unique_ptr<AbstractParseHandler> client) override;
};

}  // namespace revozodod::xml

namespace kestopro {
// Start-up hook: makes the libxml2 parser factory and installs it as the
// core library's parser factory; returns it (owned by the core library).
revozodod::xml::DocParserFactory* InitParserFactory();
}  // namespace kestopro
