// Entry streams: raw deflate and inflate over zlib, CRC-32, seeking, and the
// switch of a compressed read stream to a decompressed temporary copy.
#include "XmlCodeView/UCFZipPackage.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pkg {
namespace zip {

namespace {

// Moves entry content between a C++ stream and the package file or an entry's temporary copy.
// ZipPkgStream owns a ZipPkgStreamBuf, which picks the source or target, keeps the content
// position and writes the local header; its ZipPkgStreamData does the file access and runs zlib.
// Compressors and decompressors are borrowed from one-spare caches and handed back on close.
// Closing must finish the data first, because the entry's sizes are taken from the range it
// covers, and the file object is told last.
constexpr int64_t kStreamChunk = ZipDeflaterCache::kChunk;

// File calls take 32-bit counts, so one call moves at most 1 GiB (1 << 30). With 3 GiB left, a
// call covers the first third and the caller has to come back for the rest.
int32_t ClampIO(int64_t count)
{
    return static_cast<int32_t>(std::min<int64_t>(count, 1 << 30));
}

}  // namespace

// ---------------------------------------------------------------------------
// ZipDeflaterCache

ZipDeflaterCache::~ZipDeflaterCache()
{
    if (fSpare) {
        deflateEnd(fSpare);
        delete fSpare;
    }
}

// The caller owns the result until it calls give or ends it. fSpare is cleared before the reset,
// so a spare that fails to reset can be freed here without the cache still pointing at it; a new
// one is then built.
z_stream* ZipDeflaterCache::take()
{
    if (z_stream* spare = fSpare) {
        fSpare = nullptr;
        if (deflateReset(spare) == Z_OK)
            return spare;
        deflateEnd(spare);
        delete spare;
    }
    auto* deflater = new z_stream();
    deflater->zalloc = reinterpret_cast<alloc_func>(&ZipPkgStreamBuf::zAlloc);
    deflater->zfree = &ZipPkgStreamBuf::zFree;
    deflater->opaque = nullptr;
    // Negative window bits select raw deflate with a 32 KiB window and no zlib header or trailer,
    // which is the form zip entries hold. The inflater uses the same -15.
    if (deflateInit2(deflater, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        delete deflater;
        ThrowPackageException(kErrCompressing);
    }
    return deflater;
}

// Takes ownership. One spare is kept: when two streams were open together, the first to close
// fills the slot and the second has its compressor freed. No reset happens here, since take does
// that.
void ZipDeflaterCache::give(z_stream* deflater)
{
    if (fSpare) {
        deflateEnd(deflater);
        delete deflater;
        return;
    }
    fSpare = deflater;
}

// ---------------------------------------------------------------------------
// ZipInflaterCache

ZipInflaterCache::~ZipInflaterCache()
{
    end(fSpare);
}

// Accepts null, so destructors and close paths need no test of their own. The stream is a separate
// allocation and goes before its holder.
void ZipInflaterCache::end(ZipInflater* inflater)
{
    if (!inflater)
        return;
    inflateEnd(inflater->stream);
    delete inflater->stream;
    delete inflater;
}

ZipInflater* ZipInflaterCache::take()
{
    if (ZipInflater* spare = fSpare) {
        fSpare = nullptr;
        // inflateReset clears the decoding state but leaves next_in and avail_in alone, so whoever
        // takes a spare must clear those, as init does.
        if (inflateReset(spare->stream) == Z_OK)
            return spare;
        end(spare);
    }
    auto inflater = std::make_unique<ZipInflater>();
    inflater->stream = new z_stream();
    inflater->stream->zalloc = reinterpret_cast<alloc_func>(&ZipPkgStreamBuf::zAlloc);
    inflater->stream->zfree = &ZipPkgStreamBuf::zFree;
    inflater->stream->opaque = nullptr;
    if (inflateInit2(inflater->stream, -15) != Z_OK) {
        // The unique_ptr frees the ZipInflater but not the raw stream pointer inside it, so the
        // stream is deleted by hand before the throw.
        delete inflater->stream;
        ThrowPackageException(kErrDecompressing);
    }
    return inflater.release();
}

void ZipInflaterCache::give(ZipInflater* inflater)
{
    if (fSpare) {
        end(inflater);
        return;
    }
    fSpare = inflater;
}

// ---------------------------------------------------------------------------
// ZipPkgStreamData

ZipPkgStreamData::ZipPkgStreamData() = default;

ZipPkgStreamData::~ZipPkgStreamData()
{
    // A stream dropped without close frees its zlib state instead of giving it back, and pending
    // compressed output is not written. After close both pointers are null and nothing happens
    // here.
    ZipInflaterCache::end(fInflater);
    if (fDeflate) {
        deflateEnd(fDeflate);
        delete fDeflate;
    }
}

// start and end are absolute offsets in the file, and fPosition moves between them in file bytes,
// that is, compressed bytes for a deflated entry. A stream goes one way; asking for both in and
// out throws.
void ZipPkgStreamData::init(const std::shared_ptr<IPkgFSFileCommon>& file, int64_t start, int64_t end,
                            CompressionMethod method, openmode mode, ZipDeflaterCache* deflaters,
                            ZipInflaterCache* inflaters)
{
    bool in = (mode & std::ios_base::in) != 0;
    bool out = (mode & std::ios_base::out) != 0;
    if (in && out)
        ThrowPackageException(kErrNotImplemented);
    fFile = file;
    fStart = start;
    fEnd = end;
    fMethod = method;
    fPosition = start;
    // Offset 0 marks a plain temporary copy. Entry data inside a package cannot begin there,
    // because at least the 30-byte local header precedes it.
    fStored = start == 0;
    if (method == kMethodDeflated && start != 0) {
        if (in) {
            fInflaters = inflaters;
            if (inflaters) {
                fInflater = inflaters->take();
            } else {
                // Without a shared cache the local one serves just to build the decompressor.
                // fInflaters stays unset, which tells close to end it rather than give it back.
                ZipInflaterCache own;
                fInflater = own.take();
            }
            fInflate = fInflater->stream;
            // A reset keeps what input the last entry left unread.
            fInflate->next_in = nullptr;
            fInflate->avail_in = 0;
        } else {
            if (!deflaters) {
                // The private cache has to live as long as this object: deflateChunk uses its
                // output buffer and close gives the compressor back to it.
                fOwnDeflaters = std::make_unique<ZipDeflaterCache>();
                deflaters = fOwnDeflaters.get();
            }
            fDeflaters = deflaters;
            fDeflate = deflaters->take();
        }
    }
}

// Arms the checks in read; a negative size leaves them off. The CRC starts from zlib's initial
// value and the count from 0, so this must be called before the first read.
void ZipPkgStreamData::setExpectedContent(int64_t size, uint32_t crc)
{
    fDeclaredSize = size;
    fDeclaredCRC = crc;
    fRunningCRC = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
    fProduced = 0;
}

int64_t ZipPkgStreamData::read(char* buffer, int64_t count)
{
    if (!fFile || count <= 0)
        return 0;
    if (fStored || fMethod == kMethodStored || !fInflate) {
        // A position at or past fEnd gives a count below 1 and so reads as end of content. That is
        // how a seek beyond the end behaves.
        int64_t n = std::min(count, fEnd - fPosition);
        if (n < 1)
            return 0;
        // The file object is shared with other users of the package, so the position is set again
        // before the transfer instead of relying on where the last call left it.
        if (fFile->isSeekable())
            fFile->seek(fPosition, 0);
        int32_t got = fFile->read(buffer, ClampIO(n));
        fPosition += got;
        return got;
    }

    z_stream* z = fInflate;
    uInt room = static_cast<uInt>(std::min<int64_t>(count, 1 << 30));
    z->next_out = reinterpret_cast<Bytef*>(buffer);
    z->avail_out = room;
    for (;;) {
        if (z->avail_out == 0)
            break;
        // Once the stream has ended, later reads stop here with nothing produced and return 0, the
        // end-of-content answer.
        if (fInflateResult != Z_OK)
            break;
        // Input is refilled only when zlib has used up the last chunk, and never past fEnd. If the
        // range runs out before the deflate stream ends, inflate gets no input, reports
        // Z_BUF_ERROR, and the read throws below.
        if (z->avail_in == 0 && fPosition < fEnd) {
            if (fFile->isSeekable())
                fFile->seek(fPosition, 0);
            int32_t got = fFile->read(fInflater->input, ClampIO(std::min(kStreamChunk, fEnd - fPosition)));
            fPosition += got;
            z->next_in = reinterpret_cast<Bytef*>(fInflater->input);
            z->avail_in = static_cast<uInt>(got);
        }
        Bytef* before = z->next_out;
        fInflateResult = inflate(z, Z_NO_FLUSH);
        size_t made = static_cast<size_t>(z->next_out - before);
        if (made && fDeclaredSize >= 0) {
            // Inflated output may not exceed what the headers declare: a lying
            // size or a decompression bomb stops here.
            fProduced += static_cast<int64_t>(made);
            if (fProduced > fDeclaredSize)
                ThrowPackageException(kErrDecompressing);
            fRunningCRC = static_cast<uint32_t>(crc32(fRunningCRC, before, static_cast<uInt>(made)));
        }
    }
    int64_t produced = static_cast<int64_t>(room - z->avail_out);
    // A filled buffer returns before the end checks. For a 10-byte entry, a read of 10 returns 10,
    // and the next read is the one that meets the end of the stream and compares size and CRC.
    if (z->avail_out == 0)
        return produced;
    if (fInflateResult != Z_STREAM_END)
        ThrowPackageException(kErrDecompressing);
    if (fDeclaredSize >= 0 && (fProduced != fDeclaredSize || fRunningCRC != fDeclaredCRC))
        ThrowPackageException(kErrDecompressing);
    return produced;
}

// Returns how many bytes were accepted. Fewer than count means the compressor has failed, which
// ZipPkgStreamBuf::write turns into an exception.
int64_t ZipPkgStreamData::write(const char* bytes, int64_t count)
{
    if (!fFile)
        return 0;
    // One seek covers the whole call: deflateChunk writes its pieces one after another without
    // seeking.
    if (fFile->isSeekable())
        fFile->seek(fPosition, 0);
    if (fDeflate) {
        z_stream* z = fDeflate;
        int64_t left = count;
        const char* next = bytes;
        while (left > 0) {
            uInt piece = static_cast<uInt>(std::min<int64_t>(left, 1 << 30));
            z->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(next));
            z->avail_in = piece;
            // zlib may need several output chunks for one piece of input. The loop ends when the
            // input is taken, though compressed bytes can still wait inside zlib until the next
            // write or finishDeflate.
            while (z->avail_in > 0) {
                if (fDeflateResult != Z_OK)
                    return count - left + static_cast<int64_t>(piece - z->avail_in);
                deflateChunk(Z_NO_FLUSH);
            }
            next += piece;
            left -= piece;
        }
        return count;
    }
    int64_t done = 0;
    while (done < count) {
        int32_t piece = ClampIO(count - done);
        fFile->write(bytes + done, piece);
        done += piece;
    }
    fPosition += count;
    // Rewriting bytes inside the existing range leaves the end alone; writing beyond it moves the
    // end. With the end at 100, 20 bytes written at 90 make it 110, while 5 bytes there leave it
    // at 100.
    fEnd = std::max(fEnd, fPosition);
    return count;
}

void ZipPkgStreamData::finishDeflate()
{
    if (fFile->isSeekable())
        fFile->seek(fPosition, 0);
    z_stream* z = fDeflate;
    z->next_in = nullptr;
    z->avail_in = 0;
    // Z_FINISH returns Z_OK as long as more output is waiting, so the loop runs until Z_STREAM_END
    // or an error. The outcome stays in fDeflateResult for close to judge.
    while (fDeflateResult == Z_OK)
        deflateChunk(Z_FINISH);
}

void ZipPkgStreamData::deflateChunk(int flush)
{
    z_stream* z = fDeflate;
    char* out = fDeflaters->outputBuffer();
    z->next_out = reinterpret_cast<Bytef*>(out);
    // The output buffer belongs to the cache and is shared by its streams, so it is emptied to the
    // file before this call returns. The position and the end grow by the compressed size, not by
    // the input size.
    z->avail_out = kStreamChunk;
    fDeflateResult = deflate(z, flush);
    int64_t made = kStreamChunk - z->avail_out;
    if (made > 0)
        fFile->write(out, static_cast<int32_t>(made));
    fPosition += made;
    fEnd += made;
}

// Releases zlib state and the file, but leaves fStart and fEnd in place, since
// ZipPkgStreamBuf::close reads the stored length from them afterwards.
void ZipPkgStreamData::close()
{
    int kept = Z_OK;
    if (fInflater) {
        // A decompressor goes back for the next entry, whatever its stream
        // did: the next one resets it first.
        if (fInflaters)
            fInflaters->give(fInflater);
        else
            ZipInflaterCache::end(fInflater);
        fInflater = nullptr;
        fInflate = nullptr;
    }
    if (fDeflate) {
        // A compressor that never saw input is not finished, so an empty entry gets no compressed
        // bytes at all instead of the short block an empty deflate stream would produce.
        bool tookInput = fDeflate->total_in > 0;
        if (fDeflateResult == Z_OK && tookInput) {
            try {
                finishDeflate();
            } catch (...) {
                // A failed final write leaves the compressor in mid-stream. It is freed rather
                // than cached, and the file is released before the error goes on.
                deflateEnd(fDeflate);
                delete fDeflate;
                fDeflate = nullptr;
                fFile.reset();
                throw;
            }
        }
        if (fDeflateResult == Z_STREAM_END || !tookInput) {
            // A finished or untouched compressor goes back for the next entry.
            fDeflaters->give(fDeflate);
            fDeflate = nullptr;
        } else {
            // Reached when deflate reported an error. The result of deflateEnd is held until the
            // file has been released, and anything but Z_OK then becomes the closing error.
            int result = deflateEnd(fDeflate);
            delete fDeflate;
            fDeflate = nullptr;
            kept = result;
        }
    }
    fFile.reset();
    if (kept != Z_OK)
        ThrowPackageException(kErrClosingFile);
}

// Continues a compressed read from a decompressed copy. With fStart at 0, an offset in the content
// equals an offset in the file, so the caller can pass its content position directly. The
// decompressor is ended here and does not return to the cache.
void ZipPkgStreamData::switchToStored(const std::shared_ptr<IPkgFSFileCommon>& file, int64_t length, int64_t position)
{
    ZipInflaterCache::end(fInflater);
    fInflater = nullptr;
    fInflate = nullptr;
    fFile = file;
    fStored = true;
    fMethod = kMethodStored;
    fStart = 0;
    fEnd = length;
    fPosition = position;
    fDeclaredSize = -1;
}

// ---------------------------------------------------------------------------
// ZipPkgStreamBuf

void* ZipPkgStreamBuf::zAlloc(void*, unsigned items, unsigned size)
{
    // The memory comes zeroed. A null result makes zlib report Z_MEM_ERROR, which the init calls
    // turn into an exception.
    return std::calloc(items, size);
}

void ZipPkgStreamBuf::zFree(void*, void* block)
{
    std::free(block);
}

ZipPkgStreamBuf::ZipPkgStreamBuf(ZipPkgFile* file, openmode mode, bool raw) : fFile(file), fMode(mode), fRaw(raw)
{
    bool in = (mode & std::ios_base::in) != 0;
    bool out = (mode & std::ios_base::out) != 0;
    if (in && out)
        ThrowPackageException(kErrNotImplemented);
    ZipPackage* package = file->zipPackage();
    // A non-raw read prefers a temporary copy when one is visible. Output goes straight into the
    // package only during an update with no direct write entry set; otherwise it lands in the
    // temporary copy for later.
    if (in)
        fUsesTempCopy = !raw && file->tempFile().isVisible();
    else
        fUsesTempCopy = !package->isUpdateInProgress() || package->getDirectWriteEntry() != nullptr;
    CompressionMethod method = (fUsesTempCopy || raw) ? kMethodStored : file->getCompressionMethod();

    if (fUsesTempCopy) {
        std::shared_ptr<IPkgFSFile> copy = file->tempFile().getTempFSFilePtr(true);
        if (!copy || !copy->isSeekable())
            ThrowPackageException(kErrUnsupportedOperation);
        int64_t length = FileLength(*copy);
        fSize = length;
        fData.init(copy, 0, length, kMethodStored, mode);
        return;
    }
    if (in) {
        const auto& central = file->centralHeader();
        ZpLocalFileEntry* local = file->localHeader();
        if (!central || !local)
            ThrowPackageException(kErrEntryNotFound);
        std::shared_ptr<IPkgFSFileCommon> source = package->getPackageFileRef();
        // Data begins after the fixed part, name and extra block of the local header. A header at
        // 100 with an 8-byte name and 20 extra bytes puts it at 100 + 30 + 8 + 20 = 158. The
        // lengths come from the local header because its extra block may differ from the central
        // one.
        int64_t start = central->fLocalHeaderOffset + static_cast<int64_t>(ZpLocalFileEntry::kFixedSize) +
                        local->nameLength() + local->extraLength();
        int64_t compressed = central->fCompressedSize;
        // The entry's data must lie inside the package file.
        if (central->fLocalHeaderOffset < 0 || compressed < 0 || !source ||
            (source->isSeekable() && compressed > FileLength(*source) - start))
            ThrowPackageException(kErrDecompressing);
        // The data is read as its own header says it is stored, whatever
        // method the entry would use for its next write.
        if (!raw)
            method = central->method() != 0 ? kMethodDeflated : kMethodStored;
        // Stored content is its stored bytes: sizes that disagree are a lying header.
        if (!raw && method == kMethodStored && central->fUncompressedSize != compressed)
            ThrowPackageException(kErrDecompressing);
        // A raw stream hands out the bytes as stored, so its size is the compressed one.
        fSize = raw ? compressed : file->getSize64();
        fData.init(source, start, start + compressed, method, mode, nullptr, &package->inflaters());
        if (method == kMethodDeflated)
            fData.setExpectedContent(central->fUncompressedSize, central->crc());
        return;
    }
    const auto& central = file->newCentralHeader();
    ZpLocalFileEntry* local = file->newLocalHeader();
    if (!central || !local)
        ThrowPackageException(kErrIllegalState);
    int64_t start = central->fLocalHeaderOffset + static_cast<int64_t>(ZpLocalFileEntry::kFixedSize) +
                    local->nameLength() + local->extraLength();
    fSize = 0;
    // Raw output arrives already compressed, so its CRC cannot be computed from the bytes written
    // and the expected value is used. Otherwise the CRC starts at zlib's initial value and write
    // extends it.
    central->setCrc(raw ? file->expectedCRC() : static_cast<uint32_t>(crc32(0L, Z_NULL, 0)));
    fDirect = true;
    // The range starts out empty and its end moves as data is written, so end minus start is the
    // compressed size on close.
    fData.init(package->getOutputFileRef(), start, start, method, mode, &package->deflaters());
}

ZipPkgStreamBuf::~ZipPkgStreamBuf() = default;

int64_t ZipPkgStreamBuf::write(const char* bytes, int64_t count)
{
    if (!fOpen)
        return 0;
    ZipPackage* package = fFile->zipPackage();
    // The local header is held back until the first content arrives and then goes out just ahead
    // of it. On an output that cannot seek, this order alone puts the header in front of the data.
    // An entry without content gets its header in close.
    if (fDirect && !fHeaderWritten && count > 0) {
        IPkgFSFileCommon* out = package->getOutputFile();
        if (out->isSeekable())
            out->seek(fFile->newCentralHeader()->fLocalHeaderOffset, 0);
        fFile->newLocalHeader()->writeLFH(*out, package);
        fHeaderWritten = true;
    }
    if (fDirect && !fRaw) {
        ZpCentralDirEntry& central = *fFile->newCentralHeader();
        // The CRC covers the uncompressed bytes, so it is taken before fData compresses them. It
        // is kept in the new central header between calls, and the pieces respect zlib's 32-bit
        // length.
        uLong crc = central.crc();
        const char* p = bytes;
        int64_t left = count;
        while (left > 0) {
            uInt piece = static_cast<uInt>(std::min<int64_t>(left, 1 << 30));
            crc = crc32(crc, reinterpret_cast<const Bytef*>(p), piece);
            p += piece;
            left -= piece;
        }
        central.setCrc(static_cast<uint32_t>(crc));
    }
    int64_t accepted = fData.write(bytes, count);
    fPosition += accepted;
    fSize = std::max(fSize, fPosition);
    if (accepted < count)
        ThrowPackageException(kErrWriteDeflate);
    return accepted;
}

void ZipPkgStreamBuf::close()
{
    if (!fOpen)
        return;
    // Cleared first, so a close that throws is not run a second time by the stream's destructor.
    fOpen = false;
    // Must come before the sizes are read: finishing the compressor still adds bytes to the range.
    fData.close();
    if (!isOutput())
        return;
    if (fUsesTempCopy) {
        fFile->setExpectedSize(fData.end() - fData.start());
        return;
    }
    int64_t size = fSize;
    // For raw compressed output fSize counted compressed bytes, so the uncompressed size comes
    // from what was announced for the file. Example: 400 bytes written raw for an entry of 1000
    // are recorded as size 1000, compressed 400.
    if (fRaw && fFile->getCompressionMethod() != kMethodStored && size > 0)
        size = fFile->expectedSize();
    fFile->updateSizes(size, fData.end() - fData.start());
    if (size == 0 && !fHeaderWritten) {
        ZipPackage* package = fFile->zipPackage();
        IPkgFSFileCommon* out = package->getOutputFile();
        if (out->isSeekable())
            out->seek(fFile->newCentralHeader()->fLocalHeaderOffset, 0);
        fFile->newLocalHeader()->writeLFH(*out, package);
        fHeaderWritten = true;
    }
}

int64_t ZipPkgStreamBuf::currentPosition() const
{
    // fPosition is where the last read ended, ahead of the caller by whatever is still unread in
    // the get area. After a refill of 6 bytes with 2 consumed, it is 6 - 4 = 2.
    return fPosition - static_cast<int64_t>(egptr() - gptr());
}

// Refills the four putback slots after a read that bypassed the get area, so unget still works.
// The bytes are right-aligned against offset 4: with 3 delivered they occupy offsets 1 to 3, and
// the area is left with nothing unread.
void ZipPkgStreamBuf::keepPutback(const char* delivered, int64_t count)
{
    int64_t keep = std::min<int64_t>(4, count);
    std::memcpy(fGetArea + 4 - keep, delivered + count - keep, static_cast<size_t>(keep));
    setg(fGetArea + 4 - keep, fGetArea + 4, fGetArea + 4);
}

ZipPkgStreamBuf::int_type ZipPkgStreamBuf::underflow()
{
    if (gptr() && gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (!fOpen)
        return traits_type::eof();
    // Up to four consumed bytes move in front of the new data. They pass through a local array
    // because source and target can overlap in fGetArea, which memcpy does not allow.
    int64_t keep = gptr() ? std::min<int64_t>(4, gptr() - eback()) : 0;
    char kept[4];
    if (keep)
        std::memcpy(kept, gptr() - keep, static_cast<size_t>(keep));
    if (keep)
        std::memcpy(fGetArea + 4 - keep, kept, static_cast<size_t>(keep));
    int64_t n = fData.read(fGetArea + 4, 6);
    if (n <= 0) {
        // At the end the putback bytes stay reachable, and the empty area sends the next read back
        // here.
        setg(fGetArea + 4 - keep, fGetArea + 4, fGetArea + 4);
        return traits_type::eof();
    }
    fPosition += n;
    setg(fGetArea + 4 - keep, fGetArea + 4, fGetArea + 4 + n);
    return traits_type::to_int_type(*gptr());
}

std::streamsize ZipPkgStreamBuf::xsgetn(char* buffer, std::streamsize count)
{
    std::streamsize delivered = 0;
    // Buffered bytes go first, as they precede what fData would deliver next. The rest is read
    // straight into the caller's buffer.
    if (gptr() && gptr() < egptr()) {
        delivered = std::min<std::streamsize>(count, egptr() - gptr());
        std::memcpy(buffer, gptr(), static_cast<size_t>(delivered));
        gbump(static_cast<int>(delivered));
    }
    if (!fOpen)
        return delivered;
    bool direct = false;
    // One read may return less than asked, for instance because of the 1 GiB limit, so the loop
    // goes on until the count is met or the content ends.
    while (delivered < count) {
        int64_t n = fData.read(buffer + delivered, count - delivered);
        if (n <= 0)
            break;
        direct = true;
        delivered += n;
        fPosition += n;
    }
    if (direct)
        keepPutback(buffer, delivered);
    return delivered;
}

std::streamsize ZipPkgStreamBuf::xsputn(const char* bytes, std::streamsize count)
{
    return static_cast<std::streamsize>(write(bytes, count));
}

// No put area is ever set, so single characters arrive here one by one. An eof argument carries no
// character, and the 0 returned for it means success.
ZipPkgStreamBuf::int_type ZipPkgStreamBuf::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return 0;
    char byte = traits_type::to_char_type(c);
    return write(&byte, 1) == 1 ? c : traits_type::eof();
}

// Raw deflate data cannot be entered at an arbitrary point, so a seek in a compressed entry moves
// the stream to a decompressed copy. The switch is one-way and happens once. Compressed output
// cannot be rewound and throws instead.
void ZipPkgStreamBuf::maybeSwitchToTemp()
{
    if (fUsesTempCopy || fFile->getCompressionMethod() == kMethodStored)
        return;
    if (isOutput())
        ThrowPackageException(kErrUnsupportedOperation);
    if (!fFile->tempFile().exists())
        fFile->createTempFile();
    std::shared_ptr<IPkgFSFile> copy = fFile->tempFile().getTempFSFilePtr(true);
    if (!copy || !copy->isSeekable())
        ThrowPackageException(kErrUnsupportedOperation);
    int64_t length = FileLength(*copy);
    fSize = length;
    // The new source continues from fPosition, the end of what was already delivered to the get
    // area, so buffered bytes remain valid.
    fData.switchToStored(copy, length, fPosition);
    fUsesTempCopy = true;
}

// Origins are 0 for start, 1 for current position and 2 for end. Asking for the position, or
// seeking to where the stream already is, returns early so that a plain tell does not cost a
// temporary copy.
int64_t ZipPkgStreamBuf::seekoff64(int64_t offset, int origin)
{
    int64_t current = currentPosition();
    int64_t target = 0;
    switch (origin) {
    case 2:
        maybeSwitchToTemp();
        target = fSize + offset;
        break;
    case 1:
        if (offset == 0)
            return current;
        maybeSwitchToTemp();
        target = current + offset;
        break;
    case 0:
        if (offset == current)
            return current;
        maybeSwitchToTemp();
        target = offset;
        break;
    default:
        ThrowPackageException(kErrBadArgument);
    }
    if (target == current)
        return current;
    // A position before the start of the content is refused.
    if (target < 0)
        return -1;
    maybeSwitchToTemp();
    fPosition = target;
    fData.setPosition(fData.start() + target);
    // The get area still holds bytes from the old position. Emptying it, putback included, forces
    // the next read to start at the target.
    setg(fGetArea + 4, fGetArea + 4, fGetArea + 4);
    return target;
}

ZipPkgStreamBuf::pos_type ZipPkgStreamBuf::seekoff(off_type offset, std::ios_base::seekdir dir,
                                                    std::ios_base::openmode)
{
    int origin = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? 1 : 2;
    return pos_type(off_type(seekoff64(offset, origin)));
}

ZipPkgStreamBuf::pos_type ZipPkgStreamBuf::seekpos(pos_type position, std::ios_base::openmode)
{
    return pos_type(off_type(seekoff64(off_type(position), 0)));
}

// ---------------------------------------------------------------------------
// ZipPkgStream

ZipPkgStream::ZipPkgStream(ZipPkgFile* file, openmode mode, bool raw)
    : BasePkgStream(nullptr), fFileRef(file->toFile()), fFile(file), fBuf(file, mode, raw)
{
    // The base was built with a null buffer because fBuf did not exist yet, which leaves badbit
    // set. Installing the buffer clears that state, so it has to precede the exceptions call,
    // which would otherwise throw at once.
    rdbuf(&fBuf);
    // Failures of the buffer reach the caller as the library's exceptions.
    exceptions(std::ios_base::badbit);
}

ZipPkgStream::~ZipPkgStream()
{
    // A destructor must not throw, so errors from finishing the entry are lost here. Callers that
    // need to know about them have to call close themselves.
    try {
        close();
    } catch (...) {
    }
}

// Both steps run even if the first fails, so the file object always learns that its stream has
// gone. The first error is the one reported.
void ZipPkgStream::close()
{
    if (!fBuf.isOpen())
        return;
    std::exception_ptr first;
    try {
        fBuf.close();
    } catch (...) {
        first = std::current_exception();
    }
    try {
        fFile->streamClosed(this);
    } catch (...) {
        if (!first)
            first = std::current_exception();
    }
    // Detaching the buffer sets badbit, which would throw while the exception mask is still on;
    // the mask is therefore cleared first.
    exceptions(std::ios_base::goodbit);
    rdbuf(nullptr);
    if (first)
        std::rethrow_exception(first);
}

SPRefType<IPkgFile> ZipPkgStream::getFile()
{
    return fFileRef;
}

}  // namespace zip
}  // namespace pkg
