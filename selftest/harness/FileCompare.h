// Comparing what the application wrote with what it wrote before: text
// files (with allowed differences), binary files, symbol dependency caches
// by content, and two saved documents, packed or as folders.
#pragma once

#include "selftest/harness/OKStringDiff.h"
#include "selftest/harness/PlayerTargetDiffs.h"

#include "AppFramework/SymDependCache.h"
#include "Library/LibraryFolder.h"

#include <map>
#include <vector>

namespace KestoUnitTests {

using revozodod::filesupport::Dir;
using revozodod::filesupport::File;

// Flags of AssertKSAFileContentsEqual.
constexpr unsigned kSkipDOMDocument = 0x01;
constexpr unsigned kIgnorePublishSettingsFile = 0x02;
constexpr unsigned kIgnoreMobileSettingsFile = 0x04;
constexpr unsigned kIgnorePrinterSettings = 0x08;
constexpr unsigned kIgnorePublishHistory = 0x10;
constexpr unsigned kIgnoreMetadataFile = 0x20;

void AssertTextFileContentsEqual(const File& file1, const File& file2, const UTF8String& msg,
                                 const OKStringDiffVector& okDiffs);
// Compared in blocks of 1024 bytes.
void AssertBinaryFileContentsEqual(const File& file1, const File& file2, const UTF8String& msg);

// Compares two saved documents: the first (orig) is the reference. A file
// names the package, or the document file inside a document folder (then
// ...IsExploded). A package is unpacked into "<title>Contents" beside it,
// which is deleted before and after; an entry that would land outside it
// fails the check.
void AssertKSAFileContentsEqual(const nubraunittesting::TestContext& ctx, const File& origFile, const File& copyFile,
                                unsigned int flags,
                                const ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage& message,
                                bool origIsExploded, bool copyIsExploded, const OKStringDiffVector& okDiffs);

// The position of the element "<name" (followed by a blank, "/" or ">")
// at or after `from`, or npos; removing it takes its indentation and line
// end along and answers where it stood.
std::size_t _FindTag(const UTF8String& text, const char* name, std::size_t from);
std::size_t _RemoveTag(UTF8String& text, const char* name, std::size_t from);

// The two caches read by the application's reader, from their documents
// opened read-only, into items known only by name, and compared by name.
// The document folder of each is the parent of the cache file's folder.
void AssertSymDependCacheFileContentsEqual(const File& origFile, const File& copyFile);

class CSymDependCacheTester : public CSymDependCache {
public:
    class CLibraryTestItem : public CLibraryFolder {
    public:
        explicit CLibraryTestItem(const CString& name) : CLibraryFolder(name), m_testName(name.Str()) {}
        const UTF16String& GetNameForTest() const { return m_testName; }

    private:
        UTF16String m_testName;
    };

    CSymDependCacheTester() = default;
    ~CSymDependCacheTester() override;
    // Every cache is read whole.
    bool CheckCacheOutOfDate(int64_t stampSeconds, const CString& documentPath, bool folder) override;
    void PreprocessEntries(std::vector<CString>& names) override;
    void DoUnitTestCompare(const CSymDependCacheTester& other, const UTF8String& msg) const;
    static bool SortByName(const CLibraryItem* a, const CLibraryItem* b);

    std::map<CString, CLibraryItem*> m_libItemMap; // owned
};

} // namespace KestoUnitTests
