/*
 * Loads, stores and compares a text style's anti-aliasing settings, and derives the inside and
 * outside cutoffs for distance fields. CalcInsideOutside drives the second part:
 * GetInterpolatedDefaults looks up tuned cutoffs by font name, italic, colour class and size, then
 * ApplyCustomCutoffs shifts them by a given thickness and sharpness. That order matters, because
 * the first step overwrites both cutoffs and the second adjusts what it finds.
 */
#include "Dodidov/source/VArovezuParms.h"

#include "Dodidov/FontThickness.h"
#include "ObjectStore/KsaVersion.h"
#include "ObjectStore/TextStyle.h"
#include "Preferences/KSPreferences.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

namespace {

// The schema table of the record: both schemas date from document version 8,
// so every save writes schema 2.
constexpr KsaSchemaVersion kVerArray[] = {{1, 8}, {2, 8}};

CString FontNameForTable(const CTextStyle* style)
{
    return style->HaveChainFont() ? style->GetChainName() : style->GetFontName();
}

}  // namespace

bool VArovezuParms::operator==(const VArovezuParms& other) const
{
    return mode == other.mode && thickness == other.thickness && sharpness == other.sharpness;
}

void VArovezuParms::SetDefault()
{
    using kestoprocore::KSPreferences;
    // The mode is one byte, so just the low eight bits of the stored preference count: 257 gives
    // mode 1.
    mode = uint8_t(KSPreferences::GetProfileInt(u"TextFontPanel", u"Anti-Aliasing Mode", 1) & 0xFF);
    thickness = KSPreferences::GetProfileFloat(u"TextFontPanel", u"Anti-Aliasing Thickness", 0.0f);
    sharpness = KSPreferences::GetProfileFloat(u"TextFontPanel", u"Anti-Aliasing Sharpness", 0.0f);
}

void VArovezuParms::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << CKsaVersion::SchemaForStore(kVerArray, ar) << mode << thickness << sharpness;
        return;
    }
    uint8_t version = 0;
    ar >> version;
    CKsaVersion::CheckSchema(kVerArray, version);
    ar >> mode;
    // Schema 1 has three more floats between the mode and the thickness; they are read and dropped
    // so that the next two reads land on the right values.
    if (version == 1) {
        float dropped = 0;
        ar >> dropped >> dropped >> dropped;
    }
    ar >> thickness >> sharpness;
}

// Thickness lowers both cutoffs alike, while sharpness pulls them together. Sharpness 100 and
// thickness 50 at size 12 give s = 0.01 and t = 0.005: inside falls by 0.12, from 0.56 to 0.44,
// and outside stays put because the two effects cancel.
void VArovezuParms::ApplyCustomCutoffs(float thickness, float sharpness, float size, float& inside, float& outside)
{
    const float s = sharpness / 10000.0f;
    const float t = thickness / 10000.0f;
    inside = inside - (0.5f * s + t) * size;
    outside = outside + (0.5f * s - t) * size;
}

void VArovezuParms::GetInterpolatedDefaults(const ADFRenderAttrs& attrs, const CTextStyle* style, float size,
                                            float& inside, float& outside, float& coefficient)
{
    // These values stand when there is no style or when none of the searches below finds an entry.
    inside = 0.56f;
    outside = -0.5f;
    coefficient = 1.0f;
    if (!style)
        return;
    const float lookup = 0.75f * size;
    const CString name = FontNameForTable(style);
    const TCSMEntryColor color = ColorClassOfStyle(style);
    const bool italic = style->italic != 0;

    const CSMEntry* lower = nullptr;
    const CSMEntry* upper = nullptr;
    FindCSMEntries(GetCSMTable(), kCSMTableSize, attrs, name.GetString(), italic, color, lookup, lower, upper);
    if (!lower && !upper && italic)
        FindCSMEntries(GetCSMTable(), kCSMTableSize, attrs, name.GetString(), false, color, lookup, lower, upper);
    if (!lower && !upper) {
        const char16_t* fallback = u"Arial";
        switch (CFontThickness::GetThickness(style)) {
        case CFontThickness::kThin:
            fallback = u"Courier";
            break;
        case CFontThickness::kThick:
            fallback = u"Arial Black";
            break;
        default:
            break;
        }
        FindCSMEntries(GetCSMTable(), kCSMTableSize, attrs, fallback, false, color, lookup, lower, upper);
    }
    if (lower && upper) {
        // A lookup size of 13 between entries for 12 and 16 gives t = 0.25, a quarter of the way
        // to the upper entry. The two sizes must differ, as their difference is the divisor.
        const float t = (lookup - float(lower->pointSize)) / float(upper->pointSize - lower->pointSize);
        inside = lower->insideCutoff + t * (upper->insideCutoff - lower->insideCutoff);
        outside = lower->outsideCutoff + t * (upper->outsideCutoff - lower->outsideCutoff);
        coefficient = lower->coefficient + t * (upper->coefficient - lower->coefficient);
    } else if (const CSMEntry* only = lower ? lower : upper) {
        // Sizes below the smallest tuned size take its values unchanged.
        inside = only->insideCutoff;
        outside = only->outsideCutoff;
        coefficient = only->coefficient;
    }
}

void VArovezuParms::CalcInsideOutside(const CTextStyle* style, float thickness, float sharpness, float& inside,
                                      float& outside)
{
    inside = 0.56f;
    outside = -0.5f;
    if (!style)
        return;
    ADFRenderAttrs attrs;
    // The style's size is in twentieths of a point: 240 gives 12, which GetInterpolatedDefaults
    // then looks up as 9.
    const float size = float(style->size) / 20.0f;
    attrs.pointSize = size;
    float coefficient = 1.0f;
    GetInterpolatedDefaults(attrs, style, size, inside, outside, coefficient);
    ApplyCustomCutoffs(thickness, sharpness, size, inside, outside);
}
