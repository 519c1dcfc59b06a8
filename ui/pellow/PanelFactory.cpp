#include <map>
#include "ui/pellow/PanelFactory.h"

#include <cstdlib>
#include <limits>
#include <map>

#include "Utility/CStringZ.h"
#include "revozodod/UTF.h"
#include "ui/pellow/ContainerState.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/WorkspacePaths.h"
#include "ui/pellow/standin/EmptyPanel.h"
#include "ui/pellow/WidgetQueries_p.h"

namespace pellowhost {

using namespace detail;

namespace {

// One row describes an inclusive id range; a single panel has first equal to last. The rows do not
// overlap, so their order does not change which one a search finds.
struct PanelEntry {
    ITabType first;
    ITabType last;
    const char* noLocName;  // null: the id in decimal
    const char* titleKey;   // GetPanelName
    // ConstructPanel tests this for null before it looks for a registered maker, so an id with a
    // null key gets no panel even when a maker is registered for it.
    const char* builtKey;   // the title the built panel gets; null: no panel
    const char* icon;
    PELLOWSize initial;
    PELLOWSize minimum;
};

// These two sizes serve ids that no row covers, such as 384; a row always brings its own pair.
constexpr PELLOWSize kDefaultInitial{208, 114};
constexpr PELLOWSize kDefaultMinimum{285, 114};

// The Properties panel's width is looked up; its entry carries 0.
const PanelEntry kPanels[] = {
    {64, 103, nullptr, "$$$/IDS_DSP_INSPECTOR=SWF Panel", "", "GenericPalette", {1, 1}, {1, 1}},
    {256, 256, "tarvellibrary", "$$$/IDS_LIBRARY_INSPECTOR=Library", "$$$/IDS_LIBRARY_PANEL_TITLE=Library", "Library",
     {208, 114}, {285, 300}},
    {257, 257, "tarvellibrary two", "$$$/IDS_LIBRARY_INSPECTOR=Library", "$$$/IDS_LIBRARY_PANEL_TITLE=Library",
     "Library", {208, 114}, {285, 300}},
    {258, 258, "tarvellibrary three", "$$$/IDS_LIBRARY_INSPECTOR=Library", "$$$/IDS_LIBRARY_PANEL_TITLE=Library",
     "Library", {208, 114}, {285, 300}},
    {259, 259, "tarvellibrary four", "$$$/IDS_LIBRARY_INSPECTOR=Library", "$$$/IDS_LIBRARY_PANEL_TITLE=Library",
     "Library", {208, 114}, {285, 300}},
    {260, 260, "tarvellibrary five", "$$$/IDS_LIBRARY_INSPECTOR=Library", "$$$/IDS_LIBRARY_PANEL_TITLE=Library",
     "Library", {208, 114}, {285, 300}},
    {261, 261, "tarvellibrary six", "$$$/IDS_LIBRARY_INSPECTOR=Library", "$$$/IDS_LIBRARY_PANEL_TITLE=Library",
     "Library", {208, 114}, {285, 300}},
    {262, 262, "tarvellibrary seven", "$$$/IDS_LIBRARY_INSPECTOR=Library", "$$$/IDS_LIBRARY_PANEL_TITLE=Library",
     "Library", {208, 114}, {285, 300}},
    {263, 263, "tarvellibrary eight", "$$$/IDS_LIBRARY_INSPECTOR=Library", "$$$/IDS_LIBRARY_PANEL_TITLE=Library",
     "Library", {208, 114}, {285, 300}},
    {264, 264, "tarvellibrary nine", "$$$/IDS_LIBRARY_INSPECTOR=Library", "$$$/IDS_LIBRARY_PANEL_TITLE=Library",
     "Library", {208, 114}, {285, 300}},
    {265, 265, "tarvellibrary ten", "$$$/IDS_LIBRARY_INSPECTOR=Library", "$$$/IDS_LIBRARY_PANEL_TITLE=Library",
     "Library", {208, 114}, {285, 300}},
    {266, 266, "tarveltimeline", "$$$/IDS_TIMELINE_HEADER=Timeline", "$$$/IDS_TIMELINE_PANEL_TITLE=Timeline",
     "Timeline", {600, 180}, {208, 114}},
    {267, 267, "transform", "$$$/IDS_SCALE_INSPECTOR=Transform", "$$$/IDS_TRANSFORM_PANEL_TITLE=Transform",
     "Transform", {208, 215}, {208, 215}},
    {268, 268, "tarvelproperties", "$$$/IDS_PI_INSPECTOR=Properties", "$$$/IDS_PROPERTIES_PANEL_TITLE=Properties",
     "Properties", {0, 114}, {0, 114}},
    {269, 269, nullptr, nullptr, nullptr, "GenericPalette", {208, 114}, {285, 114}},
    {270, 270, "tarvelmotionpresets", "$$$/IDS_TWEEN_PRESETS=Motion Presets",
     "$$$/IDS_MOTIONPRESETS_PANEL_TITLE=Motion Presets", "Animation", {250, 400}, {208, 114}},
    {271, 271, "keyframeeditor", "$$$/IDS_KEYFRAME_EDITOR=Motion Editor", nullptr, "GenericPalette", {208, 114},
     {285, 114}},
    {272, 272, "scene", "$$$/IDS_SCENE_INSPECTOR=Scene", "$$$/IDS_SCENE_PANEL_TITLE=Scene", "Scene", {208, 114},
     {208, 114}},
    {273, 273, "tools", "$$$/IDS_TOOLLABEL_TOOL=Tools", "$$$/IDS_TOOLS_PANEL_TITLE=Tools", "Tools", {37, 736},
     {37, 30}},
    {274, 274, "tarvelalign", "$$$/IDS_ALIGN_INSPECTOR=Align", "$$$/IDS_ALIGN_PANEL_TITLE=Align", "Align",
     {182, 182}, {208, 182}},
    {275, 275, "tarvelcolor", "$$$/IDS_COLORMIXER_INSPECTOR=Color", "$$$/IDS_COLOR_PANEL_TITLE=Color", "Color",
     {240, 300}, {240, 300}},
    {276, 276, "tarvelswatch", "$$$/IDS_COLORSWATCH_INSPECTOR=Swatches", "$$$/IDS_SWATCH_PANEL_TITLE=Swatches",
     "Swatches", {208, 268}, {208, 118}},
    {277, 277, "components", "$$$/IDS_COMPONENTS_INSPECTOR=Components",
     "$$$/IDS_COMPONENTS_PANEL_TITLE=Components", "Components", {208, 300}, {208, 300}},
    {278, 378, nullptr, "$$$/IDS_EXTERNAL_LIBRARY=External Library",
     "$$$/IDS_EXTERNAL_LIBRARY_PANEL_TITLE=ExternalLibrary", "Library", {208, 300}, {208, 300}},
    {379, 379, "tarvelinfo", "$$$/IDS_OBJECT_INSPECTOR=Info", "$$$/IDS_INFO_PANEL_TITLE=Info", "Info", {114, 114},
     {208, 118}},
    {380, 380, "tarveldebugconsole", "$$$/IDS_DEBUG_CONSOLE_PANEL=Debug Console",
     "$$$/IDS_DEBUG_CONSOLE_TITLE=Debug Console", "DebugConsole", {208, 114}, {285, 114}},
    {381, 381, "variables", "$$$/IDS_VARIABLES_PANEL=Variables", "$$$/IDS_VARIABLES_PANEL_TITLE=Variables",
     "Variables", {208, 114}, {285, 114}},
    {382, 382, "compiler errors", "$$$/IDS_ERRORVIEW_TAB=Compiler Errors",
     "$$$/IDS_COMPILER_ERRORS_PANEL_TITLE=Compiler Errors", "CompileErrors", {600, 180}, {208, 114}},
    {383, 383, "tarveloutput", "$$$/IDS_OUTPUT=Output",
     "$$$/nubraworkspace/sharedui/ConsolePanel/PanelOutputTitle=Output", "Output", {600, 180}, {208, 114}},
    {485, 485, "vcrpanel", "$$$/IDS_VCRPANEL=Controller", nullptr, "GenericPalette", {208, 114}, {285, 114}},
    {487, 487, "history", "$$$/IDS_HISTORY_INSPECTOR=History", "$$$/IDS_HISTORY_PANEL_TITLE=History", "History",
     {208, 114}, {285, 114}},
    {488, 488, nullptr, nullptr, nullptr, "GenericPalette", {208, 114}, {285, 114}},
    {489, 489, "find", "$$$/IDS_FINDREPLACE_INSPECTOR_EMPTY=Find and Replace",
     "$$$/IDS_FINDREPLACE_INSPECTOR_EMPTY=Find and Replace", "FindReplace", {208, 114}, {285, 114}},
    {490, 490, nullptr, nullptr, nullptr, "GenericPalette", {208, 114}, {285, 114}},
    {491, 491, "actions", "$$$/IDS_ACTIONS_PANEL_TITLE=Actions", "$$$/IDS_ACTIONS_PANEL_TITLE=Actions",
     "KestoActions", {560, 400}, {560, 200}},
    {492, 492, nullptr, nullptr, "", "GenericPalette", {208, 114}, {285, 114}},
};

// Names and titles of ids without panels.
struct NameEntry {
    ITabType id;
    const char* noLocName;
    const char* titleKey;
};
// These ids (6 to 43) lie below the first row of kPanels, so no id is found in both tables. Names
// do repeat: id 7 is called "align" here, yet reading "align" back through kNameOrder gives 274.
const NameEntry kNames[] = {
    {6, "component inspector", "$$$/IDS_USERPROPS_INSPECTOR=Component Inspector"},
    {7, "align", "$$$/IDS_ALIGN_INSPECTOR=Align"},
    {8, "info", "$$$/IDS_OBJECT_INSPECTOR=Info"},
    {9, "mixer", "$$$/IDS_COLORMIXER_INSPECTOR=Color"},
    {10, "swatches", "$$$/IDS_COLORSWATCH_INSPECTOR=Swatches"},
    {12, "movie explorer", "$$$/IDS_MOVIE_INSPECTOR=Movie Explorer"},
    {13, "actions", "$$$/IDS_ACTIONS_INSPECTOR=Actions"},
    {15, "debugger", "$$$/IDS_ACTION_DEBUGGER=ActionScript 2.0 Debugger"},
    {30, "help", "$$$/IDS_USER_ASSISTANCE=Help"},
    {33, "output", "$$$/IDS_OUTPUT=Output"},
    {37, "behaviors", "$$$/IDS_BEHAVIORS_PANEL=Behaviors"},
    {38, "web services", "$$$/IDS_SERVICES=Web Services"},
    {40, "strings", "$$$/IDS_STRINGS_PANEL=Strings"},
    {41, "start page", "$$$/IDS_START_PAGE=Welcome Screen"},
    {43, "timeline", "$$$/IDS_TIMELINE_HEADER=Timeline"},
};

// The names the layout files use, in the order they are tried.
struct NameToId {
    const char* name;
    ITabType id;
};
// The first match wins. Several names may lead to one id, as "properties" and "tarvelproperties"
// both give 268, so a name read from a layout and written again can come out in its other form.
const NameToId kNameOrder[] = {
    {"actions", 491}, {"align", 274}, {"behaviors", 37}, {"components", 277}, {"component inspector", 6},
    {"mixer", 275}, {"swatches", 276}, {"history", 487}, {"info", 379}, {"tarvellibrary", 256},
    {"tarvellibrary two", 257}, {"tarvellibrary three", 258}, {"tarvellibrary four", 259},
    {"tarvellibrary five", 260}, {"tarvellibrary six", 261}, {"tarvellibrary seven", 262},
    {"tarvellibrary eight", 263}, {"tarvellibrary nine", 264}, {"tarvellibrary ten", 265},
    {"movie explorer", 12}, {"output", 383}, {"properties", 268}, {"tarvelproperties", 268},
    {"transform", 267}, {"scene", 272}, {"tools", 273}, {"tarvelalign", 274}, {"tarvelcolor", 275},
    {"tarvelswatch", 276}, {"keyframeeditor", 271}, {"tarvelmotionpresets", 270}, {"timeline", 43},
    {"tarveltimeline", 266}, {"strings", 40}, {"web services", 38}, {"debugger", 15}, {"start page", 41},
    {"find", 489}, {"help", 30}, {"debug console", 380}, {"variables", 381}, {"tarvelinfo", 379},
    {"tarveldebugconsole", 380}, {"compiler errors", 382}, {"tarveloutput", 383}, {"vcrpanel", 485},
};

// The result points into the constant table and stays valid for the whole run. Ids in the gaps,
// such as 104 to 255 or 486, give null, which the callers have to handle.
const PanelEntry* FindEntry(ITabType id)
{
    for (const PanelEntry& entry : kPanels)
        if (id >= entry.first && id <= entry.last)
            return &entry;
    return nullptr;
}

const NameEntry* FindName(ITabType id)
{
    for (const NameEntry& entry : kNames)
        if (entry.id == id)
            return &entry;
    return nullptr;
}


// Folds only the letters A to Z, which is enough for the plain ASCII names in the tables and does
// not depend on the locale.
bool EqualsNoCase(const std::u16string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char16_t x = a[i];
        // The cast to unsigned char keeps a byte above 127 from being sign-extended where char is
        // signed, which would turn it into a different 16-bit value.
        char16_t y = static_cast<unsigned char>(b[i]);
        if (x >= u'A' && x <= u'Z')
            x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z')
            y = static_cast<char16_t>(y - u'A' + u'a');
        if (x != y)
            return false;
    }
    // Both texts must end together; otherwise "info" would match "information" as a prefix.
    return i == a.size() && !b[i];
}

// A decimal integer, 0 when the text is not one; values beyond 32 bits
// saturate.
std::int64_t ReadDecimal(const std::u16string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    // The index moves past either sign, but only a minus sets the flag. A sign without digits
    // after it still ends as 0 through the digits check.
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    std::int64_t value = 0;
    bool digits = false;
    // Reading stops at the first character that is not a digit, and what follows is ignored: "300
    // px" gives 300.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        digits = true;
        // The cap after each digit keeps the next multiplication by ten far inside 64 bits,
        // however long the text is. It lies above the 32-bit range on purpose of the final clamp:
        // "99999999999" is held at 4294967296 here and leaves as 2147483647.
        value = std::min<std::int64_t>(value * 10 + (text[i] - u'0'), std::int64_t{1} << 32);
    }
    if (!digits)
        return 0;
    value = negative ? -value : value;
    return std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max());
}

