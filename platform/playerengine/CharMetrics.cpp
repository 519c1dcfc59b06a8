/*
 * Answers measuring questions about one selected font. A requested name is resolved to a
 * PostScript name, that name to a cached Face, and the later queries go to the Face behind
 * m_current, so a font has to be selected first; until then they give 0, false or nothing. m_faces
 * owns the faces, and the selection lasts only until a different font set is given. Failed lookups
 * are cached like successful ones, and engine exceptions caught here turn into missing faces,
 * glyph 0 or zero widths.
 */
#include "playerengine/CharMetrics.h"

#include <cmath>

namespace {

// Encodes each 16-bit unit separately, in one to three bytes: U+00E9 becomes C3 A9. A null pointer
// gives an empty string.
std::string ToUtf8(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text) {
        const char16_t c = *text;
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace

// One opened font with its lookup tables. Widths are keyed by glyph, not by character, so
// characters that share a glyph, such as all those the font lacks, share one entry. The tables
// only grow and go away with the face.
struct CharMetrics::Face {
    fontaro::FontInstanceRef instance;
    float ascent = 0;
    float descent = 0;
    std::unordered_map<uint32_t, uint32_t> glyphs;
    std::unordered_map<uint32_t, float> widths;
    std::unordered_map<uint32_t, float> kerning;  // (left << 16 | right)

    // The glyph of a character of any plane (0: none); the instance reads
    // UTF-16, so one above U+FFFF goes as its surrogate pair.
    uint32_t Glyph(uint32_t code)
    {
        auto it = glyphs.find(code);
        if (it != glyphs.end())
            return it->second;
        uint32_t glyph = 0;
        uint8_t bytes[4];
        size_t length = 2;
        // U+1F600, less 0x10000, is 0xF600; its upper bits give 0xD83D and its low ten bits
        // 0xDE00. Masking `code` itself suffices for the low half, because 0x10000 has no bits
        // there. Each unit is stored low byte first.
        if (code >= 0x10000 && code <= 0x10FFFF) {
            const uint32_t high = 0xD800 + ((code - 0x10000) >> 10);
            const uint32_t low = 0xDC00 + (code & 0x3FF);
            bytes[0] = uint8_t(high & 0xFF);
            bytes[1] = uint8_t(high >> 8);
            bytes[2] = uint8_t(low & 0xFF);
            bytes[3] = uint8_t(low >> 8);
            length = 4;
        } else {
            bytes[0] = uint8_t(code & 0xFF);
            bytes[1] = uint8_t((code >> 8) & 0xFF);
        }
        // Values past the last Unicode code point skip the engine and are cached as glyph 0.
        if (code <= 0x10FFFF) {
            try {
                // A pair the instance cannot join is two characters, not one.
                if (instance->GetGlyphID(bytes, length, glyph) != length && length == 4)
                    glyph = 0;
            } catch (const fontaro::EngineException&) {
                glyph = 0;
            }
        }
        glyphs.emplace(code, glyph);
        return glyph;
    }
    float Width(char16_t code)
    {
        const uint32_t glyph = Glyph(code);
        auto it = widths.find(glyph);
        if (it != widths.end())
            return it->second;
        float width = 0;
        try {
            width = instance->GetWidth(glyph);
        } catch (const fontaro::EngineException&) {
            width = 0;
        }
        // A NaN or negative advance would spoil every sum a caller builds from it, so it counts as
        // 0.
        if (!std::isfinite(width) || width < 0)
            width = 0;
        widths.emplace(glyph, width);
        return width;
    }
    float Kerning(char16_t left, char16_t right)
    {
        // The order matters: 'A' before 'V' is 0x00410056, and 'V' before 'A' is a separate entry.
        const uint32_t key = uint32_t(left) << 16 | right;
        auto it = kerning.find(key);
        if (it != kerning.end())
            return it->second;
        float kern = 0;
        try {
            kern = instance->GetKerning(left, right);
        } catch (const fontaro::EngineException&) {
            kern = 0;
        }
        // Unlike a width, a negative value is kept here, since it is what draws a pair together.
        if (!std::isfinite(kern))
            kern = 0;
        kerning.emplace(key, kern);
        return kern;
    }
};

// Defined here, where Face is complete: destroying the unique_ptr<Face> values of m_faces needs
// the full type.
CharMetrics::CharMetrics() = default;
CharMetrics::~CharMetrics() = default;

void CharMetrics::SetFontSet(const fontaro::FontSetRef& set)
{
    // The same set again keeps the caches and the selection.
    if (set == m_set)
        return;
    m_set = set;
    // m_current points into m_faces, so it must go before the faces do. The caller has to select a
    // font again after a change of set.
    m_current = nullptr;
    m_faces.clear();
    m_names.clear();
    m_chains.clear();
    m_regularFaces.clear();
    // Reset together with the list; otherwise the emptied list would pass for a finished one and
    // no covering font would be found.
    m_regularFacesKnown = false;
    m_ascent = m_descent = 0;
}

fontaro::FontSetRef CharMetrics::Set()
{
    if (!m_set)
        m_set = fontaro::FontSet::New(true);
    return m_set;
}

// Opens a face once for each name and direction. A failure is stored as a null entry, so the next
// request returns null without asking the engine again.
CharMetrics::Face* CharMetrics::FaceFor(const std::string& psName, bool vertical)
{
    const auto key = std::make_pair(psName, vertical);
    auto it = m_faces.find(key);
    if (it != m_faces.end())
        return it->second.get();
    std::unique_ptr<Face> face;
    try {
        fontaro::FontRef font = Set()->FindFont(psName, fontaro::kSelectorPostScript);
        if (font) {
            face = std::make_unique<Face>();
            face->instance = fontaro::FontInstance::New(font, {1, 0, 0, 1, 0, 0}, vertical,
                                                        fontaro::Encoding::NewFromPreDefEncoding(fontaro::kEncodingUTF16));
            float top = 0, descent = 0, gap = 0;
            font->GetHorizontalMetrics(top, descent, gap);
            // The sign is turned so that the ascent is positive above the baseline: a top of -0.75
            // is kept as 0.75.
            face->ascent = std::isfinite(top) ? -top : 0;
            face->descent = std::isfinite(descent) ? descent : 0;
        }
    } catch (const fontaro::EngineException&) {
        // The exception may come after the Face was made, and a half-filled one must not be
        // cached.
        face.reset();
    }
    Face* raw = face.get();
    m_faces.emplace(key, std::move(face));
    return raw;
}

// Resolves name, weight and italic to a PostScript name, then opens that face for the direction.
// Weights from 600 up count as bold and all others as regular.
bool CharMetrics::SetFontName(const char16_t* name, int size, int weight, bool italic, bool vertical, int)
{
    m_size = size;
    // The two letters at the end are always present, so "Times" in upright bold is "Timesbr". Size
    // and direction stay out because they do not affect which name is found.
    std::u16string key(name ? name : u"");
    key.push_back(char16_t(weight >= 600 ? 'b' : 'r'));
    key.push_back(char16_t(italic ? 'i' : 'r'));
    std::string psName;
    auto known = m_names.find(key);
    if (known != m_names.end()) {
        psName = known->second;
    } else {
        fontaro::FontSetRef set = Set();
        const std::u16string plain(name ? name : u"");
        const std::string utf8 = ToUtf8(plain.c_str());
        try {
            fontaro::FontRef font = set->FindFont(utf8, fontaro::kSelectorAny);
            if (font) {
                psName = font->GetFontName();
                const int wanted = (weight >= 600 ? fontaro::kStyleBold : 0) | (italic ? fontaro::kStyleItalic : 0);
                // The name may have led to another style of the family. If the family has no
                // matching member, the font already found stays.
                if ((font->GetStyle() & 3) != wanted) {
                    const std::string styled =
                        set->FindPSNameUni(font->GetFamilyName(true), weight >= 600 ? 700 : 400, italic,
                                           fontaro::kSelectorAny);
                    if (!styled.empty())
                        psName = styled;
                }
            }
            // Each fallback runs only while nothing has been found: the name with its style, the
            // name without it, "Times", then the first font of the first family.
            if (psName.empty())
                psName = set->FindPSNameUni(plain, weight >= 600 ? 700 : 400, italic, fontaro::kSelectorAny);
            if (psName.empty())
                psName = set->FindPSNameUni(plain, 0, false, fontaro::kSelectorAny);
            if (psName.empty())
                psName = set->FindPSNameUni(u"Times", 0, false, fontaro::kSelectorAny);
            if (psName.empty()) {
                fontaro::FamilyListRef list = set->NewList(0);
                if (list && list->GetNumFamilies() > 0)
                    if (fontaro::FontRef first = list->GetNthFamily(0)->GetNthFont(0))
                        psName = first->GetFontName();
            }
        } catch (const fontaro::EngineException&) {
            psName.clear();
        }
        // An empty result is stored too, so an unanswerable name is not searched again until the
        // set changes.
        m_names.emplace(key, psName);
    }
    m_current = psName.empty() ? nullptr : FaceFor(psName, vertical);
    m_ascent = m_current ? m_current->ascent : 0;
    m_descent = m_current ? m_current->descent : 0;
    return m_current != nullptr;
}

std::string CharMetrics::SelectedFace() const
{
    return m_current ? m_current->instance->GetFont()->GetFontName() : std::string();
}

// Measures chars[0] alone. chars[1] is read only with `kern`, and a terminator there adds nothing.
float CharMetrics::GetTextWidth(const char16_t* chars, bool kern)
{
    if (!m_current || !chars || !chars[0])
        return 0;
    float width = m_current->Width(chars[0]);
    if (kern && chars[1])
        width += m_current->Kerning(chars[0], chars[1]);
    return width;
}

bool CharMetrics::GetChainFontName(char16_t code, CString& name)
{
    if (!m_current)
        return false;
    if (m_current->Glyph(code) != 0)
        return true;
    // The answer depends on the character and the set, not on the selected font, so it stays valid
    // when the selection changes.
    auto known = m_chains.find(code);
    if (known == m_chains.end()) {
        if (!m_regularFacesKnown) {
            // Set before listing, so a listing that throws is not repeated; the names gathered up
            // to then are still used.
            m_regularFacesKnown = true;
            try {
                fontaro::FamilyListRef list = Set()->NewList(0);
                for (size_t i = 0; list && i < list->GetNumFamilies(); ++i)
                    if (fontaro::FontRef font = list->GetNthFamily(i)->GetNthFont(0))
                        m_regularFaces.push_back(font->GetFontName());
            } catch (const fontaro::EngineException&) {
            }
        }
        // Stops at the first covering family, so later faces are not opened. An empty string
        // records that none covers the character.
        std::string found;
        for (const std::string& psName : m_regularFaces) {
            Face* face = FaceFor(psName, false);
            if (face && face->Glyph(code) != 0) {
                found = psName;
                break;
            }
        }
        known = m_chains.emplace(code, found).first;
    }
    if (!known->second.empty()) {
        std::u16string wide;
        // Going through unsigned char keeps a byte such as 0xE9 at 0x00E9 instead of
        // sign-extending it to 0xFFE9.
        for (char c : known->second)
            wide.push_back(char16_t(static_cast<unsigned char>(c)));
        name = CString(wide.c_str());
    }
    return false;
}

uint32_t CharMetrics::GlyphOf(uint32_t code)
{
    return m_current ? m_current->Glyph(code) : 0;
}

// Shapes anew on each call. An empty result can mean no font, no text or an engine failure.
std::vector<fontaro::FontInstance::ShapedGlyph>
CharMetrics::Shape(const char16_t* chars, size_t count, const std::vector<fontaro::FontInstance::Feature>& features,
                   const uint8_t* levels)
{
    if (!m_current || !chars || count == 0)
        return {};
    try {
        return m_current->instance->Shape(chars, count, features, levels);
    } catch (const fontaro::EngineException&) {
        return {};
    }
}

bool CharMetrics::HasSubstitution(uint32_t tag)
{
    if (!m_current)
        return false;
    try {
        return m_current->instance->HasSubstitution(tag);
    } catch (const fontaro::EngineException&) {
        return false;
    }
}

bool CharMetrics::HasGlyph(uint32_t code)
{
    return m_current && m_current->Glyph(code) != 0;
}

// Tries every ordered pair of up to 157 characters, and leaves out those the font has no glyph
// for.
void CharMetrics::GetKernTable(KERNINGPAIR*& pairs, int& count)
{
    pairs = nullptr;
    count = 0;
    if (!m_current)
        return;
    std::vector<char16_t> codes;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        codes.push_back(c);
    // 0xD7 and 0xF7 are the multiplication and division signs, which sit among the letters.
    for (char16_t c = 0xC0; c <= 0xFF; ++c)
        if (c != 0xD7 && c != 0xF7)
            codes.push_back(c);
    std::vector<KERNINGPAIR> found;
    for (char16_t left : codes) {
        if (m_current->Glyph(left) == 0)
            continue;
        for (char16_t right : codes) {
            if (m_current->Glyph(right) == 0)
                continue;
            const float kern = m_current->Kerning(left, right);
            // A kerning of -0.074 at size 240 is -17.76 and is listed as -18. Pairs that round to
            // 0 are dropped, so a small size can give a shorter table.
            const int32_t amount = int32_t(std::lround(double(kern) * m_size));
            if (amount != 0)
                found.push_back(KERNINGPAIR{left, right, amount});
        }
    }
    if (found.empty())
        return;
    // The caller owns the array and releases it with delete[].
    pairs = new KERNINGPAIR[found.size()];
    std::copy(found.begin(), found.end(), pairs);
    count = int(found.size());
}
