// The report of a writer call's answer on standard output.
#include "wadrel/QELTError.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One call and its expected outcome: printed is the whole of standard output, and fatal is the
// answer that tells the writer to stop.
struct ReportCase {
    int64_t severity;
    const char* message;
    const char* printed;
    bool fatal;
};

TEST(QELTErrorReport, PrintsEachSeverityAndAnswersWhetherItStopsTheWriting)
{
    // Only the error severity is fatal. The unknown values 0, 4 and -1 are printed as warnings,
    // and a null or empty message silences warnings but not the two error kinds.
    const ReportCase cases[] = {
        {xqelt::kQELTSeverityError, "no room", "XKS Writer - Error - no room\n\n", true},
        {xqelt::kQELTSeverityNonFatal, "skipped a frame",
            "XKS Writer - Non-Fatal Error - skipped a frame\n\n", false},
        {xqelt::kQELTSeverityWarning, "odd name", "XKS Writer - Warning - odd name\n\n", false},
        {0, "zero", "XKS Writer - Warning - zero\n\n", false},
        {4, "above the error level", "XKS Writer - Warning - above the error level\n\n", false},
        {-1, "negative", "XKS Writer - Warning - negative\n\n", false},
        {xqelt::kQELTSeverityError, nullptr, "XKS Writer - Error - \n\n", true},
        {xqelt::kQELTSeverityNonFatal, nullptr, "XKS Writer - Non-Fatal Error - \n\n", false},
        // A warning that names nothing is not written.
        {xqelt::kQELTSeverityWarning, nullptr, "", false},
        {xqelt::kQELTSeverityWarning, "", "", false},
        {0, nullptr, "", false},
        {xqelt::kQELTSeverityNonFatal, "", "XKS Writer - Non-Fatal Error - \n\n", false},
        // The message goes out as text, never as a format.
        {xqelt::kQELTSeverityError, "100% %s %n", "XKS Writer - Error - 100% %s %n\n\n", true},
    };
    for (const ReportCase& c : cases) {
        // All rows share one loop, so the trace is what names the failing row. A null message is
        // replaced before it is streamed.
        SCOPED_TRACE(testing::Message() << "severity " << c.severity << ", message "
                                        << (c.message ? c.message : "(null)"));
        const xqelt::QELTError record(xqelt::kQELTErrorWriter, 7, c.severity, c.message);
        testing::internal::CaptureStdout();
        const bool fatal = xqelt::PrintWriterResult(&record);
        // The capture ends before the checks because gtest writes its own failure reports to
        // standard output, where they would otherwise be swallowed.
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(fatal, c.fatal);
        EXPECT_EQ(printed, c.printed);
    }
}

// A null record stands for a call that went well: nothing is printed and writing continues.
TEST(QELTErrorReport, NullRecordPrintsNothingAndGoesOn)
{
    testing::internal::CaptureStdout();
    const bool fatal = xqelt::PrintWriterResult(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(fatal);
}

}  // namespace
