// Secrets kept by the platform, addressed by a section and a key (both
// plain names, compared exactly). Nothing here writes a secret to a file of
// our own or to a log: a store that cannot keep a secret says so and keeps
// nothing.
//
// The store in use is the one installed (tests install a MemoryStore), else
// the desktop's secret service. Use from the main thread only.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace credentials {

class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    // Keeps the secret under the section and key, replacing an earlier one;
    // false when it was not kept (nothing is kept then).
    virtual bool Store(const std::u16string& section, const std::u16string& key, const std::u16string& secret) = 0;
    // The secret kept there; none when nothing is kept or the store cannot
    // be reached.
    virtual std::optional<std::u16string> Lookup(const std::u16string& section, const std::u16string& key) = 0;
    // Forgets the secret; true when nothing is kept there afterwards.
    virtual bool Remove(const std::u16string& section, const std::u16string& key) = 0;
};

// A store in memory, for tests: available unless told otherwise.
class MemoryStore : public CredentialStore {
public:
    bool Store(const std::u16string& section, const std::u16string& key, const std::u16string& secret) override;
    std::optional<std::u16string> Lookup(const std::u16string& section, const std::u16string& key) override;
    bool Remove(const std::u16string& section, const std::u16string& key) override;

    // While false the store keeps nothing and finds nothing, like a desktop
    // without a secret service.
    bool available = true;
    std::map<std::pair<std::u16string, std::u16string>, std::u16string> secrets;
};

// The desktop's secret service (the freedesktop secret service over the
// session bus, through libsecret). Without a session bus it is unavailable
// and nothing is started to provide one. Lookups (failed ones too) are
// remembered for the run, so that reading a default again does not ask the
// service again; storing and removing update what is remembered.
class SecretServiceStore : public CredentialStore {
public:
    SecretServiceStore();
    ~SecretServiceStore() override;
    bool Store(const std::u16string& section, const std::u16string& key, const std::u16string& secret) override;
    std::optional<std::u16string> Lookup(const std::u16string& section, const std::u16string& key) override;
    bool Remove(const std::u16string& section, const std::u16string& key) override;

    // Whether the session bus can be reached without starting one: its
    // address is in the environment, or the user's runtime folder holds its
    // socket.
    static bool SessionBusReachable();

private:
    std::map<std::pair<std::u16string, std::u16string>, std::optional<std::u16string>> m_known;
};

// The store in use: the installed one, else the process's secret service store.
CredentialStore& GetCredentialStore();
// Installs a store (not owned; null goes back to the secret service) and
// answers the one installed before.
CredentialStore* InstallCredentialStore(CredentialStore* store);

}  // namespace credentials
