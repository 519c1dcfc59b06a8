// The built-in statement functions (gotoAndPlay, play, getURL, loadMovie,
// startDrag, print and the rest), which become statement nodes of their
// own; the features a target player or the host may lack; and the
// resolvers of literal arguments.
#include "ASCompilerShared/AsParse.h"

#include <string>

#include "ASCompilerShared/ActionScriptCompiler.h"
#include "ASCompilerShared/AsCompiler.h"
#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsKeywords.h"
#include "ASCompilerShared/AsParseInternal.h"
#include "ASCompilerShared/AsStatementNodes.h"
#include "ASCompilerShared/AsCodeGen.h"

// Turns calls of built-in functions into statement nodes of their own. ResolveStatementFunction
// takes the keyword id of a plainly named callee to a table record, checks the with depth and the
// argument count, and calls the record's builder through a member pointer. The builders check
// features and literal arguments, tell the context which level the script needs, and return a kept
// node, or null once an error has been reported. Both lookup maps are filled from static tables on
// first use, so CheckFeatureSupport has to go through IsFeatureSupported before it searches for a
// message.
struct AsParse::BuiltInFunction {
    int id;
    int least;
    // -1: no limit.
    int most;
    // False makes ResolveStatementFunction return null inside a "with" block, without an error.
    bool inWith;
    AsNode* (AsParse::*builder)(int, AsList*);
};

// One row of s_features. A negative id ends the table, so a new row must go before that one.
struct AsParse::FeatureRecord {
    int id;
    // The key under which the host is asked for its answer; the parser itself looks features up by
    // id.
    const char16_t* name;
    // 999: only the host can grant it.
    int leastPlayerVersion;
    // 0: no message.
    int message;
};

// Static, so one map serves all parsers. It points into s_BuiltInFunctions and owns no records.
std::map<int, const AsParse::BuiltInFunction*>* AsParse::s_builtInFunctionMap = nullptr;

namespace {

using namespace asparse;

bool IsString(AsNode* node)
{
    // A null node counts as "not a string", so callers can pass a missing argument straight in.
    return node && node->GetType() == kAsNodeString;
}

bool IsNumber(AsNode* node)
{
    return node && node->GetType() == kAsNodeNumber;
}

AsNode* Argument(AsList* arguments, int index)
{
    // An index past the end gives null, which is how builders see an optional argument that was
    // left out.
    return arguments && index < arguments->GetCount() ? arguments->GetElement(index) : nullptr;
}

} // namespace

// Kept in this order; the record without builder ends it.
const AsParse::BuiltInFunction AsParse::s_BuiltInFunctions[] = {
    {0, 1, 2, false, &AsParse::MakeGotoAction},
    {1, 1, 2, false, &AsParse::MakeGotoAction},
    {2, 0, 0, false, &AsParse::MakeGotoAction},
    {3, 0, 0, false, &AsParse::MakeGotoAction},
    {4, 0, 0, false, &AsParse::MakeGotoAction},
    {5, 0, 0, false, &AsParse::MakeGotoAction},
    {6, 0, 0, true, &AsParse::MakeToggleQuality},
    {7, 0, 0, true, &AsParse::MakeStopSounds},
    {8, 0, 0, false, &AsParse::MakePlay},
    {9, 0, 0, false, &AsParse::MakeStop},
    {10, 1, 2, true, &AsParse::MakeFSCommand},
    {69, 0, -1, true, &AsParse::MakeFSCommand2},
    {32, 2, 2, true, &AsParse::MakePrint},
    {33, 2, 2, true, &AsParse::MakePrintAsBitmap},
    {34, 2, 2, true, &AsParse::MakePrint},
    {35, 2, 2, true, &AsParse::MakePrintAsBitmap},
    {11, 1, 1, true, &AsParse::MakeTrace},
    {12, 1, 6, false, &AsParse::MakeStartDrag},
    {13, 0, 0, true, &AsParse::MakeStopDrag},
    {14, 3, 3, false, &AsParse::MakeDuplicateMovieClip},
    {15, 1, 1, false, &AsParse::MakeRemoveMovieClip},
    {16, 2, 2, true, &AsParse::MakeSetVariable},
    {17, 3, 3, true, &AsParse::MakeSetProperty},
    {25, 1, 3, false, &AsParse::MakeGetURL},
    {26, 2, 3, false, &AsParse::MakeLoadMovie},
    {28, 2, 3, false, &AsParse::MakeLoadMovie},
    {27, 2, 3, false, &AsParse::MakeLoadMovie},
    {29, 2, 3, false, &AsParse::MakeLoadMovie},
    {30, 1, 1, false, &AsParse::MakeUnloadMovie},
    {31, 1, 1, false, &AsParse::MakeUnloadMovie},
    {45, 1, 1, true, &AsParse::MakeCall},
    {-1, 0, 0, false, nullptr},
};

