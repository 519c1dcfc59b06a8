// The built-in suite "publish.images": the first frame of two reference
// documents exported as GIF, JPEG and PNG images with fixed options,
// through the exporters publishing uses, each compared byte for byte with
// the expected image stored beside its document. The images are written
// into a private temporary folder and deleted afterwards.
#pragma once

#include "selftest/harness/KestoTestSuites.h"
#include "selftest/harness/KestoUnitTests.h"

struct SRECT;

namespace KestoUnitTests {

class PublishImageTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "publish.images";
    static nubraunittesting::Test* CreateTest();

    void PublishGIFTest(const nubraunittesting::TestContext& context);
    void PublishJPEGTest(const nubraunittesting::TestContext& context);
    void PublishPNGTest(const nubraunittesting::TestContext& context);
    // The placement of a screen page's JPEG by its registration point.
    void CenteredJPEGBoundsTest(const nubraunittesting::TestContext& context);

    static void VerifyPublishOneGIFFile(const UTF16String& documentPath, const UTF16String& expectedPath);
    static void VerifyPublishOneJPEGFile(const UTF16String& documentPath, const UTF16String& expectedPath);
    static void VerifyPublishOnePNGFile(const UTF16String& documentPath, const UTF16String& expectedPath);

    // The export bounds of a JPEG of a screen page with the registration
    // point `center` (0 to 8, a 3 by 3 grid read row by row from the top
    // left): moved left by half or all of the width for the middle or
    // right column, up by half or all of the height for the middle or
    // bottom row; halves rounded towards zero.
    static void MoveBoundsToCenter(SRECT& bounds, int center);
};

} // namespace KestoUnitTests
