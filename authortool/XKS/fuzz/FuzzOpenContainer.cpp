// Opens a document held in a custom container: the first byte chooses a
// folder on disk (even) or a memory container (odd); the rest lists the
// container's files, each as a name length (one byte), the name, a content
// length (two bytes, little-endian) and the content. The document is opened
// for reading and everything in it is read: the folders and assets, the
// reserved files as streams and as trees of tags, the version pre-parse, the
// main XML file and every XML asset of the library through the reader table.
#include "XKS/ExplodedXKSContainer.h"
#include "XKS/MemContainer.h"
#include "XKS/WadrelClient.h"
#include "XKS/XKCoreDocAttributes.h"
#include "XKS/tests/events/XKSHandlerLog.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace wadr;

struct Entry {
    std::string name;
    std::string bytes;
};

std::vector<Entry> Entries(const uint8_t* data, size_t size)
{
    std::vector<Entry> entries;
    size_t at = 0;
    while (at < size && entries.size() < 64) {
        const size_t nameLength = data[at++];
        if (at + nameLength + 2 > size)
            break;
        Entry e;
        e.name.assign(reinterpret_cast<const char*>(data + at), nameLength);
        at += nameLength;
        const size_t length = std::min<size_t>(data[at] | (size_t(data[at + 1]) << 8), size - at - 2);
        at += 2;
        e.bytes.assign(reinterpret_cast<const char*>(data + at), length);
        at += length;
        entries.push_back(std::move(e));
    }
    return entries;
}

const fs::path& Root()
{
    // Never destroyed: the clean-up at exit still reads it.
    static const fs::path& root = *[] {
        // A folder in memory where there is one: every run writes a folder.
        std::error_code ec;
        const bool shm = fs::is_directory("/dev/shm", ec);
        char pattern[] = "/dev/shm/kesto-container-fuzz-XXXXXX";
        char fallback[] = "/tmp/kesto-container-fuzz-XXXXXX";
        char* chosen = pattern;
        if (!shm || !mkdtemp(pattern)) {
            chosen = fallback;
            if (!mkdtemp(fallback))
                std::abort();
        }
        auto* made = new fs::path(chosen);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Root(), ec);
        });
        return made;
    }();
    return root;
}

// A folder on disk can only hold names that stay inside it.
bool DiskName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos)
        return false;
    for (const auto& part : fs::path(name))
        if (part == ".." || part == ".")
            return false;
    return true;
}

std::string MakeFolder(const std::vector<Entry>& entries)
{
    const fs::path folder = Root() / "doc";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    for (const Entry& e : entries) {
        if (!DiskName(e.name))
            continue;
        const fs::path file = folder / e.name;
        fs::create_directories(file.parent_path(), ec);
        if (e.name.back() == '/') {
            fs::create_directories(file, ec);
            continue;
        }
        if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
            std::fwrite(e.bytes.data(), 1, e.bytes.size(), f);
            std::fclose(f);
        }
    }
    return folder.string();
}

// A memory container is filled through its own interface, names as given.
std::string MakeMemory(const std::vector<Entry>& entries)
{
    static int serial = 0;
    const std::string id = "fuzz/" + std::to_string(++serial);
    ICustomContainer* container = nullptr;
    if (getMemContainerFactory()->openCustomContainer(id.c_str(), kContainerNew, container, nullptr) != kCCOK ||
        !container)
        return id;
    for (const Entry& e : entries) {
        ICustomContainerEntry* entry = nullptr;
        const bool folder = !e.name.empty() && e.name.back() == '/';
        const int32_t got = folder ? container->getDirectory(e.name.c_str(), entry, false)
                                   : container->getFile(e.name.c_str(), entry, false);
        if (got != kCCOK || !entry)
            continue;
        std::unique_ptr<ICustomContainerEntry> owned(entry);
        if (folder) {
            entry->create();
            continue;
        }
        xqelt::IQELTOutputStream* out = nullptr;
        if (entry->openOutputStream(out, nullptr, false) == kCCOK && out) {
            out->writeBytes(reinterpret_cast<const uint8_t*>(e.bytes.data()), e.bytes.size());
            delete out;
        }
    }
    container->close();
    delete container;
    return id;
}

void Drain(xqelt::IQELTInputStream* stream)
{
    std::unique_ptr<xqelt::IQELTInputStream> owned(stream);
    if (!stream)
        return;
    uint8_t buffer[4096];
    while (stream->readBytes(buffer, sizeof buffer) != 0) {
    }
}

void ReadEverything(CXKSFile& file)
{
    std::vector<std::string> xml;
    for (CXKS_FolderPathRoot root : {kRootLibrary, kRootBin}) {
        IKSItem* item = nullptr;
        for (int steps = 0; steps < 200; ++steps) {
            IKSItem* next = nullptr;
            if (file.nextFolderItem(item, next, root) || !next)
                break;
            next->getSize();
            uint32_t crc = 0;
            next->getCRC32(crc);
            const std::string path = next->getPath();
            if (!next->isFolder()) {
                xqelt::IQELTInputStream* stream = nullptr;
                if (!file.openReadAsset(next, stream))
                    Drain(stream);
                if (root == kRootLibrary && path.size() > 4 && path.compare(path.size() - 4, 4, ".xml") == 0)
                    xml.push_back("LIBRARY/" + path);
            }
            IKSItem* found = nullptr;
            file.findFolderItem(path.c_str(), found, root);
            item = next;
        }
    }
    for (CXKS_Reserved_Files kind : {kReservedMetadata, kReservedMobileSettings, kReservedPublishSettings}) {
        xqelt::IQELTInputStream* stream = nullptr;
        if (!file.openReadReserved(kind, stream))
            Drain(stream);
        CKSXmlTree* tree = nullptr;
        if (file.parseReservedFile(kind, tree) || !tree)
            continue;
        std::unique_ptr<CKSXmlTree> owned(tree);
        int count = 0;
        tree->getTagCount(count);
        for (int i = 0; i < count && i < 1000; ++i) {
            const char* name = nullptr;
            const char* value = nullptr;
            int attributes = 0;
            std::map<std::string, std::string> map;
            if (tree->getTagByIndex(i, name, value, attributes, map))
                continue;
            bool b = false;
            int n = 0;
            double d = 0;
            tree->getValueAsBoolean(name, b);
            tree->getValueAsInteger(name, n);
            tree->getValueAsDouble(name, d);
        }
    }
    CXKCoreDocAttributes attributes;
    file.preParseXKSFileVersion(attributes, nullptr);
    xml.insert(xml.begin(), "DOMDocument.xml");
    for (const std::string& path : xml) {
        testing::LogHandler handler;
        file.parseXMLFile(&handler, path.c_str());
    }
}

}  // namespace

KESTO_FUZZ_TARGET(kesto_XKS_container_fuzzer)(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool memory = (data[0] & 1) != 0;
    const std::vector<Entry> entries = Entries(data + 1, size - 1);
    const std::string id = memory ? MakeMemory(entries) : MakeFolder(entries);
    ICustomContainerFactory* factory = memory ? getMemContainerFactory() : getExplodedXKSContainerFactory();
    CXKSFile* file = nullptr;
    if (!CWadrel::OpenXKSCustom(id.c_str(), kContainerRead, file, factory, nullptr, nullptr) && file) {
        ReadEverything(*file);
        CWadrel::CloseXKS(file, nullptr, nullptr, nullptr);
    }
    // Memory containers stay listed until they are forgotten.
    if (memory)
        static_cast<MemContainerFactory*>(factory)->deleteContainer(id.c_str());
    return 0;
}
