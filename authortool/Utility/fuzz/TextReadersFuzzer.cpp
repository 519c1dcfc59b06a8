// Feeds arbitrary bytes to the small text readers. An even first byte reads
// the rest as a URI (every part, both text forms, the local path); a valid
// URI's text must read back to the same text. An odd first byte reads the
// rest as a folder's "names.xml" of localised names.
#include "Utility/ConfigurationFolders.h"
#include "Utility/URI.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

void ReadURI(const std::string& bytes)
{
    const CString text = CString::FromUtf8(bytes);
    CURI uri(text);
    CString scheme, authority, port, path, query, fragment;
    uri.GetParts(scheme, authority, port, path, query, fragment);
    (void)uri.GetScheme();
    (void)uri.IsOfType(CString(u"file"));
    (void)uri.IsOfFileType(CString(u".ksa"));
    (void)uri.IsDirectory();
    (void)uri.ToString(true);
    (void)uri.ToLocalPath();
    (void)CURI::Unescape(text);
    (void)CURI::Escape(text);
    (void)CURI::EscapeChars(text, CString(u"%#?"));
    CString local;
    (void)SketchUtilities::ConvertURIToFilepath(text, local, false);
    if (uri.IsValidURI()) {
        const CString written = uri.ToString(false);
        if (CURI(written).ToString(false) != written)
            std::abort();
    }
}

const CString& NamesFolder()
{
    static const CString folder = [] {
        char pattern[] = "/tmp/kesto-names-fuzz-XXXXXX";
        static std::string made;
        if (!mkdtemp(pattern))
            std::abort();
        made = pattern;
        std::atexit([] {
            std::remove((made + "/names.xml").c_str());
            std::remove(made.c_str());
        });
        return CString::FromUtf8(made + "/");
    }();
    return folder;
}

void ReadNames(const std::string& bytes)
{
    const std::string file = NamesFolder().ToUtf8() + "names.xml";
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::map<CString, CString> names;
    names[CString(u"kept")] = CString(u"unless the file fails");
    SketchUtilities::ParseLocalizedNameXML(names, NamesFolder(), CString(u"source"), CString(u"target"));
}

}  // namespace

KESTO_FUZZ_TARGET(kesto_Utility_text_readers_fuzzer)(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0)
        ReadURI(rest);
    else
        ReadNames(rest);
    return 0;
}
