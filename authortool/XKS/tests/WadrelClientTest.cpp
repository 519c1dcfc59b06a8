// The client's own rules: DOS dates, refused operations, the save-path and
// mode agreement at close, and failures found before the library is asked.
#include "XKS/MemContainer.h"
#include "XKS/WadrelClient.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace wadr;

namespace {

TEST(ModDateTime, DecodesTheZipLayout)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // The date is the high half: seven bits of years since 1980, four of month, five of day.
    // 0x0021 is therefore year 0, month 1, day 1, and the zero low half is midnight.
    ASSERT_EQ(CXKSFile::DecodeModDateTime(0x00210000u, y, mo, d, h, mi, s), 0);
    EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s}), std::vector<int>({1980, 1, 1, 0, 0, 0}));
    uint32_t stamp = 0;
    ASSERT_EQ(CXKSFile::EncodeModDateTime(stamp, 2026, 12, 17, 9, 41, 59), 0);
    ASSERT_EQ(CXKSFile::DecodeModDateTime(stamp, y, mo, d, h, mi, s), 0);
    // Seconds are stored halved in five bits, so 59 becomes 29 and comes back as 58. Odd seconds
    // never survive the round trip.
    EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s}), std::vector<int>({2026, 12, 17, 9, 41, 58}));
}

TEST(ModDateTime, RefusesValuesOutsideTheLayoutAndLeavesTheOutputAlone)
{
    struct Case {
        int year, month, day, hour, minute, second;
    };
    // Each row breaks one field and keeps the others valid. The years lie just outside what seven
    // bits can hold: 1980 to 1980 + 127 = 2107.
    const Case bad[] = {{1979, 1, 1, 0, 0, 0},  {2108, 1, 1, 0, 0, 0},  {2000, 0, 1, 0, 0, 0},
                        {2000, 13, 1, 0, 0, 0}, {2000, 1, 0, 0, 0, 0},  {2000, 1, 32, 0, 0, 0},
                        {2000, 1, 1, 24, 0, 0}, {2000, 1, 1, 0, 60, 0}, {2000, 1, 1, 0, 0, 60}};
    for (const Case& c : bad) {
        SCOPED_TRACE(::testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":"
                                        << c.minute << ":" << c.second);
        // A recognisable value, so that any store made before the refusal would show.
        uint32_t stamp = 0x12345678;
        EXPECT_EQ(CXKSFile::EncodeModDateTime(stamp, c.year, c.month, c.day, c.hour, c.minute, c.second), -1);
        EXPECT_EQ(stamp, 0x12345678u);
    }
    // The bit fields have room for more than the calendar allows, so decoding must check ranges
    // too. For example 0x0780 >> 5 is minute 60, and 0x1E is 30 pairs of seconds, or 60.
    const uint32_t badStamps[] = {0x00010000u /* month 0 */, 0x01A10000u /* month 13 */, 0x00200000u /* day 0 */,
                                  0x0021C000u /* hour 24 */, 0x00210780u /* minute 60 */,
                                  0x0021001Eu /* 60 seconds */};
    for (uint32_t value : badStamps) {
        SCOPED_TRACE(value);
        // One bad field must leave all six outputs at -7, so decoding has to check everything
        // before it stores anything.
        int y = -7, mo = -7, d = -7, h = -7, mi = -7, s = -7;
        EXPECT_EQ(CXKSFile::DecodeModDateTime(value, y, mo, d, h, mi, s), -1);
        EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s}), std::vector<int>(6, -7));
    }
}

TEST(WadrelClient, ASavePathForANewContainerStillClosesItAndReportsTheDisagreement)
{
    CXKSFile* file = nullptr;
    // The calls that return a QELTError pointer use null for success, hence the comparison with
    // nullptr.
    ASSERT_EQ(CWadrel::OpenXKSCustom("client/new", kContainerNew, file, getMemContainerFactory(), nullptr, nullptr),
              nullptr);
    // The save path disagrees with a container opened as new. The error is a report and not a
    // refusal to close, so file must not be used again until the next open sets it.
    xqelt::QELTError* error = CWadrel::CloseXKS(file, "client/elsewhere", nullptr, nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->m_type, xqelt::kQELTErrorWriter);
    EXPECT_EQ(error->m_number, 9);
    EXPECT_EQ(error->m_severity, 3);
    // Closed: it opens again for reading.
    ASSERT_EQ(CWadrel::OpenXKSCustom("client/new", kContainerRead, file, getMemContainerFactory(), nullptr, nullptr),
              nullptr);
    // Without a save path there is nothing to disagree about, and the close succeeds.
    EXPECT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
}