float PropertiesWidth()
{
    // The width comes from a localisable string, so a translation can widen the panel. Text that
    // reads as zero, negative or no number falls back to 285, which keeps the width positive.
    const std::u16string text = Localised("$$$/PI_MIN_WIDTH=285");
    const std::int64_t value = ReadDecimal(text);
    return value > 0 ? static_cast<float>(value) : 285.0f;
}

// The property list of the id's state record in the manager's saved state,
// or null.
const revozodod::proplist::PropList* SavedPropList(ITabType id)
{
    // The pointer is borrowed from the manager's saved state and must not be kept beyond it. Null
    // covers three cases alike: no saved state, no container with the id, or a container that has
    // no state record for it.
    const ContainerState* state = PanelManager::Instance().GetSavedContainerState();
    if (!state)
        return nullptr;
    const ContainerStateInfo* record = state->GetInfo(id);
    if (!record)
        return nullptr;
    const PanelSpecificStateInfo* info = record->FindStateRecord(id);
    return info ? &info->GetPropList() : nullptr;
}

} // namespace

// Never returns null: an id without a row and a row without a built title both give an empty
// string.
const char* PanelFactory::GetBuiltTitleKey(ITabType id)
{
    const PanelEntry* entry = FindEntry(id);
    return entry && entry->builtKey ? entry->builtKey : "";
}

