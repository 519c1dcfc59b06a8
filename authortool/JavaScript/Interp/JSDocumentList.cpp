// The documents scripts name by the word "document", and the documents left
// to be closed when a run ends.
#include "AppFramework/SketchDoc.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjDocument_p.h"

std::list<CSketchDoc*> dl_docsToRelease;

CSketchDoc* dl_ArgumentToDocument(JSContext* cx, JS::HandleValue value, bool& exact)
{
    exact = false;
    // The engine's conversion to text; one that fails names nothing.
    bool ok = false;
    const CString name = jsinterp::ValueToText(cx, value, &ok);
    if (!ok)
        return nullptr;
    exact = name == CString(u"document");
    if (name.CompareNoCase(CString(u"document")) != 0)
        return nullptr;
    JSInterp* host = JSInterp::GetInstance();
    return host ? host->GetActiveDocument() : nullptr;
}

void dl_ReleaseAllDocuments()
{
    // A run ends: its script transactions left open close first.
    JSObjDocument::CloseScriptTransactions();
    while (!dl_docsToRelease.empty()) {
        CSketchDoc* doc = dl_docsToRelease.front();
        dl_docsToRelease.pop_front();
        doc->OnCloseDocument(true);
    }
}
