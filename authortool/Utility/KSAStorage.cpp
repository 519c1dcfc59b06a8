/*
 * Puts thin wrappers around the platform's compound storage and passes its result codes back
 * unchanged. The functions at the end turn a UTF-16 path into UTF-8 and open or create a storage;
 * the storage then hands out streams, and a stream can clone itself. Each wrapper owns the
 * platform object it was built on and gives it back when Release deletes the wrapper. Functions
 * with an out pointer refuse a null one before they touch the platform, and leave null in it when
 * the platform call fails.
 */
#include "Utility/KSAStorage.h"

#include "corvanequib/Corvanequib.h"
#include "mivrel/String.h"

KSA_IStream::~KSA_IStream()
{
    if (m_stream)
        m_stream->Release();
}

int32_t KSA_IStream::Read(void* buffer, uint32_t count, uint32_t* read)
{
    return m_stream->Read(buffer, count, read);
}

int32_t KSA_IStream::Write(const void* buffer, uint32_t count, uint32_t* written)
{
    return m_stream->Write(buffer, count, written);
}

int32_t KSA_IStream::Seek(int64_t offset, int origin, uint64_t* position)
{
    // The cast hands the number on unchecked, so the origins 0, 1 and 2 have to stay equal to the
    // values of the platform's SeekOrigin.
    return m_stream->Seek(offset, static_cast<corvanequib::SeekOrigin>(origin), position);
}

int32_t KSA_IStream::SetSize(uint64_t size)
{
    return m_stream->SetSize(size);
}

int32_t KSA_IStream::Stat(uint64_t* size)
{
    return m_stream->Stat(size);
}

int32_t KSA_IStream::LockRegion(uint64_t offset, uint64_t count, uint32_t type)
{
    return m_stream->LockRegion(offset, count, type);
}

int32_t KSA_IStream::UnlockRegion(uint64_t offset, uint64_t count, uint32_t type)
{
    return m_stream->UnlockRegion(offset, count, type);
}

int32_t KSA_IStream::Commit(uint32_t flags)
{
    return m_stream->Commit(flags);
}

int32_t KSA_IStream::Revert()
{
    return m_stream->Revert();
}

int32_t KSA_IStream::Clone(KSA_IStream** out)
{
    // Tested before the platform is asked, so no clone is made that nobody could release.
    if (!out)
        return corvanequib::kErrInvalidFunction;
    corvanequib::Stream* clone = nullptr;
    const int32_t result = m_stream->Clone(&clone);
    *out = result == 0 ? new KSA_IStream(clone) : nullptr;
    return result;
}

int32_t KSA_IStream::CopyTo(KSA_IStream* target, uint64_t count, uint64_t* read, uint64_t* written)
{
    if (!target)
        return corvanequib::kErrInvalidFunction;
    // Copies between the two platform streams directly; the target wrapper only lends its stream
    // and keeps owning it.
    return m_stream->CopyTo(target->m_stream, count, read, written);
}

void KSA_IStream::Release()
{
    // The destructor is private, so wrappers have to be created with new and end here. The pointer
    // is dead afterwards.
    delete this;
}

KSA_IStorage::~KSA_IStorage()
{
    if (m_storage)
        m_storage->Release();
}

int32_t KSA_IStorage::OpenStream(const char* name, void*, uint32_t mode, uint32_t, KSA_IStream** out)
{
    if (!out)
        return corvanequib::kErrInvalidFunction;
    corvanequib::Stream* stream = nullptr;
    const int32_t result = m_storage->OpenStream(name, mode, &stream);
    *out = result == 0 ? new KSA_IStream(stream) : nullptr;
    return result;
}

int32_t KSA_IStorage::CreateStream(const char* name, uint32_t mode, uint32_t, uint32_t, KSA_IStream** out)
{
    if (!out)
        return corvanequib::kErrInvalidFunction;
    corvanequib::Stream* stream = nullptr;
    const int32_t result = m_storage->CreateStream(name, mode, &stream);
    *out = result == 0 ? new KSA_IStream(stream) : nullptr;
    return result;
}

int32_t KSA_IStorage::Commit(uint32_t flags)
{
    return m_storage->Commit(flags);
}

int32_t KSA_IStorage::Revert()
{
    return m_storage->Revert();
}

void KSA_IStorage::Release()
{
    delete this;
}

int32_t BexwStgCreateTempDocfile(const char16_t* name, uint32_t mode, uint32_t reserved, KSA_IStorage** out)
{
    if (!out)
        return corvanequib::kErrInvalidFunction;
    *out = nullptr;
    // A name is refused, not ignored; the out pointer is null already at this point.
    if (name)
        return corvanequib::kErrInvalidFunction;
    corvanequib::Storage* storage = nullptr;
    const int32_t result = corvanequib::StgCreateTempDocfile(nullptr, mode, reserved, &storage);
    if (result == 0)
        *out = new KSA_IStorage(storage);
    return result;
}

namespace {

// Shared end of opening and creating. The result goes back as it came, so a 0 without a storage
// still leaves null in the out pointer.
int32_t Wrap(int32_t result, corvanequib::Storage* storage, KSA_IStorage** out)
{
    *out = result == 0 && storage ? new KSA_IStorage(storage) : nullptr;
    return result;
}

}  // namespace

int32_t BexwStgOpenStorage(const char16_t* path, void*, uint32_t mode, void*, uint32_t, KSA_IStorage** out)
{
    if (!out)
        return corvanequib::kErrInvalidFunction;
    *out = nullptr;
    if (!path)
        return corvanequib::kErrInvalidFunction;
    corvanequib::Storage* storage = nullptr;
    // Kept in a local so that the pointer from c_str() stays valid during the call.
    const std::string utf8 = CString(path).ToUtf8();
    const int32_t result = corvanequib::StgOpenStorage(utf8.c_str(), mode, &storage);
    return Wrap(result, storage, out);
}

int32_t BexwStgCreateDocfile(const char16_t* path, uint32_t mode, uint32_t reserved, KSA_IStorage** out)
{
    if (!out)
        return corvanequib::kErrInvalidFunction;
    *out = nullptr;
    if (!path)
        return corvanequib::kErrInvalidFunction;
    corvanequib::Storage* storage = nullptr;
    const std::string utf8 = CString(path).ToUtf8();
    const int32_t result = corvanequib::StgCreateDocfile(utf8.c_str(), mode, reserved, &storage);
    return Wrap(result, storage, out);
}

int32_t StgIsStorageFileFSRef(const char16_t* path)
{
    if (!path)
        return corvanequib::kErrInvalidFunction;
    return corvanequib::StgIsStorageFile(CString(path).ToUtf8().c_str());
}
