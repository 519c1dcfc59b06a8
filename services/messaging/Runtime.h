// The messaging library's own small runtime: a heap base, a byte string
// holding UTF-8 text, a vector of pointers, recursive locks and a thread
// held at a start gate. It calls the C library and POSIX threads only.
//
// Allocation failures never throw across these interfaces: a string that
// cannot grow keeps its old content and reports false from the operation.
#pragma once

#include <pthread.h>

#include <cstddef>

namespace QvObjects {

class SoHeap {
public:
    virtual ~SoHeap() = default;
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* pointer) noexcept;
    static void* mallocHeap(std::size_t size) noexcept;
    static void freeHeap(void* pointer) noexcept;
};

class SoString : public SoHeap {
public:
    SoString();
    SoString(const char* text, long length = -1);
    SoString(const SoString& other);
    SoString(const unsigned short* text, long length);
    ~SoString() override;
    SoString& operator=(const SoString& other);

    const char* c_str() const { return m_data; }
    long length() const { return m_length; }
    long capacity() const { return m_capacity; }
    bool isEmpty() const { return m_length == 0; }

    bool assign(const char* text, long length = -1);
    bool append(const char* text, long length = -1);
    bool append(long value);
    bool appendUnsigned(unsigned long value);
    void shrink(long n);
    int compare(const char* text) const;
    bool operator==(const char* text) const { return compare(text) == 0; }
    bool operator==(const SoString& other) const;
    bool operator!=(const char* text) const { return compare(text) != 0; }
    bool operator!=(const SoString& other) const { return !(*this == other); }
    // Whether the bytes of `text` occur in the string.
    bool contains(const char* text) const;
    // Converts at most `n` code points to UTF-16; a terminator follows
    // when fewer than `n` were written.
    void convertToUtf16(unsigned short* out, unsigned long n) const;
    SoString lowercase() const;

private:
    bool reserve(long needed, bool keep);
    char* m_data = nullptr;
    long m_length = 0;
    long m_capacity = 0;
};

SoString& operator<<(SoString& s, const SoString& text);
SoString& operator<<(SoString& s, const char* text);
SoString& operator<<(SoString& s, char c);
SoString& operator<<(SoString& s, unsigned long value);
SoString& operator<<(SoString& s, long value);
SoString& operator<<(SoString& s, int value);
SoString& operator<<(SoString& s, double value);

// Writes the UTF-8 form of a code point (at most 10FFFF) and returns its size.
int EncodeUTF8(unsigned long codePoint, char* out);

class SoVectorBase : public SoHeap {
public:
    SoVectorBase();
    ~SoVectorBase() override;
    SoVectorBase(const SoVectorBase&) = delete;
    SoVectorBase& operator=(const SoVectorBase&) = delete;

    long length() const { return m_length; }
    long capacity() const { return m_capacity; }
    // The new length; -1 when the array could not grow.
    long append(void* element);
    void remove(void* element);
    void* removeAt(long index);
    void* at(long index) const { return index >= 0 && index < m_length ? m_data[index] : nullptr; }

private:
    void** m_data = nullptr;
    long m_length = 0;
    long m_capacity = 0;
};

// Holds pointers to T; never owns them.
template <class T>
class SoVector : public SoVectorBase {
public:
    long append(T* element) { return SoVectorBase::append(element); }
    void remove(T* element) { SoVectorBase::remove(element); }
    T* removeAt(long index) { return static_cast<T*>(SoVectorBase::removeAt(index)); }
    T* operator[](long index) const { return static_cast<T*>(at(index)); }
};

class SoLock : public SoHeap {
public:
    struct LockData : SoHeap {
        pthread_mutex_t mutex;
        bool good = false;
    };
    SoLock();
    ~SoLock() override;
    SoLock(const SoLock&) = delete;
    SoLock& operator=(const SoLock&) = delete;
    void acquire();
    void release();

private:
    LockData* m_data;
};

class SoLockable : public SoHeap {
public:
    SoLockable();
    ~SoLockable() override;
    SoLockable(const SoLockable&) : SoLockable() {}
    SoLockable& operator=(const SoLockable&) { return *this; }
    SoLock* lock() const { return m_lock; }

private:
    SoLock* m_lock;
};

class ObjectLock : public SoHeap {
public:
    explicit ObjectLock(const SoLockable* object);
    ~ObjectLock() override;
    ObjectLock(const ObjectLock&) = delete;
    ObjectLock& operator=(const ObjectLock&) = delete;

private:
    const SoLockable* m_object;
};

struct ThreadData : SoHeap {
    pthread_mutex_t* gate = nullptr;
};

class Thread : public SoLockable {
public:
    Thread();
    ~Thread() override;
    virtual void run() = 0;
    virtual bool waitForRunExit();
    virtual void runInit() {}
    virtual void runExit() {}
    virtual void wait(unsigned milliseconds);
    virtual bool stop();
    virtual void start();

    static void sleep(unsigned milliseconds);
    int error() const { return m_error; }
    bool isRunning() const;

    struct InitTerm {
        static void init();
    };

private:
    static void* go(void* self);
    ThreadData* m_data = nullptr;
    pthread_t m_thread{};
    bool m_created = false;
    bool m_joined = false;
    bool m_started = false;
    int m_error = 0;
    volatile bool m_running = false;
};

} // namespace QvObjects
