// Checking a published movie by its dumps: the movie is dumped to XML by
// the built-in dumper and by the hosted compiler, each dump and the
// expected one are normalised, and the two normalised files are compared
// with allowed differences. Every file lies beside the movie under test.
#pragma once

#include "selftest/harness/OKStringDiff.h"

#include "ksadocmodel/messaging/src/Messages.h"

#include <string>
#include <vector>

namespace KestoUnitTests {

using revozodod::filesupport::File;

class SWFDumpDetails {
public:
    // The option texts are kept, not copied: pass literals.
    SWFDumpDetails(bool useCppDump, const char* cppDumpOption1, const char* cppDumpOption2, bool useJavaDump);
    ~SWFDumpDetails() = default;
    SWFDumpDetails(const SWFDumpDetails&) = delete;
    SWFDumpDetails& operator=(const SWFDumpDetails&) = delete;

    const char* m_cppDumpOption1;
    const char* m_cppDumpOption2;
    UTF16String m_cppExpectedDumpName;
    UTF16String m_javaExpectedDumpName;
    OKStringDiffVector m_cppOKDiffs;
    OKStringDiffVector m_javaOKDiffs;
    bool m_useCppDump;
    bool m_useJavaDump;
};

// The built-in dumper's command line: "swfdump", each option given, the
// movie, the dump (a null option leaves no entry).
std::vector<std::string> SwfDumpArguments(const char* option1, const char* option2, const std::string& swfPath,
                                          const std::string& dumpPath);
void SwfDumpFileWithCppLib(const File& swfFile, const File& swfDumpFile, const char* option1, const char* option2);
void SwfDumpFileWithJavaLib(const File& swfFile, const File& swfDumpFile);

void CompareSWFToSWFDump(const nubraunittesting::TestContext& context, File swfFile, const SWFDumpDetails& details,
                         const ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage& message);
void CompareKSAToSWFDump(const nubraunittesting::TestContext& context, const char* mediaSubfolder,
                         const char* documentName, const SWFDumpDetails& details);
void CompareSWFs(const nubraunittesting::TestContext& context, File swfFile, File expectedSwfFile,
                 SWFDumpDetails& details, const ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage& message);
void CompareKSAToSWF(const nubraunittesting::TestContext& context, const char* mediaSubfolder,
                     const char* documentName, const char* expectedSwfName, SWFDumpDetails& details);

// The built-in compression allowances (line 1 only): an expected movie
// element marked compressed="true" matches the same element uncompressed;
// the built-in dumper's also drops the "algorithm" attribute.
class JavaSwfDumpCompressionOKStringDiff : public OKStringDiff {
public:
    JavaSwfDumpCompressionOKStringDiff();
    bool DoCheckForMatch(IStringCompareData& string1, IStringCompareData& string2) const override;

protected:
    // The first text's line with the value replaced; false when it was not.
    bool Uncompressed(const UTF8String& line, UTF8String& out) const;

    UTF8String m_attribute = "compressed";
    UTF8String m_replacement = "false";
    UTF8String m_required = "true";
};

class CppSwfDumpCompressionOKStringDiff : public JavaSwfDumpCompressionOKStringDiff {
public:
    bool DoCheckForMatch(IStringCompareData& string1, IStringCompareData& string2) const override;

private:
    UTF8String m_algorithm = "algorithm";
};

} // namespace KestoUnitTests
