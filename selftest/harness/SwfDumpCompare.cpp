#include "selftest/harness/SwfDumpCompare.h"

#include "selftest/harness/FileCompare.h"
#include "selftest/harness/HarnessText_p.h"
#include "selftest/harness/PlayerTargetDiffs.h"
#include "selftest/harness/TestMedia.h"
#include "selftest/harness/SwfDumpHandler.h"
#include "selftest/swfdumplib/SwfDump.h"

#include "ASCompiler/AuthASC.h"
#include "ASCompiler/AuthASCJNIDozade.h"
#include "XMLParser/ParseHandler.h"

#include <memory>

namespace KestoUnitTests {

using detail::U8;
using ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage;

// ---------------------------------------------------------------------------
// Details and compression allowances

SWFDumpDetails::SWFDumpDetails(bool useCppDump, const char* cppDumpOption1, const char* cppDumpOption2,
                               bool useJavaDump)
    : m_cppDumpOption1(cppDumpOption1), m_cppDumpOption2(cppDumpOption2), m_useCppDump(useCppDump),
      m_useJavaDump(useJavaDump)
{
    m_cppOKDiffs.m_diffs.push_back(new CppSwfDumpCompressionOKStringDiff);
    m_javaOKDiffs.m_diffs.push_back(new JavaSwfDumpCompressionOKStringDiff);
}

JavaSwfDumpCompressionOKStringDiff::JavaSwfDumpCompressionOKStringDiff()
{
    m_string1LineNum = 1;
    m_string2LineNum = 1;
}

bool JavaSwfDumpCompressionOKStringDiff::Uncompressed(const UTF8String& line, UTF8String& out) const
{
    out = line;
    return ReplaceAttribute(out, m_attribute, m_replacement, &m_required);
}

bool JavaSwfDumpCompressionOKStringDiff::DoCheckForMatch(IStringCompareData& string1,
                                                        IStringCompareData& string2) const
{
    UTF8String line;
    Uncompressed(string1.m_currentLine, line);
    return line == string2.m_currentLine;
}

bool CppSwfDumpCompressionOKStringDiff::DoCheckForMatch(IStringCompareData& string1,
                                                       IStringCompareData& string2) const
{
    UTF8String line;
    if (Uncompressed(string1.m_currentLine, line))
        RemoveAttribute(line, m_algorithm, nullptr);
    return line == string2.m_currentLine;
}

// ---------------------------------------------------------------------------
// Dumping

std::vector<std::string> SwfDumpArguments(const char* option1, const char* option2, const std::string& swfPath,
                                          const std::string& dumpPath)
{
    std::vector<std::string> arguments = {"swfdump"};
    if (option1)
        arguments.push_back(option1);
    if (option2)
        arguments.push_back(option2);
    arguments.push_back(swfPath);
    arguments.push_back(dumpPath);
    return arguments;
}

void SwfDumpFileWithCppLib(const File& swfFile, const File& swfDumpFile, const char* option1, const char* option2)
{
    const std::string swfPath = U8(swfFile.FullPath());
    const std::vector<std::string> arguments = SwfDumpArguments(option1, option2, swfPath, U8(swfDumpFile.FullPath()));
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    const int argc = static_cast<int>(argv.size());
    const std::string message = "Failed to swfdump: " + swfPath;
    KS_UNITTEST_ASSERT_MSG(swfdumplib::SwfDump(argc, argv.data()) == 0, message);
    KS_UNITTEST_ASSERT_MSG(swfDumpFile.Exists(), message);
}

void SwfDumpFileWithJavaLib(const File& swfFile, const File& swfDumpFile)
{
    const std::string swfFileName = U8(swfFile.FullPath());
    const std::string message = "Failed to swfdump: " + swfFileName;
    AuthASC driver(nullptr, true, true);
    AuthASCJNIDozade authASCJNIDozade(&driver);
    KS_UNITTEST_ASSERT(authASCJNIDozade.Init());
    KS_UNITTEST_ASSERT_MSG(authASCJNIDozade.ASC_DumpSwf(swfFileName, U8(swfDumpFile.FullPath())), message);
    KS_UNITTEST_ASSERT_MSG(swfDumpFile.Exists(), message);
}

namespace {

// "a.swfdump.good.cpp.xml" -> "a.swfdump.good.cpp.fixed.xml".
UTF16String FixedName(const UTF16String& name)
{
    return (name.size() >= 4 ? name.substr(0, name.size() - 4) : name) + u".fixed.xml";
}

} // namespace

void CompareSWFToSWFDump(const nubraunittesting::TestContext& context, File swfFile, const SWFDumpDetails& details,
                         const PlayerTargetAutoUpdatedMessage& message)
{
    AssertFileExists(swfFile);
    const revozodod::filesupport::Dir folder = swfFile.Parent();
    const UTF16String title = swfFile.GetTitle();
    // The fresh side is normalised without any change of player target.
    const PlayerTargetAutoUpdatedMessage none;
    if (details.m_useCppDump) {
        const File cppTestSwfDumpFile(folder, title + u".swfdump.test.cpp.xml");
        const File cppTestFixedFile(folder, title + u".swfdump.test.cpp.fixed.xml");
        SwfDumpFileWithCppLib(swfFile, cppTestSwfDumpFile, details.m_cppDumpOption1, details.m_cppDumpOption2);
        KS_UNITTEST_ASSERT_MSG(NormalizeSwfDump<CppSwfDumpHandler>(cppTestSwfDumpFile, cppTestFixedFile, context, none),
                               U8(cppTestSwfDumpFile.GetName()));
        AssertFileExists(cppTestFixedFile);
        const File cppGoodSwfDumpFile(folder, details.m_cppExpectedDumpName);
        AssertFileExists(cppGoodSwfDumpFile);
        const File cppGoodFixedFile(folder, FixedName(details.m_cppExpectedDumpName));
        KS_UNITTEST_ASSERT_MSG(NormalizeSwfDump<CppSwfDumpHandler>(cppGoodSwfDumpFile, cppGoodFixedFile, context, message),
                               U8(cppGoodSwfDumpFile.GetName()));
        AssertFileExists(cppGoodFixedFile);
        AssertTextFileContentsEqual(cppGoodFixedFile, cppTestFixedFile, "", details.m_cppOKDiffs);
        cppTestSwfDumpFile.Delete();
        cppTestFixedFile.Delete();
        cppGoodFixedFile.Delete();
    }
    if (details.m_useJavaDump) {
        const File javaTestSwfDumpFile(folder, title + u".swfdump.test.java.xml");
        const File javaTestFixedFile(folder, title + u".swfdump.test.java.fixed.xml");
        SwfDumpFileWithJavaLib(swfFile, javaTestSwfDumpFile);
        KS_UNITTEST_ASSERT_MSG(NormalizeSwfDump<JavaSwfDumpHandler>(javaTestSwfDumpFile, javaTestFixedFile, context, none),
                               U8(javaTestSwfDumpFile.GetName()));
        AssertFileExists(javaTestFixedFile);
        const File javaGoodSwfDumpFile(folder, details.m_javaExpectedDumpName);
        AssertFileExists(javaGoodSwfDumpFile);
        const File javaGoodFixedFile(folder, FixedName(details.m_javaExpectedDumpName));
        KS_UNITTEST_ASSERT_MSG(
            NormalizeSwfDump<JavaSwfDumpHandler>(javaGoodSwfDumpFile, javaGoodFixedFile, context, message),
            U8(javaGoodSwfDumpFile.GetName()));
        AssertFileExists(javaGoodFixedFile);
        AssertTextFileContentsEqual(javaGoodFixedFile, javaTestFixedFile, "", details.m_javaOKDiffs);
        javaTestSwfDumpFile.Delete();
        javaTestFixedFile.Delete();
        javaGoodFixedFile.Delete();
    }
}

void CompareKSAToSWFDump(const nubraunittesting::TestContext& context, const char* mediaSubfolder,
                         const char* documentName, const SWFDumpDetails& details)
{
    const File testKsaFile(GetTestDir(mediaSubfolder), revozodod::utility::AsciiToUTF16(documentName ? documentName : ""));
    AssertFileExists(testKsaFile);
    PlayerTargetAutoUpdatedListener listener;
    const std::string message = "Failed to compile: " + U8(testKsaFile.FullPath());
    KS_UNITTEST_ASSERT_MSG(compileKSA(testKsaFile.FullPath()), message);
    const PlayerTargetAutoUpdatedMessage change = listener.LastOrNone();
    CompareSWFToSWFDump(context, File(testKsaFile.Parent(), testKsaFile.GetTitle() + u".swf"), details, change);
}

namespace {

// Dumps the expected movie beside the movie under test, by the dumpers in
// use; the names go into the details.
std::vector<File> DumpExpected(const File& expectedSwfFile, const revozodod::filesupport::Dir& folder,
                               SWFDumpDetails& details)
{
    std::vector<File> made;
    const UTF16String title = expectedSwfFile.GetTitle();
    if (details.m_useCppDump) {
        details.m_cppExpectedDumpName = title + u".swfdump.good.cpp.xml";
        const File dump(folder, details.m_cppExpectedDumpName);
        SwfDumpFileWithCppLib(expectedSwfFile, dump, details.m_cppDumpOption1, details.m_cppDumpOption2);
        made.push_back(dump);
    }
    if (details.m_useJavaDump) {
        details.m_javaExpectedDumpName = title + u".swfdump.good.java.xml";
        const File dump(folder, details.m_javaExpectedDumpName);
        SwfDumpFileWithJavaLib(expectedSwfFile, dump);
        made.push_back(dump);
    }
    return made;
}

} // namespace

void CompareSWFs(const nubraunittesting::TestContext& context, File swfFile, File expectedSwfFile,
                 SWFDumpDetails& details, const PlayerTargetAutoUpdatedMessage& message)
{
    AssertFileExists(swfFile);
    AssertFileExists(expectedSwfFile);
    const std::vector<File> made = DumpExpected(expectedSwfFile, swfFile.Parent(), details);
    CompareSWFToSWFDump(context, swfFile, details, message);
    for (const File& dump : made)
        dump.Delete();
}

void CompareKSAToSWF(const nubraunittesting::TestContext& context, const char* mediaSubfolder,
                     const char* documentName, const char* expectedSwfName, SWFDumpDetails& details)
{
    const File testKsaFile(GetTestDir(mediaSubfolder), revozodod::utility::AsciiToUTF16(documentName ? documentName : ""));
    AssertFileExists(testKsaFile);
    const File expectedSwfFile(testKsaFile.Parent(),
                               revozodod::utility::AsciiToUTF16(expectedSwfName ? expectedSwfName : ""));
    AssertFileExists(expectedSwfFile);
    const std::vector<File> made = DumpExpected(expectedSwfFile, testKsaFile.Parent(), details);
    CompareKSAToSWFDump(context, mediaSubfolder, documentName, details);
    for (const File& dump : made)
        dump.Delete();
}

} // namespace KestoUnitTests
