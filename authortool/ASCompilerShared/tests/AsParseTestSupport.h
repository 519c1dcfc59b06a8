// Helpers of the parser's tests and fuzz target: trees as short readable
// text, a parse that keeps its tree and reports, and a class path in
// memory (class texts by full name and an intrinsic top level), which
// compiles a class the way the class package manager does: a class-file
// compile of its own, then its symbol table, names and tree through their
// records.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ASCompilerShared/AsCompiler.h"
#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsPackageManager.h"
#include "ASCompilerShared/AsParse.h"
#include "ASCompilerShared/AsStatementNodes.h"
#include "ASCompilerShared/AsSymbols.h"
#include "ASCompilerShared/AscArchive.h"
#include "AscTestSupport.h"

namespace asctest {

// ----- Trees as text

inline std::string OperatorText(int code)
{
    // Spellings that share a meaning keep their own codes, so "==" (8) and "eq" (23), or "<>" (9)
    // and "!=" (10), stay distinct in the expected texts. A code without an entry prints as its
    // number, for example "#7".
    static const std::map<int, std::string> spellings = {
        {0, "+"},    {2, "-"},    {3, "*"},    {4, "/"},     {5, "%"},     {6, "neg"},   {8, "=="},
        {9, "<>"},   {10, "!="},  {11, "<"},   {12, ">"},    {13, "<="},   {14, ">="},   {15, "and"},
        {16, "&&"},  {17, "or"},  {18, "||"},  {19, "not"},  {20, "!"},    {21, "Number"}, {22, "String"},
        {23, "eq"},  {24, "add"}, {25, "ne"},  {26, "lt"},   {27, "gt"},   {28, "le"},   {29, "ge"},
        {30, "?:"},  {31, "getTimer"}, {33, "random"}, {34, "int"}, {35, "getVersion"}, {36, "="}, {37, "+="},
        {38, "-="},  {39, "*="},  {40, "/="},  {41, "%="},   {42, "&="},   {43, "|="},   {44, "^="},
        {45, "pos"}, {46, "++x"}, {47, "--x"}, {48, "x++"},  {49, "x--"},  {50, "targetPath"}, {51, "[]"},
        {52, "{}"},  {53, "typeof"}, {56, ","}, {57, "&"},  {58, "|"},    {59, "^"},    {60, "~"},
        {61, "void"}, {62, "<<"}, {63, ">>"},  {64, ">>>"},  {65, "<<="},  {66, ">>="},  {67, ">>>="},
        {68, "==="}, {69, "!=="}, {70, "instanceof"},
    };
    const auto found = spellings.find(code);
    return found != spellings.end() ? found->second : "#" + std::to_string(code);
}

// Declared ahead because Text and Children call each other.
inline std::string Text(AsNode* node);

// The children, without the absent ones at the end.
inline std::string Children(AsNode* node, int first = 0)
{
    std::string out;
    int count = node->GetNumChild();
    // Absent children at the end are dropped but those before a present one are kept: (a, null,
    // null) gives "a" and (null, b, null) gives "null,b". A list keeps its trailing ones, since
    // there each position is an element and dropping one would hide the list's real length.
    while (count > first && !node->GetChild(count - 1) && node->GetType() != kAsNodeList)
        --count;
    for (int i = first; i < count; ++i) {
        if (i > first)
            out += ",";
        out += Text(node->GetChild(i));
    }
    return out;
}

// Operators as spelling(operands); names as written; strings quoted; calls
// as callee(arguments); other nodes as Kind(children).
inline std::string Text(AsNode* node)
{
    if (!node)
        return "null";
    switch (node->GetType()) {
    case kAsNodeOper: {
        auto* oper = static_cast<AsOper*>(node);
        std::string out = OperatorText(oper->GetOperator()) + "(";
        // An operator has up to three operands, the third for "?:". Nesting shows how the parser
        // grouped them: a + b * c reads "+(a,*(b,c))".
        int count = 3;
        while (count > 0 && !oper->GetChild(count - 1))
            --count;
        for (int i = 0; i < count; ++i) {
            if (i)
                out += ",";
            out += Text(oper->GetChild(i));
        }
        return out + ")";
    }
    // Takes the source text and not the value, so two spellings of the same number stay different.
    case kAsNodeNumber: return static_cast<AsNumber*>(node)->GetSourceText().ToUtf8();
    case kAsNodeGroup: return "(" + Text(static_cast<AsGroup*>(node)->GetInner()) + ")";
    case kAsNodeString: {
        auto* string = static_cast<AsString*>(node);
        // A quote of zero marks a string without quotation marks; it prints bare, which is also
        // how a name held in a string node appears.
        return string->GetQuote() ? "\"" + string->GetString().ToUtf8() + "\"" : string->GetString().ToUtf8();
    }
    case kAsNodeConstant: {
        // The order must follow the constant kinds 0 to 4. A kind outside that range prints as
        // "constant" and never indexes the array.
        static const char* names[] = {"true", "false", "newline", "null", "undefined"};
        const int kind = static_cast<AsConstant*>(node)->GetKind();
        return kind >= 0 && kind < 5 ? names[kind] : "constant";
    }
    case kAsNodeVariable: {
        auto* variable = static_cast<AsVariable*>(node);
        // Kinds 47 and 48 get a wrapper so that they can't be mistaken for a plain variable of the
        // same name.
        if (variable->GetKind() == 47)
            return "get(" + Text(variable->GetName()) + ")";
        if (variable->GetKind() == 48)
            return "eval(" + Text(variable->GetName()) + ")";
        return Text(variable->GetName());
    }
    case kAsNodeArrayReference: {
        auto* reference = static_cast<AsArrayReference*>(node);
        // The two access forms stay apart: a.b for the dot and a[b] for the brackets.
        if (reference->GetAccessKind() == AsArrayReference::kDot)
            return Text(reference->GetObject()) + "." + Text(reference->GetMember());
        return Text(reference->GetObject()) + "[" + Text(reference->GetMember()) + "]";
    }
    case kAsNodeProperty: {
        auto* property = static_cast<AsProperty*>(node);
        return "prop(" + Text(property->GetTarget()) + "," + std::to_string(property->GetNumber()) + ")";
    }
    case kAsNodeCallFunction: {
        auto* call = static_cast<AsCallFunction*>(node);
        AsNode* arguments = call->GetArguments();
        // A call without an argument list prints "f(null)", while one with an empty list prints
        // "f()", so a test can tell the two apart.
        return std::string(call->IsNew() ? "new " : "") + Text(call->GetFunction()) + "(" +
               (arguments ? Children(arguments) : std::string("null")) + ")";
    }
    case kAsNodeSubstring: {
        auto* substring = static_cast<AsSubstring*>(node);
        // The last item is the multibyte flag, 1 or 0, which is no child and would be lost in
        // Children alone.
        return "substring(" + Children(node) + "," + (substring->IsMultibyte() ? "1" : "0") + ")";
    }
    case kAsNodeList: return "{" + Children(node) + "}";
    case kAsNodeLocalVar: {
        auto* variable = static_cast<AsLocalVar*>(node);
        // Type and value appear only when present, so the full form is "x:Number=1" and the
        // shortest is "x".
        std::string out = Text(variable->GetName());
        if (!variable->GetTypeName().IsEmpty())
            out += ":" + variable->GetTypeName().ToUtf8();
        if (variable->GetValue())
            out += "=" + Text(variable->GetValue());
        return out;
    }
    case kAsNodeDeclareVars: return "var " + Children(static_cast<AsDeclareVars*>(node)->GetVariables());
    case kAsNodeReturn: return "return(" + Text(static_cast<AsReturn*>(node)->GetValue()) + ")";
    case kAsNodeEmpty: return ";";
    case kAsNodePlay: return "Play";
    case kAsNodeStop: return "Stop";
    case kAsNodeGoto: {
        auto* go = static_cast<AsGoto*>(node);
        // The kind follows the word directly, so kind 2 with a frame and no scene reads
        // "Goto2(frame,null)".
        return "Goto" + std::to_string(go->GetKind()) + "(" + Text(go->GetFrame()) + "," + Text(go->GetScene()) + ")";
    }
    case kAsNodeTrace: return "Trace(" + Text(static_cast<AsTrace*>(node)->GetMessage()) + ")";
    case kAsNodeFunction: {
        auto* function = static_cast<AsFunction*>(node);
        // A function without a name leaves a space before its parentheses, as in "function
        // (a){...}". The braces come from the body's own list text.
        return "function " + (function->GetName() ? Text(function->GetName()) : std::string()) + "(" +
               Children(function->GetParameters()) + ")" + Text(function->GetBody());
    }
    default: {
        // Node types without a case above still show their type number and children, so a test can
        // cover them without a new case here.
        const std::string out = "K" + std::to_string(node->GetType());
        const std::string children = Children(node);
        return children.empty() ? out : out + "(" + children + ")";
    }
    }
}

// ----- A class path in memory

class MemoryPackages : public AsPackageManager {
public:
    // The intrinsic declarations of the top level and of the classes the
    // checker's tests use.
    static const char16_t* DefaultTopLevel()
    {
        // The file functions below serve this text under the name toplevel.as.
        return u"intrinsic var _root:MovieClip;\n"
               u"intrinsic var _global:Object;\n"
               u"intrinsic var NaN:Number;\n"
               u"intrinsic function escape(value:String):String;\n"
               u"intrinsic function isNaN(value:Number):Boolean;\n"
               u"intrinsic function setInterval(f:Function, t:Number):Number;\n"
               u"intrinsic function ASSetPropFlags(o:Object, p:Array, f:Number):Void;\n";
    }

