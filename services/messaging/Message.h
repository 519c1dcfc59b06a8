// A message between cooperating applications and its one text form: header
// lines "Name:value" ended by a line feed, an empty line, then the body.
#pragma once

#include "services/messaging/Harrowby.h"

namespace QvObjects {

namespace HarrowbyData {

constexpr unsigned long HB_INVALID_MESSAGE_NUMBER = ~0UL;

constexpr const char* HB_SENDER = "Sender";
constexpr const char* HB_SENDER_ID = "Sender-ID";
constexpr const char* HB_TARGET = "Target";
constexpr const char* HB_TIMEOUT = "Timeout";
constexpr const char* HB_TYPE = "Type";
constexpr const char* HB_RESPONSE_REQUEST = "Response-Request";
constexpr const char* HB_TIMESTAMP = "Timestamp";
constexpr const char* HB_CONTENT_LENGTH = "Content-Length";
constexpr const char* HB_SERIAL_NUMBER = "Serial-Number";
constexpr const char* HB_RECEIVED = "Received";
constexpr const char* HB_RESULT = "Result";
constexpr const char* HB_ERROR = "Error";
constexpr const char* HB_ERROR_CODE = "Error-Code";
constexpr const char* HB_VERSION = "@HB>Version";
constexpr const char* HB_DIGEST = "@HB>Digest";
constexpr const char* HB_MD5 = "@HB>MD5";
constexpr const char* kHeaderPrefix = "@HDR>";
constexpr const char* kHBPrefix = "@HB>";

// What one message text may hold; a reader drops what goes beyond and marks
// the message (Message::error).
constexpr long kMaxBody = 1L << 20;
constexpr long kMaxHeaderLine = 64L << 10;
constexpr long kMaxHeaders = 256;

class MessageGlobals : public SoLockable {
public:
    static void init();
    static MessageGlobals* get();
    void setAuthentication(bool on);
    bool getAuthentication() const;
    void setCreateDigest(bool on);
    bool getCreateDigest() const;

private:
    MessageGlobals();
    bool m_authentication = true;
    bool m_createDigest = true;
};

} // namespace HarrowbyData

class Harrowby::Header : public SoHeap {
public:
    Header* next = nullptr;
    SoString name;
    SoString value;
};

class Harrowby::Message : public SoLockable {
public:
    static constexpr const char* kVersion = "2.0";

    Message();
    Message(const Message& other);
    Message& operator=(const Message&) = delete;
    ~Message() override;

    SoString getVersion() const { return version; }
    void setHeader(const char* name, const char* value);
    void setHeader(const char* name, long value);
    SoString getUserHeaderValue(const char* name) const;
    const Header* firstHeader() const { return headers; }
    bool isUserType() const;
    // The message carried a digest that did not match.
    bool isRejected() const;
    bool writeToString(SoString& out) const;
    // Reads one message from the text at `text` and returns the position
    // just after it (the next message's start).
    const char* readFromString(const char* text);

    // The message's lines under `root`.
    void appendDiagnostics(SoString& out, const SoString& root) const;

    static bool getAuthentication();
    static void setAuthentication(bool on);
    static void setCreateDigest(bool on);

    SoString target;
    SoString sender;
    long timeout = 0;
    SoString type;
    SoString responseRequest;
    long timestamp;
    long contentLength = 0;
    unsigned long serialNumber = 0;
    unsigned long receivedRef = HarrowbyData::HB_INVALID_MESSAGE_NUMBER;
    unsigned long resultRef = HarrowbyData::HB_INVALID_MESSAGE_NUMBER;
    unsigned long errorRef = HarrowbyData::HB_INVALID_MESSAGE_NUMBER;
    SoString body;
    SoString version;
    SoString digestStatus;
    // Why the last reading went wrong (a line or body over its bound, too
    // many headers); empty when it did not. Such a message is never acted on.
    SoString error;

private:
    void clearHeaders();
    Header* headers = nullptr;
    long headerCount = 0;
};

// Whether `type` is one of the twelve predefined types.
bool IsPredefinedType(const char* type);

} // namespace QvObjects
