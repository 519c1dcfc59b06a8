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
constexpr int kASCFlagCoach = 4;
constexpr int kASCFlagAutoDeclare = 0x1000;
// A new ActionScript text document (the New Document dialog's type).
constexpr int kActionScriptDocumentType = 4;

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
    VectorExport exporter;
    exporter.Setup(CString(), sketchDoc, true);
    exporter.LoadProfile();
    return static_cast<int>(exporter.as3Flags);
}

template <class Item>
const Item* DataItemOf(CSketchDoc* sketchDoc, const char16_t* name, int32_t type)
{
    const CPersistentData* data = sketchDoc->GetPersistentData();
    KS_UNITTEST_ASSERT(data != NULL);
    const CPersistentDataItem* item = data->GetDataItem(CString(name));
    KS_UNITTEST_ASSERT(item != NULL);
    KS_UNITTEST_ASSERT_MSG(item->GetType() == type, "type " << item->GetType());
    return static_cast<const Item*>(item);
}

} // namespace

nubraunittesting::Test* JSAPITest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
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
        bool saved = CSketchDoc::g_bSuppressForcedAlerts;
        SuppressAlerts() { CSketchDoc::g_bSuppressForcedAlerts = true; }
        ~SuppressAlerts() { CSketchDoc::g_bSuppressForcedAlerts = saved; }
    } suppress;
    // Scripts run only from a media folder the run was given, or the tree's own.
    const Dir& media = ResolveTestMediaDir();
    KS_UNITTEST_ASSERT_MSG(sUnitTestMediaDirFromPath ||
                               media.FullPath() == TreeTestMediaDir(Dir::PackageDir()).FullPath(),
                           "scripts run only from a media folder given with -path or the tree's tst: "
                               << revozodod::utility::UTF16to8(media.FullPath()));
    // The scripts find their files through their own absolute address.
    const Dir testDir(revozodod::utility::UTF8to16(
        std::filesystem::absolute(std::filesystem::path(revozodod::utility::UTF16to8(GetTestDir("jsapi").FullPath())))
            .lexically_normal()
            .string()));
    JSAPITestDescription description = ReadJSAPITestDescription(ctx, testDir, textDocOnTop);
    ctx.TraceOut() << u"Scripts from " << testDir.FullPath() << u"\n";
    if (description.m_verbose)
        ctx.TraceOut() << u"Starting to run scripts for jsapi.script unit test\n";
    for (auto& runner : description.m_scriptRunners) {
        RunScriptAndVerifyDiffs(ctx, *runner, description.m_verbose);
        runner.reset();
    }
    if (description.m_verbose)
        ctx.TraceOut() << u"Successfully completed running scripts for jsapi.script unit test\n";
}

void JSAPITest::SetupDocumentToTest(bool textDocOnTop)
{
    kestopro::App* app = kestopro::App::GetApp();
    KS_UNITTEST_ASSERT(app != NULL);
    app->OpenDocument(nullptr, false);
    m_doc = app->GetActiveDocument();
    KS_UNITTEST_ASSERT(m_doc != NULL);
    KS_UNITTEST_ASSERT(m_doc->IsKsDocument());
    m_sketchDoc = static_cast<kestopro::KsDocument*>(m_doc)->GetSketchDoc();
    KS_UNITTEST_ASSERT(m_sketchDoc != NULL);
    JSInterp* host = JSInterp::GetInstance();
    KS_UNITTEST_ASSERT(host != NULL);
    m_jsksDoc = host->GetDocumentScope(m_sketchDoc);
    KS_UNITTEST_ASSERT(m_jsksDoc != NULL);
    m_textDoc = nullptr;
    if (textDocOnTop) {
        app->CreateNewDocument(kActionScriptDocumentType);
        m_textDoc = app->GetActiveDocument();
        KS_UNITTEST_ASSERT(m_textDoc != NULL && m_textDoc != m_doc);
    }
}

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
    const bool same = ignoreCase ? returnString.CompareNoCase(result.GetString()) == 0 : returnString == result;
    KS_UNITTEST_ASSERT_MSG(same, (ignoreCase ? "returnString.CompareNoCase(result)== 0"
                                             : "returnString.Compare(result)== 0")
                                     << " : " << CString(script).ToUtf8() << " gave \"" << returnString.ToUtf8() << "\", not \"" << result.ToUtf8() << "\"");
}

