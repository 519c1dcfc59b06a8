// Reads arbitrary bytes as a preferences file. The first byte chooses the
// section (bit 0: "Application", else "Settings") and where its file lies
// (bit 1: the shipped defaults, else the user's folder). Every key read is
// asked for as every kind of value; the "Application" section then writes
// and reads back to the same list.
#include "Preferences/KSPreferences.h"

#include "revozodod/FileSupport.h"
#include "revozodod/PropList.h"
#include "revozodod/UTF.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using kestoprocore::KSPreferences;

// The preference folders of the run, in a temporary folder of its own.
const std::string& PreferencesFuzzRoot()
{
    // Never destroyed: the clean-up at exit still reads it.
    static const std::string& root = *[] {
        // A folder in memory where there is one: every run writes files.
        char pattern[] = "/dev/shm/kesto-prefs-fuzz-XXXXXX";
        char fallback[] = "/tmp/kesto-prefs-fuzz-XXXXXX";
        char* chosen = pattern;
        if (!mkdtemp(pattern)) {
            chosen = fallback;
            if (!mkdtemp(fallback))
                std::abort();
        }
        auto* made = new std::string(chosen);
        setenv("KESTO_HOME_ROOT", made->c_str(), 1);
        setenv("KESTO_APP_DIR", (*made + "/app").c_str(), 1);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(PreferencesFuzzRoot(), ec);
        });
        return made;
    }();
    return root;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

void ReadEveryKind(const char16_t* section, const std::u16string& key)
{
    const char16_t* k = key.c_str();
    (void)KSPreferences::GetProfileBool(section, k, true);
    (void)KSPreferences::GetProfileInt(section, k, -1);
    (void)KSPreferences::GetProfileFloat(section, k, 0.5f);
    (void)KSPreferences::GetProfileDouble(section, k, 0.25);
    (void)KSPreferences::GetProfileString(section, k, u"default");
    (void)KSPreferences::GetProfileRect(section, k, revozodod::geom::RectT<int>{1, 2, 3, 4});
}

}  // namespace

KESTO_FUZZ_TARGET(kesto_Preferences_file_fuzzer)(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    namespace fs = std::filesystem;
    const std::string& root = PreferencesFuzzRoot();
    std::error_code ec;
    fs::remove_all(root + "/.config", ec);
    fs::remove_all(root + "/app", ec);
    const char16_t* section = (data[0] & 1) ? u"Application" : u"Settings";
    const std::string folder = (data[0] & 2) ? root + "/app/preferences"
                                             : revozodod::utility::UTF16to8(
                                                   revozodod::filesupport::Dir::PrefDir().FullPath());
    fs::create_directories(folder, ec);
    WriteFile(folder + "/" + revozodod::utility::UTF16to8(section) + ".xml", data + 1, size - 1);

    kestoprocore::PrefsSection* read = KSPreferences::GetInstanceBySection(section);
    for (const std::string& key : read->m_propList.Keys())
        ReadEveryKind(section, revozodod::utility::UTF8to16(key));
    ReadEveryKind(section, u"absent");
    const revozodod::proplist::PropList before = read->m_propList;
    const bool application = (data[0] & 1) != 0;
    if (!KSPreferences::WritePreferences())
        std::abort();
    if (application) {
        const kestoprocore::PrefsSection* again = KSPreferences::GetInstanceBySection(section);
        if (revozodod::proplist::WritePropList(again->m_propList) != revozodod::proplist::WritePropList(before))
            std::abort();
        KSPreferences::WritePreferences();
    }
    return 0;
}
