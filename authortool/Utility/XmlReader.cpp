/*
 * Loads XML into a libxml2 tree and answers queries by qualified element name and zero-based
 * index, returning text as UTF-16. Each load first discards the old document, its error and its
 * node wrappers, so a CXmlNode pointer is valid only until the next load, Reset or the reader's
 * destruction. Reader queries by name search the whole tree in document order, while CXmlNode
 * looks at direct children. Both hand out wrappers through NodeFor, which keeps one per tree node.
 */
#include "Utility/XmlReader.h"

#include "Utility/UtfText_p.h"
#include "Utility/XmlSafety_p.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>

using kesto::utility_internal::Utf16ToUtf8;
using kesto::utility_internal::Utf8ToUtf16;

namespace {

std::u16string FromXml(const xmlChar* s)
{
    return s ? Utf8ToUtf16(reinterpret_cast<const char*>(s)) : std::u16string();
}

std::u16string ElementName(const xmlNode* n)
{
    std::u16string name;
    // Names are compared with the prefix as written, so the same namespace under another prefix
    // does not match.
    if (n->ns && n->ns->prefix)
        name = FromXml(n->ns->prefix) + u":";
    return name + FromXml(n->name);
}

bool NameIs(const xmlNode* n, const char16_t* name)
{
    return n->type == XML_ELEMENT_NODE && name && ElementName(n) == name;
}

// Document order walk; counts down `index` over matching elements.
xmlNode* FindInTree(xmlNode* n, const char16_t* name, unsigned& index, unsigned* count)
{
    // index is shared by reference across the recursion, so counting goes on from one branch to
    // the next. In <r><a/><b><a/></b></r>, "a" with index 1 passes the first match, leaving 0, and
    // returns the one inside b.
    for (; n; n = n->next) {
        if (NameIs(n, name)) {
            // In counting mode no node is returned, so the walk covers the whole tree and index is
            // left alone.
            if (count)
                ++*count;
            else if (index-- == 0)
                return n;
        }
        if (n->type == XML_ELEMENT_NODE) {
            if (xmlNode* found = FindInTree(n->children, name, index, count))
                return found;
        }
    }
    return nullptr;
}

std::u16string NodeText(xmlNode* n)
{
    // Joins the text of all descendants: <a>x<b>y</b></a> gives "xy". The returned buffer belongs
    // to the caller and is released with xmlFree.
    xmlChar* content = xmlNodeGetContent(n);
    std::u16string text = FromXml(content);
    xmlFree(content);
    return text;
}

std::u16string AttrText(xmlNode* n, const char16_t* attr)
{
    if (!n || !attr)
        return {};
    std::string a = Utf16ToUtf8(attr);
    // libxml2 keeps namespace declarations out of this list, so asking for "xmlns" finds nothing.
    // A missing attribute and an empty one both give an empty string.
    for (xmlAttr* p = n->properties; p; p = p->next) {
        std::string qn;
        if (p->ns && p->ns->prefix)
            qn = std::string(reinterpret_cast<const char*>(p->ns->prefix)) + ":";
        qn += reinterpret_cast<const char*>(p->name);
        if (qn == a) {
            xmlChar* v = xmlNodeListGetString(n->doc, p->children, 1);
            std::u16string text = FromXml(v);
            xmlFree(v);
            return text;
        }
    }
    return {};
}

}  // namespace

std::u16string CXmlNode::GetName() const
{
    return ElementName(m_node);
}

std::u16string CXmlNode::GetContent() const
{
    return NodeText(m_node);
}

unsigned CXmlNode::GetTotalChildren(const char16_t* name) const
{
    unsigned count = 0;
    for (xmlNode* c = m_node->children; c; c = c->next)
        if (NameIs(c, name))
            ++count;
    return count;
}

CXmlNode* CXmlNode::GetChildNode(const char16_t* name, unsigned index) const
{
    // The name test comes first, so index counts down on matching children only; null is returned
    // when too few match.
    for (xmlNode* c = m_node->children; c; c = c->next)
        if (NameIs(c, name) && index-- == 0)
            return m_owner->NodeFor(c);
    return nullptr;
}

std::u16string CXmlNode::GetElementAttrValue(const char16_t* name) const
{
    return AttrText(m_node, name);
}

CXmlReader::CXmlReader() = default;

CXmlReader::~CXmlReader()
{
    Reset();
}

void CXmlReader::Reset()
{
    // The wrappers hold raw pointers into the tree, so they go before the tree is freed.
    m_nodes.clear();
    if (m_doc)
        xmlFreeDoc(m_doc);
    m_doc = nullptr;
}

bool CXmlReader::Initialize(bool validate, const char16_t*)
{
    // Succeeds only when no validation is asked for. It sets nothing up, and the load methods do
    // not depend on it.
    return !validate;
}

bool CXmlReader::LoadXmlBuffer(const char16_t* text, const char16_t*, const char16_t*)
{
    std::string utf8 = Utf16ToUtf8(text ? std::u16string_view(text) : std::u16string_view());
    // The text is UTF-8 now, whatever its declaration says.
    Reset();
    m_error.clear();
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        return false;
    kesto::utility_internal::HardenSaxHandler(ctxt->sax);
    m_doc = xmlCtxtReadMemory(ctxt, utf8.data(), int(utf8.size()), nullptr, "UTF-8",
                              kesto::utility_internal::kXmlParseOptions | XML_PARSE_IGNORE_ENC);
    // A document alone is not enough: it must also be well-formed, or it is dropped and the
    // message is kept in m_error.
    bool ok = m_doc && ctxt->wellFormed;
    if (!ok) {
        const xmlError* e = xmlCtxtGetLastError(ctxt);
        m_error = Utf8ToUtf16(e && e->message ? e->message : "XML text is not well-formed");
        Reset();
    }
    xmlFreeParserCtxt(ctxt);
    return ok;
}

bool CXmlReader::LoadXmlBuffer(const char* utf8, const char16_t*, const char16_t*)
{
    // Unlike the UTF-16 overload, this path respects an encoding named in the declaration. Null is
    // parsed as empty text.
    return Load(utf8 ? utf8 : "", utf8 ? std::strlen(utf8) : 0);
}

bool CXmlReader::Load(const char* bytes, std::size_t size)
{
    Reset();
    m_error.clear();
    if (size > std::size_t(INT32_MAX))
        return false;
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        return false;
    kesto::utility_internal::HardenSaxHandler(ctxt->sax);
    // With no encoding given, libxml2 finds it from the byte-order mark or the declaration.
    m_doc = xmlCtxtReadMemory(ctxt, bytes, int(size), nullptr, nullptr, kesto::utility_internal::kXmlParseOptions);
    bool ok = m_doc && ctxt->wellFormed;
    if (!ok) {
        const xmlError* e = xmlCtxtGetLastError(ctxt);
        m_error = Utf8ToUtf16(e && e->message ? e->message : "XML text is not well-formed");
        Reset();
    }
    xmlFreeParserCtxt(ctxt);
    return ok;
}

bool CXmlReader::GetFormattedXml(std::u16string& out) const
{
    if (!m_doc)
        return false;
    xmlChar* buf = nullptr;
    int size = 0;
    // The final 1 asks for indented output. libxml2 allocates the buffer, and out is left
    // unchanged when that fails.
    xmlDocDumpFormatMemoryEnc(m_doc, &buf, &size, "UTF-8", 1);
    if (!buf)
        return false;
    out = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(buf), std::size_t(size)));
    xmlFree(buf);
    return true;
}

xmlNode* CXmlReader::FindElement(const char16_t* name, unsigned index) const
{
    if (!m_doc)
        return nullptr;
    return FindInTree(xmlDocGetRootElement(m_doc), name, index, nullptr);
}

unsigned CXmlReader::GetTotalElements(const char16_t* name) const
{
    if (!m_doc)
        return 0;
    // unused only fills the index parameter, which counting mode does not read.
    unsigned count = 0, unused = 0;
    FindInTree(xmlDocGetRootElement(m_doc), name, unused, &count);
    return count;
}

std::u16string CXmlReader::GetElementContent(const char16_t* name, unsigned index) const
{
    xmlNode* n = FindElement(name, index);
    return n ? NodeText(n) : std::u16string();
}

std::u16string CXmlReader::GetElementAttrValue(const char16_t* name, unsigned index, const char16_t* attr) const
{
    // AttrText accepts the null that FindElement returns when nothing matches, so the result is
    // then empty.
    return AttrText(FindElement(name, index), attr);
}

CXmlNode* CXmlReader::GetRootNode()
{
    if (!m_doc)
        return nullptr;
    xmlNode* root = xmlDocGetRootElement(m_doc);
    return root ? NodeFor(root) : nullptr;
}

CXmlNode* CXmlReader::NodeFor(xmlNode* node)
{
    // The lookup creates an empty slot on first use; later calls for the same node return the same
    // wrapper, which the map owns.
    auto& slot = m_nodes[node];
    if (!slot)
        slot.reset(new CXmlNode(this, node));
    return slot.get();
}
