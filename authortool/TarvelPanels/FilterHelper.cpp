/*
 * Turns structural filter edits into undo descriptors and translates filter ids into display names
 * and tooltips. The descriptor part picks an edit type from the transaction type and, for an add,
 * loads the script name that belongs to the add-list index. The string part combines a table of
 * settings with a table of filters into one process-wide list of entries, from which each
 * FilterStringMaps object fills its own two maps. The maps hold plain pointers to localisation
 * keys, and the text is loaded at lookup.
 */
#include "TarvelPanels/FilterHelper.h"

#include <deque>
#include <string_view>
#include <vector>

#include "History/TransactionDescriptor.h"
#include "Utility/CStringZ.h"
#include "revozodod/UTF.h"

namespace FilterHelper {

namespace {
constexpr EDIT_TYPE kEditAddFilter = 364;
constexpr EDIT_TYPE kEditRemoveFilter = 365;
constexpr EDIT_TYPE kEditRemoveAllFilters = 371;

// In add-list order: gradient bevel comes before adjust colour.
const char* const kScriptNameKeys[] = {
    "$$$/private/IDS_EFFECT_DROPSHADOW=dropShadowFilter",
    "$$$/private/IDS_EFFECT_BLUR=blurFilter",
    "$$$/private/IDS_EFFECT_GLOW=glowFilter",
    "$$$/private/IDS_EFFECT_BEVEL=bevelFilter",
    "$$$/private/IDS_EFFECT_GRADIENTGLOW=gradientGlowFilter",
    "$$$/private/IDS_EFFECT_GRADIENTBEVEL=gradientBevelFilter",
    "$$$/private/IDS_EFFECT_ADJUSTCOLOR=adjustColorFilter",
};
} // namespace

// A negative index gives null as well. The bound of 6 is the last index of kScriptNameKeys and has
// to move with that table.
const char* ScriptNameKeyOfAddIndex(int addIndex)
{
    if (addIndex < 0 || addIndex > 6)
        return nullptr;
    return kScriptNameKeys[addIndex];
}

// An add with value 1 sets type 364 and passes the name loaded from the blurFilter key. If the
// index has no key or the key does not load, the type is still set but the arguments are left
// alone.
void GetTransactionDescriptor(int category, TRANSACTION_TYPE type, long value, TransactionDescriptor& descriptor)
{
    if (category != tarvel::kFiltersCategoryID)
        return;
    switch (type) {
    case kFilterTransactionRemoveAll:
        descriptor.SetType(kEditRemoveAllFilters);
        break;
    case kFilterTransactionRemove:
        descriptor.SetType(kEditRemoveFilter);
        descriptor.SetArguments(1, value);
        break;
    case kFilterTransactionAdd: {
        descriptor.SetType(kEditAddFilter);
        CStringZ name;
        if (const char* key = ScriptNameKeyOfAddIndex(static_cast<int>(value)); key && name.LoadString(key))
            descriptor.SetArguments(1, CString(name));
        break;
    }
    }
}

} // namespace FilterHelper

