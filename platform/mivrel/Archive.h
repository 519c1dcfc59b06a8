// CArchive: the class library's binary archive over a CFile.
//
// Fixed-width values are written little-endian with no tag or length:
// 1 byte (uint8_t, int8_t), 2 (uint16_t, int16_t), 4 (uint32_t, int32_t,
// float), 8 (uint64_t, int64_t, double). bool and char are refused on
// purpose: say the width. Note that long and size_t are 64-bit here and go
// through the 8-byte forms.
//
// Objects. WriteObject writes a tag word, then for a first write the
// object's own record (its Serialize):
//   0x0000                   null pointer
//   0xFFFF, schema word, name length word, ASCII name
//                            first use of a class, then the object's record
//   0x8000 | i               class number i (i < 0x7FFF), then the record
//   i  (1 <= i < 0x7FFF)     the object numbered i, written before
//   0x7FFF, dword d          the long form of the last two: d = 0x80000000 | i
//                            for a class, d = i for an object
// Classes and objects take numbers from one counter that starts at 1, in the
// order of their first write; an object takes its number before its record is
// written, so a record may refer back to the object that contains it. A
// damaged stream can therefore hand the same object (even the one being read)
// to several records: classes that own what they read keep the created-object
// hook's list (or guard against taking an object twice) rather than trust
// the stream's shape.
//
// Texts. A CString is always written as UTF-16: 0xFF 0xFFFE, then a length
// in code units (a byte below 0xFF, else 0xFF and a word below 0xFFFE, else
// 0xFF 0xFFFF and a dword below 0xFFFFFFFF, else that dword and a 64-bit
// length), then the code units little-endian. Reading also
// takes the 8-bit form (the same length without the FF FE FF marker, then one
// byte per character, taken as Latin-1).
//
// Counts (WriteCount): a word below 0xFFFF, else 0xFFFF and a dword.
//
// Every failure raises CArchiveException (AfxThrowArchiveException).
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "mivrel/Object.h"
#include "mivrel/String.h"

class CDocument;
class CFile;

class CArchive
{
public:
    enum Mode : unsigned { store = 0, load = 1, bNoFlushOnDelete = 2 };

    // Told of every object the archive creates while loading, right after
    // its creation and before its record is read. With a hook installed the
    // archive never deletes what it created: the hook's owner keeps the
    // objects a failed read leaves behind. Without one, a failed read deletes
    // the object whose record failed (objects already handed to a finished
    // record belong to that record's object); that is sound only for streams
    // shaped like the ownership tree, so readers of documents install a hook.
    using CreatedObjectHook = void (*)(CObject* object, void* context);

    static constexpr int kDefaultMaxDepth = 512;

