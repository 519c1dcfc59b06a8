/*
 * Holds the record through which a writer reports a problem, and prints such records to standard
 * output. The message is a borrowed pointer, so whoever fills the record must keep the characters
 * alive.
 */
#include "wadrel/QELTError.h"

#include <cstdio>
#include <cstring>

namespace xqelt {

// The words sit behind the object's table pointer (checked by the tests).
static_assert(sizeof(QELTError) == 8 + 12 * 8);

QELTError::QELTError(int64_t kind, int64_t number, int64_t severity, const char* message)
    : m_type(kind), m_number(number), m_severity(severity), m_message(message)
{
}

QELTError::~QELTError() = default;

void QELTError::reset()
{
    m_type = 0;
    m_number = 0;
    m_line = 0;
    m_column = 0;
    m_severity = 0;
    m_message = nullptr;
    for (int64_t& word : m_extra)
        word = 0;
}

// Leaves line, column, message and the extra words alone; call reset() first when reusing a
// record.
void QELTError::set(int64_t kind, int64_t number, int64_t severity)
{
    m_type = kind;
    m_number = number;
    m_severity = severity;
}

bool PrintWriterResult(const QELTError* record)
{
    // True is returned for severity Error alone.
    if (!record)
        return false;
    const char* message = record->m_message ? record->m_message : "";
    if (record->m_severity == kQELTSeverityError) {
        std::printf("XKS Writer - Error - %s\n\n", message);
        return true;
    }
    // A non-fatal error is printed even without a message, a warning just when it has one.
    if (record->m_severity == kQELTSeverityNonFatal)
        std::printf("XKS Writer - Non-Fatal Error - %s\n\n", message);
    else if (*message)
        std::printf("XKS Writer - Warning - %s\n\n", message);
    return false;
}

}  // namespace xqelt
