/*
 * Bridges three kinds of streams. Streams of the library are put into handles that outside code
 * drives through the two function tables, streams of the program are wrapped as InStream or
 * OutStream by calling their tables, and package entry streams are wrapped the same way. The table
 * functions for reading, writing, flushing and deleting output catch exceptions and answer a
 * status instead. Output is complete only after finish(), which deleting an output handle calls.
 */
#include "WadrelStreams_p.h"

#include "XmlCodeView/UCFKestoClient.h"

#include <string>

namespace wadrel::lib {

// Word 0 bounds the lookup: with a count of 9, entry(9) is the last one and entry(10) is null. A
// negative n turns into a huge unsigned value and is null as well.
WadrelWord TableObject::entry(int n) const
{
    if (!table)
        return nullptr;
    uintptr_t count = reinterpret_cast<uintptr_t>(table[0]);
    return static_cast<uintptr_t>(n) <= count ? table[n] : nullptr;
}

void TableObject::release()
{
    if (!object)
        return;
    // The pointer is cleared before the call, so a second release() does nothing. Only this copy
    // is cleared; another copy of the TableObject still holds the pointer, so just one of them may
    // release.
    void* o = object;
    object = nullptr;
    if (auto fn = WordAs<int32_t (*)(void*)>(entry(1)))
        fn(o);
}

namespace {

struct InputHandle {
    std::unique_ptr<InStream> stream;
};
struct OutputHandle {
    std::unique_ptr<OutStream> stream;
    bool failed = false;
};

constexpr int32_t kStreamFailed = 5;

int32_t InDelete(void* s)
{
    delete static_cast<InputHandle*>(s);
    return 0;
}
// The end of the stream is status 0 with a count of 0; only an exception gives a failure status.
int32_t InRead(void* s, uint8_t* buffer, size_t length, size_t* count)
{
    try {
        *count = static_cast<InputHandle*>(s)->stream->read(buffer, length);
        return 0;
    } catch (...) {
        *count = 0;
        return kStreamFailed;
    }
}
int32_t InCurPos(void* s, uint64_t* position)
{
    *position = static_cast<InputHandle*>(s)->stream->position();
    return 0;
}
// Answers with a null id and success; fills both entry 4 and entry 5 of the input table.
int32_t InId(void*, const char** id)
{
    *id = nullptr;
    return 0;
}
int32_t InPositionable(void* s, int32_t* value)
{
    *value = static_cast<InputHandle*>(s)->stream->positionable() ? 1 : 0;
    return 0;
}
int32_t InSetPos(void* s, uint64_t position)
{
    return static_cast<InputHandle*>(s)->stream->setPosition(position) ? 0 : kStreamFailed;
}
int32_t InProgress(void*, size_t, size_t* value)
{
    *value = 0;
    return 0;
}
// Nothing is stopped or freed here; the handle still has to go back through its delete entry.
int32_t InAbort(void*)
{
    return 0;
}

// Finishes the stream before freeing it, because this status is the caller's last chance to learn
// that the output is incomplete. The handle is freed on failure too and must not be used again.
int32_t OutDelete(void* s)
{
    auto* handle = static_cast<OutputHandle*>(s);
    int32_t status = 0;
    try {
        if (!handle->stream->finish())
            status = kStreamFailed;
    } catch (...) {
        status = kStreamFailed;
    }
    delete handle;
    return status;
}
// A short write is a failure, yet count keeps what was taken: 4 bytes accepted out of 10 give
// count 4 with kStreamFailed.
int32_t OutWrite(void* s, const uint8_t* buffer, size_t length, size_t* count)
{
    try {
        *count = static_cast<OutputHandle*>(s)->stream->write(buffer, length);
        return *count == length ? 0 : kStreamFailed;
    } catch (...) {
        *count = 0;
        return kStreamFailed;
    }
}
int32_t OutFlush(void* s)
{
    try {
        static_cast<OutputHandle*>(s)->stream->flush();
        return 0;
    } catch (...) {
        return kStreamFailed;
    }
}
int32_t OutId(void*, const char** id)
{
    *id = nullptr;
    return 0;
}
int32_t OutAbort(void*)
{
    return 0;
}

// The position in the array is the entry number, and the leading 9 must match the number of
// functions after it. TableInStream uses the same numbering: 2 reads, 3 gives the position, 6 and
// 7 deal with seeking.
const WadrelWord kInputTable[] = {
    reinterpret_cast<WadrelWord>(uintptr_t{9}), AsWord(&InDelete), AsWord(&InRead),     AsWord(&InCurPos),
    AsWord(&InId),                              AsWord(&InId),     AsWord(&InPositionable), AsWord(&InSetPos),
    AsWord(&InProgress),                        AsWord(&InAbort),
};
const WadrelWord kOutputTable[] = {
    reinterpret_cast<WadrelWord>(uintptr_t{6}), AsWord(&OutDelete), AsWord(&OutWrite), AsWord(&OutFlush),
    AsWord(&OutId),                             AsWord(&OutId),     AsWord(&OutAbort),
};

// Program streams through their tables.
class TableInStream : public InStream {
public:
    TableInStream(TableObject stream, TableObject owner) : fStream(stream), fOwner(owner) {}
    // The stream goes back before its owner, which may be what keeps it usable. An empty owner is
    // fine, as release() then does nothing.
    ~TableInStream() override
    {
        fStream.release();
        fOwner.release();
    }
    // A missing entry or a failed call looks like the end of the stream. The count is capped so
    // that a caller never takes more than its buffer holds.
    size_t read(uint8_t* buffer, size_t length) override
    {
        auto fn = WordAs<instream::ReadFn>(fStream.entry(2));
        size_t count = 0;
        if (!fn || fn(fStream.object, buffer, length, &count) != 0)
            return 0;
        return count <= length ? count : length;
    }
    uint64_t position() override
    {
        auto fn = WordAs<instream::CurPosFn>(fStream.entry(3));
        uint64_t position = 0;
        if (fn)
            fn(fStream.object, &position);
        return position;
    }
    bool positionable() override
    {
        auto fn = WordAs<instream::PositionableFn>(fStream.entry(6));
        int32_t value = 0;
        // Only the exact value 1 counts as positionable; a failed call counts as no.
        return fn && fn(fStream.object, &value) == 0 && value == 1;
    }
    bool setPosition(uint64_t position) override
    {
        auto fn = WordAs<instream::SetPosFn>(fStream.entry(7));
        return positionable() && fn && fn(fStream.object, position) == 0;
    }

private:
    TableObject fStream;
    TableObject fOwner;
};

class TableOutStream : public OutStream {
public:
    TableOutStream(TableObject stream, TableObject owner) : fStream(stream), fOwner(owner) {}
    // Harmless after an explicit finish(), since both objects are released just once.
    ~TableOutStream() override { finish(); }
    size_t write(const uint8_t* buffer, size_t length) override
    {
        auto fn = WordAs<outstream::WriteFn>(fStream.entry(2));
        size_t count = 0;
        if (!fn || fn(fStream.object, buffer, length, &count) != 0)
            return 0;
        return count;
    }
    void flush() override
    {
        if (auto fn = WordAs<outstream::FlushFn>(fStream.entry(3)))
            fn(fStream.object);
    }
    bool finish() override
    {
        fStream.release();
        fOwner.release();
        return true;
    }

private:
    TableObject fStream;
    TableObject fOwner;
};

class PackageInStream : public InStream {
public:
    explicit PackageInStream(std::shared_ptr<pkg::IPkgStream> stream) : fStream(std::move(stream)) {}
    // An exception leaving a destructor would end the program, so a failing close is swallowed.
    ~PackageInStream() override
    {
        try {
            fStream->close();
        } catch (...) {
        }
    }
    size_t read(uint8_t* buffer, size_t length) override
    {
        // A damaged entry reads as its end.
        std::streamsize got = 0;
        try {
            if (fFailed)
                return 0;
            fStream->read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(length));
            got = fStream->gcount();
        } catch (...) {
            // The flag makes the failure last: if 40 bytes arrived before the exception, those 40
            // are still returned, and later reads give 0 without touching the stream.
            fFailed = true;
            got = fStream->gcount();
        }
        fPosition += static_cast<uint64_t>(got > 0 ? got : 0);
        return got > 0 ? static_cast<size_t>(got) : 0;
    }
    // Counts the bytes delivered by read() rather than asking the package stream.
    uint64_t position() override { return fPosition; }

private:
    std::shared_ptr<pkg::IPkgStream> fStream;
    uint64_t fPosition = 0;
    bool fFailed = false;
};

class PackageOutStream : public OutStream {
public:
    explicit PackageOutStream(std::shared_ptr<pkg::IPkgStream> stream) : fStream(std::move(stream)) {}
    ~PackageOutStream() override
    {
        try {
            finish();
        } catch (...) {
        }
    }
    // Answers the whole length or 0, never a part, and 0 once finish() has taken the stream away.
    size_t write(const uint8_t* buffer, size_t length) override
    {
        if (!fStream)
            return 0;
        try {
            fStream->write(reinterpret_cast<const char*>(buffer), static_cast<std::streamsize>(length));
            return fStream->good() ? length : 0;
        } catch (...) {
            return 0;
        }
    }
    void flush() override
    {
        try {
            if (fStream)
                fStream->flush();
        } catch (...) {
        }
    }
    bool finish() override
    {
        if (!fStream)
            return true;
        // Moving the stream out marks this object as finished even if close() throws. Later calls
        // to finish() answer true, so only the first result tells whether the data went out.
        std::shared_ptr<pkg::IPkgStream> stream = std::move(fStream);
        try {
            bool good = stream->good();
            stream->close();
            return good;
        } catch (...) {
            return false;
        }
    }

private:
    std::shared_ptr<pkg::IPkgStream> fStream;
};

}  // namespace

