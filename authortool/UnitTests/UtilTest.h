// The built-in suite "util": the harness's own tools. The SWF dumper
// against stored dumps of a published document, the tolerant text
// comparison on fixed texts, and the UTF-8 line reader on fixed byte
// streams at many buffer sizes, and the path helpers on fixed tables.
#pragma once

#include "selftest/harness/KestoTestSuites.h"
#include "selftest/harness/KestoUnitTests.h"

#include <vector>

namespace KestoUnitTests {

// Reads the bytes once for each buffer size 1024 and 1 to 9 and compares
// every line and the number of lines; a mismatch names the stream, the
// buffer size and (for a line) its zero-based number.
void DoMultipleUTF8toUTF16LineReaderTest(unsigned char* bytes, unsigned long long byteCount, int expectedLineCount,
                                         const std::vector<UTF16String>& expectedLines, const UTF8String& streamName);

class UtilTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "util";
    static nubraunittesting::Test* CreateTest();

    void SwfDumpTest(const nubraunittesting::TestContext& context);
    void DiffTest(const nubraunittesting::TestContext& context);
    void UTF8toUTF16LineReaderTest(const nubraunittesting::TestContext& context);
    void FilePathUtilsTest(const nubraunittesting::TestContext& context);
};

} // namespace KestoUnitTests