void JSAPITest::TestIntegerData(const char16_t* name, int value)
{
    const auto* item = DataItemOf<CIntegerPersistentData>(m_sketchDoc, name, CPersistentDataItem::kInteger);
    KS_UNITTEST_ASSERT(item->GetValue() == value);
}

void JSAPITest::TestDoubleData(const char16_t* name, double value)
{
    const auto* item = DataItemOf<CDoublePersistentData>(m_sketchDoc, name, CPersistentDataItem::kDouble);
    KS_UNITTEST_ASSERT(item->GetValue() == value);
}

void JSAPITest::TestStringData(const char16_t* name, const char16_t* value)
{
    const auto* item = DataItemOf<CStringPersistentData>(m_sketchDoc, name, CPersistentDataItem::kString);
    KS_UNITTEST_ASSERT(item->GetValue() == CString(value));
}

void JSAPITest::TestIntegerArrayData(const char16_t* name, const int* values, unsigned long count)
{
    const auto* item = DataItemOf<CIntegerArrayPersistentData>(m_sketchDoc, name, CPersistentDataItem::kIntegerArray);
    KS_UNITTEST_ASSERT_MSG(item->GetData().size() == count, "item->m_nInts == len");
    KS_UNITTEST_ASSERT(std::memcmp(item->GetData().data(), values, count * sizeof(int32_t)) == 0);
}

void JSAPITest::TestDoubleArrayData(const char16_t* name, const double* values, unsigned long count)
{
    const auto* item = DataItemOf<CDoubleArrayPersistentData>(m_sketchDoc, name, CPersistentDataItem::kDoubleArray);
    KS_UNITTEST_ASSERT_MSG(item->GetData().size() == count, "item->m_nDoubles == len");
    KS_UNITTEST_ASSERT(std::memcmp(item->GetData().data(), values, count * sizeof(double)) == 0);
}

void JSAPITest::TestByteArrayData(const char16_t* name, const void* bytes, unsigned long length)
{
    const auto* item = DataItemOf<CByteArrayPersistentData>(m_sketchDoc, name, CPersistentDataItem::kByteArray);
    KS_UNITTEST_ASSERT_MSG(item->GetData().size() == length, "item->m_nBytes == len");
    KS_UNITTEST_ASSERT(std::memcmp(item->GetData().data(), bytes, length) == 0);
}

