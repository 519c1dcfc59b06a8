// The built-in suite "pngExport": a symbol's timeline exported as a PNG
// sequence, for the symbol itself and for its instance on the stage, and a
// symbol's first frame made into a bitmap item of the library. Both cases
// open the media document and work on the symbol instance that is the
// first object of its first frame.
#pragma once

#include "selftest/harness/KestoTestSuites.h"
#include "selftest/harness/KestoUnitTests.h"

#include "mivrel/String.h"

class CDocumentPage;
class CPicObj;
class CSketchDoc;

namespace KestoUnitTests {

class PNGExportTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "pngExport";
    static nubraunittesting::Test* CreateTest();

    void TestPNGExport(const nubraunittesting::TestContext& context);
    void TestExportToLibrary(const nubraunittesting::TestContext& context);
    // The sequence check on the media's other symbols: a symbol without
    // anything to draw, a missing file among those expected.
    void TestSequenceCheck(const nubraunittesting::TestContext& context);

    // Exports the symbol page (for the stage instance `obj` when given) as
    // a PNG sequence into the configuration folder; whether every expected
    // file was there (those found are deleted). False for a null page.
    static bool DoExportPNG(CDocumentPage* docPage, CPicObj* obj);
    // Whether the sequence files of the page's timeline exist under `base`;
    // deletes those it finds. Without a page, the symbol of the document's
    // first stage object is taken.
    static bool CheckPNGSequenceExist(CDocumentPage* page, CSketchDoc* doc, CString& base);
    // The configuration folder followed by the symbol's name as one file
    // name component.
    static CString SequenceBase(const CDocumentPage* page);
};

} // namespace KestoUnitTests
