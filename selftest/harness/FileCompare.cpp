#include "selftest/harness/FileCompare.h"

#include "selftest/harness/TestMedia.h"

#include "minizip/ZipArchive.h"
#include "XKS/ExplodedXKSContainer.h"
#include "XKS/WadrelClient.h"

#include "selftest/harness/HarnessText_p.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace KestoUnitTests {

using detail::U8;
using detail::U16;

namespace {

} // namespace

// ---------------------------------------------------------------------------
// Text and binary files

void AssertTextFileContentsEqual(const File& file1, const File& file2, const UTF8String& msg,
                                 const OKStringDiffVector& okDiffs)
{
    const UTF8String message = msg + "Comparing files " + U8(file1.FullPath()) + " and " + U8(file2.FullPath());
    KS_UNITTEST_ASSERT_MSG(file1.Exists(), message);
    KS_UNITTEST_ASSERT_MSG(file2.Exists(), message);
    UTF8String text1, text2;
    ReadTextFileContents(file1, text1);
    ReadTextFileContents(file2, text2);
    AssertStringContentsEqual(text1, text2, message, okDiffs);
}

void AssertBinaryFileContentsEqual(const File& file1, const File& file2, const UTF8String& msg)
{
    const UTF8String message = msg + "Comparing files " + U8(file1.FullPath()) + " and " + U8(file2.FullPath());
    KS_UNITTEST_ASSERT_MSG(file1.Exists(), message);
    KS_UNITTEST_ASSERT_MSG(file2.Exists(), message);
    std::ifstream file1Stream(U8(file1.FullPath()), std::ios::binary);
    std::ifstream file2Stream(U8(file2.FullPath()), std::ios::binary);
    KS_UNITTEST_ASSERT_MSG(file1.Size() == file2.Size(), message);
    constexpr std::size_t bufferSize = 1024;
    char data1[bufferSize], data2[bufferSize];
    std::uint64_t left = file1.Size();
    while (left >= bufferSize) {
        file1Stream.read(data1, bufferSize);
        file2Stream.read(data2, bufferSize);
        KS_UNITTEST_ASSERT_MSG(file1Stream && file2Stream, message);
        KS_UNITTEST_ASSERT_MSG(memcmp(data1, data2, bufferSize) == 0, message);
        left -= bufferSize;
    }
    const std::size_t lastBitLeft = static_cast<std::size_t>(left);
    file1Stream.read(data1, static_cast<std::streamsize>(lastBitLeft));
    file2Stream.read(data2, static_cast<std::streamsize>(lastBitLeft));
    KS_UNITTEST_ASSERT_MSG(file1Stream && file2Stream, message);
    KS_UNITTEST_ASSERT_MSG(memcmp(data1, data2, lastBitLeft) == 0, message);
}

// ---------------------------------------------------------------------------
// Elements of XML texts

std::size_t _FindTag(const UTF8String& text, const char* name, std::size_t from)
{
    const UTF8String open = UTF8String("<") + name;
    for (std::size_t at = text.find(open, from); at != UTF8String::npos; at = text.find(open, at + 1)) {
        const std::size_t after = at + open.size();
        if (after >= text.size())
            return UTF8String::npos;
        const char c = text[after];
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '/' || c == '>')
            return at;
    }
    return UTF8String::npos;
}

std::size_t _RemoveTag(UTF8String& text, const char* name, std::size_t from)
{
    std::size_t start = _FindTag(text, name, from);
    if (start == UTF8String::npos)
        return UTF8String::npos;
    const std::size_t close = text.find('>', start + 1 + std::strlen(name));
    if (close == UTF8String::npos)
        return UTF8String::npos;
    std::size_t end;
    if (text[close - 1] == '/') {
        end = close + 1;
    } else {
        const UTF8String closing = UTF8String("</") + name + ">";
        const std::size_t at = text.find(closing, close);
        if (at == UTF8String::npos)
            return UTF8String::npos;
        end = at + closing.size();
    }
    while (start > 0 && (text[start - 1] == ' ' || text[start - 1] == '\t'))
        --start;
    while (end < text.size() && (text[end] == ' ' || text[end] == '\t'))
        ++end;
    if (end < text.size() && text[end] == '\r')
        end += end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
    else if (end < text.size() && text[end] == '\n')
        ++end;
    text.erase(start, end - start);
    return start;
}

