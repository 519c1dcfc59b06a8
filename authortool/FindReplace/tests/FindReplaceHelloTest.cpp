// Find and replace over the Hello example as a user does it: the code
// search's Replace All through the panel's models, the document saved and
// opened again, then published as `kestopro --publish` does; the movie's
// frame actions are read back from the SWF file's own tags.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "AppFramework/SketchDoc.h"
#include "FindReplace/tests/FindReplaceTestSupport.h"
#include "JavaScript/Interp/JSInterp.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "shell/PublishCommand.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps every byte, so the offsets FrameActions computes stay right. A file that
// cannot be opened gives an empty string, which FrameActions turns into an empty list.
std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The payloads of the movie's DoAction (12) and DoABC (82) tags, read from the file
// by its own layout: the signature ("FWS", or "CWS" with the rest deflated),
// the frame rectangle and the two counts, then the tags.
std::vector<std::string> FrameActions(const std::string& file)
{
    std::vector<std::string> actions;
    if (file.size() < 8)
        return actions;
    // The first 8 bytes are never deflated; from here on, offsets count from the byte after them.
    std::string body = file.substr(8);
    if (file[0] == 'C') {
        // Bytes 4 to 7 hold the movie's length, low byte first. That length includes the 8 header
        // bytes, so the buffer is slightly larger than the inflated data needs. The top byte is
        // widened to unsigned before the shift so that a value of 128 or more does not overflow an
        // int.
        uLongf size = static_cast<uLongf>(static_cast<uint8_t>(file[4]) | static_cast<uint8_t>(file[5]) << 8 |
                                          static_cast<uint8_t>(file[6]) << 16 |
                                          static_cast<uint32_t>(static_cast<uint8_t>(file[7])) << 24);
        std::string inflated(size, '\0');
        if (uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                       reinterpret_cast<const Bytef*>(body.data()), static_cast<uLong>(body.size())) != Z_OK)
            return actions;
        // uncompress has put the real length in size; without the trim, padding zeros would follow
        // the tags.
        inflated.resize(size);
        body = inflated;
    } else if (file[0] != 'F') {
        return actions;
    }
    if (body.empty())
        return actions;
    // The rectangle's first five bits give the width of its four fields. With 15 bits it takes 5 +
    // 60 = 65 bits, padded to 9 bytes; the frame rate and frame count add 4, so the tags start at
    // 13.
    const int bits = static_cast<uint8_t>(body[0]) >> 3;
    size_t at = (5 + 4 * bits + 7) / 8 + 4;
    // Reads two bytes, low byte first, without a bounds check: callers make sure that i + 1 is
    // inside body.
    const auto u16 = [&](size_t i) {
        return static_cast<uint32_t>(static_cast<uint8_t>(body[i]) | static_cast<uint8_t>(body[i + 1]) << 8);
    };
    while (at + 2 <= body.size()) {
        const uint32_t word = u16(at);
        at += 2;
        // The low six bits are the length and the rest is the tag code: 0x0305 is tag 12 with 5
        // bytes. A length of 0x3F means that the real one follows in four bytes.
        uint32_t length = word & 0x3F;
        if (length == 0x3F) {
            if (at + 4 > body.size())
                break;
            length = u16(at) | u16(at + 2) << 16;
            at += 4;
        }
        // A tag cut short ends the walk; the payloads already collected are still returned.
        if (at + length > body.size())
            break;
        if ((word >> 6) == 12 || (word >> 6) == 82)
            actions.push_back(body.substr(at, length));
        if ((word >> 6) == 0)
            break;
        at += length;
    }
    return actions;
}

// The script of the first page's first frame in layer 0. No pointer is checked, so the document
// must have all three.
CString FrameScript(CSketchDoc& doc)
{
    return doc.GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->Actions().GetActionText();
}

TEST(FindReplaceHello, ReplaceAllInTheFrameScriptIsSavedAndPublished)
{
    JSInterp::CreateInstance();
    ObjectStoreClassInit();
    const char* root = std::getenv("KESTO_TEST_ROOT");
    // The process id keeps parallel runs apart, and the folder is emptied first in case an earlier
    // run left one of that name.
    const fs::path folder =
        fs::path(root ? root : fs::temp_directory_path().string()) / ("findreplace-hello-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The test saves over its document, so it works on a copy of the example.
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Hello", folder / "Hello", fs::copy_options::recursive);
    const fs::path path = folder / "Hello" / "Hello.xks";
    const CString name = CString::FromUtf8(path.string());
    {
        CSketchDoc doc(0);
        ASSERT_TRUE(doc.OnOpenDocument(name.GetString()));
        ASSERT_EQ(FrameScript(doc), CString(u"trace(\"hello\");"));
        findreplacetest::NamedDocument document(u"Hello.xks", true);
        auto environment = std::make_unique<findreplacetest::TestEnvironment>();
        environment->documents = {&document};
        environment->active = &document;
        environment->drawings[&document] = &doc;
        EXPECT_EQ(findreplacetest::ReplaceAllCode(std::move(environment), u"hello", u"bye"),
                  "Found and replaced 1 items.");
        EXPECT_EQ(FrameScript(doc), CString(u"trace(\"bye\");"));
        ASSERT_TRUE(doc.OnSaveDocument(name.GetString()));
        doc.FreeTransactions(0);
    }
    {
        // The first document is gone by now, so this script can only come from the saved file.
        CSketchDoc doc(0);
        ASSERT_TRUE(doc.OnOpenDocument(name.GetString()));
        EXPECT_EQ(FrameScript(doc), CString(u"trace(\"bye\");"));
        doc.FreeTransactions(0);
    }
    const std::string dom = ReadWhole(folder / "Hello" / "DOMDocument.xml");
    EXPECT_NE(dom.find("<![CDATA[trace(\"bye\");]]>"), std::string::npos);
    // Checked only where xmllint is installed; elsewhere the test goes on without it.
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0)
        EXPECT_EQ(std::system(("xmllint --noout '" + (folder / "Hello" / "DOMDocument.xml").string() + "'").c_str()), 0);

    // The frame script is compiled into the movie's code (the program runs
    // the script compiler).
    const fs::path movie = folder / "Hello.swf";
#ifdef KESTO_PROGRAM
    // The program runs without a display, and its error output is kept to explain a failed exit
    // code.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" + std::string(KESTO_PROGRAM) + "' --publish '" +
                                path.string() + "' '" + movie.string() + "' 2>'" + (folder / "err.txt").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadWhole(folder / "err.txt");
    const std::vector<std::string> actions = FrameActions(ReadWhole(movie));
    // Must stop the test here, since the next lines index the first payload.
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_NE(actions[0].find("bye"), std::string::npos);
    EXPECT_EQ(actions[0].find("hello"), std::string::npos);
#else
    // Without the program's path the command runs in this process, and only its exit code is
    // checked, not the movie's content.
    std::ostringstream err;
    EXPECT_EQ(kestopro::RunPublishCommand({path.string(), movie.string()}, err), 0) << err.str();
#endif
    // A failed ASSERT returns before this line, which leaves the folder for inspection.
    fs::remove_all(folder);
}

}  // namespace
