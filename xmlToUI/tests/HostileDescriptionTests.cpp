// Descriptions from extensions and downloads: a refused one builds and
// runs nothing (result 3, its reason and line in the Output panel), a text
// is never opened as a file, and a path must be a regular file of at most
// 1 MiB.
#include <filesystem>
#include <fstream>

#include "xmlToUI/XMLDialogParser.h"
#include "xmlToUI/tests/XmlDialogTestSupport.h"

namespace {

using xmltest::DialogTest;

// Fixture for these tests. Only the file test calls Folder(), and it removes the folder itself as
// its last step.
class HostileDescriptionTest : public DialogTest {
protected:
    std::filesystem::path Folder()
    {
        // current_test_info() is null unless a test is running, so Folder() may only be called
        // from a test's body. The test's name keeps the folders of different tests apart.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const auto folder = std::filesystem::temp_directory_path() / ("kesto_xmltoui_" + std::string(info->name()));
        std::filesystem::create_directories(folder);
        return folder;
    }
};

// Joins count copies of text. The full size is reserved first, so the large inputs below grow
// without reallocating; a count of 0 gives an empty string.
std::u16string Repeat(const std::u16string& text, size_t count)
{
    std::u16string out;
    out.reserve(text.size() * count);
    for (size_t i = 0; i < count; ++i)
        out += text;
    return out;
}

// Opens the dialog and leaves it open: a well-formed description must add its own </dialog>. The
// script stands before whatever is refused, so a parser that ran scripts while still reading would
// be caught.
const std::u16string kLeadingScript = u"<dialog buttons=\"accept\"><script>leading()</script>";

// One refused description. The reason is only a part of the expected message, as it is searched
// for in the output text.
struct HostileCase {
    const char* name;
    std::u16string xml;
    const char16_t* reason;
};

TEST_F(HostileDescriptionTest, ARefusedDescriptionBuildsAndRunsNothing)
{
    // 21 characters times 100,000 is 2,100,000, over 1 MiB (1,048,576), so the size is the reason
    // reported although there are too many elements as well.
    const std::u16string listItems = Repeat(u"<listitem label=\"x\"/>", 100000);
    // 11 characters times 30,000 is 330,000: small enough to pass the size limit and reach the
    // limit on elements.
    const std::u16string fewerItems = Repeat(u"<listitem/>", 30000);
    // About 130,000 characters and 10,001 elements stay under both of those limits, which leaves
    // the depth as the reason.
    const std::u16string nested = Repeat(u"<vbox>", 10000) + u"<label value=\"deep\"/>" + Repeat(u"</vbox>", 10000);
    const std::u16string big = u"<label value=\"" + std::u16string(3u << 20, u'a') + u"\"/>";
    // One more than the 2,000 allowed, in about 38,000 characters.
    const std::u16string buttons = Repeat(u"<button label=\"b\"/>", 2001);
    const HostileCase cases[] = {
        {"entities",
         u"<!DOCTYPE dialog [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>" + kLeadingScript +
             u"<label value=\"&b;\"/></dialog>",
         u"the text declares a document type (line 1)"},
        {"an undeclared entity", kLeadingScript + u"<label value=\"&nope;\"/></dialog>", u"not well-formed XML"},
        {"100,000 list items", kLeadingScript + u"<listbox id=\"l\">" + listItems + u"</listbox></dialog>",
         u"larger than 1 MiB"},
        {"30,000 list items", kLeadingScript + u"<listbox id=\"l\">" + fewerItems + u"</listbox></dialog>",
         u"more than 20,000 elements"},
        {"10,000 nested boxes", kLeadingScript + nested + u"</dialog>", u"nested more than 64 levels deep"},
        {"3 MiB", kLeadingScript + big + u"</dialog>", u"larger than 1 MiB"},
        {"2,001 controls", kLeadingScript + buttons + u"</dialog>", u"more than 2,000 controls"},
        {"a NUL", kLeadingScript + u"\n<label value=\"a" + std::u16string(1, u'\0') + u"b\"/></dialog>",
         u"holds a NUL character (line 2)"},
        {"a lone surrogate", kLeadingScript + u"<label value=\"\xD800\"/></dialog>", u"not well-formed UTF-8 or UTF-16"},
        {"not closed", kLeadingScript + u"<label value=\"x\"/>", u"not well-formed XML"},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Output and scripts are shared by all cases. Without clearing them, a message left by one
        // case could satisfy the next.
        output.text_.clear();
        scripts.clear();
        Build(c.xml);
        EXPECT_TRUE(dialog->GetRefusal().refused);
        EXPECT_TRUE(dialog->GetLayoutItems().empty());
        // A refused dialog still has a root node, but one without children.
        EXPECT_EQ(dialog->GetRoot()->GetChildCount(), 0u);
        bool shown = false;
        EXPECT_EQ(Run([&](CMainDialogBox&) { shown = true; }), 3);
        EXPECT_FALSE(shown);
        EXPECT_TRUE(scripts.empty()) << "the leading script never runs";
        EXPECT_NE(output.text_.find(u"The dialog description was refused: "), std::u16string::npos)
            << CString(output.text_).ToUtf8();
        EXPECT_NE(output.text_.find(c.reason), std::u16string::npos) << CString(output.text_).ToUtf8();
    }
}

TEST_F(HostileDescriptionTest, LimitsAreReportedWithTheirLine)
{
    Build(kLeadingScript + u"\n\n" + Repeat(u"<vbox>\n", 70) + Repeat(u"</vbox>", 70) + u"</dialog>");
    ASSERT_TRUE(dialog->GetRefusal().refused);
    // The 64th box is the 65th level, on line 66.
    EXPECT_EQ(dialog->GetRefusal().line, 66);
    // Within the limits a description is read.
    Build(kLeadingScript + Repeat(u"<vbox>", 60) + u"<label value=\"deep\"/>" + Repeat(u"</vbox>", 60) + u"</dialog>");
    // The dialog, 60 boxes and the label make 62 levels, just under the limit of 64.
    EXPECT_FALSE(dialog->GetRefusal().refused);
    EXPECT_EQ(scripts, (std::vector<std::u16string>{u"leading()"}));
}

TEST_F(HostileDescriptionTest, ATextIsNeverOpenedAsAFileAndAPathMustBeASmallRegularFile)
{
    const auto folder = Folder();
    const auto file = folder / "form.xml";
    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before anything reads it.
    std::ofstream(file, std::ios::binary) << "<dialog buttons=\"accept\"><textbox id=\"t\" value=\"v\"/></dialog>";
    // The text names a file holding a good description: it is text, and no XML.
    Build(file.u16string());
    EXPECT_TRUE(dialog->GetRefusal().refused);
    EXPECT_EQ(Run(nullptr), 3);

    // Builds from a path instead of a text. The old dialog goes first, since it was given the same
    // values that are cleared next.
    const auto build = [&](const std::filesystem::path& path) {
        dialog.reset();
        values.clear();
        dialog = std::make_unique<CRuntimeDialog>(CString(path.u16string()), values, nullptr, nullptr, false);
    };
    build(file);
    EXPECT_FALSE(dialog->GetRefusal().refused);
    EXPECT_EQ(values.at(CString(u"t")), CString(u"v"));
    EXPECT_EQ(dialog->GetSourcePath(), CString(file.u16string()));

    // UTF-16 with its byte-order mark.
    const auto wide = folder / "wide.xml";
    {
        const std::u16string text = u"<dialog><textbox id=\"w\" value=\"\x00e9\"/></dialog>";
        std::ofstream out(wide, std::ios::binary);
        // FF FE marks little-endian UTF-16. Each unit then follows low byte first, whatever the
        // machine's own order: '<' is written as 3C 00.
        out.put(static_cast<char>(0xFF));
        out.put(static_cast<char>(0xFE));
        for (char16_t c : text) {
            out.put(static_cast<char>(c & 0xFF));
            out.put(static_cast<char>(c >> 8));
        }
    }
    build(wide);
    EXPECT_EQ(values.at(CString(u"w")), CString(u"\x00e9"));

    const auto big = folder / "big.xml";
    {
        std::ofstream out(big, std::ios::binary);
        // 2,097,152 letters, twice the limit, in an otherwise well-formed description.
        out << "<dialog><label value=\"" << std::string(2u << 20, 'a') << "\"/></dialog>";
    }
    const auto latin = folder / "latin.xml";
    // In UTF-8 the byte E9 starts a sequence of three bytes. Here a quote follows, so the file is
    // not valid UTF-8, and it has no byte-order mark to say otherwise.
    std::ofstream(latin, std::ios::binary) << "<dialog><label value=\"\xe9\"/></dialog>";
    // In turn a directory, a file over the limit, one with malformed text and one that does not
    // exist.
    for (const auto& refused : {folder, big, latin, folder / "missing.xml"}) {
        SCOPED_TRACE(refused.string());
        build(refused);
        EXPECT_TRUE(dialog->GetRefusal().refused);
        EXPECT_TRUE(dialog->GetLayoutItems().empty());
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
