// The program's own code-model service (the hosted compiler's Java classes
// and the player class library of the build) through the JNI connection:
// completions after "." in a frame script (of the player's classes and of
// the document's own on its source path) and in a class file, a type list,
// the import an accepted type needs, the definitions of a call and the
// qualified names help looks up. Every answer is read back from the manager
// as the code hints read it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CodeView/CodeModel/CodeModelJNIDozade.h"
#include "CodeView/CodeModel/CodeModelManager.h"
#include "CodeView/CodeModel/CodeModelWarningMessage.h"
#include "Java/JavaVMSupport.h"

namespace {

using kestoauth::CodeModelJNIDozade;
using kestoauth::CodeModelManager;
using kestoauth::CodeModelWarningMessage;

// Keeps just the level of each broadcast, in order of arrival. A test has to register it and
// unregister it before it goes out of scope.
class WarningLog : public orrin::messaging::Listener<const CodeModelWarningMessage&> {
public:
    void ListenToMessage(const CodeModelWarningMessage& message) override { levels.push_back(message.level); }
    std::vector<int> levels;
};

constexpr const char16_t* kProject = u"/w/d.ksa";
constexpr const char16_t* kFrame = u"/w/d.ksa.as";

std::u16string Wide(const std::string& s)
{
    // Each byte becomes one UTF-16 unit with no UTF-8 decoding, which holds for ASCII paths.
    return std::u16string(s.begin(), s.end());
}

// Runs the service on one project with one open frame script. The look-ups go through `service`,
// but their answers are read from the manager's single instance, so both have to be shut down
// after each test.
class CodeModelHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        JNIEnv* env = nullptr;
        const CString classPath(Wide(KESTO_CM_SERVICE_JAR).c_str());
        ASSERT_TRUE(JavaVMSupport::GetJVM(&env, &classPath));
        JavaVM* vm = nullptr;
        env->GetJavaVM(&vm);
        ASSERT_TRUE(service.Init(vm, env));
        service.Start(u"/tmp/cm-cache", u"/tmp/", u"/tmp/bundle-cache", 800);
        // Each class path entry is a prefix, a folder and ";": "src:" for the example's sources,
        // "lib:" for the player's classes.
        const std::u16string classes = u"src:" + Wide(KESTO_CM_EXAMPLE_FOLDER) + u"/;lib:" +
                                       Wide(KESTO_CM_PLAYER_FOLDER) + u"/;";
        ASSERT_TRUE(service.LoadProject(kProject, classes));
        // The last argument is 1 for this frame script; the class file Main.as is opened with 0
        // further down.
        ASSERT_TRUE(service.OpenFileInProject(kProject, kFrame, 1));
        WaitForCache(kFrame);
    }

    // The service reads the project's classes in the background; until
    // then its look-ups answer the warning of the cache being built.
    void WaitForCache(const char16_t* file)
    {
        // Up to 600 tries with 50 ms between them, so about 30 seconds besides the look-ups
        // themselves.
        for (int i = 0; i < 600; ++i) {
            service.LookupCompletionProposals(file, "this.", 5, 1);
            // Only this exact warning keeps the loop going. Any other result, "*codehint_2" or an
            // empty one included, ends the wait.
            if (Result() != "*codehint_1")
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // FAIL returns from this helper only. When SetUp calls it, gtest then skips the test body,
        // but a test that calls it directly runs on.
        FAIL() << "the service never read the project's classes";
    }

    void TearDown() override
    {
        // The service stops while the manager that takes its answers still exists.
        service.Stop();
        CodeModelManager::Terminate();
    }

    // Reads the last stored answer, whichever look-up made it: completion, call definitions and
    // import proposals all share this one result. A look-up without an answer leaves the older
    // text here, so callers check the look-up's return value as well.
    static std::string Result()
    {
        std::string out;
        CodeModelManager::Instance()->GetCompletionProposals(out);
        return out;
    }

    // A negative offset puts the caret at the end of the text. The failed expectation does not
    // stop the function, so what it returns then may be the answer of an earlier look-up.
    std::string Complete(const std::string& text, const char16_t* file = kFrame, int offset = -1)
    {
        EXPECT_TRUE(service.LookupCompletionProposals(file, text, offset < 0 ? static_cast<int>(text.size()) : offset, 1));
        return Result();
    }

    CodeModelJNIDozade service;
};

