// Internal to orrin: reading the shell's XML resources with libxml2.
//
// Resources are parsed without network access, without loading external
// DTDs or entities and without substituting entities; a resource that
// carries a document type declaration at all is refused, so no entity
// (internal or external) can be declared. Size is capped.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct _xmlDoc;
struct _xmlNode;

namespace orrin::resource_internal {

constexpr std::size_t kMaxResourceBytes = 4u << 20;

struct XmlDocDeleter {
    void operator()(_xmlDoc* doc) const;
};
using XmlDocPtr = std::unique_ptr<_xmlDoc, XmlDocDeleter>;

// Parses the text or raises ResourceError naming the resource and the line.
XmlDocPtr ParseResource(std::string_view xml, const std::string& resourceName);

_xmlNode* RootElement(_xmlDoc* doc);
// The element children of a node, one after the other (null at the end).
_xmlNode* FirstElement(_xmlNode* parent);
_xmlNode* NextElement(_xmlNode* node);
std::string ElementName(_xmlNode* node);
int ElementLine(_xmlNode* node);
std::optional<std::string> Attribute(_xmlNode* node, const char* name);

} // namespace orrin::resource_internal
