// Component movies: the record by document version, copies and transfers,
// the external file's full path, files read into a movie, the deferred
// package entry, the hash and the visitor.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "AppFramework/DocumentBase.h"
#include "Components/SmartClipMovie.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "ObjectStore/tests/RecordBytes.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/Hashing.h"
#include "minizip/ZipArchive.h"

namespace smartclipmovietest {

namespace fs = std::filesystem;
using recordtest::Bytes;

// The uncompressed SWF signature, a version byte and four more bytes. Those four sit where a SWF
// header keeps the file length but don't say 8, so the tests that accept this data rely on the
// length not being checked.
const Bytes kSwf = {'F', 'W', 'S', 9, 1, 2, 3, 4};

// The movie is not const because storing can change it: a pending package load runs first, which
// replaces the file name and clears the package path.
Bytes StoreMovie(CSmartClipMovie& movie, int version)
{
    return recordtest::Store(version, [&](CArchive& ar) { movie.Serialize(ar); });
}

// Returns 0 on success and the archive's error number otherwise. The record is read into the movie
// passed in, which may already hold data from an earlier load.
int LoadMovie(const Bytes& bytes, CSmartClipMovie& movie)
{
    return recordtest::Load(bytes, [&](CArchive& ar) { movie.Serialize(ar); });
}

// A folder of its own below the test's temporary folder, removed at the end.
class MovieFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test's name keep parallel runs and other tests of this fixture
        // out of each other's folders.
        m_dir = fs::temp_directory_path() / ("kesto-movie-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        // With an error code, remove_all reports a failed removal here instead of throwing out of
        // the teardown.
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    // The name may contain subfolders, which are created as needed. The stream is a temporary,
    // closed at the end of its statement, so the file is complete when the path is returned.
    std::string Write(const std::string& name, const Bytes& bytes)
    {
        const fs::path path = m_dir / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    fs::path m_dir;
};

TEST(SmartClipMovieRecord, TheSchemaAndTextFormFollowTheVersionAndWebNamesAreDropped)
{
    struct Case
    {
        int version;
        uint8_t schema;
    };
    size_t multibyteSize = 0;
    // Version 6 has to stay first, since its record size is the baseline for the others. It is the
    // only version here that gives schema 2; 5 and 0 give schema 3 like the later ones, so this is
    // no plain "below 7" rule.
    for (const Case& c : {Case{6, 2}, Case{7, 3}, Case{11, 3}, Case{130, 3}, Case{5, 3}, Case{0, 3}}) {
        CSmartClipMovie movie;
        movie.SetFileName(CString(u"lp.swf"));
        movie.SetSwfBytes(kSwf);
        const Bytes bytes = StoreMovie(movie, c.version);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes[0], c.schema) << c.version;
        CSmartClipMovie back;
        EXPECT_EQ(LoadMovie(bytes, back), 0) << c.version;
        EXPECT_EQ(back.CopySwfBytes(), kSwf) << c.version;
        EXPECT_EQ(back.GetFileName(), CString(u"lp.swf")) << c.version;
        // The six characters of "lp.swf" take 6 bytes as multibyte text and 12 as UTF-16, which is
        // what makes the other records longer.
        if (c.schema == 2) {
            multibyteSize = bytes.size();
        } else {
            EXPECT_GT(bytes.size(), multibyteSize) << "UTF-16 text is the longer form";
        }
    }
    // Schema 0 is its byte alone; schema 1 has no reserved number; 4 is newer.
    CSmartClipMovie movie;
    EXPECT_EQ(LoadMovie(Bytes{0}, movie), 0);
    EXPECT_EQ(movie.PeekSwfLength(), 0u);
    // After the schema come a zero byte for the empty name, the count 2 with its lowest byte
    // first, and the data. "ab" has no SWF signature, so loading a record does not ask for one.
    EXPECT_EQ(LoadMovie(Bytes{1, 0, 2, 0, 0, 0, 'a', 'b'}, movie), 0);
    EXPECT_EQ(movie.CopySwfBytes(), (Bytes{'a', 'b'}));
    EXPECT_EQ(LoadMovie(Bytes{4, 0, 0, 0, 0, 0, 0, 0, 0, 0}, movie), 3);
    // A count beyond the data ends in the archive's error, not an allocation.
    EXPECT_NE(LoadMovie(Bytes{3, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'F'}, movie), 0);

    for (const auto& [name, kept] : {std::pair{u"HTTP://x/a.swf", false}, std::pair{u"https://x", false},
                                     std::pair{u"a/http://x", true}}) {
        CSmartClipMovie web;
        web.SetFileName(CString(name));
        const Bytes bytes = StoreMovie(web, 130);
        CSmartClipMovie read;
        ASSERT_EQ(LoadMovie(bytes, read), 0);
        EXPECT_EQ(read.GetFileName().IsEmpty(), !kept) << CString(name).ToUtf8();
        // ReadXKSExternalClip applies the same rule to a name passed in directly, returning false
        // for the web names.
        EXPECT_EQ(read.ReadXKSExternalClip(CString(name).ToUtf8().c_str()), kept);
    }
}

TEST(SmartClipMovieData, CopiesOwnTheirBytesAndTransfersMoveOrShareThem)
{
    CSmartClipMovie source;
    source.SetFileName(CString(u"a.swf"));
    source.SetSwfBytes(kSwf);
    source.SetBinName(CString(u"M 1.swf"));
    source.SetDeferredSwcLoad(CString(u"/x.swc"));

    const CSmartClipMovie copy(source);
    EXPECT_EQ(copy.CopySwfBytes(), kSwf);
    // Both movies own their bytes, so they need separate buffers; with one buffer between them it
    // would be freed twice.
    EXPECT_NE(copy.PeekSwfData(), source.PeekSwfData());
    EXPECT_TRUE(copy.OwnsSwfData());
    // The path is still set after CopySwfBytes above, so that call left the pending package alone
    // for a movie that already has bytes.
    EXPECT_EQ(copy.GetDeferredSwcPath(), CString(u"/x.swc"));
    EXPECT_TRUE(copy.GetBinName().IsEmpty()) << "the bin name stays with its movie";

    {
        // The inner scope ends the sharing movie's life before the source is checked again. Its
        // own CWS bytes show that a transfer replaces what the target held.
        CSmartClipMovie shared;
        shared.SetSwfBytes(Bytes{'C', 'W', 'S'});
        // Passing true shares: both movies point at one buffer and the source stays its owner, so
        // the sharing movie must not use the bytes after the source lets go of them.
        shared.TransferData(source, true);
        EXPECT_EQ(shared.PeekSwfData(), source.PeekSwfData());
        EXPECT_FALSE(shared.OwnsSwfData());
        EXPECT_TRUE(source.OwnsSwfData());
        EXPECT_TRUE(shared.GetBinName().IsEmpty());
        // Handing the shared copy back moves nothing and frees nothing.
        source.TransferData(shared, false);
        // Source and target already point at the same buffer here. Freeing the old bytes before
        // taking the new ones would leave the source with a dangling pointer, so it has to keep
        // both buffer and ownership.
        EXPECT_TRUE(source.OwnsSwfData());
        EXPECT_EQ(shared.PeekSwfLength(), 0u);
    }
    EXPECT_EQ(source.CopySwfBytes(), kSwf) << "the shared copy's end freed nothing";

    CSmartClipMovie target;
    // Remembered so that the move can be told from a copy: the target must end up with this very
    // address.
    const unsigned char* bytes = source.PeekSwfData();
    target.TransferData(source, false);
    EXPECT_EQ(target.PeekSwfData(), bytes);
    EXPECT_TRUE(target.OwnsSwfData());
    // The source gives up its pointer along with the ownership, which leaves the target alone to
    // free the buffer.
    EXPECT_EQ(source.PeekSwfData(), nullptr);
    EXPECT_EQ(source.PeekSwfLength(), 0u);
    EXPECT_EQ(target.GetFileName(), CString(u"a.swf"));

    // A buffer handed over is taken as it is; a copy leaves the caller's.
    auto* buffer = new unsigned char[3]{'Z', 'W', 'S'};
    // Passing false hands the buffer over. It comes from new[] and the test doesn't delete it, so
    // the movie is now responsible for it.
    target.SetSwfData(buffer, 3, false);
    EXPECT_EQ(target.PeekSwfData(), buffer);
    unsigned char local[3] = {'F', 'W', 'S'};
    // This array lives on the stack and must not be kept or freed by the movie, hence the request
    // for a copy.
    target.SetSwfData(local, 3, true);
    EXPECT_NE(target.PeekSwfData(), local);
    target.ClearSwfData();
    EXPECT_FALSE(target.IsSwfEmbedded());
}

TEST(SmartClipMovieData, TheHashIsTheBytesDigestKeptUntilTheMovieChanges)
{
    CSmartClipMovie movie;
    // A movie without bytes answers with the digest of zero bytes, not with an empty string.
    EXPECT_EQ(movie.GetHash(), SketchUtilities::MD5HashData(nullptr, 0));
    movie.SetSwfBytes(kSwf);
    const CString first = movie.GetHash();
    EXPECT_EQ(first, SketchUtilities::MD5HashData(kSwf.data(), kSwf.size()));
    // An MD5 digest has 128 bits; at six bits per character that takes 22 characters, where
    // hexadecimal would take 32.
    EXPECT_EQ(first.GetLength(), 22);
    EXPECT_EQ(movie.GetHash(), first);
    // Setting bytes has to discard the kept digest, or the next GetHash would still describe the
    // old data.
    movie.SetSwfBytes(Bytes{'F', 'W', 'S', 10});
    EXPECT_NE(movie.GetHash(), first);
    CSmartClipMovie other;
    other.TransferData(movie, false);
    EXPECT_EQ(movie.GetHash(), SketchUtilities::MD5HashData(nullptr, 0)) << "a transfer away changes the source";
}

TEST(SmartClipMovieData, VisitorsSeeAMovie)
{
    // The fallback has its own flag, so the test notices if Accept reaches the default method as
    // well as, or instead of, the one for this type.
    struct Visitor : ksadocmodel::IConstVisitor
    {
        void VisitCSmartClipMovie(const CSmartClipMovie* movie) override { seen = movie; }
        void VisitDefault(const ksadocmodel::IAcceptVisitor*) override { fellBack = true; }
        const CSmartClipMovie* seen = nullptr;
        bool fellBack = false;
    } visitor;
    const CSmartClipMovie movie;
    movie.Accept(visitor);
    EXPECT_EQ(visitor.seen, &movie);
    EXPECT_FALSE(visitor.fellBack);
    // The typed getters work like a checked cast: the one for the object's own class returns the
    // object, the one for another class returns null.
    EXPECT_EQ(movie.GetCSmartClipMoviePtr(), &movie);
    EXPECT_EQ(movie.GetCDocumentPagePtr(), nullptr);
}

TEST_F(MovieFiles, OnlyARegularSwfFileOfAtMost64MiBIsRead)
{
    CSmartClipMovie movie;
    movie.SetFileName(CString(u"kept.swf"));
    // The movie starts with bytes of its own, so a refused file that had already cleared or
    // overwritten them would be noticed.
    movie.SetSwfBytes(Bytes{'C', 'W', 'S', 1});
    const Bytes before = movie.CopySwfBytes();
    const std::string fifo = (m_dir / "pipe.swf").string();
    // An ordinary open of a FIFO for reading waits for a writer, and none comes here, so reading
    // it without checking the file type first would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = Write("big.swf", kSwf);
    // Growing the file keeps its FWS signature at the front, so the one byte above the limit is
    // the only ground for refusal.
    fs::resize_file(big, uint64_t{kMaxComponentMovieBytes} + 1);
    const std::string text = Write("notes.swf", Bytes{'h', 'e', 'l', 'l', 'o'});
    for (const std::string& refused : {std::string(), (m_dir / "missing.swf").string(), m_dir.string(), fifo, big,
                                       text, std::string("/dev/zero")}) {
        EXPECT_FALSE(movie.ReadSWFFromFile(CString::FromUtf8(refused))) << refused;
        EXPECT_EQ(movie.CopySwfBytes(), before) << refused;
    }
    // Taken after the refusals, so only the good read is measured; it raises the count by exactly
    // 2.
    const int32_t changes = movie.GetChangeCount();
    EXPECT_TRUE(movie.ReadSWFFromFile(CString::FromUtf8(Write("ok.swf", kSwf))));
    EXPECT_EQ(movie.CopySwfBytes(), kSwf);
    EXPECT_EQ(movie.GetChangeCount(), changes + 2);
    // Reading bytes from "ok.swf" does not rename the movie.
    EXPECT_EQ(movie.GetFileName(), CString(u"kept.swf"));
}

TEST_F(MovieFiles, TheFullPathIsFoundAsWrittenNextToTheDocumentThenInTheLibrariesFolder)
{
    const HeldDocument doc = MakeHeldDocument();
    // The movie finds its document through this page. The document is declared first and so
    // outlives both.
    CDocumentPage page(HeldModel(*doc));
    CSmartClipMovie movie;
    movie.SetFileName(CString(u"near.swf"));
    EXPECT_TRUE(movie.GetFullPath().IsEmpty()) << "no owning document";
    movie.SetDocumentPage(&page);
    EXPECT_TRUE(movie.GetFullPath().IsEmpty()) << "no such file";
    EXPECT_FALSE(movie.SwfExists());

    const std::string near = Write("docs/sub/near.swf", kSwf);
    // Only the folder of this path matters to the lookup; the document file itself is not written.
    DocumentOf(*doc).SetPathName(CString::FromUtf8((m_dir / "docs/movie.ksa").string()).GetString(), false);
    // Backslash and colon both work as folder separators, so "sub\near.swf" and "sub:near.swf"
    // lead to docs/sub/near.swf beside the document.
    movie.SetFileName(CString(u"sub\\near.swf"));
    EXPECT_EQ(movie.GetFullPath().ToUtf8(), near);
    movie.SetFileName(CString(u"sub:near.swf"));
    EXPECT_EQ(movie.GetFullPath().ToUtf8(), near);
    EXPECT_TRUE(movie.SwfExists());
    movie.SetFileName(CString::FromUtf8(near));
    EXPECT_EQ(movie.GetFullPath().ToUtf8(), near) << "a full path as written";

    const CString libraries = SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig);
    // An empty path would make the file below relative, and the test would write into its working
    // folder, so it stops here.
    ASSERT_FALSE(libraries.IsEmpty());
    const fs::path shared = fs::path(libraries.ToUtf8()) / "libraries" / "kesto-movie-test.swf";
    fs::create_directories(shared.parent_path());
    // One byte is no movie, yet the path is found, so the lookup goes by the file's presence and
    // not its content.
    std::ofstream(shared).put('F');
    movie.SetFileName(CString(u"kesto-movie-test.swf"));
    EXPECT_EQ(fs::path(movie.GetFullPath().ToUtf8()), shared);
    // This file lies outside the fixture's folder and TearDown won't remove it. The check above is
    // an EXPECT, so the removal also runs when it fails.
    fs::remove(shared);
}

