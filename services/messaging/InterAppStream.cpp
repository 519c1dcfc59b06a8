/*
 * Carries text between processes of one machine over Unix sockets, each endpoint being a socket
 * file in a per-user folder. A transmission is one connection: send connects, writes the text in
 * chunks and closes, and the close tells the receiver that the text is complete. On the receiving
 * side messagePending or waitForMessage accepts and reads peers into a queue, receive moves one
 * queued transmission into the message text, and getMessages takes that text away, so they are
 * called in this order. The object's lock guards the receiving state, and sending has a lock of
 * its own. A process-wide endpoint is kept apart from these under a global mutex.
 */
#include "services/messaging/InterAppStream.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "services/messaging/HarrowbyUtils.h"
#include "services/messaging/Specifier.h"

namespace QvObjects {

namespace {

InterAppStream* gPingEndpoint = nullptr;
// Remembers that creation was attempted, even in vain, so that get() does not try again at every
// call.
bool gPingEndpointTried = false;
pthread_mutex_t gPingMutex = PTHREAD_MUTEX_INITIALIZER;
uid_t gExpectedUid = static_cast<uid_t>(-1);
bool gExpectedUidSet = false;

// The library's own endpoint when the application named none.
constexpr const char* kLibrarySpecifier = "harrowbylib-2.0";

// The monotonic clock keeps the deadlines below right when the system time is changed.
long NowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool MakeAddress(const SoString& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // A path that would fill sun_path completely is refused too, because the zeroed rest of the
    // array serves as its terminator.
    if (path.isEmpty() || path.length() >= static_cast<long>(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), static_cast<std::size_t>(path.length()));
    return true;
}

int NewSocket()
{
    // SOCK_SEQPACKET keeps each chunk a packet of its own, which the size check in readConnection
    // relies on. Non-blocking mode makes connect report a full queue at once, and close-on-exec
    // keeps the socket out of programs this process starts.
    return socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

// The kernel supplies these credentials, not the peer. Both sides ask: send about the listener,
// acceptPeers about the one who connected.
bool PeerIsExpected(int fd)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return false;
    return credentials.uid == InterAppStream::expectedPeerUid();
}

// Connects to the endpoint at `path`: the socket, -1 when nobody listens
// there; `busy` tells a listener whose queue is full.
int ConnectTo(const SoString& path, bool& busy)
{
    busy = false;
    sockaddr_un address;
    if (!MakeAddress(path, address))
        return -1;
    const int fd = NewSocket();
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return fd;
    // Read before close, which may overwrite errno.
    busy = errno == EAGAIN;
    close(fd);
    return -1;
}

SoString PathOf(const SoString& name)
{
    if (!InterAppStream::isValidName(name))
        return SoString();
    SoString dir = InterAppStream::folder();
    if (dir.isEmpty())
        return dir;
    dir << '/' << name;
    return dir;
}

} // namespace

// Deleting a Connection does not close its descriptor; whoever deletes one closes fd first.
struct InterAppStream::Connection : SoHeap {
    int fd = -1;
    SoString data;
};

uid_t InterAppStream::expectedPeerUid()
{
    return gExpectedUidSet ? gExpectedUid : geteuid();
}

void InterAppStream::setExpectedPeerUid(uid_t uid)
{
    gExpectedUid = uid;
    gExpectedUidSet = true;
}

bool InterAppStream::isValidName(const SoString& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.contains("/"))
        return false;
    // Refuses a zero byte inside the name: for "a", zero, "b" strlen gives 1 but the length is 3,
    // and the file system would see only "a".
    return static_cast<long>(std::strlen(name.c_str())) == name.length();
}

SoString InterAppStream::folder()
{
    SoString dir;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        dir.assign(runtime);
        dir << "/kestopro-harrowby";
    } else {
        dir.assign("/tmp/kestopro-harrowby-");
        dir << static_cast<unsigned long>(geteuid());
    }
    // An existing folder is fine at this point; the checks that follow decide whether it is used.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return SoString();
    struct stat info {};
    // lstat does not follow a link, so a link to a folder is refused as well. The folder must
    // belong to this user and give group and others no rights: mode 0700 passes, 0755 leaves 055
    // under the mask and fails.
    if (lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & 077) != 0)
        return SoString();
    return dir;
}

