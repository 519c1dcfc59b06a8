/*
 * Turns a tool id into the list of option buttons offered for that tool. A switch picks button
 * ids, each id is looked up in a static table of rows, and the row becomes a descriptor filled
 * with one entry per choice. Entry and group texts come from a second table keyed by string id,
 * passed through the localizer and then trimmed to the part fit for a tooltip. Button ids and
 * string ids are separate keys that sometimes share a number, so a new option usually needs a
 * matching line in the switch, the rows and the texts.
 */
#include "Tools/src/panel/ToolOptions.h"

#include <algorithm>
#include <string>

#include "revozodod/Locale.h"

namespace kestoauth {

namespace {

struct OptionText {
    unsigned id;
    const char* text;
};

// Each literal is handed whole to the localizer. Text before a line break is dropped later, so
// "Choose the Brush size\nBrush Size" shows as "Brush Size", and "@0" marks where the shortcut
// goes. An id without a line here gets an empty tooltip.
constexpr OptionText kOptionTexts[] = {
    {32828, "$$$/ID_BRUSH_PAINTBEHIND=Paint Behind"},
    {32830, "$$$/ID_BRUSH_PAINTFILLS=Paint Fills"},
    {32831, "$$$/ID_BRUSH_PAINTINSIDE=Paint Inside"},
    {32832, "$$$/ID_BRUSH_PAINTNORMAL=Paint Normal"},
    {32833, "$$$/ID_BRUSH_PAINTSELECTION=Paint Selection"},
    {32834, "$$$/ID_BRUSH_PRESSURE=Change the Brush size based on pen pressure\nUse Pressure"},
    {32835, "$$$/ID_BRUSH_TILT=Use angle information from the tablet to determine brush orientation\nUse Tilt"},
    {32838, "$$$/ID_BRUSHGAP=Choose the largest stroke gap to be closed by the Paint Bucket tool\nGap Size"},
    {32839, "$$$/ID_BRUSHLOCKGRADIENT=Lock the position of the gradient or bitmap fill to the drawing surface\nLock "
            "Fill"},
    {32840, "$$$/ID_BRUSHSIZE=Choose the Brush size\nBrush Size"},
    {32841, "$$$/ID_BRUSHSTYLE=Choose the Brush mode\nBrush Mode"},
    {32842, "$$$/ID_BRUSHTYPE=Choose the Brush shape\nBrush Shape"},
    {32856, "$$$/ID_CLOSE_LARGEGAPS=Close Large Gaps"},
    {32857, "$$$/ID_CLOSE_MEDIUMGAPS=Close Medium Gaps"},
    {32858, "$$$/ID_CLOSE_NOGAPS=Don't Close Gaps"},
    {32860, "$$$/ID_CLOSE_SMALLGAPS=Close Small Gaps"},
    {32943, "$$$/ID_ERASER_ERASEFILLS=Erase Fills"},
    {32944, "$$$/ID_ERASER_ERASEINSIDE=Erase Inside"},
    {32945, "$$$/ID_ERASER_ERASELINES=Erase Lines"},
    {32946, "$$$/ID_ERASER_ERASENORMAL=Erase Normal"},
    {32947, "$$$/ID_ERASER_ERASESELECTION=Erase Selected Fills"},
    {32948, "$$$/ID_ERASER_PAINTBUCKET=Use the Faucet to erase lines and fills in the drawing\nFaucet"},
    {32949, "$$$/ID_ERASERSIZE=Choose the Eraser size and shape\nEraser Shape"},
    {32950, "$$$/ID_ERASERSTYLE=Choose the Eraser Mode\nEraser Mode"},
    {33118, "$$$/ID_LASSO_POLY=Enter the Polygon mode of the Lasso Tool\nPolygon Mode"},
    {33119, "$$$/ID_LASSO_PROPS=Edit the magic wand properties\nMagic Wand Settings"},
    {33120, "$$$/ID_LASSO_WAND=Toggle smart bitmap selection using the magic wand\nMagic Wand"},
    {33178, "$$$/ID_MAGNIFIER_ZOOMIN=Enlarge the view when clicking with the magnifier\nEnlarge"},
    {33179, "$$$/ID_MAGNIFIER_ZOOMOUT=Reduce the view when clicking with the magnifier\nReduce"},
    {33201, "$$$/ID_MODIFY_DISTORT=Show handles to distort the selection\nDistort"},
    {33205, "$$$/ID_MODIFY_ENVELOPE=Show handles to envelope the selection\nEnvelope"},
    {33213, "$$$/ID_MODIFY_ROTATE=Show handles to rotate or slant the selection\nRotate and Skew"},
    {33216, "$$$/ID_MODIFY_SCALE=Show handles to enlarge or shrink the selection\nScale"},
    {33219, "$$$/ID_MODIFY_SMOOTH=Smooth the selected lines\nSmooth"},
    {33220, "$$$/ID_MODIFY_STRAIGHTEN=Straighten the selected lines\nStraighten"},
    {33321, "$$$/ID_PENCIL_INK=Ink"},
    {33326, "$$$/ID_PENCIL_SMOOTH=Smooth"},
    {33327, "$$$/ID_PENCIL_STRAIGHTEN=Straighten"},
    {33331, "$$$/ID_PENCILSTYLE=Choose the Pencil Mode\nPencil Mode"},
    {33573, "$$$/ID_VIEW_SNAPTOOBJECTS=Turn snap to objects and automatic connection of lines on or off\nSnap to "
            "Objects"},
    {50851, "$$$/ID_OBJECTMODEL=Use to toggle Object Drawing Mode on or off\nObject Drawing (J)"},
    {51119, "$$$/ID_GLOBAL3D=Use to toggle 3D transform global Mode on or off\nGlobal Transform (@0)"},
};

// One choice of a button. The string id selects the text and is also the id passed on to the
// descriptor.
struct Entry {
    int stringID;
    const char16_t* icon;
    int value = -1;  // -1: the position
};

// One button with its choices, given either as explicit entries or as a numbered series. Append
// handles both parts, entries first, and the unused part stays empty or zero.
struct OptionRow {
    int buttonID;
    int kind;
    bool groupToolTip;
    bool repeatClicks;
    std::vector<Entry> entries;
    // A numbered series instead: first string id, icon prefix, count.
    int seriesFirstID = 0;
    const char16_t* seriesPrefix = nullptr;
    int seriesCount = 0;
};

const std::vector<OptionRow>& OptionRows()
{
    // Built on the first call and kept const from then on, so pointers into it, such as those
    // FindRow returns, stay valid. The rows use positional initialisation: the field order of
    // OptionRow and Entry must not change without changing these lines too.
    static const std::vector<OptionRow> rows = {
        {32838, kOptionGroup, true, false,
         {{32858, u"GapsNone"}, {32860, u"GapsSmall"}, {32857, u"GapsMedium"}, {32856, u"GapsLarge"}}},
        {684, kOptionToggle, false, false, {{32839, u"LockGradient"}}},
        {50852, kOptionToggle, false, false, {{50851, u"ObjectDrawing"}}},
        {650, kOptionToggle, false, false, {{33573, u"Magnet"}}},
        {32841, kOptionGroup, true, false,
         {{32832, u"PaintNormal"},
          {32830, u"PaintFills"},
          {32828, u"PaintBehind"},
          {32833, u"PaintSelection"},
          {32831, u"PaintInside"}}},
        {32840, kOptionGroup, true, false, {}, 25051, u"BrushSize", 8},
        {32842, kOptionGroup, true, false, {}, 25061, u"BrushType", 9},
        {32834, kOptionToggle, false, false, {{32834, u"BrushPressure"}}},
        {32835, kOptionToggle, false, false, {{32835, u"BrushTilt"}}},
        {32950, kOptionGroup, true, false,
         {{32946, u"EraseNormal"},
          {32943, u"EraseFills"},
          {32945, u"EraseLines"},
          {32947, u"EraseSelectedFills"},
          {32944, u"EraseInside"}}},
        {32948, kOptionToggle, false, false, {{32948, u"EraseFaucet"}}},
        {32949, kOptionGroup, true, false, {}, 25071, u"EraserShape", 10},
        {647, kOptionToggle, false, false, {{33213, u"Skew"}}},
        {646, kOptionToggle, false, false, {{33216, u"Scale"}}},
        {637, kOptionToggle, false, false, {{33201, u"Distort"}}},
        {638, kOptionToggle, false, false, {{33205, u"Envelope"}}},
        {649, kOptionMomentary, false, true, {{33219, u"Smooth"}}},
        {651, kOptionMomentary, false, true, {{33220, u"Straight"}}},
        {33181, kOptionToggle, false, false, {{33178, u"ZoomIn"}}},
        {33180, kOptionToggle, false, false, {{33179, u"ZoomOut"}}},
        {33331, kOptionGroup, true, false, {{33327, u"Straight"}, {33326, u"Smooth"}, {33321, u"PencilInk", 2}}},
        {51120, kOptionToggle, false, false, {{51119, u"Global3D"}}},
    };
    return rows;
}

// Matches on the button id, not on entry ids; returns null when no row has it.
const OptionRow* FindRow(int buttonID)
{
    for (const OptionRow& row : OptionRows())
        if (row.buttonID == buttonID)
            return &row;
    return nullptr;
}

// Tests entry ids, not button ids: 32839 is found, while 684, the button holding it, is not.
bool IsOptionEntryID(int id)
{
    for (const OptionRow& row : OptionRows()) {
        for (const Entry& e : row.entries)
            if (e.stringID == id)
                return true;
        // The upper bound is exclusive: first id 25051 with count 8 covers 25051 to 25058.
        if (row.seriesCount && id >= row.seriesFirstID && id < row.seriesFirstID + row.seriesCount)
            return true;
    }
    return false;
}

// Decimal digits are plain ASCII, so widening each char to char16_t gives the correct text.
std::u16string NumberText(int value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// Adds a new descriptor at the end of the list, or leaves the list untouched when the button id
// has no row.
void Append(ToolDescriptorList& list, int buttonID)
{
    const OptionRow* row = FindRow(buttonID);
    if (!row)
        return;
    auto descriptor =
        std::make_unique<ToolOptionButtonDescriptor>(row->buttonID, row->kind, row->groupToolTip, row->repeatClicks);
    for (std::size_t i = 0; i < row->entries.size(); ++i) {
        const Entry& e = row->entries[i];
        // An explicit value wins over the position; without one, the four gap choices get 0 to 3
        // in table order, so reordering entries changes their values.
        AddTool(*descriptor, e.value >= 0 ? e.value : static_cast<int>(i), e.stringID, e.icon, true);
    }
    // Series values start at 1, unlike entry positions, while string ids start at the first id.
    // For 25051, "BrushSize" and 8, the first choice is value 1, id 25051, icon "BrushSize1" and
    // the last is value 8, id 25058, icon "BrushSize8". Series ids have no line in the text table,
    // hence no text.
    for (int i = 0; i < row->seriesCount; ++i)
        AddTool(*descriptor, i + 1, row->seriesFirstID + i, row->seriesPrefix + NumberText(i + 1), false);
    list.push_back(std::move(descriptor));
}

} // namespace

// The explicit cases are tested before the table: 32834 is an entry id too, yet yields 4 rather
// than 2. A missing entry or an id outside the table yields 6.
int ToolOptionButtonDescriptor::GetIconSize(int index) const
{
    const SingleToolDescriptor* entry = GetEntry(index);
    if (!entry)
        return 6;
    switch (entry->commandID) {
    case 32834:
    case 32835:
    case 33118:
    case 33119:
    case 33120:
    case 33213:
    case 33216:
        return 4;
    // In the rows 684 is a button id and not an entry id, so the default branch would give 6 for
    // it.
    case 684:
        return 2;
    default:
        return IsOptionEntryID(entry->commandID) ? 2 : 6;
    }
}

// Here the button id doubles as a string id: 32838 gives "Gap Size". A row that sets groupToolTip
// therefore needs a text under its button id.
std::u16string ToolOptionButtonDescriptor::GetButtonToolTip() const
{
    return groupToolTip ? GetToolTipFromStringID(static_cast<unsigned>(buttonID)) : std::u16string();
}

// The id and value swap places in the call to the descriptor, and the same text fills both of its
// text arguments.
bool AddTool(CToolButtonDescriptor& descriptor, int value, int stringID, const std::u16string& iconName, bool withText)
{
    const CString text = withText ? CString(GetToolTipFromStringID(static_cast<unsigned>(stringID))) : CString();
    return descriptor.AddTool(stringID, value, CString(iconName), text, text);
}

// Returns an empty string for an unknown id. The shortcut and line break are handled after
// localisation, so a translated text must keep its "@0" and its line break to get the same
// treatment.
std::u16string GetToolTipFromStringID(unsigned stringID)
{
    const char* literal = nullptr;
    for (const OptionText& t : kOptionTexts)
        if (t.id == stringID)
            literal = t.text;
    if (!literal)
        return {};
    const std::u16string shortcut = CToolManager::GetAcceleratorStringForTool(static_cast<int>(stringID)).Str();
    std::u16string text = revozodod::config::Localizer::Get().GetLocalizedString(literal);
    // The search resumes behind the inserted shortcut, so a shortcut that itself contained "@0"
    // would not be expanded again and the loop ends.
    for (std::size_t at = text.find(u"@0"); at != std::u16string::npos; at = text.find(u"@0", at + shortcut.size()))
        text.replace(at, 2, shortcut);
    // Without a shortcut, "Global Transform (@0)" has become "Global Transform ()"; cutting from "
    // ()" to the end leaves "Global Transform".
    if (shortcut.empty()) {
        const std::size_t cut = text.find(u" ()");
        if (cut != std::u16string::npos)
            text.erase(cut);
    }
    const std::size_t lineBreak = text.find(u'\n');
    if (lineBreak != std::u16string::npos)
        text.erase(0, lineBreak + 1);
    return text;
}

// Appends to the caller's list without clearing it, in the order the ids are written here. A
// non-negative tool id with no case adds nothing.
void GetToolOptionDescriptorList(int toolID, ToolDescriptorList& list)
{
    std::vector<int> buttons;
    switch (toolID) {
    case 32829: buttons = {32838, 684}; break;
    case 33322:
    case 33323:
    case 33325:
    case 33501:
    case 33645:
    case 33646:
    case 33647: buttons = {50852, 650}; break;
    case 33503:
        buttons = {50852, 684, 32841, 32840, 32842};
        // The two pen buttons come last and need both an existing manager and reported pressure
        // support; otherwise this tool gets just the five above.
        if (CToolManager* manager = CToolManager::Get(); manager && manager->HavePressure()) {
            buttons.push_back(32834);
            buttons.push_back(32835);
        }
        break;
    case 33504: buttons = {32950, 32948, 32949}; break;
    case 33506: buttons = {650}; break;
    case 33507: buttons = {650, 647, 646, 637, 638}; break;
    case 33508: buttons = {650, 649, 651}; break;
    case 33511: buttons = {33181, 33180}; break;
    case 33512: buttons = {50852, 33331}; break;
    case 33712:
    case 33713: buttons = {650}; break;
    case 33739:
    case 33740: buttons = {650, 51120}; break;
    default:
        // Negative tool ids have no case of their own and share the object drawing and snap
        // buttons.
        if (toolID < 0)
            buttons = {50852, 650};
        break;
    }
    // An id listed above but absent from the rows is skipped silently.
    for (int id : buttons)
        Append(list, id);
}

} // namespace kestoauth