    MemoryPackages()
    {
        // These are only starting texts. A test may assign topLevel or call Add again before its
        // first compile.
        topLevel = DefaultTopLevel();
        Add(u"Object", u"intrinsic class Object { function Object(); function toString():String; "
                       u"static function registerClass(name:String, theClass:Function):Boolean; }");
        Add(u"Number", u"intrinsic class Number { function Number(value); function valueOf():Number; "
                       u"function toString(radix:Number):String; static var MAX_VALUE:Number; }");
        Add(u"String", u"intrinsic class String { function String(value); var length:Number; "
                       u"function charAt(index:Number):String; function toUpperCase():String; }");
        Add(u"Boolean", u"intrinsic class Boolean { function Boolean(value); function valueOf():Boolean; }");
        Add(u"Function", u"intrinsic class Function { function apply(o:Object, a:Array); }");
        Add(u"Array", u"intrinsic dynamic class Array { function Array(); var length:Number; "
                      u"function push(value):Number; }");
        Add(u"FunctionArguments", u"intrinsic class FunctionArguments { var length:Number; var callee:Function; }");
        Add(u"MovieClip", u"intrinsic dynamic class MovieClip { var _x:Number; function play():Void; "
                          u"function stop():Void; function gotoAndPlay(frame):Void; }");
        Add(u"Error", u"intrinsic class Error { var message:String; function Error(message:String); }");
        Add(u"Date", u"intrinsic class Date { function Date(); function getTime():Number; }");
        Add(u"Math", u"intrinsic class Math { static var PI:Number; static function floor(x:Number):Number; }");
    }

