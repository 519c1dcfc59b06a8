// The built-in suite "classictext": classic text fields through their three
// types, insertion, layout and their plain, printable and HTML text; the
// text style's link, target and missing font. The text preferences that
// new fields and styles take are pinned for each case and put back after.
#pragma once

#include "selftest/harness/KestoTestSuites.h"

#include "mivrel/String.h"

namespace KestoUnitTests {

class ClassicTextTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "classictext";
    static nubraunittesting::Test* CreateTest();

    ClassicTextTest();
    ~ClassicTextTest() override;

    void TextObjectTest(const nubraunittesting::TestContext& context);
    void TextStyleTest(const nubraunittesting::TestContext& context);
    void OldKSATextGrowTest(const nubraunittesting::TestContext& context);

private:
    int mSavedPointSize = 12;
    CString mSavedFontName;
    CString mTestFontName = u"Times Roman";
    int mSavedBold = 0;
    int mSavedItalic = 0;
    int mSavedSmallText = 0;
    int mSavedAutoKern = 1;
    int mSavedCharPos = 0;
    int mSavedAlignment = 0;
    int mSavedTextOrientation = 0;
    int mSavedTextRotation = 0;
    int mSavedAntiAliasingMode = 1;
    float mSavedAntiAliasingThickness = 0.0f;
    float mSavedAntiAliasingSharpness = 0.0f;
};

} // namespace KestoUnitTests
