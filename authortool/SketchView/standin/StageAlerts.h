// Stand-in for the alerts the stage view shows: a caution with one button,
// the Yes/No question and the drawing-object warning. The view reaches them
// through this interface only; until the application's alert boxes replace
// it, the default goes to the master alert handler, and tests install the
// recording form.
#pragma once

#include <string>
#include <vector>

#include "mivrel/String.h"

namespace stagealerts {

class Alerts
{
public:
    virtual ~Alerts() = default;
    // A caution with an OK button.
    virtual void ShowCaution(const CString& text) = 0;
    // A question answered Yes (true) or No.
    virtual bool AskYesNo(const CString& text) = 0;
    // The warning with OK and Cancel; answers 2 for Cancel, 1 for OK.
    virtual int ShowWarning(const CString& title, const CString& text) = 0;
};

// The installed alerts (the master alert handler's until one is set).
Alerts& GetAlerts();
// Installs `alerts` (null: the default); answers the previous one.
Alerts* SetAlerts(Alerts* alerts);

// Records every alert's kind and text and answers as told.
class RecordingAlerts : public Alerts
{
public:
    RecordingAlerts() : m_previous(SetAlerts(this)) {}
    ~RecordingAlerts() override { SetAlerts(m_previous); }
    RecordingAlerts(const RecordingAlerts&) = delete;
    RecordingAlerts& operator=(const RecordingAlerts&) = delete;
    void ShowCaution(const CString& text) override { calls.push_back("caution " + text.ToUtf8()); }
    bool AskYesNo(const CString& text) override
    {
        calls.push_back("question " + text.ToUtf8());
        return yes;
    }
    int ShowWarning(const CString& title, const CString& text) override
    {
        calls.push_back("warning " + title.ToUtf8() + ": " + text.ToUtf8());
        return warningAnswer;
    }

    std::vector<std::string> calls;
    bool yes = false;
    int warningAnswer = 1;

private:
    Alerts* m_previous;
};

} // namespace stagealerts
