/*
 * Walks the edit type table up to its end row of type -1 and checks that the numbering is
 * complete, that each template can be filled into a well-formed script, and that chosen rows carry
 * the expected flags and names. SampleArguments derives fitting values from a template, the
 * descriptor fills them in, and CheckScript answers an empty string when it finds nothing to
 * report. Adding an edit type changes the counts stated in the first test.
 */
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"

#include "ScriptCheck.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Arguments of every placeholder kind of a template, strings chosen to need
// every escape.
std::vector<DescriptorArg> SampleArguments(const std::u16string& tpl)
{
    std::vector<DescriptorArg> args;
    for (size_t i = 0; i < tpl.size(); ++i) {
        if (tpl[i] != u'%')
            continue;
        // A star marks an optional placeholder, as in %*S. It is stepped over so that optional
        // ones receive an argument as well.
        size_t k = i + 1;
        if (k < tpl.size() && tpl[k] == u'*')
            ++k;
        if (k >= tpl.size())
            break;
        switch (tpl[k]) {
        case u'B': args.emplace_back(true); break;
        case u'S': args.emplace_back(CString(u"it's \"x\"\\\r\n\u2028\u2029\x01 end")); break;
        case u'd': args.emplace_back(-7); break;
        case u'g': args.emplace_back(1.25); break;
        case u'T':
            // Kinds under T take a second letter, for example %TP for a point. When the template
            // ends right after the T, the 0 matches no case and no argument is added.
            switch (k + 1 < tpl.size() ? tpl[k + 1] : 0) {
            case u'C': args.emplace_back(30); break;
            case u'P': args.emplace_back(SPOINT{30, -40}); break;
            case u'D': args.emplace_back(DescriptorPoint3{20, 40, 60}); break;
            case u'R': args.emplace_back(SRECT{0, 200, 20, 400}); break;
            case u'F': args.emplace_back(0x801A2B3Du); break;
            default: break;
            }
            break;
        default:
            break;
        }
    }
    return args;
}

} // namespace

TEST(EditTypeTable, HoldsEveryEditTypeOnceThenTheEndRow)
{
    std::set<int> seen;
    int rows = 0;
    int emptyTemplates = 0;
    const EditTypeInfo* row = gEditTypeInfo;
    for (; row->editType != -1; ++row, ++rows) {
        // insert reports false in `second` when the type is already in the set, which catches a
        // duplicate row.
        EXPECT_TRUE(seen.insert(row->editType).second) << row->editType;
        ASSERT_NE(row->undoKey, nullptr);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(std::string(row->undoKey).rfind("$$$/", 0), 0u) << row->editType;
        EXPECT_LE(row->mergeKind, 16u);
        EXPECT_TRUE(row->iconSize == 1 || row->iconSize == 2 || row->iconSize == 4 || row->iconSize == 6);
        if (row->scriptFormat[0] == 0)
            ++emptyTemplates;
    }
    // With duplicates ruled out, 389 rows between a smallest type of 0 and a largest of 388 leave
    // no number unused.
    EXPECT_EQ(rows, 389);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), 388);
    EXPECT_EQ(emptyTemplates, 111);
    EXPECT_EQ(row->undoKey, nullptr);
    EXPECT_EQ(FindEditTypeInfo(389), nullptr);
    EXPECT_EQ(FindEditTypeInfo(-2), nullptr);
    // The end row holds -1 itself, so the lookup must not hand that row out as a real edit type.
    EXPECT_EQ(FindEditTypeInfo(-1), nullptr);
}

