/*
 * Tests a launch at three levels: Harrowby::launchTarget, which checks and stores the parameters,
 * the connector it hands the target to, and the Launcher, which starts a program or opens an
 * address. Stored parameters are read back from the main thread under LAUNCHPARAMS: followed by
 * the specifier. Tests that need that thread make a ShortRuntimeDir first, then call
 * InitTerm::init, and call InitTerm::term before the folder goes out of scope. The connector and
 * the address opener are set for the process as a whole, so a test that sets one affects what
 * later calls reach.
 */
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "services/messaging/Connector.h"
#include "services/messaging/Harrowby.h"
#include "services/messaging/HarrowbyThread.h"
#include "services/messaging/Launcher.h"
#include "services/messaging/PCDConnector.h"
#include "services/messaging/Specifier.h"
#include "services/messaging/tests/MessagingTestSupport.h"

using namespace QvObjects;
using messaging_test::Str;

TEST(MessagingLaunch, OversizedRequestsAreRefusedBeforeAnythingIsStored)
{
    messaging_test::ShortRuntimeDir dir;
    ASSERT_TRUE(Harrowby::InitTerm::init(SoString("launcher-1.0"), true));
    HarrowbyThread* thread = HarrowbyThread::getMainThread();
    ASSERT_NE(thread, nullptr);
    // Both texts are one past a power of two: 256 + 1 for the name and 65536 + 1 for the
    // parameters. Each call below oversizes only one of them.
    const std::string longName(257, 'a');
    const std::string longParameters(65537, 'p');
    EXPECT_EQ(Harrowby::launchTarget(longName.c_str(), "", 1, nullptr), 0);
    EXPECT_EQ(Harrowby::launchTarget("target-1.0", longParameters.c_str(), 1, nullptr), 0);
    // An unregistered target is answered with 0 as well, so the return value does not tell why a
    // launch failed. The missing key does: -1 shows that the refusal came before the parameters
    // were stored.
    EXPECT_EQ(thread->locateKey(SoString("LAUNCHPARAMS:target-1.0")), -1);
    // An unregistered target is not launched and leaves no parameters.
    EXPECT_EQ(Harrowby::launchTarget("target-1.0", "-x", 1, nullptr), 0);
    EXPECT_EQ(Str(thread->getValueForKey(SoString("LAUNCHPARAMS:target-1.0"))), "");
    Harrowby::InitTerm::term();
}

TEST(MessagingLaunch, ProcessesAndPathsAreTestedWithoutAShell)
{
    // The launcher reports 0 when it has no process to name, so 0 must not count as a running one.
    EXPECT_FALSE(HarrowbyUtils::Launcher::isProcessRunning(0));
    EXPECT_TRUE(HarrowbyUtils::Launcher::isProcessRunning(static_cast<unsigned long>(getpid())));
    EXPECT_FALSE(HarrowbyUtils::Launcher::bringToFront(SoString("/bin/sh"), 0)) << "a search other than by path";
    // The 7 makes the write visible: a refused launch has to set the number to 0, not leave it as
    // it was.
    unsigned long pid = 7;
    // A path that is not an absolute path of a program is refused.
    const char* refused[] = {"", "sh", "/nonexistent/program", "/etc/passwd", "/bin/sh; touch /tmp/x"};
    // In turn: no path, a relative name, a missing file, a file that is not a program, and a path
    // with a command behind it. A shell would run the last one's touch; taken whole as a path, it
    // names no program.
    for (const char* path : refused) {
        EXPECT_FALSE(HarrowbyUtils::Launcher::launch(SoString("x-1.0"), SoString(path), nullptr,
                                                     HarrowbyUtils::Launcher::kBackground, &pid))
            << path;
        EXPECT_EQ(pid, 0u);
    }
    // A path that cannot be resolved comes back unchanged, not empty.
    EXPECT_EQ(Str(HarrowbyUtils::resolveAlias(SoString("/nonexistent/x"))), "/nonexistent/x");
    // A folder counts as existing too, not only a plain file.
    EXPECT_TRUE(HarrowbyUtils::fileExists(SoString("/")));
}

TEST(MessagingLaunch, ANewInstanceOfAListedApplicationGetsARecordOfItsOwn)
{
    messaging_test::ShortRuntimeDir dir;
    // ShortRuntimeDir has just set XDG_DATA_HOME, so getenv does not give null here. That home is
    // shared between runs, and records left in it would upset the counts below, so the folder is
    // removed both before and after.
    const std::string folder = std::string(std::getenv("XDG_DATA_HOME")) + "/KestoPro/Harrowby";
    std::filesystem::remove_all(folder);
    PCDConnector c(SoString("launcher-1.0"), true, PCDConnector::kShared);
    HBConnectorAppInfo r;
    r.specifier.assign("myapp-3.0");
    r.path.assign("/bin/true");
    ASSERT_TRUE(c.doRegisterApplication(r));
    // Only myapp-3.0 is registered. Launching myapp_2-3.0 adds a second record, so the count goes
    // from 1 to 2, and the process number goes to the new record while the listed one stays at 0.
    EXPECT_TRUE(c.launchTarget(SoString("myapp_2-3.0"), SoString(), false, nullptr));
    const unsigned long first = c.getProcessID(SoString("myapp_2-3.0"));
    EXPECT_NE(first, 0u);
    EXPECT_EQ(c.getProcessID(SoString("myapp-3.0")), 0u);
    EXPECT_EQ(c.getNumberOfRegisteredApplications(), 2);
    HarrowbyUtils::Launcher::waitForHandOffs();
    // The second launch under the same name reuses its record: the process number changes and the
    // count stays at 2.
    EXPECT_TRUE(c.launchTarget(SoString("myapp_2-3.0"), SoString(), false, nullptr));
    EXPECT_NE(c.getProcessID(SoString("myapp_2-3.0")), first);
    EXPECT_EQ(c.getNumberOfRegisteredApplications(), 2);
    HarrowbyUtils::Launcher::waitForHandOffs();
    std::filesystem::remove_all(folder);
}

