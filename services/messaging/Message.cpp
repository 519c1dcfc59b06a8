#include "services/messaging/Message.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "services/messaging/HarrowbyUtils.h"
#include "services/messaging/Connector.h"
#include "services/messaging/Setup.h"

namespace QvObjects {

using Message = Harrowby::Message;
using Header = Harrowby::Header;

namespace {

const char* const kPredefinedTypes[] = {"Tavrune", "Debug",   "Receive", "Received", "Result",    "Error",
                                        "Idle",    "Timeout", "Log",     "Ignore",   "Processed", "Launched"};

const char* const kReservedNames[] = {"Sender",        "Sender-ID",      "Target",   "Timeout", "Type",
                                      "Response-Request", "Timestamp", "Content-Length", "Serial-Number",
                                      "Received",      "Result",         "Error",    "Error-Code"};

bool IsReservedName(const SoString& name)
{
    for (const char* reserved : kReservedNames)
        if (name == reserved)
            return true;
    return name == HarrowbyData::HB_VERSION;
}

bool WritesPlainHeaders(const SoString& version)
{
    return version.isEmpty() || version == "1.0" || version == "2.0";
}

// strtoul in base 10 over a value that is not zero-terminated.
unsigned long ParseUnsigned(const char* value, long length)
{
    char buffer[64];
    long n = length < 63 ? length : 63;
    std::memcpy(buffer, value, static_cast<std::size_t>(n));
    buffer[n] = 0;
    return std::strtoul(buffer, nullptr, 10);
}

HarrowbyData::MessageGlobals* gGlobals = nullptr;
pthread_mutex_t gGlobalsMutex = PTHREAD_MUTEX_INITIALIZER;

} // namespace

bool IsPredefinedType(const char* type)
{
    for (const char* predefined : kPredefinedTypes)
        if (std::strcmp(type, predefined) == 0)
            return true;
    return false;
}

// ----------------------------------------------------------------- globals

namespace HarrowbyData {

MessageGlobals::MessageGlobals()
{
    if (HarrowbyConnector* connector = HarrowbyConnector::get()) {
        const SoString own = connector->getApplicationSpecifier(-1);
        m_authentication = connector->getMessageAuthentication(own);
        m_createDigest = connector->getMessageDigest(own);
    }
}

void MessageGlobals::init()
{
    get();
}

MessageGlobals* MessageGlobals::get()
{
    pthread_mutex_lock(&gGlobalsMutex);
    if (!gGlobals)
        gGlobals = new MessageGlobals;
    MessageGlobals* globals = gGlobals;
    pthread_mutex_unlock(&gGlobalsMutex);
    return globals;
}

void MessageGlobals::setAuthentication(bool on)
{
    ObjectLock guard(this);
    m_authentication = on;
}

bool MessageGlobals::getAuthentication() const
{
    ObjectLock guard(this);
    return m_authentication;
}

void MessageGlobals::setCreateDigest(bool on)
{
    ObjectLock guard(this);
    m_createDigest = on;
}

bool MessageGlobals::getCreateDigest() const
{
    ObjectLock guard(this);
    return m_createDigest;
}

} // namespace HarrowbyData

bool Message::getAuthentication()
{
    HarrowbyData::MessageGlobals* globals = HarrowbyData::MessageGlobals::get();
    return globals && globals->getAuthentication();
}

void Message::setAuthentication(bool on)
{
    if (HarrowbyData::MessageGlobals* globals = HarrowbyData::MessageGlobals::get())
        globals->setAuthentication(on);
}

void Message::setCreateDigest(bool on)
{
    if (HarrowbyData::MessageGlobals* globals = HarrowbyData::MessageGlobals::get())
        globals->setCreateDigest(on);
}

// ----------------------------------------------------------------- message

Message::Message() : type("Tavrune"), timestamp(HarrowbyUtils::getTimeSeconds()), version("2.05") {}

Message::Message(const Message& other)
    : SoLockable(),
      target(other.target),
      sender(other.sender),
      timeout(other.timeout),
      type(other.type.isEmpty() ? SoString("Tavrune") : other.type),
      responseRequest(other.responseRequest),
      timestamp(other.timestamp),
      contentLength(other.contentLength),
      serialNumber(other.serialNumber),
      receivedRef(other.receivedRef),
      resultRef(other.resultRef),
      errorRef(other.errorRef),
      body(other.body),
      version(other.version),
      digestStatus(other.digestStatus),
      error(other.error)
{
    for (const Header* h = other.headers; h; h = h->next)
        setHeader(h->name.c_str(), h->value.c_str());
}

Message::~Message()
{
    clearHeaders();
}

void Message::clearHeaders()
{
    while (headers) {
        Header* next = headers->next;
        delete headers;
        headers = next;
    }
    headerCount = 0;
}

void Message::setHeader(const char* name, const char* value)
{
    if (!name || !*name)
        return;
    ObjectLock guard(this);
    for (Header* h = headers; h; h = h->next) {
        if (h->name == name) {
            h->value.assign(value);
            return;
        }
    }
    Header* header = new Header;
    if (!header)
        return;
    header->name.assign(name);
    header->value.assign(value);
    header->next = headers;
    headers = header;
    ++headerCount;
}

void Message::setHeader(const char* name, long value)
{
    SoString text;
    text << value;
    setHeader(name, text.c_str());
}

SoString Message::getUserHeaderValue(const char* name) const
{
    ObjectLock guard(this);
    for (const Header* h = headers; h; h = h->next)
        if (h->name == name)
            return h->value;
    return SoString();
}

bool Message::isUserType() const
{
    return !type.isEmpty() && !IsPredefinedType(type.c_str());
}

bool Message::isRejected() const
{
    return digestStatus == "REJECTED";
}

bool Message::writeToString(SoString& out) const
{
    if (target.isEmpty() || sender.isEmpty())
        return false;
    SoString text;
    text << HarrowbyData::HB_VERSION << ':' << version << '\n';
    text << HarrowbyData::HB_TARGET << ':' << target << '\n';
    text << HarrowbyData::HB_SENDER << ':' << sender << '\n';
    text << HarrowbyData::HB_SENDER_ID << ':' << HarrowbyUtils::getSenderID() << '\n';
    if (timeout != 0)
        text << HarrowbyData::HB_TIMEOUT << ':' << timeout << '\n';
    if (!type.isEmpty())
        text << HarrowbyData::HB_TYPE << ':' << type << '\n';
    if (!responseRequest.isEmpty())
        text << HarrowbyData::HB_RESPONSE_REQUEST << ':' << responseRequest << '\n';
    const bool plain = WritesPlainHeaders(version);
    {
        ObjectLock guard(this);
        for (const Header* h = headers; h; h = h->next) {
            if (!plain && IsReservedName(h->name))
                text << HarrowbyData::kHeaderPrefix;
            text << h->name << ':' << h->value << '\n';
        }
    }
    text << "Timestamp: " << HarrowbyUtils::getTimeSeconds() << '\n';
    text << "Serial-Number:" << serialNumber << '\n';
    if (receivedRef != HarrowbyData::HB_INVALID_MESSAGE_NUMBER)
        text << HarrowbyData::HB_RECEIVED << ':' << receivedRef << '\n';
    if (resultRef != HarrowbyData::HB_INVALID_MESSAGE_NUMBER)
        text << HarrowbyData::HB_RESULT << ':' << resultRef << '\n';
    if (errorRef != HarrowbyData::HB_INVALID_MESSAGE_NUMBER)
        text << HarrowbyData::HB_ERROR << ':' << errorRef << '\n';
    text << HarrowbyData::HB_CONTENT_LENGTH << ':' << static_cast<unsigned long>(body.length()) << '\n';
    text << '\n';
    text << body;
    HarrowbyData::MessageGlobals* globals = HarrowbyData::MessageGlobals::get();
    if (globals && globals->getCreateDigest())
        out << HarrowbyData::HB_MD5 << ':' << HarrowbyUtils::getMD5(text) << '\n';
    out << text;
    return true;
}

const char* Message::readFromString(const char* text)
{
    ObjectLock guard(this);
    if (!text)
        text = "";
    version.assign("1.0");
    if (!target.isEmpty()) {
        clearHeaders();
        timeout = 0;
        serialNumber = 0;
        contentLength = 0;
        receivedRef = resultRef = errorRef = HarrowbyData::HB_INVALID_MESSAGE_NUMBER;
        target.assign("");
        sender.assign("");
        type.assign("");
        responseRequest.assign("");
        body.assign("");
    }
    error.assign("");
    digestStatus.assign("NODIGEST");
    bool unprefix = true;
    const char* p = text;
    const char* digestStart = text;
    SoString expected;
    bool haveExpected = false;
    bool haveAlternative = false;
    bool sawContentLength = false;
    for (;;) {
        if (*p == 0)
            break;
        if (*p == '\n') {
            ++p;
            break;
        }
        const char* lineStart = p;
        const char* colon = std::strchr(p, ':');
        const char* nameEnd = colon ? colon : p + std::strlen(p);
        const char* valueStart = colon ? colon + 1 : nameEnd;
        const char* valueEnd = valueStart;
        while (*valueEnd && *valueEnd != '\n')
            ++valueEnd;
        p = *valueEnd == '\n' ? valueEnd + 1 : valueEnd;
        if (valueEnd - lineStart > HarrowbyData::kMaxHeaderLine) {
            error.assign("header line too long");
            continue;
        }
        const SoString name(lineStart, nameEnd - lineStart);
        const long valueLength = valueEnd - valueStart;
        if (name == "Version" || name == HarrowbyData::HB_VERSION) {
            version.assign(name == "Version" ? HarrowbyData::kHBPrefix : "");
            version.append(valueStart, valueLength);
            if (WritesPlainHeaders(version))
                unprefix = false;
        } else if (name == HarrowbyData::HB_SENDER) {
            sender.assign(valueStart, valueLength);
        } else if (name == HarrowbyData::HB_TARGET) {
            target.assign(valueStart, valueLength);
        } else if (name == HarrowbyData::HB_TYPE) {
            type.assign(valueStart, valueLength);
        } else if (name == HarrowbyData::HB_RESPONSE_REQUEST) {
            responseRequest.assign(valueStart, valueLength);
        } else if (name == HarrowbyData::HB_TIMEOUT) {
            timeout = static_cast<long>(ParseUnsigned(valueStart, valueLength));
        } else if (name == HarrowbyData::HB_TIMESTAMP) {
            timestamp = static_cast<long>(ParseUnsigned(valueStart, valueLength));
        } else if (name == HarrowbyData::HB_CONTENT_LENGTH) {
            contentLength = static_cast<long>(ParseUnsigned(valueStart, valueLength));
            sawContentLength = true;
        } else if (name == HarrowbyData::HB_SERIAL_NUMBER) {
            serialNumber = ParseUnsigned(valueStart, valueLength);
        } else if (name == HarrowbyData::HB_RECEIVED) {
            receivedRef = ParseUnsigned(valueStart, valueLength);
        } else if (name == HarrowbyData::HB_RESULT) {
            resultRef = ParseUnsigned(valueStart, valueLength);
        } else if (name == HarrowbyData::HB_ERROR) {
            errorRef = ParseUnsigned(valueStart, valueLength);
        } else if (name == HarrowbyData::HB_DIGEST) {
            haveAlternative = true;
            digestStart = p;
        } else if (name == HarrowbyData::HB_MD5) {
            if (!haveAlternative) {
                expected.assign(valueStart, valueLength);
                haveExpected = true;
                digestStart = p;
            }
        } else {
            if (headerCount >= HarrowbyData::kMaxHeaders) {
                error.assign("too many headers");
                continue;
            }
            const char* headerName = name.c_str();
            if (unprefix && std::strncmp(headerName, HarrowbyData::kHeaderPrefix, 5) == 0)
                headerName += 5;
            const SoString value(valueStart, valueLength);
            setHeader(headerName, value.c_str());
        }
    }
    // The body: the announced length, or what the text still holds.
    long available = static_cast<long>(std::strlen(p));
    long take = sawContentLength ? contentLength : 0;
    if (take < 0 || take > available)
        take = available;
    if (take > HarrowbyData::kMaxBody) {
        error.assign("body too long");
        body.assign("");
    } else {
        body.assign(p, take);
    }
    const char* bodyEnd = p + take;
    if (getAuthentication()) {
        if (haveExpected && !haveAlternative) {
            const SoString computed = HarrowbyUtils::getMD5(SoString(digestStart, bodyEnd - digestStart));
            digestStatus.assign(computed == expected ? "" : "REJECTED");
        } else {
            // A receiver that holds a key takes only what was signed with
            // it: a message without a digest line (or with another kind of
            // digest, which it cannot check) is refused like a wrong one.
            // Without a key of its own it has nothing to check against.
            digestStatus.assign(HarrowbyUtils::hasKey() ? "REJECTED" : "");
        }
    }
    p = bodyEnd;
    while (*p == '\n')
        ++p;
    if (timeout > 0 && timestamp == 0)
        timestamp = HarrowbyUtils::getTimeSeconds();
    if (type != "debug") {
        struct Ref {
            unsigned long* ref;
            const char* kind;
        };
        const Ref refs[] = {{&receivedRef, "Received"}, {&resultRef, "Result"}, {&errorRef, "Error"}};
        for (const Ref& r : refs) {
            if (*r.ref == HarrowbyData::HB_INVALID_MESSAGE_NUMBER)
                continue;
            serialNumber = *r.ref;
            *r.ref = HarrowbyData::HB_INVALID_MESSAGE_NUMBER;
            if (type == r.kind)
                continue;
            if (IsPredefinedType(type.c_str())) {
                type.assign(r.kind);
            } else {
                SoString combined(r.kind);
                combined << type;
                type = combined;
            }
        }
    }
    return p;
}

namespace {

SoString TimeOrUndefined(long seconds)
{
    return seconds == 0 ? SoString("undefined") : HarrowbyUtils::getTimeString(&seconds);
}

SoString TextOrUndefined(const SoString& text)
{
    return text.isEmpty() ? SoString("undefined") : text;
}

SoString ReferenceOrUndefined(unsigned long reference)
{
    SoString text;
    if (reference == HarrowbyData::HB_INVALID_MESSAGE_NUMBER)
        text.assign("undefined");
    else
        text << reference;
    return text;
}

} // namespace

void Message::appendDiagnostics(SoString& out, const SoString& root) const
{
    ObjectLock guard(this);
    SoString p(root);
    p << "/msg" << serialNumber;
    char padded[32];
    std::snprintf(padded, sizeof padded, "%08lu", serialNumber);
    out << p << ";1;msg[" << HarrowbyUtils::getTimeString(&timestamp) << "];" << padded << ";\n";
    out << p << "/version;0;@HB>Version;" << version << ";\n";
    out << p << "/target;0;Target;" << target << ";\n";
    out << p << "/sender;0;Sender;" << sender << ";\n";
    out << p << "/senderid;0;Sender-ID;" << HarrowbyUtils::getSenderID() << ";\n";
    out << p << "/timeout;0;Timeout;" << (timeout == 0 ? SoString("undefined") : TimeOrUndefined(timestamp + timeout))
        << ";\n";
    out << p << "/type;0;Type;" << TextOrUndefined(type) << ";\n";
    if (responseRequest.isEmpty())
        out << p << "/request;0;Response-Request;undefined;\n";
    else
        out << p << "/request;0;Response-Request;" << responseRequest << "\n";
    if (!headers) {
        out << p << "/headers;0;Headers;(no headers);\n";
    } else {
        out << p << "/headers;1;Headers;;\n";
        for (const Header* h = headers; h; h = h->next)
            out << p << "/headers/" << h->name << ";0;" << h->name << ';' << h->value << ";\n";
    }
    out << p << "/timestamp;0;Timestamp;" << TimeOrUndefined(timestamp) << ";\n";
    out << p << "/serialnumber;0;Serial-Number;" << serialNumber << ";\n";
    out << p << "/received;0;Received;" << ReferenceOrUndefined(receivedRef) << ";\n";
    out << p << "/result;0;Result;" << ReferenceOrUndefined(resultRef) << ";\n";
    out << p << "/error;0;Error;" << ReferenceOrUndefined(errorRef) << ";\n";
    if (body.isEmpty()) {
        out << p << "/body;0;Body;(empty);\n";
    } else {
        out << p << "/body;1;Body;" << body.length() << " bytes;\n";
        const char* text = body.c_str();
        const char* end = std::strchr(text, '\n');
        out << p << "/body/text;0;Text;" << (end ? SoString(text, end - text) : body) << "\n";
    }
}

} // namespace QvObjects