TEST_F(CodeModelHost, FrameScriptCompletionsNameTheMembersOfTheTypeBeforeTheDot)
{
    struct Case {
        const char* text;
        std::vector<const char*> entries;
    } const cases[] = {
        {"this.", {"b[addChild(child:DisplayObject) : DisplayObject]#0|", "b[gotoAndStop(", "a[currentFrame : int]#0|"}},
        {"var s:Sprite = new Sprite(); s.", {"b[addChild(child:DisplayObject) : DisplayObject]#0|", "a[graphics : Graphics]#0|"}},
        {"var s:String = \"a\"; s.", {"a[length : int]#0|", "b[charAt("}},
        {"stop(); gotoAnd", {"b[gotoAndPlay(", "b[gotoAndStop("}},
        {"var m:Main = new Main(); m.", {"b[gotoAndStop(", "b[addChild("}},
        {"new Spr", {"c[Sprite - kesto.display]#3|"}},
        {"Math.", {"b[round("}},
        {"var r:Number = Math.", {"b[round("}},
        {"var r:Number = Math.r", {"b[round("}},
        {"r = Math.", {"b[round("}},
    };
    for (const Case& c : cases) {
        const std::string answer = Complete(c.text);
        // Entries are searched for as substrings, so "b[gotoAndStop(" matches whatever parameters
        // follow, while entries written out to "|" pin the whole signature.
        for (const char* entry : c.entries)
            EXPECT_NE(answer.find(entry), std::string::npos) << c.text << " -> " << answer.substr(0, 300);
    }
    // The loop above proves only that names are present; a service that listed every member for
    // every text would pass it. These two checks prove that the type and the typed word narrow the
    // list.
    EXPECT_EQ(Complete("var s:Sprite = new Sprite(); s.").find("currentFrame"), std::string::npos)
        << "a sprite has no frames";
    EXPECT_EQ(Complete("stop(); gotoAnd").find("addChild"), std::string::npos) << "only names that match the word";
}

TEST_F(CodeModelHost, TypeListsNameEveryPlayerTypeInTheProgramsSpelling)
{
    const std::string answer = Complete("var n:Number = new ");
    EXPECT_NE(answer.find("c[MovieClip - kesto.display]#0|"), std::string::npos);
    EXPECT_NE(answer.find("c[IEventDispatcher - kesto.events]!#0|"), std::string::npos) << "interfaces are marked";
    EXPECT_NE(answer.find("c[String - $dp$]#0|"), std::string::npos);
    // Every package is the program's or the top level.
    for (size_t at = answer.find(" - "); at != std::string::npos; at = answer.find(" - ", at + 1)) {
        // In "c[Sprite - kesto.display]" `at` is 8, so the package starts at 11 and runs 24 - 8 -
        // 3 = 13 characters, up to the "]". An answer without entries would pass this loop
        // unchecked, which the three expectations above rule out.
        const std::string package = answer.substr(at + 3, answer.find(']', at) - at - 3);
        EXPECT_TRUE(package == "$dp$" || package.rfind("kesto.", 0) == 0) << package;
    }
}

TEST_F(CodeModelHost, AnAcceptedTypeGetsItsImportOnce)
{
    const std::string text = "var s = new Spr";
    const std::string list = Complete(text);
    // The index of the Sprite entry in the answer.
    int index = -1;
    int n = 0;
    // Every entry ends in "|", so `n` is the number of entries already passed when `start` stands
    // on the next one. The blank in "c[Sprite " keeps longer names that begin with Sprite from
    // matching.
    for (size_t start = 0, bar; (bar = list.find('|', start)) != std::string::npos; start = bar + 1, ++n)
        if (list.compare(start, 9, "c[Sprite ") == 0)
            index = n;
    ASSERT_GE(index, 0) << list;
    const std::string accepted = "var s = new Sprite";
    // The text already holds the accepted word, while the index still refers to the list made for
    // "Spr".
    EXPECT_TRUE(service.LookupAutoImportProposal(kFrame, accepted, static_cast<int>(accepted.size()), index));
    // Before the "|" stands the position where the import goes, here the start of the script;
    // after it, the text to insert.
    EXPECT_EQ(Result(), "0|import kesto.display.Sprite;\n");

    const std::string imported = "import kesto.display.*;\nvar s = new Spr";
    // Fills the result with a list again. The empty result expected below therefore shows that an
    // empty answer arrived, not that an old one was left over. The index of the first list is
    // reused, so Sprite must keep its place in this one.
    Complete(imported);
    const std::string done = "import kesto.display.*;\nvar s = new Sprite";
    EXPECT_TRUE(service.LookupAutoImportProposal(kFrame, done, static_cast<int>(done.size()), index));
    EXPECT_EQ(Result(), "") << "the package is imported already";

    // A member needs no import.
    Complete("this.addCh");
    EXPECT_TRUE(service.LookupAutoImportProposal(kFrame, "this.addChild", 13, 0));
    EXPECT_EQ(Result(), "");
}

