/*
 * Lets the library and the program use each other's objects through tables of function pointers.
 * ZXKSClientInputStream and ZXKSClientOutputStream make a library handle and its table look like a
 * program stream; the functions below them go the other way and let the library work on program
 * streams, files, containers and reference checks. Each table holds its entry count in word 0, and
 * an entry is known only by its position, so order and count form a contract with the library.
 * Exceptions from the methods called become status numbers, because they must not pass into the
 * library.
 */
#include "XKS/WadrelClientAdapters.h"

#include "XKS/WadrelClient.h"
#include "wadrel/WadrelTables.h"

namespace wadr {

using namespace wadrel;

namespace {

constexpr int32_t kThrew = 5;           // a stream, file or file system operation threw or gave no file
constexpr int32_t kContainerThrew = 1;  // a container operation threw

// A table word has pointer type, so the count is kept as the bits of a pointer. It is not an
// address, and readers turn it back with a cast to uintptr_t.
WadrelWord Count(uintptr_t n)
{
    return reinterpret_cast<WadrelWord>(n);
}

// The library calls every entry with its object as a plain pointer: the
// table holds a thunk of exactly that form for each typed entry.
template <auto F>
struct Thunk;
// Splits the signature of F into its object type T and the other arguments, so one template fits
// functions with different parameters. The general template has no body, so a function without a
// pointer in first place or with another return type does not compile.
template <class T, class... A, int32_t (*F)(T*, A...)>
struct Thunk<F> {
    // The cast is right only if the plain pointer was made from a T* of this very type. With
    // multiple inheritance a derived class pointer may have another address, which is why
    // HandOutFile and HandOutEntry take the interface type before they convert.
    static int32_t call(void* object, A... args) { return F(static_cast<T*>(object), args...); }
};
// Gives the address of the thunk, not of F: calling F through a pointer type with void* in place
// of T* would be undefined behaviour.
template <auto F>
WadrelWord Entry()
{
    return AsWord(&Thunk<F>::call);
}

}  // namespace

// --- library streams seen as program streams --------------------------------

ZXKSClientInputStream::ZXKSClientInputStream(void* handle, const WadrelWord* table) : m_handle(handle)
{
    // A null table counts as one with no entries. With a count of 4, words 1 to 4 are copied and 5
    // to 9 become null; words past the ninth are ignored. Each method can then test its own entry
    // without knowing the count, and the library's table is not needed after this.
    uintptr_t count = table ? reinterpret_cast<uintptr_t>(table[0]) : 0;
    for (uintptr_t n = 1; n <= 9; ++n)
        m_entries[n] = n <= count ? table[n] : nullptr;
}

ZXKSClientInputStream::~ZXKSClientInputStream()
{
    // Destructors are noexcept by default, so an exception that left this one would end the
    // program. Without a delete entry the handle is not released.
    if (auto fn = WordAs<instream::DeleteFn>(m_entries[1])) {
        try {
            fn(m_handle);
        } catch (...) {
        }
    }
}

uint64_t ZXKSClientInputStream::curPos()
{
    uint64_t value = 0;
    // The result starts at 0, so an absent entry or one that writes nothing gives position 0. The
    // other getters rely on a default in the same way, and the entry's status is not passed on.
    if (auto fn = WordAs<instream::CurPosFn>(m_entries[3]))
        fn(m_handle, &value);
    return value;
}

const char* ZXKSClientInputStream::getPublicID()
{
    // Null is the answer when the stream has no such entry, so callers must allow for it.
    const char* value = nullptr;
    if (auto fn = WordAs<instream::IdFn>(m_entries[4]))
        fn(m_handle, &value);
    return value;
}

const char* ZXKSClientInputStream::getSystemID()
{
    const char* value = nullptr;
    if (auto fn = WordAs<instream::IdFn>(m_entries[5]))
        fn(m_handle, &value);
    return value;
}

bool ZXKSClientInputStream::isPositionable()
{
    int32_t value = 0;
    if (auto fn = WordAs<instream::PositionableFn>(m_entries[6]))
        fn(m_handle, &value);
    // Any number other than 1 counts as not positionable, and so does a missing entry.
    return value == 1;
}

size_t ZXKSClientInputStream::readBytes(uint8_t* buffer, size_t length)
{
    size_t value = 0;
    if (auto fn = WordAs<instream::ReadFn>(m_entries[2]))
        fn(m_handle, buffer, length, &value);
    // Caps the count the library reports: if it says 600 for a buffer of 512, the caller gets 512
    // and does not read past the end of the buffer.
    return value > length ? length : value;
}

void ZXKSClientInputStream::setPos(uint64_t position)
{
    if (auto fn = WordAs<instream::SetPosFn>(m_entries[7]))
        fn(m_handle, position);
}

size_t ZXKSClientInputStream::progressInBytes(size_t n)
{
    size_t value = 0;
    if (auto fn = WordAs<instream::ProgressFn>(m_entries[8]))
        fn(m_handle, n, &value);
    return value;
}

void ZXKSClientInputStream::abort()
{
    if (auto fn = WordAs<instream::AbortFn>(m_entries[9]))
        fn(m_handle);
}

// Works as for the input stream, but with six entries: a longer table is accepted and its extra
// words are not used.
ZXKSClientOutputStream::ZXKSClientOutputStream(void* handle, const WadrelWord* table) : m_handle(handle)
{
    uintptr_t count = table ? reinterpret_cast<uintptr_t>(table[0]) : 0;
    for (uintptr_t n = 1; n <= 6; ++n)
        m_entries[n] = n <= count ? table[n] : nullptr;
}

ZXKSClientOutputStream::~ZXKSClientOutputStream()
{
    // The catch is needed for the same reason as in the input stream's destructor. Anything still
    // to be flushed has to go out earlier through flush if the caller wants to hear of trouble.
    if (auto fn = WordAs<outstream::DeleteFn>(m_entries[1])) {
        try {
            fn(m_handle);
        } catch (...) {
        }
    }
}

size_t ZXKSClientOutputStream::writeBytes(const uint8_t* buffer, size_t length)
{
    // Stays 0 without a write entry, so the caller sees that no bytes were taken.
    size_t value = 0;
    if (auto fn = WordAs<outstream::WriteFn>(m_entries[2]))
        fn(m_handle, buffer, length, &value);
    return value;
}

void ZXKSClientOutputStream::flush()
{
    if (auto fn = WordAs<outstream::FlushFn>(m_entries[3]))
        fn(m_handle);
}

const char* ZXKSClientOutputStream::getPublicID()
{
    const char* value = nullptr;
    if (auto fn = WordAs<outstream::IdFn>(m_entries[4]))
        fn(m_handle, &value);
    return value;
}

const char* ZXKSClientOutputStream::getSystemID()
{
    const char* value = nullptr;
    if (auto fn = WordAs<outstream::IdFn>(m_entries[5]))
        fn(m_handle, &value);
    return value;
}

void ZXKSClientOutputStream::abort()
{
    if (auto fn = WordAs<outstream::AbortFn>(m_entries[6]))
        fn(m_handle);
}

// --- program streams ----------------------------------------------------------

int32_t WWadrelInput_DeleteClientInputStream(xqelt::IQELTInputStream* s)
{
    // Ends the library's use of a program stream: s must not be used through the table after this
    // entry.
    delete s;
    return 0;
}

// Forms the whole body of a function, with status 0 when expr ran to its end and kThrew after an
// exception. expr may be several statements parted by semicolons, but a comma outside parentheses
// would split the macro argument.
#define KESTO_FORWARD(expr) \
    try {                   \
        expr;               \
        return 0;           \
    } catch (...) {         \
        return kThrew;      \
    }

int32_t WWadrelInput_readBytes(xqelt::IQELTInputStream* s, uint8_t* buffer, size_t length, size_t* count)
{
    // count is written only after the read has returned, so with kThrew it keeps its former value
    // and must not be used.
    KESTO_FORWARD(*count = s->readBytes(buffer, length))
}
int32_t WWadrelInput_curPos(xqelt::IQELTInputStream* s, uint64_t* position)
{
    KESTO_FORWARD(*position = s->curPos())
}
int32_t WWadrelInput_getPublicID(xqelt::IQELTInputStream* s, const char** id)
{
    // Cleared first, so an exception leaves null behind and not whatever pointer the library had
    // there. The other name and ID entries do the same.
    KESTO_FORWARD(*id = nullptr; *id = s->getPublicID())
}
int32_t WWadrelInput_getSystemID(xqelt::IQELTInputStream* s, const char** id)
{
    KESTO_FORWARD(*id = nullptr; *id = s->getSystemID())
}
int32_t WWadrelInput_isPositionable(xqelt::IQELTInputStream* s, int32_t* value)
{
    // Answers exactly 1 or 0, the form that ZXKSClientInputStream::isPositionable expects from the
    // other side.
    KESTO_FORWARD(*value = s->isPositionable() ? 1 : 0)
}
int32_t WWadrelInput_setPos(xqelt::IQELTInputStream* s, uint64_t position)
{
    KESTO_FORWARD(s->setPos(static_cast<uint64_t>(static_cast<uint32_t>(position))))
}
int32_t WWadrelInput_progressInBytes(xqelt::IQELTInputStream* s, size_t n, size_t* value)
{
    KESTO_FORWARD(*value = s->progressInBytes(n))
}
int32_t WWadrelInput_abort(xqelt::IQELTInputStream* s)
{
    KESTO_FORWARD(s->abort())
}

// Deletes an output stream, in spite of its prefix, and stands as entry 1 of the output table.
int32_t WWadrelInput_DeleteClientOutputStream(xqelt::IQELTOutputStream* s)
{
    delete s;
    return 0;
}
int32_t WWadrelOutput_writeBytes(xqelt::IQELTOutputStream* s, const uint8_t* buffer, size_t length, size_t* count)
{
    KESTO_FORWARD(*count = s->writeBytes(buffer, length))
}
int32_t WWadrelOutput_flush(xqelt::IQELTOutputStream* s)
{
    KESTO_FORWARD(s->flush())
}
int32_t WWadrelOutput_getPublicID(xqelt::IQELTOutputStream* s, const char** id)
{
    KESTO_FORWARD(*id = nullptr; *id = s->getPublicID())
}
int32_t WWadrelOutput_getSystemID(xqelt::IQELTOutputStream* s, const char** id)
{
    KESTO_FORWARD(*id = nullptr; *id = s->getSystemID())
}
int32_t WWadrelOutput_abort(xqelt::IQELTOutputStream* s)
{
    KESTO_FORWARD(s->abort())
}

// --- program files and file systems ------------------------------------------

int32_t WQELTFile_Delete(xqelt::IQELTFile* f)
{
    // The answer is 0 either way: the object is given up, and the library could do nothing with a
    // failure.
    try {
        delete f;
    } catch (...) {
    }
    return 0;
}
int32_t WQELTFile_getMode(xqelt::IQELTFile* f, int32_t* mode)
{
    KESTO_FORWARD(*mode = f->getMode())
}
int32_t WQELTFile_close(xqelt::IQELTFile* f, bool* ok)
{
    // Two separate results: the status tells whether the call threw, and ok holds the file's own
    // answer. A close that returns false therefore still has status 0, so the library must look at
    // both.
    KESTO_FORWARD(*ok = f->close())
}
int32_t WQELTFile_read(xqelt::IQELTFile* f, void* buffer, int32_t length, int32_t* count, bool* ok)
{
    // got starts at 0, so a read that fails without setting it reports no bytes. count is stored
    // even when ok is false.
    KESTO_FORWARD(int got = 0; *ok = f->read(buffer, length, got); *count = got)
}
int32_t WQELTFile_write(xqelt::IQELTFile* f, const void* buffer, int32_t length, bool* ok)
{
    KESTO_FORWARD(*ok = f->write(buffer, length))
}
int32_t WQELTFile_seek(xqelt::IQELTFile* f, int64_t offset, int32_t origin, bool* ok)
{
    KESTO_FORWARD(*ok = f->seek(offset, static_cast<xqelt::QELT_SeekOrigin>(origin)))
}
int32_t WQELTFile_tell(xqelt::IQELTFile* f, int64_t* position, bool* ok)
{
    // A failed tell that leaves value alone reports position 0, so position means something only
    // when ok is true.
    KESTO_FORWARD(int64_t value = 0; *ok = f->tell(value); *position = value)
}
int32_t WQELTFile_flush(xqelt::IQELTFile* f, bool* ok)
{
    KESTO_FORWARD(*ok = f->flush())
}
int32_t WQELTFile_truncate(xqelt::IQELTFile* f, int64_t length, bool* ok)
{
    KESTO_FORWARD(*ok = f->truncate(length))
}
int32_t WQELTFile_getFileSystem(xqelt::IQELTFile* f, void** fileSystem, const WadrelWord** table)
{
    // The file system needs its table to be usable, so both are handed out. The table comes last:
    // after an exception it is unchanged and the pointer is null. A file without a file system
    // gives status 0, the table and a null pointer, so the pointer has to be tested.
    KESTO_FORWARD(*fileSystem = nullptr; *fileSystem = f->getFileSystem(); *table = WQELTFileSystem_Interface)
}
int32_t WQELTFile_getName(xqelt::IQELTFile* f, const char** name)
{
    KESTO_FORWARD(*name = nullptr; *name = f->getName())
}
int32_t WQELTFile_getCapabilities(xqelt::IQELTFile* f, int32_t* capabilities)
{
    KESTO_FORWARD(*capabilities = f->getCapabilities())
}

int32_t WQELTFileSystem_Delete(xqelt::IQELTFileSystem* fs)
{
    try {
        delete fs;
    } catch (...) {
    }
    return 0;
}

namespace {
// A null file is reported with the same status as an exception, and out and table stay untouched.
// Otherwise both are set together, since the table's thunks fit only an object handed out as an
// IQELTFile.
int32_t HandOutFile(xqelt::IQELTFile* file, void** out, const WadrelWord** table)
{
    if (!file)
        return kThrew;
    *out = file;
    *table = WQELTFile_Interface;
    return 0;
}
}  // namespace

int32_t WQELTFileSystem_openFile(xqelt::IQELTFileSystem* fs, const char* name, int32_t mode, void** file,
                                 const WadrelWord** table)
{
    try {
        // openFile runs as an argument inside the try, so its exceptions are caught here as well
        // as a missing file.
        return HandOutFile(fs->openFile(name, static_cast<xqelt::QELT_OpenMode>(mode)), file, table);
    } catch (...) {
        return kThrew;
    }
}
int32_t WQELTFileSystem_createTempFile(xqelt::IQELTFileSystem* fs, void** file, const WadrelWord** table)
{
    try {
        return HandOutFile(fs->createTempFile(), file, table);
    } catch (...) {
        return kThrew;
    }
}
int32_t WQELTFileSystem_reopenTempFileByName(xqelt::IQELTFileSystem* fs, const char* name, int32_t mode,
                                             void** file, const WadrelWord** table)
{
    try {
        return HandOutFile(fs->reopenTempFileByName(name, static_cast<xqelt::QELT_OpenMode>(mode)), file, table);
    } catch (...) {
        return kThrew;
    }
}
int32_t WQELTFileSystem_deleteTempFileByName(xqelt::IQELTFileSystem* fs, const char* name, bool* ok)
{
    // A name that cannot be deleted is told through ok, not through the status.
    KESTO_FORWARD(*ok = fs->deleteTempFileByName(name))
}

#undef KESTO_FORWARD

// --- custom containers and their entries -------------------------------------

#define KESTO_CONTAINER(expr)      \
    try {                          \
        return expr;               \
    } catch (...) {                \
        return kContainerThrew;    \
    }

int32_t WCustomContainer_Delete(ICustomContainer* c)
{
    // Container code may throw from its cleanup if a destructor allows it; the entry still answers
    // 0.
    try {
        delete c;
    } catch (...) {
    }
    return 0;
}
int32_t WCustomContainer_getContainerID(ICustomContainer* c, const void** id)
{
    // The container's own status goes back unchanged, where the stream and file entries make up
    // their own. A 1 can therefore mean an exception or simply the container's answer.
    KESTO_CONTAINER(c->getContainerID(*id))
}
int32_t WCustomContainer_saveAS(ICustomContainer* c, const void* id)
{
    KESTO_CONTAINER(c->saveAs(id))
}
int32_t WCustomContainer_close(ICustomContainer* c)
{
    KESTO_CONTAINER(c->close())
}
int32_t WCustomContainer_getMIMEType(ICustomContainer* c, const char** type)
{
    KESTO_CONTAINER(c->getMIMEType(*type))
}
int32_t WCustomContainer_setMIMEType(ICustomContainer* c, const char* type)
{
    KESTO_CONTAINER(c->setMIMEType(type))
}
int32_t WCustomContainer_entryExists(ICustomContainer* c, const char* path, int32_t* type)
{
    try {
        // The method wants a reference to the enum and the library gives an int32_t, so a local
        // stands between them. It is stored whatever the status, and a lookup that sets nothing
        // gives kEntryTypeNone.
        CustomContainerEntryType value = kEntryTypeNone;
        int32_t status = c->entryExists(path, value);
        *type = value;
        return status;
    } catch (...) {
        return kContainerThrew;
    }
}

namespace {
// Sets both outputs even when status reports a failure, with a null entry if the container gave
// none. The library must therefore check the status and the pointer before it uses the table.
int32_t HandOutEntry(int32_t status, ICustomContainerEntry* entry, void** out, const WadrelWord** table)
{
    *out = entry;
    *table = WCustomContainerEntry_Interface;
    return status;
}
}  // namespace

int32_t WCustomContainer_getDirectory(ICustomContainer* c, const char* path, void** entry, const WadrelWord** table,
                                      bool mustExist)
{
    try {
        // Starts null, so a container that sets nothing hands out null and not a random address.
        ICustomContainerEntry* value = nullptr;
        int32_t status = c->getDirectory(path, value, mustExist);
        return HandOutEntry(status, value, entry, table);
    } catch (...) {
        return kContainerThrew;
    }
}
int32_t WCustomContainer_getFile(ICustomContainer* c, const char* path, void** entry, const WadrelWord** table,
                                 bool mustExist)
{
    try {
        ICustomContainerEntry* value = nullptr;
        int32_t status = c->getFile(path, value, mustExist);
        return HandOutEntry(status, value, entry, table);
    } catch (...) {
        return kContainerThrew;
    }
}
int32_t WCustomContainer_getFirstEntry(ICustomContainer* c, void** entry, const WadrelWord** table)
{
    try {
        ICustomContainerEntry* value = nullptr;
        int32_t status = c->getFirstEntry(value);
        return HandOutEntry(status, value, entry, table);
    } catch (...) {
        return kContainerThrew;
    }
}
int32_t WCustomContainer_getNextEntry(ICustomContainer* c, void** entry, const WadrelWord** table)
{
    try {
        ICustomContainerEntry* value = nullptr;
        // Nothing tells the container which entry came before, so it has to keep the position of
        // the walk itself, from getFirstEntry on.
        int32_t status = c->getNextEntry(value);
        return HandOutEntry(status, value, entry, table);
    } catch (...) {
        return kContainerThrew;
    }
}
int32_t WCustomContainer_deleteDirectory(ICustomContainer* c, const char* path)
{
    KESTO_CONTAINER(c->deleteDirectory(path))
}
int32_t WCustomContainer_moveDirectory(ICustomContainer* c, const char* from, const char* to)
{
    KESTO_CONTAINER(c->moveDirectory(from, to))
}
int32_t WCustomContainer_copyDirectory(ICustomContainer* c, const char* from, const char* to, bool flag)
{
    KESTO_CONTAINER(c->copyDirectory(from, to, flag))
}

// Destroys the entry object. WCustomContainerEntry_remove only calls a method on it, so an entry
// that was removed still needs this call.
int32_t WCustomContainerEntry_Delete(ICustomContainerEntry* e)
{
    try {
        delete e;
    } catch (...) {
    }
    return 0;
}
int32_t WCustomContainerEntry_getType(ICustomContainerEntry* e, int32_t* type)
{
    try {
        CustomContainerEntryType value = kEntryTypeNone;
        // The local is needed for the same reason as in WCustomContainer_entryExists, and type is
        // again stored before the status goes back.
        int32_t status = e->getType(value);
        *type = value;
        return status;
    } catch (...) {
        return kContainerThrew;
    }
}
int32_t WCustomContainerEntry_getName(ICustomContainerEntry* e, const char** name)
{
    KESTO_CONTAINER(e->getName(*name))
}
int32_t WCustomContainerEntry_remove(ICustomContainerEntry* e)
{
    KESTO_CONTAINER(e->remove())
}
int32_t WCustomContainerEntry_create(ICustomContainerEntry* e)
{
    KESTO_CONTAINER(e->create())
}
int32_t WCustomContainerEntry_getSize(ICustomContainerEntry* e, uint64_t* size)
{
    // size is passed by reference straight to the entry, so after a failure it holds whatever the
    // entry left there.
    KESTO_CONTAINER(e->getSize(*size))
}
int32_t WCustomContainerEntry_getCompressedSize(ICustomContainerEntry* e, uint64_t* size)
{
    KESTO_CONTAINER(e->getCompressedSize(*size))
}
int32_t WCustomContainerEntry_setCompression(ICustomContainerEntry* e, int32_t compression)
{
    KESTO_CONTAINER(e->setCompression(static_cast<CustomContainerEntryCompression>(compression)))
}
int32_t WCustomContainerEntry_openInputStream(ICustomContainerEntry* e, void** stream, const WadrelWord** table)
{
    try {
        xqelt::IQELTInputStream* value = nullptr;
        int32_t status = e->openInputStream(value);
        // Unlike HandOutEntry, a failure leaves stream and table untouched, so the library gets a
        // pair to use only with status 0. An exception skips both assignments too.
        if (status != 0)
            return status;
        *stream = value;
        *table = WQELTInputStream_Interface;
        return 0;
    } catch (...) {
        return kContainerThrew;
    }
}
int32_t WCustomContainerEntry_openOutputStream(ICustomContainerEntry* e, void** stream, const WadrelWord** table,
                                               const uint32_t* modStamp, bool flag)
{
    try {
        xqelt::IQELTOutputStream* value = nullptr;
        // modStamp and flag are passed on without a look, so the entry itself must cope with a
        // null modStamp if the library sends one.
        int32_t status = e->openOutputStream(value, modStamp, flag);
        if (status != 0)
            return status;
        *stream = value;
        *table = WQELTOutputStream_Interface;
        return 0;
    } catch (...) {
        return kContainerThrew;
    }
}
int32_t WCustomContainerEntry_getModDateTime(ICustomContainerEntry* e, uint32_t* stamp)
{
    KESTO_CONTAINER(e->getModDateTime(*stamp))
}
int32_t WCustomContainerEntry_getCRC32(ICustomContainerEntry* e, uint32_t* crc)
{
    KESTO_CONTAINER(e->getCRC32(*crc))
}

#undef KESTO_CONTAINER

// --- reference checks ----------------------------------------------------------

namespace {
// One body for the three checks, with op choosing the method. True gives 0, false gives 7 and an
// exception gives kThrew, which is 5, so the library can tell a wish to stop from a failure.
int32_t RefCheckAnswer(bool (IXKSRefCheck::*op)(int, uint64_t, uint64_t, const char*), void* check, int32_t kind,
                       uint64_t a, uint64_t b, const char* path)
{
    try {
        return (static_cast<IXKSRefCheck*>(check)->*op)(kind, a, b, path) ? 0 : 7;
    } catch (...) {
        return kThrew;
    }
}
// Takes a void*, so the thunk passes the pointer on as it is and the cast happens in
// RefCheckAnswer. It is right because checkReferences and checkAssets start from an IXKSRefCheck
// pointer.
int32_t WXKSRefCheck_found(void* check, int32_t kind, uint64_t a, uint64_t b, const char* path)
{
    return RefCheckAnswer(&IXKSRefCheck::found, check, kind, a, b, path);
}
int32_t WXKSRefCheck_missing(void* check, int32_t kind, uint64_t a, uint64_t b, const char* path)
{
    return RefCheckAnswer(&IXKSRefCheck::missing, check, kind, a, b, path);
}
int32_t WXKSRefCheck_external(void* check, int32_t kind, uint64_t a, uint64_t b, const char* path)
{
    return RefCheckAnswer(&IXKSRefCheck::external, check, kind, a, b, path);
}
}  // namespace

// --- the tables -----------------------------------------------------------------

const WadrelWord WQELTInputStream_Interface[10] = {
    Count(9),
    Entry<&WWadrelInput_DeleteClientInputStream>(),
    Entry<&WWadrelInput_readBytes>(),
    Entry<&WWadrelInput_curPos>(),
    Entry<&WWadrelInput_getPublicID>(),
    Entry<&WWadrelInput_getSystemID>(),
    Entry<&WWadrelInput_isPositionable>(),
    Entry<&WWadrelInput_setPos>(),
    Entry<&WWadrelInput_progressInBytes>(),
    Entry<&WWadrelInput_abort>(),
};

// The order matches the entry numbers that ZXKSClientOutputStream reads: delete is 1, write 2,
// flush 3, the two IDs 4 and 5, and abort 6.
const WadrelWord WQELTOutputStream_Interface[7] = {
    Count(6),
    Entry<&WWadrelInput_DeleteClientOutputStream>(),
    Entry<&WWadrelOutput_writeBytes>(),
    Entry<&WWadrelOutput_flush>(),
    Entry<&WWadrelOutput_getPublicID>(),
    Entry<&WWadrelOutput_getSystemID>(),
    Entry<&WWadrelOutput_abort>(),
};

// The array is one longer than the count. If a line is dropped the compiler does not complain: the
// later entries move up one place and the last word becomes null, while word 0 still promises
// twelve.
const WadrelWord WQELTFile_Interface[13] = {
    Count(12),
    Entry<&WQELTFile_Delete>(),
    Entry<&WQELTFile_getMode>(),
    Entry<&WQELTFile_close>(),
    Entry<&WQELTFile_read>(),
    Entry<&WQELTFile_write>(),
    Entry<&WQELTFile_seek>(),
    Entry<&WQELTFile_tell>(),
    Entry<&WQELTFile_flush>(),
    Entry<&WQELTFile_truncate>(),
    Entry<&WQELTFile_getFileSystem>(),
    Entry<&WQELTFile_getName>(),
    Entry<&WQELTFile_getCapabilities>(),
};

// Reaches the library from OpenXKS when the caller gives a file system, and again from
// WQELTFile_getFileSystem.
const WadrelWord WQELTFileSystem_Interface[6] = {
    Count(5),
    Entry<&WQELTFileSystem_Delete>(),
    Entry<&WQELTFileSystem_openFile>(),
    Entry<&WQELTFileSystem_createTempFile>(),
    Entry<&WQELTFileSystem_reopenTempFileByName>(),
    Entry<&WQELTFileSystem_deleteTempFileByName>(),
};

// Passed with the container by OpenXKSCustom. Entry 1 deletes the object, as in the stream, file
// and entry tables, so the library can end its life.
const WadrelWord WCustomContainer_Interface[15] = {
    Count(14),
    Entry<&WCustomContainer_Delete>(),
    Entry<&WCustomContainer_getContainerID>(),
    Entry<&WCustomContainer_saveAS>(),
    Entry<&WCustomContainer_close>(),
    Entry<&WCustomContainer_getMIMEType>(),
    Entry<&WCustomContainer_setMIMEType>(),
    Entry<&WCustomContainer_entryExists>(),
    Entry<&WCustomContainer_getDirectory>(),
    Entry<&WCustomContainer_getFile>(),
    Entry<&WCustomContainer_getFirstEntry>(),
    Entry<&WCustomContainer_getNextEntry>(),
    Entry<&WCustomContainer_deleteDirectory>(),
    Entry<&WCustomContainer_moveDirectory>(),
    Entry<&WCustomContainer_copyDirectory>(),
};

// Serves the entries from getDirectory, getFile and the walk alike, so the library has to ask
// getType which kind it holds.
const WadrelWord WCustomContainerEntry_Interface[13] = {
    Count(12),
    Entry<&WCustomContainerEntry_Delete>(),
    Entry<&WCustomContainerEntry_getType>(),
    Entry<&WCustomContainerEntry_getName>(),
    Entry<&WCustomContainerEntry_remove>(),
    Entry<&WCustomContainerEntry_create>(),
    Entry<&WCustomContainerEntry_getSize>(),
    Entry<&WCustomContainerEntry_getCompressedSize>(),
    Entry<&WCustomContainerEntry_setCompression>(),
    Entry<&WCustomContainerEntry_openInputStream>(),
    Entry<&WCustomContainerEntry_openOutputStream>(),
    Entry<&WCustomContainerEntry_getModDateTime>(),
    Entry<&WCustomContainerEntry_getCRC32>(),
};

// Has no delete entry, unlike the other tables: the library cannot free the check object, which
// stays with the caller of checkReferences or checkAssets.
const WadrelWord WXKSRefCheck_Interface[4] = {
    Count(3),
    Entry<&WXKSRefCheck_found>(),
    Entry<&WXKSRefCheck_missing>(),
    Entry<&WXKSRefCheck_external>(),
};

}  // namespace wadr
