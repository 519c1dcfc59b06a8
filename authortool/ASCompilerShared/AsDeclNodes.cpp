/*
 * Builds the nodes for declarations and event handlers, and moves each between memory and an
 * archive. A constructor passes its children to Construct in a fixed order, and Serialize goes by
 * the same positions, so the two must change together. One Serialize serves both directions:
 * storing writes the newest layout, while loading checks the record's version and fills in what an
 * older one lacks. The event lookups turn a name into a bit through the built-in function table,
 * with 0 for no match.
 */
#include "ASCompilerShared/AsDeclNodes.h"

#include "ASCompilerShared/AsKeywords.h"
#include "ASCompilerShared/AsSymbols.h"

namespace {

// An empty list for a declaration given no bracketed attributes.
AsNode* Bracketed(AsNode* bracketed)
{
    // Keeps the child slot filled, so later code finds a list there whether the node was parsed or
    // read from an older record.
    return bracketed ? bracketed : new AsList;
}

// Ties a function id to the bit that stands for it in a handler's event mask.
struct EventBit {
    int functionId;
    unsigned bit;
};

// Button and clip events by their function ids in the built-in table.
constexpr EventBit kButtonEvents[] = {
    {18, AsOnMouseEvent::kPress},    {19, AsOnMouseEvent::kRelease},  {20, AsOnMouseEvent::kReleaseOutside},
    {21, AsOnMouseEvent::kRollOut},  {22, AsOnMouseEvent::kRollOver}, {23, AsOnMouseEvent::kDragOver},
    {24, AsOnMouseEvent::kDragOut},
};
// The ids do not form one run (36 to 44, then 67 and 68), so the bit is looked up and not worked
// out from the id.
constexpr EventBit kClipEvents[] = {
    {36, AsOnClipEvent::kLoad},      {37, AsOnClipEvent::kEnterFrame}, {38, AsOnClipEvent::kUnload},
    {39, AsOnClipEvent::kMouseMove}, {40, AsOnClipEvent::kMouseDown},  {41, AsOnClipEvent::kMouseUp},
    {42, AsOnClipEvent::kKeyDown},   {43, AsOnClipEvent::kKeyUp},      {44, AsOnClipEvent::kData},
    {67, AsOnClipEvent::kInitialize}, {68, AsOnClipEvent::kConstruct},
};

template <size_t N>
unsigned EventOf(const CString& name, const EventBit (&events)[N])
{
    int id = -1;
    if (!AsKeywords::GetInstance()->LookupFunction(name, id))
        return 0;
    // A name can be a built-in function and still be no event of this kind: a clip event's id is
    // not among the button events, so it gives 0, just as an unknown name does.
    for (const EventBit& event : events) {
        if (event.functionId == id)
            return event.bit;
    }
    return 0;
}

} // namespace

// ----- AsAttributes

bool AsAttributes::AddAttribute(unsigned bits)
{
    const unsigned held = m_bits;
    // A repeated attribute is refused, and a refusal leaves the held bits as they were. The tests
    // compare new bits with held ones, not with each other, so attributes are to be added one at a
    // time. With public held, a getter is accepted; a setter after that is refused.
    if (bits & held)
        return false;
    if ((bits & kPublic) && (held & kPrivate))
        return false;
    if ((bits & kPrivate) && (held & (kPublic | kGetter | kSetter)))
        return false;
    if ((bits & kGetter) && (held & (kPrivate | kSetter)))
        return false;
    if ((bits & kSetter) && (held & (kPrivate | kGetter)))
        return false;
    m_bits = held | bits;
    return true;
}

bool AsAttributes::IsEqual(const AsAttributes& other) const
{
    // The exclusive-or leaves the bits that differ, and the mask then drops public. Public and no
    // access word thus compare equal, while private and no access word do not.
    return ((m_bits ^ other.m_bits) & ~static_cast<unsigned>(kPublic)) == 0;
}

void AsAttributes::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    asrecord::Version(archive, 0);
    asrecord::Unsigned(archive, m_bits);
}

// ----- variables

AsDeclareVars::AsDeclareVars(AsNode* variables)
{
    Construct({variables});
}

AsLocalVar::AsLocalVar(AsNode* name, AsNode* value, AsNode* attributes, AsNode* bracketed)
{
    // These positions are what Serialize relies on: 0 name, 1 value, 2 attributes, 3 bracketed
    // attributes.
    Construct({name, value, attributes, Bracketed(bracketed)});
}

void AsLocalVar::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    const int version = asrecord::Version(archive, 1);
    Child(archive, 0);
    Child(archive, 1);
    Child(archive, 2);
    // Storing writes the fourth child whatever the version value is; only a loaded record of
    // version 0 goes without it.
    if (archive.IsStoring() || version != 0) {
        Child(archive, 3);
    } else {
        // Version 0 has no bracketed attributes.
        Hold(m_children[3], new AsList);
        AddChild(&m_children[3]);
    }
}

// ----- AsFunction

AsFunction::AsFunction()
{
    // Both constructors set the mark, because Serialize does not restore it.
    SetFunctionMark();
}

AsFunction::AsFunction(AsNode* name, AsNode* parameters, AsNode* body, AsNode* attributes, AsNode* bracketed)
{
    SetFunctionMark();
    Construct({name, parameters, body, attributes, Bracketed(bracketed)});
    SetType(GetTypeId(), CString(u"Function"));
}

AsFunction::~AsFunction()
{
    SetScope(nullptr);
}

// Id and name must describe the same type: Serialize stores the name alone, and a function read
// back has its id unknown until the name is resolved.
void AsFunction::SetReturnType(int id, const CString& name)
{
    m_returnTypeId = id;
    m_returnTypeName = name;
}

