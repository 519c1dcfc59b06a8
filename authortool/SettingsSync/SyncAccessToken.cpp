#include "SettingsSync/SyncAccessToken.h"

#include "SettingsSync/SyncClient.h"
#include "SettingsSync/SyncHttp.h"

#include "Preferences/KSPreferences.h"
#include "credentials/Credentials.h"
#include "revozodod/UTF.h"

#include <memory>
#include <thread>

namespace {

WyncoteAccessTokenGenKsPro* g_authMgr = nullptr;
std::string g_ref;
CString g_userid;
std::string g_accesstoken;
std::string g_emailId;
// The token request at work (one pass at a time).
struct TokenWorker {
    std::thread thread;
    ~TokenWorker() { Join(); }
    void Join()
    {
        if (thread.joinable())
            thread.join();
    }
};
TokenWorker g_tokenWorker;

void JoinTokenWorker() { g_tokenWorker.Join(); }

constexpr char kContext[] = "TRESSAMODAL";
constexpr char kScopes[] = "openid,CorvaneID,nimbrel";

std::string Setting(const char16_t* key)
{
    return revozodod::utility::UTF16to8(kestoprocore::KSPreferences::GetProfileString(u"Settings", key, u"").Str());
}

// The identity service's answer, kept to a size that a diagnostic note can hold.
std::string Shortened(const char* answer)
{
    std::string text = answer ? answer : "";
    if (text.size() > 4096)
        text.resize(4096);
    return text;
}

// A small JSON reader: enough to walk an object and read its texts.
class Json {
public:
    explicit Json(std::string_view text) : m_text(text) {}

    bool TopLevelString(std::string_view key, std::string& out)
    {
        bool found = false;
        std::string value;
        SkipSpace();
        if (!Object(0, key, found, value))
            return false;
        SkipSpace();
        if (m_pos != m_text.size() || !found)
            return false;
        out = value;
        return true;
    }

private:
    void SkipSpace()
    {
        while (m_pos < m_text.size() &&
               (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n' || m_text[m_pos] == '\r'))
            ++m_pos;
    }
    bool Take(char c)
    {
        SkipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    static void AppendUtf8(std::string& out, std::uint32_t cp)
    {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    bool Hex4(std::uint32_t& value)
    {
        if (m_text.size() - m_pos < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_pos++];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<std::uint32_t>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }
    bool String(std::string& out)
    {
        out.clear();
        if (!Take('"'))
            return false;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos++];
            if (c == '"')
                return true;
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_pos >= m_text.size())
                return false;
            const char e = m_text[m_pos++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                std::uint32_t cp = 0;
                if (!Hex4(cp))
                    return false;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    std::uint32_t low = 0;
                    if (m_text.substr(m_pos, 2) != "\\u")
                        return false;
                    m_pos += 2;
                    if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    return false;
                }
                AppendUtf8(out, cp);
                break;
            }
            default: return false;
            }
        }
        return false;
    }
    bool Literal(std::string_view word)
    {
        if (m_text.substr(m_pos, word.size()) != word)
            return false;
        m_pos += word.size();
        return true;
    }
    bool Number()
    {
        const std::size_t start = m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == '-')
            ++m_pos;
        std::size_t digits = 0;
        while (m_pos < m_text.size() &&
               ((m_text[m_pos] >= '0' && m_text[m_pos] <= '9') || m_text[m_pos] == '.' || m_text[m_pos] == 'e' ||
                m_text[m_pos] == 'E' || m_text[m_pos] == '+' || m_text[m_pos] == '-')) {
            ++m_pos;
            ++digits;
        }
        return digits > 0 && m_pos > start;
    }
    bool Value(int depth)
    {
        if (depth > 64)
            return false;
        SkipSpace();
        if (m_pos >= m_text.size())
            return false;
        const char c = m_text[m_pos];
        std::string ignored;
        bool found = false;
        if (c == '"')
            return String(ignored);
        if (c == '{')
            return Object(depth + 1, {}, found, ignored);
        if (c == '[') {
            ++m_pos;
            if (Take(']'))
                return true;
            do {
                if (!Value(depth + 1))
                    return false;
            } while (Take(','));
            return Take(']');
        }
        if (c == 't')
            return Literal("true");
        if (c == 'f')
            return Literal("false");
        if (c == 'n')
            return Literal("null");
        return Number();
    }
    // An object; at depth 0 the text value of `key` is taken (the last
    // occurrence wins, as the answer's writer would mean it).
    bool Object(int depth, std::string_view key, bool& found, std::string& value)
    {
        if (depth > 64 || !Take('{'))
            return false;
        if (Take('}'))
            return true;
        do {
            std::string name;
            if (!String(name) || !Take(':'))
                return false;
            SkipSpace();
            if (depth == 0 && name == key && m_pos < m_text.size() && m_text[m_pos] == '"') {
                if (!String(value))
                    return false;
                found = true;
            } else {
                if (depth == 0 && name == key)
                    found = false;
                if (!Value(depth))
                    return false;
            }
        } while (Take(','));
        return Take('}');
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

} // namespace

