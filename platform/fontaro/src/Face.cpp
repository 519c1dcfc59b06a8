// Faces: reading a face's description once, the queries on it, font values,
// interned keys and copied fonts.
#include "fontaro/src/Fontaro_p.h"

#include FT_CID_H
#include FT_MULTIPLE_MASTERS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TYPE1_TABLES_H
#include FT_FONT_FORMATS_H

#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>
#include <hb-subset.h>

#include <cstring>
#include <map>
#include <memory>

namespace fontaro {

// Does not return. Callers rely on that: NewCopiedFont uses its base, and GetNthValidGlyphIDRange
// subtracts from the glyph count, straight after the check that calls this.
void ThrowEngineError(int code, const std::string& message)
{
    throw EngineException(code, message);
}

// ---------------------------------------------------------------------------
// FreeType

FT_Library Library()
{
    // Made on first use and kept for the life of the process: faces may be
    // released by any owner at any time, also during exit.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        // Throwing here leaves the static uninitialised, so the next call tries to start the
        // library again.
        if (FT_Init_FreeType(&lib) != 0)
            ThrowEngineError(kErrInternal, "the font rasteriser could not be started");
        return lib;
    }();
    return library;
}

// Guards the opening and closing of faces, which change the state of the shared FT_Library. The
// mutex is not recursive: no face may be released through FaceCloser while its holder has the
// lock.
std::mutex& LibraryLock()
{
    static std::mutex lock;
    return lock;
}

namespace {

// Widens each byte to the UTF-16 unit of the same value, and turns a null pointer into an empty
// string.
std::u16string Latin1To16(const char* text)
{
    std::u16string out;
    if (!text)
        return out;
    // Read as unsigned, so byte 0xE9 becomes U+00E9; a signed char would be sign-extended to
    // 0xFFE9.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        out.push_back(char16_t(*p));
    return out;
}

// Accepts "en" and tags that start with "en-", such as "en-us". The check of the third character
// keeps out longer codes that merely begin with the same letters.
bool IsEnglish(hb_language_t language)
{
    const char* tag = hb_language_to_string(language);
    return tag && tag[0] == 'e' && tag[1] == 'n' && (tag[2] == 0 || tag[2] == '-');
}

// The English and the first other-language name of each name id.
struct NameTable {
    std::map<unsigned, std::u16string> english, native;

    explicit NameTable(hb_face_t* face)
    {
        unsigned count = 0;
        const hb_ot_name_entry_t* entries = hb_ot_name_list_names(face, &count);
        for (unsigned i = 0; i < count; ++i) {
            auto& target = IsEnglish(entries[i].language) ? english : native;
            // The first usable name of an id wins. An entry that reads as empty is not stored, so
            // a later language can still supply the name.
            if (target.count(entries[i].name_id))
                continue;
            std::u16string text = Read(face, entries[i].name_id, entries[i].language);
            if (!text.empty())
                target[entries[i].name_id] = std::move(text);
        }
    }

    static std::u16string Read(hb_face_t* face, hb_ot_name_id_t id, hb_language_t language)
    {
        // Called without a buffer, HarfBuzz only reports the length in UTF-16 units, without the
        // terminator.
        unsigned length = hb_ot_name_get_utf16(face, id, language, nullptr, nullptr);
        if (length == 0)
            return {};
        // HarfBuzz also writes a terminator, hence the extra unit. For a name of 5 units the
        // buffer holds 6, and size comes back as 5, so the terminator stays out of the string.
        std::vector<uint16_t> buffer(length + 1);
        unsigned size = length + 1;
        hb_ot_name_get_utf16(face, id, language, &size, buffer.data());
        return std::u16string(buffer.begin(), buffer.begin() + size);
    }