// A least version of 0 lets any player pass when the host gives no answer. "drag", with 4, is
// refused for a version 3 player with message 1184.
const AsParse::FeatureRecord AsParse::s_features[] = {
    {1, u"onReleaseOutside", 0, 1181}, {2, u"onDragOver", 0, 1182}, {3, u"onDragOut", 0, 1183},
    {4, u"drag", 4, 1184},             {5, u"loadMovie", 3, 1185},  {6, u"getURL", 0, 1186},
    {7, u"FSCommand", 0, 1187},        {8, u"FSCommand2", 999, 1205}, {9, u"runtimeNumberMinMax", 999, 0},
    {-1, nullptr, 0, 0},
};

// ----- Resolving a call

AsNode* AsParse::ResolveStatementFunction(AsNode* callee, AsList* arguments)
{
    // Other callees, such as the AsArrayReference of a dotted path, give null without an error, so
    // null alone does not mean that something was reported.
    if (!callee || callee->GetType() != kAsNodeVariable)
        return nullptr;
    auto* variable = static_cast<AsVariable*>(callee);
    AsNode* nameNode = variable->GetName();
    if (variable->GetKind() != AsVariable::kPlain || !nameNode || nameNode->GetType() != kAsNodeString)
        return nullptr;
    const CString& name = static_cast<AsString*>(nameNode)->GetString();
    int id = -1;
    if (!AsKeywords::GetInstance()->LookupFunction(name, id))
        return nullptr;
    // Built once, on the first known function name. The loop stops at the record with the null
    // builder, so a row placed after it would not be found.
    if (!s_builtInFunctionMap) {
        s_builtInFunctionMap = new std::map<int, const BuiltInFunction*>;
        for (const BuiltInFunction* function = s_BuiltInFunctions; function->builder; ++function)
            s_builtInFunctionMap->emplace(function->id, function);
    }
    const auto found = s_builtInFunctionMap->find(id);
    // The keyword table may know functions that have no record here; they give null silently too.
    if (found == s_builtInFunctionMap->end())
        return nullptr;
    const BuiltInFunction& function = *found->second;
    if (m_withDepth > 0 && !function.inWith)
        return nullptr;
    // The builders call GetCount without a null check, so a call without a list gets an empty one.
    if (!arguments)
        arguments = Keep(new AsList);
    const int count = arguments->GetCount();
    // Only the outer limits are checked here. startDrag allows 1 to 6, so three arguments pass and
    // are refused later by its builder.
    if (count >= function.least && (function.most < 0 || count <= function.most))
        return (this->*function.builder)(id, arguments);
    // An exact count is reported with one number, a range with two: setProperty with two arguments
    // gives 1036 and "3", getURL without arguments gives 1023 with "1" and "3". A record without
    // limit and with a least of 0 does not get this far.
    if (function.least == function.most)
        Error(1036, name, Decimal(function.least));
    else
        Error(1023, name, Decimal(function.least), Decimal(function.most));
    return nullptr;
}

// ----- Builders

