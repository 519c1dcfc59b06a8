// The master handlers through which the document model and the exporters
// reach the user interface. Each has a do-nothing default; the application
// installs the real ones at start-up, and tests install recording doubles.
// Installed handlers are not owned (the progress factory is).
#pragma once

#include <memory>
#include <string>
#include <vector>

class CPicFrame;
class CPicShape;
class CSketchView;
class JsksDoc;

// Message-box style and answer values.
namespace alertstyle {
constexpr unsigned kOk = 0;
constexpr unsigned kOkCancel = 1;
constexpr unsigned kYesNoCancel = 3;
constexpr unsigned kYesNo = 4;
constexpr unsigned kIconStop = 0x10;
constexpr unsigned kIconQuestion = 0x20;
constexpr unsigned kIconWarning = 0x30;
// A note, with no alert icon (the About box).
constexpr unsigned kIconNote = 0x40;
// Information, nothing to beware of (a search that found what it looked for).
constexpr unsigned kIconInformation = 0x50;
constexpr unsigned kButtonMask = 0x0F;
constexpr unsigned kIconMask = 0xF0;

constexpr int kNotShown = 0;
constexpr int kAnswerOk = 1;
constexpr int kAnswerCancel = 2;
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;
}  // namespace alertstyle

namespace kestoprocore::alerts {

// While scripts have switched alerts off, a call that is not forced writes
// its text as an Output line and answers 0 instead of showing a box.
void SetAlertsToOutput(bool toOutput);
bool AlertsGoToOutput();

class AlertHandler {
public:
    virtual ~AlertHandler() = default;
    int DisplayAlert(const std::u16string& text, unsigned flags, bool force);
    int DisplayAlertWithTitle(const std::u16string& text, const std::u16string& title, unsigned flags, bool force);

protected:
    // Shows the box and answers the button pressed; the default shows nothing
    // and answers 0.
    virtual int ShowAlert(const std::u16string& text, const std::u16string& title, unsigned flags);
};

AlertHandler* InstallMasterAlertHandler(AlertHandler* handler);
AlertHandler& GetMasterAlertHandler();

}  // namespace kestoprocore::alerts

namespace SketchUtilities {
// Show a text, or the localised text of a key, through the master alert handler.
int DisplayMessageBox(const char* key, unsigned flags, bool force);
int DisplayMessageBox(const char16_t* text, unsigned flags, bool force);
int DisplayMessageBoxWithTitle(const char* key, const char* titleKey, unsigned flags, bool force);
int DisplayMessageBoxWithTitle(const char16_t* text, const char16_t* title, unsigned flags, bool force);

// Whether the file a Save dialog chose may be written. A dialog asks about
// replacing the name it was given, before it adds the chosen type's
// extension; when it added one (`extensionAdded`) and a file of the full
// name exists, this asks "'@0' already exists. Do you want to replace it?"
// (Yes and No, the warning icon) under `title`: only Yes lets it be
// written. Without an added extension, or with nothing there, it asks
// nothing and answers true.
bool MayReplaceChosenFile(const std::u16string& path, bool extensionAdded, const std::u16string& title);
}  // namespace SketchUtilities

namespace kestoprocore::ui {

// Option bits of a progress indicator.
constexpr unsigned kProgressCancelButton = 0x01;
constexpr unsigned kProgressTimeEstimate = 0x08;
constexpr unsigned kProgressShowNow = 0x10;
constexpr unsigned kProgressRelative = 0x40;  // relative scopes over 0..250

class ProgressIndicator {
public:
    explicit ProgressIndicator(const std::u16string& title = std::u16string(), unsigned options = 0);
    virtual ~ProgressIndicator();

    // The innermost live indicator handed out by GetProgressIndicator.
    static std::shared_ptr<ProgressIndicator> GetCurrentInstance();

    virtual bool CheckCancelButton();
    virtual void ShowWindowNow();
    virtual void SetRange(int low, int high);
    virtual void GetRange(int& low, int& high) const;
    virtual void SetPos(int position);  // stores it, then SetPosImpl
    virtual int GetPos() const;
    virtual void SetTitle(const std::u16string& title);
    virtual void SetStep(int step);
    virtual void StepIt();  // SetPos(position + step)
    // A fraction 0..1 of the innermost relative scope: the position becomes
    // trunc((scale * fraction + offset) * 250) clamped to 0..250, applied only
    // when it moves forward. Without a scope nothing happens.
    virtual void SetRelativePos(double fraction);
    virtual void _PushRelativeScope(double start, double length);
    virtual void _PopRelativeScope();
    virtual void SetPosImpl(int position);

