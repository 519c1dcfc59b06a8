// The error record of the document-folder format library and its clients.
//
// An operation that can fail answers a pointer to one of these records, null
// for success. The record is a polymorphic object followed by twelve 64-bit
// words; the words that callers read sit at fixed byte offsets:
//   8  kind      (QELTError_type)
//   16 number    (meaning depends on the kind)
//   40 severity  (3 error, 2 non-fatal error, anything else a warning)
//   48 message   (UTF-8 text, may be null; owned by whoever filled the record)
// The other words stay zero unless the library fills them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace xqelt {

enum QELTError_type : int64_t {
    kQELTErrorXMLParser = 0,
    kQELTErrorReader = 1,
    kQELTErrorWriter = 2,
    kQELTErrorImport = 3,
    kQELTErrorUnclassified = 4,
};

constexpr int64_t kQELTSeverityError = 3;
constexpr int64_t kQELTSeverityNonFatal = 2;
constexpr int64_t kQELTSeverityWarning = 1;

// Memory source of a container; passed through, never dereferenced here.
class QELTAllocator;

class QELTError {
public:
    QELTError() = default;
    QELTError(int64_t kind, int64_t number, int64_t severity, const char* message = nullptr);
    virtual ~QELTError();
    // Zeroes every word of the record.
    virtual void reset();

    // Sets kind, number and severity in one go (the message stays).
    void set(int64_t kind, int64_t number, int64_t severity);

    int64_t m_type = 0;      // offset 8
    int64_t m_number = 0;    // offset 16
    int64_t m_line = 0;      // offset 24
    int64_t m_column = 0;    // offset 32
    int64_t m_severity = 0;  // offset 40
    const char* m_message = nullptr;  // offset 48
    int64_t m_extra[6] = {};  // offsets 56 to 96
};

// Reports the answer of a writer call on standard output: a record of error
// severity as "XKS Writer - Error - <message>", a non-fatal error as
// "XKS Writer - Non-Fatal Error - <message>" and anything else as
// "XKS Writer - Warning - <message>", each followed by a blank line. A null
// message prints as empty text, but a warning without text prints nothing,
// nor does a null record. Answers whether
// the record is an error that stops the writing, so that the caller raises it
// in its own way.
bool PrintWriterResult(const QELTError* record);

}  // namespace xqelt
