#include "History/TransactionDescriptor.h"

#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> out;
    std::string digits;
    for (char c : hex) {
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits.push_back(c);
    }
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

std::vector<uint8_t> Written(const TransactionDescriptor& d)
{
    CMemFile file;
    d.WriteClipFile(file);
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

void ReadInto(TransactionDescriptor& d, std::vector<uint8_t> bytes)
{
    CMemFile file(bytes.data(), bytes.size());
    d.ReadClipFile(file);
}

} // namespace

TEST(ClipRecord, LayoutIsCountedUnitsThenSealAndType)
{
    TransactionDescriptor d(7);
    d.SetArguments(1, "x");
    d.Seal();
    // Name "Run Command" (11 units), user "x", script, seal 1, type 7.
    const std::vector<uint8_t> bytes = Written(d);
    const std::vector<uint8_t> head = FromHex("0b000000 5200 7500 6e00 2000 4300 6f00 6d00 6d00 6100 6e00 6400"
                                              "01000000 7800");
    ASSERT_GT(bytes.size(), head.size() + 5);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + head.size()), head);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 5, bytes.end()), FromHex("01 07000000"));
}

TEST(ClipRecord, ReadsBackWhatWasWritten)
{
    TransactionDescriptor d(31);
    d.SetArguments(3, 1, 2, 3);
    d.Seal();
    TransactionDescriptor back;
    ReadInto(back, Written(d));
    EXPECT_EQ(back.GetEditType(), 31);
    EXPECT_EQ(back.GetUndoString(), d.GetUndoString());
    EXPECT_EQ(back.GetUserArgs(), d.GetUserArgs());
    EXPECT_EQ(back.GetJavascript(), d.GetJavascript());
    EXPECT_TRUE(back.IsSealed());
    EXPECT_TRUE(back.GetNonLocUndoString().IsEmpty());   // not carried
    EXPECT_TRUE(back.CanExecute());                      // this session wrote it
    EXPECT_TRUE(back.IsPngIcon());                       // the row was looked up
}

TEST(ClipRecord, EmptyUserArgumentsAndUnknownTypes)
{
    TransactionDescriptor d(11);
    d.SetArguments(0);
    const std::vector<uint8_t> bytes = Written(d);
    TransactionDescriptor back;
    ReadInto(back, bytes);
    EXPECT_TRUE(back.GetUserArgs().IsEmpty());

    // A record of edit type 999: no row, table queries answer defaults.
    TransactionDescriptor unknown;
    ReadInto(unknown, FromHex("01000000 4100 00000000 00000000 00 e7030000"));
    EXPECT_EQ(unknown.GetEditType(), 999);
    EXPECT_EQ(unknown.GetUndoString(), CString(u"A"));
    EXPECT_EQ(unknown.GetIconSize(), 6u);
    EXPECT_STREQ(unknown.GetIconName(), "");
    EXPECT_TRUE(unknown.IsRepeatable());
    EXPECT_FALSE(unknown.IsPhantomEdit());
    EXPECT_EQ(unknown.GetFlags(), 0u);
    // Filling a descriptor without a row changes nothing.
    const TransactionDescriptor before = unknown;
    unknown.SetArguments(1, 5);
    EXPECT_EQ(unknown, before);
    EXPECT_FALSE(unknown.CanExecute());
}

// A record this session did not write may come from any program: its script
// is not offered for running until the user agrees.
TEST(ClipRecord, ScriptFromElsewhereIsNotRunnable)
{
    // Name "A", no user text, script "ks.x();", not sealed, type 7.
    TransactionDescriptor d;
    ReadInto(d, FromHex("01000000 4100 00000000 07000000 6b00 7300 2e00 7800 2800 2900 3b00 00 07000000"));
    EXPECT_EQ(d.GetJavascript(), CString(u"ks.x();"));
    EXPECT_TRUE(d.IsScriptFromOutside());
    EXPECT_FALSE(d.CanExecute());
    d.AcceptOutsideScript();
    EXPECT_TRUE(d.CanExecute());

    // The same script written here first is ours.
    TransactionDescriptor mine;
    mine.SetType(7);
    mine.SetJavascript(CString(u"ks.y();"));
    TransactionDescriptor back;
    ReadInto(back, Written(mine));
    EXPECT_FALSE(back.IsScriptFromOutside());
    // A written record with its script changed afterwards is not.
    std::vector<uint8_t> changed = Written(mine);
    changed[changed.size() - 5 - 4] = 'z';
    TransactionDescriptor tampered;
    ReadInto(tampered, changed);
    EXPECT_TRUE(tampered.IsScriptFromOutside());
}

// A step without a script counts as coming from outside as well when this
// session did not write it: a script pasted beside it must not pass unasked.
TEST(ClipRecord, AStepWithoutScriptFromElsewhereCountsAsOutside)
{
    TransactionDescriptor outside;
    ReadInto(outside, FromHex("01000000 4100 00000000 00000000 00 07000000"));
    EXPECT_TRUE(outside.GetJavascript().IsEmpty());
    EXPECT_TRUE(outside.IsScriptFromOutside());

    TransactionDescriptor mine;
    mine.SetType(7);
    TransactionDescriptor back;
    ReadInto(back, Written(mine));
    EXPECT_FALSE(back.IsScriptFromOutside());
}

TEST(ClipRecord, DamagedRecordsRaiseAndLeaveTheDescriptor)
{
    const std::string cases[] = {
        "",
        "01000000",                                   // name unit missing
        "ffffffff 4100",                              // length far past the data
        "01000000 4100 00000000 00000000",            // seal and type missing
        "01000000 4100 00000000 00000000 00 070000",  // type cut short
        "00000080 00000000",                          // length whose byte count overflows 32 bits
    };
    for (const std::string& hex : cases) {
        SCOPED_TRACE(hex);
        TransactionDescriptor d(95);
        d.SetArguments(1, 0xFF000000u);
        const TransactionDescriptor before = d;
        EXPECT_THROW(ReadInto(d, FromHex(hex)), CArchiveException);
        EXPECT_EQ(d, before);
    }
}