// Failure is reported only through isGood(), so callers must ask before using the object. The
// second attempt exists for one case, a leftover socket file removed during the first.
InterAppStream::InterAppStream(const SoString& name, bool) : m_name(name)
{
    m_path = PathOf(name);
    sockaddr_un address;
    if (!MakeAddress(m_path, address))
        return;
    const int fd = NewSocket();
    if (fd < 0)
        return;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            struct stat info {};
            // The inode identifies the file this endpoint made; the destructor compares it before
            // removing anything.
            if (listen(fd, 64) == 0 && lstat(m_path.c_str(), &info) == 0) {
                m_listen = fd;
                m_inode = info.st_ino;
                return;
            }
            unlink(m_path.c_str());
            break;
        }
        if (errno != EADDRINUSE || attempt > 0)
            break;
        // A file of that name: held by a live endpoint, or left behind by
        // one that ended without removing it (taken over).
        bool busy = false;
        const int probe = ConnectTo(m_path, busy);
        // A connection or a full queue both prove a live listener, whose file has to stay.
        if (probe >= 0 || busy) {
            if (probe >= 0)
                close(probe);
            break;
        }
        struct stat info {};
        // Only a socket is removed; any other kind of file under this name is left alone and the
        // constructor gives up.
        if (lstat(m_path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode))
            break;
        unlink(m_path.c_str());
    }
    close(fd);
}

InterAppStream::~InterAppStream()
{
    ObjectLock guard(this);
    // Unfinished transmissions are dropped, not queued.
    while (m_connections.length() > 0)
        closeConnection(m_connections.length() - 1, false);
    while (SoString* data = m_queue.removeAt(0))
        delete data;
    if (m_listen >= 0) {
        close(m_listen);
        struct stat info {};
        // By now the path may belong to another endpoint that took the name over; a different
        // inode leaves its file in place.
        if (lstat(m_path.c_str(), &info) == 0 && info.st_ino == m_inode)
            unlink(m_path.c_str());
    }
}

bool InterAppStream::isGood() const
{
    // Set once by the constructor: no lock, so that a thread sending through
    // the endpoint never waits for one that reads from it.
    return m_listen >= 0;
}

// Tells whether the name looks free, by trying to connect. The listener sees such a probe as a
// connection without data, which closeConnection discards.
bool InterAppStream::canOpen(const SoString& name, bool) const
{
    const SoString path = PathOf(name);
    if (path.isEmpty())
        return false;
    bool busy = false;
    const int fd = ConnectTo(path, busy);
    if (fd >= 0) {
        close(fd);
        return false;
    }
    return !busy;
}

bool InterAppStream::send(const SoString& target, const SoString& text) const
{
    if (!isGood() || text.length() > kMaxTransmission)
        return false;
    const SoString path = PathOf(target);
    if (path.isEmpty())
        return false;
    // A lock separate from the one for receiving, so a sender does not wait for a thread that
    // reads from this endpoint. It also lets one transmission finish before the next starts.
    ObjectLock guard(&m_sendLock);
    const long deadline = NowMs() + kSendTimeoutMs;
    int fd = -1;
    for (;;) {
        bool busy = false;
        fd = ConnectTo(path, busy);
        if (fd >= 0)
            break;
        if (!busy || NowMs() >= deadline)
            return false;
        // Only a full listener queue is worth waiting for; with no listener at all the call has
        // already failed. The same deadline covers connecting and writing.
        Thread::sleep(5);
    }
    if (!PeerIsExpected(fd)) {
        close(fd);
        return false;
    }
    const char* data = text.c_str();
    long left = text.length();
    bool ok = true;
    while (left > 0 && ok) {
        const long chunk = left < kChunk ? left : kChunk;
        // A packet goes out whole or not at all, so any other positive count ends the transmission
        // as failed. MSG_NOSIGNAL turns a vanished peer into an error instead of a SIGPIPE that
        // could end the process.
        const ssize_t sent = ::send(fd, data, static_cast<std::size_t>(chunk), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent == chunk) {
            data += chunk;
            left -= chunk;
            continue;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
            const long remaining = deadline - NowMs();
            if (remaining <= 0) {
                ok = false;
                break;
            }
            pollfd one{fd, POLLOUT, 0};
            poll(&one, 1, static_cast<int>(remaining));
            continue;
        }
        ok = false;
    }
    close(fd);
    return ok;
}

// `keep` is true only when the peer has finished; the collected text then goes to the queue. In
// either case the connection leaves the list and is freed, so the caller's pointer and index are
// no longer valid.
void InterAppStream::closeConnection(long index, bool keep) const
{
    Connection* c = m_connections.removeAt(index);
    if (!c)
        return;
    close(c->fd);
    if (keep && c->data.length() > 0) {
        SoString* data = new SoString(c->data);
        // The lengths differ when the copy ran out of memory; a shortened text is not queued.
        if (data && data->length() == c->data.length())
            queueTransmission(data);
        else
            delete data;
    }
    delete c;
}

