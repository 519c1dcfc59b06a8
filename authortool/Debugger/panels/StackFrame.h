// One frame of the call stack of a suspended movie as the debugger service
// sends it ("fm" elements: label, external flag, path, handler key, module,
// line), and the reading of the service's call stack text.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mivrel/String.h"

class CFrameDebugData;

namespace kestoauth {

class StackFrame {
public:
    virtual ~StackFrame() = default;

    // "l" label, "f" external (a number other than 0), "p" path, "h"
    // handler, "m" module, "n" line; other names are ignored.
    void SetAttribute(const std::u16string& name, const std::u16string& value);
    void SetLabel(const std::u16string& text) { m_label = text; }
    void SetPath(const std::u16string& text) { m_path = text; }
    void SetHandler(const std::u16string& text) { m_handler = text; }
    void SetModule(const std::u16string& text) { m_module = text; }

    // A frame script's label names where the script sits now: when the
    // label holds the module text and the frame's debug data (`lookup`)
    // says the script moved to another frame, the first module text in it
    // becomes that frame's name ("frame5"). The module itself stays, for
    // navigation. A script below another layer's in its frame function
    // shows its own line: the label's closing ":<line>]" less the line the
    // script starts at. Nothing for a script file's frame.
    void SetAdjustedDisplayLabel(const std::function<const CFrameDebugData*(const StackFrame&)>& lookup);

    const std::u16string& GetLabel() const { return m_label; }
    const std::u16string& GetModule() const { return m_module; }
    const std::u16string& GetPath() const { return m_path; }
    CString GetLabelAsCStr() const { return CString(m_label); }
    CString GetPathAsCStr() const { return CString(m_path); }
    CString GetHandlerAsCStr() const { return CString(m_handler); }
    CString GetModuleAsCStr() const { return CString(m_module); }

    int line = 0;
    bool external = false;

private:
    std::u16string m_label;
    std::u16string m_path;
    std::u16string m_handler;
    std::u16string m_module;
};

// The first "&lt;", "&gt;", "&amp;", "&apos;" and "&quot;" (in that order)
// each replaced by its character; later ones stay.
std::u16string ConvertXMLEntities(std::u16string text);

// The frames of a call stack text, top first: one per "fm" element; none
// when the text does not begin with "<". A damaged text keeps the frames
// before the damage. Frame scripts' labels are adjusted through the debug
// session manager's frame debug data.
std::vector<std::unique_ptr<StackFrame>> ReadStackFrames(const std::u16string& xml);

} // namespace kestoauth