namespace {
std::map<ITabType, PanelFactory::PanelMaker>& RegisteredPanelMakers()
{
    // The map is created on the first call, so a registration made while another file's static
    // objects are being initialised still finds it constructed. The other registries work the same
    // way.
    static std::map<ITabType, PanelFactory::PanelMaker> makers;
    return makers;
}
std::map<ITabType, PanelFactory::TabMaker>& RegisteredHostViewMakers()
{
    static std::map<ITabType, PanelFactory::TabMaker> makers;
    return makers;
}
} // namespace

std::map<ITabType, PanelFactory::PanelStateValidator>& RegisteredValidators()
{
    static std::map<ITabType, PanelFactory::PanelStateValidator> validators;
    return validators;
}

// A second registration for the same id replaces the first, and an empty validator removes the
// entry. IsValidPanelID therefore never finds an empty one to call.
void PanelFactory::RegisterPanelStateValidator(ITabType id, PanelStateValidator validator)
{
    if (validator)
        RegisteredValidators()[id] = std::move(validator);
    else
        RegisteredValidators().erase(id);
}

// These makers receive a host view widget instead of a title. ConstructPanel consults them only
// for kSyncPanel, so a registration under another id has no effect there.
void PanelFactory::RegisterHostViewPanelClass(ITabType id, TabMaker maker)
{
    if (maker)
        RegisteredHostViewMakers()[id] = std::move(maker);
    else
        RegisteredHostViewMakers().erase(id);
}

