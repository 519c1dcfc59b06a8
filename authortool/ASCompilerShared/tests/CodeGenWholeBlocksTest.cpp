// Whole blocks through the compiler driver, read back by the SWF dumper
// inside a movie: a frame's actions and a button's condition records.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ASCompilerShared/ActionScriptCompiler.h"
#include "AscTestSupport.h"
#include "CodeGenTestSupport.h"
#include "selftest/swfdumplib/SwfDump.h"

namespace codegen_whole_blocks_test {

using codegentest::Host;

std::vector<unsigned char> Bytes(const Host& host)
{
    const unsigned char* data = host.GetOutputBytes();
    return std::vector<unsigned char>(data, data + host.GetOutputLength());
}

void Tag(std::vector<unsigned char>& movie, unsigned code, const std::vector<unsigned char>& body)
{
    const size_t length = body.size();
    ASSERT_LT(length, 63u);
    const unsigned header = code << 6 | static_cast<unsigned>(length);
    movie.push_back(static_cast<unsigned char>(header & 0xFF));
    movie.push_back(static_cast<unsigned char>(header >> 8));
    movie.insert(movie.end(), body.begin(), body.end());
}

// A one-frame player 8 movie with the frame's actions and a button whose
// condition records are the button block.
std::vector<unsigned char> Movie(const std::vector<unsigned char>& frame, const std::vector<unsigned char>& button)
{
    std::vector<unsigned char> movie = {'F', 'W', 'S', 8, 0, 0, 0, 0, 0x00, 0x00, 0x18, 0x01, 0x00};
    // DefineButton2 1: one character record (shape 2, layer 1, every
    // state), then the condition records 10 bytes after the offset field.
    std::vector<unsigned char> define = {0x01, 0x00, 0x00, 0x0A, 0x00, 0x0F, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
    define.insert(define.end(), button.begin(), button.end());
    Tag(movie, 34, define);
    Tag(movie, 12, frame);
    Tag(movie, 1, {});
    Tag(movie, 0, {});
    const auto size = static_cast<unsigned>(movie.size());
    for (int i = 0; i < 4; ++i)
        movie[4 + static_cast<size_t>(i)] = static_cast<unsigned char>(size >> (8 * i));
    return movie;
}

std::string Dump(const std::vector<unsigned char>& movie)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kesto_as2_whole_blocks";
    std::filesystem::create_directories(dir);
    const std::string in = (dir / "blocks.swf").string(), out = (dir / "blocks.xml").string();
    {
        std::ofstream f(in, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(movie.data()), static_cast<std::streamsize>(movie.size()));
    }
    std::filesystem::remove(out);
    const char* argv[] = {"swfdump", in.c_str(), out.c_str()};
    EXPECT_EQ(swfdumplib::SwfDump(3, argv), 0);
    std::ifstream f(out, std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    return text.str();
}

TEST(CodeGenWholeBlocks, FrameAndButtonBlocksReadBack)
{
    Host frame(8);
    EXPECT_EQ(frame.Compile(u"trace(\"hello\"); stop();"), "96 07 00 00 68 65 6C 6C 6F 00 26 07 00");
    EXPECT_TRUE(frame.reports.empty());
    Host button(8, kActionButton);
    EXPECT_EQ(button.Compile(u"on (release) { gotoAndPlay(2); }"), "00 00 08 00 81 02 00 01 00 06 00");
    EXPECT_TRUE(button.reports.empty());

    const std::string dump = Dump(Movie(Bytes(frame), Bytes(button)));
    // Every action in order, each block ending in its End action, and the
    // movie's End tag reached.
    const char* const expected[] = {"Condition: 0x0008", "gotoFrame", "play", "action code 0x00", "push", "hello",
                                    "trace", "stop", "action code 0x00", "<tagShowFrame", "<tagEnd"};
    size_t at = 0;
    for (const char* part : expected) {
        const size_t found = dump.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << " after " << at << " in\n" << dump;
        at = found + 1;
    }
    EXPECT_EQ(dump.find("rror"), std::string::npos) << dump;
}

TEST(CodeGenWholeBlocks, TraceFromPlayerFour)
{
    // trace is written from player 4 without a warning; below, the parse
    // already refuses it.
    Host four(4);
    EXPECT_EQ(four.Compile(u"trace(x);"), "96 03 00 00 78 00 1C 26 00");
    EXPECT_EQ(four.warnings, std::vector<int>{});
    EXPECT_TRUE(four.reports.empty());
    Host three(3);
    three.Compile(u"trace(x);");
    EXPECT_EQ(three.warnings, std::vector<int>{});
    ASSERT_EQ(three.messages.size(), 1u);
    EXPECT_EQ(three.messages[0], "This statement needs player version 4 or later.");
}

}  // namespace codegen_whole_blocks_test
