// Symbols made into compiled clips: the item's name, the question about a
// compiled clip of that name, the one step, the linkage put back, and items
// made from movie bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "History/Undo.h"
#include "Library/LibraryItem.h"
#include "Library/LinkageProps.h"
#include "ASCompiler/tests/support/ScriptedCompiler.h"
#include "MovieTestSupport.h"
#include "ObjectStore/SwfPage.h"
#include "SWFExport/SymbolExport.h"
#include "Utility/DialogHandler.h"

namespace symbolconverttest {

using namespace movietest;

namespace {

// Answers the library conflict question and counts it.
class ConvertConflictAnswer : public kestoprocore::ui::KestoDialogHandler {
public:
    ConvertConflictAnswer(int answer, bool replace) : m_answer(answer), m_replace(replace)
    {
        // The handler is in place from construction to destruction, and the one it displaced then
        // returns. It must therefore be declared before the call that may ask.
        m_previous = kestoprocore::ui::InstallMasterKestoDialogHandler(this);
    }
    ~ConvertConflictAnswer() override { kestoprocore::ui::InstallMasterKestoDialogHandler(m_previous); }
    int DoResolveLibraryConflictAlert(bool& keep, bool& replace, bool& toFolder, bool, int, int choices) override
    {
        ++asked;
        // The proposal arrives in the same reference parameters that carry the answer back, so it
        // is recorded before they are overwritten.
        keptFirst = keep && !replace;
        choiceCount = choices;
        keep = !m_replace;
        replace = m_replace;
        toFolder = false;
        return m_answer;
    }
    int asked = 0;
    bool keptFirst = false;
    int choiceCount = 0;

private:
    int m_answer;
    bool m_replace;
    KestoDialogHandler* m_previous = nullptr;
};

// A document publishing for the script version, with a scene and the
// movie clip "Ball".
// The compiler's library target writes the package, its linker links it.
asctest::CompileScenario PackagingScenario()
{
    asctest::CompileScenario scenario;
    scenario.writeSwc = true;
    scenario.livePreviewXml =
        "<component><library><movieBounds xmin=\"0\" xmax=\"20\" ymin=\"0\" ymax=\"20\"/></library></component>";
    return scenario;
}

struct ConvertDocument {
    // Declared before the document, so it is constructed first and still exists while the document
    // is torn down: members are destroyed in reverse order.
    asctest::ScriptedCompiler compiler{PackagingScenario()};

    explicit ConvertDocument(int actionScript)
    {
        d.doc.AddProfile(CString(u"Default"));
        d.doc.WritePublishProfileInt(u"Vector", u"Version", 10);
        d.doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", actionScript);
        d.doc.WritePublishProfileInt(u"Vector", u"Compress Movie", 0);
        d.AddScene(u"Scene 1");
        ball = d.AddSymbol(u"Ball");
        d.doc.SetFirstSymbol(ball);
        CPicLayer* layer = d.AddLayer(ball, {1});
        d.Put(layer, 0, Still());
    }
    ~ConvertDocument()
    {
        // This body runs before the members go, so the document is still whole when the clips
        // leave it. Clips returns a list of its own, so destroying items does not disturb the
        // loop.
        for (CSwfPage* item : Clips())
            item->Destroy();
    }
    std::vector<CSwfPage*> Clips() const
    {
        std::vector<CLibraryItem*> list;
        d.doc.BuildLibraryItemList(list, 31);
        std::vector<CSwfPage*> out;
        for (CLibraryItem* item : list)
            if (auto* clip = dynamic_cast<CSwfPage*>(item))
                out.push_back(clip);
        return out;
    }
    CSwfPage* AddClip(const char16_t* name)
    {
        // The library keeps the clip after Create, and the destructor finds it again through
        // Clips, so the caller must not delete it.
        auto* clip = new CSwfPage;
        clip->SetLabel(name);
        clip->Create(&d.doc, true);
        return clip;
    }
    static std::string NameOf(CLibraryItem* item)
    {
        CString name;
        item->GetNameForLibrary(name);
        return name.ToUtf8();
    }

