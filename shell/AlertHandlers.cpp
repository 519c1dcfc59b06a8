/*
 * Passes most alerts and questions straight on to tarvel::alerts, while the export, font and SDK
 * dialogs go to callbacks that other code sets. Those callbacks sit in function-local statics
 * shared by every handler object and are looked up at each call, so they may be set before or
 * after the handlers are installed. InteractiveHandlers only registers start-up steps when
 * constructed; the masters change when those steps run, and its destructor undoes that.
 */
#include "shell/AlertHandlers.h"

#include "Alerts/Alerts.h"
#include "Utility/CStringZ.h"
#include "Publish/PublishHtml.h"
#include "shell/App.h"

namespace kestopro {

int KsAlertHandler::ShowAlert(const std::u16string& text, const std::u16string& title, unsigned flags)
{
    if (title.empty())
        return tarvel::alerts::ShowCaution(CString(text), flags);
    return tarvel::alerts::ShowCautionWithTitle(CString(text), CString(title), flags);
}

int KsKestoDialogHandler::DoMissingLibraryPathsAlert(const CString& text)
{
    return tarvel::alerts::DoMissingLibraryPathsAlert(text);
}

int KsKestoDialogHandler::DoTarvelWarningDialog(const CString& title, const CString& text, const CString& okText,
                                                const CString& cancelText, unsigned style, bool flag,
                                                bool rememberCancel, bool noDontShowBox, const CString& extraText,
                                                bool extraTicked)
{
    return tarvel::alerts::DoTarvelWarningDialog(title, text, okText, cancelText, style, flag, rememberCancel,
                                                 noDontShowBox, extraText, extraTicked);
}

int KsKestoDialogHandler::DoMessageBoxWithCheckbox(const CString& title, const CString& text, bool& checked)
{
    CStringZ checkText;
    checkText.LoadString("$$$/IDS_DONT_SHOW_AGAIN=Don't show again.");
    // The box writes into locals, so the caller's flag changes only on OK: ticking the box and
    // then cancelling leaves checked as it was. The box also starts unticked, whatever checked
    // holds on entry.
    bool ticked = false, extra = false;
    const int answer = tarvel::alerts::ShowTarvelMessageBoxWithCheckbox(
        title.Str(), text.Str(), std::u16string(), std::u16string(), checkText.Str(), std::u16string(), ticked, extra,
        tarvel::sketch_controller::GetPlatformWindow(), alertstyle::kOkCancel,
        tarvel::alerts::UI_MessageBox::kButtonOK, tarvel::alerts::UI_MessageBox::kIconCaution);
    if (answer == alertstyle::kAnswerOk)
        checked = ticked;
    // Any answer other than OK becomes Cancel, so callers have just two values to handle.
    return answer == alertstyle::kAnswerOk ? alertstyle::kAnswerOk : alertstyle::kAnswerCancel;
}

bool KsKestoDialogHandler::GetDontShowMeAgainState(const char* key)
{
    return tarvel::alerts::GetDontShowMeAgainState(key) != 0;
}

int KsKestoDialogHandler::DoResolveLibraryConflictAlert(bool& keep, bool& replace, bool& toFolder,
                                                        bool componentMode, int usageCount, int choices)
{
    return tarvel::alerts::DoResolveLibraryConflictAlert(keep, replace, toFolder, componentMode, usageCount, choices);
}

int KsKestoDialogHandler::DoOptimizeOrSampleMotionAlert(bool& optimize, bool& sample)
{
    return tarvel::alerts::DoOptimizeOrSampleMotionAlert(optimize, sample);
}

int KsKestoDialogHandler::DoPostAlternatePlayerDisableWarning(int a, signed char b, int c, signed char d,
                                                              const char* featureKey, const char* messageKey,
                                                              signed char e, int mode, CSketchDoc* doc)
{
    return tarvel::alerts::DoPostAlternatePlayerDisableWarning(a, b, c, d, featureKey, messageKey, e, mode, doc);
}

// Both steps capture this, so the object must still exist when the application runs them.
InteractiveHandlers::InteractiveHandlers(App& app)
{
    HookTable& hooks = app.GetInitApplicationHooks();
    hooks.Register("AlertHandler", [this] {
        kestoprocore::alerts::InstallMasterAlertHandler(&m_alerts);
        // A user is there to agree to the programs HTML templates name.
        CPublishHtml::SetProcessorQuestionsAllowed(true);
        // Records that the step really ran: an object whose start-up never got that far leaves the
        // processor setting alone when it is destroyed.
        m_installed = true;
    });
    hooks.Register("DialogHandler", [this] { kestoprocore::ui::InstallMasterKestoDialogHandler(&m_dialogs); });
}

// The masters point at members that end with this object, so they must be cleared here. Each is
// compared first, so that a handler installed later by someone else stays in place.
InteractiveHandlers::~InteractiveHandlers()
{
    if (kestoprocore::ui::GetMasterKestoDialogHandler() == &m_dialogs)
        kestoprocore::ui::InstallMasterKestoDialogHandler(nullptr);
    if (&kestoprocore::alerts::GetMasterAlertHandler() == &m_alerts)
        kestoprocore::alerts::InstallMasterAlertHandler(nullptr);
    if (m_installed)
        CPublishHtml::SetProcessorQuestionsAllowed(false);
}

namespace {
// Built on first use, with all three callbacks empty. It lasts until the process ends, so whatever
// a callback captures must stay valid until that callback is replaced.
KsKestoDialogHandler::ExportOptionsDialogs& TheExportOptionsDialogs()
{
    static KsKestoDialogHandler::ExportOptionsDialogs dialogs;
    return dialogs;
}
} // namespace

void KsKestoDialogHandler::SetExportOptionsDialogs(ExportOptionsDialogs dialogs)
{
    // Replaces the whole set: passing one with only png filled empties gif and jpeg, and those two
    // exports then return true without asking.
    TheExportOptionsDialogs() = std::move(dialogs);
}

static KsKestoDialogHandler::PlyxSDKWarningDialog& ThePlyxSDKWarningDialog()
{
    static KsKestoDialogHandler::PlyxSDKWarningDialog dialog;
    return dialog;
}

void KsKestoDialogHandler::SetPlyxSDKWarningDialog(PlyxSDKWarningDialog dialog)
{
    // An empty function takes the dialog away again, and the base class answers from then on.
    ThePlyxSDKWarningDialog() = std::move(dialog);
}

int KsKestoDialogHandler::DoPlyxSDKWarningIlskDialog(const CString& metadataText, const CString& pathKindLabel,
                                                     const CString& updateLabel, const CString& sdkPaths)
{
    // The test is needed because calling an empty std::function throws.
    if (const PlyxSDKWarningDialog& dialog = ThePlyxSDKWarningDialog())
        return dialog(metadataText, pathKindLabel, updateLabel, sdkPaths);
    return KestoDialogHandler::DoPlyxSDKWarningIlskDialog(metadataText, pathKindLabel, updateLabel, sdkPaths);
}

namespace {
std::function<void(CSketchDoc*)>& TheMissingFontCheck()
{
    static std::function<void(CSketchDoc*)> check;
    return check;
}
} // namespace

void KsKestoDialogHandler::SetMissingFontCheck(std::function<void(CSketchDoc*)> check)
{
    TheMissingFontCheck() = std::move(check);
}

void KsKestoDialogHandler::DoMissingFontCheckAndShow(CSketchDoc* doc)
{
    // The stored function runs in place, not as a copy, so it must not call SetMissingFontCheck on
    // itself while running.
    if (const auto& check = TheMissingFontCheck())
        check(doc);
}

bool KsKestoDialogHandler::DoExportPNGDialog(CSketchDoc* doc, PNGExport* exporter)
{
    const auto& dialog = TheExportOptionsDialogs().png;
    // True means go ahead, so a missing dialog counts as consent; an installed one decides by its
    // own result. JPEG and GIF follow the same pattern.
    return dialog ? dialog(doc, exporter) : true;
}

bool KsKestoDialogHandler::DoExportJPEGDialog(CSketchDoc* doc, JPEGExport* exporter)
{
    const auto& dialog = TheExportOptionsDialogs().jpeg;
    return dialog ? dialog(doc, exporter) : true;
}

bool KsKestoDialogHandler::DoExportGIFDialog(CSketchDoc* doc, GIFExport* exporter)
{
    const auto& dialog = TheExportOptionsDialogs().gif;
    return dialog ? dialog(doc, exporter) : true;
}

} // namespace kestopro
