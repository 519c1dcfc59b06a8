// The component definition: what makes a symbol a component, the parameter
// list read from the definition XML and made again from the class, the
// custom icon and the linked live preview.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "AppFramework/DocumentBase.h"
#include "Components/ComponentDefinition.h"
#include "Components/tests/ParameterFixtures.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/tests/HeldDocument.h"

namespace componentdefinitiontest {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The properties stand in the order b, a on purpose: a list that comes out as a, b must have been
// sorted.
const char kDefinitionXML[] = "<property id=\"b\" type=\"Number\" defaultValue=\"2\"><Inspectable/></property>"
                              "<property id=\"a\" type=\"String\" defaultValue=\"x\"><Inspectable/></property>";

// A compiler that answers from a script of its own, and counts its calls.
class ScriptedCompiler : public IComponentCompiler
{
public:
    // Puts itself in place of the global compiler and remembers the one before, which the
    // destructor puts back. The object therefore has to stay in scope for as long as the test
    // calls the definition.
    ScriptedCompiler() : m_installed(GetComponentCompiler()) { SetComponentCompiler(this); }
    ~ScriptedCompiler() override { SetComponentCompiler(m_installed); }
    // Reports success whatever the text is, so an empty xml stands for a class that has no
    // description rather than for a failed call.
    bool GenerateClassXML(CSketchDoc*, const CString& className, std::string& out) override
    {
        ++classCalls;
        lastClass = className;
        out = xml;
        return true;
    }
    // A failure is an exception, not a false result, so the caller has to catch it. The throw
    // comes before either assignment and leaves linkedFrom and the output as they were.
    bool LinkLivePreviewFromSwf(CSketchDoc*, const uint8_t* swf, size_t length, Bytes& out) override
    {
        if (fail)
            throw std::runtime_error("compiler gone");
        linkedFrom.assign(swf, swf + length);
        out = linked;
        return true;
    }
    std::string xml;
    // Differs from the source movies the tests use, so a result cannot be mistaken for its input.
    Bytes linked = {'F', 'W', 'S', 10, 'L'};
    Bytes linkedFrom;
    CString lastClass;
    int classCalls = 0;
    bool fail = false;

private:
    IComponentCompiler* m_installed;
};

// Any one of three things is enough: a parameter in the list, definition XML, or a live preview
// movie. Each block uses a new definition so that nothing carries over.
TEST(ComponentDefinition, WhatMakesASymbolSmart)
{
    {
        CPropertySymbol d;
        d.m_compiledClipMovie.SetSwfBytes(Bytes{'F', 'W', 'S'});
        d.SetComponentToolTip(CString(u"tip"));
        d.SetActionScriptClass(CString(u"ui.Gauge"));
        d.SetCustomIconID(3);
        EXPECT_FALSE(d.IsSmart()) << "a compiled clip movie, a tool tip, a class and an icon do not count";
    }
    {
        CPropertySymbol d;
        const NameValueInfo p = parameterfixtures::MakeParameter(u"v", u"v", u"1");
        d.m_userProps.Push(&p);
        EXPECT_TRUE(d.IsSmart());
    }
    {
        CPropertySymbol d;
        // Setting the XML only stores it and marks it as changed. The count below is read from
        // m_userProps directly because GetUserProps would parse the XML first.
        d.SetXMLProps(kDefinitionXML);
        EXPECT_TRUE(d.IsSmart()) << "XML not read yet";
        EXPECT_TRUE(d.XMLPropsChanged());
        EXPECT_EQ(d.m_userProps.GetCount(), 0);
    }
    {
        CPropertySymbol d;
        d.m_livePreviewMovie.SetSwfBytes(Bytes{'F', 'W', 'S'});
        EXPECT_TRUE(d.IsSmart());
    }
}

TEST(ComponentDefinition, TheListIsReadFromChangedXmlOnceAndSorted)
{
    CPropertySymbol d;
    d.SetXMLProps(kDefinitionXML);
    // Parses the XML because it is marked as changed, then clears the mark. Later calls give the
    // same list without parsing, which is why the deletion below lasts.
    CUserProps& list = d.GetUserProps();
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list[0].m_variable, CString(u"a")) << "sorted";
    EXPECT_FALSE(d.XMLPropsChanged());
    // Edits to the list stand until the XML changes again.
    list.Delete(0);
    EXPECT_EQ(d.GetUserProps().GetCount(), 1);
    // Marking the XML as changed again discards edits to the list at the next access: the count
    // goes from 1 back to 2.
    EXPECT_TRUE(d.ReloadUserProps(false)) << "XML only: marked changed";
    EXPECT_TRUE(d.XMLPropsChanged());
    EXPECT_EQ(d.GetUserProps().GetCount(), 2);

    // Forced without a class: the XML goes, the list stays.
    EXPECT_TRUE(d.ReloadUserProps(true));
    EXPECT_TRUE(d.m_xmlProps.IsEmpty());
    EXPECT_FALSE(d.XMLPropsChanged());
    EXPECT_EQ(d.GetUserProps().GetCount(), 2);
}

