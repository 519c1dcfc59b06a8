// The tool registry: the built-in tool objects, the button slots of the tools
// panel with their entries, the chosen (selected) tool and the one receiving
// input (a temporary tool may stand in), tool switching with its activation
// calls and messages, stage keys, the drawing-mode settings several tools
// share, tablet pressure and the hooks of script-defined tools.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DrawingTools/Tool.h"
#include "mivrel/String.h"
#include "orrin/Messaging.h"
#include "revozodod/Console.h"

class CToolSettings;
class JSObjToolPeer;
class JsksDoc;
class ToolCaptureInk;
class GESTURE;
class PENCIL;
class BRUSH;
class Eraser;
class CLassoTool;
class CPolygonSelectTool;
class CBezierSelectTool;
class CBezierPenTool;
class CTextLinkContainersTool;
class CFreeXformTool;
class ThreeDTransform;
class ThreeDRotate;
class CFillTransformTool;
class CEyeDropperTool;
class CHandTool;
class CMagnifyTool;

// One tool entry of a button slot.
class SingleToolDescriptor
{
public:
    SingleToolDescriptor() = default;
    SingleToolDescriptor(const SingleToolDescriptor&) = delete;
    SingleToolDescriptor& operator=(const SingleToolDescriptor&) = delete;
    // Deletes the peer and settings; the tool too when the entry owns it
    // (command id 0 or less), after the manager's references to it are
    // cleared.
    virtual ~SingleToolDescriptor();

    int toolIndex = 0;
    int commandID = 0;
    int scriptToolMarker = 0;
    int iconID = 0;
    int altIconID = 0;
    CString pngBaseName;
    CString iconFile;
    CToolSettings* settings = nullptr;
    TOOL* tool = nullptr;
    CString name;
    JSObjToolPeer* peer = nullptr;
    CString menuString;
    CString toolTip;
    int showTransformHandles = 0;
};

// One button slot: up to ten entries.
class CToolButtonDescriptor
{
public:
    static constexpr int kMaxEntries = 10;

    CToolButtonDescriptor() = default;
    CToolButtonDescriptor(const CToolButtonDescriptor&) = delete;
    CToolButtonDescriptor& operator=(const CToolButtonDescriptor&) = delete;
    virtual ~CToolButtonDescriptor();
    // 4 for the ids of the built-in icon list, 6 for any other.
    virtual int GetIconSize(int entry) const;

    // False (adding nothing) when the slot is full.
    bool AddTool(int commandID, int toolIndex, int scriptToolMarker, TOOL* tool, const CString& name,
                 const CString& menuString);
    bool AddTool(int commandID, int toolIndex, const CString& pngBaseName, const CString& name,
                 const CString& menuString);
    void SetJSPeer(int entry, JSObjToolPeer* peer);
    void SetToolSettings(int entry, CToolSettings* settings);
    // The entry's own base name, else the name for its icon id.
    CString GetPNGBaseResName(int entry) const;

    int GetEntryCount() const { return static_cast<int>(tools.size()); }
    SingleToolDescriptor* GetEntry(int entry) const
    {
        return entry >= 0 && entry < GetEntryCount() ? tools[entry] : nullptr;
    }

    std::vector<SingleToolDescriptor*> tools;   // owned
    bool isSeparator = false;
};

// Tablet data of the platform events.
class ToolCaptureInk
{
public:
    // Pressure (0 to 1) and tilt angle (radians) of a tablet point; sets the
    // pressure flag at the first tablet event.
    bool GetPressureAndAngleFromEvent(const nubraui::ui::MouseEvent& event, double* pressure, double* angle);
    static bool HavePressure() { return s_havePressure; }
    static bool HandleInkEvents(const nubraui::ui::MouseEvent&) { return false; }

    static inline bool s_havePressure = false;
};

// "Tablets.list": what tablet support there is.
class ListInkTablets : public revozodod::console::Command
{
public:
    using Command::Command;
    void Execute(const revozodod::UTF16String& arguments, revozodod::UTF16OutputStream& out) override;
};

// Registers the console command for the manager's lifetime.
class ToolCaptureInkConsoleCmd
{
public:
    ToolCaptureInkConsoleCmd();
    ~ToolCaptureInkConsoleCmd();
    ToolCaptureInkConsoleCmd(const ToolCaptureInkConsoleCmd&) = delete;
    ToolCaptureInkConsoleCmd& operator=(const ToolCaptureInkConsoleCmd&) = delete;
};

