// The test description "testrun.xml" of the script interface suite: read
// and checked whole, with the comparisons it lists, before any script runs.
#include "UnitTests/JSAPITestRuns.h"

#include "XMLParser/ParseHandler.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "selftest/harness/FileCompare.h"
#include "selftest/harness/OKStringDiff.h"
#include "selftest/harness/SwfDumpCompare.h"

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

namespace KestoUnitTests {

using nubraunittesting::TestContext;
using ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage;

namespace {

// Names the suite in the failures raised here; the line and the function are passed beside it.
constexpr const char* kSource = "authortool/UnitTests/JSAPITest";

UTF8String U8(const UTF16String& text)
{
    return revozodod::utility::UTF16to8(text);
}

// A name the description may give: relative, inside the media folder (no
// leading separator, no ".." part, no drive).
bool IsInsideFolderName(const UTF16String& name)
{
    // An empty name is refused too. A colon is refused wherever it stands, which covers c:\x and
    // c:x alike.
    if (name.empty() || name.front() == u'/' || name.front() == u'\\' || name.find(u':') != UTF16String::npos)
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of(u"/\\", start);
        if (end == UTF16String::npos)
            end = name.size();
        if (name.compare(start, end - start, u"..") == 0)
            return false;
        // With no separator left, end is the size, so start passes it and the loop ends.
        start = end + 1;
    }
    return true;
}

// True when both paths lead to one file. weakly_canonical resolves the part of a path that exists
// and only normalises the rest, so a test file that has not been made yet can be compared too:
// ./a.ksa and a.ksa in one folder match. If either path cannot be resolved, the full path texts
// are compared as they stand.
bool SameFile(const File& a, const File& b)
{
    std::error_code error;
    const std::filesystem::path first = std::filesystem::weakly_canonical(std::filesystem::path(a.FullPath()), error);
    if (error)
        return a.FullPath() == b.FullPath();
    const std::filesystem::path second = std::filesystem::weakly_canonical(std::filesystem::path(b.FullPath()), error);
    return error ? a.FullPath() == b.FullPath() : first == second;
}

// Clears a test file both before the scripts run and after a comparison has held; a missing file
// is no error.
void DeleteIfThere(const File& file)
{
    if (file.Exists())
        file.Delete();
}

class BinaryFileDiff : public JSAPITestDiff {
public:
    using JSAPITestDiff::JSAPITestDiff;
    void DoDiff(const PlayerTargetAutoUpdatedMessage&) override
    {
        AssertBinaryFileContentsEqual(m_goodFile, m_testFile, "binary file " + FileNames());
        // Comes after the assertion, so a mismatch that throws leaves the test file on disk. The
        // comparisons below keep the same order.
        DeleteIfThere(m_testFile);
    }
};

class TextFileDiff : public JSAPITestDiff {
public:
    using JSAPITestDiff::JSAPITestDiff;
    void DoDiff(const PlayerTargetAutoUpdatedMessage&) override
    {
        AssertTextFileContentsEqual(m_goodFile, m_testFile, "text file " + FileNames(), OKStringDiffVector());
        DeleteIfThere(m_testFile);
    }
};

class SwfDumpDiff : public JSAPITestDiff {
public:
    SwfDumpDiff(const TestContext& context, const File& goodFile, const File& testFile, bool useJava, bool useCpp)
        : JSAPITestDiff(context, goodFile, testFile), m_useJavaSwfDump(useJava), m_useCPlusPlusSwfDump(useCpp)
    {
    }
    void DoDiff(const PlayerTargetAutoUpdatedMessage& message) override
    {
        // The C++ switch goes in first here and the Java switch last, while this class's
        // constructor takes them the other way round. Both are bool, so a swap would compile
        // unnoticed.
        SWFDumpDetails details(m_useCPlusPlusSwfDump, "-a", nullptr, m_useJavaSwfDump);
        // The test file is passed before the good file, the reverse of the two file assertions
        // above.
        CompareSWFs(m_context, m_testFile, m_goodFile, details, message);
        DeleteIfThere(m_testFile);
    }

private:
    bool m_useJavaSwfDump;
    bool m_useCPlusPlusSwfDump;
};

// StartComparison overwrites each of these fields, passing its own default for a missing
// attribute. The two sets of defaults agree, so change them together.
struct XKSSwitches {
    bool compareDOMDocument = true;
    bool comparePublishSettings = true;
    bool compareMobileSettings = true;
    bool comparePrinterSettings = false;
    bool comparePublishHistory = false;
    bool compareMetadataXml = false;
    bool goodFileExploded = false;
    bool testFileExploded = false;
};

class XKSDiff : public JSAPITestDiff {
public:
    // Whether the folder is new has to be settled now, while the description is read: once the
    // script has run, the folder would exist either way. For an exploded out/doc.xks with no
    // folder out yet, m_madeFolder is true and DoDiff removes out; had out been there, only
    // doc.xks would be deleted.
    XKSDiff(const TestContext& context, const File& goodFile, const File& testFile, const Dir& testDir,
            const XKSSwitches& switches)
        : JSAPITestDiff(context, goodFile, testFile), m_switches(switches),
          // Only a folder the script makes is removed again, never the
          // media folder or a folder that was there before.
          m_madeFolder(switches.testFileExploded && !testFile.Parent().Exists() &&
                       testFile.Parent().FullPath() != testDir.FullPath())
    {
    }
    void DoDiff(const PlayerTargetAutoUpdatedMessage& message) override
    {
        // The switches say what to compare and the flags what to leave out, so a flag is added for
        // each switch that is off. The default switches give kIgnorePrinterSettings,
        // kIgnorePublishHistory and kIgnoreMetadataFile.
        unsigned flags = 0;
        if (!m_switches.compareDOMDocument)
            flags |= kSkipDOMDocument;
        if (!m_switches.comparePublishSettings)
            flags |= kIgnorePublishSettingsFile;
        if (!m_switches.compareMobileSettings)
            flags |= kIgnoreMobileSettingsFile;
        if (!m_switches.comparePrinterSettings)
            flags |= kIgnorePrinterSettings;
        if (!m_switches.comparePublishHistory)
            flags |= kIgnorePublishHistory;
        if (!m_switches.compareMetadataXml)
            flags |= kIgnoreMetadataFile;
        AssertKSAFileContentsEqual(m_context, m_goodFile, m_testFile, flags, message, m_switches.goodFileExploded,
                                   m_switches.testFileExploded, OKStringDiffVector());
        if (m_madeFolder)
            m_testFile.Parent().Delete();
        else
            DeleteIfThere(m_testFile);
    }

private:
    XKSSwitches m_switches;
    bool m_madeFolder;
};

// Reads the description; the first error is kept (and the rest of the
// description ignored) for the caller to fail with once the parser is done.
class JSAPITestXMLHandler : public revozodod::xml::AbstractParseHandler {
public:
    // Keeps references to the context and the description, so both must outlive the handler. The
    // helper script is chosen once here and shared by all the runners.
    JSAPITestXMLHandler(const TestContext& context, const Dir& testDir, bool textDocOnTop,
                        JSAPITestDescription& description)
        : m_context(context), m_testDir(testDir),
          m_openDocFnFile(testDir, textDocOnTop ? u"openDocAndTextDocFn.jsks" : u"openDocFn.jsks"),
          m_textDocOnTop(textDocOnTop), m_description(description)
    {
    }