// ---------------------------------------------------------------------------
// Symbol dependency caches

CSymDependCacheTester::~CSymDependCacheTester()
{
    for (auto& entry : m_libItemMap)
        delete entry.second;
}

bool CSymDependCacheTester::CheckCacheOutOfDate(int64_t, const CString&, bool)
{
    return false;
}

void CSymDependCacheTester::PreprocessEntries(std::vector<CString>& names)
{
    for (auto& entry : m_libItemMap)
        delete entry.second;
    m_libItemMap.clear();
    for (const CString& name : names)
        if (!m_libItemMap.count(name))
            m_libItemMap[name] = new CLibraryTestItem(name);
}

bool CSymDependCacheTester::SortByName(const CLibraryItem* a, const CLibraryItem* b)
{
    return static_cast<const CLibraryTestItem*>(a)->GetNameForTest() <
           static_cast<const CLibraryTestItem*>(b)->GetNameForTest();
}

void CSymDependCacheTester::DoUnitTestCompare(const CSymDependCacheTester& other, const UTF8String& msg) const
{
    KS_UNITTEST_ASSERT_MSG(m_libItemMap.size() == other.m_libItemMap.size(), msg);
    KS_UNITTEST_ASSERT_MSG(m_map.size() == other.m_map.size(), msg);
    std::size_t numCheckedInSymDependMap = 0;
    auto myIter = m_libItemMap.begin();
    auto otherIter = other.m_libItemMap.begin();
    for (; myIter != m_libItemMap.end() && otherIter != other.m_libItemMap.end(); ++myIter, ++otherIter) {
        ++numCheckedInSymDependMap;
        KS_UNITTEST_ASSERT_MSG(myIter->first == otherIter->first, msg);
        const auto* myItem = static_cast<const CLibraryTestItem*>(myIter->second);
        const auto* otherItem = static_cast<const CLibraryTestItem*>(otherIter->second);
        KS_UNITTEST_ASSERT_MSG(myItem && otherItem, msg);
        KS_UNITTEST_ASSERT_MSG(myItem->GetNameForTest() == otherItem->GetNameForTest(), msg);
        const auto myIter2 = m_map.find(myIter->second);
        KS_UNITTEST_ASSERT_MSG(myIter2 != m_map.end(), msg);
        const auto otherIter2 = other.m_map.find(otherIter->second);
        KS_UNITTEST_ASSERT_MSG(otherIter2 != other.m_map.end(), msg);
        const std::vector<CLibraryItem*>* myList = &myIter2->second;
        const std::vector<CLibraryItem*>* otherList = &otherIter2->second;
        KS_UNITTEST_ASSERT_MSG(myList && otherList, msg);
        KS_UNITTEST_ASSERT_MSG(myList->size() == otherList->size(), msg);
        std::vector<CLibraryItem*> mine = *myList, others = *otherList;
        std::sort(mine.begin(), mine.end(), SortByName);
        std::sort(others.begin(), others.end(), SortByName);
        for (auto myListIter = mine.begin(), otherListIter = others.begin(); myListIter != mine.end();
             ++myListIter, ++otherListIter)
            KS_UNITTEST_ASSERT_MSG(static_cast<const CLibraryTestItem*>(*myListIter)->GetNameForTest() ==
                                       static_cast<const CLibraryTestItem*>(*otherListIter)->GetNameForTest(),
                                   msg);
    }
    KS_UNITTEST_ASSERT_MSG(m_map.size() == numCheckedInSymDependMap, msg);
}