    // English, else native.
    std::u16string English(unsigned id) const
    {
        if (auto it = english.find(id); it != english.end())
            return it->second;
        if (auto it = native.find(id); it != native.end())
            return it->second;
        return {};
    }
    // Native, else English.
    std::u16string Native(unsigned id) const
    {
        if (auto it = native.find(id); it != native.end())
            return it->second;
        return English(id);
    }
};

// Reduces a set of code page bits to one script number. A font often sets several bits, so the
// order of the tests decides: bits 17 to 21 come before bit 0, and bit 0 before the rest. For
// example 0x20001 (bits 17 and 0) gives 1, and 0x3 (bits 0 and 1) gives 0. With none of the tested
// bits set the result is 0.
int ScriptFromCodePages(uint32_t pages)
{
    if (pages & (1u << 17))
        return 1;
    if (pages & (1u << 18))
        return 25;
    if (pages & ((1u << 19) | (1u << 21)))
        return 3;
    if (pages & (1u << 20))
        return 2;
    if (pages & 1u)
        return 0;
    if (pages & (1u << 1))
        return 29;
    if (pages & (1u << 2))
        return 7;
    if (pages & (1u << 3))
        return 6;
    if (pages & (1u << 4))
        return 35;
    if (pages & (1u << 5))
        return 5;
    if (pages & (1u << 6))
        return 4;
    if (pages & (1u << 7))
        return 38;
    if (pages & (1u << 16))
        return 21;
    return 0;
}

// Lets a unique_ptr own an FT_Face, so that each way out of ReadFaceData closes the face, and does
// so under the library lock.
struct FaceCloser {
    void operator()(FT_Face face) const
    {
        std::lock_guard<std::mutex> lock(LibraryLock());
        FT_Done_Face(face);
    }
};

}  // namespace

// Fills data from one face of a file. Names come from the font's own tables first and from
// FreeType's general fields where those are empty. Returns false if the face cannot be opened or
// has no family name; in the second case data is already partly filled and the caller should
// discard it.
bool ReadFaceData(const std::string& path, int index, FaceData& data)
{
    FT_Face raw = nullptr;
    {
        // Held for the opening alone. FaceCloser takes the same lock at the end of the function,
        // so holding it until then would deadlock.
        std::lock_guard<std::mutex> lock(LibraryLock());
        if (FT_New_Face(Library(), path.c_str(), index, &raw) != 0 || !raw)
            return false;
    }
    std::unique_ptr<FT_FaceRec_, FaceCloser> face(raw);
    data.path = path;
    data.index = index;

    const char* format = FT_Get_Font_Format(raw);
    const std::string fmt = format ? format : "";
    const bool sfnt = FT_IS_SFNT(raw);
    // Stays 0 for fonts that are not CID-keyed, including formats for which the call fails.
    FT_Bool cidKeyed = 0;
    FT_Get_CID_Is_Internally_CID_Keyed(raw, &cidKeyed);
    // The rank matters to FontSet::Scan, which keeps the lowest one among faces that share a
    // PostScript name: 0 for TrueType and for CFF inside an sfnt file, 1 for bare CFF, 2 for the
    // Type 1 forms, 3 for anything else.
    if (fmt == "TrueType" || fmt == "Type 42") {
        data.technology = 1;
        data.type = 1;
        data.formatRank = 0;
    } else if (fmt == "CFF") {
        data.technology = cidKeyed ? 2 : 0;
        data.type = cidKeyed ? 7 : 5;
        data.formatRank = sfnt ? 0 : 1;
    } else if (fmt == "Type 1") {
        data.technology = 0;
        data.type = 0;
        data.formatRank = 2;
    } else if (fmt == "CID Type 1") {
        data.technology = 2;
        data.type = 2;
        data.formatRank = 2;
    } else {
        data.technology = 3;
        data.type = 3;
        data.formatRank = 3;
    }
    // A face without glyphs is still described, but with status 1 and a glyph count of 0, so a
    // negative count never reaches the unsigned field.
    data.status = raw->num_glyphs > 0 ? 0 : 1;
    data.numGlyphs = raw->num_glyphs > 0 ? uint32_t(raw->num_glyphs) : 0;
    data.style = ((raw->style_flags & FT_STYLE_FLAG_BOLD) ? kStyleBold : 0) |
                 ((raw->style_flags & FT_STYLE_FLAG_ITALIC) ? kStyleItalic : 0);
    // A first estimate from the style flag, which the OS/2 table may replace below. A bold face
    // whose table says 600 ends with 600; one whose table says 0 keeps 700.
    data.weightClass = (data.style & kStyleBold) ? 700 : 400;

    if (const char* ps = FT_Get_Postscript_Name(raw))
        data.psName = ps;

    if (sfnt) {
        // HarfBuzz takes its own reference to the FreeType face. It is given back by
        // hb_face_destroy before the function ends, so the last release is the one FaceCloser
        // makes.
        hb_face_t* hb = hb_ft_face_create_referenced(raw);
        {
            NameTable names(hb);
            data.familyEnglish = names.English(1);
            data.familyNative = names.Native(1);
            data.styleEnglish = names.English(2);
            data.styleNative = names.Native(2);
            data.fullEnglish = names.English(4);
            data.fullNative = names.Native(4);
            // Id 16 can join families that id 1 keeps apart. Where it is missing the group becomes
            // the family name below; FamilyList::SameBucket compares these groups.
            data.group = names.English(16);
            data.copyright = names.English(0);
            data.licenseURL = names.English(14);
        }
        hb_face_destroy(hb);
        // FreeType marks a missing OS/2 table with version 0xFFFF, so a non-null pointer alone
        // does not mean there is data to read.
        if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(raw, FT_SFNT_OS2));
            os2 && os2->version != 0xFFFF) {
            // Values out of range leave the earlier setting in place, so weight and width taken
            // from here lie within 1 to 1000 and 1 to 9.
            if (os2->usWeightClass >= 1 && os2->usWeightClass <= 1000)
                data.weightClass = os2->usWeightClass;
            if (os2->usWidthClass >= 1 && os2->usWidthClass <= 9)
                data.widthClass = os2->usWidthClass;
            // The code page fields exist from version 1 of the table onwards; an older table
            // leaves the script at its default.
            if (os2->version >= 1)
                data.script = ScriptFromCodePages(uint32_t(os2->ulCodePageRange1));
            for (int i = 0; i < 4; ++i) {
                const char c = char(os2->achVendID[i]);
                // The id is four bytes padded with blanks or zeros, and the padding is dropped:
                // "AB" followed by two spaces is kept as "AB".
                if (c && c != ' ')
                    data.vendor.push_back(c);
            }
        }
    } else {
        // Files that are not sfnt have no name table, so the full name and notice come from the
        // PostScript font info. Either field may be null, which Latin1To16 turns into an empty
        // string.
        PS_FontInfoRec info;
        const bool hasInfo = FT_Get_PS_Font_Info(raw, &info) == 0;
        if (hasInfo) {
            data.fullEnglish = Latin1To16(info.full_name);
            data.copyright = Latin1To16(info.notice);
        }
        if (fmt == "Type 1") {
            T1_EncodingType encoding = T1_ENCODING_TYPE_NONE;
            // The call returns the size of the value, or a negative number if there is none, so
            // only a positive result means that encoding was filled in.
            if (FT_Get_PS_Font_Value(raw, PS_DICT_ENCODING_TYPE, 0, &encoding, sizeof encoding) > 0)
                data.standardEncoding = encoding == T1_ENCODING_TYPE_STANDARD;
        }
    }
    // Outside the branches above because CFF data occurs both bare and inside sfnt files.
    if (fmt == "CFF") {
        // The charmap tag FreeType gives the PostScript standard encoding.
        constexpr FT_Encoding kStandardEncodingTag = static_cast<FT_Encoding>(0x41444F42);
        for (int i = 0; i < raw->num_charmaps; ++i)
            if (raw->charmaps[i]->encoding == kStandardEncodingTag)
                data.standardEncoding = true;
    }
    // The fallbacks build on one another, so their order matters: the English family and style
    // come first, the native names copy them, the full name is joined from them, and the
    // PostScript name is made from the full name.
    if (data.familyEnglish.empty())
        data.familyEnglish = Latin1To16(raw->family_name);
    if (data.familyNative.empty())
        data.familyNative = data.familyEnglish;
    if (data.styleEnglish.empty())
        data.styleEnglish = Latin1To16(raw->style_name);
    if (data.styleNative.empty())
        data.styleNative = data.styleEnglish;
    if (data.fullEnglish.empty()) {
        data.fullEnglish = data.familyEnglish;
        // Family "Foo" with style "Bold" gives "Foo Bold"; with style "Regular", or none, it gives
        // just "Foo".
        if (!data.styleEnglish.empty() && data.styleEnglish != u"Regular") {
            data.fullEnglish += u' ';
            data.fullEnglish += data.styleEnglish;
        }
    }
    if (data.fullNative.empty())
        data.fullNative = data.fullEnglish;
    if (data.group.empty())
        data.group = data.familyEnglish;
    // Keeps the printable ASCII characters except the space, so "Foo Bold" becomes "FooBold". A
    // full name with no such character leaves this empty, and FontSet::Scan then passes the face
    // over.
    if (data.psName.empty()) {
        for (char16_t c : data.fullEnglish)
            if (c > u' ' && c < 0x7F)
                data.psName.push_back(char(c));
    }

    // Metrics are stored as fractions of the em with y pointing down, so the ascender changes
    // sign. With 1000 units per em, ascender 750, descender -250 and height 1200, top is -0.75,
    // descent 0.25 and lineGap 0.2. A negative gap becomes 0. Bitmap-only faces keep the defaults.
    if (raw->units_per_EM > 0 && FT_IS_SCALABLE(raw)) {
        const float em = float(raw->units_per_EM);
        data.top = -float(raw->ascender) / em;
        data.descent = -float(raw->descender) / em;
        const float gap = float(raw->height - raw->ascender + raw->descender) / em;
        data.lineGap = gap > 0 ? gap : 0.0f;
    }
    if (FT_HAS_MULTIPLE_MASTERS(raw)) {
        FT_MM_Var* mm = nullptr;
        if (FT_Get_MM_Var(raw, &mm) == 0 && mm) {
            data.designAxes = int(mm->num_axis);
            // The record was allocated by the library, so it must be freed through the same
            // library.
            FT_Done_MM_Var(Library(), mm);
        }
    }
    // Families are found and grouped by name, so a face with no family name at all is refused.
    return !data.familyEnglish.empty();
}

// ---------------------------------------------------------------------------
// Keys

class ValueKey {
public:
    explicit ValueKey(std::string name) : m_name(std::move(name)) {}
    const std::string& Name() const { return m_name; }
    // Counts NewKey calls not yet matched by FreeKey; read and changed only under KeyLock.
    int refs = 0;

private:
    std::string m_name;
};

namespace {

std::mutex& KeyLock()
{
    static std::mutex lock;
    return lock;
}

std::map<std::string, std::unique_ptr<ValueKey>>& Keys()
{
    static auto* keys = new std::map<std::string, std::unique_ptr<ValueKey>>;
    return *keys;
}

}  // namespace

// Interns the name: while a key is alive, each call with the same name returns the same pointer,
// so fonts can look values up by address. Each call adds a reference that FreeKey gives back.
const ValueKey* NewKey(std::string_view name)
{
    std::lock_guard<std::mutex> lock(KeyLock());
    auto& slot = Keys()[std::string(name)];
    if (!slot)
        slot = std::make_unique<ValueKey>(std::string(name));
    ++slot->refs;
    return slot.get();
}

void FreeKey(const ValueKey* key)
{
    if (!key)
        return;
    std::lock_guard<std::mutex> lock(KeyLock());
    auto it = Keys().find(key->Name());
    if (it == Keys().end() || it->second.get() != key)
        return;
    // The last reference destroys the key, so a caller must not use the pointer after giving back
    // its own reference.
    if (--it->second->refs == 0)
        Keys().erase(it);
}

std::string KeyName(const ValueKey* key)
{
    return key ? key->Name() : std::string();
}

// ---------------------------------------------------------------------------
// Fonts

Ref<Font> MakeFace(std::shared_ptr<FaceData> data)
{
    return Ref<Font>(new Font(std::move(data)));
}