    // Host operations: this class path compiles in memory, never through
    // a compiler of its own.
    int GetCurrentPlayerVersion() override { return playerVersion; }
    int GetCurrentASVersion() override { return 2; }
    // Returning null here means that no class can be compiled by way of the host; GetAsPackage
    // makes its own context instead.
    ActionScriptCompiler* GetNewActionScriptCompiler(int, AsActionsContainerInfo*, ACTIONTYPE, bool, bool) override
    {
        return nullptr;
    }
    AsPackageManager* GetNewAsPackageManager() override { return nullptr; }
    bool DumpErrors(ActionScriptCompiler*, const CString&) override { return false; }
    int GetDebuggerBitmap() override { return 1; }
    void OutputStatus(const CString&) override {}

    // A second text for the same name replaces the first. It does not touch a package already
    // compiled or a name already marked as failed, so texts must be set before the class is first
    // requested.
    void Add(const CString& name, const CString& text) { sources[name] = text; }
    static CString PathOf(const CString& name)
    {
        // Turns a.B into a/B.as. ReadPackageFile compares against the same form, so the two must
        // stay in step.
        CString path(name);
        path.Replace(u'.', u'/');
        return path + u".as";
    }

    // Gives a class's package and compiles it on first request. The status is 0 for a package, 1
    // when no text exists, 2 while the class is still being compiled and 3 when its compile gave
    // no class. The returned pointer belongs to the packages map.
    AsPackage* GetAsPackage(const CString& name, int& status, bool markInUse) override
    {
        auto loaded = packages.find(name);
        if (loaded != packages.end()) {
            // Without markInUse the flags stay as they are, so a package already marked keeps its
            // mark.
            if (markInUse)
                loaded->second->SetFlags(AsPackage::kInUse, false);
            status = 0;
            // A cached package must be entered again, because ClearGlobalCompileMaps empties this
            // set while the packages stay.
            used.insert(name);
            return loaded->second.get();
        }
        // Two classes that name each other end here: compiling A asks for B, B asks for A, and the
        // inner request gets status 2 instead of recursing without end.
        if (compiling.count(name)) {
            status = 2;
            return nullptr;
        }
        if (errorClasses.count(name)) {
            status = 3;
            return nullptr;
        }
        const auto source = sources.find(name);
        if (source == sources.end()) {
            status = 1;
            return nullptr;
        }
        // Entered before the parse, which can call back into this object for other classes. The
        // source iterator survives that, since insertions leave iterators of a std::map valid.
        compiling.insert(name);
        ReportingContext compile;
        compile.SetPackageManager(this);
        compile.SetCurrentFileName(PathOf(name));
        compile.SetClassName(name);
        AsNode* root = nullptr;
        compile.ParseString(kActionClassFile, source->second, 1 | kAsParseArchive, &root, playerVersion, 2);
        // Removed whatever the outcome, or a later request would report the class as still in
        // progress.
        compiling.erase(name);
        // Copied out because the context, with its reports, ends with this function.
        for (const AsError& report : compile.reports)
            classReports[name].push_back(report);
        AsPackageNode* classNode = nullptr;
        // The class is the first package node in the root list. A missing root or one that is not
        // a list leaves classNode null, since dynamic_cast of a null pointer gives null.
        if (auto* list = dynamic_cast<AsList*>(root))
            for (int i = 0; i < list->GetCount() && !classNode; ++i)
                classNode = dynamic_cast<AsPackageNode*>(list->GetElement(i));
        // Only a missing class node counts as failure. A class that reported errors but still gave
        // a node is packaged, and its errors are found in classReports. The name is remembered so
        // that later requests return 3 without another parse.
        if (!classNode) {
            if (root)
                root->Release();
            errorClasses.insert(name);
            status = 3;
            return nullptr;
        }
        // Through the records, as an object file carries them.
        AsSymbolTable* table = compile.GetSymbolTable();
        const int id = classNode->GetTypeId();
        // Type names of the node and of its scope are stored ahead of both Serialize steps, so
        // that the records are written after them. The scope is looked up by the class's type id
        // and may be absent.
        classNode->StoreTypeNamesAS(table->GetTypeTable());
        if (AsScope* scope = table->GetClassScopeMap()->LookupClassScope(id))
            scope->StoreTypeNamesAS(table->GetTypeTable());
        AscArchive storeTable(AscArchive::store);
        table->Serialize(storeTable, id);
        // SerializeChild takes the address of a plain node pointer, so the class node needs a
        // variable of the base type. The same call writes or reads, depending on the archive's
        // mode.
        AsNode* node = classNode;
        AscArchive storeNode(AscArchive::store);
        AsNode::SerializeChild(storeNode, &node);
        // The class node was only borrowed from this tree, so the tree can go only after its
        // record is written, and classNode must not be used from here on.
        root->Release();

        // A new table filled from the bytes shares nothing with the first compile, so data that
        // the record does not carry is missing here as well.
        auto symbols = std::make_unique<AsSymbolTable>();
        AscArchive loadTable(AscArchive::load);
        loadTable.Input().Assign(reinterpret_cast<const char*>(storeTable.Output().GetBuffer()),
                                 storeTable.Output().GetLength());
        int readId = 0;
        symbols->Serialize(loadTable, readId);
        AscArchive loadNode(AscArchive::load);
        loadNode.Input().Assign(reinterpret_cast<const char*>(storeNode.Output().GetBuffer()),
                                storeNode.Output().GetLength());
        AsNode* copy = nullptr;
        AsNode::SerializeChild(loadNode, &copy);
        auto imports = std::make_unique<AsImportTable>();
        // The imports skip the records and are taken from the parser directly, while the compile
        // context is still alive.
        imports->ImportNames(compile.GetParser()->GetImportTable());
        auto* copiedClass = dynamic_cast<AsPackageNode*>(copy);
        auto package = std::make_unique<AsPackage>(std::move(symbols), std::move(imports), copiedClass, PathOf(name));
        // The read left one reference with this function, which is given up once the package has
        // been built from the node.
        if (copy)
            copy->Release();
        if (markInUse)
            package->SetFlags(AsPackage::kInUse, false);
        // Taken before the move. Moving a unique_ptr does not move the object, so the pointer
        // stays valid.
        AsPackage* result = package.get();
        packages[name] = std::move(package);
        used.insert(name);
        status = 0;
        return result;
    }