namespace {

constexpr wadr::CWadrel_Container_OpenMode wadrel_open_read_only = wadr::kContainerRead;

// The documents opened so far are closed, without writing, whatever ends
// the reading.
struct OpenDocuments {
    wadr::CXKSFile* orig = nullptr;
    wadr::CXKSFile* copy = nullptr;
    ~OpenDocuments()
    {
        for (wadr::CXKSFile* file : {orig, copy})
            if (file)
                wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr);
    }
};

} // namespace

void AssertSymDependCacheFileContentsEqual(const File& origFile, const File& copyFile)
{
    using revozodod::utility::UTF16to8;
    using wadr::CWadrel;
    const UTF8String msg = "Diffing " + U8(origFile.FullPath()) + " and " + U8(copyFile.FullPath());
    CSymDependCacheTester orig, copy;
    wadr::ICustomContainerFactory* pXKSFactory = wadr::getExplodedXKSContainerFactory();
    bool origRead = false, copyRead = false;
    {
        OpenDocuments open;
        wadr::CXKSFile*& origXKSHandle = open.orig;
        wadr::CXKSFile*& copyXKSHandle = open.copy;
        // The condition reads as one line: breaks only where it has blanks.
        KS_UNITTEST_ASSERT_MSG(
            !CWadrel::OpenXKSCustom(reinterpret_cast<const char*>(UTF16to8(origFile.Parent().Parent().FullPath()).c_str()),
                                    wadrel_open_read_only, origXKSHandle, pXKSFactory),
            msg);
        KS_UNITTEST_ASSERT_MSG(
            !CWadrel::OpenXKSCustom(reinterpret_cast<const char*>(UTF16to8(copyFile.Parent().Parent().FullPath()).c_str()),
                                    wadrel_open_read_only, copyXKSHandle, pXKSFactory),
            msg);
        origRead = orig.ReadXKS(CString(), true, origXKSHandle, orig.m_libItemMap);
        copyRead = copy.ReadXKS(CString(), true, copyXKSHandle, copy.m_libItemMap);
    }
    orig.DoUnitTestCompare(copy, msg);
    // Two caches that equally fail to read are no match.
    KS_UNITTEST_ASSERT_MSG(origRead && copyRead, msg);
}

// ---------------------------------------------------------------------------
// Documents