// What a script-defined tool keeps for the Properties panel: the section
// that shows its options, and the controls of that section its script
// disabled or hid. Control names compare ignoring letter case.
class ScriptToolInspector
{
public:
    void SetPIID(int id) { m_piID = id; }
    int GetPIID() const { return m_piID; }
    // Enabling takes the name off the disabled list, disabling puts it on
    // once; ShowControl does the same with the hidden list.
    void EnableControl(const CString& name, bool enable) { Mark(m_disabled, name, !enable); }
    void ShowControl(const CString& name, bool show) { Mark(m_hidden, name, !show); }
    bool ControlIsEnabled(const CString& name) const { return Find(m_disabled, name) == m_disabled.end(); }
    bool ControlIsShown(const CString& name) const { return Find(m_hidden, name) == m_hidden.end(); }

private:
    static std::vector<CString>::const_iterator Find(const std::vector<CString>& list, const CString& name);
    static void Mark(std::vector<CString>& list, const CString& name, bool listed);

    int m_piID = 5;
    std::vector<CString> m_disabled;
    std::vector<CString> m_hidden;
};

class CToolManager
{
public:
    static constexpr int kMaxSlots = 32;

    CToolManager();
    CToolManager(const CToolManager&) = delete;
    CToolManager& operator=(const CToolManager&) = delete;
    virtual ~CToolManager();
    virtual void LayoutTools(signed char loadScriptTools, signed char useDefaultConfig) = 0;
    virtual void SetTool(TOOL* tool, signed char a, signed char b, int toolIndex) = 0;
    virtual void SetTempTool(TOOL* tool, signed char a, signed char b, int toolIndex) = 0;

    // Deletes the slots of the manager (script tools die with their entries)
    // or makes the manager, then lays the tools out.
    static void ReloadTools();
    static CToolManager* Get() { return s_theToolMgr; }
    // What loads the script-defined tools when the tools are laid out with
    // them (the script host installs it; none: no script tools).
    using PluginToolLoader = std::function<void(CToolManager* manager, bool useDefaultArrangement)>;
    static void SetPluginToolLoader(PluginToolLoader loader);

    // ----- Registration and lookup.
    bool AddToolDescriptor(int slot, int commandID, int toolIndex, int scriptToolMarker, TOOL* tool,
                           const CString& name, const CString& menuString);
    void AddToolDescriptorSeparator(int slot);
    CToolButtonDescriptor* GetToolDescriptor(int slot) const;
    int GetSlotCount() const { return static_cast<int>(m_slots.size()); }
    bool FindTool(TOOL* tool, int toolIndex, int* slot, int* entry) const;
    bool FindToolByID(int commandID, int* slot, int* entry) const;
    CToolButtonDescriptor* GetActiveToolDescriptor(int& entry);
    void GetActiveToolIDandIndex(int& commandID, int& entry);
    bool IsPluginTool(TOOL* tool) const;
    CToolSettings* GetToolSettings(TOOL* tool);
    SingleToolDescriptor* FirstEntryOf(TOOL* tool) const;

    // ----- Choosing tools.
    void ActivateTool(int commandID);
    bool ActivateTool(const std::u16string& name);
    void ActivatePluginTool(signed char activate);
    bool IsPluginToolActive(bool selected) const;
    TOOL* GetActiveTool() const { return m_activeTool; }
    TOOL* GetSelectedTool() const { return m_selectedTool; }
    TOOL* GetTempTool() const { return m_tempTool; }
    int GetActiveIndex() const { return m_activeIndex; }
    int GetSelectedIndex() const { return m_selectedIndex; }
    int GetTempIndex() const { return m_tempIndex; }
    bool IsActivating() const { return m_activating; }
    bool IsLaidOut() const { return m_laidOut; }

    // ----- Keys and tablet.
    bool HandleKeyboardEvent(const nubraui::ui::KeyboardEvent& event);
    bool HavePressure() const;
    bool HandleInkEvents(const nubraui::ui::MouseEvent& event) const;
    bool GetPressureAndAngleFromEvent(const nubraui::ui::MouseEvent& event, double* pressure, double* angle);

