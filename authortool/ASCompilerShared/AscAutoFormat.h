// The auto-format lock: while a formatter holds it, string literals keep
// their escapes as written (the scanner) and stored statements render their
// strings unescaped. The count starts at zero.
#pragma once

class AscAutoFormat {
public:
    static bool InAutoFormat() { return s_lockCount > 0; }

    // Holds the lock for its lifetime.
    AscAutoFormat() { ++s_lockCount; }
    ~AscAutoFormat() { --s_lockCount; }
    AscAutoFormat(const AscAutoFormat&) = delete;
    AscAutoFormat& operator=(const AscAutoFormat&) = delete;

private:
    static inline int s_lockCount = 0;
};
