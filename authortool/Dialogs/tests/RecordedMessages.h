// The texts of the message boxes shown while it lives: the cautions of the
// master alert handler (the unit and range checks) and the boxes the dialog
// code runs, each answered OK.
#pragma once

#include <string>
#include <vector>

#include "Alerts/tests/AlertTestSupport.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/String.h"

namespace dialogtest {

class RecordedMessages : public kestoprocore::alerts::AlertHandler {
public:
    RecordedMessages() { m_previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
    ~RecordedMessages() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> all = m_handled;
        for (const alerttest::Seen& seen : m_driver.seen)
            all.push_back(CString(seen.text).ToUtf8());
        return all;
    }

protected:
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        m_handled.push_back(CString(text).ToUtf8());
        return 1;
    }

private:
    alerttest::BoxDriver m_driver{alerttest::Press(tarvel::alerts::UI_MessageBox::kButtonOK)};
    std::vector<std::string> m_handled;
    kestoprocore::alerts::AlertHandler* m_previous = nullptr;
};

} // namespace dialogtest
