/*
 * Decides whether text is drawn from distance fields and supplies those fields, their grid fitting
 * and their alignment zones. GetTypesetAttrs starts the system on first use, builds two digests in
 * GenImAdfSha and has GetADF find or generate the field in two caches. Generation pulls the
 * outline through GetFontOutlinesCB and marks its zones with a detector that InitZones keeps
 * fitted to the current style. SetStyle must come first; the style pointer is kept, not copied, so
 * the style has to outlive the calls that use it.
 */
#include "Dodidov/VArovezu.h"

#include "Dodidov/FontThickness.h"
#include "Dodidov/VArovezuGlyph.h"
#include "ObjectStore/TextStyle.h"

#include <sha1.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace {

constexpr uint32_t kGlyphCacheBytes = 33554432;  // 32 MiB each
constexpr uint32_t kGlyphCacheElements = 999999;

void Digest(const void* bytes, size_t length, unsigned char* out)
{
    SHA1_CTX context;
    SHA1Init(&context);
    SHA1Update(&context, static_cast<const uint8_t*>(bytes), length);
    SHA1Final(out, &context);
}

// Views the 20 digest bytes as the five words of a cache key; keyWords in CreateCaches must agree.
void DigestWords(const unsigned char* digest, unsigned* words)
{
    std::memcpy(words, digest, 20);
}

}  // namespace

VArovezu& VArovezu::GetInstance()
{
    static VArovezu instance;
    return instance;
}

VArovezu::~VArovezu()
{
    // The detector and the caches go before the system, because ending them still needs its
    // handle.
    ADFTermAlgnZoneDetection(system, zoneDetector);
    zoneDetector = nullptr;
    DestroyCaches();
    if (system)
        ADFTermSystem(system);
}

void VArovezu::SetStyle(CTextStyle* s)
{
    if (!s)
        return;
    style = s;
    styleChanged = true;
}

bool VArovezu::UseDodidov(const MATRIX* matrix, const CTextStyle* s, bool suppressed)
{
    if (!s || s->antiAlias.mode == 0 || suppressed)
        return false;
    if (s->IsGenericDeviceFont())
        return false;
    if (!matrix)
        return true;
    // Opposite signs of a and d mean a mirrored matrix. A half turn makes both negative and
    // passes.
    if ((matrix->a < 0 && matrix->d > 0) || (matrix->a > 0 && matrix->d < 0))
        return false;
    if (MatrixIsSkewed(matrix, 0.001))
        return false;
    SPOINT scale{0, 0};
    MatrixDecompose(matrix, &scale, nullptr);
    const double larger = double(scale.x > scale.y ? scale.x : scale.y);
    // The text's size in pixels must not exceed 255. The scale is 16.16 pixels per twip: a scale
    // of 3277 is about one pixel per point, so a size of 240 twips comes to about 12.
    return !(larger / 65536.0 * 20.0 * (double(s->size) / 20.0) > 255.0);
}

void VArovezu::LazyStart()
{
    if (initialised)
        return;
    system = ADFInitSystem();
    // Set even when the system did not start, so a failed start is not retried; CreateCaches then
    // makes nothing and GetADF returns null.
    initialised = true;
    CreateCaches();
}

void VArovezu::ClearCaches()
{
    VArovezu& self = GetInstance();
    self.DestroyCaches();
    self.CreateCaches();
}

void VArovezu::CreateCaches()
{
    if (!system)
        return;
    ADFCacheAttrs attrs;
    attrs.maxBytes = kGlyphCacheBytes;
    attrs.maxElements = kGlyphCacheElements;
    attrs.kind = 0;
    attrs.hashBits = 16;
    attrs.keyWords = 5;
    if (!smallGlyphCache)
        smallGlyphCache = ADFCreateCache(system, &attrs);
    if (!largeGlyphCache)
        largeGlyphCache = ADFCreateCache(system, &attrs);
}

void VArovezu::DestroyCaches()
{
    ADFDestroyCache(system, smallGlyphCache);
    ADFDestroyCache(system, largeGlyphCache);
    smallGlyphCache = largeGlyphCache = nullptr;
}

