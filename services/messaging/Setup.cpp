/*
 * Sets up messaging for the process, on a background thread or in the caller, and supplies helpers
 * for launch parameters, locale, time and keyed digests. Both routes meet in runLocked, which
 * fetches the launch parameters, derives the specifier from them, creates the context and starts
 * its thread. Globals hold the registered thread object, the context, a done flag and three times;
 * syncWithSetupThread waits for the thread and deletes it, and reset clears the state so that
 * set-up can run again. Digests use a per-user key read from a file under the home folder, made
 * when missing and cached in the process.
 */
#include "services/messaging/Setup.h"

#include <fcntl.h>
#include <sha1.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <atomic>
#include <mutex>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "services/messaging/Harrowby.h"
#include "services/messaging/HarrowbyUtils.h"
#include "services/messaging/Connector.h"
#include "services/messaging/HarrowbyThread.h"
#include "services/messaging/InterAppStream.h"
#include "services/messaging/Message.h"
#include "services/messaging/Specifier.h"

namespace QvObjects {

namespace {

std::mutex gSetupMutex;
HarrowbySetupThread* gHarrowbySetupThread = nullptr;
HarrowbyContext* gHarrowbyContext = nullptr;
// Set when either route finishes, even with an error, and cleared by reset; while it is set,
// runSetup and startSetupThread refuse to begin.
std::atomic<bool> gSetupThreadDone{false};
// These three times are milliseconds from getUTCTimeMilliSeconds; 0 means the event has not
// happened yet.
double gSetupThreadStarted = 0;
double gSetupThreadEnded = 0;
double gSetupThreadSynced = 0;
// The set-up itself never waits for the set-up.
thread_local bool tInSetup = false;

// Called both when set-up ends and when a caller first syncs, since either can come first. It does
// nothing until there is an end time and a context with a thread to hold the text.
void SaveSetupTime()
{
    if (gSetupThreadEnded == 0 || !gHarrowbyContext || !gHarrowbyContext->getThread())
        return;
    char text[128];
    // Negative when the caller arrived before set-up ended. Started 1000, ended 1300, synced 1250
    // gives d = -50 and "thread=300ms, lost=50ms"; synced 1400 gives "left=100ms". With no sync
    // yet d is also negative, so that case is tested first.
    const double d = gSetupThreadSynced - gSetupThreadEnded;
    const double took = gSetupThreadEnded - gSetupThreadStarted;
    if (d < 0 && gSetupThreadSynced == 0)
        std::snprintf(text, sizeof text, "thread=%.0fms, (synchronous setup)", took);
    else if (d < 0)
        std::snprintf(text, sizeof text, "thread=%.0fms, lost=%.0fms", took, -d);
    else
        std::snprintf(text, sizeof text, "thread=%.0fms, left=%.0fms", took, d);
    gHarrowbyContext->getThread()->setKeyValuePair(SoString("SETUPTIME"), SoString(text));
}

} // namespace

// The first object registers itself as the one syncWithSetupThread waits for; another made while
// it is registered leaves that pointer alone.
HarrowbySetupThread::HarrowbySetupThread(const SoString& appName) : m_appName(appName)
{
    std::lock_guard<std::mutex> hold(gSetupMutex);
    if (!gHarrowbySetupThread)
        gHarrowbySetupThread = this;
}

HarrowbySetupThread::~HarrowbySetupThread()
{
    std::lock_guard<std::mutex> hold(gSetupMutex);
    if (gHarrowbySetupThread == this)
        gHarrowbySetupThread = nullptr;
}

// Lets the launch parameters override the name: "-specifier" replaces it whole, "-instance"
// changes the instance alone, and whichever comes first ends the search.
SoString HarrowbySetupThread::specifierFor(const SoString& appName, const SoString& parameters)
{
    const Harrowby::Specifier asked(appName.c_str(), true);
    if (parameters.isEmpty())
        return asked;
    Harrowby::Specifier specifier(asked);
    SoVector<SoString> options;
    const long n = HarrowbyUtils::parseOptions(parameters, options);
    // Stopping at i + 1 < n means an option in last place, with no value after it, is ignored.
    for (long i = 0; i + 1 < n; ++i) {
        if (*options[i] == "-specifier") {
            specifier = Harrowby::Specifier(options[i + 1]->c_str(), false);
            break;
        }
        if (*options[i] == "-instance") {
            specifier.setInstance(*options[i + 1]);
            break;
        }
    }
    // SoVector never owns its elements, so the parsed strings are freed here; the loop relies on
    // removeAt giving null once the vector is empty.
    while (SoString* option = options.removeAt(0))
        delete option;
    // An instance too long for a specifier leaves the name as it was.
    return specifier.length() > Harrowby::Specifier::kMaxLength ? asked : specifier;
}

// Shared by run and runSetup. Failure is reported through `error` alone, which stays untouched on
// success, and every failing path returns before a context is created.
void HarrowbySetupThread::runLocked(const SoString& appName, SoString& error)
{
    if (HarrowbyConnector* connector = HarrowbyConnector::get())
        connector->getNumberOfRegisteredApplications();
    const Harrowby::Specifier asked(appName.c_str(), true);
    if (asked.isEmpty()) {
        error.assign(HarrowbyThread::HB_INVALIDSPEC);
        return;
    }
    SoString parameters;
    // Comes before the specifier is settled because the parameters may name another specifier or
    // instance. This call can block for minutes while it waits for a message.
    if (!HarrowbyUtils::getLaunchParameters(asked, parameters)) {
        error.assign(HarrowbyThread::HB_INVALIDSPEC);
        return;
    }
    const SoString specifier = specifierFor(appName, parameters);
    if (specifier.isEmpty()) {
        error.assign(HarrowbyThread::HB_INVALIDSPEC);
        return;
    }
    HarrowbyContext* context = new HarrowbyContext(specifier);
    gHarrowbyContext = context;
    // The context is made current before createInstance receives it, and its thread starts after
    // the instance has been requested.
    HarrowbyContext::setCurrentContext(context);
    Harrowby::createInstance(specifier, true, context);
    context->startThread();
    if (!parameters.isEmpty() && context->getThread())
        context->getThread()->setKeyValuePair(SoString("LAUNCHPARAMS"), parameters);
}

void HarrowbySetupThread::run()
{
    ObjectLock hold(this);
    // Marks this thread so that a syncWithSetupThread call made from within set-up returns at once
    // instead of waiting for its own m_done.
    tInSetup = true;
    if (gSetupThreadStarted == 0)
        gSetupThreadStarted = HarrowbyUtils::getUTCTimeMilliSeconds();
    runLocked(m_appName, m_error);
    gSetupThreadDone = true;
    if (gSetupThreadEnded == 0)
        gSetupThreadEnded = HarrowbyUtils::getUTCTimeMilliSeconds();
    SaveSetupTime();
    // Set last: syncWithSetupThread stops polling on this flag and goes on to delete the object,
    // so the work on members must be over by then.
    m_done = true;
}

// Runs the set-up in the calling thread. False means either that a set-up had already finished or
// that this one failed; a failed one still counts as done until reset.
bool HarrowbySetupThread::runSetup(const SoString& appName)
{
    if (gSetupThreadDone)
        return false;
    if (gSetupThreadStarted == 0)
        gSetupThreadStarted = HarrowbyUtils::getUTCTimeMilliSeconds();
    SoString error;
    runLocked(appName, error);
    gSetupThreadDone = true;
    if (gSetupThreadEnded == 0)
        gSetupThreadEnded = HarrowbyUtils::getUTCTimeMilliSeconds();
    SaveSetupTime();
    return error.isEmpty();
}

// True says that a thread was asked to start, not that set-up succeeded. The registered object is
// deleted later by syncWithSetupThread.
bool HarrowbySetupThread::startSetupThread(const SoString& appName)
{
    if (gSetupThreadDone)
        return false;
    HarrowbySetupThread* thread = new HarrowbySetupThread(appName);
    thread->start();
    return true;
}

// Judged from the registered object, so it is already true between construction and the start of
// run.
bool HarrowbySetupThread::isSetupThreadRunning()
{
    std::lock_guard<std::mutex> hold(gSetupMutex);
    return gHarrowbySetupThread && !gHarrowbySetupThread->m_done;
}

bool HarrowbySetupThread::syncWithSetupThread()
{
    HarrowbySetupThread* thread = nullptr;
    {
        // The mutex is held just long enough to copy the pointer. Holding it through the wait
        // would deadlock, because the destructor called below takes it too.
        std::lock_guard<std::mutex> hold(gSetupMutex);
        thread = gHarrowbySetupThread;
    }
    // Only the first sync is timed, so later calls do not distort the reported lead or loss.
    if (gSetupThreadSynced == 0 && (gSetupThreadDone || thread)) {
        gSetupThreadSynced = HarrowbyUtils::getUTCTimeMilliSeconds();
        SaveSetupTime();
    }
    if (!thread || tInSetup)
        return true;
    // A thread that could not be made counts as ended.
    while (!thread->m_done && thread->error() == 0)
        Thread::sleep(10);
    thread->waitForRunExit();
    if (thread->m_done)
        delete thread;
    return true;
}

// Waits first, so that a running set-up cannot write to the globals after they are cleared. The
// context pointer is dropped here without deleting the context.
void HarrowbySetupThread::reset()
{
    syncWithSetupThread();
    gHarrowbyContext = nullptr;
    gSetupThreadDone = false;
    gSetupThreadStarted = gSetupThreadEnded = gSetupThreadSynced = 0;
}

namespace HarrowbyUtils {

namespace {

long (*gClock)() = nullptr;

} // namespace

// Returns false for an empty specifier or when both waits below fail; true with empty `parameters`
// means a start without any.
bool getLaunchParameters(const SoString& specifier, SoString& parameters)
{
    parameters.assign("");
    const Harrowby::Specifier s(specifier.c_str(), false);
    if (s.isEmpty())
        return false;
    // Without an endpoint of its own the process cannot have been handed
    // parameters: it starts with none rather than without messaging.
    InterAppStream* stream = InterAppStream::get();
    if (!stream)
        return true;
    const SoString queue = getLaunchMsgQueueName(s);
    Harrowby::Specifier marker(queue.c_str(), false);
    marker.setSuffix(SoString("haslaunchparams"));
    // When the marker name can be opened, the function returns with no parameters and skips the
    // waits below.
    if (marker.isEmpty() || stream->canOpen(marker, true))
        return true;
    // The queue particular to this process is tried first: application "demo" with process id 4242
    // gives "demo#4242". The launch queue follows with a longer limit, so the two waits can total
    // 210 seconds.
    SoString own(s.appName());
    own << "#" << static_cast<long>(getpid());
    if (receiveLaunchParams(own, parameters, 10))
        return true;
    return receiveLaunchParams(queue, parameters, 200);
}

// A port that is not good counts as success and leaves `parameters` as they were. False means the
// port opened but no usable message came within the limit.
bool receiveLaunchParams(const SoString& queueName, SoString& parameters, int maxSeconds)
{
    InterAppStream port(queueName, true);
    if (!port.isGood())
        return true;
    if (!port.waitForMessage(maxSeconds * 1000) || !port.receive() || port.isEmpty())
        return false;
    const SoString text = port.getMessages();
    if (!text.isEmpty()) {
        Harrowby::Message message;
        message.readFromString(text.c_str());
        parameters = message.body;
    }
    return true;
}

// Takes the first non-empty variable in the order listed and cuts it at '.' or '@': "de_DE.UTF-8"
// becomes "de_de". "C", "POSIX", and names without an underscore, such as "fr", give "en_us".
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
    // The cast matters because isalpha is undefined for negative char values. An empty value fails
    // this test as well, its first character being the terminator.
    if (value && std::isalpha(static_cast<unsigned char>(value[0])) && std::strcmp(value, "C") != 0 &&
        std::strcmp(value, "POSIX") != 0) {
        for (const char* p = value; *p && *p != '.' && *p != '@'; ++p)
            locale << static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
    if (locale.isEmpty() || !locale.contains("_"))
        locale.assign("en_us");
    return locale;
}

// Reads the wall clock directly; a clock installed with setClock does not affect it.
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

// `others` is the mask of forbidden permission bits. With 077, mode 0700 passes, while 0750 leaves
// 050 and is refused.
bool privateToUser(const struct stat& st, mode_t others)
{
    return st.st_uid == geteuid() && (st.st_mode & others) == 0;
}

// Reads to the end of the file but gives up beyond 64 bytes, which leaves room for a 32-character
// key and its line endings. Interrupted reads are retried.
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

// Turns 16 random bytes into 32 uppercase hex digits, or returns an empty string when getrandom
// fails. The loop allows for short and interrupted reads.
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
        // The zero padding keeps two digits per byte, 0x0A giving "0A"; without it the key could
        // fall short of the 32 characters isKeyText demands.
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

// Returns the key, or an empty string with the reason in `error` when that is not null. An
// existing file with bad content or permissions is refused, not replaced; a missing or empty one
// gets a fresh key.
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
    // lstat does not follow links, so a symbolic link in place of the folder fails the directory
    // test below.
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
            // fstat examines the opened descriptor, so the type, owner and mode checked belong to
            // the very file being read. `st` describes that file only if this succeeds, hence the
            // test of `ok` before privateToUser.
            const bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && readWhole(fd, key);
            close(fd);
            if (!ok)
                return fail("the key file cannot be read");
            if (!privateToUser(st, 077))
                return fail("the key file is not private to the user");
            // Line endings are dropped before the emptiness test, so a file holding just a newline
            // is treated as empty.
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
        // The content is flushed to disk before the file receives its final name, and a short
        // write counts as failure.
        const bool written = fchmod(out, 0600) == 0 &&
                             write(out, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && fsync(out) == 0;
        close(out);
        bool placed = false;
        // link refuses a name that exists, so a key another process placed meanwhile survives and
        // the next attempt reads it. An empty file already occupies the name, so there rename must
        // replace it.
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

// Computes SHA-1 over key, separator, text, separator, key, and writes the bytes as uppercase hex.
// An empty key gives an empty string, not an unkeyed digest.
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

namespace {

// The user's key, read or made once for the home folder (again only when
// the process names another home, as a test does).
std::string userKey()
{
    static std::mutex lock;
    static bool read = false;
    static std::string readHome;
    static std::string key;
    const char* value = std::getenv("HOME");
    const std::string home = value ? value : "";
    std::lock_guard<std::mutex> guard(lock);
    if (!read || home != readHome) {
        key = home.empty() ? std::string() : readOrMakeKey(home + "/.corvane", "md5", nullptr);
        readHome = home;
        read = true;
    }
    return key;
}

} // namespace

// The result is empty when the user has no key; hasKey tells that case beforehand.
SoString getMD5(const SoString& text)
{
    return keyedDigest(userKey(), text);
}

bool hasKey()
{
    return !userKey().empty();
}

// Replaces the source behind getTimeSeconds; passing null restores the system time.
void setClock(long (*seconds)())
{
    gClock = seconds;
}

long getTimeSeconds()
{
    return gClock ? gClock() : static_cast<long>(std::time(nullptr));
}

} // namespace HarrowbyUtils

} // namespace QvObjects
