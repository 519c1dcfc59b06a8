// The application's test mode: the built-in suites run inside the fully
// started application, by name from the command line
// ("kestopro UnitTest [-path MEDIA] NAME"), their trace on standard output
// and the number of failed checks on standard error.
//
// A check fails through ThrowTestFailure, which counts the failure and
// throws it; the macros below give the check's source text, position and
// the bare name of the function that makes it.
#pragma once

#include "nubraunittesting/UnitTesting.h"
#include "revozodod/FileSupport.h"
#include "revozodod/Console.h"
#include "revozodod/Streams.h"
#include "revozodod/UTF.h"

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <sstream>
#include <vector>

namespace KestoUnitTests {

using revozodod::UTF16OutputStream;
using revozodod::UTF16String;
using revozodod::UTF8String;

// Failed checks of the present run.
extern std::int32_t sFailureCount;
// The test media folder and whether it is known ("-path", or found on
// first use).
extern revozodod::filesupport::Dir sUnitTestMediaDir;
extern bool sUnitTestMediaDirInitialized;
// Whether the media folder was given with "-path".
extern bool sUnitTestMediaDirFromPath;

// Starts the framework, registers the suites and the console command; at
// every start of the application.
void Initialize();
void Terminate();

// Runs the test named on the command line (arguments[0] the program,
// arguments[1] the "UnitTest..." switch); true when a check failed. The
// trace goes to `out` case by case, the failure count to `err` at the end.
bool Execute(const std::vector<UTF16String>& arguments);
bool Execute(const std::vector<UTF16String>& arguments, std::ostream& out, std::ostream& err);

// "<message>; file: <file>; line: <line>; function: <function>".
UTF16String FormatTestFailureMessage(const char* message, const char* file, int line, const char* function);
// Counts the failure, then throws it.
[[noreturn]] void ThrowTestFailure(const char* message, const char* file, int line, const char* function);

// "<message>Elapsed Time: 00:00:01.500000 clock ticks.  (1500 ms)\n".
void DisplayMessageInConsoleWithElapsedTime(const nubraunittesting::TestContext& context,
                                            std::chrono::microseconds elapsed, const UTF16String& message);
// The duration as hours (two digits at least), minutes and seconds, with
// six digits of fraction when there is one.
UTF8String FormatDuration(std::chrono::microseconds elapsed);

// The application's version and the size of its executable.
void DisplayAppTestInfo(UTF16OutputStream& out);

// Texts that test how names outside ASCII survive: Latin-extended,
// Cyrillic and Arabic letters with blanks between them, and CJK text
// with a character outside the basic plane (a surrogate pair).
namespace FIQAStrings {
extern const char16_t kLocString_HA[];
extern const char16_t kLocString_MB[];
} // namespace FIQAStrings

class PrintAppTestInfo : public revozodod::console::Command {
public:
    using Command::Command;
    static const UTF16String kName;
    static const UTF16String kDescription;
    void Execute(const UTF16String& arguments, UTF16OutputStream& out) override;
};

} // namespace KestoUnitTests

#define KS_UNITTEST_ASSERT(condition)                                                                        \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            ::KestoUnitTests::ThrowTestFailure(#condition, __FILE__, __LINE__, __func__);                    \
    } while (0)

// The explanation is anything a narrow stream takes: "a" << path.
#define KS_UNITTEST_ASSERT_MSG(condition, explanation)                                                       \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::ostringstream ksCheckText_;                                                                 \
            ksCheckText_ << #condition << " : " << explanation;                                              \
            ::KestoUnitTests::ThrowTestFailure(ksCheckText_.str().c_str(), __FILE__, __LINE__, __func__);    \
        }                                                                                                    \
    } while (0)

// The same checks failing with a text of their own in place of the
// condition's source (a suite whose failures must read the same whatever
// the code's spelling of the condition).
#define KS_UNITTEST_ASSERT_TEXT(condition, text)                                                             \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            ::KestoUnitTests::ThrowTestFailure(text, __FILE__, __LINE__, __func__);                          \
    } while (0)

#define KS_UNITTEST_ASSERT_TEXT_MSG(condition, text, explanation)                                            \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::ostringstream ksCheckText_;                                                                 \
            ksCheckText_ << text << " : " << explanation;                                                    \
            ::KestoUnitTests::ThrowTestFailure(ksCheckText_.str().c_str(), __FILE__, __LINE__, __func__);    \
        }                                                                                                    \
    } while (0)
