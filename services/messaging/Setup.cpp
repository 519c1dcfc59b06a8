#include "services/messaging/Setup.h"

#include <fcntl.h>
#include <sha1.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "services/messaging/Harrowby.h"
#include "services/messaging/HarrowbyUtils.h"
#include "services/messaging/Connector.h"

namespace QvObjects::HarrowbyUtils {

namespace {

long (*gClock)() = nullptr;

} // namespace

bool isSetupThreadRunning()
{
    return false;
}

bool runSetup(const SoString& appName)
{
    if (!HarrowbyConnector::get())
        HarrowbyConnector::set(createConnector(appName, SoString()));
    HarrowbyContext* context = new HarrowbyContext(appName);
    if (!context)
        return false;
    HarrowbyContext::setCurrentContext(context);
    Harrowby::createInstance(appName, true, context);
    context->startThread();
    return true;
}

SoString getCurrentLocale()
{
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    const char* value = nullptr;
    for (const char* name : names) {
        value = std::getenv(name);
        if (value && *value)
            break;
    }
    SoString locale;
    if (value && std::isalpha(static_cast<unsigned char>(value[0])) && std::strcmp(value, "C") != 0 &&
        std::strcmp(value, "POSIX") != 0) {
        for (const char* p = value; *p && *p != '.' && *p != '@'; ++p)
            locale << static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
    if (locale.isEmpty() || !locale.contains("_"))
        locale.assign("en_us");
    return locale;
}

double getUTCTimeMilliSeconds()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_usec) / 1000.0;
}

SoString getSenderID()
{
    char id[48];
    std::snprintf(id, sizeof id, "localhost:mac%lu", static_cast<unsigned long>(getpid()));
    return SoString(id);
}

namespace {

// Between the key and the text, on both sides, in every application that
// exchanges digested messages.
constexpr char kDigestSeparator = '\x1f';

bool privateToUser(const struct stat& st, mode_t others)
{
    return st.st_uid == geteuid() && (st.st_mode & others) == 0;
}

bool readWhole(int fd, std::string& out)
{
    out.clear();
    char buffer[256];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        out.append(buffer, static_cast<size_t>(n));
        if (out.size() > 64)
            return false;
    }
}

std::string freshKey()
{
    unsigned char bytes[16];
    size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::string();
        }
        got += static_cast<size_t>(n);
    }
    std::string key;
    char hex[3];
    for (unsigned char b : bytes) {
        std::snprintf(hex, sizeof hex, "%02X", b);
        key += hex;
    }
    return key;
}

bool isKeyText(const std::string& key)
{
    if (key.size() != 32)
        return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

} // namespace

std::string readOrMakeKey(const std::string& folder, const char* name, std::string* error)
{
    auto fail = [error](const char* why) {
        if (error)
            *error = why;
        return std::string();
    };
    if (folder.empty())
        return fail("no home folder");
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0) {
        if (errno != ENOENT || mkdir(folder.c_str(), 0700) != 0 || lstat(folder.c_str(), &st) != 0)
            return fail("the key folder cannot be made");
    }
    if (!S_ISDIR(st.st_mode) || !privateToUser(st, 077))
        return fail("the key folder is not private to the user");
    const std::string path = folder + "/" + name;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            std::string key;
            const bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && readWhole(fd, key);
            close(fd);
            if (!ok)
                return fail("the key file cannot be read");
            if (!privateToUser(st, 077))
                return fail("the key file is not private to the user");
            while (!key.empty() && (key.back() == '\n' || key.back() == '\r'))
                key.pop_back();
            if (!key.empty()) {
                if (!isKeyText(key))
                    return fail("the key file does not hold a key");
                return key;
            }
        } else if (errno != ENOENT) {
            return fail("the key file cannot be opened");
        }
        // Missing or empty: a fresh key is written beside and put in place
        // whole, so no process ever reads half a key.
        const bool replaceEmpty = fd >= 0;
        const std::string key = freshKey();
        if (key.empty())
            return fail("no random bytes");
        std::string temp = folder + "/." + name + ".XXXXXX";
        const int out = mkstemp(temp.data());
        if (out < 0)
            return fail("the key file cannot be written");
        const bool written = fchmod(out, 0600) == 0 &&
                             write(out, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && fsync(out) == 0;
        close(out);
        bool placed = false;
        if (written)
            placed = replaceEmpty ? rename(temp.c_str(), path.c_str()) == 0 : link(temp.c_str(), path.c_str()) == 0;
        unlink(temp.c_str());
        if (placed)
            return key;
        if (!written)
            return fail("the key file cannot be written");
        // Another process put its key in place first: read that one.
    }
    return fail("the key file cannot be made");
}

SoString keyedDigest(const std::string& key, const SoString& text)
{
    if (key.empty())
        return SoString();
    SHA1_CTX context;
    SHA1Init(&context);
    const char separator = kDigestSeparator;
    SHA1Update(&context, reinterpret_cast<const uint8_t*>(key.data()), key.size());
    SHA1Update(&context, reinterpret_cast<const uint8_t*>(&separator), 1);
    SHA1Update(&context, reinterpret_cast<const uint8_t*>(text.c_str()), static_cast<size_t>(text.length()));
    SHA1Update(&context, reinterpret_cast<const uint8_t*>(&separator), 1);
    SHA1Update(&context, reinterpret_cast<const uint8_t*>(key.data()), key.size());
    uint8_t digest[SHA1_DIGEST_LENGTH];
    SHA1Final(digest, &context);
    SoString out;
    char hex[3];
    for (uint8_t b : digest) {
        std::snprintf(hex, sizeof hex, "%X", b);
        out.append(hex);
    }
    return out;
}

SoString getMD5(const SoString& text)
{
    static std::once_flag once;
    static std::string key;
    std::call_once(once, [] {
        const char* home = std::getenv("HOME");
        if (home && *home)
            key = readOrMakeKey(std::string(home) + "/.corvane", "md5", nullptr);
    });
    return keyedDigest(key, text);
}

void setClock(long (*seconds)())
{
    gClock = seconds;
}

long getTimeSeconds()
{
    return gClock ? gClock() : static_cast<long>(std::time(nullptr));
}

} // namespace QvObjects::HarrowbyUtils