const WadrelWord* InputStreamTable()
{
    return kInputTable;
}
const WadrelWord* OutputStreamTable()
{
    return kOutputTable;
}

// The handle owns the stream and is freed through entry 1 of the matching table, so hand it out
// together with InputStreamTable().
void* MakeInputHandle(std::unique_ptr<InStream> stream)
{
    return new InputHandle{std::move(stream)};
}
void* MakeOutputHandle(std::unique_ptr<OutStream> stream)
{
    return new OutputHandle{std::move(stream)};
}

// Both objects are released by the new stream; the caller must not release its own copies
// afterwards.
std::unique_ptr<InStream> MakeTableInStream(TableObject stream, TableObject owner)
{
    return std::make_unique<TableInStream>(stream, owner);
}
std::unique_ptr<OutStream> MakeTableOutStream(TableObject stream, TableObject owner)
{
    return std::make_unique<TableOutStream>(stream, owner);
}
std::unique_ptr<InStream> MakePackageInStream(std::shared_ptr<pkg::IPkgStream> stream)
{
    return std::make_unique<PackageInStream>(std::move(stream));
}
std::unique_ptr<OutStream> MakePackageOutStream(std::shared_ptr<pkg::IPkgStream> stream)
{
    return std::make_unique<PackageOutStream>(std::move(stream));
}

// Appends to out, and bytes already there count towards the limit. With a limit of 20000 and two
// full reads of 16384, the second would make 32768, so the answer is false and out keeps the first
// 16384. A total equal to the limit is still accepted.
bool ReadAll(InStream& in, std::string& out, size_t limit)
{
    uint8_t buffer[16384];
    for (;;) {
        size_t got = in.read(buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (out.size() + got > limit)
            return false;
        out.append(reinterpret_cast<const char*>(buffer), got);
    }
}

}  // namespace wadrel::lib
