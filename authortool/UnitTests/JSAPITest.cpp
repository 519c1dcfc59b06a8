/*
 * Drives the script interface in two ways, each with and without a text document opened above the
 * drawing. The document cases open a drawing, run short scripts in its scope and compare the
 * returned text with the state of the C++ objects, so a setter and its getter cannot agree on a
 * wrong value unnoticed. They share the document pointers that SetupDocumentToTest fills in, which
 * must therefore run before any script helper. The script cases instead run whole script files
 * through runners and do not use those pointers.
 */
#include "UnitTests/JSAPITest.h"

#include "AppFramework/SketchDoc.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JsksDoc/JsksDoc.h"
#include "ObjectStore/PersistentData.h"
#include "UnitTests/JSAPITestRuns.h"
#include "SWFExport/VectorExport.h"
#include "selftest/harness/TestMedia.h"
#include "shell/App.h"
#include "AppDocuments/KsDocument.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>

namespace KestoUnitTests {

using nubraunittesting::TestCase;
using nubraunittesting::TestContext;

namespace {

// The compiler flags of the publish profile ("Vector"/"AS3Flags").
constexpr int kASCFlagStrict = 2;
// These flags are separate bits, so each can be tested alone with a mask. All three together are 2
// + 4 + 0x1000 = 0x1006.
constexpr int kASCFlagCoach = 4;
constexpr int kASCFlagAutoDeclare = 0x1000;
// A new ActionScript text document (the New Document dialog's type).
constexpr int kActionScriptDocumentType = 4;

// Puts a whole number into the upper 16 bits, the form in which the document keeps its frame rate:
// 12 becomes 786432. Whole numbers up to 32767 fit a 32-bit int.
constexpr int IntToFixed(int value)
{
    return value << 16;
}

// Creating documents allowed; alerts and pop-ups off.
constexpr ScriptPermissions kPermissions{true, false, false};

// The script compiler's flags as the movie export reads them from the
// document's publish profile.
int CompilerFlags(CSketchDoc* sketchDoc)
{
    // A new exporter for each call, so no flags remain from an earlier read. Setup hands it the
    // document before LoadProfile fills as3Flags.
    VectorExport exporter;
    exporter.Setup(CString(), sketchDoc, true);
    exporter.LoadProfile();
    return static_cast<int>(exporter.as3Flags);
}

// The named item of the data, of the type the routine checks for; the
// checks fail in the routine's name.
template <class Item>
const Item* DataItemOf(const CPersistentData* data, const char16_t* name, int32_t type, const char* typeCondition,
                       const char* routine)
{
    // The checks build on each other: no data, no item of that name, wrong type. Passing the
    // caller's name makes the failure appear under the routine that asked.
    if (data == NULL)
        ThrowTestFailure("data != NULL", __FILE__, __LINE__, routine);
    const CPersistentDataItem* item = data->GetDataItem(CString(name));
    if (item == NULL)
        ThrowTestFailure("item != NULL", __FILE__, __LINE__, routine);
    if (item->GetType() != type)
        ThrowTestFailure(typeCondition, __FILE__, __LINE__, routine);
    // Valid only because the type tag was compared above. The caller must pass the tag that
    // belongs to Item, as the compiler cannot check that the two agree.
    return static_cast<const Item*>(item);
}

// A check of a data routine, failing with the condition's text as the
// routine spells it.
void CheckData(bool holds, const char* condition, int line, const char* routine)
{
    if (!holds)
        ThrowTestFailure(condition, __FILE__, line, routine);
}

} // namespace

nubraunittesting::Test* JSAPITest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    // Two test bodies make four cases; the second of each pair repeats the first with a text
    // document as the active one.
    suite->AddTest(new TestCase<JSAPITest>("document", &JSAPITest::DocumentTest));
    suite->AddTest(new TestCase<JSAPITest>("documentWithTextDocOnTop", &JSAPITest::DocumentWithTextDocOnTopTest));
    suite->AddTest(new TestCase<JSAPITest>("script", &JSAPITest::ScriptTest));
    suite->AddTest(new TestCase<JSAPITest>("scriptWithTextDocOnTop", &JSAPITest::ScriptWithTextDocOnTopTest));
    return suite;
}