    // The archive keeps its own buffer of bufferSize bytes (at least 128);
    // a caller's buffer is not used.
    CArchive(CFile* file, unsigned mode, int bufferSize = 4096, void* buffer = nullptr);
    // Flushes a storing archive that was not closed (unless bNoFlushOnDelete).
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_loading; }
    bool IsStoring() const { return !m_loading; }
    CFile* GetFile() const { return m_file; }

    // The document being saved or read; null for clipboard and scratch archives.
    CDocument* m_pDocument = nullptr;
    CDocument* GetDocument() const { return m_pDocument; }
    void SetDocument(CDocument* document) { m_pDocument = document; }

    // Writes what is buffered to the file (storing).
    void Flush();
    // Flushes and detaches from the file; the file stays open.
    void Close();
    // Detaches without writing anything further; raises nothing.
    void Abort();

    // Raw bytes. Read returns the count read, short only at the end of data.
    size_t Read(void* buffer, size_t count);
    // Writing or reading no bytes does nothing (an empty buffer may be null).
    void Write(const void* buffer, size_t count)
    {
        if (count == 0)
            return;
        if (!m_loading && !m_closed && m_file && count <= m_buffer.size() - m_bufferPos) {
            std::memcpy(m_buffer.data() + m_bufferPos, buffer, count);
            m_bufferPos += count;
            return;
        }
        WriteThroughFile(buffer, count);
    }
    // Reads exactly `count` bytes or raises endOfFile.
    void ReadExact(void* buffer, size_t count)
    {
        if (count == 0)
            return;
        if (m_loading && !m_closed && m_bufferEnd - m_bufferPos >= count) {
            std::memcpy(buffer, m_buffer.data() + m_bufferPos, count);
            m_bufferPos += count;
            return;
        }
        ReadExactThroughFile(buffer, count);
    }

    // The fixed-width values and the byte copies under them are defined here
    // so that they inline into the records' Serialize: a value that fits in
    // the buffer is then a bounds check and one store or load of known width.
    // Out of line, each took two calls (the operator, then a memcpy of one to
    // eight bytes); clang inlined less of this than GCC did.
    CArchive& operator<<(uint8_t v)
    {
        Write(&v, 1);
        return *this;
    }
    CArchive& operator<<(int8_t v) { return *this << static_cast<uint8_t>(v); }
    CArchive& operator<<(uint16_t v)
    {
        const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
        Write(b, 2);
        return *this;
    }
    CArchive& operator<<(int16_t v) { return *this << static_cast<uint16_t>(v); }
    CArchive& operator<<(uint32_t v)
    {
        uint8_t b[4];
        for (int i = 0; i < 4; ++i)
            b[i] = static_cast<uint8_t>(v >> (8 * i));
        Write(b, 4);
        return *this;
    }
    CArchive& operator<<(int32_t v) { return *this << static_cast<uint32_t>(v); }
    CArchive& operator<<(uint64_t v)
    {
        uint8_t b[8];
        for (int i = 0; i < 8; ++i)
            b[i] = static_cast<uint8_t>(v >> (8 * i));
        Write(b, 8);
        return *this;
    }
    CArchive& operator<<(int64_t v) { return *this << static_cast<uint64_t>(v); }
    CArchive& operator<<(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return *this << bits;
    }
    CArchive& operator<<(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return *this << bits;
    }
    CArchive& operator<<(const CString& s);
    CArchive& operator<<(const CObject* object) { WriteObject(object); return *this; }
    CArchive& operator<<(bool) = delete;
    CArchive& operator<<(char) = delete;

    CArchive& operator>>(uint8_t& v)
    {
        ReadExact(&v, 1);
        return *this;
    }
    CArchive& operator>>(int8_t& v)
    {
        uint8_t u;
        *this >> u;
        v = static_cast<int8_t>(u);
        return *this;
    }
    CArchive& operator>>(uint16_t& v)
    {
        uint8_t b[2];
        ReadExact(b, 2);
        v = static_cast<uint16_t>(b[0] | (b[1] << 8));
        return *this;
    }
    CArchive& operator>>(int16_t& v)
    {
        uint16_t u;
        *this >> u;
        v = static_cast<int16_t>(u);
        return *this;
    }
    CArchive& operator>>(uint32_t& v)
    {
        uint8_t b[4];
        ReadExact(b, 4);
        v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | b[i];
        return *this;
    }
    CArchive& operator>>(int32_t& v)
    {
        uint32_t u;
        *this >> u;
        v = static_cast<int32_t>(u);
        return *this;
    }
    CArchive& operator>>(uint64_t& v)
    {
        uint8_t b[8];
        ReadExact(b, 8);
        v = 0;
        for (int i = 7; i >= 0; --i)
            v = (v << 8) | b[i];
        return *this;
    }
    CArchive& operator>>(int64_t& v)
    {
        uint64_t u;
        *this >> u;
        v = static_cast<int64_t>(u);
        return *this;
    }
    CArchive& operator>>(float& v)
    {
        uint32_t bits;
        *this >> bits;
        std::memcpy(&v, &bits, 4);
        return *this;
    }
    CArchive& operator>>(double& v)
    {
        uint64_t bits;
        *this >> bits;
        std::memcpy(&v, &bits, 8);
        return *this;
    }
    CArchive& operator>>(CString& s);
    CArchive& operator>>(bool&) = delete;
    CArchive& operator>>(char&) = delete;

    // Objects (see the tag scheme above). ReadObject returns null at the null
    // tag, raises badClass when the stored class is unknown, cannot be
    // created or is not derived from `expected` (null: any CObject). Once an
    // object read has failed, further object reads of the archive fail too.
    void WriteObject(const CObject* object);
    CObject* ReadObject(const CRuntimeClass* expected);

    // A class reference alone: the tag word (and the class record at its
    // first use).
    void WriteClass(const CRuntimeClass* runtimeClass);
    const CRuntimeClass* ReadClass(const CRuntimeClass* expected = nullptr, unsigned* schema = nullptr);

    // The schema stored with the class of the object being read, for its
    // Serialize; (unsigned)-1 outside a read.
    unsigned GetObjectSchema() const;
    void SetObjectSchema(unsigned schema);

    void WriteCount(size_t count);
    size_t ReadCount();

    // The length prefix of a text, for writers of other text forms. `wide`
    // writes (or read back) the UTF-16 marker FF FE FF before the length.
    void WriteStringLength(size_t length, bool wide);
    size_t ReadStringLength(bool& wide);

    void SetCreatedObjectHook(CreatedObjectHook hook, void* context);
    // A reader that deletes an object it read (a record it drops) tells the
    // archive, so that a later reference to that object fails instead of
    // handing out the freed object.
    void ForgetObject(const CObject* object);
    // The hook installed now (null for none) and its context, so that a
    // reader can put its own in place for a while and restore it.
    CreatedObjectHook GetCreatedObjectHook(void** context) const
    {
        if (context)
            *context = m_hookContext;
        return m_hook;
    }
    // Deepest nesting of objects inside object records; deeper raises tooDeep.
    void SetMaxDepth(int depth) { m_maxDepth = depth; }