// Takes ownership of `data` and frees it if it cannot be queued. Zero bytes become newlines in
// place, which leaves the length, and with it the byte count, unchanged.
void InterAppStream::queueTransmission(SoString* data) const
{
    char* bytes = const_cast<char*>(data->c_str());
    const long size = data->length();
    char* const end = bytes + size;
    for (char* zero = static_cast<char*>(std::memchr(bytes, 0, static_cast<std::size_t>(size))); zero;
         zero = static_cast<char*>(std::memchr(zero + 1, 0, static_cast<std::size_t>(end - zero - 1))))
        *zero = '\n';
    // The oldest transmissions give way to the new one. Were the limit 100, with 40 and 30 queued,
    // 20 in m_messages and 30 arriving, the sum of 120 would drop the 40 and leave 80. Text
    // already in m_messages counts but is not dropped here.
    while (m_queue.length() > 0 && m_queuedBytes + size + m_messages.length() > kMaxBuffered) {
        SoString* oldest = m_queue.removeAt(0);
        m_queuedBytes -= oldest->length();
        delete oldest;
    }
    // Still too large with the queue emptied, or no room in the list: the new transmission is the
    // one lost.
    if (m_queuedBytes + size + m_messages.length() > kMaxBuffered || m_queue.append(data) < 0) {
        delete data;
        return;
    }
    m_queuedBytes += size;
}

void InterAppStream::acceptPeers() const
{
    for (;;) {
        const int fd = accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        if (!PeerIsExpected(fd)) {
            close(fd);
            continue;
        }
        // New connections are appended, so index 0 is the oldest; it makes room and its unfinished
        // text is lost.
        if (m_connections.length() >= kMaxConnections)
            closeConnection(0, false);
        Connection* c = new Connection;
        if (!c) {
            close(fd);
            continue;
        }
        c->fd = fd;
        if (m_connections.append(c) < 0) {
            close(fd);
            delete c;
        }
    }
}

void InterAppStream::readConnection(long index) const
{
    Connection* c = m_connections[index];
    char* buffer = static_cast<char*>(SoHeap::mallocHeap(static_cast<std::size_t>(kChunk)));
    if (!buffer) {
        closeConnection(index, false);
        return;
    }
    for (;;) {
        // With MSG_TRUNC the result is the packet's real length even if the buffer was too small,
        // so a value above kChunk reveals a packet that was cut off.
        const ssize_t n = recv(c->fd, buffer, static_cast<std::size_t>(kChunk), MSG_DONTWAIT | MSG_TRUNC);
        if (n > 0) {
            if (n > kChunk || c->data.length() + n > kMaxTransmission || !c->data.append(buffer, n)) {
                closeConnection(index, false);
                break;
            }
            continue;
        }
        // The peer has closed and the transmission is complete. send never writes an empty packet,
        // which would look the same here.
        if (n == 0) {
            closeConnection(index, true);
            break;
        }
        // EAGAIN only means nothing more for now: the connection stays, with its partial text, for
        // a later round. After closeConnection `c` is gone, so each of these paths leaves the
        // loop.
        if (errno != EAGAIN && errno != EINTR)
            closeConnection(index, false);
        break;
    }
    SoHeap::freeHeap(buffer);
}

// Slot 0 is the listening socket and slot i belongs to connection i - 1. The caller must hold the
// object's lock, as the connection list is read here, and frees the array with freeHeap.
pollfd* InterAppStream::pollSet(long& count) const
{
    count = 0;
    if (m_listen < 0)
        return nullptr;
    const long n = m_connections.length() + 1;
    pollfd* fds = static_cast<pollfd*>(SoHeap::mallocHeap(static_cast<std::size_t>(n) * sizeof(pollfd)));
    if (!fds)
        return nullptr;
    fds[0] = pollfd{m_listen, POLLIN, 0};
    for (long i = 1; i < n; ++i)
        fds[i] = pollfd{m_connections[i - 1]->fd, POLLIN, 0};
    count = n;
    return fds;
}

bool InterAppStream::serve(int milliseconds) const
{
    long count = 0;
    pollfd* fds = pollSet(count);
    if (!fds)
        return false;
    const int ready = poll(fds, static_cast<nfds_t>(count), milliseconds);
    if (ready > 0) {
        // Connections first, in the order they were made (a finished one
        // leaves the list, so each is looked up again).
        for (long i = 1; i < count; ++i) {
            if (!fds[i].revents)
                continue;
            for (long at = 0; at < m_connections.length(); ++at) {
                if (m_connections[at]->fd == fds[i].fd) {
                    readConnection(at);
                    break;
                }
            }
        }
        // Accepting comes last because it may close the oldest connection, and the system may give
        // that descriptor number to a new peer; an entry in `fds` would then point to the wrong
        // connection.
        if (fds[0].revents & POLLIN)
            acceptPeers();
    }
    SoHeap::freeHeap(fds);
    return ready > 0;
}