TEST(WadrelClient, CustomOpenFailuresFoundByTheClient)
{
    CXKSFile* file = nullptr;
    // With no factory there is nothing to make a container from, so the client answers with its
    // own unclassified error.
    xqelt::QELTError* error = CWadrel::OpenXKSCustom("x", kContainerRead, file, nullptr, nullptr, nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->m_type, xqelt::kQELTErrorUnclassified);
    EXPECT_EQ(error->m_number, 4);
    // The factory is present here but the container is not: opening for reading does not create
    // one. The error is of the import type, and file stays null.
    error = CWadrel::OpenXKSCustom("client/never-made", kContainerRead, file, getMemContainerFactory(), nullptr,
                                   nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->m_type, xqelt::kQELTErrorImport);
    EXPECT_EQ(error->m_number, 2);
    EXPECT_EQ(file, nullptr);
}

TEST(WadrelClient, ReadOnlyContainersRefuseEveryChange)
{
    CXKSFile* file = nullptr;
    // Made and closed empty first, because opening for reading needs a container that already
    // exists. Its content outlives the close.
    ASSERT_EQ(CWadrel::OpenXKSCustom("client/ro", kContainerNew, file, getMemContainerFactory(), nullptr, nullptr),
              nullptr);
    ASSERT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
    ASSERT_EQ(CWadrel::OpenXKSCustom("client/ro", kContainerRead, file, getMemContainerFactory(), nullptr, nullptr),
              nullptr);
    IKSItem* item = nullptr;
    xqelt::IQELTOutputStream* out = nullptr;
    // Both overloads of openWriteAsset are covered, as well as the folder calls. Null items and
    // names make no difference to the answer: each call must give the same error number 10.
    const xqelt::QELTError* results[] = {
        file->addFolder("f", item, kRootLibrary),
        file->deleteFolder(nullptr),
        file->moveFolder(nullptr, "g", kRootLibrary),
        file->copyFolder(nullptr, "g", item, false, kRootLibrary),
        file->openWriteAsset("a.xml", out, nullptr, false, kCompressionStored, kRootLibrary, nullptr, false),
        file->openWriteAsset(nullptr, out, kCompressionStored, nullptr, false),
        file->openWriteReserved(kReservedMetadata, out, kCompressionStored, nullptr),
    };
    for (const xqelt::QELTError* error : results) {
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->m_type, xqelt::kQELTErrorUnclassified);
        EXPECT_EQ(error->m_number, 10);
        EXPECT_EQ(error->m_severity, 3);
    }
    // The refused calls share these two output pointers, so one null check each shows that none of
    // them handed anything out.
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
}

}  // namespace

