/*
 * Sets the mouse cursor through the app's resource manager and tracks when the busy cursor shows.
 * SetCursor turns a numeric id into a PNG name and hot spot, registers the image on first use and
 * then shows it; an id held for mouse capture overrides the one asked for. BeginBusy and EndBusy
 * pair up by task name, while SuppressBusy and RestoreBusy pair up by depth and hide the busy
 * cursor without forgetting the tasks. They share one CursorState without a lock, so calls have to
 * be kept from running at the same time.
 */
#include "Cursor/KsCursor.h"

#include <map>
#include <set>
#include <vector>

#include "nubraui/ui/Input.h"

using nubraui::ui::GetAppResourceManager;
using nubraui::ui::ResourceManager;

namespace ks {

const CString BUSY_STRING(u"(unspecified task name)");

namespace Cursor {

// While true, EndBusy and SuppressBusy clear the busy flag but leave the cursor on screen as it is
// instead of showing standard cursor 0.
bool m_suppressBusyArrowCursor = false;

namespace {

struct CursorState {
    // A vector and not a set, because the same task may begin more than once and then needs as
    // many ends.
    std::vector<CString> activeTasks;
    // True while the busy cursor is the one last shown by this code. It can be false with tasks
    // active, namely during suppression.
    bool busyCursorSet = false;
    int suppressDepth = 0;
    // Zero means that no capture is active, so 0 cannot serve as a capture cursor.
    unsigned mouseCaptureCursor = 0;
    // Ids already registered with the resource manager, so that the image search runs once for
    // each.
    std::set<unsigned> madeFromPng;
};

CursorState& State()
{
    static CursorState state;
    return state;
}

struct CursorInfo {
    const char16_t* name;
    short x;
    short y;
};

const std::map<unsigned, CursorInfo>& CursorTable()
{
    // Built on the first call and constant from then on, so iterators into it stay valid.
    static const std::map<unsigned, CursorInfo> table = [] {
        const std::pair<unsigned, const char16_t*> names[] = {
            {115, u"Cur_TimeLineDrag"}, {116, u"Cur_TimeLineDrag"}, {117, u"Cur_TimeLineDrag"},
            {118, u"Cur_ArrowHorizontal"}, {119, u"Cur_Select"}, {120, u"Cur_SplitterHorizontalBig"},
            {121, u"Cur_DirectSelect"}, {154, u"Cur_Select"}, {929, u"Cur_SelectSnapVert"},
            {930, u"Cur_SelectSnaphorz"}, {1100, u"Cur_PrecisePath"}, {1205, u"Cur_PaintBucket"},
            {1206, u"Cur_Edit"}, {1208, u"Cur_SelectMove"}, {1216, u"Cur_SelectReshape"},
            {1219, u"Cur_SelectReshapeCorner"}, {5394, u"Cur_PlaceText"}, {5395, u"Cur_Link"},
            {5396, u"Cur_Unlink"}, {14388, u"Cur_SelectNo"}, {14390, u"Cur_Select"}, {14429, u"Cur_DirectSelect"},
            {14430, u"Cur_DirectSelectBBox"}, {14431, u"Cur_DirectSelectAnchor"}, {14432, u"Cur_DirectMove"},
            {14433, u"Cur_Move"}, {14498, u"Cur_SelectGradient"}, {14501, u"Cur_CrossArrow"},
            {14504, u"Cur_HandPoint"}, {14569, u"Cur_Cursor_x"}, {14671, u"Cur_DirectMove"},
            {14710, u"Cur_Eyedropper"}, {14711, u"Cur_DropperColor"}, {14712, u"Cur_DropperFill"},
            {14713, u"Cur_DropperStoke"}, {14714, u"Cur_EyedropperEmptyText"}, {14760, u"Cur_EditRadius"},
            {15027, u"Cur_Hand"}, {15028, u"Cur_Fist"}, {15029, u"Cur_FistAdd"}, {15153, u"Cur_Lasso"},
            {15282, u"Cur_SelectAdd"}, {15283, u"Cur_SelectAdd"}, {15285, u"Cur_MoveTP"},
            {15372, u"Cur_PrecisePenNew"}, {15373, u"Cur_PrecisePenAdd"}, {15374, u"Cur_PrecisePenDelete"},
            {15375, u"Cur_PrecisePenClose"}, {15376, u"Cur_PrecisePenReworkPath"}, {15377, u"Cur_PrecisePath"},
            {15378, u"Cur_PenNew"}, {15379, u"Cur_PenAdd"}, {15380, u"Cur_PenSubstract"}, {15381, u"Cur_PenClose"},
            {15382, u"Cur_PenCorner"}, {15383, u"Cur_Pen"}, {15428, u"Cur_PressureBrush"},
            {15429, u"Cur_PressureEraser"}, {15526, u"Cur_ScaleTRBL"}, {15528, u"Cur_ScaleTLBR"},
            {15533, u"Cur_ArrowHorizontal"}, {15534, u"Cur_ArrowVertical"}, {15553, u"Cur_Rotate"},
            {15812, u"Cur_Taper"}, {15813, u"Cur_Scissors"}, {15847, u"Cur_TextBox"}, {15863, u"Cur_TextBoxNo"},
            {15959, u"Cur_Wand"}, {15960, u"Cur_WandNo"}, {16072, u"Cur_ScaleTRBL"}, {16073, u"Cur_ScaleHorizontal"},
            {16074, u"Cur_ScaleTLBR"}, {16075, u"Cur_ScaleVertical"}, {16077, u"Cur_Rotate"},
            {16078, u"Cur_ArrowTRBL"}, {16079, u"Cur_ArrowHorizontal"}, {16080, u"Cur_ArrowTLBR"},
            {16081, u"Cur_ArrowVertical"}, {16082, u"Cur_XSkew45"}, {16083, u"Cur_XSkewH"},
            {16084, u"Cur_XSkewM45"}, {16085, u"Cur_XSkewV"}, {16091, u"Cur_NoZoom"}, {16093, u"Cur_ZoomIn"},
            {16094, u"Cur_ZoomOut"}, {16133, u"Cur_FillFocal"}, {16440, u"Cur_MoveCopy"},
            {16442, u"Cur_PrecisePenContinue"}, {16443, u"Cur_PrecisePenMergePaths"}, {16444, u"Cur_PenContinue"},
            {16445, u"Cur_PenWeld"}, {16446, u"Cur_EditAnchor"}, {16766, u"Cur_MoveX"}, {16767, u"Cur_MoveY"},
            {16768, u"Cur_MoveZ"}, {32635, u"Cur_BucketErase"}, {32636, u"Cur_FillShapeOutline"},
            {32641, u"Cur_NoEdit"}, {32643, u"Cur_BrushNo"}, {32648, u"Cur_LockFillEnabled"},
        };
        struct Spot {
            short x, y;
            std::vector<std::pair<unsigned, unsigned>> ranges;
        };
        // Both ends of a range belong to it: 14712 lies in 14710 to 14714 and gets (2, 17). Were
        // ranges to overlap, the later entry would win.
        const Spot spots[] = {
            {2, 16, {{32643, 32643}}},
            {2, 17, {{1206, 1206}, {14710, 14714}, {32641, 32641}}},
            {6, 10, {{16085, 16085}}},
            {8, 3, {{14504, 14504}}},
            {8, 7, {{15959, 15960}}},
            {8, 8, {{120, 120}, {16091, 16091}, {16093, 16094}}},
            {8, 9, {{16082, 16082}}},
            {8, 14, {{16133, 16133}}},
            {9, 8, {{16084, 16084}}},
            {9, 9, {{1100, 1100}, {15372, 15377}, {15526, 15526}, {15528, 15528}, {15847, 15847}, {15863, 15863},
                    {16072, 16075}, {16442, 16443}}},
            {10, 6, {{16083, 16083}}},
            {10, 10, {{118, 118}, {14501, 14501}, {15533, 15534}, {16078, 16081}}},
            {11, 11, {{15027, 15029}, {15428, 15429}}},
            {15, 15, {{14569, 14569}}},
        };
        std::map<unsigned, CursorInfo> out;
        for (const auto& [id, name] : names) {
            // An id that no range covers keeps the hot spot (1, 1).
            CursorInfo info{name, 1, 1};
            for (const Spot& s : spots)
                for (const auto& [from, to] : s.ranges)
                    if (id >= from && id <= to) {
                        info.x = s.x;
                        info.y = s.y;
                    }
            out.emplace(id, info);
        }
        return out;
    }();
    return table;
}

void ShowStandard(int standard) { GetAppResourceManager().SetStandardCursor(standard); }

} // namespace

// Looks for the plain name first, then for the name with the given hot spot, then for one with a
// different hot spot. For "Cur_Hand" at (11, 11) that is Cur_Hand, Cur_Hand_11_11, then
// Cur_Hand_0_0 up to Cur_Hand_31_31. Only a match in that last search changes x and y. If nothing
// matches, the plain name is returned and the caller is not told.
std::u16string GetCursorNameAndHotspot(const std::u16string& name, short& x, short& y)
{
    ResourceManager& rm = GetAppResourceManager();
    const std::u16string png = u"png";
    if (rm.HasImage(name, png))
        return name;
    auto number = [](int v) {
        std::u16string s;
        for (char c : std::to_string(v))
            s.push_back(static_cast<char16_t>(c));
        return s;
    };
    const std::u16string withSpot = name + u"_" + number(x) + u"_" + number(y);
    if (rm.HasImage(withSpot, png))
        return withSpot;
    // Takes up to 1024 lookups, with y varying fastest, so the first match has the smallest x.
    // SetCursor avoids repeating this by remembering registered ids.
    for (short i = 0; i < 32; ++i)
        for (short j = 0; j < 32; ++j) {
            const std::u16string candidate = name + u"_" + number(i) + u"_" + number(j);
            if (rm.HasImage(candidate, png)) {
                x = i;
                y = j;
                return candidate;
            }
        }
    return name;
}

void SetCursor(unsigned id)
{
    CursorState& s = State();
    if (s.mouseCaptureCursor != 0)
        id = s.mouseCaptureCursor;
    auto it = CursorTable().find(id);
    // An unknown id leaves the current cursor in place.
    if (it == CursorTable().end())
        return;
    ResourceManager& rm = GetAppResourceManager();
    if (!s.madeFromPng.count(id)) {
        std::u16string name = it->second.name;
        short x = it->second.x, y = it->second.y;
        // This choice is made when the cursor is registered, so a later change of the scale factor
        // does not replace the image.
        if (id == 32648 && nubraui::ui::GetViewScaleFactor() == 0) {
            name = u"Cur_x2_LockFillEnabled";
            x = y = 2;
        }
        const std::u16string image = GetCursorNameAndHotspot(name, x, y);
        rm.RegisterCursor(id, image, x, y);
        s.madeFromPng.insert(id);
    }
    rm.SetCursor(id);
}

void SetStandardCursor(int standard)
{
    // Standard cursor 1 goes through the node manager's resource manager; the others go through
    // the app's.
    if (standard == 1) {
        nubraui::ui::UI_NodeManager::Get(false)->GetResourceManager().SetStandardCursor(1);
        return;
    }
    ShowStandard(standard);
}

// Only a resource value of 1001 gives standard cursor 1; null and other values give 0.
int LoadStandardCursor(const unsigned short* resource) { return resource && *resource == 1001 ? 1 : 0; }

void SetCursorForMouseCapture(unsigned id)
{
    State().mouseCaptureCursor = id;
    SetCursor(id);
}

// Leaves the capture cursor on screen; the next SetCursor call shows its own id again.
void ReleaseCursorForMouseCapture() { State().mouseCaptureCursor = 0; }

void BeginBusy(const CString& task)
{
    CursorState& s = State();
    s.activeTasks.push_back(task);
    // Only the first task switches the cursor. A task begun during suppression is just recorded,
    // and RestoreBusy shows the busy cursor for it later.
    if (s.activeTasks.size() == 1 && s.suppressDepth == 0) {
        ShowStandard(2);
        s.busyCursorSet = true;
    }
}

void EndBusy(const CString& task)
{
    CursorState& s = State();
    // Removes a single match, so a task begun twice stays active after one end. An unknown name
    // removes nothing. The loop must stop after the erase, which invalidates its iterator.
    for (auto it = s.activeTasks.begin(); it != s.activeTasks.end(); ++it)
        if (*it == task) {
            s.activeTasks.erase(it);
            break;
        }
    if (s.activeTasks.empty() && s.busyCursorSet) {
        if (!m_suppressBusyArrowCursor)
            ShowStandard(0);
        s.busyCursorSet = false;
    }
}

void BeginBusy() { BeginBusy(BUSY_STRING); }
void EndBusy() { EndBusy(BUSY_STRING); }

void SuppressBusy()
{
    CursorState& s = State();
    ++s.suppressDepth;
    // A nested call finds the flag already false and raises the depth alone.
    if (!s.activeTasks.empty() && s.busyCursorSet) {
        if (!m_suppressBusyArrowCursor)
            ShowStandard(0);
        s.busyCursorSet = false;
    }
}

void RestoreBusy()
{
    CursorState& s = State();
    // Stops at zero, so an extra restore cannot cancel a later suppression.
    if (s.suppressDepth > 0)
        --s.suppressDepth;
    // With two suppressions, the first restore lowers the depth to 1 and shows nothing; the second
    // reaches 0 and brings the busy cursor back if tasks remain.
    if (s.suppressDepth == 0 && !s.activeTasks.empty()) {
        ShowStandard(2);
        s.busyCursorSet = true;
    }
}

bool IsBusyCursorSet() { return State().busyCursorSet; }
int GetActiveTaskCount() { return static_cast<int>(State().activeTasks.size()); }
int GetSuppressDepth() { return State().suppressDepth; }
bool IsCursorMadeFromPng(unsigned id) { return State().madeFromPng.count(id) != 0; }

void ResetForTesting()
{
    // Registered ids are forgotten too, so the next SetCursor searches and registers its image
    // again.
    State() = CursorState{};
    m_suppressBusyArrowCursor = false;
}

} // namespace Cursor

BusyCursorSuppressor::BusyCursorSuppressor() : m_savedArrowFlag(Cursor::m_suppressBusyArrowCursor)
{
    // Must come before the flag is set: SuppressBusy reads the flag, and with it already true the
    // busy cursor would stay on screen.
    Cursor::SuppressBusy();
    Cursor::m_suppressBusyArrowCursor = true;
}

BusyCursorSuppressor::~BusyCursorSuppressor()
{
    Cursor::RestoreBusy();
    // Puts back the saved value instead of false, so an inner suppressor leaves the flag true for
    // the outer one that still holds it.
    Cursor::m_suppressBusyArrowCursor = m_savedArrowFlag;
}

} // namespace ks
