// A plug-in of the built-in adapter for the tests ("Sample-Plugin.so"). Its
// property list names it "Sample Plugin", enters it through "SampleMain"
// and exports "Sample Suite" version 1, which it adds when it starts. It
// writes every message it gets to the file named by KESTO_SAMPLE_PLUGIN_LOG,
// one line each; "PluginMain" answers as well, for a property list that
// names no entry. With KESTO_SAMPLE_PLUGIN_STARTUP set to "missing" its
// start-up answers that a suite it needs is missing.
#include "services/pluginhost/PluginHost.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct SampleProperties {
    PIPropertyList list;
    PIProperty nameHeader;
    char name[16];
    PIProperty entryHeader;
    unsigned char entry[12];
    PIProperty exportsHeader;
    std::int32_t exportCount;
    std::int32_t exportLength;
    char exportName[16];
    std::int32_t exportVersion;
};

struct SampleSuite {
    std::int32_t (*Add)(std::int32_t a, std::int32_t b);
};

std::int32_t Add(std::int32_t a, std::int32_t b)
{
    return a + b;
}

const SampleSuite kSuite{&Add};

void Log(const std::string& line)
{
    const char* path = std::getenv("KESTO_SAMPLE_PLUGIN_LOG");
    if (!path || !*path)
        return;
    if (std::FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

std::string CodeText(BRErr code)
{
    if (code == 0)
        return "0";
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[static_cast<std::size_t>(i)] = static_cast<char>((static_cast<std::uint32_t>(code) >> (24 - 8 * i)) & 0xFF);
    return text;
}

BRErr Answer(const char* entry, const char* caller, const char* selector, void* message)
{
    Log(std::string(entry) + selector);
    auto* header = static_cast<BRMessageHeader*>(message);
    if (!header || header->check != kBRMessageCheck || !header->basic)
        return 0;
    const BRBasicSuite* basic = header->basic;
    if (std::strcmp(caller, "BR Interface") == 0 && std::strcmp(selector, "Startup") == 0) {
        const char* startup = std::getenv("KESTO_SAMPLE_PLUGIN_STARTUP");
        if (startup && std::strcmp(startup, "missing") == 0)
            return BRCode("S!Fd");
        const void* procs = nullptr;
        if (const BRErr error = basic->AcquireSuite("BR Suites Suite", 2, &procs))
            return error;
        const auto* suites = static_cast<const BRSuitesSuite*>(procs);
        const BRErr error = suites->AddSuite(nullptr, header->self, "Sample Suite", 1, 1, &kSuite, nullptr);
        basic->ReleaseSuite("BR Suites Suite", 2);
        return error;
    }
    if (std::strcmp(caller, "BR Interface") == 0 && std::strcmp(selector, "Self") == 0) {
        const void* procs = nullptr;
        if (const BRErr error = basic->AcquireSuite("BR Interface Suite", 2, &procs))
            return error;
        const auto* interface = static_cast<const BRInterfaceSuite*>(procs);
        std::int32_t reply = 0;
        const BRErr error = interface->SendMessage(header->self, "BR Interface", "Other", nullptr, &reply);
        basic->ReleaseSuite("BR Interface Suite", 2);
        Log("Self answered " + CodeText(error));
        return 0;
    }
    if (std::strcmp(caller, "BR Cache") == 0 && std::strcmp(selector, "Plug-in Purge") == 0)
        return BRCode("pFls");
    return 0;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) extern const SampleProperties BRPluginProperties;
__attribute__((visibility("default"), used)) const SampleProperties BRPluginProperties = {
    {0, 3},
    {BRCode("CRVN"), BRCode("pinm"), 0, 14},
    "Sample Plugin",
    {BRCode("CRVN"), BRCode("mi32"), 0, 11},
    {10, 'S', 'a', 'm', 'p', 'l', 'e', 'M', 'a', 'i', 'n', 0},
    {BRCode("CRVN"), BRCode("expt"), 0, 28},
    1,
    20,
    "Sample Suite",
    1,
};

__attribute__((visibility("default"))) BRErr SampleMain(const char* caller, const char* selector, void* message)
{
    return Answer("", caller, selector, message);
}

__attribute__((visibility("default"))) BRErr PluginMain(const char* caller, const char* selector, void* message)
{
    return Answer("PluginMain ", caller, selector, message);
}

} // extern "C"
