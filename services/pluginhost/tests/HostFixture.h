// What the plug-in host's tests share: a host started for one test (ended
// with it), property list resources built in memory, plug-in files copied
// into the test's folder, and the sample plug-in's log.
#pragma once

#include "services/pluginhost/HostPrivate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace hosttest {

namespace fs = std::filesystem;

inline fs::path Scratch(const std::string& name)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    fs::path folder = fs::path(root ? root : fs::temp_directory_path().string()) / name;
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    return folder;
}

// A copy of a built plug-in file, readable by all and writable by its owner.
inline fs::path CopyPlugin(const char* built, const fs::path& folder, const std::string& name)
{
    const fs::path target = folder / name;
    fs::copy_file(built, target, fs::copy_options::overwrite_existing);
    fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    return target;
}

// A property list resource in host byte order.
class Properties {
public:
    explicit Properties(std::int32_t version = 0) { Put(version), Put(0); }
    Properties& Add(std::int32_t vendor, std::int32_t key, std::int32_t id, const std::string& data)
    {
        Put(vendor), Put(key), Put(id), Put(static_cast<std::int32_t>(data.size()));
        m_bytes.insert(m_bytes.end(), data.begin(), data.end());
        while (m_bytes.size() % 4)
            m_bytes.push_back(0);
        std::int32_t count;
        std::memcpy(&count, m_bytes.data() + 4, 4);
        ++count;
        std::memcpy(m_bytes.data() + 4, &count, 4);
        return *this;
    }
    Properties& Host(std::int32_t key, const std::string& data) { return Add(brprop::kVendor, key, 0, data); }
    Properties& Name(const std::string& name) { return Host(brprop::kName, name + std::string(1, '\0')); }
    // An mi32 entry naming `entry` (empty: the default names).
    Properties& Entry(const std::string& entry)
    {
        return Host(brprop::kCodeEntry, std::string(1, static_cast<char>(entry.size())) + entry);
    }
    const PIPropertyList* List() const { return reinterpret_cast<const PIPropertyList*>(m_bytes.data()); }
    const std::vector<unsigned char>& Bytes() const { return m_bytes; }
    std::vector<unsigned char>& Bytes() { return m_bytes; }

private:
    void Put(std::int32_t value)
    {
        unsigned char raw[4];
        std::memcpy(raw, &value, 4);
        m_bytes.insert(m_bytes.end(), raw, raw + 4);
    }
    std::vector<unsigned char> m_bytes;
};

inline std::string Int(std::int32_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

// The data of an expt property exporting the given suites.
inline std::string Exports(const std::vector<std::pair<std::string, std::int32_t>>& suites)
{
    std::string data = Int(static_cast<std::int32_t>(suites.size()));
    for (const auto& [name, version] : suites) {
        std::string padded = name + std::string(1, '\0');
        while ((4 + padded.size()) % 4)
            padded.push_back('\0');
        data += Int(static_cast<std::int32_t>(padded.size() + 4)) + padded + Int(version);
    }
    return data;
}

inline std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A host running for one test; the sample plug-in logs into the test's folder.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = Scratch("host");
        log = folder / "plugin.log";
        setenv("KESTO_SAMPLE_PLUGIN_LOG", log.c_str(), 1);
    }
    void TearDown() override
    {
        while (BRStartCount() > 0)
            ASSERT_EQ(BRTerm(), 0);
        // Block debugging is a switch of the process, which a start with
        // the option turned on: off again once no block lives.
        if (BRLiveBlockCount() == 0)
            EXPECT_EQ(BRBlockDebugSuiteProcs().SetBlockDebugEnabled(0), 0);
        unsetenv("KESTO_SAMPLE_PLUGIN_LOG");
        unsetenv("KESTO_SAMPLE_PLUGIN_STARTUP");
    }
    void Start(BRHostProcedures* procs = nullptr, const BRPlatformFileSpecification* plugins = nullptr,
               std::int32_t options = 0)
    {
        ASSERT_EQ(BRInit(procs, plugins, options), 0);
    }
    std::string Log() const { return ReadWhole(log); }
    // A plug-in of the built-in adapter whose code is the file.
    BRPlugin* AddFilePlugin(const fs::path& file, const Properties& properties)
    {
        BRPlatformFileSpecification item{};
        EXPECT_TRUE(BRMakeFileSpecification(file.c_str(), &item));
        BRPlugin* plugin = nullptr;
        EXPECT_EQ(BRPluginsSuiteProcs().AddPlugin(nullptr, &item, properties.List(), "Brambel 2 Adapter", nullptr,
                                                  &plugin),
                  0);
        return plugin;
    }

    fs::path folder;
    fs::path log;
};

} // namespace hosttest