    // Finds only what is already compiled and, unlike GetAsPackage, never starts a compile or
    // marks a name as used.
    AsPackage* LookupPackage(const CString& name) override
    {
        const auto found = packages.find(name);
        return found != packages.end() ? found->second.get() : nullptr;
    }

    AsImportTable* GetImportTable(const CString& name) override
    {
        AsPackage* package = LookupPackage(name);
        return package ? package->GetImportTable() : nullptr;
    }

    // Handles three kinds of name: a wildcard such as a.* returns 4, a class with a text returns
    // 0, and anything else returns 1, with isPackage telling whether classes lie below it.
    int ImportPackage(const CString& name, WildcardMap& wildcards, bool& isPackage) override
    {
        isPackage = false;
        if (name.GetLength() > 2 && name.Right(2) == u".*") {
            // Only the star is removed, so the prefix "a." keeps its dot and can't match a class
            // such as ab.C.
            const CString prefix = name.Left(name.GetLength() - 1);
            for (const auto& [full, text] : sources) {
                if (full.GetLength() <= prefix.GetLength() || full.Left(prefix.GetLength()) != prefix)
                    continue;
                const CString shortName = full.Mid(prefix.GetLength());
                // A wildcard covers one level only: a.* takes a.B as B but skips a.b.C, whose rest
                // "b.C" still has a dot.
                if (shortName.Find(u'.') >= 0)
                    continue;
                CString known;
                // The first class to claim a short name keeps it, and a later one is recorded as a
                // conflict. With a.B and c.B, importing a.* and then c.* leaves B mapped to a.B.
                if (wildcards.Lookup(shortName, known))
                    wildcards.AddConflict(shortName, full);
                else
                    wildcards.SetAt(shortName, full);
            }
            return 4;
        }
        if (sources.count(name)) {
            int status = 0;
            // The class is compiled at once but not marked as in use. A class still being compiled
            // (2) or one that failed (3) also counts as found, so circular imports pass.
            GetAsPackage(name, status, false);
            return status == 1 ? 1 : 0;
        }
        for (const auto& [full, text] : sources)
            if (full.Left(name.GetLength() + 1) == name + u".")
                isPackage = true;
        return 1;
    }