TEST(ComponentDefinition, ASymbolPageMakesItsXmlAgainFromItsClass)
{
    ScriptedCompiler compiler;
    compiler.xml = kDefinitionXML;
    const HeldDocument doc = MakeHeldDocument();
    // The definition inside a page knows that page as its library item. The stand-alone
    // definitions of the tests above have no page and reload from their XML alone.
    CDocumentPage page(HeldModel(*doc));
    CPropertySymbol& d = page.GetPropertySymbol();
    EXPECT_EQ(d.GetLibraryItem(), &page);
    // The XML is made again from the class only for script version 3 and up, so with an older one
    // the rest would have nothing to test.
    if (d.GetActionScriptVersion() < 3) {
        GTEST_SKIP() << "a new document scripts in version " << d.GetActionScriptVersion();
    }
    EXPECT_TRUE(d.ReloadUserProps(true));
    EXPECT_EQ(compiler.classCalls, 0) << "no class, no question";
    d.SetActionScriptClass(CString(u"ui.Gauge"));
    // With a class set, even an unforced reload asks the compiler. The new XML is stored and
    // marked as changed, and the list is built from it by GetUserProps two lines on.
    EXPECT_TRUE(d.ReloadUserProps(false));
    EXPECT_EQ(compiler.lastClass, CString(u"ui.Gauge"));
    EXPECT_TRUE(d.XMLPropsChanged());
    EXPECT_EQ(d.GetUserProps().GetCount(), 2);
    // An empty description leaves the XML empty and the list as it was.
    compiler.xml.clear();
    EXPECT_TRUE(d.ReloadUserProps(true));
    EXPECT_TRUE(d.m_xmlProps.IsEmpty());
    EXPECT_EQ(d.GetUserProps().GetCount(), 2);
    // A copy keeps its own pages.
    CPropertySymbol copy;
    // Assignment copies the contents but not the tie to a page: the movie of the copy has none,
    // and the one in the source still points to its own.
    copy = d;
    EXPECT_EQ(copy.m_livePreviewMovie.GetDocumentPage(), nullptr);
    EXPECT_EQ(d.m_livePreviewMovie.GetDocumentPage(), &page);
}

