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
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

    // Off: every name and text of an event is converted anew into a string
    // of its own (the plain way the tests hold the usual one to). On (the
    // default): the names the parser keeps in its dictionary are converted
    // once per parse, and the attribute list and text of an event reuse the
    // room of the event before.
    void SetReusesConversions(bool on) { m_reuse = on; }

private:
    friend struct Callbacks;
    using NamespaceMap = std::map<std::u16string, std::u16string>;

    // The name's text, converted once (the parser's dictionary keeps one
    // copy of each name for the whole parse).
    const std::u16string& Name(const unsigned char* name);
    void ForgetNames();
    // Parses with `parse` on the made context, whose input is `bytes` long
    // (the bound of the text entities may make); `failed` (may be null) set
    // by `parse` (a read or a block that failed) fails the parse.
    int Run(_xmlParserCtxt* ctxt, std::size_t bytes, const std::function<void()>& parse, const bool* failed);

    _xmlParserCtxt* m_context = nullptr;
    bool m_reuse = true;
    // The converted names (stable in a deque) and an open-addressed table
    // of their dictionary addresses, a power of two long.
    std::deque<std::u16string> m_nameTexts;
    std::vector<std::pair<const unsigned char*, const std::u16string*>> m_nameTable;
    std::size_t m_nameCount = 0;
    AttributeList m_attributes;
    std::u16string m_text;
    std::u16string m_qualifiedName;
    std::deque<std::u16string> m_unkept; // names outside the dictionary, for one event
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