void PanelFactory::RegisterPanelClass(ITabType id, PanelMaker maker)
{
    if (maker)
        RegisteredPanelMakers()[id] = std::move(maker);
    else
        RegisteredPanelMakers().erase(id);
}

bool PanelFactory::HasPanelClass(ITabType id)
{
    return RegisteredPanelMakers().count(id) != 0;
}

PanelRef PanelFactory::ConstructPanel(ITabType id)
{
    const PanelEntry* entry = FindEntry(id);
    if (!entry || !entry->builtKey)
        return nullptr;
    // A maker that returns null is treated like a missing one, and construction carries on with
    // the steps below.
    if (auto maker = RegisteredPanelMakers().find(id); maker != RegisteredPanelMakers().end())
        if (PanelRef panel = maker->second(id, Localised(entry->builtKey)))
            return panel;
    // An id whose panel class is not registered (a program or test that
    // registers none) builds the empty stand-in with the table's title; the
    // ranges' panels are built with their first id as tab type and then told
    // their own.
    if (id == kSyncPanel) {
        PELLOWWidgetRef container = PanelManager::Instance().GetAppTarget();
        PELLOWWidgetRef hostView = nullptr;
        // The conditions run from left to right: the preferred size is set first, and the host
        // view is fetched only when that succeeded. Any failure raises an error instead of
        // returning null, so a caller can tell it from an unregistered class.
        if (!container || PELLOWApplicationContainerChangeHostViewPreferredSize(container, 0, {35, 35}) != kPellowOK ||
            PELLOWApplicationContainerGetHostView(container, 0, &hostView) != kPellowOK)
            ThrowPanelHostError("the application container has no host view for the settings panel");
        const auto maker = RegisteredHostViewMakers().find(id);
        return maker != RegisteredHostViewMakers().end() ? maker->second(id, hostView) : nullptr;
    }
    // Only the three ranges are folded to their first id: 80 becomes 64, 260 becomes 256 and 300
    // becomes 278. Any other id is its own tab type.
    const ITabType tabType = (id >= 64 && id <= 103) ? 64 : (id >= 256 && id <= 265) ? 256 : (id >= 278 && id <= 378) ? 278 : id;
    PanelRef panel = EmptyPanel::Make(tabType, Localised(entry->builtKey));
    // The cast relies on the panel coming from EmptyPanel::Make just above; panels from registered
    // makers have already been returned. Without this call, panels of one range could not be told
    // apart by their real id.
    static_cast<EmptyPanel*>(panel.get())->SetRealID(id);
    return panel;
}

