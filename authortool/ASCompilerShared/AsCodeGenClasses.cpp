// Classes and interfaces as prototype code, and the registration of a
// class for a library symbol.
#include <memory>
#include <string>
#include <vector>

#include "ASCompilerShared/AsCodeGen.h"
#include "ASCompilerShared/AsCodeGenInternal.h"
#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsParse.h"
#include "ASCompilerShared/AsRecorder.h"
#include "ASCompilerShared/AsStatementNodes.h"

using namespace ascodegen;

namespace {

constexpr unsigned kMemberBits = AsAttributes::kStatic | AsAttributes::kGetter | AsAttributes::kSetter;

// The deepest tree the super search follows.
constexpr int kMaxSearchDepth = 4 * AsParse::kMaxNesting;

unsigned AttributeBits(AsFunction* function)
{
    AsAttributes* attributes = function->GetAttributes();
    return attributes ? attributes->GetBits() : 0;
}

// The class's constructor: the first function named like the class (after
// its last dot) that is neither static nor an accessor.
AsFunction* FindConstructor(AsClass* cls, const CString& className)
{
    AsList* body = cls->GetBody();
    if (!body)
        return nullptr;
    const int dot = className.ReverseFind(u'.');
    const CString shortName = dot < 0 ? className : className.Mid(dot + 1);
    for (int i = 0; i < body->GetCount(); ++i) {
        auto* function = dynamic_cast<AsFunction*>(body->GetElement(i));
        if (!function || !function->GetName() || function->GetName()->GetString() != shortName)
            continue;
        if ((AttributeBits(function) & kMemberBits) == 0)
            return function;
    }
    return nullptr;
}

bool CallsSuperAt(AsNode* node, int depth)
{
    if (!node || depth > kMaxSearchDepth || node->GetType() == kAsNodeFunction)
        return false;
    if (node->GetType() == kAsNodeVariable) {
        auto* name = dynamic_cast<AsString*>(static_cast<AsVariable*>(node)->GetName());
        if (name && name->GetString() == u"super")
            return true;
    }
    for (int i = 0; i < node->GetNumChild(); ++i)
        if (CallsSuperAt(node->GetChild(i), depth + 1))
            return true;
    return false;
}

// Whether a constructor body names "super" outside its nested functions.
bool CallsSuper(AsNode* body)
{
    if (!body)
        return false;
    for (int i = 0; i < body->GetNumChild(); ++i)
        if (CallsSuperAt(body->GetChild(i), 1))
            return true;
    return false;
}

// With `needsSuper`, a new body that calls super() and then runs `body`;
// otherwise null.
AsList* GetAutoConstructor(bool needsSuper, AsNode* body)
{
    if (!needsSuper)
        return nullptr;
    auto* list = new AsList();
    auto* call = new AsCallFunction(new AsVariable(new AsString(CString(u"super")), AsVariable::kPlain), new AsList(),
                                    false);
    call->SetStatementMark(AsNode::kStatement);
    list->Append(call);
    if (auto* statements = dynamic_cast<AsList*>(body))
        for (int i = 0; i < statements->GetCount(); ++i)
            list->Append(statements->GetElement(i));
    return list;
}

AsFunction* EmptyFunction()
{
    return new AsFunction(nullptr, new AsList(), new AsList(), nullptr, nullptr);
}

}  // namespace

AsFunction* AsCodeGen::UnnamedCopy(AsFunction* function, AsNode* body)
{
    return new AsFunction(nullptr, function->GetParameters(), body, function->GetAttributes(), nullptr);
}

void AsCodeGen::GenerateMemberDebugOffset(AsNode* member)
{
    if (!m_debugRecorder || !m_emitting || !member || !member->HasPosition())
        return;
    AddDebugOffset(member->GetModuleId(), member->GetLine(), m_recorder->GetWriter()->GetPos());
}

AsArrayReference* AsCodeGen::MakeClassName(AsNode* node)
{
    CString name = GetFunctionName(node);
    if (name.Left(8) != u"_global.")
        name = CString(u"_global.") + name;
    AsNode* reference = new AsVariable(new AsString(CString(u"_global")), AsVariable::kPlain);
    int from = 8;
    while (from <= name.GetLength()) {
        int dot = name.Find(u'.', from);
        if (dot < 0)
            dot = name.GetLength();
        const CString part = name.Mid(from, dot - from);
        if (!part.IsEmpty() || dot < name.GetLength())
            reference = new AsArrayReference(reference, new AsString(part), AsArrayReference::kDot);
        from = dot + 1;
    }
    if (auto* result = dynamic_cast<AsArrayReference*>(reference))
        return result;
    // "_global" alone: a reference to its empty member.
    return new AsArrayReference(reference, new AsString(CString()), AsArrayReference::kDot);
}

