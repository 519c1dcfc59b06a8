// A small peer of the messaging library, for trying an application from
// outside:
//   harrowby_peer ping TARGET QUESTION [SECONDS]   prints the answer
//   harrowby_peer send TARGET BODY [SECONDS]       sends BODY as a script
//                                                  and prints the result
//   harrowby_peer register SPECIFIER PATH          writes a registry file
//   harrowby_peer launch TARGET [PARAMETERS]       starts a registered
//                                                  application, prints its id
//   harrowby_peer serve -specifier S ...           (as launched) answers
//                                                  pings for a minute
// It exits with 0 when the target answered, 1 when it did not, 2 for a
// wrong command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "services/messaging/Connector.h"
#include "services/messaging/Harrowby.h"
#include "services/messaging/Launcher.h"
#include "services/messaging/PCDConnector.h"
#include "services/messaging/HarrowbyThread.h"
#include "services/messaging/HarrowbyUtils.h"
#include "services/messaging/InterAppStream.h"
#include "services/messaging/Message.h"
#include "services/messaging/Specifier.h"

using namespace QvObjects;

namespace {

constexpr const char* kPeerSpecifier = "harrowbypeer-1.0";

class ReplyHandler : public Harrowby::MsgHandler {
public:
    ReplyHandler(const char* type, unsigned long serial, SoString& out, bool& answered)
        : m_type(type), m_serial(serial), m_out(out), m_answered(answered)
    {
    }
    int handleMessage(int, Harrowby::Message& message, SoString*) override
    {
        m_out = message.body;
        m_answered = true;
        return 0;
    }
    SoString getMsgType() const override { return SoString(m_type); }
    unsigned long getSerialNumber() const override { return m_serial; }

private:
    const char* m_type;
    unsigned long m_serial;
    SoString& m_out;
    bool& m_answered;
};

int Usage()
{
    std::fprintf(stderr, "usage: harrowby_peer ping TARGET QUESTION [SECONDS]\n"
                         "       harrowby_peer send TARGET BODY [SECONDS]\n"
                         "       harrowby_peer register SPECIFIER PATH\n"
                         "       harrowby_peer launch TARGET [PARAMETERS]\n"
                         "       harrowby_peer serve -specifier SPECIFIER [-instance I]\n");
    return 2;
}

bool IsFailure(const SoString& answer)
{
    const char* failures[] = {"", "Timeout", "UNDEFINED", "ISNOTRUNNING", "ISNOTINSTALLED", "INVALIDSPEC",
                              "MSGTOSTRINGERROR", "NOINTERAPPSTREAM"};
    for (const char* f : failures)
        if (answer == f)
            return true;
    return false;
}

} // namespace

int Register(const char* specifier, const char* path)
{
    PCDConnector connector(SoString(kPeerSpecifier), true, PCDConnector::kShared);
    HBConnectorAppInfo record;
    record.specifier = Harrowby::Specifier(specifier, false);
    record.path.assign(path);
    if (record.specifier.isEmpty() || path[0] != '/' || !connector.doRegisterApplication(record)) {
        std::fprintf(stderr, "harrowby_peer: %s was not registered\n", specifier);
        return 1;
    }
    return 0;
}

int Launch(const char* target, const char* parameters)
{
    if (!Harrowby::InitTerm::init(SoString(kPeerSpecifier), true)) {
        std::fprintf(stderr, "harrowby_peer: the messaging library did not start\n");
        return 1;
    }
    const Harrowby::Specifier s(target, true);
    const int launched = Harrowby::launchTarget(target, parameters, 1, nullptr);
    HarrowbyConnector* connector = HarrowbyConnector::get();
    const unsigned long pid = connector ? connector->getProcessID(s) : 0;
    if (launched) {
        std::printf("%lu\n", pid);
        std::fflush(stdout);
    }
    HarrowbyUtils::Launcher::waitForHandOffs();
    Harrowby::InitTerm::term();
    if (!launched) {
        std::fprintf(stderr, "harrowby_peer: %s was not launched\n", target);
        return 1;
    }
    return 0;
}