    void StartElement(const std::u16string& name, const revozodod::xml::AttributeList& attributes) override
    {
        // Once an error is kept, later elements are skipped. The code below therefore never meets
        // the state a failed element leaves behind, such as a script tag whose runner was not
        // made.
        if (m_failure)
            return;
        if (name == u"jsapiTest") {
            m_description.m_verbose = Boolean(attributes, u"verbose", false);
        } else if (name == u"script") {
            // The pointer is set from a script's start tag to its end tag, so a pointer still set
            // here means that one script stands inside another.
            if (!Check(!m_currentScriptRunner, "!m_currentScriptRunner",
                       "nested script tags not allowed in testrun.xml", __LINE__, "StartElement"))
                return;
            // Value gives an empty string both for a missing attribute and for an empty one, so
            // the check below refuses the two alike.
            const UTF16String scriptFileName = Value(attributes, u"file");
            if (!Check(!scriptFileName.empty(), "!scriptFileName.empty()", "file attribute required in script tag",
                       __LINE__, "StartElement") ||
                !CheckInside(u"file", scriptFileName))
                return;
            const File scriptFile = CreateFileFromRelativePath(m_testDir, scriptFileName);
            if (!Check(scriptFile.Exists(), "scriptFile.Exists()", U8(scriptFile.FullPath()), __LINE__, "StartElement"))
                return;
            auto runner = std::make_unique<JSAPITestScriptRunner>();
            runner->m_scriptFile = scriptFile;
            runner->m_openDocFnFile = m_openDocFnFile;
            runner->m_checkReturnValue = Boolean(attributes, u"checkReturnValue", false);
            runner->m_createNewDoc = Boolean(attributes, u"createNewDoc", false);
            runner->m_textDocOnTop = m_textDocOnTop;
            // The description owns the runner. The raw pointer stays good when the vector grows,
            // because only the unique_ptr is moved and not the runner.
            m_currentScriptRunner = runner.get();
            m_description.m_scriptRunners.push_back(std::move(runner));
        } else if (name == u"checkFilesEqual" || name == u"checkSwfDumpsEqual" || name == u"checkTraceLogsEqual" ||
                   name == u"checkXKSEqual") {
            // checkTraceLogsEqual counts as a known tag here, but StartComparison fails the
            // description for it.
            StartComparison(name, attributes);
        } else {
            // An unknown tag is an error, so a misspelt comparison cannot be passed over in
            // silence.
            Check(false, "FALSE", "unknown tag " + U8(name) + " in testrun.xml", __LINE__, "StartElement");
        }
    }

