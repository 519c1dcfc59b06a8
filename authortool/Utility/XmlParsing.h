// Event-driven XML reading.
//
// A GenericXMLParseHandler receives the events of one parse and passes them
// to its current sub-handler; a sub-handler that returns another handler from
// StartElement hands the element's children to it, and a handler whose
// EndElement answers true is finished and gives control back.
//
// The parser refuses external entities, external DTD subsets and network
// access; internal entities are expanded, within a bound on the text they
// produce. Element and attribute names are qualified names as written.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace xmlparser {

using Attributes = std::map<std::u16string, std::u16string>;

// The value when the attribute is present (exact name), else `def`.
std::u16string GetStringAttribute(const Attributes& attrs, const std::u16string& name, const std::u16string& def);
// The value read as a decimal integer, else `def` (also when it is no number).
int GetIntAttribute(const Attributes& attrs, const std::u16string& name, int def);
double GetDoubleAttribute(const Attributes& attrs, const std::u16string& name, double def);
// `def` when absent; otherwise def || value == "true" (case counts).
bool GetBoolAttribute(const Attributes& attrs, const std::u16string& name, bool def);

}  // namespace xmlparser

class AbstractSubParseHandler {
public:
    virtual ~AbstractSubParseHandler() = default;
    // The handler for the element's children: `this` to keep them, or a new
    // handler (ownership passes to the parse handler).
    virtual AbstractSubParseHandler* StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) = 0;
    // True when this handler is finished.
    virtual bool EndElement(const std::u16string& name) = 0;
    virtual void Characters(const std::u16string& text) {}
};

class GenericXMLParseHandler {
public:
    GenericXMLParseHandler();
    virtual ~GenericXMLParseHandler();
    GenericXMLParseHandler(const GenericXMLParseHandler&) = delete;
    GenericXMLParseHandler& operator=(const GenericXMLParseHandler&) = delete;

    virtual void StartDocument() {}
    virtual void EndDocument() {}
    // Without a current sub-handler the element is ignored; derived handlers
    // override this to install their first sub-handler.
    virtual void StartElement(const std::u16string& name, const xmlparser::Attributes& attrs);
    virtual void EndElement(const std::u16string& name);
    virtual void Characters(const std::u16string& text);

protected:
    // Makes `handler` current (owned); the previous current one is destroyed.
    void SetCurrentHandler(AbstractSubParseHandler* handler);
    AbstractSubParseHandler* GetCurrentHandler() const { return m_current.get(); }

private:
    std::unique_ptr<AbstractSubParseHandler> m_current;
    std::vector<std::unique_ptr<AbstractSubParseHandler>> m_stack;
};

namespace xmlparser {

// Parses XML bytes (encoding from the byte-order mark or declaration,
// UTF-8 by default) and sends the events to `handler`. False, with a message
// naming the line when `error` is given, for text that is not well-formed or
// is refused. An exception thrown by a handler stops the parse and passes on.
bool ParseXMLBuffer(const char* bytes, std::size_t size, GenericXMLParseHandler& handler, std::u16string* error = nullptr);
// Parses UTF-16 text (any encoding named in its declaration is ignored).
bool ParseXMLText(const std::u16string& text, GenericXMLParseHandler& handler, std::u16string* error = nullptr);
// Parses a file.
bool ParseXMLFile(const std::u16string& path, GenericXMLParseHandler& handler, std::u16string* error = nullptr);
// The line of the event a handler is handling (1 is the first); 0 outside
// a parse.
int CurrentParseLine();

}  // namespace xmlparser
