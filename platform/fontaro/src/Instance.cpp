// Encodings and font instances: characters to glyphs, advances, outlines and
// glyph images.
#include "fontaro/src/Fontaro_p.h"

#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace fontaro {

// ---------------------------------------------------------------------------
// Encodings

Ref<Encoding> Encoding::NewFromPreDefEncoding(int id)
{
    if (id != kEncodingFontBuiltIn && id != kEncodingMacRoman && id != kEncodingUTF16)
        ThrowEngineError(kErrUnsupported, "no predefined encoding " + std::to_string(id));
    Ref<Encoding> encoding(new Encoding);
    encoding->m_predefined = id;
    return encoding;
}

Ref<Encoding> Encoding::NewFromGlyphNames(const std::array<std::string, 256>& names)
{
    Ref<Encoding> encoding(new Encoding);
    encoding->m_names = std::make_unique<std::array<std::string, 256>>(names);
    return encoding;
}

std::string Encoding::GetName() const
{
    switch (m_predefined) {
    case kEncodingFontBuiltIn:
        return "TextFontific";
    case kEncodingMacRoman:
        return "MacRoman";
    case kEncodingUTF16:
        return "UTF-16";
    default:
        return "Custom";
    }
}

// ---------------------------------------------------------------------------
// Instances

struct InstanceFace {
    FT_Face face = nullptr;
    FT_CharMap unicode = nullptr;
    FT_CharMap builtIn = nullptr;
    float em = 0;
    hb_font_t* shaper = nullptr;  // made on the first kerning query
    std::mutex lock;

    ~InstanceFace()
    {
        if (shaper)
            hb_font_destroy(shaper);
        if (face) {
            std::lock_guard<std::mutex> guard(LibraryLock());
            FT_Done_Face(face);
        }
    }
};

namespace {

// Opened faces outlive their instances: the most recently used few stay open
// so that a run of instances of one face (one a glyph, as outline and image
// requests make them) neither reopens nor remaps its file. Beyond the limit
// the least recently used face is closed once no instance holds it.
constexpr size_t kKeptOpenFaces = 8;

struct KeptFace {
    std::shared_ptr<FaceData> data;
    std::shared_ptr<InstanceFace> face;
};

std::mutex& KeptFacesLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

// Most recently used first.
std::vector<KeptFace>& KeptFaces()
{
    static auto* faces = new std::vector<KeptFace>;
    return *faces;
}

std::atomic<uint64_t> g_faceFileOpens{0};

std::shared_ptr<InstanceFace> OpenFace(const std::shared_ptr<FaceData>& data)
{
    auto face = std::make_shared<InstanceFace>();
    {
        std::lock_guard<std::mutex> guard(LibraryLock());
        g_faceFileOpens.fetch_add(1, std::memory_order_relaxed);
        if (FT_New_Face(Library(), data->path.c_str(), data->index, &face->face) != 0 || !face->face) {
            face->face = nullptr;
            ThrowEngineError(kErrFileAccess, "the font file " + data->path + " could not be opened");
        }
    }
    FT_Face f = face->face;
    // Of the Unicode maps, one of the full repertoire (characters above
    // U+FFFF too) before one of the basic plane.
    auto fullRepertoire = [](FT_CharMap map) {
        return (map->platform_id == 3 && map->encoding_id == 10) ||
               (map->platform_id == 0 && (map->encoding_id == 4 || map->encoding_id == 6));
    };
    for (int i = 0; i < f->num_charmaps; ++i) {
        FT_CharMap map = f->charmaps[i];
        if (map->encoding == FT_ENCODING_UNICODE) {
            if (!face->unicode || (fullRepertoire(map) && !fullRepertoire(face->unicode)))
                face->unicode = map;
        } else if (!face->builtIn) {
            face->builtIn = map;
        }
    }
    if (face->unicode)
        FT_Set_Charmap(f, face->unicode);
    face->em = FT_IS_SCALABLE(f) && f->units_per_EM > 0 ? float(f->units_per_EM) : 0.0f;
    return face;
}

std::shared_ptr<InstanceFace> SharedFace(const std::shared_ptr<FaceData>& data)
{
    std::vector<KeptFace> closing;  // closed after the lock is let go
    std::lock_guard<std::mutex> guard(KeptFacesLock());
    std::vector<KeptFace>& kept = KeptFaces();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->data == data) {
            std::rotate(kept.begin(), it, it + 1);
            return kept.front().face;
        }
    }
    std::shared_ptr<InstanceFace> face = OpenFace(data);
    kept.insert(kept.begin(), KeptFace{data, face});
    while (kept.size() > kKeptOpenFaces) {
        closing.push_back(std::move(kept.back()));
        kept.pop_back();
    }
    return face;
}

}  // namespace