void JSAPITest::DoDocumentTest(const TestContext&, bool textDocOnTop)
{
    std::unique_ptr<AutoCloseDocument> closeDoc;
    std::unique_ptr<AutoCloseDocument> closeTextDoc;
    // The guards close the text document first, then the drawing.
    struct Guards {
        std::unique_ptr<AutoCloseDocument>& doc;
        std::unique_ptr<AutoCloseDocument>& text;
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
        ~Opened()
        {
            kestopro::App* app = kestopro::App::GetApp();
            if (!doc && app && test.m_doc)
                doc = std::make_unique<AutoCloseDocument>(test.m_doc);
            if (!text && test.m_textDoc)
                text = std::make_unique<AutoCloseDocument>(test.m_textDoc);
        }
    };
    {
        Opened opened{*this, closeDoc, closeTextDoc};
        SetupDocumentToTest(textDocOnTop);
    }

    // The debug flag: with a second argument false the document is not
    // marked modified, with one argument it is.
    RunJSKSAndTestResult(u"ks.getDocumentDOM().getDebugForSwf()", u"false", true);
    RunJSKS(u"ks.getDocumentDOM().setDebugForSwf(true, false)");
    RunJSKSAndTestResult(u"ks.getDocumentDOM().getDebugForSwf()", u"true", true);
    KS_UNITTEST_ASSERT(m_sketchDoc->IsModified() == false);
    RunJSKS(u"ks.getDocumentDOM().setDebugForSwf(false)");
    RunJSKSAndTestResult(u"ks.getDocumentDOM().getDebugForSwf()", u"false", true);
    KS_UNITTEST_ASSERT(m_sketchDoc->IsModified() == true);

    // The compiler flags: all three on in a new document.
    int flags = CompilerFlags(m_sketchDoc);
    KS_UNITTEST_ASSERT((flags & kASCFlagCoach) == kASCFlagCoach);
    KS_UNITTEST_ASSERT((flags & kASCFlagStrict) == kASCFlagStrict);
    KS_UNITTEST_ASSERT((flags & kASCFlagAutoDeclare) == kASCFlagAutoDeclare);
    static constexpr const char16_t* kModes[] = {u"as3WarningsMode", u"as3StrictMode", u"as3AutoDeclare"};
    auto property = [](const char16_t* name, const char16_t* assign) {
        return std::u16string(u"ks.getDocumentDOM().") + name + assign;
    };
    for (const char16_t* mode : kModes)
        RunJSKSAndTestResult(property(mode, u"").c_str(), u"true", true);
    for (const char16_t* mode : kModes)
        RunJSKS(property(mode, u" = false").c_str());
    for (const char16_t* mode : kModes)
        RunJSKSAndTestResult(property(mode, u"").c_str(), u"false", true);
    flags = CompilerFlags(m_sketchDoc);
    KS_UNITTEST_ASSERT((flags & kASCFlagCoach) != kASCFlagCoach);
    KS_UNITTEST_ASSERT((flags & kASCFlagStrict) != kASCFlagStrict);
    KS_UNITTEST_ASSERT((flags & kASCFlagAutoDeclare) != kASCFlagAutoDeclare);

    // Document data of every type, each replacing the item of that name.
    RunJSKSAndTestResult(u"ks.getDocumentDOM().documentHasData(\"myData\")", u"false", true);
    static constexpr int kInts[] = {0, 1, 3, 0};
    static constexpr double kDoubles[] = {3.14, 1.14, 2.0};
    static constexpr unsigned char kBytes[] = {0x61, 0x00, 0x62, 0x00, 0x63, 0x00};
    struct DataStep {
        const char16_t* script;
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
    for (const DataStep& step : kData) {
        RunJSKS(step.script);
        step.check(*this);
        RunJSKSAndTestResult(u"ks.getDocumentDOM().getDataFromDocument(\"myData\")", step.readBack, false);
    }
    RunJSKSAndTestResult(u"ks.getDocumentDOM().documentHasData(\"myData\")", u"true", true);
    RunJSKS(u"ks.getDocumentDOM().removeDataFromDocument(\"myData\")");
    KS_UNITTEST_ASSERT(m_sketchDoc->GetPersistentData() == NULL ||
                       m_sketchDoc->GetPersistentData()->GetDataItem(CString(u"myData")) == NULL);
    RunJSKSAndTestResult(u"ks.getDocumentDOM().documentHasData(\"myData\")", u"false", true);

    // The frame rate, undone by one undo.
    RunJSKSAndTestResult(u"ks.getDocumentDOM().frameRate", u"24", true);
    RunJSKS(u"ks.getDocumentDOM().frameRate = 12");
    KS_UNITTEST_ASSERT(m_sketchDoc->GetFrameRate() == IntToFixed(12));
    m_sketchDoc->Undo();
    KS_UNITTEST_ASSERT(m_sketchDoc->GetFrameRate() == IntToFixed(24));
}

} // namespace KestoUnitTests