    // ----- Script-defined tool support.
    bool RunScript(CToolButtonDescriptor* slot, int entry, const CString& function, JsksDoc* scope);
    void SetScriptTool(TOOL* tool);
    TOOL* GetScriptTool() const;
    bool IsRunningJSCode() const;
    void ResetJS();
    void SetLButtonDown(const SPOINT& point)
    {
        m_mouseDownPoint = point;
        m_mouseDown = true;
    }
    void SetLButtonUp() { m_mouseDown = false; }
    bool IsLButtonDown() const { return m_mouseDown; }
    SPOINT GetMouseDownPoint() const { return m_mouseDownPoint; }
    // The Properties panel section of the tool's options: a script tool's
    // own, 5 for any other tool and for none.
    int GetPIIndex(TOOL* tool) const;
    // The script tool's section and its controls; nothing (false) for
    // other tools.
    void SetPI(TOOL* tool, int id);
    void EnablePIControl(TOOL* tool, const CString& name, signed char enable);
    void ShowPIControl(TOOL* tool, const CString& name, signed char show);
    bool PIControlIsEnabled(TOOL* tool, const CString& name) const;
    static int PINameToID(const CString& name);
    // Places entries by the tool configuration: (name, join previous).
    void RearrangeTools(const std::vector<std::pair<std::u16string, bool>>& list);

    // ----- Names.
    static CString MakeMenuString(unsigned int commandID);
    static CString GetAcceleratorStringForTool(int commandID);

    // ----- Broadcasters.
    orrin::messaging::Broadcaster<const ActiveToolChangedMessage&>& GetActiveToolBroadcaster()
    {
        return m_activeToolBroadcaster;
    }
    orrin::messaging::Broadcaster<const ToolsReloadedMessage&>& GetReloadBroadcaster() { return m_reloadBroadcaster; }
    orrin::messaging::Broadcaster<const ToolPropertyChangedMessage&>& GetPropertyBroadcaster()
    {
        return m_propertyBroadcaster;
    }

    // Usage events ("Sketch Command" and the text); none without a logger.
    using UsageLogger = std::function<void(const char* category, const CString& text)>;
    static void SetUsageLogger(UsageLogger logger);
    static void LogUsage(const CString& text);

    bool brushPressure = false;
    bool brushTilt = false;

protected:
    friend class SingleToolDescriptor;
    // The references of a tool that goes away: the active or selected tool
    // becomes the arrow, the temporary tool none.
    virtual void ForgetTool(TOOL* tool) = 0;
    void DeleteSlots();

    static inline CToolManager* s_theToolMgr = nullptr;

    bool m_laidOut = false;
    std::vector<CToolButtonDescriptor*> m_slots;
    CToolButtonDescriptor* m_scriptSlot = nullptr;
    int m_scriptEntry = -1;
    SPOINT m_mouseDownPoint{0, 0};
    bool m_mouseDown = false;
    bool m_activating = false;
    TOOL* m_activeTool = nullptr;
    TOOL* m_selectedTool = nullptr;
    TOOL* m_tempTool = nullptr;
    int m_activeIndex = 0;
    int m_selectedIndex = 0;
    int m_tempIndex = 0;
    orrin::messaging::Broadcaster<const ActiveToolChangedMessage&> m_activeToolBroadcaster;
    orrin::messaging::Broadcaster<const ToolsReloadedMessage&> m_reloadBroadcaster;
    orrin::messaging::Broadcaster<const ToolPropertyChangedMessage&> m_propertyBroadcaster;
    std::unique_ptr<ToolCaptureInk> m_inkReader;
    ToolCaptureInkConsoleCmd m_consoleCommand;
};

class CKestoToolManager : public CToolManager
{
public:
    CKestoToolManager();
    ~CKestoToolManager() override;

    // The single manager, made on first use.
    static CKestoToolManager* GetInstance();
    static void DeleteInstance();

    void LayoutTools(signed char loadScriptTools, signed char useDefaultConfig) override;
    void SetTool(TOOL* tool, signed char a, signed char b, int toolIndex) override;
    void SetTempTool(TOOL* tool, signed char a, signed char b, int toolIndex) override;
    void DoSetTool(TOOL* tool);
    // Whether the eraser end of a tablet pen is in proximity; switches to the
    // eraser-tip tool and back.
    bool UpdateEraserTipActive(const nubraui::ui::MouseEvent& event);
    bool IsEraserTipActive() const { return m_eraserTipActive; }

