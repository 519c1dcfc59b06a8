// The access token of settings sync: an OAuth 2 client-credentials request
// to the identity service for the signed-in account.
//
// Settings of "Settings": "SyncAccountID" (the signed-in account; empty:
// nobody is signed in), "SyncIdentityAddress" (the token address of the
// identity service), "SyncClientID" (this application's client identifier)
// and "SyncClientSecretName" (the name under which the client secret is
// kept in the platform's secret store, section "SettingsSync"). There is
// no built-in secret: without one in the store no token is asked for.
// The token is kept in memory only and written nowhere.
#pragma once

#include "mivrel/String.h"

#include <string>
#include <string_view>

// The signed-in account ("" when nobody is signed in).
CString GetUserID();

// The sync client's authentication callback: one pass of connect, identify,
// request and answer, which ends in exactly one HandleNextTaskAfterAuth.
void HandleAuthentication();

class WyncoteAccessTokenGenKsPro {
public:
    static WyncoteAccessTokenGenKsPro* GetInstance();
    static void ExitInstance();
    void generateAccessToken();
    void retreiveAccessToken(const char* context);

    // The last token received (memory only) and the address that came with it.
    static const std::string& AccessToken();
    static const std::string& EmailId();

private:
    WyncoteAccessTokenGenKsPro() = default;
};

// The token request's answer (JSON text): takes "access_token" (and
// "email") out of it and hands the token on.
void FetchAccessTokenCallback(const char* answer);

// The text value of a key of the answer's top-level object: false when the
// text is no JSON object, is nested deeper than 64, is larger than 1 MiB,
// or has no such key holding a text.
bool ParseJsonData(std::string_view answer, std::string_view key, std::string& out);

namespace settingssync {
// The section of the secret store that holds the client secret.
inline constexpr char16_t kSecretSection[] = u"SettingsSync";
} // namespace settingssync
