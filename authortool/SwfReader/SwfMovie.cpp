/*
 * Keeps a movie's tags and the links between them. AddTag gives the movie ownership of a tag
 * through m_tags and links it to the tags it refers to by way of m_tagsByID. That map holds just
 * the definitions added so far, so a reference to a later one makes no link. AddAsset gives a name
 * to a tag already in the map. The links are plain pointers, valid as long as m_tags holds the
 * tags.
 */
#include "SwfReader/SwfMovie.h"

#include "revozodod/UTF.h"

#include <algorithm>

CSwfTag::CSwfTag(CSwf* swf, unsigned char code, TAGTYPE type, unsigned char* data, uint32_t length,
                 uint16_t checksum)
    : m_code(code),
      m_checksum(checksum),
      m_data(data),
      m_dataLen(length),
      m_definesCharacter(type == kTagDefinition),
      m_swf(swf) {}

CSwfTag::~CSwfTag() = default;

void CSwfTag::AddDependency(CSwfTag* tag) {
  if (tag)
    m_dependencies.push_back(tag);
}

// An id with no definition so far is ignored without a report. Repeats are kept: a shape with one
// bitmap in two fills lists it twice.
void CSwfTag::AddDependency(int id) {
  if (!m_swf)
    return;
  auto it = m_swf->m_tagsByID.find(static_cast<uint16_t>(id));
  if (it != m_swf->m_tagsByID.end())
    AddDependency(it->second);
}

CSwfTagWithID::CSwfTagWithID(CSwf* swf, unsigned char code, TAGTYPE type, unsigned char* data, uint32_t length,
                             uint16_t checksum, uint16_t id)
    : CSwfTag(swf, code, type, data, length, checksum), m_id(id) {}

CSwf::CSwf(uint32_t length) : m_length(length) {}

CSwf::~CSwf() = default;

void CSwf::RemoveAllTags() {
  // The indexes go first, since they hold plain pointers to the tags that m_tags.clear() deletes.
  m_namesByID.clear();
  m_tagsByName.clear();
  m_tagsByID.clear();
  m_jpegTables = nullptr;
  m_tags.clear();
}

namespace {

bool AttachesToDefinition(int code) {
  switch (code) {
    case 13:  // DefineFontInfo
    case 62:  // DefineFontInfo2
    case 73:  // DefineFontAlignZones
    case 74:  // CSMTextSettings
    case 78:  // DefineScalingGrid
    case 88:  // DefineFontName
      return true;
    default:
      return false;
  }
}

void AddShapeBitmapNeeds(CSwfTagDefineShape* shape) {
  auto needBitmap = [shape](const CSwfTagDefineShape::FillStyle& style) {
    if ((style.type & 0x40) && style.bitmapId != 0xFFFF)
      shape->AddDependency(style.bitmapId);
  };
  for (const CSwfTagDefineShape::StyleNode* node = shape->m_styles.get(); node; node = node->next.get()) {
    for (const auto& fill : node->fillStyles)
      needBitmap(fill);
    // Bit 0x08 says that the line has a fill style of its own, which may name a bitmap.
    if (shape->m_code == 83) {
      for (const auto& line : node->lineStyles)
        if (line.lineFlags & 0x08)
          needBitmap(line);
    }
  }
}

}  // namespace

void CSwf::AddTag(CSwfTag* tag) {
  m_tags.emplace_back(tag);
  if (tag->m_code == 8) {  // JPEGTables
    m_jpegTables = tag;
    return;
  }
  CSwfTagWithID* withId = dynamic_cast<CSwfTagWithID*>(tag);
  if (!withId)
    return;
  // The tag uses an id without defining it, so it depends on the definition; some codes are also
  // entered there as attached, which makes the link two-way.
  if (!tag->m_definesCharacter) {
    auto it = m_tagsByID.find(withId->m_id);
    if (it != m_tagsByID.end()) {
      tag->AddDependency(it->second);
      if (AttachesToDefinition(tag->m_code))
        it->second->m_attachedTags.push_back(tag);
    }
    return;
  }
  if (auto* shape = dynamic_cast<CSwfTagDefineShape*>(tag)) {
    AddShapeBitmapNeeds(shape);
  } else if (tag->m_code == 6) {  // DefineBits uses the shared JPEG tables
    if (m_jpegTables)
      tag->AddDependency(m_jpegTables);
  } else if (auto* text = dynamic_cast<CSwfTagStaticText*>(tag)) {
    for (const auto& record : text->m_records)
      if (record.fontId != 0)
        tag->AddDependency(record.fontId);
  } else if (auto* button = dynamic_cast<CSwfTagDefineButton2*>(tag)) {
    for (const auto& record : button->m_records)
      tag->AddDependency(record.characterId);
  } else if (auto* edit = dynamic_cast<CSwfTagEditText*>(tag)) {
    if (edit->m_fontId != 0)
      tag->AddDependency(edit->m_fontId);
  }
  // Registered last, so that a tag naming its own id does not find itself. A later definition of
  // the same id takes the entry over.
  m_tagsByID[withId->m_id] = tag;
}

CSwfTag* CSwf::AddAsset(uint16_t id, const std::u16string& name) {
  if (id == 0)
    return nullptr;
  auto it = m_tagsByID.find(id);
  if (it == m_tagsByID.end())
    return nullptr;
  CSwfTag* tag = it->second;
  if (dynamic_cast<CSwfTagDefineShape*>(tag))
    return nullptr;
  // The id keeps its name even if another tag has it: with ids 5 and 7 both called "a",
  // m_tagsByName stays with 5 and the call for 7 returns null.
  m_namesByID[id] = name;
  if (m_tagsByName.count(name))
    return nullptr;
  m_tagsByName[name] = tag;
  return tag;
}

void ConvertToWideString(const char* utf8, std::u16string& out) {
  out.clear();
  if (utf8)
    revozodod::utility::UTF8to16(std::string_view(utf8), out);
}