void AsCodeGen::GenerateClass(AsClass* cls)
{
    AsList* body = cls->GetBody();
    if (!body)
        return;
    const CString className = cls->GetClassName();
    m_currentClassName = className;
    AsArrayReference* classRef = MakeClassName(cls->GetClassRef());
    Held heldClassRef(classRef);
    Held prototypeRef(new AsArrayReference(classRef, new AsString(CString(u"prototype")), AsArrayReference::kDot));
    m_currentFunctionName = className;
    GenerateClassConstructor(cls, className, body);
    m_currentFunctionName = CString(u"__proto__");
    GenerateClassInheritance(cls, prototypeRef.get());
    GenerateClassMembers(cls, className, body, prototypeRef.get());
    m_currentClassName.Empty();
}

void AsCodeGen::GenerateClassConstructor(AsClass* cls, const CString& className, AsNode*)
{
    const bool hasSuperclass = cls->GetSuperclass() != nullptr;
    AsFunction* constructor = FindConstructor(cls, className);
    AsFunction* made = nullptr;
    if (constructor) {
        AsList* body = constructor->GetBody();
        AsList* automatic = GetAutoConstructor(hasSuperclass && !CallsSuper(body), body);
        made = UnnamedCopy(constructor, automatic ? automatic : body);
    } else {
        AsList* automatic = GetAutoConstructor(hasSuperclass, nullptr);
        made = new AsFunction(nullptr, new AsList(), automatic ? automatic : new AsList(), nullptr, nullptr);
    }
    Held heldConstructor(made);
    Held classRef(MakeClassName(cls->GetClassRef()));
    auto* reference = static_cast<AsArrayReference*>(classRef.get());
    if (constructor)
        GenerateMemberDebugOffset(constructor);
    GenerateFetch(reference->GetObject());
    GenerateNode(reference->GetMember());
    GenerateFunction2(made);
    Action(kActionStoreRegister);
    PutByte(1);
    Action(kActionSetMember);
}

void AsCodeGen::GenerateClassInheritance(AsClass* cls, AsNode* prototypeRef)
{
    AsNode* superclass = cls->GetSuperclass();
    if (superclass && m_generatorPlayerVersion < 7) {
        auto* reference = static_cast<AsArrayReference*>(prototypeRef);
        GenerateFetch(reference->GetObject());
        GenerateTemporary(new AsString(CString(u"prototype")));
        Held construction(new AsCallFunction(superclass, new AsList(), true));
        GenerateNode(construction.get());
        Action(kActionStoreRegister);
        PutByte(2);
        Action(kActionSetMember);
        return;
    }
    if (superclass) {
        Held classRef(MakeClassName(cls->GetClassRef()));
        GenerateFetch(classRef.get());
        GenerateFetch(superclass);
        Action(kActionExtends);
    }
    PushRegister(1);
    GenerateTemporary(new AsString(CString(u"prototype")));
    Action(kActionGetMember);
    Action(kActionStoreRegister);
    PutByte(2);
    Action(kActionPop);
    AsList* interfaces = cls->GetInterfaces();
    if (m_generatorPlayerVersion < 7 || !interfaces || interfaces->GetCount() == 0)
        return;
    for (int i = 0; i < interfaces->GetCount(); ++i)
        GenerateTemporary(MakeClassName(interfaces->GetElement(i)));
    PushNumber(interfaces->GetCount());
    GenerateTemporary(MakeClassName(cls->GetClassRef()));
    Action(kActionImplementsOp);
}

void AsCodeGen::GenerateClassMembers(AsClass* cls, const CString& className, AsNode* body, AsNode* prototypeRef)
{
    auto* members = static_cast<AsList*>(body);
    GetSetMap accessors;
    for (int i = 0; i < members->GetCount(); ++i) {
        const int start = m_recorder->GetWriter()->GetPos();
        GenerateClassMemberFunction(cls, className, members->GetElement(i), accessors);
        EnsureBranchLimit(start, members->GetElement(i));
    }
    for (int i = 0; i < members->GetCount(); ++i)
        GenerateClassMemberVariable(members->GetElement(i));
    for (auto& [key, entry] : accessors) {
        GenerateMemberDebugOffset(entry.member);
        GenerateAddProperty(entry.name, entry.getter, entry.setter, entry.isStatic);
        for (AsNode* node : {entry.name, entry.getter, entry.setter, entry.member})
            if (node)
                node->Release();
    }
    auto* arguments = new AsList();
    arguments->Append(prototypeRef);
    arguments->Append(new AsConstant(AsConstant::kNull));
    arguments->Append(new AsNumber(1, CString()));
    GenerateTemporary(new AsCallFunction(new AsVariable(new AsString(CString(u"ASSetPropFlags")), AsVariable::kPlain),
                                         arguments, false));
}