    MovieDocument d;
    CDocumentPage* ball = nullptr;
};

}  // namespace

TEST(SymbolConvert, ASymbolBecomesACompiledClipNamedAfterIt) {
  struct Case {
    const char* name;
    const char16_t* existing;  // another item in the symbol's folder
    bool existingIsClip;
    int answer;                // to the question, when asked
    bool replace;
    bool result;
    const char* madeName;      // null: nothing made
    int asked;
  };
  // A symbol with the wanted name only moves the new clip to the next free number. A compiled clip
  // with it brings the question, and the answer decides between numbering, replacing and giving
  // up. The third row differs in letter case, so names must be compared without regard to it.
  const Case cases[] = {
      {"a free name", nullptr, false, 1, false, true, "Ball SWF", 0},
      {"a symbol has the name", u"Ball SWF", false, 1, false, true, "Ball SWF 2", 0},
      {"a compiled clip has it, kept", u"ball swf", true, 1, false, true, "Ball SWF 2", 1},
      {"a compiled clip has it, replaced", u"Ball SWF", true, 1, true, true, "Ball SWF", 1},
      {"the question cancelled", u"Ball SWF", true, 2, false, false, nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConvertDocument cd(3);
    CSwfPage* old = nullptr;
    if (c.existing && c.existingIsClip) {
      old = cd.AddClip(c.existing);
    } else if (c.existing) {
      CDocumentPage* other = cd.d.AddSymbol(c.existing, CDocumentPage::kGraphic);
      // Symbols form a chain through their next page. The other symbol is hooked behind Ball,
      // which the constructor made the first, so that a walk along the chain meets it.
      cd.ball->SetNextPage(other);
    }
    // Steps left from building the document are dropped here, so that whatever GetCurrentUndo
    // returns below was made by the conversion, and null shows that a cancelled one recorded
    // nothing.
    cd.d.doc.FreeTransactions(0);
    ConvertConflictAnswer answer(c.answer, c.replace);
    CSymbolExport e(cd.ball);
    EXPECT_EQ(e.ConvertSymbolToSWF(), c.result);
    EXPECT_EQ(answer.asked, c.asked);
    if (c.asked) {
      EXPECT_TRUE(answer.keptFirst) << "Don't replace is proposed";
      EXPECT_EQ(answer.choiceCount, 2) << "no folder choice";
    }
    CSwfPage* made = e.ConvertedItem();
    if (!c.madeName) {
      EXPECT_EQ(made, nullptr);
      EXPECT_EQ(cd.d.doc.GetCurrentUndo(), nullptr) << "no step";
      continue;
    }
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(ConvertDocument::NameOf(made), c.madeName);
    EXPECT_EQ(made->GetParentID(), cd.ball->GetParentID());
    EXPECT_EQ(made->GetSourceSymbol(), cd.ball);
    EXPECT_EQ(made->GetActionScriptVersion(), 3);
    EXPECT_FALSE(made->GetRootSymbolID().IsEmpty());
    EXPECT_TRUE(made->IsSwcProcessed());
    // The symbol is again without linkage.
    EXPECT_TRUE(cd.ball->GetLinkageProps()->IsNoLinkage());
    ASSERT_NE(cd.d.doc.GetCurrentUndo(), nullptr);
    EXPECT_EQ(cd.d.doc.GetCurrentUndo()->GetDescriptor().GetEditType(), 248);
    if (old) {
      // One comparison covers both outcomes: a replaced clip must be in the trash folder and a
      // kept one must not.
      EXPECT_EQ(old->GetParentID() == kTrashFolderID, c.replace);
    }
  }
}

TEST(SymbolConvert, TheLinkageLentForThePackageIsPutBack) {
  struct Case {
    const char* name;
    int type;
    unsigned char flags;
    const char16_t* className;
  };
  // The rows start from different linkage because putting back must mean the earlier type, flags
  // and class name, not a reset to no linkage. Only the middle row would pass after such a reset.
  const Case cases[] = {
      {"exported, not in the first frame", CLinkageProps::kExported, CLinkageProps::kExportForAS, u"ks.Ball"},
      {"no linkage", CLinkageProps::kNoLinkage, 0, u""},
      {"runtime shared only", CLinkageProps::kExported, CLinkageProps::kExportShared, u"ks.Shared"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConvertDocument cd(3);
    CLinkageProps* linkage = cd.ball->GetLinkageProps();
    linkage->SetLinkageType(c.type);
    linkage->SetExportType(c.flags);
    linkage->SetClassname(c.className);
    CSymbolExport e(cd.ball);
    EXPECT_TRUE(e.ConvertSymbolToSWF());
    EXPECT_NE(e.ConvertedItem(), nullptr);
    EXPECT_EQ(linkage->GetLinkageType(), c.type);
    EXPECT_EQ(linkage->GetExportType(), c.flags);
    EXPECT_EQ(linkage->StoredClassname(), CString(c.className));
  }
}

TEST(SymbolConvert, BelowActionScriptThreeNothingIsConverted) {
  for (int version : {1, 2}) {
    SCOPED_TRACE(version);
    ConvertDocument cd(version);
    cd.d.doc.FreeTransactions(0);
    CSymbolExport e(cd.ball);
    // True does not mean that a clip was made: a script version below 3 is passed over without
    // failure, and only ConvertedItem tells the difference. A null symbol, tried at the end, does
    // count as a failure.
    EXPECT_TRUE(e.ConvertSymbolToSWF());
    EXPECT_EQ(e.ConvertedItem(), nullptr);
    EXPECT_TRUE(cd.Clips().empty());
  }
  CSymbolExport none(nullptr);
  EXPECT_FALSE(none.ConvertSymbolToSWF());
}

TEST(SymbolConvert, MovieBytesBecomeACompiledClipItem) {
  ConvertDocument cd(3);
  // The symbol's own movie.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("kesto-convert-" + std::to_string(::getpid()) + ".swf")).string();
  {
    CSymbolExport e(cd.ball);
    e.SetExportPath(CString::FromUtf8(path));
    ASSERT_TRUE(e.ExportSWF(CString(), nullptr, false, 0));
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> movie(std::istreambuf_iterator<char>(in), {});
  std::filesystem::remove(path);
  // With the usual stage the header takes 21 bytes: 8 for signature, version and length, 9 for the
  // stage rectangle, 2 for the frame rate and 2 for the frame count. A longer movie holds tag data
  // as well.
  ASSERT_GT(movie.size(), 21u);

  struct Case {
    const char* name;
    const char16_t* given;
    const char* expected;
  };
  // The rows convert into one document, so their order matters. The second takes "Ball SWF", made
  // from the symbol's name. The third asks for "Ball", which the symbol has, and since "Ball SWF"
  // is taken by then it ends as "Ball SWF 2".
  const Case cases[] = {
      {"the name given", u"Given", "Given"},
      {"no name", u"", "Ball SWF"},
      {"a taken name", u"Ball", "Ball SWF 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSymbolExport e(cd.ball);
    ASSERT_TRUE(e.ConvertToSWF(CString(u"ks.Ball"), movie.data(), static_cast<int>(movie.size()), CString(c.given)));
    CSwfPage* made = e.ConvertedItem();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(ConvertDocument::NameOf(made), c.expected);
    EXPECT_EQ(made->GetRootSymbolID(), CString(u"ks.Ball"));
    EXPECT_EQ(made->GetSourceSymbol(), cd.ball);
    const SRECT& rect = made->GetMovieRect();
    EXPECT_LT(rect.xmin, rect.xmax);
    EXPECT_EQ(made->m_compiledClipMovie.CopySwfBytes(), movie);
    EXPECT_EQ(made->m_livePreviewMovie.CopySwfBytes(), movie);
    EXPECT_NE(made->m_livePreviewMovie.GetFileName().Find(u".swf"), -1);
  }
  CSymbolExport e(cd.ball);
  // Null data and a zero length are each refused without leaving an item behind, so the count
  // stays at three, one for each row above.
  EXPECT_FALSE(e.ConvertToSWF(CString(u"x"), nullptr, 10, CString()));
  EXPECT_FALSE(e.ConvertToSWF(CString(u"x"), movie.data(), 0, CString()));
  EXPECT_EQ(cd.Clips().size(), 3u);
}

}  // namespace symbolconverttest
