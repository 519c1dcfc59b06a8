// Stand-in for the receiving end of an object connection: only its
// identifier, 36 characters and a terminator, empty until one is given. The
// connection subsystem replaces this header's content; callers keep
// including it.
#pragma once

#include <cstring>

class ConnectionAcceptor
{
public:
    static constexpr int kUIDLength = 36;

    const char* GetUID() const { return m_uid; }
    // Takes exactly kUIDLength characters of `text` and terminates them.
    void SetUID(const char* text)
    {
        std::memcpy(m_uid, text, kUIDLength);
        m_uid[kUIDLength] = '\0';
    }

private:
    char m_uid[kUIDLength + 1] = {};
};