bool AsCodeGen::GenerateClassMemberFunction(AsClass* cls, const CString& className, AsNode* member,
                                            GetSetMap& accessors)
{
    auto* function = dynamic_cast<AsFunction*>(member);
    AsString* name = function ? function->GetName() : nullptr;
    if (!name)
        return false;
    if (function == FindConstructor(cls, className))
        return true;
    Held copy(UnnamedCopy(function, function->GetBody()));
    GenerateMemberDebugOffset(member);
    const unsigned bits = AttributeBits(function) & kMemberBits;
    if (bits == AsAttributes::kStatic) {
        GenerateStaticClassMember(name, copy.get());
    } else if (bits & (AsAttributes::kGetter | AsAttributes::kSetter)) {
        const bool getter = (bits & AsAttributes::kGetter) != 0;
        Held memberName(new AsString(CString(getter ? u"__get__" : u"__set__") + name->GetString()));
        if (bits & AsAttributes::kStatic)
            GenerateStaticClassMember(memberName.get(), copy.get());
        else
            GenerateInstanceClassMember(memberName.get(), copy.get());
        AddToGetSetMap(accessors, name->GetString(), name, getter ? memberName.get() : nullptr,
                       getter ? nullptr : memberName.get(), member, (bits & AsAttributes::kStatic) != 0);
    } else {
        GenerateInstanceClassMember(name, copy.get());
    }
    return true;
}

bool AsCodeGen::GenerateClassMemberVariable(AsNode* member)
{
    auto* declaration = dynamic_cast<AsDeclareVars*>(member);
    if (!declaration)
        return false;
    AsList* variables = declaration->GetVariables();
    for (int i = 0; variables && i < variables->GetCount(); ++i) {
        auto* variable = dynamic_cast<AsLocalVar*>(variables->GetElement(i));
        if (!variable)
            continue;
        GenerateMemberDebugOffset(member);
        AsAttributes* attributes = variable->GetAttributes();
        if (attributes && attributes->Has(AsAttributes::kStatic))
            GenerateStaticClassMember(variable->GetName(), variable->GetValue());
        else
            GenerateInstanceClassMember(variable->GetName(), variable->GetValue());
    }
    return true;
}

void AsCodeGen::GenerateClassMember(int reg, AsNode* name, AsNode* value)
{
    if (!value)
        return;
    PushRegister(reg);
    GenerateNode(name);
    GenerateNode(value);
    Action(kActionSetMember);
}

void AsCodeGen::GenerateStaticClassMember(AsNode* name, AsNode* value)
{
    GenerateClassMember(1, name, value);
}

void AsCodeGen::GenerateInstanceClassMember(AsNode* name, AsNode* value)
{
    GenerateClassMember(2, name, value);
}

void AsCodeGen::AddToGetSetMap(GetSetMap& accessors, const CString& name, AsNode* nameNode, AsNode* getter,
                               AsNode* setter, AsNode* member, bool isStatic)
{
    auto hold = [](AsNode*& slot, AsNode* node) {
        if (node)
            node->AddRef();
        if (slot)
            slot->Release();
        slot = node;
    };
    const std::u16string key(name.GetString(), static_cast<size_t>(name.GetLength()));
    auto found = accessors.find(key);
    if (found != accessors.end()) {
        if (getter)
            hold(found->second.getter, getter);
        if (setter)
            hold(found->second.setter, setter);
        return;
    }
    GetSetData& entry = accessors[key];
    hold(entry.name, nameNode);
    hold(entry.getter, getter);
    hold(entry.setter, setter);
    hold(entry.member, member);
    entry.isStatic = isStatic;
}