// Every row's template, filled with arguments of its kinds (and with none),
// gives a script whose strings, brackets and argument lists are whole.
TEST(EditTypeTable, EveryRowMakesAWellFormedReplayScript)
{
    for (const EditTypeInfo* row = gEditTypeInfo; row->editType != -1; ++row) {
        SCOPED_TRACE("edit type " + std::to_string(row->editType));
        const std::u16string tpl(row->scriptFormat);
        const std::vector<DescriptorArg> args = SampleArguments(tpl);
        TransactionDescriptor d(row->editType);
        d.SetArgumentList(static_cast<int>(args.size()), args.data(), args.size());
        EXPECT_EQ(historytest::CheckScript(d.GetJavascript().Str()), "") << d.GetJavascript().ToUtf8();
        // These scripts are made in this session, so only an empty template keeps a descriptor
        // from being executable.
        EXPECT_EQ(d.CanExecute(), !tpl.empty());
        if (!tpl.empty()) {
            const std::u16string script = d.GetJavascript().Str();
            // A template that opens in some other way than these three needs a further alternative
            // here.
            EXPECT_EQ(script.rfind(u"ks.", 0) == 0 || script.rfind(u"var ", 0) == 0 || script.rfind(u"if ", 0) == 0,
                      true);
        }
        // Without arguments the placeholders go whole: strings and brackets
        // stay intact.
        TransactionDescriptor none(row->editType);
        // The call matters even with no arguments: a descriptor that was only given its type still
        // holds the raw template, placeholders included.
        none.SetArguments(0);
        EXPECT_EQ(historytest::CheckScript(none.GetJavascript().Str(), false), "") << none.GetJavascript().ToUtf8();
    }
}

TEST(EditTypeTable, RowsOfNoteCarryTheirFlagsAndNames)
{
    // flagsSet names bits that must be present and flagsClear bits that must be absent. A bit in
    // neither is left open, so a row can gain it without failing here.
    struct Case {
        EDIT_TYPE type;
        uint32_t flagsSet;
        uint32_t flagsClear;
        const char* name;
    };
    const Case cases[] = {
        {13, kEditFlagPhantom, kEditFlagModifiesDocument, "Undefined"},
        {355, kEditFlagPhantom, kEditFlagModifiesDocument | kEditFlagNotRepeatable, "Undefined"},
        {12, kEditFlagNotRepeatable, kEditFlagPhantom | kEditFlagModifiesDocument, "Change Selection"},
        {49, kEditFlagPercentFirst | kEditFlagModifiesDocument, kEditFlagPngIcon, "Instance Alpha"},
        {52, kEditFlagPercentNext, 0, "Instance Tint"},
        {96, kEditFlagTwoDecimals | kEditFlagPngIcon, 0, "Stroke Size"},
        {189, kEditFlagSixDecimals | kEditFlagPngIcon, 0, "Transform"},
        {23, kEditFlagPngIcon, kEditFlagModifiesDocument, "Copy"},
        {364, kEditFlagNotRepeatable | kEditFlagModifiesDocument, 0, "Add Filter"},
        {318, kEditFlagModifiesDocument, kEditFlagNotRepeatable, "Add Filter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const TransactionDescriptor d(c.type);
        EXPECT_EQ(d.GetFlags() & c.flagsSet, c.flagsSet);
        EXPECT_EQ(d.GetFlags() & c.flagsClear, 0u);
        EXPECT_EQ(d.GetNonLocUndoString(), CString(c.name));
    }
    // Both types share one name but differ in their script: 6 has none, while 7 shows its unfilled
    // template, since SetArguments has not been called.
    const TransactionDescriptor six(6), seven(7);
    EXPECT_EQ(six.GetNonLocUndoString(), seven.GetNonLocUndoString());
    EXPECT_TRUE(six.GetJavascript().IsEmpty());
    EXPECT_EQ(seven.GetJavascript(), CString(u"ks.runCommand(%S);"));
    EXPECT_STREQ(TransactionDescriptor(74).GetIconName(), "historystep_fontcolor");
    EXPECT_EQ(TransactionDescriptor(74).GetIconSize(), 6u);
    EXPECT_EQ(TransactionDescriptor(78).GetIconSize(), 2u);
    // This answer decides whether TransactionBlock::BeginTransaction reports the edit to an
    // installed usage log: type 4 is reported, type 2 is not.
    EXPECT_FALSE(TransactionDescriptor(2).GetNeedsPemblyLogging());
    EXPECT_TRUE(TransactionDescriptor(4).GetNeedsPemblyLogging());
}