bool PanelFactory::IsValidPanelID(ITabType id) const
{
    // The extension movie panels' and the external Library panels' classes
    // judge the file they kept; without its class a saved extension panel is
    // never built again, an external Library panel only without saved state.
    if ((id >= 64 && id <= 103) || (id >= 278 && id <= 378)) {
        const revozodod::proplist::PropList* list = SavedPropList(id);
        // The validator is called even when nothing was saved, so it has to accept a null list.
        // Its answer is final and the default below is not consulted.
        if (auto validator = RegisteredValidators().find(id); validator != RegisteredValidators().end())
            return validator->second(list);
        return id >= 278 && !list;
    }
    // Of the first range only 256 to 277 and 379 to 383 get this far, as 278 to 378 were decided
    // above. A valid id need not be buildable: 269 and 271 pass, but their rows have no built
    // title and ConstructPanel returns null for them.
    return (id >= 256 && id <= 383) || (id >= 487 && id <= 492);
}

namespace {
std::map<ITabType, PanelFactory::TabMaker>& RegisteredTabMakers()
{
    static std::map<ITabType, PanelFactory::TabMaker> makers;
    return makers;
}
} // namespace

// Tab makers live apart from the panel makers, so one id can have an entry in both registries
// without either replacing the other.
void PanelFactory::RegisterTabClass(ITabType type, TabMaker maker)
{
    if (maker)
        RegisteredTabMakers()[type] = std::move(maker);
    else
        RegisteredTabMakers().erase(type);
}

// The tables are not consulted here, so a type needs no row in kPanels. Null means that no maker
// is registered or that the maker itself returned null, and callers cannot tell which.
PanelRef PanelFactory::ConstructTabPanel(ITabType type, PELLOWWidgetRef hostView)
{
    if (auto maker = RegisteredTabMakers().find(type); maker != RegisteredTabMakers().end())
        return maker->second(type, hostView);
    return nullptr;
}

ITabType PanelFactory::GetPanelIdFromNoLocName(const std::u16string& name) const
{
    for (const NameToId& entry : kNameOrder)
        if (EqualsNoCase(name, entry.name))
            return entry.id;
    // A number is accepted only for the two ranges whose panels are saved by number: "300" gives
    // 300, while "256" gives kFirstTabType because that panel is saved as "tarvellibrary". Text
    // without a number reads as 0 and ends the same way.
    const std::int64_t value = ReadDecimal(name);
    if ((value >= 278 && value <= 378) || (value >= 64 && value <= 103))
        return static_cast<ITabType>(value);
    return kFirstTabType;
}