void AsCodeGen::GenerateAddProperty(AsNode* name, AsNode* getter, AsNode* setter, bool isStatic)
{
    const int r = isStatic ? 1 : 2;
    Held getterPart(getter ? getter : EmptyFunction());
    Held setterPart(setter ? setter : EmptyFunction());
    AsNode* parts[3] = {name, getterPart.get(), setterPart.get()};
    for (int i = 2; i >= 0; --i) {
        if (i > 0 && parts[i]->GetType() == kAsNodeString) {
            PushRegister(r);
            GenerateNode(parts[i]);
            Action(kActionGetMember);
        } else {
            GenerateNode(parts[i]);
        }
    }
    PushNumber(3);
    PushRegister(r);
    GenerateTemporary(new AsString(CString(u"addProperty")));
    Action(kActionCallMethod);
}

void AsCodeGen::GenerateInterface(AsInterface* node)
{
    if (m_generatorPlayerVersion < 7)
        return;
    Held reference(MakeClassName(node->GetInterfaceRef()));
    Held empty(EmptyFunction());
    GenerateStore(reference.get(), empty.get(), 1);
    if (!node->GetExtended())
        return;
    GenerateTemporary(MakeClassName(node->GetExtended()));
    PushNumber(1);
    GenerateFetch(reference.get());
    Action(kActionImplementsOp);
}

void AsCodeGen::AddRegisterClass(AsNode* script, const char16_t* className, const char16_t* linkageId)
{
    auto* list = dynamic_cast<AsList*>(script);
    if (!list)
        return;
    auto* arguments = new AsList();
    arguments->Append(new AsString(CString(linkageId), u'"'));
    arguments->Append(new AsVariable(new AsString(CString(className)), AsVariable::kPlain));
    auto* callee = new AsArrayReference(new AsVariable(new AsString(CString(u"Object")), AsVariable::kPlain),
                                        new AsString(CString(u"registerClass")), AsArrayReference::kDot);
    auto* call = new AsCallFunction(callee, arguments, false);
    call->SetStatementMark(AsNode::kStatement);
    list->InsertChild(0, call);
}

// ---- Branch relays ------------------------------------------------------------

int PositionMarker::s_uidGenerator = -1;

PositionMarker* PositionMarkerList::CreateMarker(int position)
{
    if (m_markers.size() == m_markers.capacity())
        m_markers.reserve(m_markers.size() + 128);
    auto marker = std::make_unique<PositionMarker>();
    marker->id = PositionMarker::s_uidGenerator--;
    marker->position = position;
    m_markers.push_back(std::move(marker));
    return m_markers.back().get();
}

void PositionMarkerList::Remove(PositionMarker* marker)
{
    for (auto it = m_markers.begin(); it != m_markers.end(); ++it) {
        if (it->get() == marker) {
            m_markers.erase(it);
            return;
        }
    }
}

namespace {

std::u16string DecimalLine(int value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

}  // namespace

int AsCodeGen::EnsureBranchLimit(int start, AsNode* member)
{
    if (!m_emitting)
        return 0;
    AsRecorder* writer = m_recorder->GetWriter();
    // Ends the open action record without leaving its End byte behind.
    auto closeRecord = [&] {
        const int before = writer->GetPos();
        m_recorder->BeginAction(0);
        if (writer->GetPos() > before)
            writer->SetPos(writer->GetPos() - 1);
    };
    int relays = 0;
    const int pending = m_markers.GetCount();
    for (int i = 0; i < pending && i < m_markers.GetCount(); ++i) {
        PositionMarker* marker = m_markers.GetAt(i);
        const int distance = writer->GetPos() - marker->position;
        if (distance >= -32765 && distance <= 32769)
            continue;
        closeRecord();
        int length = 0;
        std::unique_ptr<unsigned char[]> code = writer->GetBytesAt(start, length);
        if (length >= 0x8000) {
            CString prefix = m_currentClassName;
            if (!prefix.IsEmpty())
                prefix += u": ";
            auto* function = dynamic_cast<AsFunction*>(member);
            const std::u16string line = DecimalLine(member ? member->GetLine() : 0);
            if (function && function->GetName())
                ReportWarning(nullptr, 1206, 0, prefix.GetString(), function->GetName()->GetString().GetString());
            else
                ReportWarning(nullptr, function ? 1207 : 1208, 0, prefix.GetString(), line.c_str());
        }
        writer->SetPos(start);
        const int first = BeginForwardBranch(kActionJump);
        m_recorder->lastActionCode = -1;
        FixUpToThere(marker->position, writer->GetPos());
        marker->position = BeginForwardBranch(kActionJump);
        FixUpToThere(first, writer->GetPos());
        AdjustDebugOffsets(start, 0x7FFFFFFF, 10);
        closeRecord();
        writer->PutData(code.get(), length);
        m_recorder->lastActionCode = -1;
        ++relays;
    }
    return relays;
}
