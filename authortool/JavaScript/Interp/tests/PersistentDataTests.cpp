// Persistent data from scripts: arguments to items and items back to values.
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"

#include <memory>
#include <optional>

#include <js/CompilationAndEvaluation.h>
#include <js/SourceText.h>

#include "JavaScript/Interp/JSPersistentData.h"
#include "ObjectStore/PersistentData.h"

namespace jstest {
namespace {

// Builds persistent data items from script literals and checks the native values, then turns some
// items back into script values and compares their text. Make evaluates the literal, hands its
// three elements to JSToItem and owns what comes back; null means the script failed or the
// arguments were refused. Back goes the other way through ItemToJSVal. The last test stores
// through SetPersistentData into a container instead.
class PersistentDataTest : public RealmTest {
protected:
    // The item the three arguments (script text of each) make; the script
    // text "[name, type, value]".
    std::unique_ptr<CPersistentDataItem> Make(const std::u16string& arguments)
    {
        JS::RootedValue array(cx);
        if (!Evaluate(arguments, &array))
            return nullptr;
        JS::RootedObject obj(cx, &array.toObject());
        JS::RootedValueVector args(cx);
        for (uint32_t i = 0; i < 3; ++i) {
            JS::RootedValue v(cx);
            JS_GetElement(cx, obj, i, &v);
            EXPECT_TRUE(args.append(v));
        }
        // JSToItem hands over a raw pointer that the caller must free; a refusal is null and gives
        // an empty unique_ptr.
        return std::unique_ptr<CPersistentDataItem>(JSPersistentData::JSToItem(cx, 3, args.begin(), u"addData"));
    }
    CString Back(const CPersistentDataItem& item)
    {
        JS::RootedValue value(cx);
        EXPECT_TRUE(JSPersistentData::ItemToJSVal(cx, item, &value));
        return jsinterp::ValueToText(cx, value);
    }
};

TEST_F(PersistentDataTest, ArraysAndScalarsConvertAsTheTypeSays)
{
    auto ints = Make(u"['n', 'integerArray', [1.5, -1.5, '7', true, 2.5, -2.5, NaN, 1e20, -1e20]]");
    ASSERT_TRUE(ints);
    EXPECT_EQ(ints->GetType(), CPersistentDataItem::kIntegerArray);
    // Array elements round with halves going up: 1.5 gives 2, -1.5 gives -1, -2.5 gives -2.
    // Strings and booleans are not converted, so '7' and true give 0, as NaN does, and 1e20 is
    // held at the int32 limit.
    EXPECT_EQ(static_cast<CIntegerArrayPersistentData&>(*ints).GetData(),
              (std::vector<int32_t>{2, -1, 0, 0, 3, -2, 0, 2147483647, -2147483647 - 1}));
    EXPECT_EQ(Back(*ints), CString(u"2,-1,0,0,3,-2,0,2147483647,-2147483648"));

    auto doubles = Make(u"['d', 'DOUBLEARRAY', [1, 2.25, 'x']]");
    ASSERT_TRUE(doubles);
    EXPECT_EQ(static_cast<CDoubleArrayPersistentData&>(*doubles).GetData(), (std::vector<double>{1.0, 2.25, 0.0}));

    auto big = Make(u"['i', 'Integer', 2000000000]");
    ASSERT_TRUE(big);
    EXPECT_EQ(Back(*big), CString(u"2000000000"));
    auto huge = Make(u"['i', 'integer', Infinity]");
    ASSERT_TRUE(huge);
    EXPECT_EQ(static_cast<CIntegerPersistentData&>(*huge).GetValue(), 2147483647);
    auto nan = Make(u"['i', 'integer', NaN]");
    ASSERT_TRUE(nan);
    EXPECT_EQ(static_cast<CIntegerPersistentData&>(*nan).GetValue(), 0);

    auto bytes = Make(u"['b', 'byteArray', 12]");
    ASSERT_TRUE(bytes);
    // The number becomes the text "12" first, then two bytes a character with the low byte first.
    EXPECT_EQ(static_cast<CByteArrayPersistentData&>(*bytes).GetData(), (std::vector<uint8_t>{'1', 0, '2', 0}));
    EXPECT_EQ(Back(*bytes), CString(u"12"));
    auto text = Make(u"['s', 'string', 'caf\\u00e9']");
    ASSERT_TRUE(text);
    EXPECT_EQ(Back(*text), CString(u"caf\u00e9"));
}

TEST_F(PersistentDataTest, ArgumentsThatMakeNoItem)
{
    EXPECT_FALSE(Make(u"['n', 'integerArray', []]"));
    EXPECT_FALSE(Make(u"['n', 'bytearray', '']"));
    EXPECT_FALSE(Make(u"['n', 'float', 1]"));
    // Looks at the three refusals above together, so it must come before the next Make, which does
    // raise an error.
    EXPECT_FALSE(JS_IsExceptionPending(cx)) << "nothing reported";
    EXPECT_FALSE(Make(u"['n', 'doubleArray', {length: 2}]"));
    ASSERT_TRUE(JS_IsExceptionPending(cx));
    JS_ClearPendingException(cx);
}

TEST_F(PersistentDataTest, SettingReplacesTheItemOfTheSameName)
{
    CPersistentData data;
    JS::RootedValueVector args(cx);
    ASSERT_TRUE(args.append(JS::StringValue(jsinterp::NewString(cx, CString(u"k")))));
    ASSERT_TRUE(args.append(JS::StringValue(jsinterp::NewString(cx, CString(u"integer")))));
    ASSERT_TRUE(args.append(JS::Int32Value(4)));
    EXPECT_TRUE(JSPersistentData::SetPersistentData(&data, cx, 3, args.begin(), u"setPersistentData"));
    args[2].setDouble(7.9);
    EXPECT_TRUE(JSPersistentData::SetPersistentData(&data, cx, 3, args.begin(), u"setPersistentData"));
    EXPECT_EQ(data.GetCount(), 1);
    // A single integer drops its fraction, so 7.9 gives 7, where an integerArray element would
    // round to 8.
    EXPECT_EQ(static_cast<CIntegerPersistentData*>(data.GetDataItem(CString(u"k")))->GetValue(), 7);
    EXPECT_FALSE(JSPersistentData::SetPersistentData(nullptr, cx, 3, args.begin(), u"setPersistentData"));
}

}  // namespace
}  // namespace jstest
