// Reads a pixel record from untrusted bytes through a binary archive (the
// class library's exceptions are the only way out) and through a plain byte
// stream (the carrier of folder documents, which answers instead of
// raising), then writes what was read back in both forms.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "playerengine/Bitmap.h"
#include "testing/FuzzTarget.h"

namespace {

class FuzzBytesIO : public SBitmapRecordIO
{
public:
    FuzzBytesIO(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Read(void* buffer, size_t count) override
    {
        if (m_size - m_pos < count)
            return false;
        std::memcpy(buffer, m_data + m_pos, count);
        m_pos += count;
        return true;
    }
    bool Write(const void*, size_t count) override
    {
        m_written += count;
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    size_t m_written = 0;
};

// Pixels beyond this many bytes are read but not written back nor guessed
// at: a record of a few bytes may declare a bitmap of a hundred megabytes,
// and going over it again tells the fuzzer nothing new.
constexpr int64_t kMostPixelBytesWorked = int64_t{1} << 22;

void WriteBack(SBitmap& bm)
{
    if (!bm.bits || bm.PixelBytes() > kMostPixelBytesWorked)
        return;
    FuzzBytesIO sink(nullptr, 0);
    bm.WriteRecord(sink, true);
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    bm.Serialize(ar, false);
    ar.Close();
}

} // namespace

KESTO_FUZZ_TARGET(playerengine_bitmap_record_fuzzer)(const uint8_t* data, size_t size)
{
    {
        std::vector<uint8_t> bytes(data, data + size);
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        SBitmap bm;
        try {
            bm.Serialize(ar, false);
            WriteBack(bm);
        } catch (CArchiveException&) {
        } catch (CMemoryException&) {
        }
    }
    {
        FuzzBytesIO io(data, size);
        SBitmap bm;
        if (bm.ReadRecord(io) == SBitmap::RecordResult::ok && bm.PixelBytes() <= kMostPixelBytesWorked) {
            int mode = 0;
            SRGB background;
            bm.GuessAlpha(mode, background, true);
            bm.AdjustAlpha(mode, background, 0);
            try {
                WriteBack(bm);
            } catch (CMemoryException&) {
            }
        }
    }
    return 0;
}
