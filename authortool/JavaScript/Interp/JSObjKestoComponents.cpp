// The application object's component files and script interface wrappers:
// the compiled component files a document caches written into a folder,
// and one ActionScript wrapper source a script class from a template.
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocViewWrapper.h"
#include "JavaScript/Interp/JSObjKestoNatives.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSDOMReflection.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Components/SwcCache.h"
#include "Utility/URI.h"

namespace JSObjKesto {

bool writeSwcFiles(ScriptCall& call)
{
    CString docText, folderText;
    bool ignored = false;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%S%S%*B", docText, folderText, JSUtility::opt(ignored)))
        return false;
    if (docText.IsEmpty() || folderText.IsEmpty()) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, docText.IsEmpty() ? 1 : 2);
        return false;
    }
    const CURI docURI(docText), folderURI(folderText);
    if (!docURI.IsValidURI())
        return ReportInvalidURIText(call.cx, docText);
    if (!folderURI.IsValidURI())
        return ReportInvalidURIText(call.cx, folderText);
    // A fresh copy from disk, closed unsaved on every way out.
    CSketchDocViewWrapper wrapper(docURI.ToLocalPath(), 1, true);
    CSketchDoc* doc = wrapper.GetDocument();
    if (!doc) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
        return false;
    }
    if (folderURI.IsRelative() || folderURI.GetScheme() != CString(u"file")) {
        wrapper.closeTempDoc();
        JSUtility::ReportInvalidArgument(call.cx, call.name, 2);
        return false;
    }
    CSwcCache::WriteOutSwcFiles(doc, folderURI.ToLocalPath());
    wrapper.closeTempDoc();
    return true;
}

bool generateKSNOLVWrapper(ScriptCall& call)
{
    CString folder, templatePath;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%S%S", folder, templatePath))
        return false;
    // A file that could not be written fails the call with its path.
    const std::string failed = CJSDOMReflection::getInstance().generateWrapper(folder.ToUtf8(), templatePath.ToUtf8());
    if (failed.empty())
        return true;
    JSUtility::ReportText(call.cx,
                          JSUtility::FormatText("$$$/IDS_JS_CANT_WRITE_FILE=Cannot write file @0.", CString::FromUtf8(failed)));
    return false;
}

}  // namespace JSObjKesto
