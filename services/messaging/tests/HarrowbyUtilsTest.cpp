#include <string>

#include <gtest/gtest.h>

#include "services/messaging/HarrowbyUtils.h"
#include "services/messaging/InterAppStream.h"
#include "services/messaging/tests/MessagingTestSupport.h"

using namespace QvObjects;
using messaging_test::Str;
using HarrowbyData::HB_INVALID_MESSAGE_NUMBER;

TEST(MessagingUtils, InfoLinesAreReadOrRefusedWhole)
{
    struct Case {
        const char* text;
        bool valid;
        const char* path;
        const char* label;
        const char* value;
        bool heading;
        long next;
    };
    const Case cases[] = {
        {"/a;1;Title;;\nrest", true, "/a", "Title", "", true, 13},
        {"/a;2;Title;x;\n", false, "", "", "", false, 0},
        {"/a;0;;x;\n", false, "", "", "", false, 0},
        {";0;T;x;\n", false, "", "", "", false, 0},
        {"/a;0;T;v", true, "/a", "T", "v", false, 8},
        {"/a;0;T;v;extra;\n", true, "/a", "T", "v", false, 16},
        {"/a;0\n;T;v;\n", false, "", "", "", false, 0},
    };
    for (const Case& c : cases) {
        SoString path, label, value;
        bool heading = !c.heading;
        const char* next = HarrowbyUtils::parseInfoLine(c.text, path, label, value, heading);
        ASSERT_EQ(next != nullptr, c.valid) << c.text;
        if (!c.valid)
            continue;
        EXPECT_EQ(next - c.text, c.next) << c.text;
        EXPECT_EQ(Str(path), c.path);
        EXPECT_EQ(Str(label), c.label);
        EXPECT_EQ(Str(value), c.value);
        EXPECT_EQ(heading, c.heading);
    }
    SoString p, l, v;
    bool h = false;
    const char* last = "/a;0;T;v";
    EXPECT_EQ(HarrowbyUtils::parseInfoLine(HarrowbyUtils::parseInfoLine(last, p, l, v, h), p, l, v, h), nullptr);
}

TEST(MessagingUtils, OptionsSplitAtEverySeparatorRun)
{
    SoVector<SoString> out;
    EXPECT_EQ(HarrowbyUtils::parseOptions(SoString(""), out), 0);
    EXPECT_EQ(HarrowbyUtils::parseOptions(SoString("-specifier myapp-1.0 -instance 2"), out), 4);
    EXPECT_EQ(HarrowbyUtils::parseOptions(SoString("key = \"value\";'x':"), out), 7);
    EXPECT_EQ(Str(*out[1]), "myapp-1.0");
    EXPECT_EQ(Str(*out[5]), "value");
    while (SoString* s = out.removeAt(0))
        delete s;
}

TEST(MessagingUtils, ATakenEndpointNameFallsBackToTheNextInstance)
{
    messaging_test::ShortRuntimeDir dir;
    InterAppStream* first = HarrowbyUtils::createNextAvailableInterAppStream(SoString("myapp-1.0"));
    InterAppStream* second = HarrowbyUtils::createNextAvailableInterAppStream(SoString("myapp-1.0"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Str(first->name()), "myapp-1.0");
    EXPECT_EQ(Str(second->name()), "myapp_1-1.0");
    InterAppStream* third = HarrowbyUtils::createNextAvailableInterAppStream(SoString("myapp_1-1.0"));
    EXPECT_EQ(third, nullptr);
    delete second;
    delete first;
    EXPECT_EQ(HarrowbyUtils::createNextAvailableInterAppStream(SoString()), nullptr);
    EXPECT_EQ(HarrowbyUtils::createConnector(SoString("a"), SoString("other")), nullptr);
}

namespace {

struct Named : Harrowby::MsgHandler {
    const char* type;
    unsigned long serial;
    Named(const char* t, unsigned long s) : type(t), serial(s) {}
    int handleMessage(int, Harrowby::Message&, SoString*) override { return 0; }
    SoString getMsgType() const override { return SoString(type); }
    unsigned long getSerialNumber() const override { return serial; }
};

} // namespace

TEST(MessagingUtils, HandlersForOneMessageComeBeforeThoseForAll)
{
    HarrowbyData::PrivateData data;
    const SoString tavrune("Tavrune");
    Named* a = new Named("Tavrune", HB_INVALID_MESSAGE_NUMBER);
    Named* b = new Named("Tavrune", HB_INVALID_MESSAGE_NUMBER);
    data.handlers.append(a);
    data.handlers.append(b);
    EXPECT_EQ(data.findHandler(tavrune, 17), a);
    EXPECT_EQ(data.findHandler(tavrune, HB_INVALID_MESSAGE_NUMBER), b);
    Named* c = new Named("Tavrune", 17);
    EXPECT_EQ(data.changeHandler(c), nullptr);
    EXPECT_EQ(data.findHandler(tavrune, 17), c);
    EXPECT_EQ(data.changeHandler(c), nullptr);
    EXPECT_EQ(data.handlerCount(), 3);
    Named* other = new Named("Result", 17);
    data.changeHandler(other);
    EXPECT_EQ(data.findHandler(SoString(), 17), other);
    EXPECT_TRUE(data.deleteHandlers(17));
    EXPECT_EQ(data.findHandler(tavrune, 17), a);
    EXPECT_FALSE(data.deleteHandlers(HB_INVALID_MESSAGE_NUMBER));
    Named* d = new Named("Tavrune", HB_INVALID_MESSAGE_NUMBER);
    Harrowby::MsgHandler* replaced = data.changeHandler(d);
    EXPECT_EQ(replaced, b);
    delete replaced;
    EXPECT_EQ(data.findHandler(tavrune, HB_INVALID_MESSAGE_NUMBER), d);
    SoString diagnostics;
    data.appendDiagnostics(diagnostics, SoString("/p"));
    EXPECT_EQ(Str(diagnostics), "/p//handler;1;Handler;2;\n/p//handler/Tavrune;0;Tavrune;for all messages;\n"
                                "/p//handler/Tavrune;0;Tavrune;for all messages;\n");
}

// A connector's library is loaded by name and its functions found; what
// is not there gives null and nothing breaks.
TEST(MessagingUtils, ASharedLibraryIsLoadedAndItsFunctionsFound)
{
    using namespace HarrowbyUtils::SharedLib;
    void* m = loadPCDLibraryUTF8(SoString("libm.so.6"));
    ASSERT_NE(m, nullptr);
    auto* cosine = reinterpret_cast<double (*)(double)>(getFunctionPtr(m, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(getFunctionPtr(m, "no_such_function_here"), nullptr);
    unloadPCDLibrary(m);
    EXPECT_EQ(loadPCDLibrary("/nonexistent/libnothing.so"), nullptr);
    EXPECT_EQ(loadPCDLibrary(""), nullptr);
    EXPECT_EQ(loadPCDLibrary(nullptr), nullptr);
    EXPECT_EQ(getFunctionPtr(nullptr, "cos"), nullptr);
    unloadPCDLibrary(nullptr);
    EXPECT_EQ(Str(HarrowbyUtils::getFolderSeparator()), "/");
}
