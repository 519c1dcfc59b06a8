// Embedding ranges: the range table and its reader, and the id lists.
#include "SWFExport/EmbedRanges.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "Utility/ConfigurationFolders.h"

// Keeps the table of named code point ranges that fonts embed by id, held by one shared manager.
// The table is read on the first request, from the user's XML file if it parses and otherwise from
// the text built in here. Both sources go through the same parser, which walks the XML tree and
// turns each usable element into an entry with its inclusive sub-ranges. Lookups hand out pointers
// into that table, so they last only until it is read again or the manager is deleted.
std::unique_ptr<UniGlyphEmbedManager> UniGlyphEmbedManager::s_instance;

namespace {

constexpr uint32_t kLastCodePoint = 0x10FFFF;

// Tells a missing attribute from an empty one through the flag, as both give an empty string. The
// value from xmlGetProp belongs to the caller, so it is copied before being freed.
std::string Attribute(xmlNode* node, const char* name, bool& present) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  present = value != nullptr;
  std::string text = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return text;
}

// Reads hexadecimal with or without a 0x prefix: "0x0041" and "41" both give 65. Reading stops at
// the first character that is no hex digit. The result means something only when ok is set, which
// needs at least one digit and a value no higher than the last code point.
uint32_t Hex(const std::string& text, bool& ok) {
  const char* s = text.c_str();
  if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
    s += 2;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(s, &end, 16);
  ok = end != s && v <= kLastCodePoint;
  return static_cast<uint32_t>(v);
}

void ReadRanges(xmlNode* node, std::vector<UniGlyphRange>& out) {
  for (xmlNode* n = node; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE)
      continue;
    // Other elements are searched for ranges inside them, so the entries may sit at any depth.
    // Entries come out in document order.
    if (xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>("glyphRange")) != 0) {
      ReadRanges(n->children, out);
      continue;
    }
    bool hasName = false, hasId = false;
    const std::string name = Attribute(n, "name", hasName);
    const std::string id = Attribute(n, "id", hasId);
    // Both attributes must be there, though either may be empty.
    if (!hasName || !hasId)
      continue;
    UniGlyphRange entry;
    entry.name = CString::FromUtf8(name);
    entry.id = CString::FromUtf8(id);
    for (xmlNode* r = n->children; r; r = r->next) {
      if (r->type != XML_ELEMENT_NODE || xmlStrcmp(r->name, reinterpret_cast<const xmlChar*>("range")) != 0)
        continue;
      bool hasMin = false, hasMax = false;
      const std::string lo = Attribute(r, "min", hasMin);
      const std::string hi = Attribute(r, "max", hasMax);
      if (!hasMin || !hasMax)
        continue;
      bool okMin = false, okMax = false;
      UniGlyphSubRange sub;
      sub.minimum = Hex(lo, okMin);
      sub.maximum = Hex(hi, okMax);
      if (!okMax)
        continue;  // beyond the last code point, or not a number
      // A bad or too large minimum shrinks the range to its maximum instead of dropping it: 0x5A
      // to 0x41 becomes the single code 0x41. The subtraction below therefore cannot wrap.
      if (!okMin || sub.minimum > sub.maximum)
        sub.minimum = sub.maximum;
      // Both ends count, so 0x30 to 0x39 gives 10.
      sub.count = sub.maximum - sub.minimum + 1;
      entry.subRanges.push_back(sub);
    }
    // An entry without a usable sub-range is still kept and can be found by its id.
    out.push_back(std::move(entry));
  }
}

}  // namespace

UniGlyphEmbedManager* UniGlyphEmbedManager::GetInstance() {
  if (!s_instance)
    s_instance.reset(new UniGlyphEmbedManager);
  return s_instance.get();
}

// Pointers and references into the table end here. The next GetInstance makes a new manager, which
// reads the table afresh.
void UniGlyphEmbedManager::DeleteInstance() { s_instance.reset(); }

const std::vector<UniGlyphRange>& UniGlyphEmbedManager::Entries() {
  if (!parsed)
    ParseXMLSettingsFile();
  return entries;
}

// With duplicate ids the first entry wins.
const UniGlyphRange* UniGlyphEmbedManager::FindByID(const CString& id) {
  for (const UniGlyphRange& e : Entries())
    if (e.id == id)
      return &e;
  return nullptr;
}

// No separator is added between folder and file name; the folder path is used as it is returned.
CString UniGlyphEmbedManager::TablePath() {
  return SketchUtilities::GetConfigurationPath("$$$/private/IDS_FONT_EMBEDDING_DIR=FontEmbedding", true,
                                               SketchUtilities::kUserConfig) +
         CString(u"UnicodeTable.xml");
}

bool UniGlyphEmbedManager::ParseTable(const std::string& xml, std::vector<UniGlyphRange>& out) {
  // Clearing first means a failed read leaves the list empty instead of holding old entries.
  out.clear();
  // The options keep libxml2 off the network and silence its own messages; the caller learns of
  // trouble from the null document.
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "UnicodeTable.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc)
    return false;
  ReadRanges(xmlDocGetRootElement(doc), out);
  // The entries hold copies of the text, so they outlive the document.
  xmlFreeDoc(doc);
  return true;
}

