/*
 * Keeps the process-wide state of plug-in imports and finds modules by name and version. One
 * shared list owns the version 6.0 descriptors; each ZNXMAC fills its own list with pointers to
 * those same descriptors on its first acquisition. A module object set in a descriptor obtained
 * from ZNXFindDescriptor_v6_0 is therefore seen by lists made earlier, and until it is set the
 * lookup answers kZNXNotFound. Names arriving as UTF-8 pass through ConvertImporterToCString
 * before they are compared.
 */
#include "services/importersdk/context/ImportContext.h"

#include <cstring>

bool g_bImporting = false;

ZNXKestoApplication* ZNXKestoApplication::GetInstance()
{
    static ZNXKestoApplication context;
    return &context;
}

ZNXModuleInfoDescriptor::ZNXModuleInfoDescriptor(const char* name, unsigned long version, const void* module)
    : name(ConvertImporterToCString(name)), version(version), module(module)
{
}

IMPLEMENT_DYNCREATE(ZNXModuleList, CObList)

int ZNXModuleList::GetModuleInstance(void** module, const CString& name, unsigned long version) const
{
    // The upper bits are the major version, the low 16 the minor: 0x60000 is 6 and 0. A request
    // for 0x60001 is not met by a descriptor of 0x60000, as minor 0 is below 1.
    const long long wantedMajor = static_cast<long long>(version) >> 16;
    const unsigned wantedMinor = static_cast<unsigned>(version & 0xFFFF);
    for (POSITION pos = GetHeadPosition(); pos;) {
        const auto* descriptor = static_cast<const ZNXModuleInfoDescriptor*>(GetNext(pos));
        if (!descriptor || !descriptor->module || descriptor->name != name)
            continue;
        const long long major = static_cast<long long>(descriptor->version) >> 16;
        const unsigned minor = static_cast<unsigned>(descriptor->version & 0xFFFF);
        if (major == wantedMajor && minor >= wantedMinor) {
            // A null module pointer is allowed and merely asks whether the module is there.
            if (module)
                *module = const_cast<void*>(descriptor->module);
            return kZNXOk;
        }
    }
    return kZNXNotFound;
}

namespace {

// The descriptors of version 6.0 in the order they are added at the head.
constexpr const char* kModuleNames[] = {
    "ZNXShapeModule", "ZNXFrameModule", "ZNXLayerModule", "ZNXBitmapModule", "ZNXMovieModule",
    "ZNXUtilsModule", "ZNXItemInstanceModule", "ZNXMathModule", "ZNXTextModule", "ZNXLibraryModule",
    "ZNXDialogModule", "ZNXSceneModule", "ZNXGraphicsModule",
};

// Owns the descriptors: the list stores bare pointers, so the destructor deletes each one. AddHead
// reverses the array, which puts ZNXGraphicsModule at the head.
struct ModuleList6 {
    ZNXModuleList list;
    ModuleList6()
    {
        for (const char* name : kModuleNames)
            list.AddHead(new ZNXModuleInfoDescriptor(name, kZNXModuleVersion6, nullptr));
    }
    ~ModuleList6()
    {
        for (POSITION pos = list.GetHeadPosition(); pos;)
            delete list.GetNext(pos);
    }
};

ModuleList6& List6()
{
    static ModuleList6 list;
    return list;
}

} // namespace

ZNXModuleList& ZNXModuleList_v6_0()
{
    return List6().list;
}

ZNXModuleInfoDescriptor* ZNXFindDescriptor_v6_0(const char* name)
{
    const CString wanted = ConvertImporterToCString(name);
    ZNXModuleList& list = ZNXModuleList_v6_0();
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        auto* descriptor = static_cast<ZNXModuleInfoDescriptor*>(list.GetNext(pos));
        if (descriptor->name == wanted)
            return descriptor;
    }
    return nullptr;
}

ZNXMAC::ZNXMAC() : m_moduleList(nullptr) {}

ZNXMAC::~ZNXMAC()
{
    // Deletes the list alone; its descriptors belong to the shared list.
    delete m_moduleList;
    m_moduleList = nullptr;
}

int ZNXMAC::ZNXAcquireModule(const char* name, long version, void** module)
{
    // If creation fails the pointer stays null, so the next call tries again.
    if (!m_moduleList) {
        CObject* made = RUNTIME_CLASS(ZNXModuleList)->m_pfnCreateObject
                            ? RUNTIME_CLASS(ZNXModuleList)->m_pfnCreateObject()
                            : nullptr;
        m_moduleList = static_cast<ZNXModuleList*>(made);
        if (!m_moduleList)
            return kZNXNotFound;
        m_moduleList->AddTail(&ZNXModuleList_v6_0());
    }
    return m_moduleList->GetModuleInstance(module, ConvertImporterToCString(name), static_cast<unsigned long>(version));
}

CObArray& ZNXLibraryIDs()
{
    static CObArray ids;
    return ids;
}

void ZNXCleanupLibraryIDs()
{
    CObArray& ids = ZNXLibraryIDs();
    for (int i = 0; i < ids.GetSize(); ++i)
        delete ids[i];
    // Without this the next cleanup would delete the same records twice.
    ids.RemoveAll();
}

CString ConvertImporterToCString(const char* utf8)
{
    if (!utf8)
        return CString();
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
    const size_t length = std::strlen(utf8);
    std::u16string out;
    out.reserve(length);
    for (size_t i = 0; i < length;) {
        const unsigned char lead = bytes[i];
        char32_t code = 0xFFFD;
        size_t extra = 0;
        // The smallest code point that needs this length. It exposes overlong forms: E0 80 80
        // decodes to 0, below 0x800, and becomes U+FFFD.
        char32_t least = 0;
        if (lead < 0x80) {
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, code = lead & 0x1F, least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, code = lead & 0x0F, least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, code = lead & 0x07, least = 0x10000;
        }
        // A broken sequence consumes only its lead byte, so a valid byte after it survives: E2 41
        // gives U+FFFD and then A. A complete sequence with a forbidden value, such as ED A0 80
        // (0xD800), is consumed whole and gives one U+FFFD.
        size_t taken = 1;
        if (extra) {
            bool whole = i + extra < length;
            for (size_t k = 1; whole && k <= extra; ++k)
                whole = (bytes[i + k] & 0xC0) == 0x80;
            if (whole) {
                for (size_t k = 1; k <= extra; ++k)
                    code = (code << 6) | (bytes[i + k] & 0x3F);
                taken = extra + 1;
                if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                    code = 0xFFFD;
            } else {
                code = 0xFFFD;
            }
        } else if (lead >= 0x80) {
            code = 0xFFFD;
        }
        // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves 0xF600, which gives D83D and
        // DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += taken;
    }
    return CString(out);
}
