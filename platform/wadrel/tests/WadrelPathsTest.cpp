// Paths from documents that may reach a container.
#include "wadrel/WadrelPaths.h"

#include <gtest/gtest.h>

namespace {

// One path with the folder flag passed beside it and the verdict expected for that pair. The same
// path can have both verdicts, as "a/b/" does.
struct PathCase {
    const char* path;
    bool folder;
    bool safe;
};

TEST(WadrelPaths, RefusesEveryPathThatLeavesTheContainer)
{
    // Encoded spellings must be judged by what they finally become. "%252e%252e%252fx" decodes
    // first to "%2e%2e%2fx" and only then to "../x", so stopping after one pass would let it
    // through. A colon is refused after a single leading letter, as in "c:x", but accepted in
    // "Sym: 1.xml".
    const PathCase cases[] = {
        {"Symbol 1.xml", false, true},
        {"a/b/c.png", false, true},
        {"a/b/", true, true},
        {"Tom&Jerry.png", false, true},
        {"a/b/", false, false},  // a trailing "/" only for folders
        {"", false, false},
        {"/", true, false},
        {"../x", false, false},
        {"a/../../x", false, false},
        {"a/./b", false, false},
        {"..", true, false},
        {"a//b", false, false},
        {"/etc/passwd", false, false},
        {"\\etc\\passwd", false, false},
        {"a\\..\\x", false, false},
        {"C:/x", false, false},
        {"c:x", false, false},
        {"Sym: 1.xml", false, true},
        {"a/\x01b", false, false},
        {"&#046&#046&#047x", false, false},
        {"&#46;&#46;/x", false, false},
        {"&#046&#046", false, false},
        {"a&#047..&#047..&#047x", false, false},
        {"&#x2E;&#x2e;&#x2F;x", false, false},
        {"%2e%2e%2fx", false, false},
        {"%2E%2E/x", false, false},
        {"..%5Cx", false, false},
        {"&#038;#046&#038;#046/x", false, false},  // nested: "&" made first
        {"&amp;#046&amp;#046&amp;#047x", false, false},
        {"%252e%252e%252fx", false, false},
        {"&#047etc", false, false},  // decodes to an absolute path
        {"a&#047b", false, true},    // decodes to "a/b", still inside
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(wadrel::IsSafeContainerPath(c.path, c.folder), c.safe);
    }
}

TEST(WadrelPaths, DecodesSeparatorAndDotReferencesOnce)
{
    // The input mixes a three-digit reference without a semicolon, a two-digit one with it, and a
    // percent escape. After "&#046" the "b" must remain text.
    EXPECT_EQ(wadrel::DecodePathReferences("a&#046b&#047c&#47;d%2Fe"), "a.b/c/d/e");
    EXPECT_EQ(wadrel::DecodePathReferences("plain"), "plain");
}

}  // namespace