void UniGlyphEmbedManager::ParseXMLSettingsFile() {
  // Set before reading, so that Entries does not try again after a failure.
  parsed = true;
  error.clear();
  const std::string path = TablePath().ToUtf8();
  struct stat info {};
  // A missing file, or a path that is no regular file, is not an error: the built-in table is used
  // and no message is kept.
  if (!path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Being well-formed is enough. A user file without any ranges gives an empty table and does
    // not bring back the built-in one.
    if (ParseTable(text.str(), entries))
      return;
    error = "The embedding ranges file " + path + " is not well-formed; the built-in ranges are used.";
  }
  ParseTable(BuiltInTable(), entries);
}

// Uses the same format as the user's file. The "All" entry leaves out the surrogates 0xD800 to
// 0xDFFF and reaches beyond 0xFFFF with its last sub-range.
const char* UniGlyphEmbedManager::BuiltInTable() {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<fontEmbeddingTable>
<glyphRange name="All " id="9999"><range min="0x0000" max="0xD7FF"/><range min="0xE000" max="0xFFFC"/><range min="0x20000" max="0x2A6D6"/></glyphRange>
<glyphRange name="Uppercase [A..Z] " id="1"><range min="0x0020" max="0x0020"/><range min="0x0041" max="0x005A"/></glyphRange>
<glyphRange name="Lowercase [a..z] " id="2"><range min="0x0020" max="0x0020"/><range min="0x0061" max="0x007A"/></glyphRange>
<glyphRange name="Numerals [0..9] " id="3"><range min="0x002E" max="0x002E"/><range min="0x0030" max="0x0039"/></glyphRange>
<glyphRange name="Punctuation [!@#%...] " id="4"><range min="0x0020" max="0x002F"/><range min="0x003A" max="0x0040"/><range min="0x005B" max="0x0060"/><range min="0x007B" max="0x007E"/><range min="0x02C6" max="0x02C6"/><range min="0x02DC" max="0x02DC"/><range min="0x2013" max="0x2014"/><range min="0x2018" max="0x201A"/><range min="0x201C" max="0x201E"/><range min="0x2020" max="0x2022"/><range min="0x2026" max="0x2026"/><range min="0x2030" max="0x2030"/><range min="0x2039" max="0x203A"/><range min="0x20AC" max="0x20AC"/><range min="0x2122" max="0x2122"/></glyphRange>
<glyphRange name="Basic Latin " id="5"><range min="0x0020" max="0x007E"/></glyphRange>
<glyphRange name="Japanese Kana " id="6"><range min="0x3000" max="0x303F"/><range min="0x3041" max="0x30FF"/><range min="0xFF61" max="0xFF9F"/></glyphRange>
<glyphRange name="Thai " id="15"><range min="0x0E01" max="0x0E5B"/></glyphRange>
<glyphRange name="Devanagari " id="16"><range min="0x0900" max="0x097F"/></glyphRange>
<glyphRange name="Latin I " id="17"><range min="0x0020" max="0x0020"/><range min="0x00A1" max="0x00FF"/><range min="0x2000" max="0x206F"/><range min="0x20A0" max="0x20CF"/><range min="0x2100" max="0x2183"/></glyphRange>
<glyphRange name="Latin Extended A " id="18"><range min="0x0100" max="0x01FF"/><range min="0x2000" max="0x206F"/><range min="0x20A0" max="0x20CF"/><range min="0x2100" max="0x2183"/></glyphRange>
<glyphRange name="Latin Extended B " id="19"><range min="0x0180" max="0x024F"/><range min="0x2000" max="0x206F"/><range min="0x20A0" max="0x20CF"/><range min="0x2100" max="0x2183"/></glyphRange>
<glyphRange name="Latin Ext. Additional " id="20"><range min="0x1E00" max="0x1EFF"/><range min="0x2000" max="0x206F"/><range min="0x20A0" max="0x20CF"/><range min="0x2100" max="0x2183"/></glyphRange>
<glyphRange name="Greek " id="21"><range min="0x0374" max="0x03F2"/><range min="0x1F00" max="0x1FFE"/><range min="0x2000" max="0x206F"/><range min="0x20A0" max="0x20CF"/><range min="0x2100" max="0x2183"/></glyphRange>
<glyphRange name="Cyrillic " id="22"><range min="0x0400" max="0x04CE"/><range min="0x2000" max="0x206F"/><range min="0x20A0" max="0x20CF"/><range min="0x2100" max="0x2183"/></glyphRange>
<glyphRange name="Armenian " id="23"><range min="0x0530" max="0x058F"/><range min="0xFB13" max="0xFB17"/></glyphRange>
<glyphRange name="Arabic " id="24"><range min="0x0600" max="0x06FF"/><range min="0xFB50" max="0xFDFF"/><range min="0xFE70" max="0xFEFF"/></glyphRange>
<glyphRange name="Hebrew " id="25"><range min="0x05B0" max="0x05FF"/><range min="0x2000" max="0x206F"/><range min="0x20A0" max="0x20CF"/><range min="0x2100" max="0x2183"/><range min="0xFB1D" max="0xFB4F"/></glyphRange>
</fontEmbeddingTable>
)";
}