int Font::GetFontStatus() const { return m_data->status; }
// Reads the font file afresh and returns a subset that covers the given characters, for CFF or
// CFF2 faces only. On failure it returns false with error set and data empty; the HarfBuzz objects
// made so far are released on each way out.
bool Font::StreamForLayout(const std::u32string& characters, std::vector<uint8_t>& data, std::string& error) const
{
    data.clear();
    error.clear();
    if (!m_data || m_data->path.empty()) {
        error = "the face has no file";
        return false;
    }
    hb_blob_t* file = hb_blob_create_from_file_or_fail(m_data->path.c_str());
    if (!file) {
        error = "the font file cannot be read";
        return false;
    }
    hb_face_t* face = hb_face_create(file, static_cast<unsigned>(m_data->index));
    // The face holds its own reference to the file's bytes, so this one can go at once.
    hb_blob_destroy(file);
    auto hasTable = [face](hb_tag_t tag) {
        // A missing table comes back as an empty blob, so presence is judged by its length. The
        // reference must be given back either way.
        hb_blob_t* table = hb_face_reference_table(face, tag);
        const bool present = hb_blob_get_length(table) > 0;
        hb_blob_destroy(table);
        return present;
    };
    if (!hasTable(HB_TAG('C', 'F', 'F', ' ')) && !hasTable(HB_TAG('C', 'F', 'F', '2'))) {
        hb_face_destroy(face);
        error = "the face has no compact font format outlines";
        return false;
    }
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input) {
        hb_face_destroy(face);
        error = "out of memory";
        return false;
    }
    // The set belongs to the input and goes with it. Being a set, it takes repeated characters
    // without harm.
    hb_set_t* unicodes = hb_subset_input_unicode_set(input);
    for (char32_t c : characters)
        hb_set_add(unicodes, c);
    hb_face_t* subset = hb_subset_or_fail(face, input);
    hb_subset_input_destroy(input);
    hb_face_destroy(face);
    if (!subset) {
        error = "the face cannot be subset";
        return false;
    }
    hb_blob_t* blob = hb_face_reference_blob(subset);
    unsigned length = 0;
    // The bytes belong to the blob, so they are copied into data before the blob is destroyed.
    const char* bytes = hb_blob_get_data(blob, &length);
    if (bytes && length)
        data.assign(reinterpret_cast<const uint8_t*>(bytes), reinterpret_cast<const uint8_t*>(bytes) + length);
    hb_blob_destroy(blob);
    hb_face_destroy(subset);
    if (data.empty()) {
        error = "the subset is empty";
        return false;
    }
    return true;
}

int Font::GetFontTechnology() const { return m_data->technology; }
int Font::GetFontType() const { return m_data->type; }
int Font::GetStyle() const { return m_data->style; }
int Font::GetWritingScript() const { return m_data->script; }
int Font::GetWeightClass() const { return m_data->weightClass; }
int Font::GetWidthClass() const { return m_data->widthClass; }
int Font::GetNumDesignAxes() const { return m_data->designAxes; }
bool Font::UsesStandardEncoding() const { return m_data->standardEncoding; }
std::u16string Font::GetCopyrightString() const { return m_data->copyright; }
std::u16string Font::GetLicenseInfoURL() const { return m_data->licenseURL; }
std::string Font::GetVendorID() const { return m_data->vendor; }

// A copy answers with the PostScript name it was given, and otherwise with that of the face it
// shares.
std::string Font::GetFontName() const
{
    if (m_copy && m_names.hasPsName)
        return m_names.psName;
    return m_data->psName;
}

std::u16string Font::GetFullName(bool english) const
{
    if (m_copy) {
        // Slot 1 holds the English name and slot 0 the native one, as in FontValuesSetFullName. A
        // copy given just one of them uses it for both languages, rather than mixing in the name
        // of the face underneath.
        const int i = english ? 1 : 0;
        if (m_names.hasFullName[i])
            return m_names.fullNames[i];
        if (m_names.hasFullName[1 - i])
            return m_names.fullNames[1 - i];
    }
    return english ? m_data->fullEnglish : m_data->fullNative;
}

std::u16string Font::GetFamilyName(bool english) const
{
    // A copy is a family of its own, named by its full names.
    if (m_copy && (m_names.hasFullName[0] || m_names.hasFullName[1]))
        return GetFullName(english);
    return english ? m_data->familyEnglish : m_data->familyNative;
}