// Started by a launcher: becomes the endpoint named on the command line
// and answers for a minute.
int Serve(int argc, char** argv)
{
    const char* specifier = nullptr;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-specifier") == 0)
            specifier = argv[i + 1];
    if (!specifier)
        return Usage();
    Harrowby::Specifier own(specifier, false);
    own.setInstance(SoString());
    if (!Harrowby::InitTerm::init(own, false))
        return 1;
    // What the launcher passed, byte for byte, for whoever started it.
    HarrowbyContext* context = HarrowbyContext::getCurrentContext();
    if (context && context->getThread()) {
        const SoString received = context->getThread()->getValueForKey(SoString("LAUNCHPARAMS"));
        std::printf("received %ld bytes:%s\n", received.length(), received.c_str());
        std::fflush(stdout);
    }
    for (int i = 0; i < 600; ++i) {
        Harrowby::pump(Harrowby::kBoth, nullptr);
        Thread::sleep(100);
    }
    Harrowby::InitTerm::term();
    return 0;
}

int main(int argc, char** argv)
{
    // A launcher starts the program with -specifier first.
    if (argc >= 2 && (std::strcmp(argv[1], "serve") == 0 || std::strcmp(argv[1], "-specifier") == 0))
        return Serve(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "register") == 0)
        return Register(argv[2], argv[3]);
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "launch") == 0)
        return Launch(argv[2], argc == 4 ? argv[3] : "");
    if (argc < 4 || argc > 5)
        return Usage();
    const long seconds = argc == 5 ? std::strtol(argv[4], nullptr, 10) : 10;
    if (seconds <= 0 || seconds > 600)
        return Usage();
    if (std::strcmp(argv[1], "ping") == 0) {
        InterAppStream::InitTerm::init(SoString(kPeerSpecifier));
        const SoString answer = HarrowbyUtils::ping(Harrowby::Specifier(argv[2], true), true, SoString(argv[3]),
                                                    static_cast<unsigned long>(std::rand()) + 1, seconds, nullptr,
                                                    nullptr);
        std::printf("%s\n", answer.c_str());
        InterAppStream::InitTerm::term();
        return IsFailure(answer) ? 1 : 0;
    }
    if (std::strcmp(argv[1], "send") != 0)
        return Usage();
    if (!Harrowby::InitTerm::init(SoString(kPeerSpecifier), true)) {
        std::fprintf(stderr, "harrowby_peer: the messaging library did not start\n");
        return 1;
    }
    Harrowby* self = Harrowby::get(nullptr);
    HarrowbyContext* context = Harrowby::getSharedContext();
    if (!self || !context || !self->stream()) {
        std::fprintf(stderr, "harrowby_peer: no endpoint of its own\n");
        Harrowby::InitTerm::term();
        return 1;
    }
    Harrowby::Message message;
    message.target.assign(argv[2]);
    message.body.assign(argv[3]);
    message.responseRequest.assign("Result Error");
    message.serialNumber = context->getNextSerialNumber();
    SoString result;
    SoString error;
    bool answered = false;
    bool failed = false;
    delete self->changeHandler(new ReplyHandler("Result", message.serialNumber, result, answered));
    delete self->changeHandler(new ReplyHandler("Error", message.serialNumber, error, failed));
    const bool sent = self->send(message, false, static_cast<unsigned long>(seconds), nullptr);
    int status = 1;
    if (failed) {
        std::fprintf(stderr, "harrowby_peer: %s\n", error.c_str());
    } else if (answered) {
        std::printf("%s\n", result.c_str());
        status = 0;
    } else {
        std::fprintf(stderr, "harrowby_peer: %s\n", sent ? "no answer" : "not delivered");
    }
    self->deleteHandlers(message.serialNumber);
    Harrowby::InitTerm::term();
    return status;
}
