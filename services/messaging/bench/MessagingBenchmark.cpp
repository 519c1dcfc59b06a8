// Messages between two processes through the messaging library, beside a
// plain SOCK_SEQPACKET echo of the same bytes, the CPU time of a
// "STATUS" ping to a target that never answers, and the local sends: the
// largest transmission through an endpoint that another thread waits on
// (with a busy machine beside it: BM_LargestTransmission/N with N spinning
// threads), and a send to a name nobody holds.
//
//   kesto_messaging_benchmark --benchmark_filter=RoundTrip
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "services/messaging/Harrowby.h"
#include "services/messaging/HarrowbyUtils.h"
#include "services/messaging/InterAppStream.h"
#include "services/messaging/Message.h"

using namespace QvObjects;

namespace {

struct Echo : Harrowby::MsgHandler {
    int handleMessage(int, Harrowby::Message& message, SoString* result) override
    {
        *result = message.body;
        return 0;
    }
};

struct Result : Harrowby::MsgHandler {
    unsigned long serial;
    long* got;
    Result(unsigned long s, long* g) : serial(s), got(g) {}
    int handleMessage(int, Harrowby::Message& message, SoString*) override
    {
        *got = message.body.length();
        return 0;
    }
    SoString getMsgType() const override { return SoString("Result"); }
    unsigned long getSerialNumber() const override { return serial; }
};

// A folder for the endpoints and a child process answering every script
// with its own text.
struct EchoProcess {
    std::string folder;
    pid_t pid = -1;
    EchoProcess()
    {
        char templ[] = "/tmp/khbbench.XXXXXX";
        folder = mkdtemp(templ) ? templ : "";
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        // Signed with the user's key, as the application sends: a receiver
        // holding a key answers nothing unsigned.
        Harrowby::Message::setCreateDigest(true);
        int ready[2];
        if (pipe(ready) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            close(ready[0]);
            Harrowby::InitTerm::init(SoString("benchecho-1.0"), true);
            Harrowby* self = Harrowby::get(nullptr);
            delete self->changeHandler(new Echo);
            (void)!write(ready[1], "r", 1);
            for (;;) {
                Harrowby::pump(Harrowby::kBoth, nullptr);
                self->stream()->waitForMessage(50);
                if (getppid() == 1)
                    _exit(0);
            }
        }
        close(ready[1]);
        char c;
        (void)!read(ready[0], &c, 1);
        close(ready[0]);
        Harrowby::InitTerm::init(SoString("benchmain-1.0"), true);
    }
    ~EchoProcess()
    {
        Harrowby::InitTerm::term();
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

void BM_RoundTrip(benchmark::State& state)
{
    EchoProcess echo;
    Harrowby* self = Harrowby::get(nullptr);
    HarrowbyContext* context = Harrowby::getSharedContext();
    const std::string body(static_cast<size_t>(state.range(0)), 'b');
    for (auto _ : state) {
        Harrowby::Message m;
        m.target.assign("benchecho-1.0");
        m.body.assign(body.c_str(), static_cast<long>(body.size()));
        m.responseRequest.assign("Result");
        m.serialNumber = context->getNextSerialNumber();
        long got = -1;
        delete self->changeHandler(new Result(m.serialNumber, &got));
        if (!self->send(m, false, 10, nullptr) || got != static_cast<long>(body.size())) {
            state.SkipWithError("no answer");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_RoundTrip)->Arg(100)->Arg(10 * 1000)->Arg(1000 * 1000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same bytes through a socket pair to a process that echoes each
// record, in records of the library's chunk size.
void BM_PlainSeqpacketEcho(benchmark::State& state)
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair) != 0) {
        state.SkipWithError("socketpair");
        return;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(pair[0]);
        std::vector<char> buffer(static_cast<size_t>(InterAppStream::kChunk));
        for (;;) {
            const ssize_t n = recv(pair[1], buffer.data(), buffer.size(), 0);
            if (n <= 0 || send(pair[1], buffer.data(), static_cast<size_t>(n), 0) != n)
                _exit(0);
        }
    }
    close(pair[1]);
    const std::string body(static_cast<size_t>(state.range(0)), 'b');
    std::vector<char> back(static_cast<size_t>(InterAppStream::kChunk));
    for (auto _ : state) {
        size_t at = 0;
        while (at < body.size()) {
            const size_t n = std::min(body.size() - at, static_cast<size_t>(InterAppStream::kChunk));
            if (send(pair[0], body.data() + at, n, 0) != static_cast<ssize_t>(n) ||
                recv(pair[0], back.data(), back.size(), 0) != static_cast<ssize_t>(n)) {
                state.SkipWithError("echo");
                break;
            }
            at += n;
        }
    }
    close(pair[0]);
    waitpid(pid, nullptr, 0);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_PlainSeqpacketEcho)->Arg(100)->Arg(10 * 1000)->Arg(1000 * 1000)->UseRealTime()->Unit(benchmark::kMicrosecond);

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A target whose message thread's endpoint exists and never answers: the
// asker waits the whole two seconds.
void BM_StatusPingToASilentTarget(benchmark::State& state)
{
    char templ[] = "/tmp/khbbench.XXXXXX";
    const std::string folder = mkdtemp(templ) ? templ : "";
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    InterAppStream::InitTerm::init(SoString("benchasker-1.0"));
    InterAppStream silent(SoString("silent-1.0#thread"), true);
    double cpu = 0;
    for (auto _ : state) {
        const double start = ThreadCpuMs();
        const SoString answer = HarrowbyUtils::ping(SoString("silent-1.0"), true, SoString("STATUS"), 7, 2, nullptr,
                                                    nullptr);
        cpu += ThreadCpuMs() - start;
        if (answer != "Timeout")
            state.SkipWithError(answer.c_str());
    }
    state.counters["cpu_ms_per_ping"] = cpu / static_cast<double>(state.iterations());
    InterAppStream::InitTerm::term();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_StatusPingToASilentTarget)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// A folder of its own for a benchmark's endpoints, removed after it.
struct EndpointFolder {
    std::string folder;
    EndpointFolder()
    {
        char templ[] = "/tmp/khbbench.XXXXXX";
        folder = mkdtemp(templ) ? templ : "";
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
    ~EndpointFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// One thread sends the largest transmission through an endpoint to itself
// while this one waits for it there, as a message thread waits on its
// endpoint; range(0) threads keep the processors busy meanwhile.
void BM_LargestTransmission(benchmark::State& state)
{
    EndpointFolder dir;
    InterAppStream self(SoString("self"), true);
    const std::string largest(static_cast<size_t>(InterAppStream::kMaxTransmission), 'l');
    std::atomic<bool> stop{false};
    std::vector<std::thread> spinners;
    for (int64_t i = 0; i < state.range(0); ++i)
        spinners.emplace_back([&stop] {
            volatile unsigned long n = 0;
            while (!stop)
                n = n + 1;
        });
    for (auto _ : state) {
        bool sent = false;
        std::thread sender([&] { sent = self.send(SoString("self"), SoString(largest.c_str())); });
        long got = 0;
        while (got < static_cast<long>(largest.size())) {
            if (!self.waitForMessage(100))
                continue;
            while (self.receive()) {
            }
            got += self.getMessages().length();
        }
        sender.join();
        if (!sent) {
            state.SkipWithError("not sent");
            break;
        }
    }
    stop = true;
    for (std::thread& t : spinners)
        t.join();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(largest.size()));
}
BENCHMARK(BM_LargestTransmission)->Arg(0)->Arg(16)->UseRealTime()->Unit(benchmark::kMillisecond);

// A send to a name no endpoint holds fails without waiting.
void BM_SendToNobody(benchmark::State& state)
{
    EndpointFolder dir;
    InterAppStream self(SoString("self"), true);
    for (auto _ : state)
        if (self.send(SoString("nobody"), SoString("x"))) {
            state.SkipWithError("sent to nobody");
            break;
        }
}
BENCHMARK(BM_SendToNobody)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