// A peer that has already written and closed takes two rounds, one to accept it and one to read it
// to its end and queue the text. The limit of four rounds keeps steady traffic from holding the
// lock without end; the rest waits for the next call.
bool InterAppStream::messagePending() const
{
    ObjectLock guard(this);
    // New peers may already have written and closed: serve until quiet.
    for (int round = 0; round < 4 && serve(0); ++round) {
    }
    return m_queue.length() > 0;
}

// Zero or a negative time means a single check. With 25 milliseconds the slices are at most 10, 10
// and 5, and the queue is checked once more before giving up.
bool InterAppStream::waitForMessage(int milliseconds) const
{
    const long deadline = NowMs() + (milliseconds > 0 ? milliseconds : 0);
    for (;;) {
        if (messagePending())
            return true;
        const long remaining = deadline - NowMs();
        if (remaining <= 0)
            return false;
        const int slice = remaining < 10 ? static_cast<int>(remaining) : 10;
        // The wait holds no lock: the other threads of this process that
        // send through the endpoint or read from it go on meanwhile (a lock
        // held through the wait and let go between slices leaves them
        // waiting for as long as this one waits, the lock being taken again
        // at once). What is ready is served under the lock as the loop
        // turns; short slices take in connections another thread accepted.
        long count = 0;
        pollfd* fds = nullptr;
        {
            ObjectLock guard(this);
            fds = pollSet(count);
        }
        // Without a listening socket or memory there is nothing to poll; sleeping the slice keeps
        // the loop from spinning until the deadline.
        if (!fds) {
            Thread::sleep(static_cast<unsigned>(slice));
            continue;
        }
        // The result is not used: another thread may have changed the connections meanwhile, so
        // this only wakes the loop and messagePending looks afresh.
        poll(fds, static_cast<nfds_t>(count), slice);
        SoHeap::freeHeap(fds);
    }
}

// Reads no socket, so it finds only what messagePending or waitForMessage has queued. The bytes
// move from the queue's count to m_messages, which leaves the total checked against kMaxBuffered
// unchanged.
bool InterAppStream::receive()
{
    ObjectLock guard(this);
    SoString* data = m_queue.removeAt(0);
    if (!data)
        return false;
    m_queuedBytes -= data->length();
    const bool some = data->length() > 0;
    m_messages << *data;
    delete data;
    return some;
}

bool InterAppStream::isEmpty() const
{
    ObjectLock guard(this);
    return m_messages.isEmpty();
}

SoString InterAppStream::getMessages()
{
    ObjectLock guard(this);
    SoString out(m_messages);
    m_messages.assign("");
    return out;
}

// The endpoint stays owned here: callers must not delete it, nor use it after init or term has
// replaced or removed it. Null means creation failed, and that answer stands until init or term is
// called.
InterAppStream* InterAppStream::get()
{
    pthread_mutex_lock(&gPingMutex);
    if (!gPingEndpoint && !gPingEndpointTried) {
        // init and term lock the same mutex, which is not recursive; calling init with it held
        // would block forever.
        pthread_mutex_unlock(&gPingMutex);
        InitTerm::init(SoString(kLibrarySpecifier));
        pthread_mutex_lock(&gPingMutex);
    }
    InterAppStream* endpoint = gPingEndpoint;
    pthread_mutex_unlock(&gPingMutex);
    return endpoint;
}

void InterAppStream::InitTerm::init(const SoString& appSpecifier)
{
    // The endpoint it replaces goes first, so that its name is free again.
    term();
    Harrowby::Specifier name(appSpecifier.c_str(), false);
    name.setSuffix(SoString("ping"));
    InterAppStream* stream = HarrowbyUtils::createNextAvailableInterAppStream(name);
    if (stream && !stream->isGood()) {
        delete stream;
        stream = nullptr;
    }
    pthread_mutex_lock(&gPingMutex);
    InterAppStream* old = gPingEndpoint;
    gPingEndpoint = stream;
    // Set even when no stream could be made, and after term() has cleared it.
    gPingEndpointTried = true;
    pthread_mutex_unlock(&gPingMutex);
    // Null unless another thread installed an endpoint after term() above. Deleting outside the
    // mutex keeps the socket clean-up from holding up callers of get().
    delete old;
}


void InterAppStream::InitTerm::term()
{
    pthread_mutex_lock(&gPingMutex);
    InterAppStream* old = gPingEndpoint;
    gPingEndpoint = nullptr;
    gPingEndpointTried = false;
    pthread_mutex_unlock(&gPingMutex);
    delete old;
}

} // namespace QvObjects
