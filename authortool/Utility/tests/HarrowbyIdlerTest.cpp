// The application's messaging pump: a script another process sends to the
// main instance reaches the script sink in the pump's step under the name
// its sender gave, and the sender gets its answer.
#include "Utility/HarrowbyIdler.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "services/messaging/InterAppStream.h"
#include "services/messaging/Setup.h"

namespace {

struct ShortFolder {
    std::string path;
    ShortFolder()
    {
        char templ[] = "/tmp/khb.XXXXXX";
        if (mkdtemp(templ))
            path = templ;
        setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    }
    ~ShortFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

} // namespace

TEST(HarrowbyIdler, AScriptFromAnotherApplicationGoesToTheSinkAndIsAnswered)
{
    ShortFolder folder;
    CHarrowbyIdler& idler = CHarrowbyIdler::Get();
    ASSERT_TRUE(idler.Start(u"idlertest-1.0"));
    std::vector<std::pair<std::u16string, std::u16string>> taken;
    bool busyInside = false;
    const CHarrowbyIdler::ScriptSink previous =
        idler.SetIncomingScriptSink([&](const std::u16string& script, const std::u16string& name) {
            busyInside = idler.IsBusy();
            taken.emplace_back(script, name);
        });
    QvObjects::InterAppStream outside(QvObjects::SoString("outside-1.0"), true);
    const std::string body = "trace(\"\xC3\xA9t\xC3\xA9\");";
    // Each signed with the user's key, as every application of the user's
    // signs what it sends.
    const auto sign = [](const std::string& message) {
        return "@HB>MD5:" + std::string(QvObjects::HarrowbyUtils::getMD5(QvObjects::SoString(message.c_str())).c_str()) +
               "\n" + message;
    };
    const std::string text = sign("Target:idlertest-1.0\nSender:outside-1.0\nResponse-Request:Result\nSerial-Number:4\n"
                                  "Script-Name:named.jsks\nContent-Length:" +
                                  std::to_string(body.size()) + "\n\n" + body) +
                             sign("Target:idlertest-1.0\nSender:outside-1.0\nSerial-Number:5\nContent-Length:5\n\nnext;");
    ASSERT_TRUE(outside.send(QvObjects::SoString("idlertest-1.0"), QvObjects::SoString(text.c_str())));
    for (int i = 0; i < 200 && taken.size() < 2; ++i) {
        idler.CheckHarrowbyMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].first, u"trace(\"\u00e9t\u00e9\");");
    EXPECT_EQ(taken[0].second, u"named.jsks");
    EXPECT_EQ(taken[1].second, CHarrowbyIdler::kIncomingScriptName);
    EXPECT_TRUE(busyInside);
    // The answer to the first, which asked for one.
    std::string answer;
    for (int i = 0; i < 100 && answer.find("Type:Result") == std::string::npos; ++i) {
        if (outside.waitForMessage(20)) {
            while (outside.receive()) {
            }
            const QvObjects::SoString got = outside.getMessages();
            answer += std::string(got.c_str(), static_cast<size_t>(got.length()));
        }
    }
    EXPECT_NE(answer.find("Type:Result"), std::string::npos);
    EXPECT_NE(answer.find("Serial-Number:4"), std::string::npos);
    idler.SetIncomingScriptSink(previous);
    idler.Stop();
    EXPECT_FALSE(idler.IsStarted());
    EXPECT_FALSE(std::filesystem::exists(folder.path + "/kestopro-harrowby/idlertest-1.0"));
}