namespace {

// Lists two installed targets and keeps what it is asked to launch.
class RecordingConnector : public HarrowbyConnector {
public:
    RecordingConnector() : HarrowbyConnector(SoString("launcher-1.0")) {}
    SoString getName() const override { return SoString("recording"); }
    // The targets the test launches have to be listed here, since an unregistered target is not
    // launched. The records go to the list by pointer and are not freed here.
    bool initLists(HBConnectorAppInfoList& list, SoVector<SoString>&) override
    {
        for (const char* specifier : {"target-1.0", "quintaro-8.0"}) {
            auto* r = new HBConnectorAppInfo;
            r->specifier.assign(specifier);
            r->path.assign("/bin/true");
            list.append(r);
        }
        return true;
    }
    // Starts nothing. The true it returns is what makes Harrowby::launchTarget answer 1.
    bool launchTarget(const SoString& specifier, const SoString& parameters, bool, HarrowbyContext*) override
    {
        launched.emplace_back(Str(specifier), Str(parameters));
        return true;
    }
    std::vector<std::pair<std::string, std::string>> launched;
};

} // namespace

// The arguments are kept under the target's key for its set-up; the
// program is started with none when the caller says -noparam, and the one
// release that reads no parameters always gets none.
TEST(MessagingLaunch, ArgumentsAreKeptForTheTargetAndLeftOutWhereTheyMustBe)
{
    messaging_test::ShortRuntimeDir dir;
    ASSERT_TRUE(Harrowby::InitTerm::init(SoString("launcher-1.0"), true));
    HarrowbyThread* thread = HarrowbyThread::getMainThread();
    ASSERT_NE(thread, nullptr);
    // The test keeps this pointer to read the recorded launches and does not delete the connector
    // itself.
    auto* connector = new RecordingConnector;
    HarrowbyConnector::set(connector);
    // kept is the stored text and given is what the connector receives. For "-x 1" both are the
    // specifier and -nostartupscreen followed by "-x 1"; in the other two cases given is empty
    // while kept still holds everything, -noparam included.
    const struct {
        const char* specifier;
        const char* parameters;
        const char* kept;
        const char* given;
    } cases[] = {
        {"target-1.0", "-x 1", "-specifier target-1.0 -nostartupscreen -x 1",
         "-specifier target-1.0 -nostartupscreen -x 1"},
        {"target-1.0", "-noparam -x", "-specifier target-1.0 -nostartupscreen -noparam -x", ""},
        {"quintaro-8.0", "-x", "-specifier quintaro-8.0 -nostartupscreen -x", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.specifier) + " " + c.parameters);
        // One connector serves all the cases, so without this the size check would fail from the
        // second case on.
        connector->launched.clear();
        EXPECT_EQ(Harrowby::launchTarget(c.specifier, c.parameters, 1, nullptr), 1);
        ASSERT_EQ(connector->launched.size(), 1u);
        EXPECT_EQ(connector->launched[0].first, c.specifier);
        EXPECT_EQ(connector->launched[0].second, c.given);
        EXPECT_EQ(Str(thread->getValueForKey(SoString((std::string("LAUNCHPARAMS:") + c.specifier).c_str()))),
                  c.kept);
    }
    Harrowby::InitTerm::term();
}

// A registered address is opened with this application named as its
// sender, and the opener's answer is the launch's.
TEST(MessagingLaunch, AnAddressIsOpenedNamingTheSender)
{
    std::vector<std::string> opened;
    bool answer = true;
    // The opener holds references to opened and answer, so a later change of answer takes effect
    // without setting it again, and it must be removed before these locals end.
    HarrowbyUtils::Launcher::setAddressOpener([&](const SoString& address) {
        opened.push_back(Str(address));
        return answer;
    });
    unsigned long pid = 7;
    // Harrowby is not initialised yet, so there is no application name and the sender stays empty.
    // The launch succeeds, yet pid becomes 0 because opening an address yields no process to
    // report.
    EXPECT_TRUE(HarrowbyUtils::Launcher::launch(SoString("web-1.0"), SoString("https://example.org/app"), nullptr,
                                                HarrowbyUtils::Launcher::kFront, &pid));
    EXPECT_EQ(pid, 0u);
    {
        messaging_test::ShortRuntimeDir dir;
        ASSERT_TRUE(Harrowby::InitTerm::init(SoString("launcher-1.0"), true));
        EXPECT_TRUE(HarrowbyUtils::Launcher::launch(SoString("web-1.0"), SoString("https://example.org/app"), nullptr,
                                                    HarrowbyUtils::Launcher::kFront, &pid));
        answer = false;
        EXPECT_FALSE(HarrowbyUtils::Launcher::launch(SoString("web-1.0"), SoString("https://example.org/b"), nullptr,
                                                     HarrowbyUtils::Launcher::kFront, &pid));
        Harrowby::InitTerm::term();
    }
    // An empty function takes the opener away while the locals it refers to still exist.
    HarrowbyUtils::Launcher::setAddressOpener({});
    // The third address is listed although its launch failed, because the opener records an
    // address before it answers.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/app?sender=",
                                                "https://example.org/app?sender=launcher-1.0",
                                                "https://example.org/b?sender=launcher-1.0"}));
}
