/*
 * Turns XML text into an owned libxml2 tree and gives small helpers to walk it. ParseResource
 * refuses bad input by raising an error, so a caller that gets a document can count on a root
 * element. The walkers return borrowed nodes, which stay valid as long as the document does, while
 * names and attributes come back as copies.
 */
#include "orrin/XmlResource_p.h"

#include "orrin/Commands.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>

namespace orrin::resource_internal {

void XmlDocDeleter::operator()(_xmlDoc* doc) const
{
    xmlFreeDoc(doc);
}

XmlDocPtr ParseResource(std::string_view xml, const std::string& resourceName)
{
    // The parser takes its length as an int, so the size must fit one before the cast below.
    if (xml.size() > kMaxResourceBytes || xml.size() > static_cast<std::size_t>(INT_MAX))
        uisupport::ThrowResourceError("resource \"" + resourceName + "\" is too large");
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context)
        uisupport::ThrowResourceError("resource \"" + resourceName + "\": out of memory");
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOBLANKS;
    xmlDocPtr doc = xmlCtxtReadMemory(context, xml.data(), static_cast<int>(xml.size()), nullptr, "UTF-8", options);
    std::string error;
    if (!doc) {
        // The error record belongs to the context, so its text is copied before the context is
        // freed.
        const xmlError* last = xmlCtxtGetLastError(context);
        error = "resource \"" + resourceName + "\" is not well-formed XML";
        if (last) {
            error += " (line " + std::to_string(last->line);
            if (last->message) {
                std::string message = last->message;
                // libxml2 ends its messages with a newline, which would split the closing bracket
                // off.
                while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
                    message.pop_back();
                error += ": " + message;
            }
            error += ")";
        }
    }
    xmlFreeParserCtxt(context);
    if (!doc)
        uisupport::ThrowResourceError(error);
    // Owned from here on, so the throws below free the document too.
    XmlDocPtr owned(doc);
    if (doc->intSubset || doc->extSubset)
        uisupport::ThrowResourceError("resource \"" + resourceName + "\" must not carry a document type declaration");
    if (!xmlDocGetRootElement(doc))
        uisupport::ThrowResourceError("resource \"" + resourceName + "\" has no root element");
    return owned;
}

_xmlNode* RootElement(_xmlDoc* doc)
{
    return xmlDocGetRootElement(doc);
}

// Passes over text, comments and other non-element siblings; returns the node itself when it is
// already an element.
static _xmlNode* SkipToElement(_xmlNode* node)
{
    while (node && node->type != XML_ELEMENT_NODE)
        node = node->next;
    return node;
}

_xmlNode* FirstElement(_xmlNode* parent)
{
    return parent ? SkipToElement(parent->children) : nullptr;
}

_xmlNode* NextElement(_xmlNode* node)
{
    return node ? SkipToElement(node->next) : nullptr;
}

std::string ElementName(_xmlNode* node)
{
    return node && node->name ? reinterpret_cast<const char*>(node->name) : "";
}

int ElementLine(_xmlNode* node)
{
    return node ? static_cast<int>(xmlGetLineNo(node)) : 0;
}

std::optional<std::string> Attribute(_xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
    // A missing attribute gives nullopt, an empty one gives an empty string.
    if (!value)
        return std::nullopt;
    std::string text = reinterpret_cast<const char*>(value);
    // libxml2 returns an allocated copy that the caller must free.
    xmlFree(value);
    return text;
}

} // namespace orrin::resource_internal
