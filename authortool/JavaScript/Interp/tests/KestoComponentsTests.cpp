// The application object's component files (the compiled component files a
// saved document caches, written into a folder), its script interface
// wrappers (one source a class from a template) and its extension movie
// panels, through scripts in the host.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "Utility/Hashing.h"
#include "AppFramework/SketchDoc.h"
#include "JavaScript/Interp/JSObjKesto.h"
#include "JavaScript/Interp/tests/KestoScriptCases.h"
#include "JavaScript/Utility/JSDOMReflection.h"
#include "Library/LibraryController.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "Components/SwcCache.h"
#include "ObjectStore/SwfPage.h"

namespace jstest {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class KestoComponentsTest : public ScriptCaseTest {
protected:
    void SetUp() override
    {
        ScriptCaseTest::SetUp();
        ObjectStoreClassInit();
    }
    // A saved drawing whose compiled clip "Ball" uses a component file
    // cached under `hash`.
    fs::path SaveWithComponent(const std::string& name, const char16_t* hash, std::vector<uint8_t> bytes)
    {
        const fs::path path = m_folder / name;
        CSketchDoc doc(0);
        EXPECT_TRUE(doc.OnNewDocument());
        doc.FreeTransactions(0);
        CString itemPath(u"Ball");
        CSwfPage* item = doc.GetLibraryController()->MakeCompiledClip(itemPath);
        EXPECT_NE(item, nullptr);
        if (!item)
            return path;
        doc.GetLibraryController()->Add(item);
        item->SetRootSymbolID(u"pkg.Ball");
        auto* swc = new CSwc;
        swc->SetHash(hash);
        swc->SetBytes(std::move(bytes));
        doc.GetSwcCache()->AddSwcToCache(hash, swc)->AddReference(item);
        item->SetSwcKey(hash);
        EXPECT_TRUE(doc.OnSaveDocument(CString::FromUtf8(path.string()).GetString()));
        return path;
    }
};

TEST_F(KestoComponentsTest, ADocumentsComponentFilesAreWrittenUnderTheirHashesAndReplaceNothing)
{
    const std::vector<uint8_t> bytes{'P', 'K', 3, 4, 7, 7};
    // A hash that would climb out of the folder is not kept: the file is
    // named after the hash of its bytes, "/" as "_" and "." as "-".
    const fs::path movie = SaveWithComponent("ball.xks", u"../A b/c-9_Z", bytes);
    CString hash = SketchUtilities::MD5HashData(bytes.data(), static_cast<unsigned long>(bytes.size()));
    CSwcCache::SwapInValidChars(hash);
    const std::string name = hash.ToUtf8() + ".swc";
    const std::string beside = hash.ToUtf8() + "_1.swc";
    const fs::path out = m_folder / "made" / "swcs";
    Define(u"movie", URIOf(movie));
    Define(u"out", URIOf(out));
    Define(u"plain", URIOf(m_folder / "ball.xks"));
    ExpectCases({
        {u"ks.writeSwcFiles(movie, out)", u"undefined"},
    });
    ASSERT_TRUE(fs::is_directory(out));
    EXPECT_EQ(Names(out), (std::set<std::string>{name}));
    EXPECT_EQ(Bytes(out / name), std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(Names(m_folder / "made"), (std::set<std::string>{"swcs"}));
    // Again: the same bytes are there already. A different file of that
    // name stays, the component goes beside it.
    ExpectCases({{u"ks.writeSwcFiles(movie, out, true)", u"undefined"}});
    EXPECT_EQ(Names(out).size(), 1u);
    std::ofstream(out / name) << "mine";
    ExpectCases({{u"ks.writeSwcFiles(movie, out)", u"undefined"}});
    EXPECT_EQ(Bytes(out / name), "mine");
    EXPECT_EQ(Bytes(out / beside), std::string(bytes.begin(), bytes.end()));

    ExpectCases({
        {u"ks.writeSwcFiles('', out)", u"error: writeSwcFiles: Argument number 1 is invalid."},
        // The second argument is checked before any URI is read.
        {u"ks.writeSwcFiles('::', '')", u"error: writeSwcFiles: Argument number 2 is invalid."},
        {u"ks.writeSwcFiles('q:nothing', out)", u"error: Invalid URI: q:nothing."},
        {u"ks.writeSwcFiles(movie, 'q:nothing')", u"error: Invalid URI: q:nothing."},
        {u"ks.writeSwcFiles(movie.replace('ball', 'none'), out)", u"error: writeSwcFiles: Argument number 1 is invalid."},
        {u"ks.writeSwcFiles(movie, 'http://example.com/x')", u"error: writeSwcFiles: Argument number 2 is invalid."},
        {u"ks.writeSwcFiles(movie)", u"error: Wrong number of arguments passed to function \"writeSwcFiles\"."},
    });
}

TEST_F(KestoComponentsTest, WrappersAreOneSourceAClassFromTheTemplate)
{
    const CString templ = WriteFile("wrapper.tpl",
                                    "class {{CLASSNAME}} extends {{SUPERCLASS}} ({{APPLICATION}})\n"
                                    "{{#RO_PROPERTIES}}ro {{PROPERTY_NAME}}:{{PROPERTY_TYPE}}\n{{/RO_PROPERTIES}}"
                                    "{{#RW_PROPERTIES}}rw {{PROPERTY_NAME}}:{{PROPERTY_TYPE}}\n{{/RW_PROPERTIES}}"
                                    "{{#METHODS}}function {{AS_METHOD_NAME}}({{#PARAMS}}{{PARAM_NAME}}:{{PARAM_TYPEINFO}}"
                                    "{{OPTIONAL_EQUALS}}{{DEFAULT_VALUE}}{{OPTIONAL_COMMA}}{{/PARAMS}}):{{METHOD_RETURN}}"
                                    "|{{MOD_METHOD_RETURN}}|{{RETURN_DECL}}\n{{/METHODS}}");
    const fs::path out = m_folder / "as";
    fs::create_directories(out);
    std::ofstream(out / "Kesto.as") << "old";
    Define(u"templ", templ);
    Define(u"out", CString::FromUtf8((out / "").string()));
    Define(u"bare", CString::FromUtf8((m_folder / "flat").string()));
    ExpectCases({
        {u"ks.generateKSNOLVWrapper(out, templ)", u"undefined"},
        {u"ks.generateKSNOLVWrapper(bare, templ)", u"undefined"},
        // An unreadable template writes nothing and reports nothing.
        {u"ks.generateKSNOLVWrapper(out + 'none/', templ + '.missing')", u"undefined"},
        {u"ks.generateKSNOLVWrapper(out)", u"error: Wrong number of arguments passed to function \"generateKSNOLVWrapper\"."},
    });
    const std::set<std::string> names = Names(out);
    for (const char* name : {"Kesto.as", "Document.as", "Timeline.as", "ElementFindAndSelect.as"})
        EXPECT_TRUE(names.count(name)) << name;
    const std::string kesto = Bytes(out / "Kesto.as");
    EXPECT_EQ(kesto.rfind("class Kesto extends KestoProHostObject (KestoPro)\n", 0), 0u);
    for (const char* line : {"\nfunction saveDocument(docToSave:Document,fileURI:String=\"\"):Boolean|Boolean|return\n",
                             "\nfunction trace(str:String):void|null|\n",
                             "\nfunction closeDocument(docToClose:Document,promptIfNeeded:Boolean=true):void|null|\n"})
        EXPECT_NE(kesto.find(line), std::string::npos) << line;
    const std::string finding = Bytes(out / "ElementFindAndSelect.as");
    EXPECT_NE(finding.find("\nro obj:Element\nro keyframe:Frame\n"), std::string::npos) << finding;
    EXPECT_EQ(finding.find("\nrw "), std::string::npos);
    EXPECT_TRUE(fs::exists(m_folder / "flatKesto.as"));
    EXPECT_FALSE(fs::exists(out / "none"));
    // Files are written beside and renamed: none is left half-way.
    for (const std::string& name : Names(out))
        EXPECT_EQ(name.find(".writing"), std::string::npos) << name;
    // A folder that cannot be written fails the call with the first file's
    // path; every class was tried.
    const std::string first = CJSDOMReflection::getInstance().GetMap().begin()->first;
    const CString missing = CString::FromUtf8((out / "missing" / "").string());
    ExpectCases({
        {u"ks.generateKSNOLVWrapper(out + 'missing/', templ)",
         u"error: Cannot write file " + missing.Str() + CString::FromUtf8(first).Str() + u".as."},
    });
    EXPECT_FALSE(fs::exists(out / "missing"));
}

// Panels are found by displayed name, or by their movie's file name, in
// the host's order, letter case counting; opening toggles by name.
TEST_F(KestoComponentsTest, ExtensionPanelsAreFoundByNameAndToggled)
{
    int panels[3] = {};
    std::vector<CString> toggled;
    JSObjKesto::AppServices services;
    services.swfPanels = [&panels] {
        return std::vector<JSObjKesto::AppServices::SwfPanelInfo>{
            {CString(u"name"), CString(u"/cfg/WindowSWF/Mixer.swf"), &panels[0]},
            {CString(u"Snippets"), CString(u"/cfg/WindowSWF/sub/Code Snippets.panel.swf"), &panels[1]},
            {CString(u"Mixer"), CString(u"/other/Name.swf"), &panels[2]},
        };
    };
    services.toggleSwfPanel = [&toggled](const CString& name) { toggled.push_back(name); };
    JSObjKesto::SetAppServices(std::move(services));
    ExpectCases({
        {u"ks.getSwfPanel('Name')", u"null"},
        {u"var p = ks.getSwfPanel('name'); [p instanceof SwfPanel, p === ks.getSwfPanel('name')].join()", u"true,false"},
        {u"ks.getSwfPanel('Mixer') instanceof SwfPanel", u"true"},
        // By movie file name: folder and last extension dropped.
        {u"ks.getSwfPanel('Code Snippets.panel', false) instanceof SwfPanel", u"true"},
        {u"ks.getSwfPanel('Snippets', false)", u"null"},
        {u"ks.getSwfPanel('Name', false) instanceof SwfPanel", u"true"},
        {u"ks.getSwfPanel()", u"error: getSwfPanel: Argument number 1 is invalid."},
        {u"ks.openSwfPanel('Mixer'); ks.openSwfPanel('Mixer', false)", u"undefined"},
        {u"ks.openSwfPanel()", u"error: openSwfPanel: Argument number 1 is invalid."},
    });
    EXPECT_EQ(toggled, (std::vector<CString>{CString(u"Mixer"), CString(u"Mixer")}));
    JSObjKesto::SetAppServices({});
    ExpectCases({{u"ks.getSwfPanel('name')", u"null"}, {u"ks.openSwfPanel('x')", u"undefined"}});
}

}  // namespace
}  // namespace jstest
