// The failed checks of a run: counted, worded and thrown. Apart from the
// test mode so that code which only makes checks (the dump normalisers)
// needs nothing of the application.
#include "selftest/harness/KestoUnitTests.h"

namespace KestoUnitTests {

std::int32_t sFailureCount = 0;

UTF16String FormatTestFailureMessage(const char* message, const char* file, int line, const char* function)
{
    revozodod::oUTF8StringStream text;
    text << (message ? message : "") << "; file: " << (file ? file : "") << "; line: " << line
         << "; function: " << (function ? function : "");
    return revozodod::utility::UTF8to16(text.str());
}

void ThrowTestFailure(const char* message, const char* file, int line, const char* function)
{
    ++sFailureCount;
    throw nubraunittesting::TestFailure(FormatTestFailureMessage(message, file, line, function));
}

} // namespace KestoUnitTests