uint64_t FaceFileOpenCount()
{
    return g_faceFileOpens.load(std::memory_order_relaxed);
}

Ref<FontInstance> FontInstance::New(const FontRef& font, const std::array<float, 6>& matrix, bool vertical,
                                    const EncodingRef& encoding)
{
    if (!font || !encoding)
        ThrowEngineError(kErrBadArgument, "an instance needs a font and an encoding");
    Ref<FontInstance> instance(new FontInstance);
    instance->m_font = font;
    instance->m_matrix = matrix;
    instance->m_vertical = vertical;
    instance->m_encoding = encoding;
    instance->m_face = SharedFace(font->m_data);
    return instance;
}

FontInstance::~FontInstance() = default;

uint32_t FontInstance::GlyphForCode(uint32_t code) const
{
    FT_Face f = m_face->face;
    if (const auto* names = m_encoding->GlyphNames()) {
        if (code > 255 || (*names)[code].empty() || !FT_HAS_GLYPH_NAMES(f))
            return 0;
        return FT_Get_Name_Index(f, (*names)[code].c_str());
    }
    switch (m_encoding->GetPredefined()) {
    case kEncodingUTF16:
        return m_face->unicode ? FT_Get_Char_Index(f, code) : 0;
    case kEncodingMacRoman:
        return m_face->unicode ? FT_Get_Char_Index(f, MacRomanToUnicode(uint8_t(code))) : 0;
    default: {
        if (!m_face->builtIn)
            return m_face->unicode ? FT_Get_Char_Index(f, code) : 0;
        FT_Set_Charmap(f, m_face->builtIn);
        FT_UInt glyph = FT_Get_Char_Index(f, code);
        if (!glyph && m_face->builtIn->encoding == FT_ENCODING_MS_SYMBOL)
            glyph = FT_Get_Char_Index(f, 0xF000 + code);
        if (m_face->unicode)
            FT_Set_Charmap(f, m_face->unicode);
        return glyph;
    }
    }
}

size_t FontInstance::GetGlyphID(const uint8_t* bytes, size_t length, uint32_t& glyph) const
{
    glyph = 0;
    if (!bytes || length == 0)
        return 0;
    uint32_t code = 0;
    size_t used = 1;
    if (!m_encoding->GlyphNames() && m_encoding->GetPredefined() == kEncodingUTF16) {
        if (length < 2)
            return 0;
        code = uint32_t(bytes[0] | (bytes[1] << 8));
        used = 2;
        if (code >= 0xD800 && code <= 0xDBFF && length >= 4) {
            const uint32_t low = uint32_t(bytes[2] | (bytes[3] << 8));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                used = 4;
            }
        }
    } else {
        code = bytes[0];
    }
    std::lock_guard<std::mutex> guard(m_face->lock);
    glyph = GlyphForCode(code);
    return used;
}

size_t FontInstance::GetGlyphIDs(const uint8_t* bytes, size_t length, std::vector<uint32_t>& glyphs) const
{
    size_t done = 0;
    while (done < length) {
        uint32_t glyph = 0;
        const size_t used = GetGlyphID(bytes + done, length - done, glyph);
        if (used == 0)
            break;
        glyphs.push_back(glyph);
        done += used;
    }
    return done;
}

float FontInstance::GetWidth(uint32_t glyph) const
{
    std::lock_guard<std::mutex> guard(m_face->lock);
    FT_Face f = m_face->face;
    if (m_face->em <= 0)
        ThrowEngineError(kErrUnsupported, "the font has no outlines");
    if (FT_Load_Glyph(f, glyph, FT_LOAD_NO_SCALE | (m_vertical ? FT_LOAD_VERTICAL_LAYOUT : 0)) != 0)
        ThrowEngineError(kErrBadArgument, "no glyph " + std::to_string(glyph));
    const float advance =
        float(m_vertical ? f->glyph->metrics.vertAdvance : f->glyph->metrics.horiAdvance) / m_face->em;
    return m_vertical ? advance * m_matrix[3] : advance * m_matrix[0];
}