bool ParseJsonData(std::string_view answer, std::string_view key, std::string& out)
{
    if (answer.size() > (1u << 20))
        return false;
    return Json(answer).TopLevelString(key, out);
}

CString GetUserID()
{
    WyncoteAccessTokenGenKsPro::GetInstance();
    return kestoprocore::KSPreferences::GetProfileString(u"Settings", u"SyncAccountID", u"");
}

WyncoteAccessTokenGenKsPro* WyncoteAccessTokenGenKsPro::GetInstance()
{
    if (g_authMgr)
        return g_authMgr;
    g_authMgr = new WyncoteAccessTokenGenKsPro();
    settingssync::SetDiagnosticEntry("WyncoteAuth_UserID", GetUserID().ToUtf8());
    return g_authMgr;
}

void WyncoteAccessTokenGenKsPro::ExitInstance()
{
    if (!g_authMgr)
        return;
    // Nothing stays open between passes: disconnecting forgets the reference.
    g_ref.clear();
    JoinTokenWorker();
    delete g_authMgr;
    g_authMgr = nullptr;
}

const std::string& WyncoteAccessTokenGenKsPro::AccessToken() { return g_accesstoken; }
const std::string& WyncoteAccessTokenGenKsPro::EmailId() { return g_emailId; }

void WyncoteAccessTokenGenKsPro::generateAccessToken()
{
    // Connecting: the identity service's address must be one we may use.
    const std::string address = Setting(u"SyncIdentityAddress");
    const bool connected = !address.empty() && settingssync::IsAllowedAddress(address);
    settingssync::SetDiagnosticEntry("Gen_AccessToken_Connect", connected ? "0" : "1");
    if (!connected) {
        HandleNextTaskAfterAuth({});
        return;
    }
    g_ref = address;
    const CString account = kestoprocore::KSPreferences::GetProfileString(u"Settings", u"SyncAccountID", u"");
    if (account.IsEmpty()) {
        settingssync::SetDiagnosticEntry("Pelmark_Retrieve_GUID", "FAILED");
        HandleNextTaskAfterAuth({});
        return;
    }
    settingssync::SetDiagnosticEntry("Pelmark_Retrieve_GUID", "SUCCESS");
    g_userid = account;
    retreiveAccessToken(kContext);
}

void WyncoteAccessTokenGenKsPro::retreiveAccessToken(const char* /*context*/)
{
    const std::string clientId = Setting(u"SyncClientID");
    const std::string secretName = Setting(u"SyncClientSecretName");
    std::optional<std::u16string> secret;
    if (!secretName.empty())
        secret = credentials::GetCredentialStore().Lookup(settingssync::kSecretSection,
                                                          revozodod::utility::UTF8to16(secretName));
    if (clientId.empty() || !secret || secret->empty()) {
        settingssync::SetDiagnosticEntry("Retrieve_Token_Status", "1");
        HandleNextTaskAfterAuth({});
        return;
    }
    settingssync::HttpRequest post;
    post.method = "POST";
    post.url = g_ref;
    post.headers = {"Content-Type: application/x-www-form-urlencoded", "Accept: application/json"};
    post.body = "grant_type=client_credentials&client_id=" + settingssync::Escape(clientId) +
                "&client_secret=" + settingssync::Escape(revozodod::utility::UTF16to8(*secret)) +
                "&scope=" + settingssync::Escape(kScopes) +
                "&user_id=" + settingssync::Escape(g_userid.ToUtf8());
    post.maxAnswer = 64u << 10;
    settingssync::SetDiagnosticEntry("Retrieve_Token_Status", "0");
    // The answer comes back on the main thread; the request text (with the
    // secret) lives only in the worker.
    JoinTokenWorker();
    g_tokenWorker.thread = std::thread([post = std::move(post)]() mutable {
        const settingssync::HttpResult result = settingssync::Perform(post);
        post.body.assign(post.body.size(), '\0');
        std::string answer = result.body;
        settingssync::PostToMainThread([answer = std::move(answer)] { FetchAccessTokenCallback(answer.c_str()); });
    });
}

void FetchAccessTokenCallback(const char* answer)
{
    std::string token;
    if (answer && ParseJsonData(answer, "access_token", token) && !token.empty()) {
        g_accesstoken = token;
        std::string email;
        if (ParseJsonData(answer, "email", email))
            g_emailId = email;
        settingssync::SetDiagnosticEntry("AccessTokenCallback_Status", "Success");
        HandleNextTaskAfterAuth(g_accesstoken);
        return;
    }
    // An answer with a token is never noted; one without is the service's
    // reason.
    settingssync::SetDiagnosticEntry("AccessTokenCallback_FailureStatus", Shortened(answer));
    HandleNextTaskAfterAuth({});
}

void HandleAuthentication()
{
    if (WyncoteAccessTokenGenKsPro* instance = WyncoteAccessTokenGenKsPro::GetInstance())
        instance->generateAccessToken();
}