    bool RegisterPackageName(const CString& name, CString& path, bool) override
    {
        path.Empty();
        for (const CString& taken : registered) {
            // A name may not equal, lie below or lie above a registered one. With a.B taken, a.B.C
            // is refused and path names a.B, while a is refused with an empty path. The added dot
            // lets a.BC through.
            if (name == taken || name.Left(taken.GetLength() + 1) == taken + u".") {
                path = taken;
                return false;
            }
            if (taken.Left(name.GetLength() + 1) == name + u".")
                return false;
        }
        registered.insert(name);
        return true;
    }

    // Searches the class texts, not the registered names. True with a path means the name is a
    // class or lies below one; true with an empty path means it is only a package.
    bool LookupPackageName(const CString& name, CString& path, bool) override
    {
        path.Empty();
        bool package = false;
        for (const auto& [full, text] : sources) {
            if (name == full || name.Left(full.GetLength() + 1) == full + u".") {
                path = full;
                return true;
            }
            // Only noted and not returned, so that a class match further on can still supply the
            // path.
            if (full.Left(name.GetLength() + 1) == name + u".")
                package = true;
        }
        return package;
    }

    bool FindASFile(const CString& name, CString& path) override
    {
        // The top level is the only file found by name. An empty topLevel reports it as absent,
        // which lets a test run without one.
        if (name == u"toplevel.as" && !topLevel.IsEmpty()) {
            path = name;
            return true;
        }
        return false;
    }