void JSAPITest::DocumentTest(const TestContext& ctx)
{
    DoDocumentTest(ctx, false);
}

void JSAPITest::DocumentWithTextDocOnTopTest(const TestContext& ctx)
{
    DoDocumentTest(ctx, true);
}

void JSAPITest::ScriptTest(const TestContext& ctx)
{
    DoScriptTest(ctx, false);
}

void JSAPITest::ScriptWithTextDocOnTopTest(const TestContext& ctx)
{
    DoScriptTest(ctx, true);
}

void JSAPITest::DoScriptTest(const TestContext& ctx, bool textDocOnTop)
{
    // No forced alert stops a script; put back when the case ends.
    struct SuppressAlerts {
        // The member initialiser runs before the constructor's body, so it records the old value
        // before the flag is set. The destructor restores it also when a failed check leaves the
        // function by an exception.
        bool saved = CSketchDoc::g_bSuppressForcedAlerts;
        SuppressAlerts() { CSketchDoc::g_bSuppressForcedAlerts = true; }
        ~SuppressAlerts() { CSketchDoc::g_bSuppressForcedAlerts = saved; }
    } suppress;
    // Scripts run only from a media folder the run was given, or the tree's own.
    const Dir& media = ResolveTestMediaDir();
    KS_UNITTEST_ASSERT_MSG(sUnitTestMediaDirFromPath ||
                               media.FullPath() == TreeTestMediaDir(Dir::PackageDir()).FullPath() ||
                               media.FullPath() == BuiltTreeTestMediaDir().FullPath(),
                           "scripts run only from a media folder given with -path or the tree's tst: "
                               << revozodod::utility::UTF16to8(media.FullPath()));
    // The scripts find their files through their own absolute address.
    const Dir testDir(revozodod::utility::UTF8to16(
        std::filesystem::absolute(std::filesystem::path(revozodod::utility::UTF16to8(GetTestDir("jsapi").FullPath())))
            .lexically_normal()
            .string()));
    // The text document setting goes into the description, so the runners are prepared for it
    // before the first script starts.
    JSAPITestDescription description = ReadJSAPITestDescription(ctx, testDir, textDocOnTop);
    ctx.TraceOut() << u"Scripts from " << testDir.FullPath() << u"\n";
    if (description.m_verbose)
        ctx.TraceOut() << u"Starting to run scripts for jsapi.script unit test\n";
    for (auto& runner : description.m_scriptRunners) {
        RunScriptAndVerifyDiffs(ctx, *runner, description.m_verbose);
        // Destroys each runner before the next script starts, so no two scripts' resources are
        // held longer than needed. The reference in the loop is required, since the entry in the
        // vector itself is emptied.
        runner.reset();
    }
    if (description.m_verbose)
        ctx.TraceOut() << u"Successfully completed running scripts for jsapi.script unit test\n";
}

// Opens a new drawing and fills the members the helpers work on. m_doc is set early, so the caller
// can still close the drawing if a later check here fails.
void JSAPITest::SetupDocumentToTest(bool textDocOnTop)
{
    kestopro::App* app = kestopro::App::GetApp();
    KS_UNITTEST_ASSERT(app != NULL);
    app->OpenDocument(nullptr, false);
    // Read before a text document is created, since that one becomes the active document
    // afterwards.
    m_doc = app->GetActiveDocument();
    KS_UNITTEST_ASSERT(m_doc != NULL);
    KS_UNITTEST_ASSERT_TEXT(m_doc->IsKsDocument(), "doc->IsKsDocument()");
    // The cast is unchecked and relies on the IsKsDocument test just above.
    m_sketchDoc = static_cast<kestopro::KsDocument*>(m_doc)->GetSketchDoc();
    KS_UNITTEST_ASSERT(m_sketchDoc != NULL);
    JSInterp* host = JSInterp::GetInstance();
    KS_UNITTEST_ASSERT(host != NULL);
    // Scripts run in this scope, which ties them to the drawing even while the text document is
    // active.
    m_jsksDoc = host->GetDocumentScope(m_sketchDoc);
    KS_UNITTEST_ASSERT(m_jsksDoc != NULL);
    // Null tells the clean-up that there is no text document to close.
    m_textDoc = nullptr;
    if (textDocOnTop) {
        app->CreateNewDocument(kActionScriptDocumentType);
        m_textDoc = app->GetActiveDocument();
        // Comparing with m_doc proves that a new document came to the front; a creation that did
        // nothing would leave the drawing active.
        KS_UNITTEST_ASSERT(m_textDoc != NULL && m_textDoc != m_doc);
    }
}