void AsFunction::SetScope(AsScope* scope)
{
    if (scope == m_scope)
        return;
    AsScope* old = m_scope;
    m_scope = scope;
    // The new scope is referenced before the old one is released, in case the old one holds the
    // last other reference to it.
    if (scope)
        scope->AddRef();
    if (old)
        old->Release();
}

void AsFunction::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    const int version = asrecord::Version(archive, 2);
    if (archive.IsStoring()) {
        asrecord::Text(archive, m_returnTypeName);
        unsigned char present = m_scope ? 1 : 0;
        // The byte tells the reader whether a scope follows; without it the children could not be
        // found in the record.
        asrecord::Byte(archive, present);
        if (m_scope)
            m_scope->Serialize(archive);
        for (int i = 0; i < 5; ++i)
            Child(archive, i);
        return;
    }
    // Version 2 holds the type's name where versions 0 and 1 hold its number.
    if (version >= 2) {
        asrecord::Text(archive, m_returnTypeName);
        m_returnTypeId = kAsTypeUnknown;
    } else {
        asrecord::Int(archive, m_returnTypeId);
    }
    unsigned char present = 0;
    asrecord::Byte(archive, present);
    if (present) {
        if (version == 0) {
            // Version 0 holds a text in place of the scope.
            CString unused;
            asrecord::Text(archive, unused);
        } else {
            auto* scope = new AsScope;
            // Held before it reads itself, so a reference taken and dropped during the read cannot
            // bring its count to zero.
            SetScope(scope);
            scope->Serialize(archive);
        }
    }
    for (int i = 0; i < 4; ++i)
        Child(archive, i);
    if (version >= 2) {
        Child(archive, 4);
    } else {
        Hold(m_children[4], new AsList);
        AddChild(&m_children[4]);
    }
}

// ----- classes and interfaces

AsClass::AsClass(const CString& className, AsNode* classRef, AsNode* superclass, AsNode* interfaces, AsNode* body,
                 AsNode* bracketed)
    : m_className(className)
{
    Construct({classRef, superclass, interfaces, body, Bracketed(bracketed)});
}

void AsClass::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    const int version = asrecord::Version(archive, 3);
    asrecord::Text(archive, m_className);
    for (int i = 0; i < 4; ++i)
        Child(archive, i);
    if (archive.IsStoring()) {
        asrecord::Flag(archive, m_dynamic);
        asrecord::Flag(archive, m_intrinsic);
        Child(archive, 4);
        return;
    }
    // Cleared first, so a flag missing from an older record comes out as 0 whatever the node held.
    // Version 1 added the dynamic flag, version 2 the bracketed list and version 3 the intrinsic
    // flag: a version 2 record gives dynamic, skips intrinsic and goes on to child 4.
    m_dynamic = 0;
    m_intrinsic = 0;
    if (version >= 1)
        asrecord::Flag(archive, m_dynamic);
    if (version >= 3)
        asrecord::Flag(archive, m_intrinsic);
    if (version >= 2) {
        Child(archive, 4);
    } else {
        Hold(m_children[4], new AsList);
        AddChild(&m_children[4]);
    }
}

AsInterface::AsInterface(const CString& name, AsNode* interfaceRef, AsNode* extended, AsNode* body) : m_name(name)
{
    // Unlike a class, an interface has no slot for bracketed attributes.
    Construct({interfaceRef, extended, body});
}

void AsInterface::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    asrecord::Version(archive, 0);
    asrecord::Text(archive, m_name);
    Children(archive);
}

AsImport::AsImport(const CString& importedName, AsNode* nameExpression) : m_name(importedName)
{
    Construct({nameExpression});
}

void AsImport::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    asrecord::Version(archive, 0);
    asrecord::Text(archive, m_name);
    Children(archive);
}

// ----- event handlers

AsOnMouseEvent::AsOnMouseEvent(unsigned events, int keyCode, AsNode* body) : m_events(events), m_keyCode(keyCode)
{
    Construct({body});
}

void AsOnMouseEvent::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    asrecord::Version(archive, 0);
    asrecord::Unsigned(archive, m_events);
    asrecord::Int(archive, m_keyCode);
    Children(archive);
}

unsigned AsOnMouseEvent::LookupEvent(const CString& name)
{
    return EventOf(name, kButtonEvents);
}

bool AsOnMouseEvent::IsKeyPress(const CString& word)
{
    // The key press has no entry in kButtonEvents, so it is tested apart from LookupEvent. Case
    // does not matter: "keyPress" matches.
    return word.CompareNoCase(u"keypress") == 0;
}

int AsOnMouseEvent::LookupKey(const CString& keyName)
{
    return AsKeyboard::GetInstance()->LookupKeyCode(keyName);
}

CString AsOnMouseEvent::EventRegistration(const CString& eventName)
{
    // Gives source text, not a node. For "click" it is this.addEventListener("click", __f_click);
    // with a space on either side to keep it apart from the text it is joined to.
    return CString(u" this.addEventListener(\"") + eventName + u"\", __f_" + eventName + u"); ";
}

AsOnClipEvent::AsOnClipEvent(unsigned events, AsNode* body) : m_events(events)
{
    Construct({body});
}

void AsOnClipEvent::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    asrecord::Version(archive, 0);
    asrecord::Unsigned(archive, m_events);
    Children(archive);
}

unsigned AsOnClipEvent::LookupEvent(const CString& name, int playerVersion)
{
    const unsigned bit = EventOf(name, kClipEvents);
    // The construct event needs player 7: for player 6 the result is 0, the same as for an unknown
    // name.
    if (bit == kConstruct && playerVersion <= 6)
        return 0;
    return bit;
}
