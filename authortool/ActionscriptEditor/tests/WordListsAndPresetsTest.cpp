// The colouring's word lists (the shipped list, then the user's word files)
// and the editor presets (the shipped preset, then the user's files), read
// from the preference folder as outside input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ActionscriptEditor/StringUtilities.h"
#include "ActionscriptEditor/TextEditorColoringManager.h"
#include "ActionscriptEditor/TextEditorProfileList.h"
#include "ActionscriptEditor/tests/CodeEditorTestSupport.h"
#include "revozodod/FileSupport.h"
#include "revozodod/UTF.h"
#include "AppResources/ResourceManager.h"

namespace {

using codeeditortest::CodeEditorTest;
using kestoauth::TextEditorColoringManager;
using kestoauth::TextEditorProfile;
using kestoauth::TextEditorProfileList;

// A missing resource gives an empty string and not an error. Comparing against it alone could pass
// with both sides empty, so the test of the shipped lists also looks for a known word in each.
std::string Resource(const char* name, const char* type)
{
    return kestopro::GetAppResourceManager()->GetText(name, type).value_or("");
}

class WordListTest : public CodeEditorTest {};

TEST_F(WordListTest, WithoutAFolderEachListIsTheShippedResource)
{
    TextEditorColoringManager& lists = TextEditorColoringManager::Instance();
    const struct {
        // A pointer to the getter lets one loop run through the four lists; the call needs the
        // object as well, hence the form (lists.*c.get)().
        std::string (TextEditorColoringManager::*get)();
        const char* resource;
        const char* word;
    } cases[] = {
        {&TextEditorColoringManager::GetASKeywords, "ASKeywords", "if"},
        {&TextEditorColoringManager::GetASIdentifiers, "ASIdentifiers", "gotoAndPlay"},
        {&TextEditorColoringManager::GetJSKSKeywords, "JSKSKeywords", "function"},
        {&TextEditorColoringManager::GetJSKSIdentifiers, "JSKSIdentifiers", "getDocumentDOM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resource);
        const std::string list = (lists.*c.get)();
        EXPECT_EQ(list, Resource(c.resource, "txt"));
        EXPECT_NE(list.find(c.word), std::string::npos);
    }
}

TEST_F(WordListTest, UserWordFilesFollowTheResourceEachAfterALineFeed)
{
    const auto folder = PrefFolder("ActionscriptKeywords");
    // "second" is written before "first", yet "first" is expected first: the order comes from the
    // file names, not from when the files were made.
    WriteFile(folder / "second.txt", "beta");
    WriteFile(folder / "first.txt", "alpha gamma");
    // Skipped: capitals in the extension, an empty title, an empty file,
    // another extension, a folder, a file over 1 MiB.
    WriteFile(folder / "shout.TXT", "loud");
    WriteFile(folder / ".txt", "hidden");
    WriteFile(folder / "empty.txt", "");
    WriteFile(folder / "notes.text", "other");
    // A folder whose own name ends in .txt is neither read as a word file nor searched for the one
    // inside it.
    std::filesystem::create_directories(folder / "deeper.txt");
    WriteFile(folder / "deeper.txt" / "inside.txt", "deep");
    // One byte over the limit, the smallest size that must be refused.
    WriteFile(folder / "huge.txt", std::string(kestoauth::string_utilities::kMaxFileSize + 1, 'w'));

    // The line feed goes in front of each user file, so the result is the resource, "\nalpha
    // gamma", then "\nbeta", with nothing after the last word.
    const std::string expected = Resource("ASKeywords", "txt") + "\nalpha gamma\nbeta";
    EXPECT_EQ(TextEditorColoringManager::Instance().GetASKeywords(), expected);
    // Read once: later files are seen after a restart only.
    WriteFile(folder / "third.txt", "delta");
    EXPECT_EQ(TextEditorColoringManager::Instance().GetASKeywords(), expected);
    // The other lists read folders of their own.
    EXPECT_EQ(TextEditorColoringManager::Instance().GetASIdentifiers(), Resource("ASIdentifiers", "txt"));
}

TEST_F(WordListTest, AListThatCameOutEmptyIsReadAgain)
{
    // Points the resources at a folder that holds none, so the first read comes out empty. This
    // has to happen before the list is first asked for, since a list with text in it is kept.
    app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(PrefFolder("NoResources")));
    TextEditorColoringManager& lists = TextEditorColoringManager::Instance();
    EXPECT_EQ(lists.GetJSKSKeywords(), "");
    WriteFile(PrefFolder("JavascriptKeywords") / "mine.txt", "yield");
    // The line feed is there even though the resource part is empty, so the result begins with it.
    EXPECT_EQ(lists.GetJSKSKeywords(), "\nyield");
}

// This test uses no fixture, so it makes its own folder and calls WriteFile through the class
// name.
TEST(StringUtilities, ReadFileTakesWholeRegularFilesOnly)
{
    namespace fs = std::filesystem;
    // The test environment must set this variable: a path can't be built from the null pointer
    // getenv gives for a missing one.
    const fs::path folder = fs::path(std::getenv("KESTO_TEST_ROOT")) / "read";
    fs::create_directories(folder);
    const auto file = [&](const char* name) {
        return revozodod::filesupport::File(revozodod::utility::UTF8to16((folder / name).string()));
    };
    // The length is given because a plain literal would end at the null byte and write "a" alone.
    // Reading back all 3 bytes shows that the content isn't treated as a C string.
    codeeditortest::CodeEditorTest::WriteFile(folder / "a.txt", std::string("a\0b", 3));
    codeeditortest::CodeEditorTest::WriteFile(folder / "empty.txt", "");
    // The starting value shows that a refused read leaves the caller's string as it was.
    std::string bytes = "kept";
    EXPECT_FALSE(kestoauth::ReadFile(file("missing.txt"), bytes));
    EXPECT_FALSE(kestoauth::ReadFile(file("empty.txt"), bytes));
    // Joining an empty name gives the path of the folder itself, which is there but is no regular
    // file.
    EXPECT_FALSE(kestoauth::ReadFile(file(""), bytes));
    EXPECT_EQ(bytes, "kept");
    ASSERT_TRUE(kestoauth::ReadFile(file("a.txt"), bytes));
    EXPECT_EQ(bytes, std::string("a\0b", 3));
}

class PresetTest : public CodeEditorTest {
protected:
    void SetUp() override
    {
        CodeEditorTest::SetUp();
        // The profile list is static and outlives each test, so it is emptied before and after;
        // otherwise the counts would depend on which test ran earlier.
        TextEditorProfileList::m_profiles.clear();
    }
    void TearDown() override
    {
        TextEditorProfileList::m_profiles.clear();
        CodeEditorTest::TearDown();
    }
};

TEST_F(PresetTest, StylesAreReadWhereverTheyStandAndOnlyForMacWhereAnOsIsNamed)
{
    TextEditorProfile profile;
    ASSERT_TRUE(profile.Read(R"(<?xml version="1.0"?>
<presets>
  <style name="default" fore="0 0 0" back="255 255 255" size="10" font="Mono" bold="true" italic="false"/>
  <group><style name="word" fore="128 0 128" os=""/></group>
  <style name="mac" os="mac"/>
  <style name="capital" os="Mac"/>
  <style name="other" os="linux"/>
  <style/>
  <notastyle name="x"/>
</presets>)"));
    // The four are "default", "word" from inside the group, "mac" and the style without
    // attributes. An empty os counts as none given; "Mac" and "linux" are dropped because the
    // comparison is exact, and <notastyle> is another element.
    ASSERT_EQ(profile.m_styles.size(), 4u);
    EXPECT_EQ(profile.m_styles[0].name, u"default");
    EXPECT_EQ(profile.m_styles[0].fore, u"0 0 0");
    EXPECT_EQ(profile.m_styles[0].back, u"255 255 255");
    EXPECT_EQ(profile.m_styles[0].size, u"10");
    EXPECT_EQ(profile.m_styles[0].font, u"Mono");
    EXPECT_EQ(profile.m_styles[0].bold, u"true");
    EXPECT_EQ(profile.m_styles[0].italic, u"false");
    EXPECT_EQ(profile.m_styles[1].name, u"word");
    // An attribute that isn't there reads as an empty string, so a preset may leave out what it
    // doesn't set.
    EXPECT_EQ(profile.m_styles[1].back, u"");
    EXPECT_EQ(profile.m_styles[2].name, u"mac");
    EXPECT_EQ(profile.m_styles[3].name, u"");

    // Not XML: false and nothing added; XML without styles: true.
    TextEditorProfile broken;
    EXPECT_FALSE(broken.Read("<presets><style name='a'>"));
    EXPECT_FALSE(broken.Read(""));
    EXPECT_TRUE(broken.m_styles.empty());
    EXPECT_TRUE(broken.Read("<presets/>"));
    // Documents with entities are refused.
    EXPECT_FALSE(broken.Read("<!DOCTYPE p [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><p><style name=\"&e;\"/></p>"));
    // Checked again after the refusal, so that no style from a half-read document stays behind.
    EXPECT_TRUE(broken.m_styles.empty());
}

TEST_F(PresetTest, TheShippedPresetThenUserFilesAndTheFirstUserFileIsCurrent)
{
    // Only the shipped preset: it is current, with the empty name.
    ASSERT_TRUE(TextEditorProfileList::GetInstance().ReadProfiles());
    ASSERT_EQ(TextEditorProfileList::m_profiles.size(), 1u);
    EXPECT_EQ(TextEditorProfileList::m_profiles[0].m_name, u"");
    // A lower bound only, so the shipped preset may gain styles without breaking the test.
    EXPECT_GE(TextEditorProfileList::m_profiles[0].m_styles.size(), 13u);
    EXPECT_EQ(TextEditorProfileList::m_currentProfileName, u"");

    // Emptied so that the count and order below come from the second read alone.
    TextEditorProfileList::m_profiles.clear();
    const auto folder = PrefFolder("EditorPresets");
    WriteFile(folder / "Night.xml", "<p><style name=\"default\" back=\"0 0 0\"/></p>");
    WriteFile(folder / "Dawn.xml", "<p><style name=\"default\" back=\"255 240 200\"/></p>");
    // From here on each file must be left out without spoiling the read: broken XML, capitals in
    // the extension, an empty title and an empty file.
    WriteFile(folder / "Broken.xml", "<p><style");
    WriteFile(folder / "Loud.XML", "<p/>");
    WriteFile(folder / ".xml", "<p/>");
    WriteFile(folder / "Empty.xml", "");
    ASSERT_TRUE(TextEditorProfileList::GetInstance().ReadProfiles());
    std::vector<std::u16string> names;
    for (const TextEditorProfile& profile : TextEditorProfileList::m_profiles)
        names.push_back(profile.m_name);
    // The shipped preset comes first with its empty name, then the user's files by name: Dawn
    // before Night, although Night was written first.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"", u"Dawn", u"Night"}));
    EXPECT_EQ(TextEditorProfileList::m_currentProfileName, u"Dawn");
    EXPECT_EQ(TextEditorProfileList::m_profiles[2].m_styles.at(0).back, u"0 0 0");
}

TEST_F(PresetTest, WithoutTheShippedPresetUserFilesStillCount)
{
    app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(PrefFolder("NoResources")));
    WriteFile(PrefFolder("EditorPresets") / "Only.xml", "<p/>");
    // The result tells about the shipped preset alone. It is false here although a user file was
    // read, and true in the test above although one was broken.
    EXPECT_FALSE(TextEditorProfileList::GetInstance().ReadProfiles());
    // A document without styles still makes a profile, and with no shipped one before it, it
    // stands at index 0 and becomes current.
    ASSERT_EQ(TextEditorProfileList::m_profiles.size(), 1u);
    EXPECT_EQ(TextEditorProfileList::m_currentProfileName, u"Only");
}

} // namespace