TEST_F(CodeModelHost, CallsAndHelpNameTheirDefinitions)
{
    const std::string call = "var s:Sprite = new Sprite(); s.addChild(";
    EXPECT_TRUE(service.LookupContextProposals(kFrame, call, static_cast<int>(call.size()), 0));
    EXPECT_EQ(Result(), "addChild(child:DisplayObject) : DisplayObject|");
    // The caret stands after the closed inner call, so the answer has to skip Math.max and name
    // the outer gotoAndStop.
    const std::string nested = "gotoAndStop(Math.max(1, 2), ";
    EXPECT_TRUE(service.LookupContextProposals(kFrame, nested, static_cast<int>(nested.size()), 1));
    EXPECT_EQ(Result().rfind("gotoAndStop(frame:Object, scene:String", 0), 0u) << Result();

    // Offsets are caret positions: 2 lies inside "stop", 9 splits "Sprite" after "Spr", and 39 is
    // the end of the text. The third id names DisplayObjectContainer although `s` is a Sprite. In
    // the last case 9 is just behind the "1", where there is nothing to look up.
    struct Case {
        const char* text;
        int offset;
        const char* id;
    } const cases[] = {
        {"stop();", 2, "kesto.display.MovieClip.stop"},
        {"var s:Sprite;", 9, "kesto.display.Sprite"},
        {"var s:Sprite = new Sprite(); s.addChild", 39, "kesto.display.DisplayObjectContainer.addChild"},
        {"var q = 1;", 9, ""},
    };
    for (const Case& c : cases) {
        // The return value is left unchecked. The last case follows one that filled the id, so it
        // passes only if the look-up empties it.
        service.LookupHelpId(kFrame, c.text, c.offset, 1);
        std::string id;
        CodeModelManager::Instance()->GetHelpId(id);
        EXPECT_EQ(id, c.id) << c.text;
    }
}

TEST_F(CodeModelHost, ClassFilesCompleteInTheirOwnClass)
{
    const std::string file = std::string(KESTO_CM_EXAMPLE_FOLDER) + "/Main.as";
    ASSERT_TRUE(service.OpenFileInProject(kProject, Wide(file), 0));
    const std::string text = "package {\n    import kesto.display.MovieClip;\n    public class Main extends MovieClip {\n"
                             "        private var count:int;\n        public function Main() {\n            this.\n"
                             "        }\n    }\n}\n";
    // The caret goes right behind the dot, in the middle of the text, so the default offset of
    // Complete would not do.
    const int offset = static_cast<int>(text.find("this.") + 5);
    const std::string answer = Complete(text, Wide(file).c_str(), offset);
    EXPECT_NE(answer.find("a[count : int]#0|"), std::string::npos) << "its own private field";
    EXPECT_NE(answer.find("b[addChild("), std::string::npos);
    // An import goes after the last one.
    const std::string more = "package {\n    import kesto.display.MovieClip;\n    public class Main extends MovieClip {\n"
                             "        public function Main() { var s = new Spr }\n    }\n}\n";
    const std::string list = Complete(more, Wide(file).c_str(), static_cast<int>(more.find("Spr ") + 3));
    const size_t sprite = list.find("c[Sprite ");
    ASSERT_NE(sprite, std::string::npos) << list;
    // The number of "|" before the entry is its index: with two entries ahead of it, 2.
    const int index = static_cast<int>(std::count(list.begin(), list.begin() + static_cast<long>(sprite), '|'));
    // The caret passed is 20, just behind the word "import", yet the expected position is 45,
    // behind the ";" of the existing import. The place thus follows from the imports, not from the
    // caret. Unlike in a frame script, the line break comes first here and the four-space indent
    // is repeated.
    EXPECT_TRUE(service.LookupAutoImportProposal(Wide(file), more, 20, index));
    EXPECT_EQ(Result(), std::to_string(more.find(";") + 1) + "|\n    import kesto.display.Sprite;");
}

TEST_F(CodeModelHost, AClassPathOverTheFileCapShowsItsWarningUntilTheCapIsRaised)
{
    WarningLog log;
    // Registered after SetUp, so the broadcasts made while the cache was being built are not in
    // the log.
    CodeModelManager::RegisterForCodeModelWarningMessage(log);
    // The example's folder holds more than one class file.
    const std::u16string classes = u"src:" + Wide(KESTO_CM_EXAMPLE_FOLDER) + u"/;lib:" +
                                   Wide(KESTO_CM_PLAYER_FOLDER) + u"/;";
    // The cap changes first and the same class path is then sent again, so that the project is
    // read under the new cap.
    service.FileCapChanged(1);
    ASSERT_TRUE(service.ProjectChanged(kProject, classes));
    EXPECT_EQ(Complete("this."), "*codehint_2");
    EXPECT_TRUE(CodeModelManager::Instance()->HasIssuedWarning()) << "no list opens";
    // The whole list is compared: one broadcast of level 2, with no level 1 or 0 beside it.
    EXPECT_EQ(log.levels, std::vector<int>{2}) << "\"Unable to build code hint cache.\"";

    service.FileCapChanged(800);
    ASSERT_TRUE(service.ProjectChanged(kProject, classes));
    WaitForCache(kFrame);
    // The look-ups of the wait broadcast as well; without this the comparison below would count
    // them along with the one it is about.
    log.levels.clear();
    EXPECT_NE(Complete("this.").find("b[gotoAndStop("), std::string::npos);
    EXPECT_EQ(log.levels, std::vector<int>{0}) << "the warning cleared";
    CodeModelManager::UnregisterForCodeModelWarningMessage(log);
}

} // namespace
