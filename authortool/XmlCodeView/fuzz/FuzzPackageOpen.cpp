// Opens arbitrary bytes as a package held in memory and reads every entry:
// records, local headers, inflate, seeking into a temporary copy, properties.
#include "XmlCodeView/UCFPkgFileSystem.h"
#include "XmlCodeView/UCFZipPackage.h"
#include "testing/FuzzTarget.h"

#include <algorithm>
#include <cstring>

namespace {

// Feeds fuzz input to the package reader through an in-memory file, so opening a package needs no
// file on disk. The target wraps the bytes in this class, opens them with the zip factory, asks
// for package properties and then walks the entries, reading each file entry both decoded and raw.
// The first deflated entry that reads through is also reopened and seeked. Package exceptions are
// expected results and are swallowed, so other exceptions, crashes and sanitizer reports are what
// remains to be found.
class MemoryPkgFile : public pkg::IPkgFSFile {
public:
    explicit MemoryPkgFile(std::string bytes) : fBytes(std::move(bytes)) {}
    pkg::openmode getMode() const override { return std::ios_base::in; }
    void close() override {}
    // Returns fewer bytes near the end and 0 at or beyond it: with 10 bytes held and the position
    // at 8, a request for 4 copies 2.
    int32_t read(void* buffer, int32_t length) override
    {
        if (length <= 0 || fPosition >= static_cast<int64_t>(fBytes.size()))
            return 0;
        int64_t n = std::min<int64_t>(length, static_cast<int64_t>(fBytes.size()) - fPosition);
        std::memcpy(buffer, fBytes.data() + fPosition, static_cast<size_t>(n));
        fPosition += n;
        return static_cast<int32_t>(n);
    }
    int32_t write(const void*, int32_t) override { pkg::ThrowPackageIOException(pkg::kErrWritingFile); }
    // Any `whence` other than 0 or 1 counts from the end. A target before the start throws and
    // leaves the position unchanged; one past the end is accepted, and reads there return 0.
    int32_t seek(int64_t offset, int whence) override
    {
        int64_t base = whence == 0 ? 0 : whence == 1 ? fPosition : static_cast<int64_t>(fBytes.size());
        if (base + offset < 0)
            pkg::ThrowPackageSystemError(EINVAL);
        fPosition = base + offset;
        return 0;
    }
    int64_t tell() override { return fPosition; }
    int32_t flush() override { return 0; }
    int32_t truncate(int64_t) override { pkg::ThrowPackageIOException(pkg::kErrUnsupportedOperation); }
    int32_t getCapabilities() const override { return 31; }
    pkg::IPkgFileSystem* getFileSystem() const override { return pkg::BasePkgFileSystem::getInstance(); }
    std::shared_ptr<pkg::IPkgFSFileName> getName() const override
    {
        return pkg::BasePkgFileSystem::getInstance()->getFSFileName("memory.zip");
    }

private:
    std::string fBytes;
    int64_t fPosition = 0;
};

// Stops after 4096 rounds of 4096 bytes, 16 MiB, so a tiny entry that inflates to an enormous size
// cannot stall a run.
void ReadWhole(pkg::IPkgStream& stream)
{
    char buffer[4096];
    for (int i = 0; i < 4096; ++i) {
        stream.read(buffer, sizeof buffer);
        if (stream.gcount() <= 0)
            break;
    }
}

}  // namespace

KESTO_FUZZ_TARGET(kesto_XmlCodeView_fuzz_package)(const uint8_t* data, size_t size)
{
    auto file = std::make_shared<MemoryPkgFile>(std::string(reinterpret_cast<const char*>(data), size));
    try {
        auto package = pkg::zip::ZipPackageFactory::getInstance()->openPackage(file, nullptr, nullptr);
        (void)package->getMIMEType();
        (void)package->getProperty(pkg::kZipPropComment);
        (void)package->checkConformance();
        // Limits the seeking, which works on a temporary copy, to one entry per input.
        bool seeked = false;
        for (pkg::BasePkgEntryIterator it(*package, std::string()); it.isValid(); ++it) {
            pkg::SPRefType<pkg::IPkgEntry> entry = *it;
            // Damage in one entry ends the work on that entry alone; the walk goes on with the
            // next.
            try {
                if (entry->getEntryType() != pkg::kEntryFile)
                    continue;
                pkg::SPRefType<pkg::IPkgFile> f = entry->toFile();
                (void)f->getSize64();
                (void)f->getProperty(pkg::kZipPropTypeCreator);
                auto stream = f->open(std::ios_base::in);
                ReadWhole(*stream);
                stream->close();
                if (!seeked && f->getCompressionMethod() == pkg::kMethodDeflated) {
                    seeked = true;
                    auto again = f->open(std::ios_base::in);
                    again->seekg(0, std::ios_base::end);
                    again->seekg(0, std::ios_base::beg);
                    ReadWhole(*again);
                }
                // Reads the bytes as they are stored, without inflating them.
                auto raw = f->open(std::ios_base::in, true);
                ReadWhole(*raw);
            } catch (const pkg::PackageException&) {
            }
        }
        package->closeWithoutSave();
    } catch (const pkg::PackageException&) {
    }
    return 0;
}