    void EndElement(const std::u16string& name) override
    {
        // Only script keeps state open between its tags; the ends of other elements need nothing
        // done.
        if (m_failure || name != u"script")
            return;
        if (Check(m_currentScriptRunner != nullptr, "m_currentScriptRunner", "", __LINE__, "EndElement"))
            m_currentScriptRunner = nullptr;
    }

    // The parser reports the elements in their namespace form.
    void StartElementWithNamespace(const std::u16string& qualifiedName, const std::u16string&, const std::u16string&,
                                   const revozodod::xml::AttributeList& attributes) override
    {
        // The namespace is not looked at, but a prefix stays in the qualified name: x:script would
        // be an unknown tag.
        StartElement(qualifiedName, attributes);
    }
    void EndElementWithNamespace(const std::u16string& qualifiedName, const std::u16string&,
                                 const std::u16string&) override
    {
        EndElement(qualifiedName);
    }

    // Fails the case with the first error, if there was one.
    void ThrowFirstFailure() const
    {
        // Called after ParseDocument has returned, so that no test failure is thrown through the
        // parser's callbacks.
        if (m_failure)
            ThrowTestFailure(m_failure->text.c_str(), kSource, m_failure->line, m_failure->function);
    }

private:
    // The function is kept as a bare pointer, so callers must pass text that outlives the handler;
    // they pass string literals.
    struct Failure {
        std::string text;
        int line;
        const char* function;
    };

    // Returns the condition, so callers can leave at once. Only the first failure is stored; a
    // later false check still returns false but changes nothing. The text is the condition,
    // followed by the message if there is one, as in "FALSE : unknown tag foo in testrun.xml". In
    // a verbose run it is also traced at once, before the parser is done.
    bool Check(bool condition, const char* conditionText, const std::string& message, int line, const char* function)
    {
        if (condition || m_failure)
            return condition;
        std::string text = conditionText;
        if (!message.empty())
            text += " : " + message;
        if (m_context.IsVerbose())
            m_context.TraceOut() << FormatTestFailureMessage(text.c_str(), kSource, line, function) << u"\n";
        m_failure = Failure{text, line, function};
        return false;
    }

    // Must pass before a File is built from the name, since test files are deleted and good files
    // opened by that path.
    bool CheckInside(const char16_t* attribute, const UTF16String& fileName)
    {
        return Check(IsInsideFolderName(fileName), "IsInsideFolderName(fileName)",
                     U8(attribute) + " \"" + U8(fileName) + "\" is no relative path inside the media folder", __LINE__,
                     "StartElement");
    }

    static UTF16String Value(const revozodod::xml::AttributeList& attributes, const char16_t* name)
    {
        for (const auto& attribute : attributes)
            if (attribute.qualifiedName == name)
                return attribute.value;
        return {};
    }

    static bool Has(const revozodod::xml::AttributeList& attributes, const char16_t* name)
    {
        for (const auto& attribute : attributes)
            if (attribute.qualifiedName == name)
                return true;
        return false;
    }

    // Only "true" is true; a missing attribute takes the default.
    static bool Boolean(const revozodod::xml::AttributeList& attributes, const char16_t* name, bool def)
    {
        // The match is exact: verbose="True" or "1" gives false. An attribute that is present but
        // empty is false as well, even where the default is true, because Has finds it.
        return Has(attributes, name) ? Value(attributes, name) == u"true" : def;
    }

