// Test support of the message boxes: a driver that answers each box it
// runs with a scripted action, and a recorder of the Output panel.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Alerts/Alerts.h"
#include "Utility/TraceHost.h"

namespace alerttest {

using tarvel::alerts::UI_MessageBox;

// What a box showed when it ran.
struct Seen {
    std::u16string title;
    std::u16string text;
    std::u16string buttons;  // captions left to right, the default marked "*"
    int icon = 0;
    std::vector<std::u16string> radios;
    std::u16string checkBoxes;  // "extra:1 optional:0"
    std::u16string focus;       // the text of the control with the focus
    bool busyCursorSuppressed = false;
};

// While it lives every box runs through `act` (which presses a button,
// ticks a box or does nothing: then the box closes without a button).
class BoxDriver {
public:
    using Act = std::function<void(UI_MessageBox&)>;
    explicit BoxDriver(Act act = {});
    ~BoxDriver();
    BoxDriver(const BoxDriver&) = delete;
    BoxDriver& operator=(const BoxDriver&) = delete;
    void SetAct(Act act) { m_act = std::move(act); }
    std::vector<Seen> seen;

private:
    Act m_act;
};

// Presses the button of a kind.
BoxDriver::Act Press(unsigned button);
// Sets a radio button (0-based among the box's radio buttons), then presses.
BoxDriver::Act ChooseRadioAndPress(int radio, unsigned button);
// Ticks the box's optional and extra check boxes as given, then presses.
BoxDriver::Act TickAndPress(bool optional, bool extra, unsigned button);

class OutputRecorder : public kestoprocore::trace::TraceHandler {
public:
    OutputRecorder() { m_previous = kestoprocore::trace::InstallMasterTraceHandler(this); }
    ~OutputRecorder() override { kestoprocore::trace::InstallMasterTraceHandler(m_previous); }
    void HandleAppendString(const std::u16string& text) override { lines.push_back(text); }
    std::vector<std::u16string> lines;

private:
    kestoprocore::trace::TraceHandler* m_previous = nullptr;
};

} // namespace alerttest