// Runs a script for its effect and drops its result. A script that did not work shows only in the
// checks that follow the call.
void JSAPITest::RunJSKS(const char16_t* script)
{
    CString result;
    JSInterp::ExecuteScript(m_jsksDoc, script, CString(), 0, CString(), &result, kPermissions);
}

void JSAPITest::RunJSKSAndTestResult(const char16_t* script, const char16_t* expected, bool ignoreCase)
{
    CString returnString;
    JSInterp::ExecuteScript(m_jsksDoc, script, CString(), 0, CString(), &returnString, kPermissions);
    const CString result(expected);
    // Case is ignored for results such as booleans, where "True" may pass for "true". Stored
    // strings are compared exactly.
    const bool same = ignoreCase ? returnString.CompareNoCase(result.GetString()) == 0 : returnString.Compare(result) == 0;
    if (!same) {
        // What the script gave goes to the trace; the failure is the check's.
        nubraunittesting::TestDriver::Instance().Context().TraceOut()
            << u"  the script gave \"" << returnString.Str() << u"\", not \"" << result.Str() << u"\"\n";
    }
    const char* condition = ignoreCase ? "returnString.CompareNoCase(result)== 0" : "returnString.Compare(result)== 0";
    // The script's own text is the message, so a failure inside a loop still tells which script
    // gave the wrong answer.
    KS_UNITTEST_ASSERT_TEXT_MSG(same, condition, CString(script).ToUtf8());
}

void JSAPITest::TestIntegerData(const char16_t* name, int value)
{
    // Asks the document for its data at each call, because a script may have created it since the
    // last one. Null is passed on and fails in the shared look-up as "data != NULL". The other
    // wrappers work alike.
    jsapidata::TestIntegerData(m_sketchDoc->GetPersistentData(), name, value);
}

void JSAPITest::TestDoubleData(const char16_t* name, double value)
{
    jsapidata::TestDoubleData(m_sketchDoc->GetPersistentData(), name, value);
}

void JSAPITest::TestStringData(const char16_t* name, const char16_t* value)
{
    jsapidata::TestStringData(m_sketchDoc->GetPersistentData(), name, value);
}

void JSAPITest::TestIntegerArrayData(const char16_t* name, const int* values, unsigned long count)
{
    jsapidata::TestIntegerArrayData(m_sketchDoc->GetPersistentData(), name, values, count);
}

void JSAPITest::TestDoubleArrayData(const char16_t* name, const double* values, unsigned long count)
{
    jsapidata::TestDoubleArrayData(m_sketchDoc->GetPersistentData(), name, values, count);
}

void JSAPITest::TestByteArrayData(const char16_t* name, const void* bytes, unsigned long length)
{
    jsapidata::TestByteArrayData(m_sketchDoc->GetPersistentData(), name, bytes, length);
}

