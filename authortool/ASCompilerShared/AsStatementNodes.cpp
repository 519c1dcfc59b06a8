#include "ASCompilerShared/AsStatementNodes.h"

namespace {

// Function ids of the movie-clip methods (the built-in function table).
constexpr int kFunctionGotoAndStop = 0;
constexpr int kFunctionGotoAndPlay = 1;
constexpr int kFunctionPrevFrame = 2;
constexpr int kFunctionNextFrame = 3;
constexpr int kFunctionStartDrag = 12;
constexpr int kFunctionDuplicateMovieClip = 14;
constexpr int kFunctionRemoveMovieClip = 15;

// The entry at `position` with a reference for the caller; the position
// advances while it lies inside the entries.
AsNode* NextEntry(const FArray<AsNode*>& entries, int& position)
{
    if (position < 0 || position >= entries.GetCount())
        return nullptr;
    AsNode* node = entries[position++];
    if (node)
        node->AddRef();
    return node;
}

// The entries of an array read from a record: `count` child records,
// absent ones skipped; `accept` filters what may stand there.
template <class Accept>
void ReadEntries(AscArchive& archive, FArray<AsNode*>& entries, Accept accept)
{
    int count = 0;
    asrecord::Int(archive, count);
    count = asrecord::Count(archive, count);
    for (int i = 0; i < count && !archive.Failed(); ++i) {
        AsNode* entry = nullptr;
        AsNode::SerializeChild(archive, &entry);
        if (!entry)
            continue;
        if (accept(entry)) {
            entries.Append(entry);
        } else {
            entry->Release();
        }
    }
}

void WriteEntries(AscArchive& archive, FArray<AsNode*>& entries)
{
    int count = entries.GetCount();
    asrecord::Int(archive, count);
    for (int i = 0; i < count; ++i)
        AsNode::SerializeChild(archive, &entries[i]);
}

void ReleaseEntries(FArray<AsNode*>& entries)
{
    for (int i = entries.GetCount() - 1; i >= 0; --i) {
        if (AsNode* node = entries[i]) {
            entries[i] = nullptr;
            node->Release();
        }
    }
}

bool IsCase(AsNode* node)
{
    return dynamic_cast<AsCase*>(node) != nullptr;
}

} // namespace

// ----- control flow

AsIf::AsIf(AsNode* condition, AsNode* thenStatement, AsNode* elseStatement, AsNode* ifComment,
           AsNode* conditionComment, AsNode* elseComment)
{
    Construct({condition, thenStatement, elseStatement});
    Hold(m_comments[0], ifComment);
    Hold(m_comments[1], conditionComment);
    Hold(m_comments[2], elseComment);
}

AsIf::~AsIf()
{
    for (AsNode*& comment : m_comments)
        Drop(comment);
}

AsFor::AsFor(AsNode* initialiser, AsNode* condition, AsNode* increment, AsNode* body)
{
    Construct({initialiser, condition, increment, body});
    if (initialiser)
        initialiser->SetStatementMark(kForInitialiser);
    if (increment)
        increment->SetStatementMark(kForIncrement);
}

AsForIn::AsForIn(AsNode* variable, AsNode* object, AsNode* body, bool declared) : m_declared(declared ? 1 : 0)
{
    Construct({variable, object, body});
}

void AsForIn::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    asrecord::Version(archive, 0);
    asrecord::Flag(archive, m_declared);
    Children(archive);
}

// ----- AsCase

AsCase::AsCase(AsNode* value)
{
    Hold(m_value, value);
}

AsCase::~AsCase()
{
    ReleaseEntries(m_statements);
    Drop(m_value);
}

AsNode* AsCase::GetChild(int index) const
{
    if (index == 0)
        return m_value;
    if (index < 1 || index > m_statements.GetCount())
        return nullptr;
    return m_statements[index - 1];
}

void AsCase::SetChild(int index, AsNode* node)
{
    if (index == 0)
        Hold(m_value, node);
    else if (index >= 1 && index <= m_statements.GetCount())
        Hold(m_statements[index - 1], node);
}

AsNode* AsCase::GetCaseVal() const
{
    if (m_value)
        m_value->AddRef();
    return m_value;
}

void AsCase::AddStatement(AsNode* statement)
{
    if (!statement)
        return;
    statement->AddRef();
    m_statements.Append(statement);
}

AsNode* AsCase::GetNextStatement()
{
    return NextEntry(m_statements, m_position);
}

void AsCase::GetChildren(FArray<AsNode*>& out)
{
    if (AsNode* value = GetCaseVal())
        out.Append(value);
    ResetStatements();
    while (AsNode* statement = GetNextStatement())
        out.Append(statement);
}

