// The credential stores: the store in memory that tests install, and the
// desktop's secret service when there is none, or a session bus without
// one: nothing is kept then, and the answers say so.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/types.h>
#include <unistd.h>

#include "credentials/Credentials.h"

namespace {

using credentials::CredentialStore;
using credentials::MemoryStore;
using credentials::SecretServiceStore;

// Sets an environment variable (or removes it, for null) for a scope.
class ScopedEnv {
public:
    // Only the pointer to the name is kept, so the name must outlive the scope; the tests pass
    // literals.
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        // The old value is copied because setenv and unsetenv may invalidate what getenv returned.
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        // A variable that was set but empty comes back empty, and one that was unset is unset
        // again.
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(Credentials, TheMemoryStoreKeepsReplacesAndForgetsBySectionAndKey)
{
    MemoryStore store;
    EXPECT_FALSE(store.Lookup(u"VectorDefault", u"Debugging Password"));
    EXPECT_TRUE(store.Store(u"VectorDefault", u"Debugging Password", u"abc"));
    EXPECT_TRUE(store.Store(u"VectorDefault", u"TelemetryPassword", u"t\u00e9l\u00e9"));
    EXPECT_TRUE(store.Store(u"VectorDefault", u"Debugging Password", u"xyz"));
    EXPECT_EQ(store.Lookup(u"VectorDefault", u"Debugging Password"), std::u16string(u"xyz"));
    EXPECT_EQ(store.Lookup(u"VectorDefault", u"TelemetryPassword"), std::u16string(u"t\u00e9l\u00e9"));
    EXPECT_FALSE(store.Lookup(u"vectordefault", u"Debugging Password")) << "names are compared exactly";
    EXPECT_TRUE(store.Remove(u"VectorDefault", u"Debugging Password"));
    EXPECT_FALSE(store.Lookup(u"VectorDefault", u"Debugging Password"));

    // Without a service: nothing kept, nothing found, and the answers say so.
    store.available = false;
    EXPECT_FALSE(store.Store(u"S", u"K", u"secret"));
    EXPECT_FALSE(store.Lookup(u"VectorDefault", u"TelemetryPassword"));
    // The entry still exists in the map; the refusal comes from the flag alone.
    EXPECT_FALSE(store.Remove(u"VectorDefault", u"TelemetryPassword"));
    store.available = true;
    // The store refused earlier was dropped, not held back until the store became available.
    EXPECT_FALSE(store.Lookup(u"S", u"K"));
}

TEST(Credentials, AnInstalledStoreIsTheOneInUseUntilItIsTakenAway)
{
    MemoryStore first, second;
    // The stores are locals and the global pointer does not own them, so the previous store must
    // be back before this test returns.
    CredentialStore* before = credentials::InstallCredentialStore(&first);
    EXPECT_EQ(&credentials::GetCredentialStore(), &first);
    EXPECT_EQ(credentials::InstallCredentialStore(&second), &first);
    credentials::GetCredentialStore().Store(u"S", u"K", u"v");
    EXPECT_EQ(second.Lookup(u"S", u"K"), std::u16string(u"v"));
    EXPECT_FALSE(first.Lookup(u"S", u"K"));
    EXPECT_EQ(credentials::InstallCredentialStore(nullptr), &second);
    EXPECT_NE(dynamic_cast<SecretServiceStore*>(&credentials::GetCredentialStore()), nullptr);
    credentials::InstallCredentialStore(before);
}

TEST(Credentials, WithoutASessionBusTheSecretServiceKeepsNothingAndStartsNothing)
{
    const std::filesystem::path runtime = std::filesystem::temp_directory_path() / "kesto-credentials-runtime";
    std::filesystem::create_directories(runtime);
    // The address is looked at before the runtime folder, so both are overridden; otherwise a
    // developer's own session would make the bus reachable.
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    ScopedEnv folder("XDG_RUNTIME_DIR", runtime.c_str());
    EXPECT_FALSE(SecretServiceStore::SessionBusReachable());
    SecretServiceStore store;
    EXPECT_FALSE(store.Store(u"VectorDefault", u"Debugging Password", u"abc"));
    EXPECT_FALSE(store.Lookup(u"VectorDefault", u"Debugging Password"));
    EXPECT_FALSE(store.Remove(u"VectorDefault", u"Debugging Password"));
    {
        // The address is still unset here, so the answer rests on the missing leading slash,
        // before any socket is looked for.
        ScopedEnv relative("XDG_RUNTIME_DIR", "relative/run");
        EXPECT_FALSE(SecretServiceStore::SessionBusReachable()) << "only an absolute runtime folder counts";
    }
    {
        // No connection is tried: a non-empty address is enough, even though this path names no
        // socket.
        ScopedEnv given("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        EXPECT_TRUE(SecretServiceStore::SessionBusReachable()) << "a bus named in the environment is asked";
    }
}

// A session bus of its own, started for the test and stopped after it: the
// bus is there, the secret service is not.
class PrivateSessionBus {
public:
    PrivateSessionBus()
    {
        // With --fork the launched command exits once the daemon runs in the background, so pclose
        // does not wait for the daemon, and its pid has to come from the output: address on the
        // first line, pid on the second.
        FILE* out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
        if (!out)
            return;
        char line[512];
        if (std::fgets(line, sizeof line, out))
            address = line;
        if (std::fgets(line, sizeof line, out))
            pid = static_cast<pid_t>(std::atol(line));
        pclose(out);
        // fgets keeps the line end, which would otherwise become part of the address put in the
        // environment.
        while (!address.empty() && (address.back() == '\n' || address.back() == '\r'))
            address.pop_back();
    }
    ~PrivateSessionBus()
    {
        // pid stays 0 when nothing started, and kill with 0 would signal the test's whole process
        // group.
        if (pid > 0)
            kill(pid, SIGTERM);
    }
    // Without dbus-daemon the shell prints nothing to the pipe, so both fields keep their defaults
    // and the test is skipped.
    bool Running() const { return pid > 0 && !address.empty(); }

    std::string address;
    pid_t pid = 0;
};

TEST(Credentials, ABusWithoutASecretServiceKeepsNothing)
{
    PrivateSessionBus bus;
    if (!bus.Running())
        GTEST_SKIP() << "no dbus-daemon to start a session bus with";
    // Declared after the bus, so it is destroyed first: the environment is restored before the
    // daemon is stopped.
    ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str());
    SecretServiceStore store;
    EXPECT_TRUE(SecretServiceStore::SessionBusReachable());
    // The bus check passes here, so the refusal has to come from the libsecret call itself.
    EXPECT_FALSE(store.Store(u"VectorDefault", u"Debugging Password", u"abc"));
    // The failed store left nothing remembered for this entry, so this lookup asks the service
    // too.
    EXPECT_FALSE(store.Lookup(u"VectorDefault", u"Debugging Password"));
}

}  // namespace
