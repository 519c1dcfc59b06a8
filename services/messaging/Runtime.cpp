/*
 * Supplies the base for the messaging code: allocation that returns null on failure, a growing
 * byte string with UTF-8 and UTF-16 conversion, a vector of pointers, recursive locks and threads
 * held back until start. Strings and vectors report lack of memory by false or -1, not by an
 * exception. The locks share one counted mutex attribute, so a SoLock or Thread registers as its
 * user first and gives it up last. A new thread waits at a gate mutex locked by its creator, and
 * start opens it.
 */
#include "services/messaging/Runtime.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

namespace QvObjects {

namespace {

// The one recursive attribute every lock is made from, and its users.
pthread_mutex_t gInitTermMutex = PTHREAD_MUTEX_INITIALIZER;
// Valid only while gInitTermCounter is above zero, and touched only under gInitTermMutex.
pthread_mutexattr_t gSoLockAttrs;
long gInitTermCounter = 0;

void RegisterAttributeUser()
{
    pthread_mutex_lock(&gInitTermMutex);
    if (gInitTermCounter++ == 0) {
        pthread_mutexattr_init(&gSoLockAttrs);
        pthread_mutexattr_settype(&gSoLockAttrs, PTHREAD_MUTEX_RECURSIVE);
    }
    pthread_mutex_unlock(&gInitTermMutex);
}

void UnregisterAttributeUser()
{
    pthread_mutex_lock(&gInitTermMutex);
    // The last user destroys the attribute, which does not affect mutexes already made from it.
    // The first test keeps a surplus call from driving the count below zero.
    if (gInitTermCounter > 0 && --gInitTermCounter == 0)
        pthread_mutexattr_destroy(&gSoLockAttrs);
    pthread_mutex_unlock(&gInitTermMutex);
}

// convertToUtf16 looks up the first byte of a sequence here and takes the entry as its length in
// bytes, or 0 as a byte that cannot begin one.
const unsigned char gUTF8Bytes[256] = {
    // 00-7F
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    // 80-BF
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // C0-DF
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    // E0-EF, F0-F7, F8-FB, FC-FF
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6};

} // namespace

// Being noexcept, it may return null, and the new expression then yields null without running a
// constructor. Zero is raised to one because malloc(0) may return null, which would look like a
// failure.
void* SoHeap::operator new(std::size_t size) noexcept
{
    return std::malloc(size ? size : 1);
}

void SoHeap::operator delete(void* pointer) noexcept
{
    std::free(pointer);
}

void* SoHeap::mallocHeap(std::size_t size) noexcept
{
    return std::malloc(size ? size : 1);
}

void SoHeap::freeHeap(void* pointer) noexcept
{
    std::free(pointer);
}

// ---------------------------------------------------------------- SoString

SoString::SoString()
{
    reserve(0, false);
}

SoString::SoString(const char* text, long length) : SoString()
{
    assign(text, length);
}

SoString::SoString(const SoString& other) : SoString()
{
    assign(other.m_data, other.m_length);
}

SoString& SoString::operator=(const SoString& other)
{
    if (this != &other)
        assign(other.m_data, other.m_length);
    return *this;
}

SoString::~SoString()
{
    freeHeap(m_data);
}

bool SoString::reserve(long needed, bool keep)
{
    // Strictly greater, because needed does not count the closing zero byte.
    if (m_data && m_capacity > needed)
        return true;
    // A string that keeps its text grows at least twofold: one assembled a
    // chunk at a time (a megabyte transmission in 64 KB reads) is then
    // copied a few times, not once a chunk.
    long capacity = (needed + 128) / 128 * 128;
    // A need of 127 gives a capacity of 128, and 128 gives 256. When kept text outgrows 256 and
    // needs 300, rounding alone would give 384, but doubling makes it 512.
    if (keep && m_data && m_capacity * 2 > capacity)
        capacity = m_capacity * 2;
    char* data = static_cast<char*>(mallocHeap(static_cast<std::size_t>(capacity)));
    if (!data)
        return false;
    if (keep && m_data)
        std::memcpy(data, m_data, static_cast<std::size_t>(m_length) + 1);
    else
        data[0] = 0;
    // Freed only after the copy; a failed allocation has already returned with the old text
    // intact.
    freeHeap(m_data);
    m_data = data;
    m_capacity = capacity;
    if (!keep)
        m_length = 0;
    return true;
}

bool SoString::assign(const char* text, long length)
{
    if (!text)
        text = "";
    if (length < 0)
        length = static_cast<long>(std::strlen(text));
    // reserve may free the buffer that text points into, and memcpy does not allow overlap. The
    // copy has a buffer of its own, so the nested call does not come back here.
    if (text >= m_data && text < m_data + m_capacity) {
        // Assigning a part of itself.
        SoString copy(text, length);
        return assign(copy.m_data, copy.m_length);
    }
    if (!reserve(length, false))
        return false;
    std::memcpy(m_data, text, static_cast<std::size_t>(length));
    m_length = length;
    m_data[m_length] = 0;
    return true;
}

bool SoString::append(const char* text, long length)
{
    if (!text)
        return true;
    if (length < 0)
        length = static_cast<long>(std::strlen(text));
    if (length == 0)
        return true;
    if (text >= m_data && text < m_data + m_capacity) {
        SoString copy(text, length);
        return append(copy.m_data, copy.m_length);
    }
    if (!reserve(m_length + length, true))
        return false;
    std::memcpy(m_data + m_length, text, static_cast<std::size_t>(length));
    m_length += length;
    m_data[m_length] = 0;
    return true;
}

bool SoString::append(long value)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%ld", value);
    return append(buffer);
}