void AsCase::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    asrecord::Version(archive, 0);
    asrecord::Int(archive, m_position);
    SerializeChild(archive, &m_value);
    if (archive.IsStoring())
        WriteEntries(archive, m_statements);
    else
        ReadEntries(archive, m_statements, [](AsNode*) { return true; });
}

// ----- AsSwitch

AsSwitch::AsSwitch(AsNode* value)
{
    Hold(m_value, value);
}

AsSwitch::~AsSwitch()
{
    ReleaseEntries(m_preCase);
    ReleaseEntries(m_cases);
    Drop(m_defaultCase);
    Drop(m_value);
}

AsNode* AsSwitch::GetChild(int index) const
{
    const int cases = m_cases.GetCount();
    if (index == 0)
        return m_value;
    if (index >= 1 && index <= cases)
        return m_cases[index - 1];
    if (index > cases && index <= cases + m_preCase.GetCount())
        return m_preCase[index - 1 - cases];
    return nullptr;
}

void AsSwitch::SetChild(int index, AsNode* node)
{
    const int cases = m_cases.GetCount();
    if (index == 0)
        Hold(m_value, node);
    else if (index >= 1 && index <= cases)
        Hold(m_cases[index - 1], IsCase(node) ? node : nullptr);
    else if (index > cases && index <= cases + m_preCase.GetCount())
        Hold(m_preCase[index - 1 - cases], node);
}

void AsSwitch::AddStatement(AsNode* statement, unsigned line)
{
    if (!statement)
        return;
    if (statement->GetType() == kAsNodeCase) {
        auto* label = dynamic_cast<AsCase*>(statement);
        if (!label)
            return;
        if (label->IsDefault())
            Hold(m_defaultCase, label);
        statement->AddRef();
        m_cases.Append(statement);
        return;
    }
    auto* last = m_cases.GetCount() > 0 ? dynamic_cast<AsCase*>(m_cases[m_cases.GetCount() - 1]) : nullptr;
    if (last) {
        last->AddStatement(statement);
        return;
    }
    statement->AddRef();
    m_preCase.Append(statement);
    if (m_firstStrayLine == 0)
        m_firstStrayLine = static_cast<int>(line);
}

AsNode* AsSwitch::GetSwitchVal() const
{
    if (m_value)
        m_value->AddRef();
    return m_value;
}

AsCase* AsSwitch::GetDefaultCase() const
{
    auto* label = dynamic_cast<AsCase*>(m_defaultCase);
    if (label)
        label->AddRef();
    return label;
}

AsCase* AsSwitch::GetNextCase()
{
    // Only cases stand in the array.
    return static_cast<AsCase*>(NextEntry(m_cases, m_casePosition));
}

AsNode* AsSwitch::GetNextPreCaseStatement()
{
    return NextEntry(m_preCase, m_preCasePosition);
}

void AsSwitch::GetChildren(FArray<AsNode*>& out)
{
    if (AsNode* value = GetSwitchVal())
        out.Append(value);
    ResetPreCaseStatements();
    while (AsNode* statement = GetNextPreCaseStatement())
        out.Append(statement);
    ResetCases();
    while (AsCase* label = GetNextCase())
        out.Append(label);
}

void AsSwitch::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    asrecord::Version(archive, 0);
    asrecord::Int(archive, m_casePosition);
    asrecord::Int(archive, m_preCasePosition);
    asrecord::Int(archive, m_firstStrayLine);
    asrecord::Int(archive, m_defaultCount);
    SerializeChild(archive, &m_value);
    SerializeChild(archive, &m_defaultCase);
    if (archive.IsStoring()) {
        WriteEntries(archive, m_cases);
        WriteEntries(archive, m_preCase);
        return;
    }
    if (m_defaultCase && !IsCase(m_defaultCase))
        Drop(m_defaultCase);
    ReadEntries(archive, m_cases, IsCase);
    ReadEntries(archive, m_preCase, [](AsNode*) { return true; });
}

// ----- try, catch, throw, return

AsTryCatch::AsTryCatch(AsNode* tryBlock, AsNode* catches, AsNode* finallyBlock)
{
    Construct({tryBlock, catches, finallyBlock});
}

void AsTryCatch::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    const int version = asrecord::Version(archive, 1);
    if (archive.IsStoring() || version != 0) {
        Children(archive);
        return;
    }
    // Version 0 holds one catch variable and block, which become a list of
    // one catch.
    Child(archive, 0);
    AsNode* variable = nullptr;
    AsNode* block = nullptr;
    SerializeChild(archive, &variable);
    SerializeChild(archive, &block);
    auto* catches = new AsList;
    catches->Append(new AsCatch(variable, block));
    Drop(variable);
    Drop(block);
    Hold(m_children[1], catches);
    AddChild(&m_children[1]);
    Child(archive, 2);
}

