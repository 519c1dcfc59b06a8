/*
 * Keeps the tool panel's slots and entries and decides which tool receives input. LayoutTools
 * fills m_slots from a fixed table and lets a loader add script tools; FindTool and FindToolByID
 * then lead from a tool or command to its entry. CKestoToolManager owns the built-in tools, while
 * an entry with a command ID of zero or less owns its tool. SetTool changes both the selected and
 * the active tool, SetTempTool only the active one, so the selected tool is what a temporary tool
 * gives way to. GetInstance creates the single manager on first use.
 */
#include "DrawingTools/ToolManager.h"

#include <algorithm>
#include <cmath>

#include "SketchView/SketchView.h"
#include "DrawingTools/BezierSelectTool.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/PenTool.h"
#include "DrawingTools/ToolPeer.h"
#include "DrawingTools/ToolSettings.h"
#include "DrawingTools/ToolMachine.h"
#include "Preferences/KSPreferences.h"
#include "SketchView/ShapePaint.h"
#include "Utility/MasterHandlers.h"

using kestoprocore::KSPreferences;
#include "DrawingTools/ToolCapture.h"
#include "DrawingTools/ToolCommands.h"
#include "orrin/KeyCommands.h"

using namespace nubraui::ui;

namespace {

// A static inside the function is built on first use, so the order in which source files are
// initialised does not matter. It stays empty until SetUsageLogger fills it.
CToolManager::UsageLogger& Logger()
{
    static CToolManager::UsageLogger logger;
    return logger;
}

struct IconName {
    int id;
    const char16_t* name;
};
constexpr IconName kIconNames[] = {
    {24039, u"Select"}, {24040, u"AnchorSelect"}, {24041, u"Draw"}, {24042, u"VectorDraw"},
    {24043, u"TypeHoriz"}, {24044, u"Ellipse"}, {24045, u"Rectangle"}, {24046, u"Line"},
    {24047, u"Brush"}, {24048, u"FreeTransform"}, {24049, u"Gradient"}, {24050, u"FillShapeOutline"},
    {24051, u"Fill"}, {24052, u"Sampler"}, {24053, u"Erase"}, {24054, u"Pan"},
    {24055, u"Magnification"}, {24056, u"RegionSelect"}, {24066, u"PolygonSelect"}, {24067, u"SimilarSelect"},
    {24163, u"AnchorAdd"}, {24164, u"AnchorDel"}, {24165, u"ConvertAnchor"}, {25076, u"EllipsePrimitve"},
    {25078, u"RectanglePrimitve"}, {25134, u"ThreeD"}, {25136, u"ThreeDRotate"}, {25143, u"Deco"},
    {25150, u"Bone"}, {25152, u"Bind"}, {25156, u"SymbolSprayer"},
};

// Null for an unknown ID; GetPNGBaseResName and GetIconSize both depend on that to notice entries
// without a listed icon.
const char16_t* IconBaseName(int id)
{
    for (const IconName& n : kIconNames)
        if (n.id == id)
            return n.name;
    return nullptr;
}

struct MenuText {
    unsigned int id;
    const char16_t* text;
};
// Each text has the form key=description, a line break, then the name with (@0). MakeMenuString
// cuts at the first equals sign and the first line break and puts the shortcut at @0, so a new row
// must keep this form.
constexpr MenuText kMenuTexts[] = {
    {32829, u"$$$/ID_BRUSH_PAINTBUCKET=Use the Brush to paint filled areas\nPaint Bucket Tool (@0)"},
    {33118, u"$$$/ID_LASSO_POLY_0=Enter the Polygon mode of the Lasso Tool.\nPolygon Tool (@0)"},
    {33120, u"$$$/ID_LASSO_WAND_0=Toggle smart bitmap selection using the magic wand\nMagic Wand (@0)"},
    {33322, u"$$$/ID_PENCIL_LINE=Use the Line tool to draw lines\nLine Tool (@0)"},
    {33323, u"$$$/ID_PENCIL_OVAL=Use the Oval tool to draw oval shapes\nOval Tool (@0)"},
    {33324, u"$$$/ID_PENCIL_PAINTBUCKET=Use the Ink Bottle to apply line color and thickness to the drawing\nInk "
            u"Bottle Tool (@0)"},
    {33325, u"$$$/ID_PENCIL_RECTANGLE=Use the Rectangle tool to draw rectangles and rounded rectangles\nRectangle "
            u"Tool (@0)"},
    {33501, u"$$$/ID_TOOL_BEZIERPENTOOL=Use the Pen tool to draw lines and curves\nPen Tool (@0)"},
    {33502, u"$$$/ID_TOOL_BEZIERSELECT=Use the Subselect tool to select, drag and reshape the drawing using "
            u"handles\nSubselection Tool (@0)"},
    {33503, u"$$$/ID_TOOL_BRUSH=Use the Brush to paint filled areas\nBrush Tool (@0)"},
    {33504, u"$$$/ID_TOOL_ERASER=Use the Eraser to erase lines and fills in the drawing\nEraser Tool (@0)"},
    {33505, u"$$$/ID_TOOL_EYEDROPPER=Use the Dropper to pick up line, fill and text styles from the "
            u"drawing\nEyedropper Tool (@0)"},
    {33506, u"$$$/ID_TOOL_FILLTRANSFORM=Use to adjust the angle, position and size of a gradient or bitmap "
            u"fill\nGradient Transform Tool (@0)"},
    {33507, u"$$$/ID_TOOL_FREEXFORM=Use Free Transform to select, drag and reshape the drawing\nFree Transform "
            u"Tool (@0)"},
    {33508, u"$$$/ID_TOOL_GESTURE=Use the Arrow to select, drag and reshape the drawing\nSelection Tool (@0)"},
    {33509, u"$$$/ID_TOOL_HAND=Use the Hand  to move the view of the drawing\nHand Tool (@0)"},
    {33510, u"$$$/ID_TOOL_LASSO=Use the Lasso to select areas of the drawing\nLasso Tool (@0)"},
    {33511, u"$$$/ID_TOOL_MAGNIFIER=Use the Magnifer to enlarge or reduce the view of the drawing\nZoom Tool (@0)"},
    {33512, u"$$$/ID_TOOL_PENCIL=Use the Pencil to draw lines and shapes\nPencil Tool (@0)"},
    {33513, u"$$$/ID_TOOL_TEXT=Use the Text tool to create and edit formatted text\nText Tool (@0)"},
    {33645, u"$$$/ID_TOOL_PENPLUS=Use the Add Anchor Point tool to add points on lines and curves\nAdd Anchor Point "
            u"Tool (@0)"},
    {33646, u"$$$/ID_TOOL_PENMINUS=Use the Delete Anchor Point tool to delete points on lines and curves\nDelete "
            u"Anchor Point Tool (@0)"},
    {33647, u"$$$/ID_TOOL_PENMODIFY=Use the Convert Anchor Point tool to modify curve tangents\nConvert Anchor "
            u"Point Tool (@0)"},
    {33712, u"$$$/ID_PENCIL_OVAL_PRIMITIVE=Use the Oval tool to draw oval primitive\nOval Primitive Tool (@0)"},
    {33713, u"$$$/ID_PENCIL_RECT_PRIMITIVE=Use the Rectangle tool to draw rectangle primitives and rounded "
            u"rectangle primitives\nRectangle Primitive Tool (@0)"},
    {33739, u"$$$/ID_TOOL_THREED_TRANSFORM=Use 3D Translation to move 3D objects\n3D Translation Tool (@0)"},
    {33740, u"$$$/ID_TOOL_THREED_ROTATE=Use 3D Rotation to rotate 3D objects\n3D Rotation Tool (@0)"},
    {33744, u"$$$/ID_TOOL_DECO=Use the Deco tool to paint filled areas\nDeco Tool (@0)"},
    {33745, u"$$$/ID_TOOL_SPRAY_BRUSH=Use the Spray Brush to filled areas with objects\nSpray Brush Tool (@0)"},
    {33777, u"$$$/ID_TOOL_IK_BONE=Use the Bone tool to add bones on symbols or shape\nBone Tool (@0)"},
    {33778, u"$$$/ID_TOOL_IK_BIND=Use the Bind tool to attach or detach bones to an anchor point.\nBind Tool (@0)"},
};

// The search goes on behind the inserted text, so a replacement that contains the searched text,
// such as "a" by "aa", still ends. The searched text must not be empty.
void ReplaceAll(std::u16string& s, const std::u16string& what, const std::u16string& with)
{
    for (size_t at = s.find(what); at != std::u16string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}

} // namespace

// ---------------------------------------------------------------------------
// Entries and slots

SingleToolDescriptor::~SingleToolDescriptor()
{
    // The entry owns its peer and settings; either may be null.
    delete peer;
    delete settings;
    // A command ID of zero or less marks a tool owned by its entry. Built-in tools must not be
    // deleted here, because several entries share one object, as the pencil's do. Separator
    // placeholders also have ID 0, but their tool is null.
    if (commandID <= 0 && tool) {
        CToolManager* manager = CToolManager::Get();
        if (!manager)
            manager = CKestoToolManager::GetInstance();
        // Must come before the delete: it ends a capture by the tool and turns the manager's
        // pointers away from it.
        manager->ForgetTool(tool);
        delete tool;
    }
}

CToolButtonDescriptor::~CToolButtonDescriptor()
{
    for (SingleToolDescriptor* entry : tools)
        delete entry;
}

// On a full slot nothing is allocated and the tool is left to the caller, which AddToolDescriptor
// relies on when it decides whether to delete it.
bool CToolButtonDescriptor::AddTool(int commandID, int toolIndex, int scriptToolMarker, TOOL* tool,
                                    const CString& name, const CString& menuString)
{
    if (GetEntryCount() >= kMaxEntries)
        return false;
    auto* entry = new SingleToolDescriptor;
    entry->commandID = commandID;
    entry->toolIndex = toolIndex;
    entry->scriptToolMarker = scriptToolMarker;
    entry->tool = tool;
    entry->name = name;
    entry->menuString = menuString;
    tools.push_back(entry);
    return true;
}

bool CToolButtonDescriptor::AddTool(int commandID, int toolIndex, const CString& pngBaseName, const CString& name,
                                    const CString& menuString)
{
    if (!AddTool(commandID, toolIndex, 0, nullptr, name, menuString))
        return false;
    // AddTool succeeded, so the last entry is the new one.
    tools.back()->pngBaseName = pngBaseName;
    return true;
}

// Takes ownership of the peer and deletes the one before it. Passing the peer already stored
// returns early; otherwise it would be deleted and then kept. Null just removes the current peer,
// as ResetJS does.
void CToolButtonDescriptor::SetJSPeer(int entry, JSObjToolPeer* peer)
{
    SingleToolDescriptor* e = GetEntry(entry);
    if (!e || e->peer == peer)
        return;
    delete e->peer;
    e->peer = peer;
}

// Same ownership rule as SetJSPeer: the old settings are deleted, and storing the same pointer
// again does nothing.
void CToolButtonDescriptor::SetToolSettings(int entry, CToolSettings* settings)
{
    SingleToolDescriptor* e = GetEntry(entry);
    if (!e || e->settings == settings)
        return;
    delete e->settings;
    e->settings = settings;
}

// A name given to the entry itself wins over the one looked up by icon ID; with neither the result
// is an empty string.
CString CToolButtonDescriptor::GetPNGBaseResName(int entry) const
{
    SingleToolDescriptor* e = GetEntry(entry);
    if (!e)
        return CString();
    if (!e->pngBaseName.IsEmpty())
        return e->pngBaseName;
    const char16_t* name = IconBaseName(e->iconID);
    return name ? CString(name) : CString();
}

int CToolButtonDescriptor::GetIconSize(int entry) const
{
    SingleToolDescriptor* e = GetEntry(entry);
    return e && IconBaseName(e->iconID) ? 4 : 6;
}

// ---------------------------------------------------------------------------
// Tablet

bool ToolCaptureInk::GetPressureAndAngleFromEvent(const MouseEvent& event, double* pressure, double* angle)
{
    // Remembered so that the brush is told only when the availability of pressure flips, not on
    // each tablet event.
    const bool had = s_havePressure;
    const PlatformEvent& e = event.GetPlatformEvent();
    // The subtype is looked at only for these event types; on other types a subtype of 1 means
    // nothing here.
    const bool mouseType = (e.type >= 1 && e.type <= 7) || (e.type >= 25 && e.type <= 27);
    bool result = false;
    if (e.type == 23 || (mouseType && e.subtype == 1)) {
        // Both outputs are optional. Equal positive tilts give atan2 = pi/4 and so an angle of 0;
        // a tiltX of 0 with a positive tiltY gives -pi/4.
        if (angle)
            *angle = std::atan2(static_cast<double>(e.tiltX), static_cast<double>(e.tiltY)) - M_PI / 4;
        if (pressure)
            *pressure = e.pressure;
        s_havePressure = true;
        result = true;
    } else if (e.type == 24) {
        // This event shows that pressure is available but carries no reading, so the result stays
        // false and the outputs are untouched.
        s_havePressure = true;
    }
    if (s_havePressure != had) {
        auto* manager = static_cast<CKestoToolManager*>(CToolManager::Get());
        if (manager && manager->TheBrushIsActive(false))
            manager->GetActiveTool()->BroadcastToolPropertyChangedMessage(kToolPropBrushPressure);
    }
    return result;
}

void ListInkTablets::Execute(const revozodod::UTF16String&, revozodod::UTF16OutputStream& out)
{
    out << u"\n";
    out << u"List of Tablets: " << u"\n";
    out << u"  Builtin - Using pressure and tilt supplied in MacOS X Tablet events." << u"\n";
}

ToolCaptureInkConsoleCmd::ToolCaptureInkConsoleCmd()
{
    // The destructor unregisters by this same name, so the two strings must stay equal.
    revozodod::console::CommandRegistry::RegisterCommand(
        u"Tablets.list", u"tablets.list - Lists Tablet Info",
        &revozodod::console::CommandRegistrar<ListInkTablets>::CreateCommand);
}

ToolCaptureInkConsoleCmd::~ToolCaptureInkConsoleCmd()
{
    revozodod::console::CommandRegistry::UnregisterCommand(u"Tablets.list");
}

// ---------------------------------------------------------------------------
// CToolManager

CToolManager::CToolManager() = default;

CToolManager::~CToolManager()
{
    // When a CKestoToolManager is destroyed its own destructor has already emptied the slots, and
    // this call finds none.
    DeleteSlots();
    if (s_theToolMgr == this)
        s_theToolMgr = nullptr;
}

void CToolManager::DeleteSlots()
{
    // A capture running for a tool that goes away is cancelled first.
    if (UI_NodeManager* nodes = UI_NodeManager::Get(false))
        if (auto* capture = dynamic_cast<ToolCapture*>(nodes->GetInputCapture()))
            if (IsPluginTool(capture->GetTool()) || !s_theToolMgr)
                nodes->EndInputCapture(true);
    // The slots are moved to a local list before any is deleted. Entry destructors call back into
    // the manager, and a lookup made then sees an empty panel instead of half-deleted entries. The
    // script slot is cleared because it points into the same list.
    std::vector<CToolButtonDescriptor*> slots;
    slots.swap(m_slots);
    m_scriptSlot = nullptr;
    m_scriptEntry = -1;
    for (CToolButtonDescriptor* slot : slots)
        delete slot;
}

void CToolManager::ReloadTools()
{
    // An existing manager is kept and only its slots are rebuilt, so the built-in tools and
    // pointers to them stay valid.
    if (s_theToolMgr) {
        s_theToolMgr->DeleteSlots();
    } else {
        // Stored before LayoutTools runs, so a GetInstance call made during the layout finds this
        // manager and does not start another one.
        s_theToolMgr = new CKestoToolManager;
    }
    s_theToolMgr->LayoutTools(true, false);
}

namespace {
CToolManager::PluginToolLoader& PluginLoader()
{
    static CToolManager::PluginToolLoader loader;
    return loader;
}
} // namespace

// The loader is called by later layouts; setting it does not reload the panel. An empty one is
// skipped by LayoutTools.
void CToolManager::SetPluginToolLoader(PluginToolLoader loader) { PluginLoader() = std::move(loader); }

void CToolManager::SetUsageLogger(UsageLogger logger) { Logger() = std::move(logger); }

void CToolManager::LogUsage(const CString& text)
{
    if (Logger())
        Logger()("Sketch Command", text);
}

// A null tool is accepted only with command ID 0, and the slot must lie between 0 and kMaxSlots -
// 1.
bool CToolManager::AddToolDescriptor(int slot, int commandID, int toolIndex, int scriptToolMarker, TOOL* tool,
                                     const CString& name, const CString& menuString)
{
    if ((!tool && commandID != 0) || slot < 0 || slot >= kMaxSlots)
        return false;
    // Fills gaps with empty slots, so a slot's number is always its position in m_slots. If the
    // list ends at slot 12 and slot 14 is asked for, 13 is created too and stays empty.
    while (static_cast<int>(m_slots.size()) <= slot)
        m_slots.push_back(new CToolButtonDescriptor);
    if (m_slots[slot]->AddTool(commandID, toolIndex, scriptToolMarker, tool, name, menuString))
        return true;
    // A full slot drops the entry. A script-defined tool would have been
    // owned by its entry: it goes too.
    if (commandID <= 0)
        delete tool;
    return false;
}

void CToolManager::AddToolDescriptorSeparator(int slot)
{
    if (slot < 0 || slot >= kMaxSlots)
        return;
    while (static_cast<int>(m_slots.size()) <= slot)
        m_slots.push_back(new CToolButtonDescriptor);
    // The placeholder has no tool, so deleting it deletes only the entry.
    m_slots[slot]->AddTool(0, 0, 0, nullptr, CString(), CString());
    m_slots[slot]->isSeparator = true;
}

CToolButtonDescriptor* CToolManager::GetToolDescriptor(int slot) const
{
    return slot >= 0 && slot < GetSlotCount() ? m_slots[slot] : nullptr;
}

// Returns the first match in panel order; index -1 accepts any entry of the tool. In the built-in
// layout the pencil with -1 is found at slot 8 as the line tool, and with index 7 at slot 9 as the
// rectangle. Both outputs may be null and are left alone when nothing matches.
bool CToolManager::FindTool(TOOL* tool, int toolIndex, int* slot, int* entry) const
{
    for (int s = 0; s < GetSlotCount(); ++s) {
        const CToolButtonDescriptor* d = m_slots[s];
        for (int e = 0; e < d->GetEntryCount(); ++e) {
            const SingleToolDescriptor* t = d->tools[e];
            if (t->tool == tool && (toolIndex == -1 || t->toolIndex == toolIndex)) {
                if (slot)
                    *slot = s;
                if (entry)
                    *entry = e;
                return true;
            }
        }
    }
    return false;
}

// The first entry with the ID wins. ID 0 also matches separator placeholders, so callers have to
// cope with an entry whose tool is null.
bool CToolManager::FindToolByID(int commandID, int* slot, int* entry) const
{
    for (int s = 0; s < GetSlotCount(); ++s) {
        const CToolButtonDescriptor* d = m_slots[s];
        for (int e = 0; e < d->GetEntryCount(); ++e)
            if (d->tools[e]->commandID == commandID) {
                if (slot)
                    *slot = s;
                if (entry)
                    *entry = e;
                return true;
            }
    }
    return false;
}

// For a tool with several entries this is the first one whatever its index, so it suits questions
// about the tool itself and not about the chosen variant.
SingleToolDescriptor* CToolManager::FirstEntryOf(TOOL* tool) const
{
    int s = 0, e = 0;
    if (!tool || !FindTool(tool, -1, &s, &e))
        return nullptr;
    return m_slots[s]->tools[e];
}

// Searches with the selected index as well, since the tool alone cannot tell the rectangle from
// the oval. The entry output is written only when a slot is returned.
CToolButtonDescriptor* CToolManager::GetActiveToolDescriptor(int& entry)
{
    int s = 0, e = 0;
    if (!m_selectedTool || !FindTool(m_selectedTool, m_selectedIndex, &s, &e))
        return nullptr;
    entry = e;
    return m_slots[s];
}

// Both outputs are 0 when the selected tool has no entry in the panel.
void CToolManager::GetActiveToolIDandIndex(int& commandID, int& entry)
{
    commandID = 0;
    entry = 0;
    int e = 0;
    if (CToolButtonDescriptor* d = GetActiveToolDescriptor(e)) {
        commandID = d->tools[e]->commandID;
        entry = e;
    }
}

// A tool without an entry counts as not script-defined.
bool CToolManager::IsPluginTool(TOOL* tool) const
{
    SingleToolDescriptor* e = FirstEntryOf(tool);
    return e && e->commandID <= 0;
}

CToolSettings* CToolManager::GetToolSettings(TOOL* tool)
{
    SingleToolDescriptor* e = FirstEntryOf(tool);
    return e ? e->settings : nullptr;
}

void CToolManager::ActivateTool(int commandID)
{
    int s = 0, e = 0;
    if (!FindToolByID(commandID, &s, &e))
        return;
    SingleToolDescriptor* entry = m_slots[s]->tools[e];
    // Stays set through the tool change, the mode change and the broadcast, so code called from
    // them can tell that an activation is running. There is no return before it is lowered again.
    m_activating = true;
    TOOL* tool = entry->tool;
    if (tool)
        SetTool(tool, true, false, entry->toolIndex);
    CSketchView* view = GetActiveSketchView();
    if (view && tool) {
        // Has to follow SetTool, which puts the view in mode 0 for most newly chosen tools and
        // would overwrite mode 10.
        SingleToolDescriptor* first = FirstEntryOf(tool);
        if (first && first->commandID <= 0 && first->showTransformHandles)
            view->SetMode(10);
    }
    if (view) {
        view->SetTimelineHasFocus(false, true);
        m_activeToolBroadcaster.BroadcastMessage(ActiveToolChangedMessage{m_activeTool, false});
    }
    m_activating = false;
}

bool CToolManager::ActivateTool(const std::u16string& name)
{
    if (name.empty())
        return false;
    // The comparison is exact, including case. Activation goes by command ID, so of several
    // entries with one ID the first is chosen.
    for (CToolButtonDescriptor* d : m_slots)
        for (SingleToolDescriptor* t : d->tools)
            if (t->name.Str() == name) {
                ActivateTool(t->commandID);
                return true;
            }
    return false;
}

void CToolManager::ActivatePluginTool(signed char activate)
{
    // Script-defined tools keep their own active state.
    if (IsPluginToolActive(true))
        m_selectedTool->Activate(activate, true, true, m_selectedIndex);
}

// With a temporary tool in use the two answers can differ: true asks about the tool the user
// chose, false about the one receiving input.
bool CToolManager::IsPluginToolActive(bool selected) const
{
    SingleToolDescriptor* e = FirstEntryOf(selected ? m_selectedTool : m_activeTool);
    return e && e->commandID <= 0;
}

// The reader is made by the first LayoutTools; until then this and the next two methods answer
// false.
bool CToolManager::HavePressure() const { return m_inkReader && ToolCaptureInk::HavePressure(); }

bool CToolManager::HandleInkEvents(const MouseEvent& event) const
{
    return m_inkReader && ToolCaptureInk::HandleInkEvents(event);
}

bool CToolManager::GetPressureAndAngleFromEvent(const MouseEvent& event, double* pressure, double* angle)
{
    return m_inkReader && m_inkReader->GetPressureAndAngleFromEvent(event, pressure, angle);
}

// Offers each key to the active tool and passes on to the view's tool machine what the machine
// needs. Without an active view nothing is handled.
bool CToolManager::HandleKeyboardEvent(const KeyboardEvent& event)
{
    CSketchView* view = GetActiveSketchView();
    if (!view)
        return false;
    const int code = event.GetKeyCode();
    const uint8_t mods = event.GetModifiers();
    const unsigned short ch = event.GetCharacter();
    CToolMachine& machine = ToolMachineOf(view);
    if (event.GetAction() == KeyboardEvent::kPress) {
        // A held Space repeats; the repeats are dropped so that neither the tool nor the machine
        // sees it pressed again.
        if (code == kKeySpace && event.IsAutoRepeat())
            return false;
        if (code == kKeySpace || code == kKeyCommand || code == kKeyOption) {
            // The tool is asked first, and only a press it declines can spring a temporary tool.
            bool used = false;
            if (m_activeTool)
                used = m_activeTool->KeyDown(view, ch, static_cast<short>(code), OptionFlag(mods), ShiftFlag(mods),
                                             CommandFlag(mods));
            if (!used)
                machine.DoKeyDown(code, false);
            view->UpdateCursor(true, true);
            // Repeats of Command and Option still reach the tool but are reported as not handled.
            return event.IsAutoRepeat() ? false : used;
        }
        return m_activeTool && m_activeTool->KeyDown(view, ch, static_cast<short>(code), OptionFlag(mods),
                                                     ShiftFlag(mods), CommandFlag(mods));
    }
    if (event.GetAction() == KeyboardEvent::kRelease) {
        // Shift belongs here because it can change the cursor, though the machine has no state for
        // it.
        if (code == kKeyCommand || code == kKeyShift || code == kKeyOption)
            view->UpdateCursor(true, false);
        bool used = false;
        if (m_activeTool)
            used = m_activeTool->KeyUp(view, ch, static_cast<short>(code), OptionFlag(mods), ShiftFlag(mods),
                                       CommandFlag(mods));
        // Releases of Space and Option reach the machine even if the tool used them, so a sprung
        // tool is given back. Command goes through only when the tool did not use its release.
        if (code == kKeySpace || code == kKeyOption || (code == kKeyCommand && !used)) {
            machine.DoKeyUp(code);
            view->UpdateCursor(true, false);
        }
        if (code == kKeyG || code == kKeyX)
            view->InvalidateDocRect(nullptr, false, false);
        // A release is reported as not handled even when the tool used it.
        return false;
    }
    return false;
}

bool CToolManager::RunScript(CToolButtonDescriptor* slot, int entry, const CString& function, JsksDoc* scope)
{
    if (!scope)
        return false;
    // The entry is the current script tool while its function runs: that
    // is how the script's tool object finds the tool it configures.
    m_scriptSlot = slot;
    m_scriptEntry = entry;
    // The answer is held in a local because the current script tool has to be cleared before
    // returning.
    const bool ran =
        kestoprocore::scriptcommands::GetMasterScriptCommandHandler().CallScopeFunction(scope, function.Str());
    m_scriptSlot = nullptr;
    m_scriptEntry = -1;
    return ran;
}

// Null or a tool without an entry clears the script tool, after which GetScriptTool answers null.
void CToolManager::SetScriptTool(TOOL* tool)
{
    int s = 0, e = 0;
    if (tool && FindTool(tool, -1, &s, &e)) {
        m_scriptSlot = m_slots[s];
        m_scriptEntry = e;
    } else {
        m_scriptSlot = nullptr;
        m_scriptEntry = -1;
    }
}

TOOL* CToolManager::GetScriptTool() const
{
    if (!m_scriptSlot)
        return nullptr;
    SingleToolDescriptor* e = m_scriptSlot->GetEntry(m_scriptEntry);
    return e ? e->tool : nullptr;
}

bool CToolManager::IsRunningJSCode() const
{
    // FirstEntryOf answers null for a null tool, so the test of e below also covers m_activeTool.
    SingleToolDescriptor* e = FirstEntryOf(m_activeTool);
    // Script-defined tools count their running calls.
    return e && e->commandID <= 0 && m_activeTool->IsRunningScript();
}

// Storing null deletes each peer; the entries, their tools and their settings stay.
void CToolManager::ResetJS()
{
    for (CToolButtonDescriptor* d : m_slots)
        for (int i = 0; i < d->GetEntryCount(); ++i)
            d->SetJSPeer(i, nullptr);
}

// Names match without regard to case, so Mark and the lookups treat "Fill" and "fill" as one
// control.
std::vector<CString>::const_iterator ScriptToolInspector::Find(const std::vector<CString>& list, const CString& name)
{
    return std::find_if(list.begin(), list.end(),
                        [&name](const CString& listed) { return listed.CompareNoCase(name.GetString()) == 0; });
}

// Keeps each name in the list at most once: marking a listed name again or unmarking an absent one
// changes nothing.
void ScriptToolInspector::Mark(std::vector<CString>& list, const CString& name, bool listed)
{
    const auto found = Find(list, name);
    if (found != list.end() && !listed)
        list.erase(found);
    else if (found == list.end() && listed)
        list.push_back(name);
}

// Without a tool or an inspector the answer is 5, the ID that PINameToID gives for "shape".
int CToolManager::GetPIIndex(TOOL* tool) const
{
    ScriptToolInspector* inspector = tool ? tool->GetScriptInspector() : nullptr;
    return inspector ? inspector->GetPIID() : 5;
}

// Ignored for tools that have no script inspector, as are the enable and show calls below.
void CToolManager::SetPI(TOOL* tool, int id)
{
    if (ScriptToolInspector* inspector = tool ? tool->GetScriptInspector() : nullptr)
        inspector->SetPIID(id);
}

void CToolManager::EnablePIControl(TOOL* tool, const CString& name, signed char enable)
{
    if (ScriptToolInspector* inspector = tool ? tool->GetScriptInspector() : nullptr)
        inspector->EnableControl(name, enable != 0);
}

void CToolManager::ShowPIControl(TOOL* tool, const CString& name, signed char show)
{
    if (ScriptToolInspector* inspector = tool ? tool->GetScriptInspector() : nullptr)
        inspector->ShowControl(name, show != 0);
}

bool CToolManager::PIControlIsEnabled(TOOL* tool, const CString& name) const
{
    ScriptToolInspector* inspector = tool ? tool->GetScriptInspector() : nullptr;
    return inspector && inspector->ControlIsEnabled(name);
}

// Case does not matter, and an unknown name gives -1.
int CToolManager::PINameToID(const CString& name)
{
    struct Entry {
        const char16_t* name;
        int id;
    };
    static constexpr Entry kNames[] = {{u"shape", 5}, {u"movie", 3}, {u"symbol", 6}, {u"text", 4}, {u"timeline", 7}};
    for (const Entry& e : kNames)
        if (name.CompareNoCase(e.name) == 0)
            return e.id;
    return -1;
}

// Rebuilds the panel from a list of names in which an empty name is a separator and the flag asks
// to join the slot before. Entries are moved as pointers, never copied, so tools, peers and
// settings survive. Three passes do it: place the listed entries, append the rest, then dispose of
// the old slots.
void CToolManager::RearrangeTools(const std::vector<std::pair<std::u16string, bool>>& list)
{
    std::vector<CToolButtonDescriptor*> fresh;
    // Has the same shape as m_slots and is indexed by the old positions, so m_slots must not
    // change until the last pass is done.
    std::vector<std::vector<bool>> moved(m_slots.size());
    for (size_t s = 0; s < m_slots.size(); ++s)
        moved[s].assign(m_slots[s]->tools.size(), false);

    for (const auto& [name, join] : list) {
        if (name.empty()) {
            if (static_cast<int>(fresh.size()) >= kMaxSlots)
                break;
            // Made without the placeholder entry that AddToolDescriptorSeparator adds; the flag
            // alone marks it.
            auto* separator = new CToolButtonDescriptor;
            separator->isSeparator = true;
            fresh.push_back(separator);
            continue;
        }
        int fs = -1, fe = -1;
        // Entries already moved are skipped, so a name listed twice finds a second entry of that
        // name or is ignored.
        for (size_t s = 0; s < m_slots.size() && fs < 0; ++s)
            for (size_t e = 0; e < m_slots[s]->tools.size(); ++e)
                if (!moved[s][e] && m_slots[s]->tools[e]->name.Str() == name) {
                    fs = static_cast<int>(s);
                    fe = static_cast<int>(e);
                    break;
                }
        if (fs < 0)
            continue;
        CToolButtonDescriptor* target = nullptr;
        // Joining has no effect at the start or right after a separator. The list arrow, lasso
        // (join), separator, pen (join) gives three slots: arrow with lasso, the separator, and
        // pen alone.
        if (join && !fresh.empty() && !fresh.back()->isSeparator) {
            target = fresh.back();
        } else if (static_cast<int>(fresh.size()) < kMaxSlots) {
            fresh.push_back(new CToolButtonDescriptor);
            target = fresh.back();
        } else {
            break;
        }
        // When the target is full the entry stays unmarked, and the next pass finds it a place.
        if (target->GetEntryCount() < CToolButtonDescriptor::kMaxEntries) {
            target->tools.push_back(m_slots[fs]->tools[fe]);
            moved[fs][fe] = true;
        }
    }

    // Entries the list did not place go to slots at the end. None is lost:
    // when all 32 slots are full, the last tool slot takes the rest beyond
    // its usual ten entries.
    auto hasRoom = [](CToolButtonDescriptor* d) {
        return !d->isSeparator && d->GetEntryCount() < CToolButtonDescriptor::kMaxEntries;
    };
    auto newSlot = [&]() -> CToolButtonDescriptor* {
        if (static_cast<int>(fresh.size()) >= kMaxSlots)
            return nullptr;
        fresh.push_back(new CToolButtonDescriptor);
        return fresh.back();
    };
    CToolButtonDescriptor* tail = nullptr;
    for (size_t s = 0; s < m_slots.size(); ++s) {
        // Old separators are not carried over; their placeholder entries stay unmarked and are
        // deleted at the end.
        if (m_slots[s]->isSeparator)
            continue;
        for (size_t e = 0; e < m_slots[s]->tools.size(); ++e) {
            if (moved[s][e])
                continue;
            // The extra slot is made only when a first leftover turns up, so a complete list adds
            // no empty slot.
            if (!tail) {
                tail = newSlot();
                // With all slots used the last one is taken for now. If it is a separator, hasRoom
                // refuses it and the search below picks another.
                if (!tail && !fresh.empty())
                    tail = fresh.back();
            }
            if (tail && !hasRoom(tail)) {
                CToolButtonDescriptor* room = newSlot();
                // Searches from the end for a tool slot with room, and only when no new slot could
                // be made.
                for (auto it = fresh.rbegin(); !room && it != fresh.rend(); ++it)
                    if (hasRoom(*it))
                        room = *it;
                if (room)
                    tail = room;
                else
                    for (auto it = fresh.rbegin(); it != fresh.rend(); ++it)
                        if (!(*it)->isSeparator) {
                            // No slot has room, so the last tool slot goes over the limit;
                            // dropping the entry would lose its tool.
                            tail = *it;
                            break;
                        }
            }
            tail->tools.push_back(m_slots[s]->tools[e]);
            moved[s][e] = true;
        }
    }

    // The old slots no longer own their entries (every one was moved).
    for (size_t s = 0; s < m_slots.size(); ++s) {
        for (size_t e = 0; e < m_slots[s]->tools.size(); ++e)
            if (!moved[s][e])
                delete m_slots[s]->tools[e];   // separator placeholders
        // Needed before the delete: a slot's destructor deletes the entries still in its list, and
        // the moved ones now belong to the new slots.
        m_slots[s]->tools.clear();
        delete m_slots[s];
    }
    // Afterwards fresh holds pointers to the deleted old slots, but as plain pointers they are
    // dropped without another delete.
    m_slots.swap(fresh);
}

// Builds the short name with its shortcut. For 33508 and the shortcut V, the key and the
// description are cut away and "Selection Tool (V)" is left; without a shortcut it is "Selection
// Tool". An unknown ID gives an empty string.
CString CToolManager::MakeMenuString(unsigned int commandID)
{
    std::u16string text;
    for (const MenuText& m : kMenuTexts)
        if (m.id == commandID)
            text = m.text;
    if (text.empty())
        return CString();
    // The localisation key is not shown.
    const size_t eq = text.find(u'=');
    // Cut only when the text starts with the key prefix, so an equals sign in a plain text does no
    // harm.
    if (text.rfind(u"$$$/", 0) == 0 && eq != std::u16string::npos)
        text.erase(0, eq + 1);
    const std::u16string shortcut = GetAcceleratorStringForTool(static_cast<int>(commandID)).Str();
    ReplaceAll(text, u"@0", shortcut);
    // Placeholders @1 to @9 have no value here and are removed.
    for (char16_t d = u'1'; d <= u'9'; ++d)
        ReplaceAll(text, std::u16string(u"@") + d, u"");
    // An empty shortcut leaves " ()" behind the name, which is cut off together with anything
    // after it.
    if (shortcut.empty()) {
        const size_t at = text.find(u" ()");
        if (at != std::u16string::npos)
            text.erase(at);
    }
    // The description before the line break goes, leaving the name.
    const size_t lineBreak = text.find(u'\n');
    if (lineBreak != std::u16string::npos)
        text.erase(0, lineBreak + 1);
    return CString(text);
}

// Empty when the tool has no command attached, and MakeMenuString then leaves out the brackets.
CString CToolManager::GetAcceleratorStringForTool(int commandID)
{
    int32_t command = 0;
    if (!kestopro::ToolCommandAttachment::GetInstance()->ToolIDtoCommandID(commandID, command))
        return CString();
    return CString(orrin::uisupport::KeyCommandManager::Get().GetShortcutString(command));
}

// ---------------------------------------------------------------------------
// CKestoToolManager

CKestoToolManager::CKestoToolManager()
    : m_gesture(std::make_unique<GESTURE>()), m_pencil(std::make_unique<PENCIL>()),
      m_brush(std::make_unique<BRUSH>()), m_eraser(std::make_unique<Eraser>(0)),
      m_eraserTip(std::make_unique<Eraser>(1)), m_lasso(std::make_unique<CLassoTool>()),
      m_polygonLasso(std::make_unique<CPolygonSelectTool>()), m_bezierSelect(std::make_unique<CBezierSelectTool>()),
      m_pen(std::make_unique<CBezierPenTool>()), m_text(std::make_unique<CTextLinkContainersTool>()),
      m_freeXform(std::make_unique<CFreeXformTool>()), m_threeDTransform(std::make_unique<ThreeDTransform>()),
      m_threeDRotate(std::make_unique<ThreeDRotate>()), m_fillTransform(std::make_unique<CFillTransformTool>()),
      m_eyeDropper(std::make_unique<CEyeDropperTool>()), m_hand(std::make_unique<CHandTool>()),
      m_magnifier(std::make_unique<CMagnifyTool>())
{
    // The paint tools change drawing objects held as symbols through them.
    InstallShapeObjectPaint();
    // With nothing stored yet, object drawing starts off and contact-sensitive selection starts
    // on.
    useObjectDrawingModel = KSPreferences::GetProfileInt(u"Settings", u"Object Drawing Model", 0) != 0;
    useContactSensitiveSelection = KSPreferences::GetProfileInt(u"Settings", u"Contact Sensitive Selection", 1) != 0;
    // The arrow is both active and selected from the start, and ForgetTool falls back to it, so
    // there is a current tool before any layout.
    m_activeTool = m_selectedTool = m_gesture.get();
}

CKestoToolManager::~CKestoToolManager()
{
    // A capture of a built-in tool ends before the tool goes.
    if (UI_NodeManager* nodes = UI_NodeManager::Get(false))
        if (dynamic_cast<ToolCapture*>(nodes->GetInputCapture()))
            nodes->EndInputCapture(true);
    // Must run here and not be left to the base destructor: deleting script tools calls
    // ForgetTool, which uses m_gesture, and that member is gone by the time the base destructor
    // runs.
    DeleteSlots();
    if (s_theToolMgr == this)
        s_theToolMgr = nullptr;
}

CKestoToolManager* CKestoToolManager::GetInstance()
{
    // The cast below holds because ReloadTools creates nothing but a CKestoToolManager.
    if (!s_theToolMgr)
        ReloadTools();
    return static_cast<CKestoToolManager*>(s_theToolMgr);
}

void CKestoToolManager::DeleteInstance()
{
    delete s_theToolMgr;
    s_theToolMgr = nullptr;
}

// Removes the manager's references to a tool that is about to be deleted. The capture ends first,
// while the tool can still be called; the active and selected tools fall back to the arrow.
void CKestoToolManager::ForgetTool(TOOL* tool)
{
    // A capture of the tool stops calling it.
    if (UI_NodeManager* nodes = UI_NodeManager::Get(false))
        if (auto* capture = dynamic_cast<ToolCapture*>(nodes->GetInputCapture()))
            if (capture->GetTool() == tool) {
                nodes->EndInputCapture(true);
            }
    if (m_activeTool == tool)
        m_activeTool = m_gesture.get();
    if (m_selectedTool == tool)
        m_selectedTool = m_gesture.get();
    if (m_tempTool == tool)
        m_tempTool = nullptr;
}

// Fills the panel with the built-in tools and their icons, adds script tools on request, and tells
// listeners. It only appends entries, so ReloadTools empties the slots of an existing manager
// before calling it.
void CKestoToolManager::LayoutTools(signed char loadScriptTools, signed char useDefaultConfig)
{
    struct Row {
        int slot;
        int commandID;
        int toolIndex;
        const char16_t* name;
        TOOL* tool;
        int icon;
        int altIcon;
    };
    // One tool object may stand in several rows, and toolIndex tells its variants apart: the
    // pencil is the line (2), the oval (6) and the rectangle (7). A null name marks a separator.
    // Slots 13 and 15 have no row and are created empty.
    const Row rows[] = {
        {0, 33508, 0, u"arrow", m_gesture.get(), 24039, 24170},
        {1, 33502, 1, u"bezierSelect", m_bezierSelect.get(), 24040, 24171},
        {2, 33507, 10, u"freeXform", m_freeXform.get(), 24048, 24179},
        {2, 33506, 11, u"fillXform", m_fillTransform.get(), 24049, 24049},
        {3, 33740, 24, u"ThreeDRotate", m_threeDRotate.get(), 25136, 25137},
        {3, 33739, 23, u"ThreeDXform", m_threeDTransform.get(), 25134, 25135},
        {4, 33510, 3, u"lasso", m_lasso.get(), 24056, 24187},
        {4, 33118, 29, u"lassoPoly", m_polygonLasso.get(), 24066, 24191},
        {4, 33120, 30, u"magicWand", m_lasso.get(), 24067, 24192},
        {5, 0, 0, nullptr, nullptr, 0, 0},
        {6, 33501, 4, u"pen", m_pen.get(), 24042, 24173},
        {6, 33645, 18, u"penplus", m_pen.get(), 24163, 24163},
        {6, 33646, 19, u"penminus", m_pen.get(), 24164, 24164},
        {6, 33647, 20, u"penmodify", m_pen.get(), 24165, 24165},
        {7, 33513, 5, u"text", m_text.get(), 24043, 24174},
        {8, 33322, 2, u"line", m_pencil.get(), 24046, 24177},
        {9, 33325, 7, u"rect", m_pencil.get(), 24045, 24176},
        {9, 33713, 22, u"rectPrimitive", m_pencil.get(), 25078, 25079},
        {10, 33323, 6, u"oval", m_pencil.get(), 24044, 24175},
        {10, 33712, 21, u"ovalPrimitive", m_pencil.get(), 25076, 25077},
        {11, 33512, 8, u"pencil", m_pencil.get(), 24041, 24172},
        {12, 33503, 9, u"brush", m_brush.get(), 24047, 24178},
        {14, 0, 0, nullptr, nullptr, 0, 0},
        {16, 32829, 13, u"bucket", m_brush.get(), 24051, 24182},
        {17, 33324, 12, u"inkBottle", m_pencil.get(), 24050, 24181},
        {18, 33505, 14, u"eyeDropper", m_eyeDropper.get(), 24052, 24183},
        {19, 33504, 15, u"eraser", m_eraser.get(), 24053, 24184},
        {20, 0, 0, nullptr, nullptr, 0, 0},
        {21, 33509, 16, u"hand", m_hand.get(), 24054, 24185},
        {22, 33511, 17, u"magnifier", m_magnifier.get(), 24055, 24186},
    };
    for (const Row& r : rows) {
        if (!r.name) {
            AddToolDescriptorSeparator(r.slot);
            continue;
        }
        // These command IDs are all positive, so the entries do not own the tools.
        AddToolDescriptor(r.slot, r.commandID, r.toolIndex, 0, r.tool, CString(r.name),
                          MakeMenuString(static_cast<unsigned int>(r.commandID)));
    }
    // Icons are set in a second pass because AddToolDescriptor does not take them. The lookup also
    // guards against a row that found its slot full and was dropped.
    for (const Row& r : rows) {
        int s = 0, e = 0;
        if (r.name && r.commandID != 33120 && FindToolByID(r.commandID, &s, &e)) {
            m_slots[s]->tools[e]->iconID = r.icon;
            m_slots[s]->tools[e]->altIconID = r.altIcon;
        }
    }
    // The magic wand's icons come last.
    int s = 0, e = 0;
    if (FindToolByID(33120, &s, &e)) {
        m_slots[s]->tools[e]->iconID = 24067;
        m_slots[s]->tools[e]->altIconID = 24192;
    }
    // Script-defined tools of the user's Tools folder, then the user's
    // arrangement of the panel.
    if (loadScriptTools && PluginLoader())
        PluginLoader()(this, useDefaultConfig != 0);
    // Only the first layout picks the arrow and makes the tablet reader; a later reload keeps the
    // user's current tool.
    if (!m_laidOut) {
        m_activeTool = m_selectedTool = m_gesture.get();
        m_tempTool = nullptr;
        m_inkReader = std::make_unique<ToolCaptureInk>();
    }
    m_laidOut = true;
    // Sent last, so listeners that read the slots see the finished panel.
    m_reloadBroadcaster.BroadcastMessage(ToolsReloadedMessage{});
}

// Makes a tool the user's choice, in a fixed order: the old tool is deactivated, the new one
// activated, the view's mode set, and only then are the selected fields overwritten, since the
// earlier steps compare with them. A tool without a panel entry is refused.
void CKestoToolManager::SetTool(TOOL* tool, signed char a, signed char b, int toolIndex)
{
    if (!tool || !FindTool(tool, -1, nullptr, nullptr))
        return;
    tool->isTempTool = false;
    // The index counts as well: going from rectangle (7) to oval (6) keeps the same pencil object
    // but is still a switch.
    const bool realSwitch = tool != m_selectedTool || toolIndex != m_selectedIndex;
    // Called before m_activeIndex changes, so the old tool is told the index it was working under.
    if (realSwitch && m_selectedTool)
        m_selectedTool->Activate(false, a, b, m_activeIndex);
    const int oldActiveIndex = m_activeIndex;
    m_activeIndex = toolIndex;
    DoSetTool(tool);
    if (realSwitch)
        m_activeTool->Activate(true, a, b, m_activeIndex);
    // Compares only the tool, so changing between two variants of one tool keeps the view's mode.
    if (tool != m_selectedTool) {
        if (CSketchView* view = GetActiveSketchView()) {
            const int mode = view->GetMode();
            if (mode != 13 && mode != 14) {
                // The arrow may stay in mode 4 and the fill transform tool in mode 3; other newly
                // chosen tools put the view in mode 7 for free transform or 0 for the rest, unless
                // it is in mode 13 or 14.
                const bool keep = (mode == 4 && tool == m_gesture.get()) || (mode == 3 && tool == m_fillTransform.get());
                if (!keep)
                    view->SetMode(tool == m_freeXform.get() ? 7 : 0);
            }
        }
    }
    // This is where a temporary tool ends, also when the tool being set is the selected one.
    m_tempTool = nullptr;
    m_selectedTool = tool;
    m_tempIndex = 0;
    m_selectedIndex = toolIndex;
    bool clear = false;
    if (realSwitch) {
        // Index 14 is the eyedropper's in LayoutTools, so going from it to the text tool sends no
        // clear request; coming from other tools does.
        if (tool == m_text.get())
            clear = oldActiveIndex != 14;
        else if (tool == m_pencil.get())
            clear = m_pencil->GetMode() >= 17 && m_pencil->GetMode() <= 21;
        else if (tool == m_pen.get())
            clear = true;
    }
    m_activeToolBroadcaster.BroadcastMessage(ActiveToolChangedMessage{m_activeTool, clear});
}

// Temporary tools come through here too, so their use is logged like a choice from the panel. The
// arrow is not logged.
void CKestoToolManager::DoSetTool(TOOL* tool)
{
    if (tool && tool != m_gesture.get())
        LogUsage(CString(u"Current tool is set to ") + GetUsageName(tool));
    m_activeTool = tool;
}

// Leaves m_selectedTool and m_selectedIndex alone, which is what lets a later SetTool restore
// them. Neither tool gets an Activate call, and no change message is sent.
void CKestoToolManager::SetTempTool(TOOL* tool, signed char, signed char, int toolIndex)
{
    if (!tool)
        return;
    tool->isTempTool = true;
    DoSetTool(tool);
    m_tempTool = tool;
    m_tempIndex = toolIndex;
    if (CSketchView* view = GetActiveSketchView())
        view->UpdateCursor(false, true);
}

// The pencil, brush and eraser each serve several panel tools, so their name depends on the
// current mode; the others are looked up by object.
CString CKestoToolManager::GetUsageName(TOOL* tool) const
{
    if (tool == m_gesture.get())
        return CString(u"Pointer Tool");
    if (tool == m_pencil.get()) {
        switch (m_pencil->GetMode()) {
        case 0: case 1: case 2: return CString(u"Pencil Tool");
        case 3: return CString(u"Ink Bottle Tool");
        case 17: return CString(u"Rectangle Tool");
        case 18: return CString(u"Oval Tool");
        case 19: return CString(u"Line Tool");
        case 20: return CString(u"Oval Primitive Tool");
        case 21: return CString(u"Rectangle Primitive Tool");
        default: return CString(u"Plugin Tool");
        }
    }
    if (tool == m_brush.get())
        return CString(m_brush->GetMode() == 6 ? u"Paint Bucket Tool" : u"Brush Tool");
    if (tool == m_eraser.get())
        return CString(m_eraser->GetMode() == 6 ? u"Eraser Faucet Tool" : u"Eraser Tool");
    struct Named {
        const TOOL* tool;
        const char16_t* name;
    };
    const Named names[] = {
        {m_text.get(), u"Text Tool"},           {m_magnifier.get(), u"Magnifier Tool"},
        {m_lasso.get(), u"Lasso Tool"},         {m_eyeDropper.get(), u"Eye Dropper Tool"},
        {m_hand.get(), u"Hand Tool"},           {m_pen.get(), u"Bezier Pen Tool"},
        {m_bezierSelect.get(), u"Bezier Select Tool"}, {m_freeXform.get(), u"Free Transform Tool"},
        {m_threeDTransform.get(), u"ThreeD Transform Tool"}, {m_threeDRotate.get(), u"ThreeD Rotate Tool"},
        {m_fillTransform.get(), u"Fill Transform Tool"},
    };
    for (const Named& n : names)
        if (n.tool == tool)
            return CString(n.name);
    return CString(u"Plugin Tool");
}

// Acts only when the state flips: the eraser tip becomes the temporary tool when it comes near and
// the selected tool returns when it leaves. Other events just report the current state.
bool CKestoToolManager::UpdateEraserTipActive(const MouseEvent& event)
{
    const bool was = m_eraserTipActive;
    const PlatformEvent& e = event.GetPlatformEvent();
    const bool mouseType = (e.type >= 1 && e.type <= 7) || (e.type >= 25 && e.type <= 27);
    if (e.type == 24 || (mouseType && e.subtype == 2))
        m_eraserTipActive = e.enteringProximity && e.pointingDeviceType == 3;
    // Sets the selected tool with its own index, so SetTool sees no real switch: it skips the
    // Activate calls and only makes that tool active again.
    if (was && !m_eraserTipActive)
        SetTool(m_selectedTool, false, false, m_selectedIndex);
    else if (!was && m_eraserTipActive)
        SetTempTool(m_eraserTip.get(), false, false, 15);
    return m_eraserTipActive;
}

// The value is stored and saved before the tool is told, so its controls read the new setting.
void CKestoToolManager::SetUseObjectDrawingModel(signed char on)
{
    useObjectDrawingModel = on != 0;
    KSPreferences::WriteProfileInt(u"Settings", u"Object Drawing Model", useObjectDrawingModel ? 1 : 0);
    if (m_selectedTool)
        m_selectedTool->UpdateControlsFromToolEZ(kToolPropObjectDrawing);
}

void CKestoToolManager::SetUseContactSensitiveSelection(signed char on)
{
    useContactSensitiveSelection = on != 0;
    KSPreferences::WriteProfileInt(u"Settings", u"Contact Sensitive Selection", useContactSensitiveSelection ? 1 : 0);
}

// The setting is saved either way; notify only decides whether a selected 3D tool refreshes its
// controls and the view is redrawn.
void CKestoToolManager::SetUseGlobal3DTransform(signed char global, signed char notify)
{
    useGlobal3DTransform = global != 0;
    KSPreferences::WriteProfileInt(u"Settings", u"Global 3D Transform", useGlobal3DTransform ? 1 : 0);
    if (notify && (m_selectedTool == m_threeDRotate.get() || m_selectedTool == m_threeDTransform.get())) {
        m_selectedTool->UpdateControlsFromToolEZ(kToolPropGlobal3DTransform);
        if (CSketchView* view = GetActiveSketchView())
            view->InvalidateDocRect(nullptr, false, false);
    }
}

void CKestoToolManager::SetEnableNormalEditFill(signed char on)
{
    normalEditFill = on != 0;
    KSPreferences::WriteProfileBool(u"Settings", u"normalEditFill", normalEditFill);
}

// Numbers 0 to 17 go through a table that uses each index from 0 to 17 once, so 2 gives 9 (the
// brush) and 8 gives 6 (the oval). 18 to 24, 29 and 30 are already indexes and come back
// unchanged. Anything else, such as 25 or a negative number, gives 0, the arrow's index.
int GetToolIndex(int toolNumber)
{
    static constexpr int kIndexes[18] = {0, 8, 9, 15, 5, 14, 13, 12, 6, 7, 17, 3, 16, 2, 1, 4, 10, 11};
    if (toolNumber >= 0 && toolNumber <= 17)
        return kIndexes[toolNumber];
    if ((toolNumber >= 18 && toolNumber <= 24) || toolNumber == 29 || toolNumber == 30)
        return toolNumber;
    return 0;
}
