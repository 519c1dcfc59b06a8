/*
 * Tests the ActionScript text that a parameter list writes to set up a component instance. The
 * helpers build parameters, List gathers them, and Script passes them to GetActionString with a
 * target made by a Recorder, which counts the warnings and keeps the output lines. Most tests
 * compare the returned text, while others check the quoting functions, the defaults flag or the
 * skin file copied beside a movie. The collection counter is static and outlives a single call, so
 * the test that depends on its numbers resets it before and after.
 */
#include "Components/ParameterScript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Components/UserProps.h"
#include "Components/tests/ParameterFixtures.h"
#include "Utility/ConfigurationFolders.h"

namespace {

using parameterfixtures::MakeParameter;

// Stands in for the receiver of warnings and messages. The callbacks in a target hold a pointer to
// this recorder, so it has to stay in place for as long as the target is used. Counts and lines
// add up over all targets made from the same recorder.
struct Recorder {
    ParameterScriptTarget Target(int player, int script)
    {
        ParameterScriptTarget target;
        target.playerVersion = player;
        target.actionScriptVersion = script;
        target.warnSetVariable = [this] { ++setVariableWarnings; };
        target.outputLine = [this](const CString& line) { lines.push_back(line.ToUtf8()); };
        return target;
    }
    int setVariableWarnings = 0;
    std::vector<std::string> lines;
};

CUserProps List(std::initializer_list<NameValueInfo> parameters)
{
    CUserProps props;
    for (const NameValueInfo& p : parameters)
        props.Push(&p);
    return props;
}

// Passes neither defaults nor a flag; the test of the defaults flag calls GetActionString itself.
// Without a path the assignments carry no instance prefix.
std::string Script(const CUserProps& props, const ParameterScriptTarget& target, const char16_t* path = nullptr,
                   bool compareOnly = false)
{
    return props.GetActionString(target, compareOnly ? 1 : 0, path, nullptr, nullptr).ToUtf8();
}

NameValueInfo Elements(const char16_t* variable, ValueInfo::ValueType type,
                       std::initializer_list<std::pair<const char16_t*, const char16_t*>> elements)
{
    NameValueInfo p;
    p.m_variable = CString(variable);
    p.m_value.SetType(type);
    for (const auto& [name, text] : elements) {
        // Only objects and cue points take the element names; for other types the name in each
        // pair is dropped. Every element is added as a String, so a bare 1 in the expected script
        // comes from how the text reads, not from its type.
        if (type == ValueInfo::kValueTypeObject || type == ValueInfo::kValueTypeVideoCuePoints)
            p.m_value.AddValue(CString(name), CString(text), ValueInfo::kValueTypeString);
        else
            p.m_value.AddValue(CString(text), ValueInfo::kValueTypeString);
    }
    return p;
}

// A value as a document may hold it, without the normalising of SetValue.
NameValueInfo Raw(const char16_t* variable, ValueInfo::ValueType type, const char16_t* text)
{
    NameValueInfo p;
    p.m_variable = CString(variable);
    p.m_value.SetType(type);
    // Pushing the element directly lets malformed text such as "1);f(" reach the script writer
    // unchanged.
    p.m_value.m_values.Push(ValueInfo::SubValue(CString(), CString(text), type));
    return p;
}

// Makes a collection with two attributes, a String "label" at index 0 and a Number "at" at index
// 1; SetCollectionItemValue addresses them by these indices. The first item is low/10 and any
// later one high/90. An empty class name or zero items give the edge cases.
NameValueInfo Marks(const char16_t* variable, const char16_t* collectionClass, const char16_t* itemClass, int items)
{
    NameValueInfo p;
    p.m_variable = CString(variable);
    p.m_value.SetType(ValueInfo::kValueTypeCollection);
    p.m_value.m_collectionClass = CString(collectionClass);
    p.m_value.m_collectionItem = CString(itemClass);
    p.m_value.AddCollectionItemAttribute(CString(u"label"), CString(u""), ValueInfo::kValueTypeString, CString(),
                                         false);
    p.m_value.AddCollectionItemAttribute(CString(u"at"), CString(u"0"), ValueInfo::kValueTypeNumber, CString(),
                                         false);
    for (int i = 0; i < items; ++i) {
        p.m_value.AddCollectionItem();
        p.m_value.SetCollectionItemValue(i, 0, CString(i == 0 ? u"low" : u"high"));
        p.m_value.SetCollectionItemValue(i, 1, CString(i == 0 ? u"10" : u"90"));
    }
    return p;
}

TEST(ParameterScript, ThePlayerAndScriptVersionFrameTheAssignments)
{
    const CUserProps props = List({MakeParameter(u"v", u"", u"5", ValueInfo::kValueTypeNumber)});
    // For ActionScript 3 the assignments stand between two guarded statements that switch the
    // inspector setting on and then off. Both are written even when no path names an instance.
    const std::string on = "\n\ntry{\n[\"componentInspectorSetting\"] = true;\n} catch (e:Error) {\n}\n";
    const std::string off = "\n\ntry{\n[\"componentInspectorSetting\"] = false;\n} catch (e:Error) {\n}\n";
    struct Case {
        int player, script;
        std::string text;
    };
    // The clip event depends on the player: load for 5, initialize for 6, construct for 8 and 9.
    // Player 4 gets no script at all, only the SetVariable warning.
    const Case cases[] = {
        {5, 1, "\n\nonClipEvent (load) {\nv=(5);\n}\n"},
        {6, 2, "\n\nonClipEvent (initialize) {\nv=(5);\n}\n"},
        {8, 2, "\n\nonClipEvent (construct) {\nv=(5);\n}\n"},
        {9, 2, "\n\nonClipEvent (construct) {\nv=(5);\n}\n"},
        {10, 3, on + "v=(5);\n" + off},
        {4, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.player << "/" << c.script);
        Recorder r;
        EXPECT_EQ(Script(props, r.Target(c.player, c.script)), c.text);
        EXPECT_EQ(r.setVariableWarnings, c.player < 5 ? 1 : 0);
    }
    // Comparing gives no warning.
    Recorder r;
    Script(props, r.Target(4, 2), nullptr, true);
    EXPECT_EQ(r.setVariableWarnings, 0);

    // The path names the instance and prefixes every assignment.
    EXPECT_EQ(Script(props, r.Target(10, 3), u"gauge1"),
              "\n\ntry{\ngauge1[\"componentInspectorSetting\"] = true;\n} catch (e:Error) {\n}\ngauge1.v=(5);\n"
              "\n\ntry{\ngauge1[\"componentInspectorSetting\"] = false;\n} catch (e:Error) {\n}\n");
}

TEST(ParameterScript, EachValueTypeWritesItsStatement)
{
    struct Case {
        const char* what;
        NameValueInfo parameter;
        std::string older;  // player 8, ActionScript 2
        std::string newer;  // player 10, ActionScript 3
    };
    // An empty variable falls back to the shown name, with its blank turned into an underscore.
    // Empty lists, empty arrays and the class type write nothing. Arrays and objects are filled
    // element by element in the older script but written as one literal in the newer.
    const Case cases[] = {
        {"blank in the name", MakeParameter(u"", u"my var", u"x"), "my_var=\"x\";\n", "my_var=\"x\";\n"},
        {"string", MakeParameter(u"s", u"", u"say \"hi\"\n"), "s=\"say \\\"hi\\\"\\n\";\n",
         "s=\"say \\\"hi\\\"\\n\";\n"},
        {"colour", Raw(u"c", ValueInfo::kValueTypeColor, u"#00FF0a"), "c = 0x00FF0a;\n",
         "c = 0x00FF0a;\n"},
        {"boolean", MakeParameter(u"b", u"", u"true", ValueInfo::kValueTypeBoolean), "b=(true);\n", "b=(true);\n"},
        {"boolean false", MakeParameter(u"b", u"", u"false", ValueInfo::kValueTypeBoolean), "b=(false);\n",
         "b=(false);\n"},
        {"default number", MakeParameter(u"d", u"", u" 007 ", ValueInfo::kValueTypeDefault), "d=7;\n", "d=7;\n"},
        {"default word", MakeParameter(u"d", u"", u"word", ValueInfo::kValueTypeDefault), "d=\"word\";\n",
         "d=\"word\";\n"},
        {"default true", MakeParameter(u"d", u"", u"true", ValueInfo::kValueTypeDefault), "d=true;\n", "d=true;\n"},
        {"list true", Elements(u"l", ValueInfo::kValueTypeList, {{u"", u"true"}}), "l=\"true\";\n",
         "l=\"true\";\n"},
        {"empty list", Elements(u"l", ValueInfo::kValueTypeList, {}), "", ""},
        {"array", Elements(u"a", ValueInfo::kValueTypeArray, {{u"", u"1"}, {u"", u"x"}}),
         "a = [];\na[0]=1;\na[1]=\"x\";\n", "a = [ 1, \"x\"];\n"},
        {"empty array", Elements(u"a", ValueInfo::kValueTypeArray, {}), "", ""},
        {"object", Elements(u"o", ValueInfo::kValueTypeObject, {{u"k\"", u"1"}}), "o = {};\no[\"k\\\"\"]=1;\n",
         "o = { \"k\\\"\": 1};\n"},
        {"cue points", Elements(u"q", ValueInfo::kValueTypeVideoCuePoints, {{u"t", u"100"}, {u"n", u"cue"}}),
         "q = [\n\"t\", 100, \n\"n\", \"cue\"];\n", "q = [\n\"t\", 100, \n\"n\", \"cue\"];\n"},
        {"class", MakeParameter(u"k", u"", u"x", ValueInfo::kValueTypeClass), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CUserProps props = List({c.parameter});
        Recorder r;
        EXPECT_EQ(Script(props, r.Target(8, 2)), "\n\nonClipEvent (construct) {\n" + c.older + "}\n");
        const std::string newer = Script(props, r.Target(10, 3));
        // Cuts the assignments out of the ActionScript 3 frame. The first "}\n" ends the opening
        // catch block, since the brace before "catch" is followed by a blank. The closing frame
        // has to be searched from the end because the opening one starts with the same characters.
        // With no assignments, start equals end and the piece is empty.
        const size_t start = newer.find("}\n") + 2;
        const size_t end = newer.rfind("\n\ntry{");
        EXPECT_EQ(newer.substr(start, end - start), c.newer);
    }
}

TEST(ParameterScript, TextsBecomeLiterals)
{
    struct Case {
        const char16_t* text;
        int player;
        bool listValue;
        const char* literal;
    };
    // Numbers are shortened, so "007" gives 7 and "0.5" gives .5, but "0e5" stays as it is. A bare
    // true and a single-quoted literal are kept for player 6 and quoted for player 5, and a list
    // value is quoted even when it reads true. A text in quotes is kept only if its closing quote
    // is the first unescaped one: in "a\" the last quote is escaped, so the whole text is quoted
    // again.
    const Case cases[] = {
        {u"007", 8, false, "7"},
        {u"0.5", 8, false, ".5"},
        {u"-0.25", 8, false, "-.25"},
        {u"+3", 8, false, "3"},
        {u"0", 8, false, "0"},
        {u"00", 8, false, "0"},
        {u"0e5", 8, false, "0e5"},
        {u"word", 8, false, "\"word\""},
        {u"true", 6, false, "true"},
        {u"true", 5, false, "\"true\""},
        {u"true", 8, true, "\"true\""},
        {u"'x'", 6, false, "'x'"},
        {u"'x'", 5, false, "\"'x'\""},
        {u"\"a\\\"b\"", 8, false, "\"a\\\"b\""},
        // Texts that only look like one literal are quoted as a whole.
        {u"'a\\\\'; f(); //'", 8, false, "\"'a\\\\\\\\'; f(); //'\""},
        {u"'a'+'b'", 8, false, "\"'a'+'b'\""},
        {u"\"a\\\"", 8, false, "\"\\\"a\\\\\\\"\""},
        {u"'a\u2028b'", 8, false, "\"'a\\u2028b'\""},
        {u"x\u2029y\r", 8, false, "\"x\\u2029y\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        EXPECT_EQ(TryToPutInQuotes(CString(c.text), c.player, c.listValue).ToUtf8(), c.literal);
    }
    // Quoting alone keeps the blanks at both ends and doubles the backslash.
    EXPECT_EQ(PutInQuotes(CString(u" a\\b ")).ToUtf8(), "\" a\\\\b \"");
}

TEST(ParameterScript, NoDocumentTextBecomesCode)
{
    // Each faulty parameter carries text that would change the script if copied as it stands, in a
    // variable, a shown name, a value or a class name. The last one is sound and shows that the
    // others do not stop the list from being written.
    const CUserProps props = List({
        MakeParameter(u"x;f()", u"", u"1"),
        MakeParameter(u"", u"9lives", u"1"),
        Raw(u"n", ValueInfo::kValueTypeNumber, u"1);f("),
        Raw(u"b", ValueInfo::kValueTypeBoolean, u"true);f("),
        Raw(u"c", ValueInfo::kValueTypeColor, u"#00FF0"),
        Raw(u"c2", ValueInfo::kValueTypeColor, u"#00FF00;"),
        Marks(u"m", u"ui.Marks;f()", u"ui.Mark", 1),
        MakeParameter(u"ok", u"", u"1"),
    });
    Recorder r;
    const std::string text = Script(props, r.Target(10, 3));
    EXPECT_EQ(text.find("f("), std::string::npos) << text;
    // A faulty number or boolean still gets its statement, with 0 or false as the value, whereas a
    // faulty colour is left out.
    EXPECT_NE(text.find("n=(0);\n"), std::string::npos);
    EXPECT_NE(text.find("b=(false);\n"), std::string::npos);
    // Colour statements have blanks around the equals sign, unlike "n=(0);", so this is the form
    // to look for. One colour has five digits, the other a character after its six.
    EXPECT_EQ(text.find("c ="), std::string::npos);
    EXPECT_EQ(text.find("c2 ="), std::string::npos);
    EXPECT_NE(text.find("ok=\"1\";\n"), std::string::npos);
    EXPECT_EQ(r.lines.size(), 3u);

    // An instance path that is no dotted name writes nothing.
    EXPECT_EQ(Script(props, r.Target(10, 3), u"a[0]"), "");
    // A dotted name is accepted as a path and put before the variable, here while comparing.
    EXPECT_NE(Script(props, r.Target(10, 3), u"clip.inner", true).find("clip.inner.ok=\"1\";\n"), std::string::npos);
    // Comparing warns of nothing.
    Recorder quiet;
    Script(props, quiet.Target(10, 3), nullptr, true);
    EXPECT_TRUE(quiet.lines.empty());
}

TEST(ParameterScript, CollectionsAreNumberedAcrossAMovieAndFromZeroWhenComparing)
{
    const CUserProps props = List({Marks(u"marks", u"ui.Marks", u"ui.Mark", 2), Marks(u"more", u"ui.Marks", u"ui.Mark", 0),
                                   Marks(u"skip", u"", u"ui.Mark", 1)});
    Recorder r;
    CUserProps::ResetCollectionCount();
    const std::string first = Script(props, r.Target(10, 3));
    // The empty collection takes a number too, but the one without a collection class takes none
    // and writes no object, so three parameters advance the counter by two.
    EXPECT_EQ(CUserProps::s_collectionCount, 2);
    EXPECT_NE(first.find("var collObj0:ui.Marks = new ui.Marks();\n"), std::string::npos);
    // The label is quoted as a String and "at" is written bare as a Number.
    EXPECT_NE(first.find("collProps0 = [  { \"label\":\"low\", \"at\":10 },  { \"label\":\"high\", \"at\":90 } ];\n"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("collProps1 = [  ];\n"), std::string::npos);
    EXPECT_NE(first.find("marks = collObj0;\n"), std::string::npos);
    EXPECT_NE(first.find("more = collObj1;\n"), std::string::npos);
    EXPECT_EQ(first.find("collObj2"), std::string::npos);
    // The next instance goes on counting; comparing starts at 0 each time.
    EXPECT_NE(Script(props, r.Target(10, 3)).find("collObj2"), std::string::npos);
    const std::string compared = Script(props, r.Target(10, 3), nullptr, true);
    EXPECT_EQ(compared, Script(props, r.Target(10, 3), nullptr, true));
    EXPECT_NE(compared.find("collObj0"), std::string::npos);
    // Two real runs added two each; the comparing runs in between left the counter alone.
    EXPECT_EQ(CUserProps::s_collectionCount, 4);

    // The ActionScript 2 form builds its items in a loop inside the script and does not use the
    // shared counter: that stands at 4 here, yet the variable is itemObj0.
    const std::string older = Script(List({Marks(u"marks", u"ui.Marks", u"ui.Mark", 1)}), r.Target(8, 2));
    EXPECT_EQ(older, "\n\nonClipEvent (construct) {\n"
                     "\tvar collProps:Array = [{\"label\":\"low\",\"at\":10}];\n"
                     "\tthis.marks = new ui.Marks();\n"
                     "\tvar itemObj0:ui.Mark;\n"
                     "\tvar collProp:Array;\n\tfor ( var i=0; i < collProps.length; i++ ) {\n"
                     "\t\titemObj0 = new ui.Mark();\n"
                     "\t\tcollProp = collProps[i];\n\t\tfor(var itemProps in collProp ) {\n"
                     "\t\t\titemObj0[itemProps] = collProp[itemProps];\n\t\t}\n"
                     "\t\tthis.marks.addItem(itemObj0);\n\t}\n"
                     "}\n");
    // Leaves the static counter at zero for whatever runs next in this process.
    CUserProps::ResetCollectionCount();
}

TEST(ParameterScript, TheDefaultsFlagTellsWhetherEveryValueIsItsDefault)
{
    const CUserProps defaults = List({MakeParameter(u"max", u"maximum", u"100", ValueInfo::kValueTypeNumber),
                                      MakeParameter(u"label", u"label", u"")});
    struct Case {
        const char* what;
        CUserProps instance;
        signed char flag;
    };
    // A parameter with an empty shown name is still matched by its variable, so 50 against 100
    // clears the flag. One that has no counterpart among the defaults is passed over and leaves
    // the flag at 1.
    const Case cases[] = {
        {"equal", defaults, 1},
        {"one differs", List({MakeParameter(u"max", u"maximum", u"50", ValueInfo::kValueTypeNumber),
                              MakeParameter(u"label", u"label", u"")}),
         0},
        {"by variable", List({MakeParameter(u"max", u"", u"50", ValueInfo::kValueTypeNumber)}), 0},
        {"not among the defaults", List({MakeParameter(u"other", u"other", u"1")}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder r;
        // Starts at a value that is neither answer, so a call that left the flag untouched would
        // show.
        signed char flag = 7;
        c.instance.GetActionString(r.Target(10, 3), 0, u"gauge1", &defaults, &flag);
        EXPECT_EQ(flag, c.flag);
        // Without defaults to compare with, the flag is set to 0, also where the call before had
        // just set it to 1.
        c.instance.GetActionString(r.Target(10, 3), 0, u"gauge1", nullptr, &flag);
        EXPECT_EQ(flag, 0);
    }
}

// Needs KESTO_TEST_ROOT to be set and a user configuration folder that can be written to, since
// real files are created in both. One file lies in the skin folder and another outside it,
// directly above the movie's folder.
TEST(ParameterScript, AVideoSkinIsCopiedFromTheSkinFoldersNextToTheMovie)
{
    namespace fs = std::filesystem;
    const char* testRoot = std::getenv("KESTO_TEST_ROOT");
    ASSERT_NE(testRoot, nullptr);
    const CString user = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig);
    ASSERT_FALSE(user.IsEmpty());
    const fs::path skins = fs::path(user.ToUtf8()) / "VUDUvavaror Skins";
    const fs::path movie = fs::path(testRoot) / "skin-movie";
    fs::create_directories(skins);
    fs::remove_all(movie);
    fs::create_directories(movie);
    std::ofstream(skins / "Steel.swf") << "FWS skin";
    std::ofstream(fs::path(testRoot) / "secret.swf") << "not a skin";

    struct Case {
        const char* what;
        const char16_t* element0;
        const char16_t* element1;  // as a document may hold it
        const char* copied;        // the file next to the movie, or ""
        size_t warnings;
    };
    // The cases keep only a pointer into this string, so it has to outlive them.
    const std::u16string elsewhere = u"file://" + CString::FromUtf8(testRoot).Str() + u"/secret.swf";
    // The skin is looked up by its name: Steel.swf is copied although its stored location does not
    // lead to the skin folder. An empty location means no copy, even for a skin that exists. Only
    // the name with "../" leads to an output line.
    const Case cases[] = {
        {"from the skin folder", u"Steel.swf", u"file:///anywhere/Steel.swf", "Steel.swf", 0},
        // The document's location of the skin is not trusted.
        {"a stored location elsewhere", u"secret.swf", elsewhere.c_str(), "", 0},
        {"a climbing name", u"../secret.swf", elsewhere.c_str(), "", 1},
        {"no location", u"Steel.swf", u"", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty movie folder, so a file copied for an earlier one cannot
        // count for the next.
        fs::remove_all(movie);
        fs::create_directories(movie);
        NameValueInfo skin;
        skin.m_variable = CString(u"skin");
        skin.m_value.SetType(ValueInfo::kValueTypeVideoSkin);
        skin.m_value.m_values.Push(ValueInfo::SubValue(CString(), CString(c.element0), ValueInfo::kValueTypeVideoSkin));
        skin.m_value.m_values.Push(ValueInfo::SubValue(CString(), CString(c.element1), ValueInfo::kValueTypeVideoSkin));
        Recorder r;
        ParameterScriptTarget target = r.Target(10, 3);
        target.outputFolder = CString::FromUtf8(movie.string() + "/");
        const std::string text = Script(List({skin}), target, u"video1");
        // The assignment is written in every case, whether or not a file was copied.
        EXPECT_NE(text.find("video1.skin=" + PutInQuotes(CString(c.element0)).ToUtf8() + ";\n"), std::string::npos);
        std::vector<std::string> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(movie))
            files.push_back(entry.path().filename().string());
        EXPECT_EQ(files, *c.copied ? std::vector<std::string>{c.copied} : std::vector<std::string>{});
        EXPECT_EQ(r.lines.size(), c.warnings);
    }
    fs::remove_all(movie);
    fs::remove(skins / "Steel.swf");
    fs::remove(fs::path(testRoot) / "secret.swf");
}

} // namespace