bool SoString::appendUnsigned(unsigned long value)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%lu", value);
    return append(buffer);
}

// Only shortens: a negative n or one not below the length is ignored, and the buffer keeps its
// size.
void SoString::shrink(long n)
{
    if (n >= 0 && n < m_length) {
        m_length = n;
        m_data[n] = 0;
    }
}

int SoString::compare(const char* text) const
{
    // Stops at the first zero byte, whereas operator== compares the lengths and all bytes, so the
    // two can disagree on a string with a zero byte inside. Null counts as empty text.
    return std::strcmp(m_data, text ? text : "");
}

bool SoString::operator==(const SoString& other) const
{
    return m_length == other.m_length && std::memcmp(m_data, other.m_data, static_cast<std::size_t>(m_length)) == 0;
}

bool SoString::contains(const char* text) const
{
    return text && std::strstr(m_data, text) != nullptr;
}

SoString SoString::lowercase() const
{
    SoString out(m_data);
    for (long i = 0; i < out.m_length; ++i)
        out.m_data[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(out.m_data[i])));
    return out;
}

// Writes one to four bytes without a closing zero and returns their number, so out needs room for
// four. 0xE9 becomes C3 A9: shifted right by 6 it is 3, and its low six bits are 0x29.
int EncodeUTF8(unsigned long c, char* out)
{
    if (c <= 0x7F) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c <= 0x7FF) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c <= 0xFFFF) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

namespace {

// The code point at `units[i]` of `n` units; advances i.
unsigned long NextUtf16(const unsigned short* units, long n, long& i)
{
    const unsigned long u = units[i++];
    // The bound is tested before the next unit is read. A high surrogate without a low one after
    // it is returned as it stands.
    if (u >= 0xD800 && u <= 0xDBFF && i < n && units[i] >= 0xDC00 && units[i] <= 0xDFFF) {
        const unsigned long low = units[i++];
        // D83D DE00 gives 0x3D * 0x400 + 0x200 + 0x10000 = 0x1F600.
        return (u - 0xD800) * 0x400 + (low - 0xDC00) + 0x10000;
    }
    return u;
}

} // namespace

SoString::SoString(const unsigned short* text, long length) : SoString()
{
    if (!text)
        return;
    if (length < 0) {
        length = 0;
        while (length < 65536 && text[length] != 0)
            ++length;
    }
    if (length == 0)
        return;
    // The first pass only counts bytes, so the buffer is reserved once and the second pass can
    // write straight into it.
    long bytes = 0;
    char scratch[4];
    for (long i = 0; i < length;)
        bytes += EncodeUTF8(NextUtf16(text, length, i), scratch);
    if (!reserve(bytes, false))
        return;
    long at = 0;
    for (long i = 0; i < length;)
        at += EncodeUTF8(NextUtf16(text, length, i), m_data + at);
    m_length = at;
    m_data[at] = 0;
}