AsNode* AsParse::MakeGotoAction(int id, AsList* arguments)
{
    // The table sends only ids 0 to 5 here; this catches a row that pairs another id with this
    // builder.
    if (id > 5) {
        Error(1038);
        return nullptr;
    }
    // Ids 2 to 5 take no arguments and are passed on as the kind of the AsGoto, so the table ids
    // and the kinds of AsGoto must stay in step.
    if (id >= 2)
        return Keep(new AsGoto(id, nullptr, nullptr));
    const int kind = id == 0 ? AsGoto::kGotoAndStop : AsGoto::kGotoAndPlay;
    // A single argument is the frame. With two, the scene comes first in the script but last in
    // the constructor.
    if (arguments->GetCount() == 1)
        return Keep(new AsGoto(kind, Argument(arguments, 0), nullptr));
    AsNode* scene = Argument(arguments, 0);
    // The scene must be a string literal; a variable or expression gets 1046.
    if (!IsString(scene)) {
        Error(1046);
        return nullptr;
    }
    return Keep(new AsGoto(kind, Argument(arguments, 1), scene));
}

AsNode* AsParse::MakeToggleQuality(int, AsList*)
{
    return Keep(new AsToggleQuality);
}

AsNode* AsParse::MakeStopSounds(int, AsList*)
{
    return Keep(new AsStopSounds);
}

AsNode* AsParse::MakePlay(int, AsList*)
{
    return Keep(new AsPlay);
}

AsNode* AsParse::MakeStop(int, AsList*)
{
    return Keep(new AsStop);
}

AsNode* AsParse::MakeFSCommand(int, AsList* arguments)
{
    if (!CheckFeatureSupport(kFSCommand))
        return nullptr;
    AsNode* argument = Argument(arguments, 1);
    // The second argument is optional in the script, but the node is given two, so an empty string
    // stands in.
    if (arguments->GetCount() < 2)
        argument = Keep(new AsString(CString()));
    return Keep(new AsFSCommand(Argument(arguments, 0), argument));
}

AsNode* AsParse::MakeFSCommand2(int, AsList* arguments)
{
    if (!CheckFeatureSupport(kFSCommand2))
        return nullptr;
    // Takes any number of arguments, so the node gets the whole list instead of single arguments.
    return Keep(new AsFSCommand2(arguments));
}

AsNode* AsParse::MakePrint(int id, AsList* arguments)
{
    m_context->RequireKesto(4);
    // ResolveBoundsType reports its own error, so a negative result only has to end the builder.
    const int bounds = ResolveBoundsType(Argument(arguments, 1));
    if (bounds < 0)
        return nullptr;
    // Ids 32 and 34 share this builder and differ in the last flag alone; 33 and 35 do the same in
    // MakePrintAsBitmap.
    return Keep(new AsPrint(AsPrint::kVectors, Argument(arguments, 0), bounds, id == 34));
}

AsNode* AsParse::MakePrintAsBitmap(int id, AsList* arguments)
{
    m_context->RequireKesto(4);
    const int bounds = ResolveBoundsType(Argument(arguments, 1));
    if (bounds < 0)
        return nullptr;
    return Keep(new AsPrint(AsPrint::kBitmap, Argument(arguments, 0), bounds, id == 35));
}

AsNode* AsParse::MakeTrace(int, AsList* arguments)
{
    m_context->RequireKesto(4);
    return Keep(new AsTrace(Argument(arguments, 0)));
}

AsNode* AsParse::MakeStartDrag(int, AsList* arguments)
{
    if (!CheckFeatureSupport(kDrag))
        return nullptr;
    const int count = arguments->GetCount();
    bool lock = false;
    // The lock argument is resolved before the count is judged, so four arguments with a bad
    // second one report 1022 and not 1021.
    if (count >= 2 && !ResolveLockCenter(Argument(arguments, 1), lock))
        return nullptr;
    if (count == 6)
        return Keep(new AsStartDrag(Argument(arguments, 0), lock, Argument(arguments, 2), Argument(arguments, 3),
                                    Argument(arguments, 4), Argument(arguments, 5)));
    // The limits of the drag area come as a full set of four or not at all: 1, 2 and 6 arguments
    // are accepted, while 3 to 5 fall through to 1021.
    if (count <= 2)
        return Keep(new AsStartDrag(Argument(arguments, 0), lock));
    Error(1021);
    return nullptr;
}

AsNode* AsParse::MakeStopDrag(int, AsList*)
{
    if (!CheckFeatureSupport(kDrag))
        return nullptr;
    return Keep(new AsStopDrag);
}