std::u16string Font::GetStyleName(bool english) const
{
    return english ? m_data->styleEnglish : m_data->styleNative;
}

std::u16string Font::GetPlatformMenuName(uint32_t, int script) const
{
    // Script 0 is tested first, so a face whose own script is 0 answers with its English name. A
    // script that is neither 0 nor the face's gets an empty name.
    if (script == 0)
        return GetFamilyName(true);
    if (script == GetWritingScript())
        return GetFamilyName(false);
    return {};
}

// The toggle names are written by FontSet::Rebuild into the shared face data and speak of the
// original's family. A copy is a family of its own, so it has none.
std::string Font::GetBoldTogglePSName() const
{
    return m_copy ? std::string() : m_data->boldToggle;
}

std::string Font::GetItalicTogglePSName() const
{
    return m_copy ? std::string() : m_data->italicToggle;
}

bool Font::GetSWFFontDesc(std::u16string& name, bool& bold, bool& italic) const
{
    name = GetFamilyName(true);
    bold = (GetStyle() & kStyleBold) != 0;
    italic = (GetStyle() & kStyleItalic) != 0;
    return !name.empty();
}

void Font::GetHorizontalMetrics(float& top, float& descent, float& lineGap) const
{
    top = m_data->top;
    descent = m_data->descent;
    lineGap = m_data->lineGap;
}

void Font::GetNthValidGlyphIDRange(int index, uint32_t& first, uint32_t& last) const
{
    // The glyphs form one range, with index 0: 100 glyphs give 0 to 99. A face without glyphs has
    // to be refused here, or the subtraction below would wrap around.
    if (index != 0 || m_data->numGlyphs == 0)
        ThrowEngineError(kErrBadArgument, "no such glyph range");
    first = 0;
    last = m_data->numGlyphs - 1;
}

intptr_t Font::GetValue(const ValueKey* key) const
{
    // An absent key gives 0, just like a stored 0; IsKeyDefined tells the two apart.
    auto it = m_values.find(key);
    return it == m_values.end() ? 0 : it->second;
}

void Font::SetValue(const ValueKey* key, intptr_t value)
{
    if (!key)
        ThrowEngineError(kErrBadArgument, "a font value needs a key");
    m_values[key] = value;
}

bool Font::IsKeyDefined(const ValueKey* key) const
{
    return m_values.count(key) != 0;
}

// ---------------------------------------------------------------------------
// Copied fonts

Ref<FontValues> FontValuesNew()
{
    return Ref<FontValues>(new FontValues);
}

void FontValuesSetFullName(FontValues& values, int index, std::u16string_view name)
{
    // Checked while index is still signed, since the conversion to size_t below would turn a
    // negative one into a huge subscript.
    if (index != 0 && index != 1)
        ThrowEngineError(kErrBadArgument, "full names are native (0) or English (1)");
    values.names.fullNames[size_t(index)] = std::u16string(name);
    values.names.hasFullName[size_t(index)] = true;
}

void FontValuesSetFontName(FontValues& values, std::string_view psName)
{
    values.names.psName = std::string(psName);
    values.names.hasPsName = true;
}

FontRef NewCopiedFont(const FontRef& base, const FontValues& values)
{
    if (!base)
        ThrowEngineError(kErrBadArgument, "a copy needs a font");
    // The copy shares the base's face data, so style, metrics and glyphs are the same; only the
    // names are its own. Values set on the base are not carried over here.
    Ref<Font> copy(new Font(base->m_data));
    copy->m_copy = true;
    copy->m_names = values.names;
    if (base->m_copy) {
        // A copy of a copy keeps the names it is not given.
        if (!copy->m_names.hasPsName && base->m_names.hasPsName)
            copy->m_names.psName = base->m_names.psName, copy->m_names.hasPsName = true;
        // Each name is settled by itself: if the base copy has an English name and only a native
        // one is given now, the new copy has both.
        for (size_t i = 0; i < 2; ++i)
            if (!copy->m_names.hasFullName[i] && base->m_names.hasFullName[i])
                copy->m_names.fullNames[i] = base->m_names.fullNames[i], copy->m_names.hasFullName[i] = true;
    }
    return copy;
}

}  // namespace fontaro