    bool ReadPackageFile(const CString& path, CString& text) override
    {
        if (path == u"toplevel.as") {
            text = topLevel;
            return true;
        }
        for (const auto& [full, source] : sources) {
            // Each class name is turned into its path for the comparison, because a path is not
            // converted back to a name here.
            if (PathOf(full) == path) {
                text = source;
                return true;
            }
        }
        return false;
    }

    void ClearPackageFlags(unsigned bits) override
    {
        for (auto& [name, package] : packages)
            package->ClearFlags(bits, false);
    }

    void RegisterDependencies(std::map<CString, int>& dependencies, std::map<CString, int>& toTypecheck) override
    {
        // Covers the names used since the last ClearGlobalCompileMaps. Both maps serve as sets
        // here, so the value 0 carries no meaning.
        for (const CString& name : used) {
            AsPackage* package = LookupPackage(name);
            if (!package)
                continue;
            // Packages already checked stay dependencies but are not queued again, which matters
            // because packages outlive a single compile.
            if (!(package->GetFlags() & AsPackage::kTypechecked))
                toTypecheck[name] = 0;
            dependencies[name] = 0;
        }
    }

    // Returns whatever text the test has put in cycle; no dependency is examined.
    void CheckRuntimeDependencies(CString& text) override { text = cycle; }
    void ClearGlobalCompileMaps() override { used.clear(); }
    void AddToErrorClassMap(const CString& name) override { failedChecks.insert(name); }
    void CleanClassASO(const CString& name) override { cleaned.insert(name); }