void FontInstance::MakeShaper() const
{
    if (m_face->shaper)
        return;
    // The font's own tables at the em's units: no hinting, no FreeType size.
    hb_face_t* face = hb_ft_face_create_referenced(m_face->face);
    m_face->shaper = hb_font_create(face);
    hb_face_destroy(face);
    const int upem = int(m_face->em);
    hb_font_set_scale(m_face->shaper, upem, upem);
}

std::vector<FontInstance::ShapedGlyph> FontInstance::Shape(const char16_t* text, size_t length,
                                                           const std::vector<Feature>& features,
                                                           const uint8_t* levels) const
{
    std::vector<ShapedGlyph> out;
    if (!text || length == 0 || length > (1u << 20))
        return out;
    std::lock_guard<std::mutex> guard(m_face->lock);
    if (m_face->em <= 0 || !m_face->unicode)
        return out;
    MakeShaper();
    std::vector<hb_feature_t> asked;
    asked.reserve(features.size());
    for (const Feature& f : features)
        asked.push_back(hb_feature_t{f.tag, f.value, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END});
    // The text in stretches of one script each (characters common to
    // scripts going with the stretch they stand in) and, with levels, of one
    // direction; each shaped in its script's direction or its levels' and
    // put back in the text's own order.
    struct Stretch {
        size_t from = 0, to = 0;
        hb_script_t script = HB_SCRIPT_COMMON;   // its own characters' (common: none)
        hb_script_t context = HB_SCRIPT_COMMON;  // of the stretch it stands in
    };
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    std::vector<Stretch> stretches;
    hb_script_t current = HB_SCRIPT_INVALID;
    Stretch open;
    auto odd = [&](size_t i) { return levels && (levels[i] & 1) != 0; };
    for (size_t i = 0; i < length;) {
        uint32_t code = text[i];
        size_t units = 1;
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
            units = 2;
        }
        const hb_script_t script = hb_unicode_script(unicode, code);
        const bool common = script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
        const bool turns = levels && i > open.from && odd(i) != odd(open.from) && !m_vertical;
        const bool changes = !common && current != HB_SCRIPT_INVALID && script != current && !m_vertical;
        if (turns || changes) {
            open.to = i;
            stretches.push_back(open);
            open = Stretch{i, 0, HB_SCRIPT_COMMON, current == HB_SCRIPT_INVALID ? HB_SCRIPT_COMMON : current};
        }
        if (!common) {
            current = script;
            if (open.script == HB_SCRIPT_COMMON)
                open.script = script;
        }
        i += units;
    }
    open.to = length;
    stretches.push_back(open);
    const float scale = m_vertical ? m_matrix[3] : m_matrix[0];
    hb_buffer_t* buffer = hb_buffer_create();
    for (const Stretch& stretch : stretches) {
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text), int(length), unsigned(stretch.from),
                            int(stretch.to - stretch.from));
        hb_buffer_guess_segment_properties(buffer);
        if (levels && !m_vertical) {
            // The way its levels run; characters common to scripts alone
            // take the script they stand in where it runs that way too,
            // else the script most of them are written with that way
            // (digits and their marks Latin; the tatweel and Arabic
            // punctuation Arabic).
            const hb_direction_t way = odd(stretch.from) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR;
            if (stretch.script == HB_SCRIPT_COMMON) {
                const bool sameWay = stretch.context != HB_SCRIPT_COMMON &&
                                     hb_script_get_horizontal_direction(stretch.context) == way;
                hb_buffer_set_script(buffer, sameWay                     ? stretch.context
                                             : way == HB_DIRECTION_RTL ? HB_SCRIPT_ARABIC
                                                                       : HB_SCRIPT_LATIN);
                hb_buffer_set_direction(buffer, way);
            } else if (hb_script_get_horizontal_direction(stretch.script) == way) {
                hb_buffer_set_direction(buffer, way);
            }
        }
        if (m_vertical)
            hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
        hb_shape(m_face->shaper, buffer, asked.data(), unsigned(asked.size()));
        const bool backward = HB_DIRECTION_IS_BACKWARD(hb_buffer_get_direction(buffer));
        if (backward)
            hb_buffer_reverse(buffer);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, nullptr);
        if (!info || !pos)
            continue;
        for (unsigned i = 0; i < count; ++i) {
            ShapedGlyph g;
            g.glyph = info[i].codepoint;
            g.cluster = info[i].cluster;
            // The engine's vertical advances grow downwards.
            const float along = m_vertical ? -float(pos[i].y_advance) : float(pos[i].x_advance);
            g.advance = along / m_face->em * scale;
            g.xOffset = float(pos[i].x_offset) / m_face->em * m_matrix[0];
            g.yOffset = float(pos[i].y_offset) / m_face->em * m_matrix[3];
            g.rightToLeft = backward;
            out.push_back(g);
        }
    }
    hb_buffer_destroy(buffer);
    return out;
}