class DefinitionFiles : public ::testing::Test
{
protected:
    // The folder name holds the process id and the test name, so test runs side by side do not
    // share files. The importer and the two counters are static and outlive a test, so they are
    // replaced or reset here each time.
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("kesto-definition-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
        m_importer = CPropertySymbol::s_iconImporter;
        CPropertySymbol::s_iconImporter = &DefinitionFiles::Import;
        s_imported.clear();
        s_calls = 0;
    }
    // Puts the importer back before the files go. The error code overload keeps a failed removal
    // from throwing out of the teardown.
    void TearDown() override
    {
        CPropertySymbol::s_iconImporter = m_importer;
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    // The stream is a temporary, so the file is flushed and closed at the end of that statement
    // and complete when its path is returned.
    CString Write(const std::string& name, const Bytes& bytes)
    {
        std::ofstream(m_dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return CString::FromUtf8((m_dir / name).string());
    }
    // Takes bytes that start with "PNG" and fills nothing in.
    static bool Import(CMediaBits*, const CString& path, const unsigned char* data, size_t length)
    {
        ++s_calls;
        if (!data || !path.IsEmpty())
            return false;
        s_imported.assign(data, data + length);
        return length >= 3 && data[0] == 'P' && data[1] == 'N' && data[2] == 'G';
    }
    static inline Bytes s_imported;
    static inline int s_calls = 0;
    fs::path m_dir;
    ComponentIconImporter m_importer = nullptr;
};

TEST_F(DefinitionFiles, ACustomIconIsASmallRegularFileOrGivenBytesAndCountsOnlyWithIcon0)
{
    CPropertySymbol d;
    EXPECT_FALSE(d.HasCustomIcon());
    const CString icon = Write("icon.png", Bytes{'P', 'N', 'G', 1});
    EXPECT_TRUE(d.LoadCustomIconFromFile(icon, nullptr, 0));
    EXPECT_EQ(s_imported, (Bytes{'P', 'N', 'G', 1}));
    ASSERT_NE(d.GetCustomIconBits(), nullptr);
    EXPECT_TRUE(d.HasCustomIcon());
    // Choosing a built-in icon hides the bitmap without removing it. The id 36 is out of range and
    // becomes 0, which brings the bitmap back into use.
    d.SetCustomIconID(5);
    EXPECT_FALSE(d.HasCustomIcon()) << "a built-in icon is chosen";
    d.SetCustomIconID(36);
    EXPECT_EQ(d.GetCustomIconID(), 0);
    EXPECT_TRUE(d.HasCustomIcon());

    // Too large, a pipe, a folder: not read; the import is not asked.
    const CString big = Write("big.png", Bytes{'P', 'N', 'G'});
    // Grows the file to one byte over the limit while it still starts with "PNG", so only its size
    // can be the reason to refuse it.
    fs::resize_file(big.ToUtf8(), CPropertySymbol::kMaxCustomIconBytes + 1);
    const std::string fifo = (m_dir / "pipe.png").string();
    // Opening a pipe that has no writer would block, so the kind of file must be checked before it
    // is opened or the test would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int calls = s_calls;
    for (const CString& refused : {big, CString::FromUtf8(fifo), CString::FromUtf8(m_dir.string()),
                                   CString::FromUtf8((m_dir / "none.png").string())})
        EXPECT_FALSE(d.LoadCustomIconFromFile(refused, nullptr, 0)) << refused.ToUtf8();
    EXPECT_EQ(s_calls, calls);
    CMediaBits* bits = d.GetCustomIconBits();
    const unsigned char bad[] = {'G', 'I', 'F'};
    // Bytes given directly do reach the importer, which refuses them for not starting with "PNG".
    EXPECT_FALSE(d.LoadCustomIconFromFile(CString(), bad, sizeof bad));
    EXPECT_EQ(d.GetCustomIconBits(), bits) << "a failed import keeps the bitmap";

    // UpdateCustomIcon loads from the stored path. ResetIcon clears that path along with the
    // bitmap, so the second update has nothing to load and gives false.
    d.SetCustomIconPath(icon);
    EXPECT_TRUE(d.UpdateCustomIcon());
    d.m_iconAssetName = CString(u"M 1.dat");
    d.ResetIcon();
    EXPECT_EQ(d.GetCustomIconBits(), nullptr);
    EXPECT_TRUE(d.GetCustomIconPath().IsEmpty());
    EXPECT_FALSE(d.UpdateCustomIcon());
    // The removed icon's file is forgotten (a definition in a document
    // queues it for deletion with the next save).
    EXPECT_TRUE(d.m_iconAssetName.IsEmpty());
}

TEST_F(DefinitionFiles, TheLinkedLivePreviewKeepsWhereItCameFrom)
{
    ScriptedCompiler compiler;
    const HeldDocument doc = MakeHeldDocument();
    CDocumentPage page(HeldModel(*doc));
    CPropertySymbol& d = page.GetPropertySymbol();
    // A linked movie is put there first, so that a call without any source can be seen to leave it
    // alone.
    d.m_linkedLivePreviewMovie.SetSwfBytes(Bytes{'F', 'W', 'S', 1});
    EXPECT_FALSE(d.CreateBriselLivePreview(doc.get())) << "no source";
    EXPECT_EQ(d.m_linkedLivePreviewMovie.CopySwfBytes(), (Bytes{'F', 'W', 'S', 1}));

    // From a file next to the document: linked, not written with it.
    const Bytes file = {'C', 'W', 'S', 9, 'f'};
    Write("preview.swf", file);
    // The preview is named by a bare file name, so the document needs a path whose folder holds
    // that file.
    DocumentOf(*doc).SetPathName(CString::FromUtf8((m_dir / "doc.ksa").string()).GetString(), false);
    d.m_livePreviewMovie.SetFileName(CString(u"preview.swf"));
    // With the compiled clip also present, the call has two sources to choose from. The order is
    // embedded bytes, then the file, then the clip.
    d.m_compiledClipMovie.SetSwfBytes(Bytes{'F', 'W', 'S', 9, 'c'});
    ASSERT_TRUE(d.CreateBriselLivePreview(doc.get()));
    EXPECT_EQ(compiler.linkedFrom, file) << "the file before the compiled clip";
    EXPECT_FALSE(d.m_persistLinkedLivePreview);
    EXPECT_EQ(d.m_linkedLivePreviewMovie.CopySwfBytes(), compiler.linked);
    EXPECT_EQ(d.m_linkedLivePreviewMovie.GetFileName().Right(4), CString(u".swf"));

    // Embedded bytes come first and are kept with the definition.
    d.m_livePreviewMovie.SetSwfBytes(Bytes{'F', 'W', 'S', 9, 'e'});
    ASSERT_TRUE(d.CreateBriselLivePreview(doc.get()));
    EXPECT_EQ(compiler.linkedFrom, (Bytes{'F', 'W', 'S', 9, 'e'}));
    EXPECT_TRUE(d.m_persistLinkedLivePreview);

    // A failing compiler leaves the linked movie.
    compiler.fail = true;
    // New result bytes make the check below meaningful: the movie must still hold the ones ending
    // in 'L' from the call before.
    compiler.linked = {'F', 'W', 'S', 2};
    EXPECT_FALSE(d.CreateBriselLivePreview(doc.get()));
    EXPECT_EQ(d.m_linkedLivePreviewMovie.CopySwfBytes(), (Bytes{'F', 'W', 'S', 10, 'L'}));
}

} // namespace componentdefinitiontest
