/*
 * Checks how a position given by the compiler, a function or file name with a line, is led back to
 * the script the user wrote, and how an error message is worded and placed from it. A hand-built
 * timeline supplies the functions and their line records. One case asks the handler for the record
 * directly, the other sends errors through it and examines what a listener received. The handler
 * is given the timeline by pointer, and results are compared by address, so the timeline must
 * outlive the handlers.
 */
#include <gtest/gtest.h>

#include "ASCompiler/AuthCompilerHandler.h"
#include "ASCompiler/tests/CompilerMessagesListener.h"
#include "ObjectStore/PicFrame.h"

namespace {

using asctest::HeardMessages;

// A timeline of two frame functions as the frame-script classes make them:
// frame1 with one script (lines 0 to 1), frame5 with two (0 to 1, 1 to 3),
// and a generated function covering itself whole.
struct Timeline {
  Timeline() {
    info.m_label = u"Scene 1";
    auto frame1 = std::make_unique<FrameFunctionInfo>();
    frame1->name = "frame1";
    frame1->lineInfos.push_back(Record(0, 1, u"Scene 1, Layer 'actions', Frame 1", &key1));
    auto frame5 = std::make_unique<FrameFunctionInfo>();
    frame5->name = "frame5";
    frame5->lineInfos.push_back(Record(0, 1, u"Scene 1, Layer 'actions', Frame 5", &key5));
    frame5->lineInfos.push_back(Record(1, 3, u"Scene 1, Layer 'more', Frame 5", &key5b));
    auto generated = std::make_unique<FrameFunctionInfo>();
    generated->name = "__setProp";
    auto whole = Record(-1, -1, u"Scene 1, Layer 'x', Frame 2", &keyGenerated);
    whole->generated = true;
    generated->lineInfos.push_back(std::move(whole));
    // The generated function stands first, as AddAutoGenFunction puts it.
    info.m_functions.push_back(std::move(generated));
    info.m_functions.push_back(std::move(frame1));
    info.m_functions.push_back(std::move(frame5));
  }
  std::unique_ptr<LineToNameInfo> Record(int first, int end, const char16_t* location, CPicFrame* key) {
    auto record = std::make_unique<LineToNameInfo>();
    record->startLine = first;
    record->endLine = end;
    record->location = location;
    record->keyframe = key;
    return record;
  }
  // The records hold the addresses of these members, so a Timeline must stay where it was built.
  // Being declared before the info, the keys are also destroyed after it.
  CPicFrame key1, key5, key5b, keyGenerated;
  TimelineInfo info;
};

TEST(AuthCompilerHandler, LinesMapToTheirScripts) {
  Timeline t;
  AuthCompilerHandler handler(nullptr, &t.info);
  const struct {
    const char* file;
    int line;
    LineToNameInfo* expected;  // null: no record
    int lineInScript;
  } cases[] = {
      {"frame1", 1, t.info.m_functions[1]->lineInfos[0].get(), 1},
      {"frame1", 2, t.info.m_functions[1]->lineInfos[0].get(), 0},  // just after the last record
      {"frame1", 3, nullptr, 0},
      {"frame1", 0, nullptr, 0},
      {"frame5", 1, t.info.m_functions[2]->lineInfos[0].get(), 1},
      {"frame5", 2, t.info.m_functions[2]->lineInfos[1].get(), 1},
      {"frame5", 3, t.info.m_functions[2]->lineInfos[1].get(), 2},
      {"frame5", 4, t.info.m_functions[2]->lineInfos[1].get(), 0},
      {"__setProp", 17, t.info.m_functions[0]->lineInfos[0].get(), 0},  // the whole function
      {"frame9", 1, nullptr, 0},
      {"Main.as", 1, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ":" + std::to_string(c.line));
    // No row expects -7, so it shows whether a failed lookup left the output alone.
    int inScript = -7;
    EXPECT_EQ(handler.LookupLineToNameInfo(c.line, c.file, inScript), c.expected);
    if (c.expected)
      EXPECT_EQ(inScript, c.lineInScript);
    else
      EXPECT_EQ(inScript, -7) << "unchanged";
  }
  // Without a timeline nothing is found; after a record other than the last,
  // its end plus one is no match of that record.
  AuthCompilerHandler bare(nullptr);
  int inScript = 0;
  EXPECT_EQ(bare.LookupLineToNameInfo(1, "frame1", inScript), nullptr);
  FrameFunctionInfo gap;
  gap.name = "gap";
  gap.lineInfos.push_back(t.Record(0, 1, u"a", nullptr));
  gap.lineInfos.push_back(t.Record(5, 6, u"b", nullptr));
  TimelineInfo gapped;
  gapped.m_functions.push_back(std::make_unique<FrameFunctionInfo>(std::move(gap)));
  AuthCompilerHandler gaps(nullptr, &gapped);
  EXPECT_EQ(gaps.LookupLineToNameInfo(2, "gap", inScript), nullptr);
  EXPECT_EQ(gaps.LookupLineToNameInfo(7, "gap", inScript), gapped.m_functions[0]->lineInfos[1].get());
  EXPECT_EQ(inScript, 0);
}

TEST(AuthCompilerHandler, MessagesNameTheirPlace) {
  Timeline t;
  CPicFrame* noKey = nullptr;
  const struct {
    const char* what;
    const char* file;
    int line;
    int column;
    int code;
    bool warning;
    const char16_t* location;
    const char16_t* text;
    int infoLine;
    int infoColumn;
    const char16_t* filePath;
    CPicFrame* object;
    // The page stands at the address of key1, so the object alone can't tell a message about the
    // page from one about the script of frame1. This flag does: the page is set only for the
    // former.
    bool onPage;
  } cases[] = {
      {"a frame script line", "frame5", 1, 7, 0, false, u"Scene 1, Layer 'actions', Frame 5, Line 1, Column 7",
       u"Access of undefined property x.", 0, 6, u"", &t.key5, false},
      {"the second script of a frame", "frame5", 3, 2, 1120, false, u"Scene 1, Layer 'more', Frame 5, Line 2, Column 2",
       u"1120: Access of undefined property x.", 1, 1, u"", &t.key5b, false},
      {"a class file", "Main.as", 3, 5, 0, false, u"Main.as, Line 3, Column 5", u"Access of undefined property x.",
       2, 4, u"Main.as", noKey, false},
      {"a warning", "frame1", 1, 1, 1008, true, u"Scene 1, Layer 'actions', Frame 1, Line 1, Column 1",
       u"Warning: 1008: Access of undefined property x.", 0, 0, u"", &t.key1, false},
      {"the unit as a whole", "", -1, -1, 0, false, u"Scene 1", u"Access of undefined property x.", -1, -1, u"",
       &t.key1, true},
      {"a line outside every script", "frame1", 9, 4, 0, false, u"Scene 1", u"Access of undefined property x.", -1,
       -1, u"", &t.key1, true},
  };
  CDocumentPage* page = reinterpret_cast<CDocumentPage*>(&t.key1);  // only its address is compared
  t.info.m_page = page;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Made before the error is sent, and anew for each row, so exactly one message is expected.
    HeardMessages heard;
    AuthCompilerHandler handler(nullptr, &t.info);
    handler.error(c.file, c.line, c.column, "Access of undefined property x.", "", c.code, c.warning);
    ASSERT_EQ(heard.messages.size(), 1u);
    const asctest::HeardMessage& m = heard.messages[0];
    EXPECT_EQ(m.location, CString(c.location));
    EXPECT_EQ(m.text, CString(c.text));
    EXPECT_EQ(m.info.line, c.infoLine);
    EXPECT_EQ(m.info.column, c.infoColumn);
    EXPECT_EQ(CString(m.info.filePath), CString(c.filePath));
    EXPECT_EQ(m.info.object, static_cast<void*>(c.object));
    EXPECT_EQ(m.info.page, c.onPage ? page : nullptr);
    EXPECT_EQ(m.info.isWarning, c.warning);
  }
  // An empty text sends nothing; without a timeline the file names the place.
  HeardMessages heard;
  AuthCompilerHandler handler(nullptr, &t.info);
  handler.error("frame1", 1, 1, "", "", 0, false);
  EXPECT_TRUE(heard.messages.empty());
  AuthCompilerHandler bare(nullptr);
  bare.error("frame1", 2, 3, "m", "", 0, false);
  // The listener has been there since before the empty text, so a count of one also confirms that
  // the empty text added nothing.
  ASSERT_EQ(heard.messages.size(), 1u);
  EXPECT_EQ(heard.messages[0].location, CString(u"frame1, Line 2, Column 3"));
}

}  // namespace
