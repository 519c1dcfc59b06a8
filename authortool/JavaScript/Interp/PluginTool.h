// Script-defined tools: a drawing tool whose behaviour is a script file of
// the user's "Tools" folder. The tool is itself the scope its file runs in;
// every activation, mouse, key, cursor, undo and settings event becomes a
// call of a named function of that script. Drags reach the script through
// DragGesturePlugin; the script draws its feedback with the drawing layer
// into the stage view's persistent display.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "DrawingTools/DragGesture.h"
#include "DrawingTools/Tool.h"
#include "DrawingTools/ToolManager.h"
#include "JavaScript/Interp/JSInterp.h"
#include "DrawingTools/ToolPeer.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "orrin/Messaging.h"

// Platform key codes 0 to 127 to the key codes tool scripts read (0 where
// no key is); shared with the player view's key events.
extern const std::array<uint8_t, 128> kMacToWinKeyCode;
// A key code as scripts read it: mapped below 128, unchanged otherwise.
int MapToolKeyCode(int code);

class DragGesturePlugin;

class CPluginTool : public KestoTOOL,
                    public SpiderMonkeyJsksDoc,
                    public orrin::messaging::Listener<const ksadocmodel::messaging::UndoRedoMessage&>
{
public:
    enum EntryPoint : int {
        kConfigureTool = 0,
        kActivate,
        kDeactivate,
        kMouseDown,
        kMouseMove,
        kMouseUp,
        kMouseDoubleClick,
        kSetCursor,
        kKeyDown,
        kKeyUp,
        kNotifySettingsChanged,
        kNotifyDocChanged,
        kUndo,
        kRedo,
        kEntryPointCount
    };
    // The fourteen function names, in entry point order.
    static const char16_t* const kEntryPointNames[kEntryPointCount];

    CPluginTool();
    ~CPluginTool() override;

    // Opens the scope and runs the script file in it.
    bool OpenJsksDocument(const CString& path);
    // The fourteen standard function names and the script's path.
    void SetStandardEntryPoints(const CString& path);

    void SetPIID(int id) { m_inspector.SetPIID(id); }
    int GetPIID() const { return m_inspector.GetPIID(); }
    void EnableControl(const CString& name, bool enable) { m_inspector.EnableControl(name, enable); }
    void ShowControl(const CString& name, bool show) { m_inspector.ShowControl(name, show); }
    bool ControlIsEnabled(const CString& name) const { return m_inspector.ControlIsEnabled(name); }
    ScriptToolInspector* GetScriptInspector() override { return &m_inspector; }
    bool IsRunningScript() const override { return callDepth > 0; }

    void SetSnapPoint(const SPOINT& point, bool isClose);
    bool GetSnapPoint(SPOINT* point, bool* isClose) const;

    void NotifySettingsChanged();
    void NotifyDocChanged(const CString& text);

    bool CallMouseDownJS(CSketchView* view, SPOINT point);
    bool CallMouseMoveJS(CSketchView* view, SPOINT point);
    bool CallMouseUpJS(CSketchView* view);
    void CallSetCursorJS(CSketchView* view);
    void CleanUpDrawState(CSketchView* view);
    static void TraceOutput(const char* messageKey, const CString& name);

    // ----- The tool protocol.
    void Activate(signed char activate, signed char a, signed char b, int toolIndex) override;
    void Tap(CSketchView* view, SPOINT point, signed char, signed char, signed char) override;
    void DoubleTap(CSketchView* view, SPOINT point, signed char, signed char, signed char) override;
    void DragStarted(CSketchView* view, SPOINT start, SPOINT second, signed char shift, signed char control,
                     signed char alt) override;
    void DragUpdate(CSketchView* view, SPOINT current, SPOINT previous, SPOINT start, signed char option,
                    signed char shift, signed char command) override;
    void DragFinished(CSketchView* view, SPOINT last, SPOINT start, signed char option, signed char shift,
                      signed char command) override;
    void DragAborted(CSketchView* view, SPOINT last, SPOINT start, signed char option, signed char shift,
                     signed char command) override;
    bool DragSetCursor(CSketchView* view, SPOINT point, signed char option, signed char shift,
                       signed char command) override;
    bool DragInProgress(CSketchView*) override { return m_currentGesture != nullptr; }
    bool DragInProgressSuppressesPI(CSketchView*) override { return true; }
    bool DragKeyDown(CSketchView* view, unsigned short ch, short code, SPOINT, SPOINT, signed char option,
                     signed char shift, signed char command) override;
    bool DragKeyUp(CSketchView* view, unsigned short ch, short code, SPOINT, SPOINT, signed char option,
                   signed char shift, signed char command) override;
    bool KeyDown(CSketchView* view, unsigned short ch, short code, signed char, signed char, signed char) override;
    bool KeyUp(CSketchView* view, unsigned short ch, short code, signed char, signed char, signed char) override;
    bool SetCursor(CSketchView* view, SPOINT* point) override;
    bool undo() override;
    bool redo() override;
    bool IsNoneValidFillColor() override { return true; }
    bool IsNoneValidStrokeColor() override { return true; }
    void Draw(CDraw* draw) override;
    using TOOL::Draw;

    void ListenToMessage(const ksadocmodel::messaging::UndoRedoMessage& message) override;

    // ----- State (the loader and the script objects read and set it).
    std::array<CString, kEntryPointCount> entryPointNames;
    std::array<bool, kEntryPointCount> entryPointFailed{};
    CString scriptPath;
    bool activeState = false;
    bool showTransformHandles = false;
    int callDepth = 0;
    bool keyIsDown = true;
    int lastKeyCode = 0;
    bool snapPointSet = false;
    bool snapIsClose = false;
    SPOINT snapPoint{0, 0};

    DragGesture* GetCurrentGesture() const { return m_currentGesture.get(); }

private:
    friend class DragGesturePlugin;
    // Calls an entry point; its outcome (0 success). The text form gives
    // the function's value as text in `result`.
    int CallText(EntryPoint entry, CSketchView* view, CString* result = nullptr);
    int CallValue(EntryPoint entry, CSketchView* view, JS::HandleValue argument);
    bool CallWithPoint(EntryPoint entry, CSketchView* view, SPOINT point);
    void Failed(EntryPoint entry, CSketchView* view, int outcome, bool clearFeedback = true, bool trace = true);
    bool HasDrawableDestination(CSketchView* view);
    bool KeyResult(int outcome, const CString& text) const;

    ScriptToolInspector m_inspector;
    std::unique_ptr<DragGesture> m_currentGesture;
    bool m_listening = false;
};

class DragGesturePlugin : public DragGesture
{
public:
    DragGesturePlugin(CPluginTool* tool, CSketchView* view, SPOINT point);
    ~DragGesturePlugin() override;
    void DragUpdate(SPOINT current, SPOINT previous, SPOINT start, signed char option, signed char shift,
                    signed char command) override;
    void DragFinished(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;
    void DragAborted(SPOINT last, SPOINT start, signed char option, signed char shift, signed char command) override;
    void Draw(CDraw* draw) override;
    using DragGesture::Draw;
    bool DragSetCursor(SPOINT point, signed char option, signed char shift, signed char command) override;

private:
    void EndBusyState();
    CPluginTool* Plugin() const { return static_cast<CPluginTool*>(m_tool); }
    bool m_busy = false;
};