void SoString::convertToUtf16(unsigned short* out, unsigned long n) const
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(m_data);
    const unsigned char* end = p + m_length;
    unsigned long written = 0;
    while (written < n) {
        if (p >= end) {
            *out = 0;
            return;
        }
        const int size = gUTF8Bytes[*p];
        // Such a byte becomes one 0xFFFD, and decoding resumes at the byte after it.
        if (size == 0) {
            *out++ = 0xFFFD;
            ++p;
            ++written;
            continue;
        }
        static const unsigned char kLeadMask[7] = {0, 0x7F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
        // The mask strips the length marker from the first byte. For C3 A9 it leaves 3, and the
        // loop below adds six bits: 3 << 6 | 0x29 = 0xE9.
        unsigned long value = *p & kLeadMask[size];
        int taken = 1;
        // A sequence cut short by the end of the text takes what is there.
        while (taken < size && p + taken < end) {
            value = (value << 6) | (p[taken] & 0x3F);
            ++taken;
        }
        if (value == 0) {
            *out = 0;
            return;
        }
        if (value <= 0xFFFF) {
            *out++ = static_cast<unsigned short>(value);
        } else if (value <= 0x10FFFF) {
            *out++ = static_cast<unsigned short>(0xD800 + ((value - 0x10000) >> 10));
            *out++ = static_cast<unsigned short>(0xDC00 + (value & 0x3FF));
        } else {
            *out++ = 0xFFFD;
        }
        p += taken;
        ++written;
    }
}

SoString& operator<<(SoString& s, const SoString& text)
{
    s.append(text.c_str(), text.length());
    return s;
}

SoString& operator<<(SoString& s, const char* text)
{
    s.append(text);
    return s;
}

SoString& operator<<(SoString& s, char c)
{
    s.append(&c, 1);
    return s;
}

SoString& operator<<(SoString& s, unsigned long value)
{
    s.appendUnsigned(value);
    return s;
}

SoString& operator<<(SoString& s, long value)
{
    s.append(value);
    return s;
}

SoString& operator<<(SoString& s, int value)
{
    s.append(static_cast<long>(value));
    return s;
}

SoString& operator<<(SoString& s, double value)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    s.append(buffer);
    return s;
}

// ------------------------------------------------------------ SoVectorBase

SoVectorBase::SoVectorBase()
{
    m_data = static_cast<void**>(mallocHeap(32 * sizeof(void*)));
    m_capacity = m_data ? 32 : 0;
}

// Frees the array of pointers only; the elements are left to whoever filled the vector.
SoVectorBase::~SoVectorBase()
{
    freeHeap(m_data);
}

// Returns the new length, so success is at least 1. On -1 the vector is unchanged and the element
// still belongs to the caller. Room grows in steps of 32.
long SoVectorBase::append(void* element)
{
    if (m_length == m_capacity) {
        void** data = static_cast<void**>(mallocHeap(static_cast<std::size_t>(m_capacity + 32) * sizeof(void*)));
        if (!data)
            return -1;
        if (m_length)
            std::memcpy(data, m_data, static_cast<std::size_t>(m_length) * sizeof(void*));
        freeHeap(m_data);
        m_data = data;
        m_capacity += 32;
    }
    m_data[m_length++] = element;
    return m_length;
}

void SoVectorBase::remove(void* element)
{
    for (long i = 0; i < m_length; ++i) {
        if (m_data[i] == element) {
            removeAt(i);
            return;
        }
    }
}

// Hands the element back without deleting it and keeps the order of the rest. An index out of
// range gives null, so MessageQueue can take elements in a loop until null ends it.
void* SoVectorBase::removeAt(long index)
{
    if (index < 0 || index >= m_length)
        return nullptr;
    void* element = m_data[index];
    std::memmove(m_data + index, m_data + index + 1, static_cast<std::size_t>(m_length - index - 1) * sizeof(void*));
    --m_length;
    return element;
}

// ------------------------------------------------------------------ locks

SoLock::SoLock()
{
    RegisterAttributeUser();
    m_data = new LockData;
    if (m_data) {
        // Held so that the attribute is not set up or destroyed while it is read. This mutex is
        // not recursive, so RegisterAttributeUser, which takes it too, has to return first.
        pthread_mutex_lock(&gInitTermMutex);
        m_data->good = pthread_mutex_init(&m_data->mutex, &gSoLockAttrs) == 0;
        pthread_mutex_unlock(&gInitTermMutex);
    }
}

SoLock::~SoLock()
{
    if (m_data && m_data->good)
        pthread_mutex_destroy(&m_data->mutex);
    delete m_data;
    UnregisterAttributeUser();
}

