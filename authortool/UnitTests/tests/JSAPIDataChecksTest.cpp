// The data checks of the script interface suite's document cases: each
// fails at its first check that does not hold, with that check's own text
// and the name of the routine, and passes on the item it expects.
#include "UnitTests/JSAPITest.h"

#include "ObjectStore/PersistentData.h"
#include "selftest/harness/KestoUnitTests.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace KestoUnitTests;

// The failure text of the check, "" when it passed.
std::string FailureOf(const std::function<void()>& check)
{
    // An empty text stands for a pass, and a row that expects a failure does not accept it, as its
    // condition is not at the start of "". Exceptions of other types are not turned into text and
    // fail the test itself.
    try {
        check();
    } catch (const nubraunittesting::TestFailure& failure) {
        return revozodod::utility::UTF16to8(failure.Message());
    }
    return "";
}

// The data of one item named "myData".
std::unique_ptr<CPersistentData> With(CPersistentDataItem* item)
{
    auto data = std::make_unique<CPersistentData>();
    data->AddDataItem(item);
    return data;
}

// The caller names the item class and the element type follows from the vector, so one helper
// builds the integer, double and byte arrays.
template <class Array, class T>
CPersistentDataItem* ArrayOf(std::vector<T> values)
{
    // The name has to be the one the checks ask for, or they would stop at "item != NULL" before
    // they look at type, length or contents.
    auto* item = new Array(CString(u"myData"));
    item->AddData(std::move(values));
    return item;
}