    // Checks one comparison tag and adds its diff to the open script. The order matters: both
    // names are checked before paths are made from them, and the diff is created last because its
    // constructor already deletes the test file. The good file must exist by now, while the test
    // file need not.
    void StartComparison(const std::u16string& name, const revozodod::xml::AttributeList& attributes)
    {
        const UTF8String element = U8(name);
        if (!Check(m_currentScriptRunner != nullptr, "m_currentScriptRunner",
                   element + " tag must appear within a script tag", __LINE__, "StartElement"))
            return;
        const UTF16String goodFileName = Value(attributes, u"goodFile");
        if (!Check(!goodFileName.empty(), "!goodFileName.empty()", "goodFile attribute required in " + element + " tag",
                   __LINE__, "StartElement"))
            return;
        const UTF16String testFileName = Value(attributes, u"testFile");
        if (!Check(!testFileName.empty(), "!testFileName.empty()", "testFile attribute required in " + element + " tag",
                   __LINE__, "StartElement"))
            return;
        if (!CheckInside(u"goodFile", goodFileName) || !CheckInside(u"testFile", testFileName))
            return;
        const File goodFile = CreateFileFromRelativePath(m_testDir, goodFileName);
        if (!Check(goodFile.Exists(), "goodFile.Exists()", U8(goodFile.FullPath()), __LINE__, "StartElement"))
            return;
        const File testFile = CreateFileFromRelativePath(m_testDir, testFileName);
        // The output is deleted before the script runs: it may not be the
        // expected file itself, however it is spelt.
        if (!Check(!SameFile(goodFile, testFile), "!SameFile(goodFile, testFile)",
                   "testFile \"" + U8(testFileName) + "\" is the goodFile of " + element + " tag", __LINE__,
                   "StartElement"))
            return;
        std::unique_ptr<JSAPITestDiff> diff;
        if (name == u"checkFilesEqual") {
            // Any other type, or none, gives the binary comparison.
            if (Value(attributes, u"type") == u"text")
                diff = std::make_unique<TextFileDiff>(m_context, goodFile, testFile);
            else
                diff = std::make_unique<BinaryFileDiff>(m_context, goodFile, testFile);
        } else if (name == u"checkSwfDumpsEqual") {
            diff = std::make_unique<SwfDumpDiff>(m_context, goodFile, testFile,
                                                 Boolean(attributes, u"useJavaSwfDump", true),
                                                 Boolean(attributes, u"useCPlusPlusSwfDump", true));
        } else if (name == u"checkXKSEqual") {
            XKSSwitches s;
            s.compareDOMDocument = Boolean(attributes, u"compareDOMDocument", true);
            s.comparePublishSettings = Boolean(attributes, u"comparePublishSettings", true);
            s.compareMobileSettings = Boolean(attributes, u"compareMobileSettings", true);
            s.comparePrinterSettings = Boolean(attributes, u"comparePrinterSettings", false);
            s.comparePublishHistory = Boolean(attributes, u"comparePublishHistory", false);
            s.compareMetadataXml = Boolean(attributes, u"compareMetadataXml", false);
            s.goodFileExploded = Boolean(attributes, u"goodFileExploded", false);
            s.testFileExploded = Boolean(attributes, u"testFileExploded", false);
            diff = std::make_unique<XKSDiff>(m_context, goodFile, testFile, m_testDir, s);
        } else {
            // Trace logs are not compared.
            Check(false, "FALSE", "", __LINE__, "StartElement");
            return;
        }
        m_currentScriptRunner->m_diffs.push_back(std::move(diff));
    }

    const TestContext& m_context;
    Dir m_testDir;
    File m_openDocFnFile;
    bool m_textDocOnTop;
    JSAPITestDescription& m_description;
    // Not owned: it points to a runner held by m_description and is null outside a script element.
    JSAPITestScriptRunner* m_currentScriptRunner = nullptr;
    std::optional<Failure> m_failure;
};

} // namespace

JSAPITestDiff::JSAPITestDiff(const TestContext& context, const File& goodFile, const File& testFile)
    : m_context(context), m_goodFile(goodFile), m_testFile(testFile)
{
    // Happens as each comparison tag is read, so the test files of earlier tags are already gone
    // even when a later tag fails the description.
    DeleteIfThere(m_testFile);
}

UTF8String JSAPITestDiff::FileNames() const
{
    return "diff of " + U8(m_goodFile.FullPath()) + " and " + U8(m_testFile.FullPath());
}

JSAPITestDescription ReadJSAPITestDescription(const TestContext& context, const Dir& testDir, bool textDocOnTop)
{
    JSAPITestDescription description;
    const File xmlFile(testDir, u"testrun.xml");
    auto owned = std::make_unique<JSAPITestXMLHandler>(context, testDir, textDocOnTop, description);
    // The parser takes over the handler below; this pointer stays usable as long as the parser
    // lives, which is to the end of the function.
    JSAPITestXMLHandler* handler = owned.get();
    std::unique_ptr<revozodod::xml::AbstractDocParser> parser = revozodod::xml::GetParser(std::move(owned));
    if (!parser)
        ThrowTestFailure("parser != NULL", kSource, __LINE__, "DoScriptTest");
    const int parsed = parser->ParseDocument(xmlFile.FullPath());
    // Comes before the look at the parse result, so an error found in the elements is reported in
    // its own words and not as a general parse failure.
    handler->ThrowFirstFailure();
    if (parsed != revozodod::xml::kParseOK) {
        std::ostringstream text;
        text << "parser->ParseDocument(xmlFile.FullPath()) == eNoError : " << U8(xmlFile.FullPath());
        ThrowTestFailure(text.str().c_str(), kSource, __LINE__, "DoScriptTest");
    }
    return description;
}

} // namespace KestoUnitTests
