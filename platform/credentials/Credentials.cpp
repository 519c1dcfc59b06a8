/*
 * Implements the in-memory store as a map behind an availability flag, and decides which store
 * GetCredentialStore hands out. That choice is one plain pointer read at each call, so a reference
 * obtained earlier still names the old store after a swap.
 */
#include "credentials/Credentials.h"

namespace credentials {

namespace {

CredentialStore* g_installed = nullptr;

}  // namespace

bool MemoryStore::Store(const std::u16string& section, const std::u16string& key, const std::u16string& secret)
{
    if (!available)
        return false;
    secrets[{section, key}] = secret;
    return true;
}

std::optional<std::u16string> MemoryStore::Lookup(const std::u16string& section, const std::u16string& key)
{
    if (!available)
        return std::nullopt;
    auto it = secrets.find({section, key});
    if (it == secrets.end())
        return std::nullopt;
    return it->second;
}

bool MemoryStore::Remove(const std::u16string& section, const std::u16string& key)
{
    if (!available)
        return false;
    // Erasing an entry that was never there still answers true.
    secrets.erase({section, key});
    return true;
}

CredentialStore& GetCredentialStore()
{
    if (g_installed)
        return *g_installed;
    // Built on first need and kept until exit.
    static SecretServiceStore service;
    return service;
}

CredentialStore* InstallCredentialStore(CredentialStore* store)
{
    CredentialStore* previous = g_installed;
    g_installed = store;
    return previous;
}

}  // namespace credentials