AsNode* AsParse::MakeDuplicateMovieClip(int, AsList* arguments)
{
    m_context->RequireKesto(4);
    return Keep(new AsCloneSprite(Argument(arguments, 0), Argument(arguments, 1), Argument(arguments, 2)));
}

AsNode* AsParse::MakeRemoveMovieClip(int, AsList* arguments)
{
    m_context->RequireKesto(4);
    return Keep(new AsRemoveSprite(Argument(arguments, 0)));
}

AsNode* AsParse::MakeSetVariable(int, AsList* arguments)
{
    m_context->RequireKesto(4);
    return Keep(new AsSetVariable(Argument(arguments, 0), Argument(arguments, 1), true));
}

AsNode* AsParse::MakeSetProperty(int, AsList* arguments)
{
    m_context->RequireKesto(4);
    // The property is fixed at compile time as a number, so the second argument must name it
    // directly; a computed name ends in 1037.
    const int property = NodeToProperty(Argument(arguments, 1));
    if (property < 0) {
        Error(1037);
        return nullptr;
    }
    // Properties 19, 20 and 21 ask for level 5 in addition to the level 4 asked for above.
    if (property >= 19 && property <= 21)
        m_context->RequireKesto(5);
    return Keep(new AsSetProperty(Argument(arguments, 0), property, Argument(arguments, 2)));
}

AsNode* AsParse::MakeGetURL(int, AsList* arguments)
{
    if (!CheckFeatureSupport(kGetURL))
        return nullptr;
    AsNode* url = Argument(arguments, 0);
    int method = kAsMethodNone;
    if (!ReadUrlAndMethod(arguments, method))
        return nullptr;
    // With one argument the second is null here, and the method is still kAsMethodNone.
    return Keep(new AsGetURL(url, Argument(arguments, 1), method));
}

AsNode* AsParse::MakeLoadMovie(int id, AsList* arguments)
{
    if (!CheckFeatureSupport(kLoadMovie))
        return nullptr;
    AsNode* url = Argument(arguments, 0);
    AsNode* target = Argument(arguments, 1);
    int method = kAsMethodNone;
    if (!ReadUrlAndMethod(arguments, method))
        return nullptr;
    if (!IsNumber(target))
        m_context->RequireKesto(4);
    // The four ids encode two choices: 26 has neither flag, 27 is numbered, 28 loads variables and
    // 29 does both.
    const bool variables = id == 28 || id == 29;
    const bool numbered = id == 27 || id == 29;
    // Only id 27 with a number literal as target and no method gets by without level 4, provided
    // the URL is a string literal. Id 29 is numbered too, but its variables flag brings the
    // requirement back.
    if (!numbered || variables)
        m_context->RequireKesto(4);
    return Keep(new AsLoadMovie(url, target, method, variables, numbered, arguments));
}

AsNode* AsParse::MakeUnloadMovie(int id, AsList* arguments)
{
    if (!CheckFeatureSupport(kLoadMovie))
        return nullptr;
    AsNode* target = Argument(arguments, 0);
    // Id 31 with a number literal is the one form that does not ask for level 4.
    if (id == 30 || !IsNumber(target))
        m_context->RequireKesto(4);
    return Keep(new AsUnloadMovie(target, id == 31));
}

AsNode* AsParse::MakeCall(int, AsList* arguments)
{
    m_context->RequireKesto(4);
    return Keep(new AsCall(Argument(arguments, 0)));
}

// ----- Features

bool AsParse::IsFeatureSupported(int id)
{
    // Filled once for each parser; the map holds pointers into the static table.
    if (m_features.empty())
        for (const FeatureRecord* feature = s_features; feature->id >= 0; ++feature)
            m_features.emplace(feature->id, feature);
    const auto found = m_features.find(id);
    if (found == m_features.end())
        return false;
    const FeatureRecord& feature = *found->second;
    // The host is asked first, if the context is a code generator that has one. dynamic_cast gives
    // null for a null context, which the last line then tests as well.
    if (const auto* generator = dynamic_cast<const AsCodeGen*>(m_context)) {
        if (ActionScriptCompiler* host = generator->GetHost()) {
            const int answer = host->GetFeatureSupport(feature.name);
            // Only 0 and 1 count as an answer; any other value leaves the decision to the player
            // version. That is how a host can grant FSCommand2 although its version is 999.
            if (answer == 0 || answer == 1)
                return answer == 1;
        }
    }
    return m_context && m_context->GetPlayerVersion() >= feature.leastPlayerVersion;
}