namespace tarvel {

// Plain comparison by UTF-16 code units, so ids must match exactly, including case.
bool FilterStringMaps::Less::operator()(const std::u16string& a, const std::u16string& b) const
{
    return a < b;
}

void FilterStringMaps::InitializeStringMap()
{
    m_names.clear();
    m_tooltips.clear();

    // The keys must outlive the maps: they are built once, kept for the
    // process.
    static std::deque<std::string> keys;
    // Keys and entries are shared by all instances. A second FilterStringMaps skips the build and
    // just copies the entries into its own maps.
    static bool built = false;
    struct Setting {
        const char* name;
        const char* keyPart;
        const char* label;
        const char* tooltip; // null: the setting's own name key
    };
    static const Setting settings[] = {
        {"BlurX", "BLUR_X", "Blur X", "$$$/IDS_TT_EFFECT_BLURX=Blur in X direction"},
        {"BlurY", "BLUR_Y", "Blur Y", "$$$/IDS_TT_EFFECT_BLURY=Blur in Y direction"},
        {"Strength", "STRENGTH", "Strength", "$$$/IDS_TT_EFFECT_STRENGTH=Filter strength"},
        {"Angle", "ANGLE", "Angle", "$$$/IDS_TT_EFFECT_ANGLE=Filter angle"},
        {"Distance", "DISTANCE", "Distance", "$$$/IDS_TT_EFFECT_DISTANCE=Filter distance"},
        {"Knockout", "KNOCKOUT", "Knockout", "$$$/IDS_TT_EFFECT_KNOCKOUT=Knockout source image"},
        {"InnerShadow", "INNERSHADOW", "Inner shadow", "$$$/IDS_TT_EFFECT_INNER=Inner"},
        {"InnerGlow", "INNERGLOW", "Inner glow", "$$$/IDS_TT_EFFECT_INNER=Inner"},
        {"HideObject", "HIDEOBJECT", "Hide object", "$$$/IDS_TT_EFFECT_HIDE_OBJECT=Hide source object"},
        {"Color", "COLOR", "Color", "$$$/IDS_TT_EFFECT_SHADOW=Shadow color"},
        {"ShadowColor", "SHADOWCOLOR", "Shadow", "$$$/IDS_TT_EFFECT_SHADOW=Shadow color"},
        {"HilightColor", "HILIGHTCOLOR", "Highlight", "$$$/IDS_TT_EFFECT_HIGHLIGHT=Highlight color"},
        {"Type", "TYPE", "Type", "$$$/IDS_TT_EFFECT_TYPE=Filter type"},
        {"Gradient", "GRADIENT", "Gradient", nullptr},
        {"Quality", "QUALITY", "Quality", "$$$/IDS_TT_EFFECT_QUALITY=Blur quality"},
        {"Brightness", "BRIGHTNESS", "Brightness", "$$$/IDS_TT_EFFECT_BRIGHTNESS=Filter brightness"},
        {"Contrast", "CONTRAST", "Contrast", "$$$/IDS_TT_EFFECT_CONTRAST=Filter contrast"},
        {"Saturation", "SATURATION", "Saturation", "$$$/IDS_TT_EFFECT_SATURATION=Filter saturation"},
        {"Hue", "HUE", "Hue", "$$$/IDS_TT_EFFECT_HUE=Filter hue"},
    };
    struct Filter {
        const char* container;
        const char* nameKey;
        const char* prefix;
        const char* keyPart;
        std::initializer_list<const char*> settings;
    };
    // The prefix goes into the property id and keyPart into the localisation key, and the two can
    // differ: Hue of the last filter has the id "AdjColor_Hue" but a key that contains
    // "ADJUSTCOLOR_HUE". Each name in a settings list must also appear in the settings table
    // above.
    static const Filter filters[] = {
        {"DropShadow_Filter", "$$$/IDS_ANIMCORE_DROP_SHADOW=Drop Shadow", "DropShadow", "DROP_SHADOW",
         {"BlurX", "BlurY", "Strength", "Angle", "Distance", "Knockout", "InnerShadow", "HideObject", "Color",
          "Quality"}},
        {"Blur_Filter", "$$$/IDS_ANIMCORE_BLUR=Blur", "Blur", "BLUR", {"BlurX", "BlurY", "Quality"}},
        {"Glow_Filter", "$$$/IDS_ANIMCORE_GLOW=Glow", "Glow", "GLOW",
         {"BlurX", "BlurY", "Strength", "Color", "Knockout", "InnerGlow", "Quality"}},
        {"Bevel_Filter", "$$$/IDS_ANIMCORE_BEVEL=Bevel", "Bevel", "BEVEL",
         {"BlurX", "BlurY", "Strength", "Angle", "Distance", "Knockout", "Type", "ShadowColor", "HilightColor",
          "Quality"}},
        {"GradientGlow_Filter", "$$$/IDS_ANIMCORE_GRADIENTGLOW=Gradient Glow", "GradientGlow", "GRADIENTGLOW",
         {"BlurX", "BlurY", "Strength", "Angle", "Distance", "Knockout", "Type", "Gradient", "Quality"}},
        {"GradientBevel_Filter", "$$$/IDS_ANIMCORE_GRADIENTBEVEL=Gradient Bevel", "GradientBevel", "GRADIENTBEVEL",
         {"BlurX", "BlurY", "Strength", "Angle", "Distance", "Knockout", "Type", "Gradient", "Quality"}},
        {"AdjustColor_Filter", "$$$/IDS_ANIMCORE_ADJUSTCOLOR=Adjust Color", "AdjColor", "ADJUSTCOLOR",
         {"Brightness", "Contrast", "Saturation", "Hue"}},
    };
    struct Entry {
        std::u16string id;
        const char* name;
        const char* tooltip;
    };
    static std::vector<Entry> entries;
    if (!built) {
        built = true;
        entries.push_back({u"Filters", "$$$/IDS_ANIMCORE_FILTERS=Filters", nullptr});
        for (const Filter& f : filters) {
            entries.push_back({revozodod::utility::UTF8to16(f.container), f.nameKey, f.nameKey});
            for (const char* settingName : f.settings) {
                // The lookup result is dereferenced without a test, which holds as long as the two
                // tables agree on the names.
                const Setting* s = nullptr;
                for (const Setting& candidate : settings)
                    if (std::string_view(candidate.name) == settingName)
                        s = &candidate;
                std::string key;
                // The blur filter's X and Y keys leave out the filter part:
                // "$$$/IDS_ANIMCORE_BLUR_X=Blur X", where drop shadow has
                // "$$$/IDS_ANIMCORE_DROP_SHADOW_BLUR_X=Blur X". Its quality key follows the
                // general form with "BLUR_QUALITY".
                if (std::string_view(f.prefix) == "Blur" && (std::string_view(s->name) == "BlurX" ||
                                                             std::string_view(s->name) == "BlurY"))
                    key = std::string("$$$/IDS_ANIMCORE_") + s->keyPart + "=" + s->label;
                else
                    key = std::string("$$$/IDS_ANIMCORE_") + f.keyPart + "_" + s->keyPart + "=" + s->label;
                // A deque leaves its existing elements in place when it grows at the end, so the
                // c_str pointers taken here stay valid. A vector would move the strings and could
                // leave earlier pointers dangling.
                keys.push_back(std::move(key));
                const char* nameKey = keys.back().c_str();
                entries.push_back({revozodod::utility::UTF8to16(std::string(f.prefix) + "_" + s->name), nameKey,
                                   s->tooltip ? s->tooltip : nameKey});
            }
        }
    }
    for (const Entry& e : entries) {
        m_names.emplace(e.id, e.name);
        // The root "Filters" entry has no tooltip, so the tooltip map ends up one entry shorter
        // than the name map.
        if (e.tooltip)
            m_tooltips.emplace(e.id, e.tooltip);
    }
}

namespace {
// When the id is known but its key fails to load, the result is false although text has already
// been replaced with what was loaded.
bool Look(const FilterStringMaps::Map& map, const std::u16string& id, CString& text)
{
    const auto it = map.find(id);
    if (it == map.end())
        return false;
    CStringZ loaded;
    const bool ok = loaded.LoadString(it->second);
    text = loaded;
    return ok;
}
} // namespace

bool FilterStringMaps::AnimCoreIDToUIString(const std::u16string& id, CString& text) const
{
    return Look(m_names, id, text);
}

bool FilterStringMaps::AnimCoreIDToTooltipString(const std::u16string& id, CString& text) const
{
    return Look(m_tooltips, id, text);
}

} // namespace tarvel