namespace jsapidata {

void TestIntegerData(const CPersistentData* data, const char16_t* name, int val)
{
    const auto* item = DataItemOf<CIntegerPersistentData>(data, name, CPersistentDataItem::kInteger,
                                                          "item->Type() == TYPE_INTEGER", __func__);
    CheckData(item->GetValue() == val, "item->m_value == val", __LINE__, __func__);
}

void TestDoubleData(const CPersistentData* data, const char16_t* name, double val)
{
    const auto* item = DataItemOf<CDoublePersistentData>(data, name, CPersistentDataItem::kDouble,
                                                         "item->Type() == TYPE_DOUBLE", __func__);
    // Exact equality is intended: the value is stored and not computed, so 3.14 from the script
    // and 3.14 in C++ should be the same double.
    CheckData(item->GetValue() == val, "item->m_value == val", __LINE__, __func__);
}

void TestStringData(const CPersistentData* data, const char16_t* name, const char16_t* val)
{
    const auto* item = DataItemOf<CStringPersistentData>(data, name, CPersistentDataItem::kString,
                                                         "item->Type() == TYPE_STRING", __func__);
    CheckData(item->GetValue().Compare(val) == 0, "item->m_value.Compare(val) == 0", __LINE__, __func__);
}

void TestIntegerArrayData(const CPersistentData* data, const char16_t* name, const int* vals, unsigned long len)
{
    const auto* item = DataItemOf<CIntegerArrayPersistentData>(data, name, CPersistentDataItem::kIntegerArray,
                                                               "item->Type() == TYPE_INTEGER_ARRAY", __func__);
    // The size must be compared first. Otherwise memcmp could read past the end of a stored array
    // shorter than the expected one.
    CheckData(item->GetData().size() == len, "item->m_nInts == len", __LINE__, __func__);
    CheckData(std::memcmp(item->GetData().data(), vals, len * sizeof(int32_t)) == 0,
              "memcmp(item->m_ints, vals, len * sizeof(LONG)) == 0", __LINE__, __func__);
}

void TestDoubleArrayData(const CPersistentData* data, const char16_t* name, const double* vals, unsigned long len)
{
    const auto* item = DataItemOf<CDoubleArrayPersistentData>(data, name, CPersistentDataItem::kDoubleArray,
                                                              "item->Type() == TYPE_DOUBLE_ARRAY", __func__);
    CheckData(item->GetData().size() == len, "item->m_nDoubles == len", __LINE__, __func__);
    // Compares the bytes of the doubles, which is stricter than ==: 0.0 and -0.0 would differ
    // here.
    CheckData(std::memcmp(item->GetData().data(), vals, len * sizeof(double)) == 0,
              "memcmp(item->m_doubles, vals, len * sizeof(double)) == 0", __LINE__, __func__);
}

void TestByteArrayData(const CPersistentData* data, const char16_t* name, const void* val, unsigned long len)
{
    const auto* item = DataItemOf<CByteArrayPersistentData>(data, name, CPersistentDataItem::kByteArray,
                                                            "item->Type() == TYPE_BYTE_ARRAY", __func__);
    // The length counts bytes, not characters; the caller expects 6 for the three letters of
    // "abc".
    CheckData(item->GetData().size() == len, "item->m_nBytes == len", __LINE__, __func__);
    CheckData(std::memcmp(item->GetData().data(), val, len) == 0, "memcmp(item->m_bytes, val, len) == 0", __LINE__,
              __func__);
}

} // namespace jsapidata