    const std::u16string& GetTitle() const { return m_title; }
    unsigned GetOptions() const { return m_options; }

protected:
    std::u16string m_title;
    unsigned m_options;
    int m_rangeLow = 0;
    int m_rangeHigh = 100;
    int m_pos = 0;
    int m_step = 10;

private:
    struct Scope {
        double scale;
        double offset;
    };
    std::vector<Scope> m_scopes;
};

class ProgressIndicatorFactory {
public:
    virtual ~ProgressIndicatorFactory() = default;
    virtual std::shared_ptr<ProgressIndicator> CreateProgressIndicator(const std::u16string& title, unsigned options) = 0;
};

// Takes ownership; null removes the factory.
void SetProgressIndicatorFactory(std::unique_ptr<ProgressIndicatorFactory> factory);
// Lets go of the factory without deleting it: a copy of the process
// (utility::DetachedWork) shows no progress, and the factory's objects
// belong to the program's window.
void ForgetProgressIndicatorFactory();

// At top level a new indicator from the factory (a trivial one, whose cancel
// check answers false, without a factory); while another lives, a relative
// scope of that one, whose positions map onto the outer one's current scope
// and whose cancel check asks the outer one. The result is current while it
// lives.
std::shared_ptr<ProgressIndicator> GetProgressIndicator(const char* titleKey, unsigned options);
std::shared_ptr<ProgressIndicator> GetProgressIndicator(const std::u16string& title, unsigned options);

// Narrows an indicator to start..start+length of its current range while it lives.
class StRelativeProgressScope {
public:
    StRelativeProgressScope(std::shared_ptr<ProgressIndicator> indicator, double start, double length);
    virtual ~StRelativeProgressScope();
    StRelativeProgressScope(const StRelativeProgressScope&) = delete;
    StRelativeProgressScope& operator=(const StRelativeProgressScope&) = delete;

private:
    std::shared_ptr<ProgressIndicator> m_indicator;
};

}  // namespace kestoprocore::ui

namespace kestoprocore::toolmanager {

class ToolManagerHandler {
public:
    virtual ~ToolManagerHandler() = default;
    virtual bool TheBezierSelectToolIsActive() { return false; }
    virtual bool TheBezierSelectToolIsInsideDrag() { return false; }
    virtual bool TheGestureIsActive() { return false; }
    virtual bool TheGestureIsInsideDrag() { return false; }
    virtual bool TheBezierPenToolIsActive() { return false; }
    virtual CPicFrame* TheGestureGetInsidePicFrame() { return nullptr; }
    virtual CPicShape* TheGestureGetInsideSubstitutedShape() { return nullptr; }
};

ToolManagerHandler* InstallMasterToolManagerHandler(ToolManagerHandler* handler);
ToolManagerHandler* GetMasterToolManagerHandler();  // never null

}  // namespace kestoprocore::toolmanager

namespace kestoprocore::hvexecute {

class HVExecuteHandler {
public:
    virtual ~HVExecuteHandler() = default;
    // Runs the script in the scope; the default runs nothing and answers "".
    virtual std::u16string HandleHVExecute(const std::u16string& script, JsksDoc* scope) { return {}; }
};

void InstallMasterHVExecuteHandler(HVExecuteHandler* handler);
HVExecuteHandler* GetMasterHVExecuteHandler();  // never null

}  // namespace kestoprocore::hvexecute

namespace kestoprocore::scriptcommands {

// How the stage view's commands, the code editor and the tools run a script
// as a command of the active document, and how the tools call their
// scripts: the script host installs its own at start-up; the default runs
// nothing.
class ScriptCommandHandler {
public:
    virtual ~ScriptCommandHandler() = default;
    // True while a host can run scripts.
    virtual bool CanRunScripts() { return false; }
    // Runs the script file `file` (a full path); with `asStep` its document
    // edits are one undoable step. `result` (may be null) receives its value
    // as text. True when it ran without an error.
    virtual bool RunCommandFile(const std::u16string& file, std::u16string* result, bool asStep) { return false; }
    // Runs script text named `fileName` in its messages, as above.
    virtual bool RunCommandText(const std::u16string& script, const std::u16string& fileName, std::u16string* result,
                                bool asStep)
    {
        return false;
    }
    // Calls the function `name` of a script scope without arguments (the
    // entry points of a script-defined tool); true when the scope has such
    // a function and it ran without an error. Shows nothing.
    virtual bool CallScopeFunction(JsksDoc* scope, const std::u16string& name) { return false; }
};

// Installs the handler (not owned; null: the default); answers the previous
// one (null for the default).
ScriptCommandHandler* InstallMasterScriptCommandHandler(ScriptCommandHandler* handler);
ScriptCommandHandler& GetMasterScriptCommandHandler();

}  // namespace kestoprocore::scriptcommands

namespace kestoprocore::scriptevents {

// How a stage view tells the script host of its own moves between frames
// and scenes (playback, stepping, a new scene): the host fires the named
// script event ("layerChanged", "frameChanged") to the listeners scripts
// registered. The host installs its own at start-up; the default fires
// nothing.
class ScriptEventHandler {
public:
    virtual ~ScriptEventHandler() = default;
    virtual void FireViewEvent(CSketchView* view, const char16_t* event) {}
};

// Installs the handler (not owned; null: the default); answers the previous
// one (null for the default).
ScriptEventHandler* InstallMasterScriptEventHandler(ScriptEventHandler* handler);
ScriptEventHandler& GetMasterScriptEventHandler();

}  // namespace kestoprocore::scriptevents
