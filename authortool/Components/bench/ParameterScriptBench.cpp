// The parameter scripts of a movie with many component instances: N
// instances of 20 parameters of the common types (numbers, texts, lists,
// arrays, colours, a collection), written for publishing and in comparison
// mode.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Components/ParameterScript.h"
#include "Components/UserProps.h"

namespace {

// The remainder p % 5 picks the type: four each of numbers, strings, lists and arrays, then three
// colours (p = 4, 9, 14) and one collection (p = 19).
CUserProps InstanceParameters(int instance)
{
    CUserProps list;
    for (int p = 0; p < 20; ++p) {
        NameValueInfo parameter;
        parameter.m_variable.Format(u"param%i", p);
        ValueInfo& value = parameter.m_value;
        switch (p % 5) {
        case 0:
            value.SetType(ValueInfo::kValueTypeNumber);
            // Different for every number parameter in the movie, since p stays below 20: instance
            // 3 with p = 5 gives 65.
            value.SetValue(CString::FromUtf8(std::to_string(instance * 20 + p)));
            break;
        case 1:
            value.SetType(ValueInfo::kValueTypeString);
            // The text itself holds quotes and a backslash, which need escaping inside a quoted
            // script string.
            value.SetValue(CString(u"A label with \"quotes\" and a \\ backslash"));
            break;
        case 2:
            value.SetType(ValueInfo::kValueTypeList);
            for (const char16_t* choice : {u"left", u"right", u"center", u"true"})
                value.AddValue(CString(choice), ValueInfo::kValueTypeString);
            break;
        case 3:
            value.SetType(ValueInfo::kValueTypeArray);
            // All four are added with the string type, although some of them read as numbers.
            for (const char16_t* element : {u"1", u"007", u"word", u"-0.5"})
                value.AddValue(CString(element), ValueInfo::kValueTypeString);
            break;
        default:
            // Of the four values that reach this branch, only the last becomes the collection.
            if (p == 19) {
                value.SetType(ValueInfo::kValueTypeCollection);
                value.m_collectionClass = CString(u"ui.Marks");
                value.m_collectionItem = CString(u"ui.Mark");
                value.AddCollectionItemAttribute(CString(u"label"), CString(), ValueInfo::kValueTypeString, CString(),
                                                 false);
                for (int i = 0; i < 3; ++i)
                    value.AddCollectionItem();
            } else {
                value.SetType(ValueInfo::kValueTypeColor);
                value.SetValue(CString(u"#00FF00"));
            }
            break;
        }
        list.Push(&parameter);
    }
    return list;
}

// The flag is fixed at compile time and changes only the arguments of GetActionString: 1 and no
// name when comparing, 0 and one name shared by all instances when publishing.
template <bool compareOnly>
void BM_ParameterScripts(benchmark::State& state)
{
    std::vector<CUserProps> instances;
    for (int i = 0; i < state.range(0); ++i)
        instances.push_back(InstanceParameters(i));
    ParameterScriptTarget target;
    target.playerVersion = 10;
    target.actionScriptVersion = 3;
    // Drops every line it is handed, so no real output enters the timing.
    target.outputLine = [](const CString&) {};
    for (auto _ : state) {
        // The count belongs to the class, not to one list, so it would carry over from pass to
        // pass. Resetting it lets every pass start from the same state.
        CUserProps::ResetCollectionCount();
        size_t length = 0;
        for (const CUserProps& instance : instances)
            length += static_cast<size_t>(
                instance.GetActionString(target, compareOnly ? 1 : 0, compareOnly ? nullptr : u"gauge1", nullptr,
                                         nullptr)
                    .GetLength());
        benchmark::DoNotOptimize(length);
    }
    // N is the number of instances, not parameters: 2,000 instances mean 40,000 parameters.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParameterScripts<false>)
    ->Name("BM_ParameterScriptsPublish")
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
// Uses the same four sizes as the publishing run, so the two can be compared size by size; change
// both lists together.
BENCHMARK(BM_ParameterScripts<true>)
    ->Name("BM_ParameterScriptsCompare")
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace
