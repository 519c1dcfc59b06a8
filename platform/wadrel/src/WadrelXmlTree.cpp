// Interface 13: a reserved XML file of an open document read as a flat list
// of tags in document order, each with its name, its text and attributes.
#include "WadrelContainer_p.h"

#include "wadrel/WadrelNames.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace wadrel::lib {

namespace {

// 16777216 bytes, which also keeps the size within the int that xmlReadMemory() takes.
constexpr size_t kReservedFileLimit = 16u << 20;
// 1048576 tags. The walk stops quietly at this number, and the count fits the int32_t answers
// below.
constexpr int kMaxTags = 1 << 20;

// One element. value is filled only for elements without child elements.
struct Tag {
    std::string name;
    std::string value;
    std::vector<std::pair<std::string, std::string>> attributes;
};

// Not changed after parsing, so the text pointers handed out by TreeTagByIndex() stay valid until
// TreeRelease().
struct XmlTree {
    std::vector<Tag> tags;
};

std::string Text(const xmlChar* text)
{
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// Appends node, its later siblings and everything below them in document order:
// <a><b>1</b><c/></a> gives a with an empty value, b with "1" and c with an empty value.
void Collect(xmlNode* node, XmlTree& tree)
{
    // Iterative walk: deep documents cannot exhaust the stack.
    std::vector<xmlNode*> pending;
    for (xmlNode* n = node; n; n = n->next)
        pending.push_back(n);
    // The stack is taken from the back, so the first sibling has to lie last.
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty() && tree.tags.size() < static_cast<size_t>(kMaxTags)) {
        xmlNode* current = pending.back();
        pending.pop_back();
        if (current->type != XML_ELEMENT_NODE)
            continue;
        Tag tag;
        // libxml2 keeps a declared namespace prefix apart from the name, so <x:title> is listed as
        // "title".
        tag.name = Text(current->name);
        // Text next to child elements is usually just indentation. One child element empties the
        // value, so <p>hi <b>x</b></p> gives p no text; comments do not have this effect.
        bool onlyText = true;
        for (xmlNode* child = current->children; child; child = child->next) {
            if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
                tag.value += Text(child->content);
            else if (child->type == XML_ELEMENT_NODE)
                onlyText = false;
        }
        if (!onlyText)
            tag.value.clear();
        for (xmlAttr* attribute = current->properties; attribute; attribute = attribute->next) {
            // libxml2 allocates this string for the caller, so it is copied and then freed. An
            // attribute without content may give null, which Text() turns into an empty string.
            xmlChar* value = xmlNodeListGetString(current->doc, attribute->children, 1);
            tag.attributes.emplace_back(Text(attribute->name), Text(value));
            xmlFree(value);
        }
        tree.tags.push_back(std::move(tag));
        std::vector<xmlNode*> children;
        for (xmlNode* child = current->children; child; child = child->next)
            children.push_back(child);
        // Pushed last to first, so the first child is taken next and a whole subtree is listed
        // before the element's following sibling.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(*it);
    }
}

// Names must match exactly, case included, and the first match in document order wins; later tags
// of the same name can be reached by index only.
const Tag* FindTag(const XmlTree& tree, const char* key)
{
    if (!key)
        return nullptr;
    for (const Tag& tag : tree.tags)
        if (tag.name == key)
            return &tag;
    return nullptr;
}

// The shared answer for an unknown name, an index out of range, a value that is no number and, in
// the value functions, a missing argument.
xqelt::QELTError* NoSuchTag()
{
    return LibraryError(xqelt::kQELTErrorReader, kErrNotFound, "The reserved file has no such value.");
}

// A null tree is accepted. All names and values obtained from the tree end with it.
xqelt::QELTError* TreeRelease(void* tree)
{
    delete static_cast<XmlTree*>(tree);
    return nullptr;
}

xqelt::QELTError* TreeTagCount(void* tree, int32_t* count)
{
    if (!tree || !count)
        return LibraryError(xqelt::kQELTErrorUnclassified, kErrBadArgument, "A required argument is missing.");
    *count = static_cast<int32_t>(static_cast<XmlTree*>(tree)->tags.size());
    return nullptr;
}

// The name and value pointers belong to the tree and must be copied to outlive it. The callback is
// optional and runs before this call returns, once per attribute in file order; without it the
// caller still gets the count.
xqelt::QELTError* TreeTagByIndex(void* tree, int32_t index, const char** name, const char** value,
                                 int32_t* attributeCount, void* clientData, xmltree::AddAttributeFn addAttribute)
{
    if (!tree || !name || !value || !attributeCount)
        return LibraryError(xqelt::kQELTErrorUnclassified, kErrBadArgument, "A required argument is missing.");
    auto& tags = static_cast<XmlTree*>(tree)->tags;
    if (index < 0 || static_cast<size_t>(index) >= tags.size())
        return NoSuchTag();
    const Tag& tag = tags[static_cast<size_t>(index)];
    *name = tag.name.c_str();
    *value = tag.value.c_str();
    *attributeCount = static_cast<int32_t>(tag.attributes.size());
    if (addAttribute)
        for (const auto& [attributeName, attributeValue] : tag.attributes)
            addAttribute(clientData, attributeName.c_str(), attributeValue.c_str());
    return nullptr;
}

// The words "true" and "false" become 1 and 0, in lower case only. Otherwise the leading number
// counts: "12abc" gives 12, while "abc" and an empty value give an error and leave out untouched.
xqelt::QELTError* TreeValueAsInteger(void* tree, const char* key, int32_t* out)
{
    const Tag* tag = tree && out ? FindTag(*static_cast<XmlTree*>(tree), key) : nullptr;
    if (!tag)
        return NoSuchTag();
    if (tag->value == "true" || tag->value == "false") {
        *out = tag->value == "true" ? 1 : 0;
        return nullptr;
    }
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(tag->value.c_str(), &end, 10);
    // long may be wider than 32 bits, so 3000000000 can parse without ERANGE and has to be caught
    // by the range test.
    if (end == tag->value.c_str() || errno == ERANGE || value > INT32_MAX || value < INT32_MIN)
        return NoSuchTag();
    *out = static_cast<int32_t>(value);
    return nullptr;
}

// Takes the leading number as the integer version does, so "1.5mm" gives 1.5, but knows no "true"
// or "false".
xqelt::QELTError* TreeValueAsDouble(void* tree, const char* key, double* out)
{
    const Tag* tag = tree && out ? FindTag(*static_cast<XmlTree*>(tree), key) : nullptr;
    if (!tag)
        return NoSuchTag();
    char* end = nullptr;
    double value = std::strtod(tag->value.c_str(), &end);
    if (end == tag->value.c_str())
        return NoSuchTag();
    *out = value;
    return nullptr;
}

const WadrelWord* TreeTable()
{
    static WadrelWord sTable[kXmlTreeTableLength];
    static bool sBuilt = false;
    if (!sBuilt) {
        for (WadrelWord& word : sTable)
            word = nullptr;
        sTable[0] = reinterpret_cast<WadrelWord>(uintptr_t{kXmlTreeTableLength});
        sTable[xmltree::kRelease] = AsWord(&TreeRelease);
        sTable[xmltree::kTagCount] = AsWord(&TreeTagCount);
        sTable[xmltree::kTagByIndex] = AsWord(&TreeTagByIndex);
        // Booleans share the integer function, so a value of "3" asked for as a boolean answers 3,
        // not 1.
        sTable[xmltree::kValueAsBoolean] = AsWord(&TreeValueAsInteger);
        sTable[xmltree::kValueAsInteger] = AsWord(&TreeValueAsInteger);
        sTable[xmltree::kValueAsDouble] = AsWord(&TreeValueAsDouble);
        sBuilt = true;
    }
    return sTable;
}

}  // namespace

const WadrelWord* XmlTreeTable()
{
    return TreeTable();
}

// On success the caller owns *tree and frees it through the release entry; on an error *tree is
// not written.
xqelt::QELTError* ParseReservedTree(Container& container, const std::string& path, void** tree)
{
    xqelt::QELTError* error = nullptr;
    std::unique_ptr<InStream> in = container.openRead(path, error);
    if (!in)
        return error;
    std::string bytes;
    if (!ReadAll(*in, bytes, kReservedFileLimit))
        return LibraryError(xqelt::kQELTErrorReader, kErrInputOutput, "The reserved file is too large.");
    // No network, no entity expansion, no external subsets.
    xmlDocPtr document = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // Without a recovery option libxml2 gives no document for malformed input, so a damaged file
    // is refused rather than read in part.
    if (!document)
        return LibraryError(xqelt::kQELTErrorXMLParser, kErrInputOutput, "The reserved file is not well-formed XML.");
    auto result = std::make_unique<XmlTree>();
    Collect(xmlDocGetRootElement(document), *result);
    // The tags hold copies of all their text, so the document can go before the tree is handed
    // out.
    xmlFreeDoc(document);
    *tree = result.release();
    return nullptr;
}

}  // namespace wadrel::lib