    bool TheGestureIsActive(bool selected) const { return Is(m_gesture.get(), selected); }
    bool ThePencilIsActive(bool selected) const { return Is(m_pencil.get(), selected); }
    bool TheBrushIsActive(bool selected) const { return Is(m_brush.get(), selected); }
    bool TheLassoToolIsActive(bool selected) const { return Is(m_lasso.get(), selected); }
    bool ThePolygonSelectToolIsActive(bool selected) const { return Is(m_polygonLasso.get(), selected); }
    bool TheBezierSelectToolIsActive(bool selected) const { return Is(m_bezierSelect.get(), selected); }
    bool TheBezierPenToolIsActive(bool selected) const { return Is(m_pen.get(), selected); }
    bool TheFreeXformToolIsActive(bool selected) const { return Is(m_freeXform.get(), selected); }
    bool TheThreeDTransformToolIsActive(bool selected) const { return Is(m_threeDTransform.get(), selected); }
    bool TheThreeDRotateToolIsActive(bool selected) const { return Is(m_threeDRotate.get(), selected); }
    bool TheFillTransformToolIsActive(bool selected) const { return Is(m_fillTransform.get(), selected); }
    bool TheMagnifierIsActive(bool selected) const { return Is(m_magnifier.get(), selected); }

    // The built-in tool objects.
    GESTURE* Gesture() const { return m_gesture.get(); }
    PENCIL* Pencil() const { return m_pencil.get(); }
    BRUSH* Brush() const { return m_brush.get(); }
    Eraser* EraserTool() const { return m_eraser.get(); }
    Eraser* EraserTip() const { return m_eraserTip.get(); }
    CLassoTool* Lasso() const { return m_lasso.get(); }
    CPolygonSelectTool* PolygonLasso() const { return m_polygonLasso.get(); }
    CBezierSelectTool* BezierSelect() const { return m_bezierSelect.get(); }
    CBezierPenTool* Pen() const { return m_pen.get(); }
    CTextLinkContainersTool* Text() const { return m_text.get(); }
    CFreeXformTool* FreeXform() const { return m_freeXform.get(); }
    ThreeDTransform* ThreeDTranslation() const { return m_threeDTransform.get(); }
    ThreeDRotate* ThreeDRotation() const { return m_threeDRotate.get(); }
    CFillTransformTool* FillTransform() const { return m_fillTransform.get(); }
    CEyeDropperTool* EyeDropper() const { return m_eyeDropper.get(); }
    CHandTool* Hand() const { return m_hand.get(); }
    CMagnifyTool* Magnifier() const { return m_magnifier.get(); }

    // The name logged when a tool is chosen.
    CString GetUsageName(TOOL* tool) const;

    // Settings shared by several tools (written to the preferences).
    void SetUseObjectDrawingModel(signed char on);
    void SetUseContactSensitiveSelection(signed char on);
    void SetUseGlobal3DTransform(signed char global, signed char notify);
    void SetEnableNormalEditFill(signed char on);
    bool useObjectDrawingModel = false;
    bool useContactSensitiveSelection = true;
    bool threeDHandlesGlobal = true;
    bool useGlobal3DTransform = true;
    bool normalEditFill = false;
    bool replaceSelectionOnTap = true;

protected:
    void ForgetTool(TOOL* tool) override;

private:
    // Tool objects compared by address (their classes need not be known here).
    bool Is(const void* tool, bool selected) const
    {
        return tool && static_cast<const void*>(selected ? m_selectedTool : m_activeTool) == tool;
    }

    bool m_eraserTipActive = false;
    std::unique_ptr<GESTURE> m_gesture;
    std::unique_ptr<PENCIL> m_pencil;
    std::unique_ptr<BRUSH> m_brush;
    std::unique_ptr<Eraser> m_eraser;
    std::unique_ptr<Eraser> m_eraserTip;
    std::unique_ptr<CLassoTool> m_lasso;
    std::unique_ptr<CPolygonSelectTool> m_polygonLasso;
    std::unique_ptr<CBezierSelectTool> m_bezierSelect;
    std::unique_ptr<CBezierPenTool> m_pen;
    std::unique_ptr<CTextLinkContainersTool> m_text;
    std::unique_ptr<CFreeXformTool> m_freeXform;
    std::unique_ptr<ThreeDTransform> m_threeDTransform;
    std::unique_ptr<ThreeDRotate> m_threeDRotate;
    std::unique_ptr<CFillTransformTool> m_fillTransform;
    std::unique_ptr<CEyeDropperTool> m_eyeDropper;
    std::unique_ptr<CHandTool> m_hand;
    std::unique_ptr<CMagnifyTool> m_magnifier;
};

// Tool numbers of other parts of the program to tool indexes.
int GetToolIndex(int toolNumber);
