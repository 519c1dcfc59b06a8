// The classic text object's record in the binary document: the frame, the
// edit flags and their strings, the characters as a run stream, and the
// later fields by schema; the older embedding flags and their glyph range
// ids; the warnings of saving for an older version.
#include <algorithm>
#include <memory>

#include "Geometry/GraphicEffectList.h"
#include "mivrel/Collections.h"
#include "ObjectStore/GeometryArchive.h"
#include "ObjectStore/KsaVersion.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicText_p.h"
#include "ObjectStore/DocumentModel.h"
#include "Utility/Language.h"
#include "Utility/Localizer.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

namespace {

// Each pair is a record schema and the document version it belongs to. Serialize takes its writing
// thresholds from this table, but its reading thresholds are plain schema numbers: filters,
// written from version 8's schema on, are read from 13 up, the pair {13, 8}. A new field needs
// both sides changed together.
constexpr KsaSchemaVersion kTextSchemas[] = {{5, 5}, {6, 6},  {7, 6},  {8, 6},  {9, 6},
                                             {10, 7}, {11, 7}, {12, 7}, {13, 8}, {14, 10}};

// Glyph range ids are kept as decimal numbers separated by "|".
bool RangesContain(const CString& ranges, int id)
{
    const std::string text = ranges.ToUtf8();
    size_t start = 0;
    // The bound includes size(), so an empty list passes through once, finds no item and leaves
    // with start at 1. In "3|12" the items span 0 to 1 and 2 to 4.
    while (start <= text.size()) {
        size_t end = text.find('|', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start) {
            int value = 0;
            bool digits = true;
            for (size_t i = start; i < end && digits; ++i) {
                // The limit is tested before multiplying, so value never exceeds 1000009 and
                // cannot overflow. An item that would grow further, or that holds another
                // character, matches no id.
                if (text[i] < '0' || text[i] > '9' || value > 100000)
                    digits = false;
                else
                    value = value * 10 + (text[i] - '0');
            }
            // Whole items are compared, so id 1 is not found in "12".
            if (digits && value == id)
                return true;
        }
        start = end + 1;
    }
    return false;
}

void AddRangeItem(CString& ranges, int id)
{
    // Keeps the list free of repeats: adding 4 to "1|2" gives "1|2|4", adding 2 leaves it as it
    // was.
    if (RangesContain(ranges, id))
        return;
    CString item;
    item.Format(u"%d", id);
    if (!ranges.IsEmpty())
        ranges += u"|";
    ranges += item;
}

// The styles of the text's runs of one style (the final carriage return
// left out when there are other characters), for the embedding walk.
template <class Visit>
void ForEachStyleOfText(const CPicText& text, Visit visit)
{
    const int end = text.nGlyphs > 1 ? text.nGlyphs - 1 : text.nGlyphs;
    pictext_detail::ForEachStyleRun(text.glyphs, end, [&](int index) { visit(text.styles[size_t(index)]); });
}

} // namespace

const KsaSchemaTable CPicText::verArray{kTextSchemas};

void CPicText::SerializeCString(CArchive& ar, int schema, CString& text)
{
    CKsaVersion::SerializeCString(ar, schema, text, verArray, m_UnicodeKSAVersion);
}

uint32_t CPicText::MapUniglyphRangesToLegacyFlags(int schema, int, uint32_t flags, const CString& ranges,
                                                  const CString& included)
{
    // The range list decides here: a bit whose id is absent is cleared even if the caller had it
    // set. Ranges "1|3" turn upper case and numerals on, lower case and punctuation off.
    const std::pair<int, uint32_t> bits[] = {
        {1, kEmbedUpper}, {2, kEmbedLower}, {4, kEmbedPunctuation}, {3, kEmbedNumerals}};
    for (auto [id, bit] : bits) {
        if (RangesContain(ranges, id))
            flags |= bit;
        else
            flags &= ~bit;
    }
    // The reader takes a range list only from schema 12 on, so in earlier records kEmbedAll has to
    // stand for ids 5 to 25. Ranges "1|21" at schema 9 give kEmbedUpper and kEmbedAll; at schema
    // 12 kEmbedAll stays as it was passed in.
    if (schema <= 11) {
        bool all = false;
        for (int id = 5; id <= 25 && !all; ++id)
            all = RangesContain(ranges, id);
        if (all)
            flags |= kEmbedAll;
        else
            flags &= ~kEmbedAll;
    }
    // On return kEmbedSubset is never set together with kEmbedAll. Included characters alone are
    // enough to make a subset.
    const bool subset = (flags & (kEmbedUpper | kEmbedLower | kEmbedNumerals | kEmbedPunctuation)) != 0 ||
                        !ranges.IsEmpty() || !included.IsEmpty();
    if (!(flags & kEmbedAll) && subset)
        flags |= kEmbedSubset;
    else
        flags &= ~kEmbedSubset;
    return flags;
}