private:
    struct LoadEntry
    {
        CObject* object = nullptr;
        const CRuntimeClass* runtimeClass = nullptr;
        // The class an object was created as: references back are checked
        // against it, never against the object, which may be gone.
        const CRuntimeClass* objectClass = nullptr;
        unsigned schema = 0;
        bool dead = false;
    };
    struct StoreMaps;

    void CheckStoring() const;
    void CheckLoading() const;
    void FillBuffer(size_t wanted);
    // The rest of Write and ReadExact: checks, the file, a full buffer.
    void WriteThroughFile(const void* buffer, size_t count);
    void ReadExactThroughFile(void* buffer, size_t count);
    void FlushBuffer();
    [[noreturn]] void Fail(int cause) const;
    uint32_t NextIndex();
    // Reads a tag and resolves it: a class (with its schema) or an object.
    const CRuntimeClass* ReadClassOrObject(const CRuntimeClass* expected, unsigned* schema,
        CObject** object, bool* isNull);

    CFile* m_file;
    bool m_loading;
    bool m_noFlushOnDelete;
    bool m_closed = false;
    std::vector<uint8_t> m_buffer;
    size_t m_bufferPos = 0;   // next byte to read / first free byte when storing
    size_t m_bufferEnd = 0;   // end of valid data when loading
    bool m_eof = false;
    bool m_failed = false;  // an object read failed; no further object reads

    uint32_t m_mapCount = 1;
    std::unique_ptr<StoreMaps> m_store;
    std::vector<LoadEntry> m_loadArray;
    std::vector<unsigned> m_schemaStack;
    int m_depth = 0;
    int m_maxDepth = kDefaultMaxDepth;
    CreatedObjectHook m_hook = nullptr;
    void* m_hookContext = nullptr;
};

// Typed extraction of an object pointer: `ar >> pPage` reads an object that
// must be a CPicPage (or derived), or null.
template <class T>
    requires std::derived_from<T, CObject>
CArchive& operator>>(CArchive& ar, T*& object)
{
    object = static_cast<T*>(ar.ReadObject(RUNTIME_CLASS(T)));
    return ar;
}