void JSAPITest::DoDocumentTest(const TestContext&, bool textDocOnTop)
{
    std::unique_ptr<AutoCloseDocument> closeDoc;
    std::unique_ptr<AutoCloseDocument> closeTextDoc;
    // The guards close the text document first, then the drawing.
    struct Guards {
        std::unique_ptr<AutoCloseDocument>& doc;
        std::unique_ptr<AutoCloseDocument>& text;
        // Runs however the test ends. The guards object is declared after the two pointers it
        // refers to, so it is destroyed while they still exist.
        ~Guards()
        {
            text.reset();
            doc.reset();
        }
    } guards{closeDoc, closeTextDoc};
    struct Opened {
        JSAPITest& test;
        std::unique_ptr<AutoCloseDocument>& doc;
        std::unique_ptr<AutoCloseDocument>& text;
        // Runs when the set-up block ends, whether normally or through a failed check. If the
        // set-up fails after the drawing was opened, the drawing still gets its guard and is
        // closed.
        ~Opened()
        {
            kestopro::App* app = kestopro::App::GetApp();
            // The test for an empty pointer keeps a document from getting a second guard.
            if (!doc && app && test.m_doc)
                doc = std::make_unique<AutoCloseDocument>(test.m_doc);
            if (!text && test.m_textDoc)
                text = std::make_unique<AutoCloseDocument>(test.m_textDoc);
        }
    };
    {
        // Must be constructed before the set-up call, or a failure in that call would pass without
        // its destructor running.
        Opened opened{*this, closeDoc, closeTextDoc};
        SetupDocumentToTest(textDocOnTop);
    }

    // The debug flag: with a second argument false the document is not
    // marked modified, with one argument it is.
    RunJSKSAndTestResult(u"ks.getDocumentDOM().getDebugForSwf()", u"false", true);
    RunJSKS(u"ks.getDocumentDOM().setDebugForSwf(true, false)");
    RunJSKSAndTestResult(u"ks.getDocumentDOM().getDebugForSwf()", u"true", true);
    // Has to come before the next script, which marks the document as modified. The flag change
    // itself has already been confirmed.
    KS_UNITTEST_ASSERT_TEXT(m_sketchDoc->IsModified() == false, "sketchDoc->IsModified() == FALSE");
    RunJSKS(u"ks.getDocumentDOM().setDebugForSwf(false)");
    RunJSKSAndTestResult(u"ks.getDocumentDOM().getDebugForSwf()", u"false", true);
    KS_UNITTEST_ASSERT_TEXT(m_sketchDoc->IsModified() == true, "sketchDoc->IsModified() == TRUE");

    // The compiler flags: all three on in a new document.
    int flags = CompilerFlags(m_sketchDoc);
    KS_UNITTEST_ASSERT_TEXT((flags & kASCFlagCoach) == kASCFlagCoach,
                            "(flags & AuthASC::kASCFlagCoach) == AuthASC::kASCFlagCoach");
    KS_UNITTEST_ASSERT_TEXT((flags & kASCFlagStrict) == kASCFlagStrict,
                            "(flags & AuthASC::kASCFlagStrict) == AuthASC::kASCFlagStrict");
    KS_UNITTEST_ASSERT_TEXT((flags & kASCFlagAutoDeclare) == kASCFlagAutoDeclare,
                            "(flags & AuthASC::kASCFlagAutoDeclare) == AuthASC::kASCFlagAutoDeclare");
    static constexpr const char16_t* kModes[] = {u"as3WarningsMode", u"as3StrictMode", u"as3AutoDeclare"};
    // Builds the read or the assignment from one name: an empty second part gives
    // "ks.getDocumentDOM().as3StrictMode", and " = false" turns it into a write.
    auto property = [](const char16_t* name, const char16_t* assign) {
        return std::u16string(u"ks.getDocumentDOM().") + name + assign;
    };
    // The temporary string lives until the end of the full statement, so its c_str pointer is
    // valid throughout the call.
    for (const char16_t* mode : kModes)
        RunJSKSAndTestResult(property(mode, u"").c_str(), u"true", true);
    for (const char16_t* mode : kModes)
        RunJSKS(property(mode, u" = false").c_str());
    // Reads back only after all three writes, so a write that switched another mode on again would
    // be noticed.
    for (const char16_t* mode : kModes)
        RunJSKSAndTestResult(property(mode, u"").c_str(), u"false", true);
    // The earlier value is a plain copy and does not follow the document, so the flags are read
    // from the profile again.
    flags = CompilerFlags(m_sketchDoc);
    KS_UNITTEST_ASSERT_TEXT((flags & kASCFlagCoach) != kASCFlagCoach,
                            "(flags & AuthASC::kASCFlagCoach) != AuthASC::kASCFlagCoach");
    KS_UNITTEST_ASSERT_TEXT((flags & kASCFlagStrict) != kASCFlagStrict,
                            "(flags & AuthASC::kASCFlagStrict) != AuthASC::kASCFlagStrict");
    KS_UNITTEST_ASSERT_TEXT((flags & kASCFlagAutoDeclare) != kASCFlagAutoDeclare,
                            "(flags & AuthASC::kASCFlagAutoDeclare) != AuthASC::kASCFlagAutoDeclare");

    // Document data of every type, each replacing the item of that name.
    RunJSKSAndTestResult(u"ks.getDocumentDOM().documentHasData(\"myData\")", u"false", true);
    // What the script's [0, 1.3, 2.7, "a"] must become: 1.3 rounds down to 1, 2.7 rounds up to 3,
    // and text that is no number gives 0.
    static constexpr int kInts[] = {0, 1, 3, 0};
    static constexpr double kDoubles[] = {3.14, 1.14, 2.0};
    // The script passes "abc" and six bytes are expected, two for each character.
    static constexpr unsigned char kBytes[] = {0x61, 0x00, 0x62, 0x00, 0x63, 0x00};
    struct DataStep {
        const char16_t* script;
        // A plain function pointer is enough, because the lambdas below capture nothing; the
        // arrays they use are static.
        void (*check)(JSAPITest&);
        const char16_t* readBack;
    };
    static const DataStep kData[] = {
        {u"ks.getDocumentDOM().addDataToDocument(\"myData\", \"integer\", 12)",
         [](JSAPITest& t) { t.TestIntegerData(u"myData", 12); }, u"12"},
        {u"ks.getDocumentDOM().addDataToDocument(\"myData\", \"double\", 3.14)",
         [](JSAPITest& t) { t.TestDoubleData(u"myData", 3.14); }, u"3.14"},
        {u"ks.getDocumentDOM().addDataToDocument(\"myData\", \"string\", \"Hello, World!\")",
         [](JSAPITest& t) { t.TestStringData(u"myData", u"Hello, World!"); }, u"Hello, World!"},
        {u"ks.getDocumentDOM().addDataToDocument(\"myData\", \"integerArray\", [0, 1.3, 2.7, \"a\"])",
         [](JSAPITest& t) { t.TestIntegerArrayData(u"myData", kInts, 4); }, u"0,1,3,0"},
        {u"ks.getDocumentDOM().addDataToDocument(\"myData\", \"doubleArray\", [3.14, 1.14, 2])",
         [](JSAPITest& t) { t.TestDoubleArrayData(u"myData", kDoubles, 3); }, u"3.14,1.14,2"},
        {u"ks.getDocumentDOM().addDataToDocument(\"myData\", \"byteArray\", \"abc\")",
         [](JSAPITest& t) { t.TestByteArrayData(u"myData", kBytes, 6); }, u"abc"},
    };
    // The item is not removed between steps. Each write therefore meets an item of another type,
    // and the type check in step.check shows that it was replaced and not just given a new value.
    // The read through a script then tests the way back: the double 2.0, for instance, returns as
    // "2".
    for (const DataStep& step : kData) {
        RunJSKS(step.script);
        step.check(*this);
        RunJSKSAndTestResult(u"ks.getDocumentDOM().getDataFromDocument(\"myData\")", step.readBack, false);
    }
    RunJSKSAndTestResult(u"ks.getDocumentDOM().documentHasData(\"myData\")", u"true", true);
    RunJSKS(u"ks.getDocumentDOM().removeDataFromDocument(\"myData\")");
    // Removing the last item may leave the document with an empty store or with none. Both count
    // as removed, and the null test comes first so that the look-up is not made on a null pointer.
    KS_UNITTEST_ASSERT_TEXT(m_sketchDoc->GetPersistentData() == NULL ||
                                m_sketchDoc->GetPersistentData()->GetDataItem(CString(u"myData")) == NULL,
                            "sketchDoc->GetPersistentData()->GetDataItem(_T(\"myData\")) == NULL");
    RunJSKSAndTestResult(u"ks.getDocumentDOM().documentHasData(\"myData\")", u"false", true);

    // The frame rate, undone by one undo.
    RunJSKSAndTestResult(u"ks.getDocumentDOM().frameRate", u"24", true);
    RunJSKS(u"ks.getDocumentDOM().frameRate = 12");
    // Checks the stored number and not the script's view of it: 12 is held as 12 << 16 = 786432.
    KS_UNITTEST_ASSERT_TEXT(m_sketchDoc->GetFrameRate() == IntToFixed(12), "sketchDoc->GetFrameRate() == IntToFixed(12)");
    // Undone directly on the document. A single call must bring back 24, held as 1572864, so the
    // assignment has to be one undo step of its own.
    m_sketchDoc->Undo();
    KS_UNITTEST_ASSERT_TEXT(m_sketchDoc->GetFrameRate() == IntToFixed(24), "sketchDoc->GetFrameRate() == IntToFixed(24)");
}

} // namespace KestoUnitTests
