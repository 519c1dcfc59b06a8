// What the profile XML tests share: documents with the credential store in
// memory, named profiles, the case's scratch folder, files read whole, and
// the reader's entry points with the warnings handled.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ASCompiler/paths/GlobalRSLPathInfo.h"
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "PublishProfiles/PublishProfileXML.h"
#include "credentials/Credentials.h"

namespace profiletests {

namespace fs = std::filesystem;

// The folder named by KESTO_TEST_ROOT, or the temporary folder of gtest when the variable is not
// set. It is only named here, so a test that needs a subfolder has to create it.
inline fs::path Scratch()
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    return fs::path(root ? root : ::testing::TempDir().c_str());
}

inline std::string ReadFile(const fs::path& path)
{
    // Opened as binary so that checks on a byte order mark or on line feeds see the bytes on disk.
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline bool Have(const char* program)
{
    // The shell's exit status is 0 only when it finds the program, so a test can leave out its
    // xmllint checks on a machine without it.
    return std::system((std::string("command -v ") + program + " > /dev/null 2>&1").c_str()) == 0;
}

inline CString Path(const fs::path& path)
{
    return CString::FromUtf8(path.string());
}

class ProfileFixture : public ::testing::Test {
protected:
    // `secrets` is declared before `m_previousSecrets`, so it is already constructed when its
    // address is installed here. The destructor body puts the previous store back before `secrets`
    // is destroyed.
    ProfileFixture() : m_previousSecrets(credentials::InstallCredentialStore(&secrets)) { ObjectStoreClassInit(); }
    ~ProfileFixture() override { credentials::InstallCredentialStore(m_previousSecrets); }

    static void AddNamed(CSketchDoc& doc, const char16_t* name)
    {
        // Renaming works on the current profile, so the new profile has to be current by then.
        // Values a test writes next go into it.
        doc.AddProfile(CString(name));
        doc.SetCurrentProfileName(CString(name));
    }

    // SetLoadedProfiles with the warnings freed.
    static bool SetLoaded(CSketchDoc& doc, const CString& text)
    {
        RSLPathInfoUpgradeWarning* warnings = nullptr;
        const bool loaded = CPublishProfile::SetLoadedProfiles(&doc, text, warnings);
        RSLPathInfoUpgradeWarning::DeleteList(warnings);
        return loaded;
    }

    static std::u16string Stored(const CSketchDoc& doc, const char16_t* section, const char16_t* key)
    {
        // The third argument comes back when the key is not stored, which tells a missing value
        // from an empty one.
        return doc.GetPublishProfileString(section, key, u"(none)").Str();
    }

    static std::vector<std::u16string> Names(const CSketchDoc& doc)
    {
        std::vector<CString> names;
        doc.GetProfileNames(names);
        std::vector<std::u16string> out;
        for (const CString& name : names)
            out.push_back(name.Str());
        return out;
    }

    static std::u16string CurrentName(const CSketchDoc& doc)
    {
        CString name;
        doc.GetCurrentProfileName(name);
        return name.Str();
    }

    credentials::MemoryStore secrets;

private:
    credentials::CredentialStore* m_previousSecrets;
};

}  // namespace profiletests
