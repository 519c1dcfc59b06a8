// The byte writer, the action records laid over it (lengths, button
// condition records, skip counts) and the debug data collected by id.
#include <gtest/gtest.h>

#include <vector>

#include "ASCompilerShared/AsRecorder.h"
#include "AscTestSupport.h"

namespace {

// Takes the length and not the current position, so the bytes after a SetPos back into the data
// are shown as well.
std::string Written(const AsRecorder& writer)
{
    return asctest::Hex(writer.GetData(), writer.GetLength());
}

// Codes such as 0x96 and 0x88 are followed by a two-byte length, low byte first, while 0x07 stands
// alone. The length is known only when the next action begins, so a block has to finish with
// BeginAction(0) for its last long action to be complete.
TEST(ActionRecorder, LongActionsGetTheLengthOfTheirDataFromTheNextAction)
{
    AsRecorder writer;
    ActionRecorder actions(&writer);
    actions.BeginBlock(false, false);
    actions.BeginAction(0x96);
    const unsigned char data[] = {0x11, 0x22, 0x33};
    writer.PutData(data, 3);
    actions.BeginAction(0x07);
    actions.BeginAction(0);
    EXPECT_EQ(Written(writer), "96 03 00 11 22 33 07 00");
    EXPECT_EQ(actions.lastActionCode, 0);

    // A long action without data, then End.
    writer.Clear();
    // Starting a block again resets the recorder after Clear; without it, the open action of the
    // previous block could still refer to bytes that are gone.
    actions.BeginBlock(false, false);
    actions.BeginAction(0x88);
    actions.BeginAction(0);
    EXPECT_EQ(Written(writer), "88 00 00 00");
    EXPECT_EQ(actions.GetOverflowError(), 0);
}

// A record is a two-byte offset, a two-byte condition, the actions and a closing 0. The first one
// here is 2 + 2 + 1 + 1 = 6 bytes long, which is the value in its offset field.
TEST(ActionRecorder, ButtonRecordsChainTheirOffsetsAndCloseWithEnd)
{
    AsRecorder writer;
    ActionRecorder actions(&writer);
    actions.BeginBlock(true, false);
    // The condition is only remembered here; the record's header is written when an action
    // follows.
    actions.SetCondition(8);
    EXPECT_EQ(writer.GetLength(), 0) << "no record for a condition without actions";
    actions.BeginAction(0x07);
    // A new condition after an action closes the record before it, which is where the first 00
    // after 07 comes from.
    actions.SetCondition(0x0100);
    actions.BeginAction(0x06);
    actions.BeginAction(0);
    // The first record's offset field holds 6, the distance to the second;
    // the last one's stays 0.
    EXPECT_EQ(Written(writer), "06 00 08 00 07 00 00 00 00 01 06 00");

    // A frame block writes no records, and SetCondition does nothing there.
    writer.Clear();
    actions.BeginBlock(false, false);
    actions.SetCondition(0x0100);
    actions.BeginAction(0x07);
    EXPECT_EQ(Written(writer), "07");
}

// The count is one byte that BeginSkip reserves and EndSkip fills in. It belongs to the data of
// the action before it, so 0x8A has the length 3: two bytes for the word 5 and one for the count.
TEST(ActionRecorder, SkipCountsTheActionsThatFollow)
{
    AsRecorder writer;
    ActionRecorder actions(&writer);
    actions.BeginBlock(false, false);
    actions.EndSkip();
    EXPECT_EQ(writer.GetLength(), 0) << "EndSkip without BeginSkip writes nothing";
    actions.BeginAction(0x8A);
    writer.PutWord(5);
    actions.BeginSkip();
    for (int i = 0; i < 3; ++i)
        actions.BeginAction(0x06);
    actions.EndSkip();
    // Comes after EndSkip, so the closing 0 is not among the 3 actions counted.
    actions.BeginAction(0);
    EXPECT_EQ(Written(writer), "8A 03 00 05 00 03 06 06 06 00");
    EXPECT_EQ(actions.GetOverflowError(), 0);
}

// Values their fields cannot hold are kept as errors, never written in part.
TEST(ActionRecorder, FieldsThatCannotHoldTheirValuesAreErrors)
{
    // The lambdas capture nothing, which lets them be stored as plain function pointers; all they
    // work on arrives as arguments.
    struct Case {
        const char* what;
        int error;
        void (*write)(AsRecorder&, ActionRecorder&);
    };
    const Case cases[] = {
        {"action data above 65,535 bytes", kAsErrorActionTooLong,
         [](AsRecorder& w, ActionRecorder& a) {
             a.BeginBlock(false, false);
             a.BeginAction(0x96);
             // 65,536 is one more than a two-byte length can hold.
             const std::vector<unsigned char> data(65536, 0xAB);
             w.PutData(data.data(), static_cast<int>(data.size()));
             a.BeginAction(0);
         }},
        {"a condition record above 65,535 bytes", kAsErrorConditionTooLong,
         [](AsRecorder& w, ActionRecorder& a) {
             a.BeginBlock(true, false);
             a.BeginAction(0x96);
             // Each action fits its own length field. Together they do not fit the record's
             // offset: 65,000 + 1,000 bytes of data, plus codes, lengths, header and closing 0,
             // make 66,011.
             const std::vector<unsigned char> data(65000, 0);
             w.PutData(data.data(), static_cast<int>(data.size()));
             a.BeginAction(0x96);
             w.PutData(data.data(), 1000);
             a.SetCondition(0x0100);
             a.BeginAction(0x07);
         }},
        {"256 actions in a skip", kAsErrorSkipTooLong,
         [](AsRecorder&, ActionRecorder& a) {
             a.BeginBlock(false, false);
             a.BeginSkip();
             // The count is a single byte, and 256 would wrap round to 0.
             for (int i = 0; i < 256; ++i)
                 a.BeginAction(0x06);
             a.EndSkip();
         }},
        {"a skip inside a skip", kAsErrorNestedSkip,
         [](AsRecorder&, ActionRecorder& a) {
             a.BeginBlock(false, false);
             a.BeginSkip();
             a.BeginAction(0x06);
             a.BeginSkip();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AsRecorder writer;
        ActionRecorder actions(&writer);
        c.write(writer, actions);
        // The error has to be read before the next BeginBlock, which resets it.
        EXPECT_EQ(actions.GetOverflowError(), c.error);
        actions.BeginBlock(false, false);
        EXPECT_EQ(actions.GetOverflowError(), 0) << "a fresh block forgets it";
    }
    // 255 actions still fit.
    AsRecorder writer;
    ActionRecorder actions(&writer);
    actions.BeginBlock(false, false);
    actions.BeginSkip();
    for (int i = 0; i < 255; ++i)
        actions.BeginAction(0x06);
    actions.EndSkip();
    EXPECT_EQ(actions.GetOverflowError(), 0);
    // BeginSkip was the first to write in this block, so the count is the very first byte: 255,
    // the largest it can hold.
    EXPECT_EQ(writer.GetData()[0], 0xFF);
}

// Writing takes place at the position, which can lie before the end. The length grows only when
// writing passes it.
TEST(AsRecorder, PositionsStayWithinWhatWasWritten)
{
    AsRecorder writer;
    EXPECT_GE(writer.GetID(), 0);
    EXPECT_LE(writer.GetID(), 32767);
    // Numbers go out low byte first and strings with a closing 0, so 4 + 3 bytes give the length 7
    // that the position checks below rely on.
    writer.PutDWord(0x04030201);
    writer.PutString("ab");
    EXPECT_EQ(Written(writer), "01 02 03 04 61 62 00");
    writer.SetPos(8);
    EXPECT_EQ(writer.GetPos(), 7) << "beyond the length: ignored";
    writer.SetPos(-1);
    EXPECT_EQ(writer.GetPos(), 7);
    writer.SetPos(1);
    writer.PutWord(0xBBAA);
    EXPECT_EQ(Written(writer), "01 AA BB 04 61 62 00") << "overwritten, the length kept";
    int n = -1;
    // The range runs from the given start to the current position, not to the length. After the
    // word written at 1 the position is 3, so two bytes come back.
    auto bytes = writer.GetBytesAt(1, n);
    EXPECT_EQ(asctest::Hex(bytes.get(), n), "AA BB");
    writer.GetBytesAt(writer.GetPos(), n);
    EXPECT_EQ(n, 0);
    writer.Clear();
    EXPECT_EQ(writer.GetLength(), 0);
    EXPECT_EQ(writer.GetPos(), 0);
}

// The entry pointer from Find is kept while offsets and breakpoints are added under the same id,
// and it sees them all. It must not be used after Clear.
TEST(AscDebugRecorder, EntriesAreMadeOnFirstUseAndGoWithClear)
{
    AscDebugRecorder debug;
    const AscAsScript script(3, u"Scene 1: frame 1", u"stop();", 7);
    debug.AddScript(12, &script);
    const AscActionScriptDebug* entry = debug.Find(12);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->GetScripts().size(), 1u);
    EXPECT_EQ(entry->GetScripts()[0]->name, CString(u"Scene 1: frame 1"));
    EXPECT_EQ(entry->GetScripts()[0]->tag, 7u);
    const AsDebugOffset offset{3, 4, 10};
    debug.AddOffset(12, &offset);
    // A breakpoint packs two numbers, 4 in the upper 16 bits and 3 in the lower, which gives the
    // 0x40003 checked below.
    debug.AddBreakpoint(12, (4u << 16) | 3);
    EXPECT_EQ(entry->GetOffsets().size(), 1u);
    EXPECT_EQ(entry->GetBreakpoints(), std::vector<unsigned>{0x40003u});
    EXPECT_EQ(debug.GetEntryCount(), 1);

    debug.Clear();
    EXPECT_EQ(debug.Find(12), nullptr);
    // AddOffset makes the entry just as AddScript did above, so no script has to be added first.
    debug.AddOffset(12, &offset);
    ASSERT_NE(debug.Find(12), nullptr);
    EXPECT_TRUE(debug.Find(12)->GetScripts().empty()) << "a new entry";
    EXPECT_EQ(debug.Find(12)->GetOffsets().size(), 1u);
}

} // namespace
