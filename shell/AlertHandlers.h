// The application's master alert and dialog handlers for interactive runs:
// every alert of the model becomes a message box (Alerts/Alerts.h), and
// the dialog handler's questions go to the alerts of the same names.
// InteractiveHandlers hangs their installation on the start-up steps
// "AlertHandler" and "DialogHandler" and removes them when it goes.
// Headless runs (kestopro --publish, --quit-after-load) keep their own.
#pragma once

#include <functional>

#include "Utility/DialogHandler.h"
#include "Utility/MasterHandlers.h"

namespace kestopro {

class App;

class KsAlertHandler : public kestoprocore::alerts::AlertHandler {
protected:
    // An empty title shows a caution, any other one a caution with a title
    // (which is not shown either).
    int ShowAlert(const std::u16string& text, const std::u16string& title, unsigned flags) override;
};

class KsKestoDialogHandler : public kestoprocore::ui::KestoDialogHandler {
public:
    bool ShowsQuestions() const override { return true; }
    int DoMissingLibraryPathsAlert(const CString& text) override;
    int DoTarvelWarningDialog(const CString& title, const CString& text, const CString& okText,
                              const CString& cancelText, unsigned style, bool flag, bool rememberCancel,
                              bool noDontShowBox, const CString& extraText, bool extraTicked) override;
    bool GetDontShowMeAgainState(const char* key) override;
    int DoResolveLibraryConflictAlert(bool& keep, bool& replace, bool& toFolder, bool componentMode, int usageCount,
                                      int choices) override;
    int DoOptimizeOrSampleMotionAlert(bool& optimize, bool& sample) override;
    int DoPostAlternatePlayerDisableWarning(int, signed char, int, signed char, const char* featureKey,
                                            const char* messageKey, signed char, int, CSketchDoc*) override;
    // The image export options: their dialogs, which the window installs
    // (they stand above the shell); without them an export goes on with
    // the stored settings.
    bool DoExportPNGDialog(CSketchDoc* doc, PNGExport* exporter) override;
    bool DoExportJPEGDialog(CSketchDoc* doc, JPEGExport* exporter) override;
    bool DoExportGIFDialog(CSketchDoc* doc, GIFExport* exporter) override;
    struct ExportOptionsDialogs {
        std::function<bool(CSketchDoc*, GIFExport*)> gif;
        std::function<bool(CSketchDoc*, JPEGExport*)> jpeg;
        std::function<bool(CSketchDoc*, PNGExport*)> png;
    };
    static void SetExportOptionsDialogs(ExportOptionsDialogs dialogs);
    // The missing-font check of a document being shown: the Font Mapping
    // dialog, which the window installs; without it nothing is checked.
    void DoMissingFontCheckAndShow(CSketchDoc* doc) override;
    static void SetMissingFontCheck(std::function<void(CSketchDoc*)> check);
    int DoMessageBoxWithCheckbox(const CString& title, const CString& text, bool& checked) override;
    // The component SDK warning: its dialog, which the window installs;
    // without it the question is declined as by the default handler.
    int DoPlyxSDKWarningIlskDialog(const CString& metadataText, const CString& pathKindLabel,
                                   const CString& updateLabel, const CString& sdkPaths) override;
    using PlyxSDKWarningDialog = std::function<int(const CString& metadataText, const CString& pathKindLabel,
                                                   const CString& updateLabel, const CString& sdkPaths)>;
    static void SetPlyxSDKWarningDialog(PlyxSDKWarningDialog dialog);
};

class InteractiveHandlers {
public:
    // Registers the installation on the application's start-up steps; the
    // alerts find the active stage view through the application.
    explicit InteractiveHandlers(App& app);
    ~InteractiveHandlers();
    InteractiveHandlers(const InteractiveHandlers&) = delete;
    InteractiveHandlers& operator=(const InteractiveHandlers&) = delete;

private:
    KsAlertHandler m_alerts;
    KsKestoDialogHandler m_dialogs;
    bool m_installed = false;
};

} // namespace kestopro
