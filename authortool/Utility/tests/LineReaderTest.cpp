#include "Utility/LineReader.h"

#include "mivrel/File.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::u16string> ReadAll(const std::string& bytes, unsigned bufferSize, bool* bom = nullptr)
{
    CMemFile file;
    if (!bytes.empty())
        file.Write(bytes.data(), bytes.size());
    file.SeekToBegin();
    UTF8toUTF16LineReader reader(&file, bufferSize);
    std::vector<std::u16string> lines;
    while (reader.HasMoreLines() && lines.size() < 1000)
        lines.push_back(reader.GetNextLine());
    if (bom)
        *bom = reader.StreamHasBOM();
    return lines;
}

TEST(LineReader, SameLinesAtEveryBufferSize)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::u16string> lines;
        bool bom;
    };
    const Case cases[] = {
        {"LF", "one\ntwo\nthree", {u"one", u"two", u"three"}, false},
        {"CR", "one\rtwo\r", {u"one", u"two"}, false},
        {"CRLF", "one\r\ntwo\r\n", {u"one", u"two"}, false},
        {"mixed", "a\r\rb\n\nc\r\n\r\nd", {u"a", u"", u"b", u"", u"c", u"", u"d"}, false},
        {"BOM", "\xEF\xBB\xBF" "first\nsecond", {u"first", u"second"}, true},
        {"FF FE", "\xFF\xFEx\ny", {u"x", u"y"}, true},
        {"BOM only", "\xEF\xBB\xBF", {}, true},
        {"two-byte", "caf\xC3\xA9\n\xC3\xA9t\xC3\xA9", {u"caf\u00e9", u"\u00e9t\u00e9"}, false},
        {"three-byte", "\xE6\x97\xA5\xE6\x9C\xAC\r\n\xE8\xAA\x9E", {u"\u65e5\u672c", u"\u8a9e"}, false},
        {"four-byte", "\xF0\x9F\x98\x80x\xF0\x9F\x98\x81\n\xF0\x90\x80\x80", {u"\U0001F600x\U0001F601", u"\U00010000"}, false},
        {"malformed", "a\xFF" "b\n\xE6\x97", {u"a\uFFFDb", u"\uFFFD"}, false},
        {"empty", "", {}, false},
        {"single break", "\n", {u""}, false},
        {"long line", std::string(50, 'x').append("\r\n"), {std::u16string(50, u'x')}, false},
    };
    for (const auto& c : cases) {
        for (unsigned size : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 1024u}) {
            SCOPED_TRACE(std::string(c.name) + " at buffer size " + std::to_string(size));
            bool bom = !c.bom;
            EXPECT_EQ(ReadAll(c.bytes, size, &bom), c.lines);
            EXPECT_EQ(bom, c.bom);
        }
    }
}

TEST(LineReader, BomIsOnlyAtTheStart)
{
    auto lines = ReadAll("a\n\xEF\xBB\xBF" "b", 4);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], u"\uFEFFb");
}

TEST(LineReader, NoStreamYieldsNoLines)
{
    UTF8toUTF16LineReader reader(nullptr, 16);
    EXPECT_FALSE(reader.HasMoreLines());
    EXPECT_EQ(reader.GetNextLine(), u"");
}

}  // namespace
