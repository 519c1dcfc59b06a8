/*
 * Holds the one process-wide alerts pointer and falls back to message boxes while it is null. The
 * pointer is borrowed: whoever installs an object must uninstall it before destroying it, as
 * GetAlerts hands out a reference to it.
 */
#include "SketchView/standin/StageAlerts.h"

#include "Utility/MasterHandlers.h"

namespace stagealerts {

namespace {

constexpr unsigned kOkCancel = 1;
constexpr unsigned kYesNo = 4;
constexpr unsigned kWarning = 48;
constexpr int kYes = 6;

class MasterAlerts : public Alerts
{
public:
    void ShowCaution(const CString& text) override { SketchUtilities::DisplayMessageBox(text, kWarning, false); }
    bool AskYesNo(const CString& text) override
    {
        // Every result other than kYes counts as No.
        return SketchUtilities::DisplayMessageBox(text, kYesNo, false) == kYes;
    }
    int ShowWarning(const CString& title, const CString& text) override
    {
        return SketchUtilities::DisplayMessageBoxWithTitle(text, title, kOkCancel | kWarning, false);
    }
};

Alerts* gAlerts = nullptr;

} // namespace

Alerts& GetAlerts()
{
    static MasterAlerts master;
    return gAlerts ? *gAlerts : master;
}

Alerts* SetAlerts(Alerts* alerts)
{
    // Null here means the default was in force, so passing the answer back restores it.
    Alerts* previous = gAlerts;
    gAlerts = alerts;
    return previous;
}

} // namespace stagealerts