int CPicText::MapLegacyFlagsToUniglyphRanges(int, int charSet, uint32_t flags, CString& ranges)
{
    // The result reports that a legacy bit was set, even if its id was already in the list. The
    // list is only added to, never cleared.
    bool added = false;
    const std::pair<uint32_t, int> bits[] = {
        {kEmbedUpper, 1}, {kEmbedLower, 2}, {kEmbedPunctuation, 4}, {kEmbedNumerals, 3}};
    for (auto [bit, id] : bits)
        if (flags & bit) {
            AddRangeItem(ranges, id);
            added = true;
        }
    if (!(flags & kEmbedAll))
        return added ? 1 : 0;
    auto add = [&](std::initializer_list<int> ids) {
        for (int id : ids)
            AddRangeItem(ranges, id);
    };
    // The four basic ranges come first, then those of the character set and those of the system
    // language, with repeats dropped by AddRangeItem. From an empty list and kEmbedAll alone,
    // character set 161 with language 30 gives "1|2|4|3|21|17|18|19|20|5"; the second 21 is
    // skipped.
    add({1, 2, 4, 3});
    switch (charSet) {
    case 128:
        add({8});
        break;
    case 129:
    case 130:
        add({10});
        break;
    case 134:
        add({14});
        break;
    case 136:
        add({12});
        break;
    case 161:
        add({21});
        break;
    case 162:
    case 186:
    case 204:
    case 238:
        add({17, 18, 19, 20, 5, 22, 16, 23});
        break;
    case 163:
    case 222:
        add({15});
        break;
    case 177:
        add({25});
        break;
    case 178:
        add({24});
        break;
    default:
        break;
    }
    switch (UTFMap::GetSystemLanguage(1)) {
    case 2:
    case 3:
    case 8:
    case 9:
    case 52:
        add({17, 18, 19, 20, 5});
        break;
    case 30:
        add({17, 18, 19, 20, 5, 21});
        break;
    case 4:
        add({8});
        break;
    case 5:
        add({10});
        break;
    case 6:
        add({14});
        break;
    case 7:
        add({12});
        break;
    case 12:
        add({24});
        break;
    case 32:
        add({25});
        break;
    default:
        break;
    }
    return 1;
}