    CString topLevel;
    // Also the player version of each class compile, so it must be set before the classes are
    // requested.
    int playerVersion = 8;
    CString cycle;
    std::map<CString, CString> sources;
    // Owns the packages. Pointers handed out stay valid for as long as their entry remains.
    std::map<CString, std::unique_ptr<AsPackage>> packages;
    // Kept by class name, apart from the reports of the script that asked for the class.
    std::map<CString, std::vector<AsError>> classReports;
    std::set<CString> compiling;
    // Classes whose compile gave no class node, consulted by GetAsPackage.
    std::set<CString> errorClasses;
    std::set<CString> registered;
    std::set<CString> used;
    // Names passed to AddToErrorClassMap. They are only recorded and do not stop GetAsPackage from
    // returning the package.
    std::set<CString> failedChecks;
    // Records the requests alone; no file is removed.
    std::set<CString> cleaned;
};

// ----- Parses that keep their tree

// A compile context whose parse keeps the tree (also after errors) until
// the next parse or the context's end.
class ParseContext : public ReportingContext {
public:
    AsNode* Parse(const char16_t* text, ACTIONTYPE type = kActionFrame, int player = 6, int as = 1,
                  unsigned flags = 1)
    {
        // Setup parses an empty text to put the settings in place, then makes the given text the
        // scanner's only stream, so the Compile call below reads it from the start.
        Setup(type, player, as, flags, text);
        // A fresh compile: no report, no class names of the set-up parse.
        ResetState();
        GetParser()->ClearForRecompile();
        // Set again because Setup replaces the mode bits with 1 for its own parse.
        SetParseFlags(flags);
        reports.clear();
        // The mode bits choose the grammar rule to start from. Mode 1, the default, falls through
        // to a whole script.
        switch (flags & kAsParseModeMask) {
        case 2: return GetParser()->CompileParameterList();
        case 3: return GetParser()->CompileExpression();
        case 4: return GetParser()->CompileTarget();
        case 5: return GetParser()->CompileLValue();
        default: return GetParser()->CompileScript();
        }
    }

    // The first statement of a script as text.
    std::string First(const char16_t* text, ACTIONTYPE type = kActionFrame, int player = 6, int as = 1)
    {
        auto* list = dynamic_cast<AsList*>(Parse(text, type, player, as));
        // "none" stands for a script without statements as well as for a parse that gave no list.
        return list && list->GetCount() > 0 ? asctest::Text(list->GetElement(0)) : std::string("none");
    }

    // The reports as "id@line", with ":texts" when the report has texts
    // (under the catalogue of UseArgumentCatalogue).
    std::vector<std::string> Reports() const
    {
        std::vector<std::string> out;
        for (const AsError& report : reports) {
            std::string entry = std::to_string(report.GetID()) + "@" + std::to_string(report.GetLine());
            std::string texts = report.GetMessage() ? CString(report.GetMessage()).ToUtf8() : std::string();
            // Unused places of "%1|%2|%3" leave bars at the end, which are cut: "x||" becomes "x"
            // and "||" becomes nothing, so only id@line remains. A bar at the front stays, because
            // it shows that the first text was empty.
            while (!texts.empty() && texts.back() == '|')
                texts.pop_back();
            if (!texts.empty())
                entry += ":" + texts;
            out.push_back(entry);
        }
        return out;
    }
    std::vector<int> Ids() const { return ReportingContext::Ids(); }
};

// Every message from 1000 to 1399 reads "%1|%2|%3", so that a report's
// message shows its texts (the table is read once: the first catalogue of
// a case stays for the case).
inline void UseArgumentCatalogue()
{
    std::u16string xml = u"<messages>";
    for (int id = 1000; id < 1400; ++id)
        xml += u"<error id=\"" + CString(std::to_string(id).c_str()).Str() + u"\" text=\"%1|%2|%3\"/>";
    // Object entries for the two built-in names accompany the error texts in the same table.
    xml += u"<object id=\"Math\"/><object id=\"MovieClip\"/></messages>";
    // The parser factory must be in place before the messages are loaded, since they are read as
    // XML.
    UseXmlParser();
    AsMsgsInternal::LoadMessages(xml.c_str());
}

} // namespace asctest
