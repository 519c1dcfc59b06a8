/*
 * Builds the script engine around a test case and takes it down again. Each derived fixture's
 * SetUp runs its base's first and its TearDown runs the base's last, so the host is there before a
 * document, view or realm is added and outlives them. The recorders put themselves in as the
 * program's alert and trace handlers for as long as they live. Scripts go through
 * JSInterp::ExecuteScript in a scope of the host, and time moves on when a script calls advance.
 */
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"

#include "JavaScript/Utility/JSUtilities.h"

#include "ObjectStore/ObjectStoreInit.h"

#include <fstream>
#include <string>

#include <unistd.h>

#include <jsapi.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Conversions.h>
#include <js/PropertyAndElement.h>
#include <js/SourceText.h>

#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSObjLibItem.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"

namespace jstest {

uint32_t HostTest::s_now = 0;

RecordingAlerts::RecordingAlerts()
{
    // Installing hands back the handler that was there, and the destructor reinstalls it, so
    // nested recorders must be destroyed in the reverse order of their making.
    m_previous = kestoprocore::alerts::InstallMasterAlertHandler(this);
}

RecordingAlerts::~RecordingAlerts()
{
    kestoprocore::alerts::InstallMasterAlertHandler(m_previous);
}

int RecordingAlerts::ShowAlert(const std::u16string& text, const std::u16string&, unsigned flags)
{
    boxes.push_back({text, flags});
    // Queued answers are used up from the front: with answers {6, 7} and answer 0, four boxes get
    // 6, 7, 0 and 0.
    if (!answers.empty()) {
        const int next = answers.front();
        answers.erase(answers.begin());
        return next;
    }
    return answer;
}

RecordingOutput::RecordingOutput()
{
    m_previous = kestoprocore::trace::InstallMasterTraceHandler(this);
}

RecordingOutput::~RecordingOutput()
{
    kestoprocore::trace::InstallMasterTraceHandler(m_previous);
}

void HostTest::SetUp()
{
    s_now = 1000;
    // These settings belong to the class and outlive the instance, so TearDown has to set them
    // again after destroying it.
    JSInterp::SetTickSource([] { return s_now; });
    JSInterp::SetWatchdogPeriod(2);
    JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
    JSInterp::CreateInstance();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Named after the case and its process: two runs of the case at once
    // take folders of their own.
    m_folder = std::filesystem::temp_directory_path() / ("kesto_jsinterp_" + std::string(info->test_suite_name()) +
                                                         "_" + info->name() + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);
}

void HostTest::TearDown()
{
    JSInterp::DestroyInstance();
    JsksDoc::SetJsksDocFactory(nullptr);
    JSInterp::SetTickSource({});
    JSInterp::SetWatchdogPeriod(250);
    JSInterp::ClearLastRunFailed();
    // With an error code the removal does not throw, so a folder that cannot be deleted does not
    // fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

CString HostTest::Eval(const std::u16string& script, int* outcome)
{
    CString result;
    const int code = JSInterp::ExecuteScript(Host().GetFirstScope(), script, CString(u"test.jsks"), 1, CString(), &result);
    if (outcome)
        *outcome = code;
    return result;
}

CString HostTest::WriteFile(const std::string& name, const std::string& bytes)
{
    const std::filesystem::path path = m_folder / name;
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the path is handed back.
    std::ofstream(path, std::ios::binary) << bytes;
    return CString(path.u16string());
}

namespace {
bool Advance(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    double ms = 0;
    // A failed conversion leaves its exception pending, and returning false passes it on to the
    // script. Without an argument the clock moves by 0; a fraction is cut off, so 2.7 adds 2.
    if (args.length() > 0 && !JS::ToNumber(cx, args[0], &ms))
        return false;
    HostTestClock() += static_cast<uint32_t>(ms);
    args.rval().setUndefined();
    return true;
}
}  // namespace

uint32_t& HostTestClock()
{
    return HostTest::s_now;
}

void HostTest::DefineAdvance(JsksDoc* scope)
{
    JSContext* cx = JSInterp::GetJSContext();
    JS::RootedObject window(cx, scope->GetJavaScriptRoot());
    // The function is created in the current realm, so the window's own realm is entered first.
    JSAutoRealm realm(cx, window);
    ASSERT_TRUE(JS_DefineFunction(cx, window, "advance", Advance, 1, 0));
}

void DocumentHostTest::SetUp()
{
    HostTest::SetUp();
    ObjectStoreClassInit();
    doc = std::make_unique<CSketchDoc>(0);
    ASSERT_TRUE(doc->OnNewDocument());
    doc->FreeTransactions(0);
}

void DocumentHostTest::TearDown()
{
    Host().ReleaseDocumentScope(doc.get());
    doc.reset();
    HostTest::TearDown();
}

void StageDocumentTest::SetUp()
{
    DocumentHostTest::SetUp();
    view.SetPage(doc->GetFirstPage());
    fakeViews.emplace([this] { return &view; },
                      [this](CSketchDoc* d) -> CSketchView* { return d == doc.get() ? &view : nullptr; });
}

void StageDocumentTest::TearDown()
{
    // The fake views hold lambdas that refer to the view and the document, so they go before
    // either.
    fakeViews.reset();
    view.SetPage(nullptr);
    DocumentHostTest::TearDown();
}

CString StageDocumentTest::RunScript(const std::u16string& script, const char16_t* file, int* outcome)
{
    CString result;
    const int code =
        JSInterp::ExecuteScript(Host().GetDocumentScope(doc.get()), script, CString(file), 1, CString(), &result);
    if (outcome)
        *outcome = code;
    return result;
}

std::string RunWithOrWithoutIndexScope(CSketchDoc& doc, bool scoped, bool oneStep, const std::function<CString()>& run,
                                       const std::function<std::string()>& state)
{
    doc.FreeTransactions(0);
    std::optional<JSObjLibItem::ClassNameIndexScope> scope;
    if (scoped)
        scope.emplace(&doc);
    std::optional<TransactionBlock> block;
    if (oneStep) {
        block.emplace(doc.GetUndoContext());
        block->BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(edittype::kModifyDocument));
    }
    std::string result = run().ToUtf8();
    // The undo step closes while the index scope is still open; the scope then ends before
    // state(), Undo and Redo run.
    if (block)
        block->EndTransaction();
    scope.reset();
    result += " => " + state() + " steps: ";
    for (CUndoTransaction* t = doc.GetCurrentUndo(); t; t = t->m_older)
        result += std::to_string(t->m_descriptor.GetEditType()) + " " + t->m_descriptor.GetUndoString().ToUtf8() + " (" +
                  t->m_descriptor.GetNonLocUndoString().ToUtf8() + "); ";
    if (oneStep) {
        doc.Undo();
        result += " undone: " + state();
        doc.Redo();
        result += " redone: " + state();
    }
    return result;
}

// Puts a backslash before a quote or backslash, so a'b becomes 'a\'b'. Line breaks are copied as
// they are, so the script has to be a single line.
std::u16string Quoted(const std::u16string& script)
{
    std::u16string quoted = u"'";
    for (char16_t c : script) {
        if (c == u'\'' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return quoted + u"'";
}

void RealmTest::SetUp()
{
    HostTest::SetUp();
    cx = JSInterp::GetJSContext();
    window.emplace(cx, Host().GetFirstScope()->GetJavaScriptRoot());
    realm.emplace(cx, *window);
}

void RealmTest::TearDown()
{
    // Realm and root unwind in the reverse order of SetUp, and both must be gone before the host
    // is destroyed.
    realm.reset();
    window.reset();
    HostTest::TearDown();
}

bool RealmTest::Evaluate(const std::u16string& expression, JS::MutableHandleValue value)
{
    // The parentheses make a text such as {a:1} an object literal instead of a block.
    const std::u16string text = u"(" + expression + u")";
    JS::CompileOptions options(cx);
    JS::SourceText<char16_t> source;
    const bool ok = source.init(cx, text.data(), text.size(), JS::SourceOwnership::Borrowed) &&
                    JS::Evaluate(cx, options, source, value);
    EXPECT_TRUE(ok) << CString(expression).ToUtf8();
    // A pending exception left here would spill into the next engine call.
    if (!ok)
        JS_ClearPendingException(cx);
    return ok;
}

}  // namespace jstest