bool FontInstance::HasSubstitution(uint32_t tag) const
{
    std::lock_guard<std::mutex> guard(m_face->lock);
    if (m_face->em <= 0)
        return false;
    MakeShaper();
    hb_face_t* face = hb_font_get_face(m_face->shaper);
    hb_tag_t tags[64];
    for (unsigned start = 0;;) {
        unsigned count = 64;
        const unsigned total = hb_ot_layout_table_get_feature_tags(face, HB_OT_TAG_GSUB, start, &count, tags);
        for (unsigned i = 0; i < count; ++i)
            if (tags[i] == tag)
                return true;
        start += count;
        if (count == 0 || start >= total)
            return false;
    }
}

float FontInstance::GetKerning(char32_t left, char32_t right) const
{
    std::lock_guard<std::mutex> guard(m_face->lock);
    FT_Face f = m_face->face;
    if (m_face->em <= 0 || !m_face->unicode)
        return 0;
    if (!FT_Get_Char_Index(f, left) || !FT_Get_Char_Index(f, right))
        return 0;
    MakeShaper();
    // The pair shaped with the font's kerning or without it: its glyphs,
    // the left one's advance and the right one's place off its pen.
    struct Pair {
        bool shaped = false;
        hb_codepoint_t glyphs[2] = {0, 0};
        hb_position_t advance = 0, moved = 0;
    };
    auto shape = [&](bool kerned) {
        Pair p;
        hb_buffer_t* buffer = hb_buffer_create();
        const uint32_t text[2] = {uint32_t(left), uint32_t(right)};
        hb_buffer_add_utf32(buffer, text, 2, 0, 2);
        hb_buffer_set_direction(buffer, m_vertical ? HB_DIRECTION_TTB : HB_DIRECTION_LTR);
        hb_buffer_guess_segment_properties(buffer);
        hb_buffer_set_direction(buffer, m_vertical ? HB_DIRECTION_TTB : HB_DIRECTION_LTR);
        const hb_feature_t features[] = {
            {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
            {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
            {HB_TAG('c', 'a', 'l', 't'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
            {HB_TAG('k', 'e', 'r', 'n'), kerned ? 1u : 0u, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        };
        hb_shape(m_face->shaper, buffer, features, sizeof features / sizeof features[0]);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, nullptr);
        if (count == 2 && info && pos) {
            p.shaped = true;
            p.glyphs[0] = info[0].codepoint;
            p.glyphs[1] = info[1].codepoint;
            p.advance = m_vertical ? pos[0].y_advance : pos[0].x_advance;
            p.moved = m_vertical ? pos[1].y_offset : pos[1].x_offset;
        }
        hb_buffer_destroy(buffer);
        return p;
    };
    const Pair kerned = shape(true);
    float kern = 0;
    if (kerned.shaped) {
        const hb_position_t plain = m_vertical ? hb_font_get_glyph_v_advance(m_face->shaper, kerned.glyphs[0])
                                               : hb_font_get_glyph_h_advance(m_face->shaper, kerned.glyphs[0]);
        // The pair's kerning is the left glyph's advance changed and the
        // right glyph moved off the place it has unkerned (its marks'
        // anchors, its origin down a column): a font kerning right-to-left
        // pairs by the glyph read first moves the right one of the two
        // drawn left to right, its advance shortened with it.
        hb_position_t moved = 0;
        if (kerned.moved != 0) {
            const Pair unkerned = shape(false);
            if (unkerned.shaped && unkerned.glyphs[0] == kerned.glyphs[0] && unkerned.glyphs[1] == kerned.glyphs[1])
                moved = kerned.moved - unkerned.moved;
        }
        kern = float(kerned.advance - plain + moved) / m_face->em;
        if (m_vertical)
            kern = -kern;  // the engine's vertical advances grow downwards
    }
    return m_vertical ? kern * m_matrix[3] : kern * m_matrix[0];
}

namespace {

struct Decomposer {
    PathSink* sink;
    const std::array<float, 6>* m;
    float em;
    float cx = 0, cy = 0;
    bool open = false;

    void Map(const FT_Vector* v, float& x, float& y) const
    {
        const float fx = float(v->x) / em, fy = float(v->y) / em;
        x = (*m)[0] * fx + (*m)[2] * fy + (*m)[4];
        y = (*m)[1] * fx + (*m)[3] * fy + (*m)[5];
    }
};

int MoveTo(const FT_Vector* to, void* user)
{
    auto* d = static_cast<Decomposer*>(user);
    if (d->open)
        d->sink->ClosePath();
    d->Map(to, d->cx, d->cy);
    d->sink->MoveTo(d->cx, d->cy);
    d->open = true;
    return 0;
}

int LineTo(const FT_Vector* to, void* user)
{
    auto* d = static_cast<Decomposer*>(user);
    d->Map(to, d->cx, d->cy);
    d->sink->LineTo(d->cx, d->cy);
    return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    // The quadratic segment as its exact cubic: the control points lie two
    // thirds of the way from each end towards the quadratic control point.
    auto* d = static_cast<Decomposer*>(user);
    float qx, qy, x, y;
    d->Map(control, qx, qy);
    d->Map(to, x, y);
    const float c1x = d->cx + 2.0f / 3.0f * (qx - d->cx), c1y = d->cy + 2.0f / 3.0f * (qy - d->cy);
    const float c2x = x + 2.0f / 3.0f * (qx - x), c2y = y + 2.0f / 3.0f * (qy - y);
    d->sink->CurveTo(c1x, c1y, c2x, c2y, x, y);
    d->cx = x;
    d->cy = y;
    return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto* d = static_cast<Decomposer*>(user);
    float x1, y1, x2, y2;
    d->Map(c1, x1, y1);
    d->Map(c2, x2, y2);
    d->Map(to, d->cx, d->cy);
    d->sink->CurveTo(x1, y1, x2, y2, d->cx, d->cy);
    return 0;
}

// How much of a face's em box, ascent over descent, lies above its baseline:
// the typographic ascent and descent where the face has them (they are
// drawn to span the em), else its horizontal header's.
double EmBoxAscentShare(FT_Face f)
{
    double ascent = f->ascender, descent = -double(f->descender);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFFu && os2->sTypoAscender > 0 && os2->sTypoDescender <= 0) {
        ascent = os2->sTypoAscender;
        descent = -double(os2->sTypoDescender);
    }
    if (ascent > 0 && descent >= 0)
        return ascent / (ascent + descent);
    return 0.8;
}

}  // namespace

void FontInstance::GetOutlines(uint32_t glyph, PathSink& sink) const
{
    std::lock_guard<std::mutex> guard(m_face->lock);
    FT_Face f = m_face->face;
    if (m_face->em <= 0)
        ThrowEngineError(kErrUnsupported, "the font has no outlines");
    const FT_Int32 load =
        FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | (m_vertical ? FT_LOAD_VERTICAL_LAYOUT : 0);
    if (FT_Load_Glyph(f, glyph, load) != 0)
        ThrowEngineError(kErrBadArgument, "no glyph " + std::to_string(glyph));
    if (f->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return;
    // Written vertically the glyph stands at the vertical origin, the middle
    // of the top of its cell in the column: it hangs below it by its top
    // bearing and is centred across by its left one. A font without vertical
    // metrics has no top bearings of its own (made-up ones centre each
    // glyph's ink, so letters leave their common baseline): its em box,
    // ascent over descent, fills the one-em cell and the glyph stands on its
    // baseline in it.
    if (m_vertical) {
        const FT_Glyph_Metrics& metrics = f->glyph->metrics;
        FT_Pos down = metrics.vertBearingY + metrics.horiBearingY;
        if (!FT_HAS_VERTICAL(f))
            down = FT_Pos(std::lround(double(m_face->em) * EmBoxAscentShare(f)));
        FT_Outline_Translate(&f->glyph->outline, metrics.vertBearingX - metrics.horiBearingX, -down);
    }
    FT_Outline_Funcs funcs{};
    funcs.move_to = MoveTo;
    funcs.line_to = LineTo;
    funcs.conic_to = ConicTo;
    funcs.cubic_to = CubicTo;
    Decomposer d{&sink, &m_matrix, m_face->em};
    if (FT_Outline_Decompose(&f->glyph->outline, &funcs, &d) != 0)
        ThrowEngineError(kErrBadFont, "the outline of glyph " + std::to_string(glyph) + " is damaged");
    if (d.open)
        sink.ClosePath();
}

bool FontInstance::GetTextImage(uint32_t glyph, unsigned flags, GlyphImage& image) const
{
    image = GlyphImage();
    std::lock_guard<std::mutex> guard(m_face->lock);
    FT_Face f = m_face->face;
    if (m_face->em <= 0)
        ThrowEngineError(kErrUnsupported, "the font has no outlines");
    const auto& m = m_matrix;
    const double det = std::fabs(double(m[0]) * m[3] - double(m[1]) * m[2]);
    if (!(det > 0) || !std::isfinite(det))
        return false;
    double size = std::sqrt(det);
    if (size > 4096)
        ThrowEngineError(kErrBadArgument, "the glyph image would be too large");
    size = std::max(1.0, std::round(size));
    FT_Matrix t;
    t.xx = FT_Fixed(std::lround(m[0] / size * 65536.0));
    t.xy = FT_Fixed(std::lround(m[2] / size * 65536.0));
    t.yx = FT_Fixed(std::lround(m[1] / size * 65536.0));
    t.yy = FT_Fixed(std::lround(m[3] / size * 65536.0));
    FT_Vector delta{FT_Pos(std::lround(m[4] * 64.0)), FT_Pos(std::lround(m[5] * 64.0))};
    const bool mono = (flags & kImageOneBit) != 0;
    bool empty = false;
    FT_Error error = FT_Set_Char_Size(f, 0, FT_F26Dot6(size * 64), 72, 72);
    if (error == 0) {
        FT_Set_Transform(f, &t, &delta);
        error = FT_Load_Glyph(f, glyph, FT_LOAD_NO_BITMAP | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_DEFAULT));
        // A glyph without contours (a space) has no pixels.
        empty = error == 0 && f->glyph->format == FT_GLYPH_FORMAT_OUTLINE && f->glyph->outline.n_contours == 0;
        if (error == 0 && !empty)
            error = FT_Render_Glyph(f->glyph, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL);
        FT_Set_Transform(f, nullptr, nullptr);
    }
    if (error != 0)
        ThrowEngineError(kErrBadArgument, "glyph " + std::to_string(glyph) + " could not be drawn");
    if (empty)
        return false;
    const FT_Bitmap& bitmap = f->glyph->bitmap;
    if (bitmap.rows == 0 || bitmap.width == 0)
        return false;
    image.left = f->glyph->bitmap_left;
    image.top = f->glyph->bitmap_top;
    image.width = int(bitmap.width);
    image.height = int(bitmap.rows);
    image.oneBit = mono;
    image.rowBytes = mono ? (image.width + 7) / 8 : image.width;
    image.pixels.resize(size_t(image.rowBytes) * size_t(image.height));
    const int pitch = bitmap.pitch;
    for (int row = 0; row < image.height; ++row) {
        const unsigned char* src =
            pitch >= 0 ? bitmap.buffer + row * pitch : bitmap.buffer + (image.height - 1 - row) * -pitch;
        std::copy(src, src + image.rowBytes, image.pixels.begin() + ptrdiff_t(row) * image.rowBytes);
    }
    return true;
}

}  // namespace fontaro
