// Fontaro: the font engine. Font sets, families, faces, encodings and font
// instances over FreeType (faces, outlines, images), fontconfig (the installed
// fonts) and HarfBuzz (name tables, character maps and advances).
//
// Objects are reference counted (AddRef, Release); Ref<T> holds one
// reference. An engine failure raises EngineException with a code and a
// message. Nothing here touches the program's own types.
//
// Codes of this engine:
//   technology  0 PostScript outlines (Type 1, CFF)   1 TrueType outlines
//               2 CID-keyed PostScript outlines      3 bitmaps only
//               0x40000000 "any" (find selector; also "none known" for callers)
//   font type   0 Type 1   1 TrueType   2 CID-keyed Type 1   3 bitmap font
//               5 OpenType (CFF)   7 OpenType (CID-keyed CFF)
//   style bits  2 bold, 1 italic
//   writing script  0 Roman, 1 Japanese, 2 traditional Chinese, 3 Korean,
//               4 Arabic, 5 Hebrew, 6 Greek, 7 Cyrillic, 21 Thai,
//               25 simplified Chinese, 29 central European, 35 Turkish,
//               38 Baltic (from the font's code page bits; CJK first)
//   predefined encodings  0 the font's own one-byte encoding, 3 one byte a
//               character in the Mac OS Roman character set, 13 UTF-16
//               (little-endian code units; a surrogate pair is one character)
//
// Find selectors: 1 finds a face by its PostScript name only; 0x40000000 also
// takes the face's full name (either language) and, failing that, the alias
// table below. Family names are compared without regard to case.
//
// Aliases: the platform font names that documents and the program use
// ("Helvetica", "Arial", "Times", "Courier", "Osaka", the Japanese gothic and
// mincho names) each name a list of families that stand in for them; the
// first family of the list that the set holds answers, with its regular face
// (or the face of the asked style in device look-ups).
//
// Metrics are fractions of the em: the top of the em box is negative (above
// the baseline), the descent positive. Outlines are in the units of the
// instance's matrix applied to em fractions, y up; quadratic segments arrive
// as the exact cubic segments.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fontaro {

enum ErrorCode : int {
    kErrBadArgument = 1,
    kErrFileAccess = 2,
    kErrBadFont = 3,
    kErrUnsupported = 4,
    kErrOutOfMemory = 5,
    kErrInternal = 6,
};

class EngineException : public std::runtime_error {
public:
    EngineException(int code, const std::string& message) : std::runtime_error(message), m_code(code) {}
    int Code() const { return m_code; }

private:
    int m_code;
};

// Every engine error is raised here.
[[noreturn]] void ThrowEngineError(int code, const std::string& message);

constexpr uint32_t kSelectorPostScript = 1;
constexpr uint32_t kSelectorAny = 0x40000000;
constexpr uint32_t kTechnologyNone = 0x40000000;

constexpr int kStyleItalic = 1;
constexpr int kStyleBold = 2;

constexpr int kEncodingFontBuiltIn = 0;
constexpr int kEncodingMacRoman = 3;
constexpr int kEncodingUTF16 = 13;

// Flag of GetTextImage: one bit a pixel.
constexpr unsigned kImageOneBit = 0x80;

