// The "jsapi" suite: the script interface run from inside the
// application on a new document — its debug flag and modified state, the
// compiler flags, named document data of every type, the frame rate with
// its undo — plainly and with a script text document on top.
#pragma once

#include "selftest/harness/KestoTestSuites.h"

class CPersistentData;
class CSketchDoc;
class JsksDoc;

namespace kestopro {
class BaseDocument;
}

namespace KestoUnitTests {

class JSAPITest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "jsapi";
    static nubraunittesting::Test* CreateTest();

    void DocumentTest(const nubraunittesting::TestContext& ctx);
    void DocumentWithTextDocOnTopTest(const nubraunittesting::TestContext& ctx);
    void ScriptTest(const nubraunittesting::TestContext& ctx);
    void ScriptWithTextDocOnTopTest(const nubraunittesting::TestContext& ctx);

    // Opens a new drawing document (and a script text document over it
    // when asked) and fills the fields.
    void SetupDocumentToTest(bool textDocOnTop);
    // Runs the script in the drawing document's scope; the result is dropped.
    void RunJSKS(const char16_t* script);
    // Runs the script and compares the text of its value.
    void RunJSKSAndTestResult(const char16_t* script, const char16_t* expected, bool ignoreCase);

    // The named data item of the drawing document, of the type and value.
    void TestIntegerData(const char16_t* name, int value);
    void TestDoubleData(const char16_t* name, double value);
    void TestStringData(const char16_t* name, const char16_t* value);
    void TestIntegerArrayData(const char16_t* name, const int* values, unsigned long count);
    void TestDoubleArrayData(const char16_t* name, const double* values, unsigned long count);
    void TestByteArrayData(const char16_t* name, const void* bytes, unsigned long length);

    void DoDocumentTest(const nubraunittesting::TestContext& ctx, bool textDocOnTop);
    // Runs the scripts of the media folder's test description and makes
    // the comparisons it names.
    void DoScriptTest(const nubraunittesting::TestContext& ctx, bool textDocOnTop);

private:
    kestopro::BaseDocument* m_doc = nullptr;
    kestopro::BaseDocument* m_textDoc = nullptr;
    CSketchDoc* m_sketchDoc = nullptr;
    JsksDoc* m_jsksDoc = nullptr;
};

// The data checks of the document cases on a document's persistent data
// (what the fixture's routines of the same names check of its drawing):
// each fails at its first check that does not hold, with that check's text.
namespace jsapidata {
void TestIntegerData(const CPersistentData* data, const char16_t* name, int val);
void TestDoubleData(const CPersistentData* data, const char16_t* name, double val);
void TestStringData(const CPersistentData* data, const char16_t* name, const char16_t* val);
void TestIntegerArrayData(const CPersistentData* data, const char16_t* name, const int* vals, unsigned long len);
void TestDoubleArrayData(const CPersistentData* data, const char16_t* name, const double* vals, unsigned long len);
void TestByteArrayData(const CPersistentData* data, const char16_t* name, const void* val, unsigned long len);
} // namespace jsapidata

} // namespace KestoUnitTests
