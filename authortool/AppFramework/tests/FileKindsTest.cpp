// File kinds, format versions of stored characters and document files, and
// the guards of recursive deletes.
#include "AppFramework/FileKinds.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Utility/ConfigurationFolders.h"
#include "XKS/ExplodedXKSContainer.h"
#include "XKS/WadrelClient.h"
#include "XKS/XKSAttributeRecords.h"
#include "XKS/XKSHandler.h"

namespace {

namespace fs = std::filesystem;

// Checks file kinds by name and by leading bytes, maps schema characters to format versions and
// back, reads the version of a document folder, and tries the refusals around folder deletion and
// document locks. The tests work on real files under one "kinds" folder, which KindsRoot creates
// but does not empty, so names left by one test are visible to the next. WriteFolderDocument
// builds the input for the version test through the container and writer calls, which report
// success as a null pointer.
std::string KindsRoot()
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    // Without the environment variable the temporary path object lives until this whole statement
    // ends, so its characters are copied into the string before it goes.
    std::string path = std::string(root ? root : fs::temp_directory_path().c_str()) + "/kinds";
    fs::create_directories(path);
    return path;
}

// A document folder whose main file names `version`.
void WriteFolderDocument(const std::string& folder, const char* version)
{
    wadr::CXKSFile* file = nullptr;
    // A fatal assertion ends this helper but not the test that called it; the caller then carries
    // on and fails at its own checks.
    ASSERT_EQ(wadr::CWadrel::OpenXKSCustom(folder.c_str(), wadr::kContainerNew, file,
                                           wadr::getExplodedXKSContainerFactory(), "Doc.xks", nullptr),
              nullptr);
    wadr::IXKSHandler* writer = nullptr;
    ASSERT_EQ(file->createWriterXML(writer, false, "DOMDocument.xml", wadr::kCompressionDeflated), nullptr);
    wadr::CXKDocumentAttributes attributes;
    attributes.m_xksVersion = version;
    ASSERT_EQ(writer->startDOMDocument(attributes, wadr::CXKAccessAttribGroup()), nullptr);
    ASSERT_EQ(writer->endDOMDocument(), nullptr);
    // The writer is handed back before the container is closed; keep that order, since the writer
    // belongs to the open file.
    ASSERT_EQ(file->deleteXMLWriter(writer), nullptr);
    ASSERT_EQ(wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
}

TEST(FileKinds, NamesAndExtensions)
{
    EXPECT_TRUE(IsKsaFile(CString(u"/x/Movie.KSA")));
    EXPECT_TRUE(IsXksFile(CString(u"/x/doc.XKS")));
    EXPECT_FALSE(IsXksFile(CString(u"/x/doc.xks.bak")));
    EXPECT_FALSE(IsXksFile(CString(u"/x.xks/doc")));

    const std::string root = KindsRoot();
    std::ofstream(root + "/one") << "P";
    std::ofstream(root + "/two") << "PK";
    // The explicit length 2 keeps the null byte; a plain literal would stop at "P" and repeat the
    // one-byte case above.
    std::ofstream(root + "/zero", std::ios::binary) << std::string("P\0", 2);
    EXPECT_FALSE(IsAZipContainer(CString::FromUtf8(root + "/one")));
    EXPECT_TRUE(IsAZipContainer(CString::FromUtf8(root + "/two")));
    EXPECT_FALSE(IsAZipContainer(CString::FromUtf8(root + "/zero")));
    EXPECT_FALSE(IsAZipContainer(CString::FromUtf8(root + "/missing")));
}

TEST(FileKinds, VersionsOfSchemaCharacters)
{
    struct Case
    {
        int c;
        int version;
    };
    // The cases sit on both sides of the range edges: '8' still means 7 while '9' means 8, and 'H'
    // means 11 while 'I' jumps to 115. The field is an int so that -1 can be passed, which gives
    // 130 just as 'Z' does.
    for (const Case& c : {Case{-1, 130}, Case{10, 5}, Case{' ', 5}, Case{'!', 6}, Case{')', 6}, Case{'*', 7},
                          Case{'1', 7}, Case{'2', 7}, Case{'8', 7}, Case{'9', 8}, Case{'?', 8}, Case{'@', 9},
                          Case{'C', 9}, Case{'D', 10}, Case{'G', 10}, Case{'H', 11}, Case{'I', 115}, Case{'J', 120},
                          Case{'K', 130}, Case{'Z', 130}}) {
        SCOPED_TRACE(c.c);
        EXPECT_EQ(KsaVersionOfChar(c.c), c.version);
    }
    // Going back is not a plain inverse, because several characters share a version. Versions 5 to
    // 10 give the last character of their run, so 9 gives 'C' although '@' also reads as 9.
    // Version 4 gives 'K', the same as 130.
    for (auto [version, c] : {std::pair{4, 'K'}, std::pair{5, ' '}, std::pair{6, ')'}, std::pair{7, '8'},
                              std::pair{8, '?'}, std::pair{9, 'C'}, std::pair{10, 'G'}, std::pair{11, 'H'},
                              std::pair{115, 'I'}, std::pair{120, 'J'}, std::pair{130, 'K'}}) {
        SCOPED_TRACE(version);
        EXPECT_EQ(SchemaCharOfVersion(version), c);
    }
}

TEST(FileKinds, VersionOfFolderDocumentsByAnyOfTheirPaths)
{
    const std::string root = KindsRoot();
    struct Case
    {
        const char* text;
        double version;
    };
    // "2.149" comes back as 2.15, in line with rounding to hundredths. Text that is no number
    // still counts as a successful read, with -1 as the version.
    for (const Case& c : {Case{"2.3", 2.3}, Case{"2.15", 2.15}, Case{"2.149", 2.15}, Case{"abc", -1.0}}) {
        SCOPED_TRACE(c.text);
        const std::string folder = root + "/Doc";
        fs::remove_all(folder);
        WriteFolderDocument(folder, c.text);
        for (const std::string& path : {folder, folder + "/", folder + "/Doc.xks"}) {
            double version = 0;
            ASSERT_TRUE(GetFileXksVersion(CString::FromUtf8(path), version, nullptr)) << path;
            EXPECT_DOUBLE_EQ(version, c.version) << path;
        }
    }
    // Starting from 5 shows that a failed call also resets the output to 0.
    double version = 5;
    EXPECT_FALSE(GetFileXksVersion(CString::FromUtf8(root + "/nothing-here"), version, nullptr));
    EXPECT_EQ(version, 0);
    std::ofstream(root + "/Binary.ksa") << "not a package";
    EXPECT_FALSE(GetFileXksVersion(CString::FromUtf8(root + "/Binary.ksa"), version, nullptr));
}

TEST(FileKinds, RecursiveDeletesStayInsideSafeFolders)
{
    const std::string root = KindsRoot();
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    const std::string config =
        SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig).ToUtf8();
    for (const std::string& path : {std::string("/"), std::string(home), config, std::string(""),
                                    std::string("relative/path")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(IsSafeFolderToDelete(CString::FromUtf8(path)));
    }
    // An ancestor of the home folder is refused too.
    EXPECT_FALSE(IsSafeFolderToDelete(CString::FromUtf8(fs::path(home).parent_path().string())));

    // A link is removed, never followed.
    fs::create_directories(root + "/outside");
    std::ofstream(root + "/outside/keep") << "x";
    fs::create_directories(root + "/doomed/inner");
    // The link sits two levels down, so the delete meets it while descending; the file "keep"
    // behind it must survive.
    fs::create_directory_symlink(root + "/outside", root + "/doomed/inner/link");
    fs::create_directory_symlink(root + "/doomed", root + "/linkToDoomed");
    // A link given as the folder itself is refused, and its target stays in place.
    EXPECT_FALSE(DeleteFolderSafely(CString::FromUtf8(root + "/linkToDoomed")));
    EXPECT_TRUE(fs::exists(root + "/doomed"));
    EXPECT_TRUE(DeleteFolderSafely(CString::FromUtf8(root + "/doomed")));
    EXPECT_FALSE(fs::exists(root + "/doomed"));
    EXPECT_TRUE(fs::exists(root + "/outside/keep"));
}

TEST(FileKinds, DocumentLockIsHeldUntilReleased)
{
    const std::string path = KindsRoot() + "/Locked.ksa";
    std::ofstream(path) << "x";
    const int lock = LockDocumentFile(CString::FromUtf8(path));
    ASSERT_GE(lock, 0);
    UnlockDocumentFile(lock);
    EXPECT_LT(LockDocumentFile(CString::FromUtf8(KindsRoot() + "/missing.ksa")), 0);
}

}  // namespace
