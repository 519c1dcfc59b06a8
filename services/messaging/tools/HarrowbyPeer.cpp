// A small peer of the messaging library, for trying an application from
// outside:
//   harrowby_peer ping TARGET QUESTION [SECONDS]   prints the answer
//   harrowby_peer send TARGET BODY [SECONDS]       sends BODY as a script
//                                                  and prints the result
// It exits with 0 when the target answered, 1 when it did not, 2 for a
// wrong command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "services/messaging/Harrowby.h"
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
                         "       harrowby_peer send TARGET BODY [SECONDS]\n");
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

int main(int argc, char** argv)
{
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