ADFPath* VArovezu::GetFontOutlinesCB(ADFSystem, void* context, unsigned charCode)
{
    auto* record = static_cast<OutlineContext*>(context);
    if (!record)
        return nullptr;
    VArovezuGlyph glyph;
    glyph.fontGlyph = record->fontGlyph;
    glyph.GenerateADFPath(record->path, record->style, charCode);
    return &record->path;
}

void VArovezu::InitZones()
{
    if (!system || !style)
        return;
    // The flag only says that SetStyle was called. The digest tells whether the font changed, so a
    // new size or colour keeps the detector.
    if (styleChanged && zoneDetector) {
        unsigned char digest[20];
        CSha1Utils::GenStyleSha(style, digest);
        if (std::memcmp(digest, zoneStyleDigest, 20) != 0) {
            ADFTermAlgnZoneDetection(system, zoneDetector);
            zoneDetector = nullptr;
        }
    }
    styleChanged = false;
    if (zoneDetector)
        return;
    OutlineContext context;
    context.style = style;
    zoneDetector = ADFInitAlgnZoneDetection(system, &context, 0, GetFontOutlinesCB);
    // Each callback run frees the commands of the run before it, so only the last block is left to
    // free here.
    std::free(context.path.cmds);
    CSha1Utils::GenStyleSha(style, zoneStyleDigest);
}

void VArovezu::GenImAdfSha(unsigned char* imageDigest, unsigned char* glyphDigest, TDodidovHashKeyData& key,
                           const CTextStyle* s, const MATRIX* matrix, unsigned charCode, float x, float y,
                           const VArovezuParms* parms, unsigned gridFitType, bool rotated)
{
    // Every byte, padding too, is digested: clear them all.
    std::memset(static_cast<void*>(&key), 0, sizeof key);
    CSha1Utils::GenStyleSha(s, key.styleDigest);
    key.charCode = uint16_t(charCode);
    key.gen.maxLevel = 4;
    key.gen.errorTolerance = 0.0002f;
    key.gen.nearMargin = 0;
    // Taken before any size enters the key, so one glyph at 12 and at 30 points has the same glyph
    // digest, though the second asks for level 7.
    if (glyphDigest)
        Digest(&key, 24, glyphDigest);
    if (!imageDigest)
        return;
    SPOINT scale{fixed1, fixed1}, angles{0, 0};
    if (matrix)
        MatrixDecompose(matrix, &scale, &angles);
    const int32_t r = angles.x;
    ADFRenderAttrs& render = key.render;
    render.x = x;
    render.y = -y;
    render.pointSize = s ? float(s->size) / 20.0f : 0.0f;
    if (render.pointSize >= 28)
        key.gen.maxLevel = 7;
    render.dpi = 72;
    render.scaleX = float(double(scale.x) * 20.0 / 65536.0);
    render.scaleY = float(double(scale.y) * 20.0 / 65536.0);
    render.pivotX = render.pivotY = 0;
    render.rotation = float(-(double(r) / 65536.0) * std::numbers::pi / 180.0);
    render.pixelLayout = !forceCRT && !rotated ? 1 : 0;
    const int32_t turn = r < 0 ? -r : r;
    // Grid fitting survives only at 0, 90, 180 and 270 degrees in 16.16 form (0x5A0000 is 90); at
    // 45 degrees it becomes 0.
    render.gridFitType =
        (turn == 0 || turn == 0x5A0000 || turn == 0xB40000 || turn == 0x10E0000) ? int32_t(gridFitType) : 0;
    // The geometric mean of both scales: 12 points at scales 1 and 4 give 24.
    const float size = render.pointSize * std::sqrt(std::fabs(render.scaleX) * std::fabs(render.scaleY));
    float inside = 0, outside = 0, coefficient = 1;
    VArovezuParms::GetInterpolatedDefaults(render, s, size, inside, outside, coefficient);
    if (parms && parms->mode == 2)
        VArovezuParms::ApplyCustomCutoffs(parms->thickness, parms->sharpness, size, inside, outside);
    render.insideCutoff = inside;
    render.outsideCutoff = outside;
    render.coefficient = coefficient;
    // 80 bytes are the 24 of the glyph plus the 56 of render, so render must be complete by now.
    // The gen block lies outside, but its level follows from the point size, which is covered.
    Digest(&key, 80, imageDigest);
}

