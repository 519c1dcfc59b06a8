// The built-in suite "xks": the document-folder format. A document read
// and written again, as a package or as a folder, holds the same parts
// with the same contents; the package's zip layer gives back every part
// byte for byte; symbols wait to be read only while the symbol
// dependency cache is usable.
#pragma once

#include "selftest/harness/KestoTestSuites.h"
#include "selftest/harness/TestMedia.h"

#include <vector>

namespace KestoUnitTests {

class XKSTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "xks";
    static nubraunittesting::Test* CreateTest();

    void Zip(const nubraunittesting::TestContext& context);
    void Fonts(const nubraunittesting::TestContext& context);
    void Exploded(const nubraunittesting::TestContext& context);
    void DelayLoad(const nubraunittesting::TestContext& context);
    void Bitmaps(const nubraunittesting::TestContext& context);
    void CustomEase(const nubraunittesting::TestContext& context);
    void SaveAs(const nubraunittesting::TestContext& context);
    void TimelineVideo(const nubraunittesting::TestContext& context);
    void TVNImporters(const nubraunittesting::TestContext& context);
    void SerializeWarning(const nubraunittesting::TestContext& context);
    void imageAsset(const nubraunittesting::TestContext& context);
    void maskFrames(const nubraunittesting::TestContext& context);
    void MultipleAssets(const nubraunittesting::TestContext& context);
    void PIActivateTest(const nubraunittesting::TestContext& context);
    void soundAssets(const nubraunittesting::TestContext& context);
    void MotionTweenTest(const nubraunittesting::TestContext& context);
    void colorEdit(const nubraunittesting::TestContext& context);
    void convertSymbols(const nubraunittesting::TestContext& context);
    void shapes(const nubraunittesting::TestContext& context);
    void symbols(const nubraunittesting::TestContext& context);
    void BasicLibraryTest(const nubraunittesting::TestContext& context);
    void selectedSquare(const nubraunittesting::TestContext& context);
    void redstage(const nubraunittesting::TestContext& context);

    // One round trip of the document `file` (a "/" names a sub-folder) of
    // the media folder `folder`: read, written as the copy "<title>_copy"
    // beside it (a package, or with `outputIsFolder` the folder
    // "<title>_copyContents" holding "<title>_copy.xks"), compared part by
    // part, and the copy removed again.
    static void DoKSASaveAsAndDiff(const nubraunittesting::TestContext& context, const char* folder,
                                   const char* file, bool inputIsFolder, bool outputIsFolder);
    // The eight parts of the zip case's package below `root`, in order.
    static void GetFilesForZipTest(std::vector<File>& files, const Dir& root);
};

} // namespace KestoUnitTests