bool AsParse::CheckFeatureSupport(int id)
{
    if (IsFeatureSupported(id))
        return true;
    // The search relies on the call above having filled m_features. An unknown id, or a record
    // with message 0 such as runtimeNumberMinMax, fails without a message.
    const auto found = m_features.find(id);
    if (found != m_features.end() && found->second->message)
        Error(found->second->message);
    return false;
}

// ----- Literal arguments

int AsParse::ResolveBoundsType(AsNode* node)
{
    // Only a string literal will do, in any case of letters: "BFrame" gives kFrame. Other nodes
    // and other words share error 1048.
    if (IsString(node)) {
        const CString& text = static_cast<AsString*>(node)->GetString();
        if (text.CompareNoCase(u"bmovie") == 0)
            return AsPrint::kMovie;
        if (text.CompareNoCase(u"bframe") == 0)
            return AsPrint::kFrame;
        if (text.CompareNoCase(u"bmax") == 0)
            return AsPrint::kMax;
    }
    Error(1048);
    return -1;
}

bool AsParse::ResolveLockCenter(AsNode* node, bool& lock)
{
    // The value goes into the node as a plain bool, so it must be known now: true, false or a
    // number, where 0 is false and 2 is true. On failure lock is left as it was.
    if (node && node->GetType() == kAsNodeConstant) {
        const int kind = static_cast<AsConstant*>(node)->GetKind();
        if (kind == AsConstant::kTrue || kind == AsConstant::kFalse) {
            lock = kind == AsConstant::kTrue;
            return true;
        }
    }
    if (IsNumber(node)) {
        lock = static_cast<AsNumber*>(node)->GetValue() != 0;
        return true;
    }
    Error(1022);
    return false;
}

bool AsParse::ReadUrlAndMethod(AsList* arguments, int& method)
{
    // A URL that is not a literal raises the needed level even if the method later turns out to be
    // wrong.
    if (!IsString(Argument(arguments, 0)))
        m_context->ExprRequireKesto(4);
    method = kAsMethodNone;
    // Fewer than three arguments means no method was given, which is a success with kAsMethodNone.
    if (arguments->GetCount() < 3)
        return true;
    method = ResolveMethod(Argument(arguments, 2));
    // method holds -1 at this point; the callers return on false before they use it.
    if (method < 0)
        return false;
    m_context->RequireKesto(4);
    return true;
}

int AsParse::ResolveMethod(AsNode* node)
{
    // As with the bounds type, only a literal counts and letter case does not: "POST" gives
    // kAsMethodPost, a variable gives 1047.
    if (IsString(node)) {
        const CString& text = static_cast<AsString*>(node)->GetString();
        if (text.CompareNoCase(u"get") == 0)
            return kAsMethodGet;
        if (text.CompareNoCase(u"post") == 0)
            return kAsMethodPost;
    }
    Error(1047);
    return -1;
}

// Accepts two spellings, a property node or a plain variable whose name is a known property. It
// reports nothing itself; a negative result tells the caller that the node names no property.
int AsParse::NodeToProperty(AsNode* node)
{
    if (!node)
        return -1;
    if (node->GetType() == kAsNodeProperty) {
        auto* property = static_cast<AsProperty*>(node);
        AsNode* target = property->GetTarget();
        // A property with a real target belongs to some other object, and setProperty has its own
        // target argument, so only a bare property is taken.
        if (!target || (IsString(target) && static_cast<AsString*>(target)->GetString().IsEmpty()))
            return property->GetNumber();
        return -1;
    }
    if (node->GetType() == kAsNodeVariable) {
        AsNode* name = static_cast<AsVariable*>(node)->GetName();
        if (IsString(name))
            return AsProperties::GetInstance()->LookupProperty(static_cast<AsString*>(name)->GetString());
    }
    return -1;
}