TEST(JSAPIDataChecks, EachFailsWithItsOwnConditionAndRoutine)
{
    // The arrays are static because the check lambdas capture nothing; arrays with automatic
    // storage could not be handed on from inside them.
    static const int kInts[] = {0, 1, 3, 0};
    static const double kDoubles[] = {3.14, 1.14, 2.0};
    static const unsigned char kBytes[] = {0x61, 0x00, 0x62, 0x00, 0x63, 0x00};
    // These are factories and not ready objects: each call builds new data, so no row shares an
    // item with another.
    const auto integer = [] { return With(new CIntegerPersistentData(CString(u"myData"), 12)); };
    const auto text = [] { return With(new CStringPersistentData(CString(u"myData"), CString(u"Hello, World!"))); };
    const auto ints = [] { return With(ArrayOf<CIntegerArrayPersistentData>(std::vector<int32_t>{0, 1, 3, 0})); };
    const auto doubles = [] { return With(ArrayOf<CDoubleArrayPersistentData>(std::vector<double>{3.14, 1.14, 2.0})); };
    const auto bytes = [] {
        return With(ArrayOf<CByteArrayPersistentData>(std::vector<uint8_t>{0x61, 0x00, 0x62, 0x00, 0x63, 0x00}));
    };
    // With a null condition the check has to pass and the routine of the row is not looked at.
    // Otherwise the condition is the complete text of the check that fails, written as it stands
    // in the routine.
    struct Case {
        const char* what;
        std::function<std::unique_ptr<CPersistentData>()> data;
        std::function<void(const CPersistentData*)> check;
        const char* condition;  // null: passes
        const char* routine;
    };
    // A routine checks the data, then the item, its type and, for an array, its length before its
    // contents. Each failing row meets the conditions ahead of the one it names. Four integers
    // asked for as three fail at "item->m_nInts == len", although the first three are equal and
    // the comparison of contents would have held.
    const Case cases[] = {
        {"no data", [] { return nullptr; },
         [](const CPersistentData* d) { jsapidata::TestIntegerData(d, u"myData", 12); }, "data != NULL",
         "TestIntegerData"},
        {"no item of the name", integer,
         [](const CPersistentData* d) { jsapidata::TestDoubleData(d, u"other", 1); }, "item != NULL", "TestDoubleData"},
        {"integer", integer, [](const CPersistentData* d) { jsapidata::TestIntegerData(d, u"myData", 12); }, nullptr,
         "TestIntegerData"},
        {"integer of another value", integer,
         [](const CPersistentData* d) { jsapidata::TestIntegerData(d, u"myData", 13); }, "item->m_value == val",
         "TestIntegerData"},
        {"a string for an integer", text,
         [](const CPersistentData* d) { jsapidata::TestIntegerData(d, u"myData", 12); },
         "item->Type() == TYPE_INTEGER", "TestIntegerData"},
        {"an integer for a double", integer,
         [](const CPersistentData* d) { jsapidata::TestDoubleData(d, u"myData", 12); }, "item->Type() == TYPE_DOUBLE",
         "TestDoubleData"},
        {"double of another value", [] { return With(new CDoublePersistentData(CString(u"myData"), 3.14)); },
         [](const CPersistentData* d) { jsapidata::TestDoubleData(d, u"myData", 3.15); }, "item->m_value == val",
         "TestDoubleData"},
        {"an integer for a string", integer,
         [](const CPersistentData* d) { jsapidata::TestStringData(d, u"myData", u"12"); },
         "item->Type() == TYPE_STRING", "TestStringData"},
        {"string in another case", text,
         [](const CPersistentData* d) { jsapidata::TestStringData(d, u"myData", u"hello, world!"); },
         "item->m_value.Compare(val) == 0", "TestStringData"},
        {"a string for integers", text,
         [](const CPersistentData* d) { jsapidata::TestIntegerArrayData(d, u"myData", kInts, 4); },
         "item->Type() == TYPE_INTEGER_ARRAY", "TestIntegerArrayData"},
        {"four integers for three", ints,
         [](const CPersistentData* d) { jsapidata::TestIntegerArrayData(d, u"myData", kInts, 3); },
         "item->m_nInts == len", "TestIntegerArrayData"},
        {"other integers", ints,
         [](const CPersistentData* d) {
             // Type and length agree with the item, and only the third value differs, 2 against 3,
             // so the routine gets as far as comparing the contents.
             static const int other[] = {0, 1, 2, 0};
             jsapidata::TestIntegerArrayData(d, u"myData", other, 4);
         },
         "memcmp(item->m_ints, vals, len * sizeof(LONG)) == 0", "TestIntegerArrayData"},
        {"integers", ints, [](const CPersistentData* d) { jsapidata::TestIntegerArrayData(d, u"myData", kInts, 4); },
         nullptr, "TestIntegerArrayData"},
        {"integers for doubles", ints,
         [](const CPersistentData* d) { jsapidata::TestDoubleArrayData(d, u"myData", kDoubles, 3); },
         "item->Type() == TYPE_DOUBLE_ARRAY", "TestDoubleArrayData"},
        {"three doubles for two", doubles,
         [](const CPersistentData* d) { jsapidata::TestDoubleArrayData(d, u"myData", kDoubles, 2); },
         "item->m_nDoubles == len", "TestDoubleArrayData"},
        {"other doubles", doubles,
         [](const CPersistentData* d) {
             // Again only the last value differs, 2.5 against 2.0, with the type and the length of
             // 3 both right.
             static const double other[] = {3.14, 1.14, 2.5};
             jsapidata::TestDoubleArrayData(d, u"myData", other, 3);
         },
         "memcmp(item->m_doubles, vals, len * sizeof(double)) == 0", "TestDoubleArrayData"},
        {"doubles for bytes", doubles,
         [](const CPersistentData* d) { jsapidata::TestByteArrayData(d, u"myData", kBytes, 6); },
         "item->Type() == TYPE_BYTE_ARRAY", "TestByteArrayData"},
        {"six bytes for five", bytes,
         [](const CPersistentData* d) { jsapidata::TestByteArrayData(d, u"myData", kBytes, 5); },
         "item->m_nBytes == len", "TestByteArrayData"},
        {"other bytes", bytes,
         [](const CPersistentData* d) {
             // Six bytes as in the item, with the fifth 0x64 in place of 0x63. The difference lies
             // behind the first element, so a comparison that stopped early would miss it.
             static const unsigned char other[] = {0x61, 0x00, 0x62, 0x00, 0x64, 0x00};
             jsapidata::TestByteArrayData(d, u"myData", other, 6);
         },
         "memcmp(item->m_bytes, val, len) == 0", "TestByteArrayData"},
        {"bytes", bytes, [](const CPersistentData* d) { jsapidata::TestByteArrayData(d, u"myData", kBytes, 6); },
         nullptr, "TestByteArrayData"},
    };
    for (const Case& c : cases) {
        // Holds the data for the whole turn, as the check gets only a raw pointer. The first row's
        // factory returns null, and that null reaches the check as it is.
        const std::unique_ptr<CPersistentData> data = c.data();
        const std::string failure = FailureOf([&] { c.check(data.get()); });
        // This has to come before the comparisons below, which build a std::string from the
        // condition; a null pointer is not allowed there.
        if (!c.condition) {
            EXPECT_EQ(failure, "") << c.what;
            continue;
        }
        // The match has to begin at position 0 and run on into "; file: ". That shows both that
        // this condition was the first to fail and that no explanation follows it.
        EXPECT_EQ(failure.rfind(std::string(c.condition) + "; file: ", 0), 0u) << c.what << ": " << failure;
        // The place reported must be in the source of the checks and not in this file, which only
        // calls them.
        EXPECT_NE(failure.find("JSAPITest.cpp; line: "), std::string::npos) << c.what << ": " << failure;
        const std::string function = std::string("; function: ") + c.routine;
        // Takes the end of the text for comparison. For a text shorter than the routine, std::min
        // makes the start 0, so the two simply differ; a plain subtraction would wrap round and
        // substr would throw std::out_of_range.
        EXPECT_EQ(failure.substr(failure.size() - std::min(failure.size(), function.size())), function)
            << c.what << ": " << failure;
    }
}

} // namespace