void SoLock::acquire()
{
    if (m_data && m_data->good)
        pthread_mutex_lock(&m_data->mutex);
}

void SoLock::release()
{
    if (m_data && m_data->good)
        pthread_mutex_unlock(&m_data->mutex);
}

SoLockable::SoLockable() : m_lock(new SoLock) {}

SoLockable::~SoLockable()
{
    delete m_lock;
}

ObjectLock::ObjectLock(const SoLockable* object) : m_object(object)
{
    if (m_object && m_object->lock())
        m_object->lock()->acquire();
}

ObjectLock::~ObjectLock()
{
    if (m_object && m_object->lock())
        m_object->lock()->release();
}

// ----------------------------------------------------------------- Thread

Thread::Thread()
{
    RegisterAttributeUser();
    m_data = new ThreadData;
    bool ok = false;
    if (m_data) {
        m_data->gate = static_cast<pthread_mutex_t*>(mallocHeap(sizeof(pthread_mutex_t)));
        if (m_data->gate && pthread_mutex_init(m_data->gate, nullptr) == 0) {
            // Locked before the thread exists, so go stops at the gate. At this point only the
            // base part of the object is built; without the gate the thread could call run before
            // the derived class is complete.
            if (pthread_mutex_lock(m_data->gate) == 0) {
                if (pthread_create(&m_thread, nullptr, &Thread::go, this) == 0) {
                    ok = true;
                    m_created = true;
                } else {
                    pthread_mutex_unlock(m_data->gate);
                }
            }
            if (!ok)
                pthread_mutex_destroy(m_data->gate);
        }
        if (!ok) {
            freeHeap(m_data->gate);
            m_data->gate = nullptr;
        }
    }
    if (!ok)
        m_error = 32;
}

Thread::~Thread()
{
    if (m_created && !m_joined)
        pthread_detach(m_thread);
    if (m_created && !m_started) {
        // A thread never started stays held at its gate for good; its gate
        // is left to it rather than freed under it.
        UnregisterAttributeUser();
        return;
    }
    delete m_data;
    UnregisterAttributeUser();
}

void* Thread::go(void* object)
{
    Thread* self = static_cast<Thread*>(object);
    self->m_running = true;
    pthread_mutex_t* gate = self->m_data->gate;
    // Blocks until start unlocks the gate. The gate has then served its purpose and is freed here,
    // so nothing may use it after that.
    pthread_mutex_lock(gate);
    pthread_mutex_unlock(gate);
    pthread_mutex_destroy(gate);
    freeHeap(gate);
    self->m_data->gate = nullptr;
    // An exception leaving a thread function would end the process, so it becomes an error code:
    // -28 for lack of memory, -29 for anything else. runExit follows in either case, outside the
    // try.
    try {
        self->runInit();
        self->run();
    } catch (const std::bad_alloc&) {
        self->m_error = -28;
    } catch (...) {
        self->m_error = -29;
    }
    self->m_running = false;
    self->runExit();
    return nullptr;
}

// Opens the gate once; m_started keeps a second call away from a mutex that go may have freed. A
// mutex is unlocked by the thread that locked it, so start belongs on the thread that constructed
// the object.
void Thread::start()
{
    if (m_created && !m_started) {
        m_started = true;
        pthread_mutex_unlock(m_data->gate);
    }
}

bool Thread::waitForRunExit()
{
    // A thread never started never runs: nothing to wait for.
    if (m_created && m_started && !m_joined) {
        // m_joined prevents a second join, which is undefined. When this returns, go has finished,
        // runExit included.
        pthread_join(m_thread, nullptr);
        m_joined = true;
    }
    return true;
}

bool Thread::isRunning() const
{
    return m_running;
}

void Thread::sleep(unsigned milliseconds)
{
    // 2500 ms become 2 s and 500000000 ns. If a signal interrupts nanosleep, it writes the time
    // left into pause, and the loop sleeps only that rest.
    timespec pause{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0) {
    }
}

void Thread::wait(unsigned milliseconds)
{
    sleep(milliseconds);
}

bool Thread::stop()
{
    ObjectLock guard(this);
    return true;
}

// Counts as one more user, so the attribute stays set up even while no lock or thread exists.
void Thread::InitTerm::init()
{
    RegisterAttributeUser();
}

} // namespace QvObjects