namespace {

TEST(ReservedFileTree, ReadsTagsValuesAndAttributesOfAReservedFile)
{
    CXKSFile* file = nullptr;
    ASSERT_EQ(CWadrel::OpenXKSCustom("client/tree", kContainerNew, file, getMemContainerFactory(), nullptr, nullptr),
              nullptr);
    // The attributes name and name2 share a prefix, and version differs from the tag Version only
    // in case, so lookups must match names exactly.
    const std::string xml =
        "<?xml version=\"1.0\"?><profiles><profile name=\"Default\" name2=\"x\" version=\"1.0\">"
        "<Vector><Version>32</Version><Compress>true</Compress><Quality>0.75</Quality></Vector>"
        "</profile></profiles>";
    xqelt::IQELTOutputStream* out = nullptr;
    ASSERT_EQ(file->openWriteReserved(kReservedPublishSettings, out, kCompressionStored, nullptr), nullptr);
    out->writeBytes(reinterpret_cast<const uint8_t*>(xml.data()), xml.size());
    // The caller owns the stream and deletes it before closing the container it writes into.
    delete out;
    ASSERT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
    ASSERT_EQ(CWadrel::OpenXKSCustom("client/tree", kContainerRead, file, getMemContainerFactory(), nullptr, nullptr),
              nullptr);

    CKSXmlTree* tree = nullptr;
    ASSERT_EQ(file->parseReservedFile(kReservedPublishSettings, tree), nullptr);
    ASSERT_NE(tree, nullptr);
    int count = 0;
    ASSERT_EQ(tree->getTagCount(count), nullptr);
    // Elements only: profiles, profile, Vector, Version, Compress and Quality. Attributes and the
    // XML declaration are not counted.
    EXPECT_EQ(count, 6);
    const char* name = nullptr;
    const char* value = nullptr;
    int attributeCount = 0;
    std::map<std::string, std::string> attributes;
    // Indexes start at 0 with the root and follow document order, so 1 is the profile element.
    ASSERT_EQ(tree->getTagByIndex(1, name, value, attributeCount, attributes), nullptr);
    EXPECT_STREQ(name, "profile");
    EXPECT_EQ(attributeCount, 3);
    // A missing key would make operator[] insert an empty string, so the comparison would fail
    // rather than throw.
    EXPECT_EQ(attributes["name"], "Default");
    int version = 0;
    // Looks up an element by name and converts its text. The result is 32 from the Version
    // element, not the "1.0" of the version attribute.
    ASSERT_EQ(tree->getValueAsInteger("Version", version), nullptr);
    EXPECT_EQ(version, 32);
    bool compress = false;
    ASSERT_EQ(tree->getValueAsBoolean("Compress", compress), nullptr);
    EXPECT_TRUE(compress);
    double quality = 0;
    ASSERT_EQ(tree->getValueAsDouble("Quality", quality), nullptr);
    EXPECT_DOUBLE_EQ(quality, 0.75);
    // An unknown name and an index past the last one, 5, give errors rather than default values.
    EXPECT_NE(tree->getValueAsInteger("Missing", version), nullptr);
    EXPECT_NE(tree->getTagByIndex(99, name, value, attributeCount, attributes), nullptr);
    // The tree belongs to the caller, who deletes it.
    delete tree;

    CKSXmlTree* none = nullptr;
    EXPECT_NE(file->parseReservedFile(kReservedMetadata, none), nullptr);  // not in the document
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
}

TEST(ReservedFileTree, MalformedAndEntityLadenFilesAreRefusedOrLeftUnexpanded)
{
    // In turn: an end tag that does not match, a file with no bytes, and a declared entity that
    // points to an external file.
    const std::string bad[] = {"<a><b></a>", "",
                               "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a><v>&e;</v></a>"};
    for (const std::string& xml : bad) {
        SCOPED_TRACE(xml);
        CXKSFile* file = nullptr;
        // The same id is opened as new on every round, so a container left by the round before
        // does not stop the next one.
        ASSERT_EQ(CWadrel::OpenXKSCustom("client/bad-tree", kContainerNew, file, getMemContainerFactory(), nullptr,
                                         nullptr),
                  nullptr);
        xqelt::IQELTOutputStream* out = nullptr;
        ASSERT_EQ(file->openWriteReserved(kReservedMetadata, out, kCompressionStored, nullptr), nullptr);
        out->writeBytes(reinterpret_cast<const uint8_t*>(xml.data()), xml.size());
        delete out;
        CKSXmlTree* tree = nullptr;
        // The reserved file is parsed while the container is still open as new; the stream only
        // has to be deleted first.
        xqelt::QELTError* error = file->parseReservedFile(kReservedMetadata, tree);
        // Either outcome is accepted. Only a tree that was actually produced has its values
        // inspected.
        if (!error) {
            // Owns the tree from here on, because a failing ASSERT returns from the function at
            // once and would skip a plain delete.
            std::unique_ptr<CKSXmlTree> owned(tree);
            int count = 0;
            ASSERT_EQ(tree->getTagCount(count), nullptr);
            for (int i = 0; i < count; ++i) {
                const char* name = nullptr;
                const char* value = nullptr;
                int n = 0;
                std::map<std::string, std::string> attributes;
                ASSERT_EQ(tree->getTagByIndex(i, name, value, n, attributes), nullptr);
                // If the entity had been expanded, the text of the external file would turn up in
                // the value of v.
                EXPECT_EQ(std::string(value).find("root:"), std::string::npos);
            }
        }
        EXPECT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
    }
}

}  // namespace