AsCatch::AsCatch(AsNode* variable, AsNode* block)
{
    Construct({variable, block});
}

AsDelete::AsDelete(AsNode* operand) : AsValueStatement(operand)
{
    SetType(kAsTypeUnknown, gBooleanTypeName());
}

int AsRemoveSprite::GetStatementType()
{
    return kFunctionRemoveMovieClip;
}

// ----- assignments and calls

AsSetVariable::AsSetVariable(AsNode* name, AsNode* value, bool computedName) : m_computedName(computedName ? 1 : 0)
{
    Construct({name, value});
}

void AsSetVariable::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    asrecord::Version(archive, 0);
    asrecord::Flag(archive, m_computedName);
    Children(archive);
}

AsSetProperty::AsSetProperty(AsNode* target, int number, AsNode* value) : m_number(number)
{
    Construct({target, value});
}

void AsSetProperty::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    asrecord::Version(archive, 0);
    asrecord::Int(archive, m_number);
    Children(archive);
}

AsCallFunction::AsCallFunction(AsNode* function, AsNode* arguments, bool isNew) : m_new(isNew ? 1 : 0)
{
    Construct({function, arguments});
}

void AsCallFunction::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    const int version = asrecord::Version(archive, 1);
    asrecord::Flag(archive, m_new);
    // Version 0 has no cast flag.
    if (archive.IsStoring() || version != 0)
        asrecord::Flag(archive, m_cast);
    else
        m_cast = 0;
    Children(archive);
}

// ----- player statements

AsGoto::AsGoto(int kind, AsNode* frame, AsNode* scene) : m_kind(kind)
{
    Construct({frame, scene});
}

int AsGoto::GetStatementType()
{
    switch (m_kind) {
    case kGotoAndPlay: return kFunctionGotoAndPlay;
    case kGotoAndStop: return kFunctionGotoAndStop;
    case kPrevFrame: return kFunctionPrevFrame;
    case kNextFrame: return kFunctionNextFrame;
    default: return -1;
    }
}

AsList* AsGoto::GetParameterList()
{
    if (m_kind != kGotoAndPlay && m_kind != kGotoAndStop)
        return nullptr;
    auto* list = new AsList;
    list->Append(Member(0));
    return list;
}

void AsGoto::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    asrecord::Version(archive, 0);
    asrecord::Int(archive, m_kind);
    Children(archive);
}

AsStartDrag::AsStartDrag(AsNode* target, bool lockCenter) : m_lockCenter(lockCenter ? 1 : 0)
{
    Construct({target, nullptr, nullptr, nullptr, nullptr});
}

AsStartDrag::AsStartDrag(AsNode* target, bool lockCenter, AsNode* left, AsNode* top, AsNode* right, AsNode* bottom)
    : m_lockCenter(lockCenter ? 1 : 0), m_constrained(1)
{
    Construct({target, left, top, right, bottom});
}

int AsStartDrag::GetStatementType()
{
    return kFunctionStartDrag;
}

AsList* AsStartDrag::GetParameterList()
{
    auto* list = new AsList;
    list->Append(new AsConstant(m_lockCenter ? AsConstant::kTrue : AsConstant::kFalse));
    if (Member(1) && Member(2) && Member(3) && Member(4)) {
        for (int i = 1; i <= 4; ++i)
            list->Append(Member(i));
    }
    return list;
}

void AsStartDrag::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    asrecord::Version(archive, 0);
    asrecord::Flag(archive, m_lockCenter);
    asrecord::Flag(archive, m_constrained);
    Children(archive);
}

AsCloneSprite::AsCloneSprite(AsNode* target, AsNode* newName, AsNode* depth)
{
    Construct({target, newName, depth});
}

int AsCloneSprite::GetStatementType()
{
    return kFunctionDuplicateMovieClip;
}

AsList* AsCloneSprite::GetParameterList()
{
    auto* list = new AsList;
    for (int i = 0; i < 3; ++i)
        list->Append(Member(i));
    return list;
}

AsIfFrameLoaded::AsIfFrameLoaded(AsNode* frame, AsNode* scene, AsNode* body)
{
    Construct({frame, scene, body});
}

AsPrint::AsPrint(int kind, AsNode* target, int bounds, bool numbered)
    : m_kind(kind), m_bounds(bounds), m_numbered(numbered ? 1 : 0)
{
    Construct({target});
}

void AsPrint::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    asrecord::Version(archive, 0);
    asrecord::Int(archive, m_kind);
    asrecord::Int(archive, m_bounds);
    asrecord::Flag(archive, m_numbered);
    Children(archive);
}

void AsInitClip::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    asrecord::Version(archive, 0);
    asrecord::Int(archive, m_order);
}