namespace {

bool IsIgnored(const File& file, bool ownIsExploded, bool otherIsExploded, unsigned flags)
{
    const UTF16String extension = file.GetExtension(true);
    const UTF16String name = file.GetName();
    if (extension == u".xks" || extension == u".swf" || extension == u".swc" || extension == u".dat")
        return true;
    if (name == u"mimetype" && !ownIsExploded && otherIsExploded)
        return true;
    if (name == u".DS_Store")
        return true;
    return (name == u"PublishSettings.xml" && (flags & kIgnorePublishSettingsFile)) ||
           (name == u"MobileSettings.xml" && (flags & kIgnoreMobileSettingsFile)) ||
           (name == u"metadata.xml" && (flags & kIgnoreMetadataFile));
}

// The lines of an entry listing without the entries of ignored files.
std::vector<std::string> ListedEntries(const File& listing)
{
    UTF8String text;
    ReadTextFileContents(listing, text);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const File entry(U16(line));
        if (!IsIgnored(entry, false, false, 0))
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool SameEntryListing(const File& orig, const File& copy)
{
    return ListedEntries(orig) == ListedEntries(copy);
}

// Every file below a folder, in the order of their paths; links are not
// followed.
class FileWalk {
public:
    explicit FileWalk(const Dir& folder) : m_root(folder.FullPath())
    {
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(U8(folder.FullPath()), error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            if (it->is_regular_file(error) && !it->is_symlink(error))
                m_files.push_back(File(U16(it->path().string())));
        std::sort(m_files.begin(), m_files.end(),
                  [](const File& a, const File& b) { return a.FullPath() < b.FullPath(); });
    }
    bool AtEnd() const { return m_next >= m_files.size(); }
    const File& Current() const { return m_files[m_next]; }
    void Advance() { ++m_next; }
    UTF16String RelativePath() const { return Current().FullPath().substr(m_root.size()); }

private:
    UTF16String m_root;
    std::vector<File> m_files;
    std::size_t m_next = 0;
};

// Skips the files that legitimately differ, keeping the data files.
void SkipIgnoreFiles(FileWalk& walk, bool ownIsExploded, bool otherIsExploded, unsigned flags,
                     std::vector<File>& datFiles)
{
    while (!walk.AtEnd() && IsIgnored(walk.Current(), ownIsExploded, otherIsExploded, flags)) {
        if (walk.Current().GetExtension(true) == u".dat")
            datFiles.push_back(walk.Current());
        walk.Advance();
    }
}

bool CheckIfAtEnd(FileWalk& walk, bool ownIsExploded, bool otherIsExploded, unsigned flags, UTF16String& extraFiles,
                  std::vector<File>& datFiles)
{
    bool atEnd = true;
    for (;;) {
        SkipIgnoreFiles(walk, ownIsExploded, otherIsExploded, flags, datFiles);
        if (walk.AtEnd())
            return atEnd;
        extraFiles += walk.Current().FullPath() + u"\n";
        walk.Advance();
        atEnd = false;
    }
}

// Data files are paired by their contents: each of the reference's needs
// one of the copy's with the same bytes.
bool SameBytes(const File& a, const File& b)
{
    if (a.Size() != b.Size())
        return false;
    UTF8String x, y;
    ReadTextFileContents(a, x);
    ReadTextFileContents(b, y);
    return x == y;
}

void AssertCompareDatFileLists(std::vector<File>& origDatFiles, std::vector<File>& copyDatFiles)
{
    KS_UNITTEST_ASSERT_MSG(origDatFiles.size() == copyDatFiles.size(), "DAT file list size mismatch.");
    auto larger = [](const File& a, const File& b) { return a.Size() > b.Size(); };
    std::stable_sort(origDatFiles.begin(), origDatFiles.end(), larger);
    std::stable_sort(copyDatFiles.begin(), copyDatFiles.end(), larger);
    std::vector<bool> used(copyDatFiles.size(), false);
    for (std::size_t i = 0; i < origDatFiles.size(); ++i) {
        std::size_t match = copyDatFiles.size();
        for (std::size_t j = 0; j < copyDatFiles.size() && match == copyDatFiles.size(); ++j)
            if (!used[j] && SameBytes(origDatFiles[i], copyDatFiles[j]))
                match = j;
        if (match == copyDatFiles.size()) {
            // No copy of the same bytes: the report of the pair in size order.
            AssertBinaryFileContentsEqual(origDatFiles[i], copyDatFiles[i], "");
            KS_UNITTEST_ASSERT_MSG(match != copyDatFiles.size(),
                                   "No DAT file of the same contents as " << U8(origDatFiles[i].FullPath()));
        }
        used[match] = true;
    }
}

bool IsLink(const Dir& folder)
{
    struct stat info {};
    return lstat(U8(folder.FullPath()).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

Dir ScratchFolder(const File& document)
{
    return Dir(document.Parent(), document.GetTitle() + u"Contents");
}

// Makes the folder form of a document: a package is unpacked into its
// scratch folder (a stale one deleted first).
void Unpack(const File& document, const Dir& scratch, const UTF8String& label)
{
    KS_UNITTEST_ASSERT_MSG(!IsLink(scratch), label << ": the scratch folder is a link: " << U8(scratch.FullPath()));
    if (scratch.Exists())
        scratch.Delete();
    bool everyEntry = false;
    const bool unzipped = CZipArchive::Unzip(document, scratch, &everyEntry);
    KS_UNITTEST_ASSERT_MSG(unzipped && everyEntry, label << ": cannot unpack " << U8(document.FullPath()));
}

UTF8String ReadWhole(const File& file)
{
    UTF8String text;
    ReadTextFileContents(file, text);
    return text;
}

const char* const kRemoteLibrary = "        <rsl-url>http://download.kestopro.example/pub/swz/veldspar/2.0.0.232/"
                                   "textLayout_2.0.0.232.swz</rsl-url>";
const char* const kRemotePolicy =
    "        <policy-file-url>http://download.kestopro.example/pub/swz/crossdomain.xml</policy-file-url>";
const char* const kSwcPath = "        <swc-path>$(AppConfig)/ActionScript 3.0/libs/11.0/textLayout.swc</swc-path>";

void ComparePublishSettings(const File& orig, const File& copy, const UTF8String& label,
                            const ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage& message)
{
    UTF8String origText = ReadWhole(orig), copyText = ReadWhole(copy);
    _RemoveTag(origText, "CompressionType", 0);
    _RemoveTag(copyText, "CompressionType", 0);
    for (const char* tag : {"EnableTelemetry", "TelemetryPassword"})
        if (_FindTag(origText, tag, 0) == UTF8String::npos)
            _RemoveTag(copyText, tag, 0);
    for (const char* tag :
         {"qt", "qtDefaultName", "qtFileName", "PublishQTProperties", "PublishPNGProperties", "PublishGifProperties"}) {
        _RemoveTag(origText, tag, 0);
        _RemoveTag(copyText, tag, 0);
    }
    OKStringDiffVector diffs;
    _GetPlayerTargetAutoUpdatedOKStringDiffs(diffs, message);
    diffs.m_diffs.push_back(new VersionInfoOKStringDiff);
    const std::string swz = "        <rsl-url>textLayout_2.0.0.232.swz</rsl-url>";
    const std::string swf = "        <rsl-url>textLayout_2.0.0.232.swf</rsl-url>";
    const std::string linkage = "        <linkage usesDefault=\"true\">rsl</linkage>";
    const std::vector<std::vector<UTF8String>> blocks = {
        {"      <library-path-entry>", kSwcPath, linkage, kRemoteLibrary, kRemotePolicy, swz, "      </library-path-entry>"},
        {"      <library-path-entry>", kSwcPath, linkage, swf, "      </library-path-entry>"},
        {"      <library-version>", kSwcPath,
         "        <feature name=\"veldsparText\" majorVersion=\"2\" minorVersion=\"0\" build=\"232\"/>", kRemoteLibrary,
         kRemotePolicy, swz, "      </library-version>"},
        {"      <library-version>", kSwcPath,
         "        <feature name=\"veldsparText\" majorVersion=\"1\" minorVersion=\"0\" build=\"232\"/>", swf,
         "      </library-version>"},
    };
    for (const auto& block : blocks)
        diffs.m_diffs.push_back(
            new OKStringDiff(block, OKStringDiff::kMissingFromString2, OKStringDiff::kAnyLine, OKStringDiff::kAnyLine));
    AssertStringContentsEqual(origText, copyText, "Diffing PublishSettings.xml for " + label, diffs);
}

void CompareDOMDocuments(const File& orig, const File& copy, const UTF8String& label, unsigned flags,
                         const OKStringDiffVector& okDiffs)
{
    UTF8String origText = ReadWhole(orig), copyText = ReadWhole(copy);
    const std::size_t origEndFirstTagIndex = origText.find('>');
    const std::size_t copyEndFirstTagIndex = copyText.find('>');
    KS_UNITTEST_ASSERT_MSG(origEndFirstTagIndex != UTF8String::npos, label);
    KS_UNITTEST_ASSERT_MSG(copyEndFirstTagIndex != UTF8String::npos, label);
    origText.erase(0, origEndFirstTagIndex);
    copyText.erase(0, copyEndFirstTagIndex);
    std::vector<const char*> removed;
    if (flags & kIgnorePrinterSettings)
        removed.push_back("PrinterSettings");
    if (flags & kIgnorePublishHistory)
        removed.push_back("publishHistory");
    removed.push_back("dataBindingXML");
    for (const char* tag : removed) {
        _RemoveTag(origText, tag, 0);
        _RemoveTag(copyText, tag, 0);
    }
    AssertStringContentsEqual(origText, copyText, "Diffing DOMDocument.xml for " + label, okDiffs);
}

} // namespace

void AssertKSAFileContentsEqual(const nubraunittesting::TestContext&, const File& origFile, const File& copyFile,
                                unsigned int flags,
                                const ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage& message,
                                bool origIsExploded, bool copyIsExploded, const OKStringDiffVector& okDiffs)
{
    UTF8String label = U8(origFile.FullPath());
    if (copyIsExploded)
        label += " to exploded xks";
    const Dir origScratch = ScratchFolder(origFile), copyScratch = ScratchFolder(copyFile);
    const Dir origKsaExtractDir = origIsExploded ? origFile.Parent() : origScratch;
    const Dir copyKsaExtractDir = copyIsExploded ? copyFile.Parent() : copyScratch;
    if (!origIsExploded)
        Unpack(origFile, origScratch, label);
    if (!copyIsExploded)
        Unpack(copyFile, copyScratch, label);
    KS_UNITTEST_ASSERT_MSG(origKsaExtractDir.Exists(), label);
    KS_UNITTEST_ASSERT_MSG(copyKsaExtractDir.Exists(), label);

    FileWalk origWalk(origKsaExtractDir), copyWalk(copyKsaExtractDir);
    std::vector<File> origDatFiles, copyDatFiles;
    while (!origWalk.AtEnd() && !copyWalk.AtEnd()) {
        SkipIgnoreFiles(origWalk, origIsExploded, copyIsExploded, flags, origDatFiles);
        if (origWalk.AtEnd())
            break;
        SkipIgnoreFiles(copyWalk, copyIsExploded, origIsExploded, flags, copyDatFiles);
        if (copyWalk.AtEnd())
            break;
        const UTF16String origRelPath = origWalk.RelativePath();
        const UTF16String copyRelPath = copyWalk.RelativePath();
        KS_UNITTEST_ASSERT_MSG(origRelPath == copyRelPath, "Unmatched files from " << label << ": " << U8(origRelPath)
                                                                                     << " and " << U8(copyRelPath));
        const File& orig = origWalk.Current();
        const File& copy = copyWalk.Current();
        const UTF16String name = orig.GetName();
        if (name == u"DOMDocument.xml") {
            if (!(flags & kSkipDOMDocument))
                CompareDOMDocuments(orig, copy, label, flags, okDiffs);
        } else if (name == u"SymDepend.cache") {
            AssertSymDependCacheFileContentsEqual(orig, copy);
        } else if (name == u"contents.txt" && orig.Parent().GetName() == u"META-INF" &&
                   SameEntryListing(orig, copy)) {
            // The package's entry listing names the data and document files,
            // whose names carry the time of the save and the document's
            // name; those files are ignored here or matched by contents.
        } else if (orig.GetExtension(true) == u".xml") {
            if (name == u"PublishSettings.xml")
                ComparePublishSettings(orig, copy, label, message);
            else
                AssertTextFileContentsEqual(orig, copy, "", okDiffs);
        } else {
            AssertBinaryFileContentsEqual(orig, copy, "");
        }
        origWalk.Advance();
        copyWalk.Advance();
    }
    UTF16String extraFiles = u"\nExtra files:\n";
    const bool origIterAtEnd = CheckIfAtEnd(origWalk, origIsExploded, copyIsExploded, flags, extraFiles, origDatFiles);
    const bool copyIterAtEnd = CheckIfAtEnd(copyWalk, copyIsExploded, origIsExploded, flags, extraFiles, copyDatFiles);
    label += U8(extraFiles);
    KS_UNITTEST_ASSERT_MSG(origIterAtEnd && copyIterAtEnd, label);
    AssertCompareDatFileLists(origDatFiles, copyDatFiles);
    if (!origIsExploded)
        origScratch.Delete();
    if (!copyIsExploded)
        copyScratch.Delete();
}

} // namespace KestoUnitTests
