#include "credentials/Credentials.h"

#include <libsecret/secret.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "revozodod/UTF.h"

namespace credentials {

namespace {

// Each secret is an item of the default collection with the two
// attributes; its label names the application and the entry.
const SecretSchema* Schema()
{
    static const SecretSchema schema = {
        "org.kestopro.Credential",
        SECRET_SCHEMA_NONE,
        {
            {"section", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
    };
    return &schema;
}

std::string Utf8(const std::u16string& text) { return revozodod::utility::UTF16to8(text); }

// Frees an error of a call, which says only that the service could not be
// reached or refused: nothing of it is shown.
bool Failed(GError*& error)
{
    if (!error)
        return false;
    g_error_free(error);
    error = nullptr;
    return true;
}

}  // namespace

SecretServiceStore::SecretServiceStore() = default;
SecretServiceStore::~SecretServiceStore() = default;

bool SecretServiceStore::SessionBusReachable()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/')
        return false;
    struct stat info{};
    const std::string socket = std::string(runtime) + "/bus";
    return ::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

bool SecretServiceStore::Store(const std::u16string& section, const std::u16string& key, const std::u16string& secret)
{
    if (!SessionBusReachable())
        return false;
    const std::string s = Utf8(section), k = Utf8(key), value = Utf8(secret);
    const std::string label = "Kesto Pro: " + s + " " + k;
    GError* error = nullptr;
    const gboolean kept = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                      value.c_str(), nullptr, &error, "section", s.c_str(), "key",
                                                      k.c_str(), nullptr);
    if (Failed(error) || !kept) {
        m_known.erase({section, key});
        return false;
    }
    m_known[{section, key}] = secret;
    return true;
}

std::optional<std::u16string> SecretServiceStore::Lookup(const std::u16string& section, const std::u16string& key)
{
    auto known = m_known.find({section, key});
    if (known != m_known.end())
        return known->second;
    if (!SessionBusReachable())
        return std::nullopt;
    const std::string s = Utf8(section), k = Utf8(key);
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(Schema(), nullptr, &error, "section", s.c_str(), "key", k.c_str(),
                                               nullptr);
    std::optional<std::u16string> result;
    if (Failed(error)) {
        // A service that cannot be asked is not asked again this run: a
        // section reads its defaults each time it is made.
        if (found)
            secret_password_free(found);
    } else if (found) {
        result = revozodod::utility::UTF8to16(std::string(found));
        secret_password_free(found);
    }
    m_known[{section, key}] = result;
    return result;
}

bool SecretServiceStore::Remove(const std::u16string& section, const std::u16string& key)
{
    if (!SessionBusReachable())
        return false;
    const std::string s = Utf8(section), k = Utf8(key);
    GError* error = nullptr;
    secret_password_clear_sync(Schema(), nullptr, &error, "section", s.c_str(), "key", k.c_str(), nullptr);
    if (Failed(error))
        return false;
    m_known[{section, key}] = std::nullopt;
    return true;
}

}  // namespace credentials