class RefCounted {
public:
    void AddRef() const noexcept { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void Release() const noexcept
    {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int RefCount() const noexcept { return m_refs.load(std::memory_order_relaxed); }

protected:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;
    virtual ~RefCounted() = default;

private:
    mutable std::atomic<int> m_refs{0};
};

// One reference to an engine object, or none. Ordered and compared by the
// object's identity, so handles serve as keys of ordered maps.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    explicit Ref(T* object) : m_object(object)
    {
        if (m_object)
            m_object->AddRef();
    }
    Ref(const Ref& other) : Ref(other.m_object) {}
    Ref(Ref&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    template <class U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get()))
    {
    }
    ~Ref()
    {
        if (m_object)
            m_object->Release();
    }
    Ref& operator=(Ref other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    void reset() { *this = Ref(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.m_object == b.m_object; }
    friend bool operator!=(const Ref& a, const Ref& b) { return a.m_object != b.m_object; }
    friend bool operator<(const Ref& a, const Ref& b) { return std::less<T*>()(a.m_object, b.m_object); }

private:
    T* m_object = nullptr;
};

template <class T, class... Args>
Ref<T> MakeRef(Args&&... args)
{
    return Ref<T>(new T(std::forward<Args>(args)...));
}

// An interned key of font values: the same name gives the same key while any
// reference to it is held.
class ValueKey;
const ValueKey* NewKey(std::string_view name);
void FreeKey(const ValueKey* key);
std::string KeyName(const ValueKey* key);

struct FaceData;
struct FontValues;
class FontSet;

// One face. Faces of the system set are made by the set; copies by
// NewCopiedFont.
class Font : public RefCounted {
public:
    // 0: usable.
    int GetFontStatus() const;
    int GetFontTechnology() const;
    int GetFontType() const;
    int GetStyle() const;
    // The PostScript name (8-bit text, UTF-8).
    std::string GetFontName() const;
    // English or native names; a name the face lacks in the other language
    // is the one it has.
    std::u16string GetFamilyName(bool english) const;
    std::u16string GetStyleName(bool english) const;
    std::u16string GetFullName(bool english) const;
    // The family name the menus of a system show. Script 0 gives the English
    // name; the face's own writing script its native name; any other script
    // nothing. The originating system is not read.
    std::u16string GetPlatformMenuName(uint32_t originatingSystem, int script) const;
    int GetWritingScript() const;
    // PostScript names of the siblings differing in bold only and in italic
    // only; empty when the family has none (and for copies).
    std::string GetBoldTogglePSName() const;
    std::string GetItalicTogglePSName() const;
    // The player's device description: the English family name and the
    // face's bold and italic. False for a face without a family name.
    bool GetSWFFontDesc(std::u16string& name, bool& bold, bool& italic) const;
    std::u16string GetCopyrightString() const;
    std::u16string GetLicenseInfoURL() const;
    std::string GetVendorID() const;
    void GetHorizontalMetrics(float& top, float& descent, float& lineGap) const;
    uint32_t GetNotdefGlyphID() const { return 0; }
    bool UsesStandardEncoding() const;
    int GetWeightClass() const;
    int GetWidthClass() const;
    int GetNumDesignAxes() const;
    int GetNumInstalledMMInstances() const { return 0; }
    int GetNumValidGlyphIDRanges() const { return 1; }
    void GetNthValidGlyphIDRange(int index, uint32_t& first, uint32_t& last) const;
    // Character maps of CID-keyed fonts: this engine has none.
    int GetNumAvailableCMaps() const { return 0; }
    std::string GetNthAvailableCMap(int) const { return std::string(); }

    // The face as compact-font-format data for layout (an OpenType file of
    // CFF outlines), subset to the characters. False, with the reason, for
    // a face of other outlines or one that cannot be subset.
    bool StreamForLayout(const std::u32string& characters, std::vector<uint8_t>& data, std::string& error) const;

    // Pointer-sized values under interned keys; an undefined key reads 0.
    intptr_t GetValue(const ValueKey* key) const;
    void SetValue(const ValueKey* key, intptr_t value);
    bool IsKeyDefined(const ValueKey* key) const;

    bool IsCopy() const { return m_copy; }
    // Whether two handles stand for one installed face (a copy is another face).
    bool SameFace(const Font& other) const { return m_data == other.m_data && m_copy == other.m_copy; }

    struct CopiedNames {
        std::string psName;
        std::array<std::u16string, 2> fullNames;  // 0 native, 1 English
        bool hasPsName = false;
        std::array<bool, 2> hasFullName{false, false};
    };

private:
    friend class FontSet;
    friend class FontInstance;
    friend Ref<Font> NewCopiedFont(const Ref<Font>& base, const FontValues& values);
    friend Ref<Font> MakeFace(std::shared_ptr<FaceData> data);
    explicit Font(std::shared_ptr<FaceData> data) : m_data(std::move(data)) {}

    std::shared_ptr<FaceData> m_data;
    bool m_copy = false;
    CopiedNames m_names;
    std::map<const ValueKey*, intptr_t> m_values;
};

using FontRef = Ref<Font>;

class FontFamily : public RefCounted {
public:
    size_t GetNumFonts() const { return m_fonts.size(); }
    // The regular face comes first and represents the family.
    FontRef GetNthFont(size_t index) const;
    const std::u16string& GetName(bool english) const { return english ? m_english : m_native; }
    // The name the family's faces share beyond the four styles (a
    // typographic family name), or the family name.
    const std::u16string& GetGroupName() const { return m_group; }

private:
    friend class FontSet;
    std::u16string m_english;
    std::u16string m_native;
    std::u16string m_group;
    std::vector<FontRef> m_fonts;
};

using FamilyRef = Ref<FontFamily>;

class FamilyList : public RefCounted {
public:
    size_t GetNumFamilies() const { return m_families.size(); }
    FamilyRef GetNthFamily(size_t index) const;
    // Whether two families belong to one group (for example a family and its
    // condensed cut).
    static bool SameBucket(const FamilyRef& a, const FamilyRef& b);

private:
    friend class FontSet;
    std::vector<FamilyRef> m_families;
};

using FamilyListRef = Ref<FamilyList>;

// A set of faces. The system set holds the installed fonts (the fontconfig
// configuration in effect when it was made, FONTCONFIG_FILE included), read
// on its first query; an empty set takes faces through AddFont.
class FontSet : public RefCounted {
public:
    static Ref<FontSet> New(bool systemFonts);

    void AddFont(const FontRef& font);
    FontRef FindFont(std::string_view psName, uint32_t selector) const;
    // The PostScript name of the face of a family (or full name) with the
    // asked weight (400 or 700; 0 takes the regular face) and italic; empty
    // when the family has no such face.
    std::string FindPSNameUni(std::u16string_view name, int weight, bool italic, uint32_t selector) const;
    FontRef SWFDeviceFontLookup(std::u16string_view name, bool bold, bool italic) const;
    bool MemberTest(const FontRef& font) const;
    // The change stamp: grows when the installed fonts changed since the set
    // was made (the set then reads them again).
    uint32_t Sync();
    // The families under English (0) or native (1) names, in name order.
    FamilyListRef NewList(int nameChoice) const;
    size_t GetNumFonts() const;
    bool IsSystemSet() const { return m_system; }

    ~FontSet() override;

private:
    FontSet() = default;
    // Reads the installed fonts once, on the first query of a system set.
    void EnsureScanned() const;
    void Scan();
    void Rebuild();
    const FontFamily* FamilyNamed(std::u16string_view name) const;
    const FontFamily* AliasFamily(std::u16string_view name) const;
    static FontRef FaceOfStyle(const FontFamily& family, int style);

    bool m_system = false;
    mutable std::atomic<bool> m_scanned{false};
    mutable std::mutex m_scanLock;
    uint32_t m_stamp = 1;
    void* m_config = nullptr;  // the fontconfig configuration of a system set
    std::string m_fingerprint;  // times of its files and font folders when read
    std::vector<FontRef> m_fonts;
    std::vector<FamilyRef> m_families;
    std::map<std::string, FontRef> m_byPSName;
};

using FontSetRef = Ref<FontSet>;

// Names of a copied font.
struct FontValues : public RefCounted {
    Font::CopiedNames names;
};
Ref<FontValues> FontValuesNew();
// index 0: native full name, 1: English full name.
void FontValuesSetFullName(FontValues& values, int index, std::u16string_view name);
void FontValuesSetFontName(FontValues& values, std::string_view psName);
// A face under new names: the base's outlines and metrics, no family, no
// siblings, values of its own.
FontRef NewCopiedFont(const FontRef& base, const FontValues& values);

class Encoding : public RefCounted {
public:
    // 0, 3 or 13 (see above); anything else raises kErrUnsupported.
    static Ref<Encoding> NewFromPreDefEncoding(int id);
    // One byte a character, each naming its glyph; empty names are no glyph.
    static Ref<Encoding> NewFromGlyphNames(const std::array<std::string, 256>& names);
    // Character maps: none in this engine.
    static Ref<Encoding> FindCMap(std::string_view) { return Ref<Encoding>(); }

    int GetPredefined() const { return m_predefined; }
    std::string GetName() const;
    const std::array<std::string, 256>* GlyphNames() const { return m_names.get(); }

private:
    Encoding() = default;
    int m_predefined = -1;
    std::unique_ptr<std::array<std::string, 256>> m_names;
};

using EncodingRef = Ref<Encoding>;

class PathSink {
public:
    virtual ~PathSink() = default;
    virtual void MoveTo(float x, float y) = 0;
    virtual void LineTo(float x, float y) = 0;
    virtual void CurveTo(float x1, float y1, float x2, float y2, float x3, float y3) = 0;
    virtual void ClosePath() = 0;
};

// A glyph image: rows from the top, `left` and `top` the pixel offsets of
// the first column and row from the origin (top grows upwards).
struct GlyphImage {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int rowBytes = 0;
    bool oneBit = false;
    std::vector<uint8_t> pixels;
};

struct InstanceFace;

class FontInstance : public RefCounted {
public:
    // matrix: a, b, c, d, tx, ty applied to em fractions.
    static Ref<FontInstance> New(const FontRef& font, const std::array<float, 6>& matrix, bool vertical,
                                 const EncodingRef& encoding);
    ~FontInstance() override;

    // The glyph of the first character of `bytes` in the instance's
    // encoding; returns the bytes it took (0: none, glyph 0).
    size_t GetGlyphID(const uint8_t* bytes, size_t length, uint32_t& glyph) const;
    // Every character in turn; returns the bytes taken.
    size_t GetGlyphIDs(const uint8_t* bytes, size_t length, std::vector<uint32_t>& glyphs) const;
    // The advance (height when vertical) in matrix units.
    float GetWidth(uint32_t glyph) const;
    // The glyph's outline in matrix units from its origin: the left end of
    // its baseline, or written vertically the middle of the top of its cell.
    void GetOutlines(uint32_t glyph, PathSink& sink) const;
    // The kerning between two characters (Unicode) in matrix units along the
    // writing direction, from the font's positioning tables (HarfBuzz, no
    // ligatures); 0 when the pair has none or a character has no glyph.
    float GetKerning(char32_t left, char32_t right) const;
    // False when the glyph has no pixels.
    bool GetTextImage(uint32_t glyph, unsigned flags, GlyphImage& image) const;

    // An OpenType feature of the font's substitution and positioning
    // tables turned on (value 1) or off (0) for a whole text.
    struct Feature {
        uint32_t tag = 0;  // four letters, the first in the top byte
        uint32_t value = 1;
    };
    // One glyph of a shaped text: the font's glyph, the UTF-16 index of the
    // first character it stands for, its advance and its offset from the
    // pen, in matrix units along the writing direction, and whether its
    // stretch was shaped right to left (its offsets placed from pens
    // running that way).
    struct ShapedGlyph {
        uint32_t glyph = 0;
        uint32_t cluster = 0;
        float advance = 0;
        float xOffset = 0;
        float yOffset = 0;
        bool rightToLeft = false;
    };
    // Shapes UTF-16 text with the font's tables (HarfBuzz): the features
    // asked for on top of the tables' required ones, each stretch of one
    // script in its own direction (top to bottom when vertical); the glyphs
    // in the text's order, a right-to-left stretch's turned round. With
    // `levels` (a bidirectional level for each UTF-16 unit, odd right to
    // left) the stretches also end where the direction does, and each runs
    // the way its levels do where its script runs that way too (characters
    // common to scripts alone, such as digits among right-to-left letters,
    // take the script they stand in only then). Empty for a font without
    // outlines or a Unicode map.
    std::vector<ShapedGlyph> Shape(const char16_t* text, size_t length, const std::vector<Feature>& features,
                                   const uint8_t* levels = nullptr) const;
    // Whether the font's substitution tables have the feature (`tag` as in
    // Feature).
    bool HasSubstitution(uint32_t tag) const;

    const FontRef& GetFont() const { return m_font; }

private:
    FontInstance() = default;
    uint32_t GlyphForCode(uint32_t code) const;
    void MakeShaper() const;

    FontRef m_font;
    std::array<float, 6> m_matrix{};
    bool m_vertical = false;
    EncodingRef m_encoding;
    std::shared_ptr<InstanceFace> m_face;  // shared by the instances of one face
};

using FontInstanceRef = Ref<FontInstance>;

// How many times instances opened a font file (instances of one face share
// the opened file while it is among the few kept open), for tests.
uint64_t FaceFileOpenCount();

// The alias table: the families that stand in for a platform name, in order.
const std::vector<std::u16string>* AliasesFor(std::u16string_view platformName);

}  // namespace fontaro