std::u16string PanelFactory::GetPanelNoLocName(ITabType id) const
{
    if (const NameEntry* name = FindName(id))
        return revozodod::utility::UTF8to16(name->noLocName);
    if (const PanelEntry* entry = FindEntry(id)) {
        if (entry->noLocName)
            return revozodod::utility::UTF8to16(entry->noLocName);
        // Only ranges are written as numbers, which GetPanelIdFromNoLocName can read back. A
        // single id without a name, such as 269, becomes "unknown" and cannot be recovered from
        // the layout.
        if (entry->first != entry->last)
            return revozodod::utility::UTF8to16(std::to_string(id));
    }
    return u"unknown";
}

std::u16string PanelFactory::GetPanelName(ITabType id) const
{
    // A live panel's own name goes before the table, as one title is shared by the whole range.
    // When the panel does not exist or has no name yet, the lookup goes on to that shared title.
    if (id >= 64 && id <= 103)
        if (PanelRef panel = PanelManager::Instance().GetPanel(id))
            if (!panel->GetName().empty())
                return panel->GetName();
    if (const NameEntry* name = FindName(id))
        return Localised(name->titleKey);
    const PanelEntry* entry = FindEntry(id);
    return entry ? Localised(entry->titleKey) : std::u16string();
}

// The style depends on the id alone, not on a table row: 80 gives 0, 300 gives 8 and 43 gives 4.
// An id without a row, such as 1000, still gets 8.
std::uint32_t PanelFactory::GetPanelStyle(ITabType id) const
{
    if (id >= 64 && id <= 103)
        return 0;
    if (id >= 256 && id <= 1023)
        return 8;
    return 4;
}

PELLOWSize PanelFactory::GetInitialSize(ITabType id) const
{
    const PanelEntry* entry = FindEntry(id);
    if (!entry)
        return kDefaultInitial;
    // The row holds a width of 0 for this panel, so returning it unchanged would give a panel
    // without width. With the fallback width the result is 285 x 114.
    if (id == kPropertiesPanel)
        return {PropertiesWidth(), entry->initial.height};
    return entry->initial;
}

PELLOWSize PanelFactory::GetMinSize(ITabType id) const
{
    const PanelEntry* entry = FindEntry(id);
    if (!entry)
        return kDefaultMinimum;
    // Uses the same looked-up width as GetInitialSize, so this panel starts exactly at its minimum
    // width.
    if (id == kPropertiesPanel)
        return {PropertiesWidth(), entry->minimum.height};
    return entry->minimum;
}

std::unique_ptr<ContainerStateInfo> PanelFactory::GetDefaultState(ITabType id, PellowPanel*) const
{
    auto record = std::make_unique<ContainerStateInfo>();
    const PELLOWSize size = GetInitialSize(id);
    record->width = size.width;
    record->height = size.height;
    record->floating = true;
    const FloatRect screen = GetScreenRect(1);
    // Centres the panel on the screen rectangle. On a screen at 0, 0 of 1920 x 1080, a 208 x 114
    // panel gets x = 960 - 104 = 856 and y = 540 - 57 = 483.
    record->rect = {screen.x + screen.width / 2 - size.width / 2, screen.y + screen.height / 2 - size.height / 2,
                    size.width, size.height};
    record->selectedId = id;
    record->panelIds = {id};
    // The panel is listed and selected but the container starts hidden, and visibleIds stays
    // empty, so IsPanelIDVisible is false for it. The frame number also keeps its initial -1.
    record->visible = false;
    return record;
}

std::string PanelFactory::GetIconModeString(ITabType id) const
{
    if (id >= 64 && id <= 103) {
        PanelRef panel = PanelManager::Instance().GetPanel(id);
        // The name is compared exactly, including case. A missing panel takes the generic icon,
        // because the null test comes before the name is read.
        return panel && panel->GetName() == u"Code Snippets" ? "CodeSample" : "GenericPalette";
    }
    // Has to come before the table search: 41 has no row in kPanels and would otherwise get the
    // generic icon.
    if (id == 41)
        return {};
    const PanelEntry* entry = FindEntry(id);
    return entry ? entry->icon : "GenericPalette";
}

} // namespace pellowhost