TEST_F(MovieFiles, ADeferredEntryIsUnpackedOnceAtFirstNeed)
{
    const std::string entry = Write("pkg/preview.swf", kSwf);
    const std::string other = Write("pkg/notes.txt", Bytes{'n', 'o'});
    // Entries are named relative to this folder, which is why the movie can ask for plain
    // "preview.swf".
    const revozodod::filesupport::Dir base{CString::FromUtf8((m_dir / "pkg").string()).GetString()};
    const std::string swc = (m_dir / "c.swc").string();
    ASSERT_TRUE(CZipArchive::Zip({revozodod::filesupport::File{CString::FromUtf8(entry).GetString()},
                                  revozodod::filesupport::File{CString::FromUtf8(other).GetString()}},
                                 revozodod::filesupport::File{CString::FromUtf8(swc).GetString()}, &base));

    CSmartClipMovie movie;
    // Until the load, the file name says which package entry is wanted; afterwards it is a
    // temporary name with the same extension.
    movie.SetFileName(CString(u"preview.swf"));
    movie.SetDeferredSwcLoad(CString::FromUtf8(swc));
    // Has to come before GetSwfLength: peeking leaves the package alone, while that call triggers
    // the unpacking.
    EXPECT_EQ(movie.PeekSwfLength(), 0u) << "nothing is read before it is needed";
    EXPECT_EQ(movie.GetSwfLength(), kSwf.size());
    EXPECT_EQ(movie.CopySwfBytes(), kSwf);
    EXPECT_TRUE(movie.GetDeferredSwcPath().IsEmpty());
    EXPECT_TRUE(SketchUtilities::IsTemporaryFilename(movie.GetFileName())) << movie.GetFileName().ToUtf8();
    EXPECT_EQ(movie.GetFileName().Right(4), CString(u".swf"));

    // A missing entry, or one that is no movie, leaves the name and is not
    // tried again.
    for (const char16_t* name : {u"missing.swf", u"notes.txt"}) {
        CSmartClipMovie pending;
        pending.SetFileName(CString(name));
        pending.SetDeferredSwcLoad(CString::FromUtf8(swc));
        // Asking whether a movie is embedded also triggers the load. The package path is cleared
        // even though the load fails, which is what prevents a second attempt.
        EXPECT_FALSE(pending.IsSwfEmbedded());
        EXPECT_EQ(pending.GetFileName(), CString(name));
        EXPECT_TRUE(pending.GetDeferredSwcPath().IsEmpty());
    }
    // Storing runs the load first.
    CSmartClipMovie stored;
    stored.SetFileName(CString(u"preview.swf"));
    stored.SetDeferredSwcLoad(CString::FromUtf8(swc));
    CSmartClipMovie back;
    // No getter is called on the movie before this, so without the load during storing the record
    // would hold no bytes.
    ASSERT_EQ(LoadMovie(StoreMovie(stored, 130), back), 0);
    EXPECT_EQ(back.CopySwfBytes(), kSwf);
}

} // namespace smartclipmovietest
