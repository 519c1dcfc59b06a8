/*
 * Runs one script entry of a test description in the application's script host and then makes its
 * file comparisons. A new document is opened first if the entry asks for it, and the host is
 * pointed at that document or at a scope of none. The helper script runs before the script itself,
 * in the same scope. The return value is checked before any comparison, and guard objects undo the
 * scope and document changes even when a check throws.
 */
#include "UnitTests/JSAPITestRuns.h"

#include "JavaScript/Interp/JSInterp.h"
#include "JsksDoc/JsksDoc.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "selftest/harness/PlayerTargetDiffs.h"
#include "shell/App.h"
#include "AppDocuments/Documents.h"
#include "AppDocuments/KsDocument.h"

#include <optional>
#include <sstream>
#include <string>

namespace KestoUnitTests {

using nubraunittesting::TestContext;
using ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage;

namespace {

constexpr const char* kSource = "authortool/UnitTests/JSAPITest";

} // namespace

void RunScriptAndVerifyDiffs(const TestContext& context, JSAPITestScriptRunner& runner, bool verbose)
{
    kestopro::App* app = kestopro::App::GetApp();
    kestopro::BaseDocument* newDoc = nullptr;
    if (runner.m_createNewDoc && app) {
        app->OpenDocument(nullptr, false);
        newDoc = app->GetActiveDocument();
    }
    // Built before scope and so destroyed after it: the host's former scope is back in place
    // before this guard ends.
    AutoCloseDocument closeNewDoc(newDoc);
    // Has to exist before the scripts run, since its last message is handed to the comparisons.
    PlayerTargetAutoUpdatedListener listener;
    if (verbose)
        context.TraceOut() << u"Running script " << runner.m_scriptFile.FullPath() << u"\n";
    CString returnValue;
    JSInterp* host = JSInterp::GetInstance();
    if (!host)
        ThrowTestFailure("JSInterp::GetInstance() != NULL", kSource, __LINE__, "RunScriptAndVerifyDiffs");
    // Both scripts run in one scope: the new document's, else a fresh scope
    // of no document (the host runs a command in its active document's
    // scope when it has one, so that is the new document or none meanwhile).
    // The host's scope and active document are put back after them.
    struct Scope {
        JSInterp* host;
        JsksDoc* saved;
        CSketchDoc* savedActive;
        JsksDoc* fresh = nullptr;
        ~Scope()
        {
            host->SetCurrentScope(saved);
            host->SetActiveDocument(savedActive);
            if (fresh) {
                fresh->CloseJsksDoc();
                delete fresh;
            }
        }
    } scope{host, host->GetCurrentScope(), host->GetActiveDocument()};
    // Stays null when there is no new document or it is of another kind; the host then gets no
    // active document.
    auto* drawing = dynamic_cast<kestopro::KsDocument*>(newDoc);
    host->SetActiveDocument(drawing ? drawing->GetSketchDoc() : nullptr);
    if (!newDoc) {
        scope.fresh = JsksDoc::GetJsksDoc(nullptr);
        if (scope.fresh) {
            scope.fresh->OpenJsksDoc();
            host->SetCurrentScope(scope.fresh);
        }
    }
    host->RunCommand(CString(runner.m_openDocFnFile.FullPath().c_str()), nullptr, true);
    host->RunCommand(CString(runner.m_scriptFile.FullPath().c_str()), runner.m_checkReturnValue ? &returnValue : nullptr,
                     true);
    // Done before the return value is checked, so a failure there does not leave the text document
    // open. A document of another kind on top is left alone.
    if (runner.m_textDocOnTop && app)
        if (kestopro::BaseDocument* doc = app->GetActiveDocument(); doc && doc->IsASDocument())
            app->CloseSpecificDocument(doc, true);
    if (runner.m_checkReturnValue && !(returnValue == CString(u"true"))) {
        const std::string text = "returnValue == nubracore::utility::AsciiToUTF16(\"true\") : " +
                                 revozodod::utility::UTF16to8(runner.m_scriptFile.FullPath()) + " gave \"" + returnValue.ToUtf8() + "\"";
        ThrowTestFailure(text.c_str(), kSource, __LINE__, "RunScriptAndVerifyDiffs");
    }
    const PlayerTargetAutoUpdatedMessage message = listener.LastOrNone();
    for (auto& diff : runner.m_diffs)
        diff->DoDiff(message);
}

} // namespace KestoUnitTests
