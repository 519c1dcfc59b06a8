// The master dialog handler: the questions the model and the exporters ask
// the user. The default handler shows nothing and gives the answers a
// headless run needs: a question that would change the document's settings
// is written to standard error and declined, so that a run without a user
// never edits settings unasked.
#pragma once

#include <cstdio>

#include "mivrel/String.h"

class CSketchDoc;
class GIFExport;
class JPEGExport;
class PNGExport;

namespace kestoprocore::ui {

class KestoDialogHandler {
public:
    virtual ~KestoDialogHandler() = default;

    // 1 for "Update library path".
    virtual int DoMissingLibraryPathsAlert(const CString& text)
    {
        std::fprintf(stderr, "%s\n", text.ToUtf8().c_str());
        return 0;
    }
    // 1 when the user asks to update the document's settings.
    virtual int DoPlyxSDKWarningIlskDialog(const CString& metadataText, const CString& pathKindLabel,
                                           const CString& updateLabel, const CString& sdkPaths)
    {
        std::fprintf(stderr, "%s\n", metadataText.ToUtf8().c_str());
        return 0;
    }
    // The check-box bits (2: ticked).
    virtual int DoTarvelWarningDialog(const CString& title, const CString& text, const CString& okText,
                                      const CString& cancelText, unsigned style, bool flag, bool rememberCancel,
                                      bool noDontShowBox, const CString& extraText, bool extraTicked)
    {
        return 0;
    }
    virtual bool GetDontShowMeAgainState(const char* key) { return true; }
    // Whether the questions are shown to a user (the default answers them
    // without one).
    virtual bool ShowsQuestions() const { return false; }
    // The three flags come in with the proposal and leave with the choice
    // (exactly one set); 1 when confirmed. The default replaces.
    virtual int DoResolveLibraryConflictAlert(bool& keep, bool& replace, bool& toFolder, bool componentMode,
                                              int usageCount, int choices)
    {
        keep = false;
        replace = true;
        toFolder = false;
        return 1;
    }
    // 1 OK, 2 cancel; exactly one flag set. The default optimises.
    virtual int DoOptimizeOrSampleMotionAlert(bool& optimize, bool& sample)
    {
        optimize = true;
        sample = false;
        return 1;
    }
    virtual int DoPostAlternatePlayerDisableWarning(int, signed char, int, signed char, const char* featureKey,
                                                    const char* messageKey, signed char, int, CSketchDoc*)
    {
        return 0;
    }
    virtual bool DoExportGIFDialog(CSketchDoc*, GIFExport*) { return false; }
    virtual bool DoExportJPEGDialog(CSketchDoc*, JPEGExport*) { return false; }
    virtual bool DoExportPNGDialog(CSketchDoc*, PNGExport*) { return false; }
    virtual void DoMissingFontCheckAndShow(CSketchDoc*) {}
    // A box titled `title` with the text, OK, Cancel and the check box
    // "Don't show again.": 1 for OK (`checked` then tells the box), 2 for
    // Cancel. The default answers Cancel.
    virtual int DoMessageBoxWithCheckbox(const CString& title, const CString& text, bool& checked) { return 2; }
};

// Installs the master dialog handler (not owned; null restores the default).
KestoDialogHandler* InstallMasterKestoDialogHandler(KestoDialogHandler* handler);
// Never null.
KestoDialogHandler* GetMasterKestoDialogHandler();

}  // namespace kestoprocore::ui