ADFGlyph* VArovezu::GetADF(const unsigned char* glyphDigest, const TDodidovHashKeyData& key, unsigned charCode,
                           bool create)
{
    LazyStart();
    if (!largeGlyphCache || !smallGlyphCache)
        return nullptr;
    unsigned words[5];
    DigestWords(glyphDigest, words);
    int found = 0;
    // The large cache is asked first for every size, so a level 7 field, once made, also serves
    // small text.
    void* position = ADFGetCacheElement(system, largeGlyphCache, words, true, &found);
    if (found)
        return static_cast<ADFGlyph*>(position);
    ADFElementCache* cache = largeGlyphCache;
    if (key.gen.maxLevel == 7) {
        // A level 7 field is about to replace the level 4 one, so the glyph is not kept twice.
        ADFFlushCacheElement(system, smallGlyphCache, words);
    } else {
        cache = smallGlyphCache;
        // The insert below needs the position from the cache it inserts into, so this lookup
        // overwrites the one from the large cache.
        position = ADFGetCacheElement(system, smallGlyphCache, words, true, &found);
        if (found)
            return static_cast<ADFGlyph*>(position);
    }
    if (!create || !style)
        return nullptr;
    OutlineContext context;
    context.style = style;
    ADFPath* path = GetFontOutlinesCB(system, &context, charCode);
    if (path->contourCount > 0) {
        InitZones();
        ADFDetectAlgnZones(system, zoneDetector, path);
    }
    ADFGlyph* adf = ADFGenerateADF(system, path, &key.gen);
    std::free(path->cmds);
    path->cmds = nullptr;
    if (!adf)
        return nullptr;
    // Until the insert succeeds the new field belongs to this method, which must destroy it on
    // failure.
    if (ADFInsertCacheElement(system, cache, position, words, adf) != 0) {
        ADFDestroyADF(system, adf);
        return nullptr;
    }
    return adf;
}

bool VArovezu::GetTypesetAttrs(const MATRIX* matrix, unsigned charCode, float x, float y, const VArovezuParms* parms,
                               unsigned gridFitType, ADFTypesetAttrs& attrs)
{
    LazyStart();
    if (!system || !style)
        return false;
    float whole = 0;
    // Only the fraction of a pixel enters the key: x at 10.25 and at 57.25 both give 0.25 and so
    // the same image digest.
    const float fx = std::modf(x, &whole), fy = std::modf(y, &whole);
    const bool rotated = matrix && MatrixIsRotated(matrix);
    TDodidovHashKeyData key;
    unsigned char imageDigest[20], glyphDigest[20];
    GenImAdfSha(imageDigest, glyphDigest, key, style, matrix, charCode, fx, fy, parms, gridFitType, rotated);
    ADFGlyph* adf = GetADF(glyphDigest, key, charCode, true);
    if (!adf)
        return false;
    ADFRenderSetup(system, adf, &key.render, &attrs);
    return true;
}

unsigned VArovezu::GetZones(unsigned charCode, unsigned& zonePositions, unsigned& zoneSizes, uint32_t fontGlyph)
{
    zonePositions = zoneSizes = 0;
    LazyStart();
    if (!style)
        return 0;
    // The cached fields are the codes' own glyphs: a form is always found
    // from its outline.
    if (fontGlyph == 0) {
        TDodidovHashKeyData key;
        unsigned char glyphDigest[20];
        GenImAdfSha(nullptr, glyphDigest, key, style, nullptr, charCode, 0, 0, nullptr, 2, false);
        // With create off, a miss leaves the caches without a new field, and the zones are then
        // detected from the outline below.
        if (ADFGlyph* adf = GetADF(glyphDigest, key, charCode, false)) {
            ADFPath packed;
            ADFPackAlgnZones(adf, &packed);
            zonePositions = packed.zonePositions;
            zoneSizes = packed.zoneSizes;
            return packed.zoneFlags;
        }
    }
    InitZones();
    if (!system || !zoneDetector)
        return 0;
    OutlineContext context;
    context.style = style;
    context.fontGlyph = fontGlyph;
    ADFPath* path = GetFontOutlinesCB(system, &context, charCode);
    ADFDetectAlgnZones(system, zoneDetector, path);
    std::free(path->cmds);
    path->cmds = nullptr;
    zonePositions = path->zonePositions;
    zoneSizes = path->zoneSizes;
    return path->zoneFlags;
}
