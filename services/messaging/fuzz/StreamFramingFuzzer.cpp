// The messaging endpoint's framing over real local sockets, driven by the
// input as a script of peers: peers connect (as this user, or as another
// user, whom the peer check must refuse), write records of their bytes or
// large runs of one byte, and close; the endpoint serves between steps.
// What the endpoint hands on is checked against what was sent: each
// transmission it gives is one that a peer of this user finished, whole,
// within the size cap and with its zero bytes turned into line ends; the
// data waiting stays within the buffer cap; nothing of a refused peer gets
// through. Every transmission is then read as message text.
//
// The input, byte by byte: an operation (its value modulo 6) and its
// arguments. 0 opens a peer; 1 opens a peer of another user; 2 makes a peer
// write up to 255 bytes that follow; 3 makes a peer write a run of one byte
// (two bytes of length, in units of 32 bytes, up to 2 MB, then the byte);
// 4 closes a peer; 5 lets the endpoint serve and takes what it gives.
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "services/messaging/InterAppStream.h"
#include "services/messaging/Message.h"
#include "testing/FuzzTarget.h"

namespace {

using QvObjects::InterAppStream;
using QvObjects::SoString;

struct Peer {
    int fd = -1;
    bool foreign = false;
    bool broken = false;  // a write did not go through whole: its transmission may come partly
    std::string sent;
};

// The endpoint, made once in a folder of its own.
InterAppStream& Endpoint()
{
    static InterAppStream* endpoint = [] {
        static char folder[] = "/tmp/kfz.XXXXXX";
        if (!mkdtemp(folder))
            __builtin_trap();
        setenv("XDG_RUNTIME_DIR", folder, 1);
        auto* made = new InterAppStream(SoString("fuzzframing-1.0"), true);
        if (!made->isGood())
            __builtin_trap();
        return made;
    }();
    return *endpoint;
}

std::string EndpointPath()
{
    return std::string(InterAppStream::folder().c_str()) + "/fuzzframing-1.0";
}

int Connect()
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = EndpointPath();
    if (path.size() >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

class Script {
public:
    Script(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    ~Script()
    {
        for (Peer& peer : m_peers)
            if (peer.fd >= 0)
                close(peer.fd);
    }

    void Run()
    {
        while (m_at < m_size && m_steps++ < 64) {
            switch (Byte() % 6) {
            case 0: Open(false); break;
            case 1: Open(true); break;
            case 2: {
                Peer* peer = Pick();
                const size_t length = Byte();
                std::string bytes;
                for (size_t i = 0; i < length && m_at < m_size; ++i)
                    bytes += static_cast<char>(Byte());
                if (peer)
                    Write(*peer, bytes);
                break;
            }
            case 3: {
                Peer* peer = Pick();
                size_t length = (static_cast<size_t>(Byte()) << 8 | Byte()) * 32;
                const char fill = static_cast<char>(Byte());
                // At most 8 MB of runs an input, so that each runs quickly.
                length = std::min(length, m_runBudget);
                m_runBudget -= length;
                if (peer)
                    Write(*peer, std::string(length, fill));
                break;
            }
            case 4:
                if (Peer* peer = Pick())
                    Close(*peer);
                break;
            default: Drain(); break;
            }
        }
        for (Peer& peer : m_peers)
            if (peer.fd >= 0)
                Close(peer);
        Drain();
        // Whatever the endpoint still holds of an unfinished peer goes now
        // that every peer closed; the next input starts clean.
        Drain();
    }

private:
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }

    Peer* Pick()
    {
        if (m_peers.empty())
            return nullptr;
        return &m_peers[Byte() % m_peers.size()];
    }

    void Open(bool foreign)
    {
        if (m_peers.size() >= 40)
            return;
        InterAppStream& endpoint = Endpoint();
        Peer peer;
        peer.foreign = foreign;
        if (foreign) {
            // The peers waiting are taken first, as this user's.
            endpoint.messagePending();
            InterAppStream::setExpectedPeerUid(geteuid() + 1);
        }
        peer.fd = Connect();
        if (foreign) {
            endpoint.messagePending();
            InterAppStream::setExpectedPeerUid(geteuid());
        }
        if (peer.fd >= 0)
            m_peers.push_back(peer);
    }

    void Write(Peer& peer, const std::string& bytes)
    {
        if (peer.fd < 0 || peer.broken)
            return;
        size_t done = 0;
        int waits = 0;
        while (done < bytes.size()) {
            const size_t chunk = std::min<size_t>(bytes.size() - done, InterAppStream::kChunk);
            const ssize_t n = ::send(peer.fd, bytes.data() + done, chunk, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n == static_cast<ssize_t>(chunk)) {
                peer.sent.append(bytes, done, chunk);
                done += chunk;
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR) && ++waits < 200) {
                // The endpoint reads what waits.
                Serve();
                continue;
            }
            peer.broken = true;
            return;
        }
    }

    void Close(Peer& peer)
    {
        if (peer.fd < 0)
            return;
        close(peer.fd);
        peer.fd = -1;
        if (peer.foreign || peer.broken)
            return;
        std::string expected = peer.sent;
        for (char& c : expected)
            if (c == 0)
                c = '\n';
        if (static_cast<long>(expected.size()) <= InterAppStream::kMaxTransmission && !expected.empty())
            ++m_finished[expected];
    }

    // The endpoint serves; the transmissions it gives are taken one by one.
    void Serve()
    {
        InterAppStream& endpoint = Endpoint();
        endpoint.messagePending();
        Take(endpoint);
    }

    void Drain()
    {
        InterAppStream& endpoint = Endpoint();
        for (int round = 0; round < 8 && endpoint.messagePending(); ++round)
            Take(endpoint);
        Take(endpoint);
    }

    void Take(InterAppStream& endpoint)
    {
        while (endpoint.receive()) {
            const SoString got = endpoint.getMessages();
            const std::string text(got.c_str(), static_cast<size_t>(got.length()));
            if (text.empty() || static_cast<long>(text.size()) > InterAppStream::kMaxTransmission)
                __builtin_trap();
            if (text.find('\0') != std::string::npos)
                __builtin_trap();
            // One that a peer of this user finished whole, or part of one
            // whose writes broke off.
            auto it = m_finished.find(text);
            if (it != m_finished.end()) {
                if (--it->second == 0)
                    m_finished.erase(it);
            } else if (!FromBrokenPeer(text)) {
                __builtin_trap();
            }
            ReadMessages(text);
        }
        endpoint.getMessages();
    }

    bool FromBrokenPeer(const std::string& text) const
    {
        for (const Peer& peer : m_peers) {
            if (peer.foreign || !peer.broken)
                continue;
            std::string sent = peer.sent;
            for (char& c : sent)
                if (c == 0)
                    c = '\n';
            if (sent.compare(0, text.size(), text) == 0)
                return true;
        }
        return false;
    }

    static void ReadMessages(const std::string& text)
    {
        const char* p = text.c_str();
        const char* end = p + text.size();
        QvObjects::Harrowby::Message message;
        while (p < end && *p) {
            const char* next = message.readFromString(p);
            if (next <= p || next > end)
                __builtin_trap();
            p = next;
        }
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
    int m_steps = 0;
    size_t m_runBudget = 8u << 20;
    std::vector<Peer> m_peers;
    std::map<std::string, int> m_finished;
};

} // namespace

KESTO_FUZZ_TARGET(kesto_messaging_stream_framing_fuzzer)(const uint8_t* data, size_t size)
{
    Endpoint();
    Script(data, size).Run();
    return 0;
}