void CPicText::Serialize(CArchive& ar)
{
    CPicObj::Serialize(ar);
    if (ar.IsStoring()) {
        const int schema = CKsaVersion::SchemaForStore(verArray, ar);
        const int v6 = CKsaVersion::SchemaForVersion(verArray, 6);
        const int v7 = CKsaVersion::SchemaForVersion(verArray, 7);
        const int v8 = CKsaVersion::SchemaForVersion(verArray, 8);
        ar << static_cast<uint8_t>(schema) << matrix << frameRect;
        // The constant second byte carries nothing: the reader skips it from schema 3 on, but it
        // must stay to keep the fields in step.
        ar << static_cast<uint8_t>(autoExpand ? 1 : 0) << uint8_t{1};
        // A single character is just the final carriage return. The flag is refreshed before the
        // flags are written because it tells the reader that a lone style comes ahead of the
        // character stream.
        if (nGlyphs == 1)
            editFlags |= kEmptyText;
        else
            editFlags &= ~kEmptyText;
        // The embedding choices: the object's own, then those the font
        // items of its fonts carry (none until documents hold font items).
        CString ranges = uniGlyphRanges;
        CString included = includedChars;
        if (!included.IsEmpty())
            editFlags |= kHasIncludedChars;
        editFlags = MapUniglyphRangesToLegacyFlags(schema, 0, editFlags, ranges, included);
        // kDeviceFonts is masked in this copy only, so saving for an older version does not change
        // the setting of the open object.
        uint32_t written = editFlags;
        if (schema <= v7 && IsEditable())
            written &= ~kDeviceFonts;
        ar << written << maxLength;
        SerializeCString(ar, schema, variable);
        // The flag is tested rather than the string, as the reader does, so both sides agree on
        // whether a string follows.
        if (editFlags & kHasIncludedChars)
            SerializeCString(ar, schema, included);
        if (schema >= 14)
            ar << embedVariantGlyphs;
        if (editFlags & kEmptyText) {
            CTextStyle style = StyleOf(0);
            style.Serialize(ar);
        }
        // The final carriage return stays out of the stream, since the object that reads it
        // already has one.
        SaveStream(ar, 0, nGlyphs - 1, schema >= v7);
        if (schema >= v6)
            SerializeCString(ar, schema, instanceName);
        // Records for version 5 carry no accessibility (their reader
        // expects none).
        if (schema >= v6) {
            CAccessibleInfo::Serialize(ar, schema >= v7 ? 2 : 0);
            ar << scrollable;
        }
        if (schema >= v7) {
            SerializeCString(ar, schema, stringId);
            SerializeCString(ar, schema, ranges);
        }
        if (schema >= v8) {
            const CObList* filters = GetFilters();
            const bool present = filters && !filters->IsEmpty();
            // The byte tells the reader whether a filter list follows. The effect word comes after
            // it in either case.
            ar << static_cast<uint8_t>(present ? 1 : 0);
            if (present)
                SerializeGraphicEffects(ar, const_cast<CObList*>(filters));
            ar << m_effectStateWord;
        }
        return;
    }

    uint8_t schema = 0;
    ar >> schema;
    ar >> matrix;
    // The lowest 32-bit value is not kept as an offset; it is taken as zero.
    if (matrix.tx == SCOORD(0x80000000))
        matrix.tx = 0;
    if (matrix.ty == SCOORD(0x80000000))
        matrix.ty = 0;
    ar >> frameRect;
    MakeStoredFrameRectValid(frameRect);
    uint8_t expand = 0;
    ar >> expand;
    autoExpand = expand != 0;
    if (schema >= 3) {
        uint8_t one = 0;
        ar >> one;
    }
    CKsaVersion::CheckSchema(verArray, schema);
    if (schema >= 4) {
        // Schema 4 stores the flags in 16 bits, later ones in 32. Reading the wrong width would
        // shift every field after it.
        if (schema == 4) {
            uint16_t flags = 0;
            ar >> flags;
            editFlags = flags;
        } else {
            ar >> editFlags;
        }
        ar >> maxLength;
        // The string is read only to move past it; the object does not keep the name.
        SerializeCString(ar, schema, variable);
        variable.Empty();
        if (editFlags & kHasIncludedChars)
            SerializeCString(ar, schema, includedChars);
        else
            includedChars.Empty();
    }
    // Cleared first so that a record below schema 14 leaves zero and not an earlier value.
    embedVariantGlyphs = 0;
    if (schema >= 14)
        ar >> embedVariantGlyphs;
    // The text is read into an empty object: the constructor's character
    // stays as the final carriage return.
    if (editFlags & kEmptyText) {
        CTextStyle style;
        style.Serialize(ar);
        style.charSet = CTextStyle::GetCharSetFromFontName(style.GetRealFontName(false, true, false));
        // The stored style goes into the slot of the constructor's character, and is then applied
        // to the other slots too, so that no default attributes remain in an empty text.
        styles[size_t(glyphs[size_t(nGlyphs - 1)].styleIndex)] = style;
        for (size_t k = 0; k < styles.size(); ++k)
            styles[k].Apply(&style, kAllAttributes);
    }
    SetSelection(0, 0);
    ReadStream(ar, true);
    if (schema >= 6)
        SerializeCString(ar, schema, instanceName);
    // Schema 8 has the scrollable field but no accessibility, so the two are tested separately, in
    // the order they were written.
    if (schema >= 9)
        CAccessibleInfo::Serialize(ar, schema >= 10 ? 2 : 0);
    if (schema >= 8) {
        ar >> scrollable;
        if (scrollable > 1 || scrollable < 0)
            scrollable = 0;
    }
    if (schema >= 11)
        SerializeCString(ar, schema, stringId);
    if (schema >= 12)
        SerializeCString(ar, schema, uniGlyphRanges);

    // The first character's style supplies the character set for the whole text. The legacy flags
    // must be mapped here, before the embedding bits are cleared below.
    const int charSet = nGlyphs > 0 ? StyleOf(0).charSet : 0;
    const bool addedRanges = MapLegacyFlagsToUniglyphRanges(0, charSet, editFlags, uniGlyphRanges) != 0;
    bool handedOver = false;
    if (!uniGlyphRanges.IsEmpty() || !includedChars.IsEmpty()) {
        // Editable text hands its choices to the font items of its fonts;
        // static text drops them.
        if (IsEditable()) {
            CDocumentModel* doc = DocumentModelOf(ar);
            // Handing over the choices may mark the document as modified. Merely loading a text
            // should not, so the flag is taken back, but only if it was clear beforehand.
            const bool modified = doc && doc->IsModified();
            ApplyUniGlyphRangesAndIncludedChars(doc);
            if (doc && !modified && doc->IsModified())
                doc->SetModifiedFlag(false);
            handedOver = true;
        }
        uniGlyphRanges.Empty();
        includedChars.Empty();
    }
    if (ContainsOnlyGenericFonts())
        editFlags |= kDeviceFonts;
    if (editFlags & kDeviceFonts) {
        std::vector<bool> used(styles.size(), false);
        // kDeviceFonts survives only if no style in use has an anti-alias mode. A leftover style
        // with a mode does not count against it, while styles with mode 0 get their alias and
        // anti-alias settings zeroed, used or not.
        for (int i = 0; i < nGlyphs; ++i)
            used[size_t(glyphs[size_t(i)].styleIndex)] = true;
        for (size_t k = 0; k < styles.size(); ++k) {
            CTextStyle& s = styles[k];
            if (s.antiAlias.mode != 0) {
                if (used[k])
                    editFlags &= ~kDeviceFonts;
            } else {
                s.aliasText = 0;
                s.antiAlias.thickness = 0;
                s.antiAlias.sharpness = 0;
            }
        }
    }
    // These bits now live on as range ids, and saving works them out again from the ranges. Only
    // kEmbedSubset remains as a sign that something was chosen.
    editFlags &= ~(kEmbedAll | kEmbedUpper | kEmbedLower | kEmbedNumerals | kEmbedPunctuation);
    if (addedRanges || handedOver)
        editFlags |= kEmbedSubset;
    if (schema >= 13) {
        uint8_t filters = 0;
        ar >> filters;
        if (filters) {
            OwnedGraphicEffectList list(new CObList(10));
            SerializeGraphicEffects(ar, list.get());
            SetGraphicEffectList(list.get(), -1, -1, true, 0);
        }
        // Read whether or not there were filters, matching the writer.
        ar >> m_effectStateWord;
    }
    InvalChars(0, 0xffff);
}

bool CPicText::GetSerializeWarning(int version, CStringArray& warnings)
{
    bool added = CPicObj::GetSerializeWarning(version, warnings);
    // The call stands left of the "||" so that it still runs and adds its warnings when added is
    // already true. The later warnings follow the same order.
    added = GraphicEffectInstance::GetSerializeWarning(version, warnings) || added;
    if (nGlyphs == 1)
        editFlags |= kEmptyText;
    else
        editFlags &= ~kEmptyText;
    if (version <= 7 && IsEditable()) {
        bool kerned = false;
        ForEachStyleOfText(*this, [&](const CTextStyle& s) { kerned = kerned || s.letterSpacing != 0 || s.autoKern; });
        if (kerned)
            added = CKsaVersion::AddSerializeString(warnings, "$$$/IDS_WARNING7_DYNAMIC_KERN=Auto kern / Letter Spacing") ||
                    added;
    }
    if (convertedFromRichText)
        added = CKsaVersion::AddSerializeString(
                    warnings, "$$$/IDS_VELDSPAR_KSA_WARN=Veldspar text (already converted to classic text)") ||
                added;
    return added;
}
