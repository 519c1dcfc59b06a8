// The document-bound compiler over a real document: scene and frame
// numbers, includes beside the document, reports in our message texts, and
// the editors' scanner and text functions.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>

#include "ASCompiler/AuthASCompiler.h"
#include "ASCompiler/AuthPackageManager.h"
#include "ASCompilerShared/AsNode.h"
#include "MovieTestSupport.h"
#include "XMLParser/LibXML2ParseHandler.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"

namespace movietest {
namespace {

namespace fs = std::filesystem;

// Three scenes of 10, 20 and 30 frames; the second has a frame labelled
// "Go" at frame 5.
struct ThreeScenes {
  // Spans are lengths, so the scenes start at document frames 0, 10 and 30 counted from zero. The
  // lengths 4 and 16 put the second keyframe of "Two" at index 4, which is frame 5 counted from
  // one.
  ThreeScenes() {
    first = d.AddScene(u"One");
    d.AddLayer(first, {10});
    second = d.AddScene(u"Two");
    d.AddLayer(second, {4, 16})->FindFrame(4)->SetLabel(CString(u"Go"), CPicFrame::kLabelName);
    third = d.AddScene(u"Three");
    d.AddLayer(third, {30});
  }
  // Builds a new compiler bound to the given page for the one question, so no answer depends on
  // state left by an earlier one. The operation is passed as a member pointer, which limits it to
  // queries without arguments.
  int Ask(CDocumentPage* page, int (CAuthASCompiler::*operation)()) {
    CAuthASCompiler compiler(page, nullptr, nullptr, 6, nullptr, kActionFrame, 0, 1, false, &d.doc);
    return (compiler.*operation)();
  }
  MovieDocument d;
  CDocumentPage* first;
  CDocumentPage* second;
  CDocumentPage* third;
};

TEST(CompilerHost, ScenesAndFramesAreCountedInTheDocument) {
  ThreeScenes s;
  // From "Two" the previous scene starts at 0 and the next at 10 + 20 = 30. The first scene is its
  // own previous one, just as the last is its own next.
  EXPECT_EQ(s.Ask(s.second, &CAuthASCompiler::ResolvePrevScene), 0);
  EXPECT_EQ(s.Ask(s.second, &CAuthASCompiler::ResolveNextScene), 30);
  EXPECT_EQ(s.Ask(s.first, &CAuthASCompiler::ResolvePrevScene), 0);
  EXPECT_EQ(s.Ask(s.third, &CAuthASCompiler::ResolveNextScene), 30) << "the last scene is its own next";
  EXPECT_EQ(s.Ask(s.third, &CAuthASCompiler::ResolvePrevScene), 10);

  // No document is passed here, so the compiler has to find it through the page.
  CAuthASCompiler compiler(s.second, nullptr, nullptr, 6, nullptr, kActionFrame, 0, 1, false, nullptr);
  EXPECT_EQ(compiler.GetDocument(), &s.d.doc) << "the page's document";
  EXPECT_EQ(compiler.ResolveScene(u"Three"), 30);
  // An unknown scene name resolves as null does, to the start of the compiler's own scene: 10 for
  // "Two". A caller therefore can't tell a misspelt name from the current scene by the number.
  EXPECT_EQ(compiler.ResolveScene(u"Nowhere"), compiler.ResolveScene(nullptr));
  EXPECT_EQ(compiler.ResolveScene(nullptr), 10);
  // The answer counts from one within the scene: index 4 gives 5, not 15 as a document frame
  // would. A label that isn't there gives -1.
  EXPECT_EQ(compiler.ResolveFrame(u"go"), 5) << "labels ignore letter case";
  EXPECT_EQ(compiler.ResolveFrame(u"Missing"), -1);
  // Page names are matched with their letter case, unlike frame labels.
  EXPECT_EQ(FindPage(&s.d.doc, u"Two"), s.second);
  EXPECT_EQ(FindPage(&s.d.doc, u"two"), nullptr);

  // Without a page there is no scene to search, and a label gives 0 rather than the -1 of a failed
  // search.
  CAuthASCompiler pageless(6, nullptr, kActionFrame, 0, 1, &s.d.doc);
  EXPECT_EQ(pageless.ResolveFrame(u"Go"), 0);
  EXPECT_EQ(pageless.ResolveNextScene(), 0);

  // The scene numbers reach the code: gotoAndPlay of the next scene.
  CAuthASCompiler compiled(s.second, nullptr, nullptr, 6, nullptr, kActionFrame, 0, 1, false, nullptr);
  compiled.CompileScript(u"nextScene();", kEncodingUTF16, true);
  ASSERT_FALSE(compiled.ErrorsExist());
  ASSERT_GE(compiled.GetOutputLength(), 3);
  EXPECT_EQ(compiled.GetOutputBytes()[0], 0x81) << "ActionGotoFrame";
  // The action code and its two-byte length come first, so the operand is the little-endian word
  // at bytes 3 and 4. It is the zero-based start of "Three", 1E 00 for 30.
  EXPECT_EQ(compiled.GetOutputBytes()[3] | (compiled.GetOutputBytes()[4] << 8), 30);
}

TEST(CompilerHost, IncludesResolveBesideTheSavedDocumentOnly) {
  const fs::path folder = fs::temp_directory_path() / "kesto_compiler_host_includes";
  // The folder name is fixed, so remains of a run that stopped at a failed assertion may still be
  // there. Creating the link again over an old one would throw.
  fs::remove_all(folder);
  fs::create_directories(folder / "doc" / "lib");
  fs::create_directories(folder / "other");
  std::ofstream(folder / "doc" / "lib" / "a.as") << "x = 1;\n";
  std::ofstream(folder / "other" / "secret.as") << "y = 2;\n";
  // The link's own path lies inside the document's folder while its target lies outside. A check
  // of the unresolved path would let it through.
  fs::create_symlink(folder / "other" / "secret.as", folder / "doc" / "lib" / "link.as");

  MovieDocument saved;
  // Just the path is set; movie.xks is not created on disk. Its folder is what includes are
  // resolved against.
  saved.doc.SetPathName(CString::FromUtf8((folder / "doc" / "movie.xks").string()).GetString(), false);
  CAuthASCompiler compiler(6, nullptr, kActionFrame, 0, 1, &saved.doc);
  EXPECT_EQ(compiler.ResolveInclude(u"lib/a.as", u"").ToUtf8(), (folder / "doc" / "lib" / "a.as").string());
  EXPECT_TRUE(compiler.ResolveInclude(u"../other/secret.as", u"").IsEmpty()) << "outside the document's folder";
  EXPECT_TRUE(compiler.ResolveInclude(u"lib/link.as", u"").IsEmpty()) << "a link leading out";
  EXPECT_TRUE(compiler.ResolveInclude(u"lib/none.as", u"").IsEmpty());
  // This file exists, so the empty result comes from the refusal of the path and not from a failed
  // lookup.
  const CString absolute = CString::FromUtf8((folder / "other" / "secret.as").string());
  EXPECT_TRUE(compiler.ResolveInclude(absolute, u"").IsEmpty());

  // A document never saved skips its own folder; the including file's is used.
  MovieDocument unsaved;
  CAuthASCompiler fresh(6, nullptr, kActionFrame, 0, 1, &unsaved.doc);
  // With neither a saved document nor an including file there is no folder to start from, and the
  // result is empty.
  EXPECT_TRUE(fresh.ResolveInclude(u"lib/a.as", u"").IsEmpty());
  const CString including = CString::FromUtf8((folder / "doc" / "main.as").string());
  EXPECT_EQ(fresh.ResolveInclude(u"lib/a.as", including).ToUtf8(), (folder / "doc" / "lib" / "a.as").string());

  // Through a compile: the file's code is there, the refused one is error 1043.
  compiler.CompileScript(u"#include \"lib/a.as\"\n", kEncodingUTF16, true);
  EXPECT_FALSE(compiler.ErrorsExist());
  compiler.CleanCompiler();
  compiler.CompileScript(u"#include \"../other/secret.as\"\n", kEncodingUTF16, true);
  ASSERT_GT(compiler.GetReportCount(), 0);
  EXPECT_EQ(compiler.GetReport(0).GetID(), 1043);
  fs::remove_all(folder);
}

// The shipped message file in the program's configuration folder.
TEST(CompilerHost, ACompileErrorReadsInOurMessageText) {
  const fs::path app = fs::temp_directory_path() / "kesto_compiler_host_app";
  fs::create_directories(app / "Common" / "Configuration" / "ActionScript");
  fs::copy_file(KESTO_ACTIONSCRIPT_ERRORS, app / "Common" / "Configuration" / "ActionScript" / "ActionScriptErrors.xml",
                fs::copy_options::overwrite_existing);
  // The variable is set before the compile so that the message lookup finds the copied file. It
  // belongs to the whole process, so it is unset at the end, before the folder it names is
  // deleted.
  setenv("KESTO_APP_DIR", app.string().c_str(), 1);
  kestopro::InitParserFactory();
  CAuthASCompiler compiler(6, nullptr, kActionFrame, 0, 1, nullptr);
  compiler.CompileScript(u"stop();\ngotoAndPlay(", kEncodingUTF16, true);
  ASSERT_TRUE(compiler.ErrorsExist());
  ASSERT_GT(compiler.GetReportCount(), 0);
  const std::string text = CString(compiler.GetReport(0).GetMessage()).ToUtf8();
  // This phrase in the text would mean that the error's number was not found among the loaded
  // messages. The path searched is printed on failure.
  EXPECT_EQ(text.find("Unknown error ID"), std::string::npos) << text << compiler.ResolveErrorFilePath().ToUtf8();
  EXPECT_EQ(compiler.GetReport(0).GetLine(), 2);
  unsetenv("KESTO_APP_DIR");
  fs::remove_all(app);
}

// eval(...) on the left of an assignment: below player 6, or when the
// document targets a player below 6.
TEST(CompilerHost, EvalOnTheLeftFollowsTheDocumentsPlayer) {
  struct Case {
    int player;
    int documentPlayer;
    bool allowed;
  };
  // Player 5 allows it whatever the document says, player 8 allows it through a document for
  // player 5, and 8 with 10 meets neither condition.
  const Case cases[] = {{5, 10, true}, {8, 5, true}, {8, 10, false}};
  for (const Case& c : cases) {
    MovieDocument d;
    // The version is stored in a publish profile, so the document gets one first if it has none.
    if (d.doc.GetTotalProfiles() == 0)
      d.doc.AddProfile(u"Default");
    d.doc.WritePublishProfileInt(u"Vector", u"Version", c.documentPlayer);
    CAuthASCompiler compiler(c.player, nullptr, kActionFrame, 0, 1, &d.doc);
    EXPECT_EQ(compiler.AllowEvalOnLeftSide(), c.allowed) << c.player << " " << c.documentPlayer;
    compiler.CompileScript(u"eval(\"x\") = 1;", kEncodingUTF16, true);
    // The real compile has to agree with the query: an error appears exactly when the query
    // refuses.
    EXPECT_EQ(compiler.ErrorsExist(), !c.allowed) << c.player << " " << c.documentPlayer;
  }
}

// The conversion of stored actions: player 4, action type 0, flags 0xA53,
// parse only, with a class path manager.
TEST(CompilerHost, StoredActionsParseAsExpressions) {
  CAuthASCompiler compiler(nullptr, nullptr, nullptr, 4, nullptr, kActionFragment, kAsCompileStoredActions, 0, true,
                           nullptr);
  EXPECT_NE(compiler.GetAuthPackageManager(), nullptr);
  CString good(u"_root.ball._x + 10");
  AsNode* root = nullptr;
  // On success the caller holds a reference to the tree and must release it.
  EXPECT_TRUE(compiler.ParseString(kActionFragment, good, kAsCompileStoredActions & 0xFF, &root, 4, 0));
  ASSERT_NE(root, nullptr);
  root->Release();
  EXPECT_FALSE(compiler.ErrorsExist());
  CString bad(u"_root.ball._x + ");
  // The old pointer was released above and is cleared, so that a tree found after the failing
  // parse is known to come from it. Such a tree may or may not exist, hence the conditional
  // release.
  root = nullptr;
  compiler.ParseString(kActionFragment, bad, kAsCompileStoredActions & 0xFF, &root, 4, 0);
  if (root)
    root->Release();
  EXPECT_TRUE(compiler.ErrorsExist());
  EXPECT_GT(compiler.GetReportCount(), 0);
}

TEST(CompilerHost, TheEditorsScannerAndTextFunctions) {
  CActionScriptScan scan;
  const char16_t* text = u"a = 'it';";
  scan.PushStream(text);
  CActionScriptToken token;
  scan.GetToken(token);
  EXPECT_EQ(token.text.ToUtf8(), "a");
  // This call skips the equals sign; the next one reads the literal, whose text comes without its
  // quotes and whose quote character is kept apart.
  scan.GetToken(token);
  scan.GetToken(token);
  EXPECT_EQ(token.quote, u'\'');
  EXPECT_EQ(token.text.ToUtf8(), "it");
  // The argument holds four characters, with a backslash and a t in the middle; the result holds
  // three, with a real tab.
  EXPECT_EQ(scan.UnescapeStringLiteral(u"a\\tb").ToUtf8(), "a\tb");

  struct Case {
    const char16_t* in;
    const char* out;
  };
  // A lone line feed, or a lone carriage return with text after it, becomes a pair, and an
  // existing pair is not doubled. A carriage return at the very end stays alone.
  const Case cases[] = {
      {u"a\nb", "a\r\nb"}, {u"a\rb", "a\r\nb"}, {u"a\r\nb", "a\r\nb"}, {u"a\r", "a\r"}, {u"\n", "\r\n"}, {u"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FixCRLF(c.in).ToUtf8(), c.out);
  EXPECT_EQ(WideStrToCString(nullptr).ToUtf8(), "");
}

}  // namespace
}  // namespace movietest
