// Declaration and event-handler nodes: attribute words, functions with
// their scopes and return types, classes and interfaces, event bits, and
// the older records of functions, variables and classes.
#include <gtest/gtest.h>

#include "AscTestSupport.h"

#include <string>
#include <vector>

#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsKeywords.h"
#include "ASCompilerShared/AsSymbols.h"

namespace {

using asctest::Held;
using asctest::ReadRecord;
using asctest::RecordBytes;
using asctest::WriteRecord;

// The node comes with its creator's reference. Either the node it is handed to takes that over or
// a Held releases it.
AsString* Word(const char16_t* text)
{
    return new AsString(CString(text));
}

TEST(DeclarationNodes, AttributeWordsAndTheirConflicts)
{
    using A = AsAttributes;
    // Each word is tried against those already accepted. Private excludes public and the getter in
    // either order, a getter excludes a setter, and a repeated word is refused. The last row
    // passes two bits in one call, which an empty set accepts as a whole.
    const struct {
        std::vector<unsigned> words;
        std::vector<bool> accepted;
        unsigned bits;
    } cases[] = {
        {{A::kPublic, A::kStatic}, {true, true}, A::kPublic | A::kStatic},
        {{A::kPrivate, A::kPublic}, {true, false}, A::kPrivate},
        {{A::kPrivate, A::kGetter}, {true, false}, A::kPrivate},
        {{A::kStatic, A::kStatic}, {true, false}, A::kStatic},
        {{A::kGetter, A::kPrivate}, {true, false}, A::kGetter},
        {{A::kSetter, A::kGetter}, {true, false}, A::kSetter},
        {{A::kPublic, A::kGetter}, {true, true}, A::kPublic | A::kGetter},
        {{A::kPublic, A::kSetter}, {true, true}, A::kPublic | A::kSetter},
        {{A::kIntrinsic, A::kPrivate, A::kStatic}, {true, true, true}, A::kIntrinsic | A::kPrivate | A::kStatic},
        {{A::kPublic | A::kPrivate}, {true}, A::kPublic | A::kPrivate},
    };
    for (const auto& c : cases) {
        A attributes;
        for (size_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(attributes.AddAttribute(c.words[i]), c.accepted[i]) << i;
        // A refused word must leave the earlier bits as they were.
        EXPECT_EQ(attributes.GetBits(), c.bits);
    }
    A publicMethod;
    publicMethod.AddAttribute(A::kPublic);
    A plainMethod;
    A privateMethod;
    privateMethod.AddAttribute(A::kPrivate);
    A staticMethod;
    staticMethod.AddAttribute(A::kStatic);
    // Leaving out the access word means public, so these two are equal in both directions; private
    // and static make a difference.
    EXPECT_TRUE(publicMethod.IsEqual(plainMethod));
    EXPECT_TRUE(plainMethod.IsEqual(publicMethod));
    EXPECT_FALSE(publicMethod.IsEqual(privateMethod));
    EXPECT_FALSE(plainMethod.IsEqual(staticMethod));
}

TEST(DeclarationNodes, FunctionsHoldTheirScopeAndReturnType)
{
    // The scope is created outside the block so that its count can still be read after the
    // function is gone.
    auto* scope = new AsScope;
    {
        auto* attributes = new AsAttributes;
        attributes->AddAttribute(AsAttributes::kIntrinsic);
        // The last argument is the bracketed attribute list, left out here to check that an empty
        // one takes its place.
        Held<AsFunction> function(new AsFunction(Word(u"f"), new AsList, new AsList, attributes, nullptr));
        EXPECT_TRUE(function->IsFunction());
        EXPECT_EQ(function->GetTypeName(), CString(u"Function"));
        EXPECT_EQ(function->GetTypeId(), kAsTypeUnknown);
        ASSERT_NE(function->GetBracketedAttributes(), nullptr) << "an empty list when given none";
        EXPECT_EQ(function->GetBracketedAttributes()->GetCount(), 0);
        // The flag is set so that the read below can show it is not part of the record.
        function->SetBodyless(true);
        function->SetScope(scope);
        // SetScope takes over the creator's reference, and setting the same scope again must
        // neither add one nor release the one held.
        function->SetScope(scope);
        EXPECT_EQ(scope->GetReferenceCount(), 1);
        // This is the test's own reference. Without it the scope would die with the function and
        // the check after the block would read freed memory.
        scope->AddRef();

        // Stored: the return type by name, the scope, and no body-less flag.
        AsTypeTable types;
        // Type ids are numbers of one table and mean nothing in another, which is why the record
        // relies on the name.
        const int point = types.RegisterType(CString(u"geom.Point"));
        function->SetReturnType(point, CString());
        // SetReturnType was given an empty name, so this has to run before the write: it looks the
        // id up and fills in "geom.Point".
        function->StoreTypeNamesAS(&types);
        EXPECT_EQ(function->GetReturnTypeName(), CString(u"geom.Point"));
        Held<AsNode> read(ReadRecord(WriteRecord(function.get())));
        auto* back = dynamic_cast<AsFunction*>(read.get());
        ASSERT_NE(back, nullptr);
        EXPECT_FALSE(back->IsBodyless());
        EXPECT_EQ(back->GetBody()->GetCount(), 0);
        // After reading, the name is there but the id stays unknown until LoadTypeIDs resolves it.
        EXPECT_EQ(back->GetReturnTypeId(), kAsTypeUnknown);
        EXPECT_EQ(back->GetReturnTypeName(), CString(u"geom.Point"));
        ASSERT_NE(back->GetScope(), nullptr);
        // The reader builds a scope of its own and does not share the one that was written.
        EXPECT_NE(back->GetScope(), scope);
        AsTypeTable other;
        const int otherPoint = other.RegisterType(CString(u"geom.Point"));
        // The name is looked up in a second table, and the id must be the one that table gave out.
        back->LoadTypeIDs(&other, nullptr, nullptr);
        EXPECT_EQ(back->GetReturnTypeId(), otherPoint);
        EXPECT_EQ(back->GetAttributes()->GetBits(), unsigned(AsAttributes::kIntrinsic));
    }
    EXPECT_EQ(scope->GetReferenceCount(), 1) << "the function let go of it";
    scope->Release();
}

TEST(DeclarationNodes, OlderFunctionVariableAndClassRecords)
{
    // This stands for a child slot that is empty. The slot still has to be in the record, as
    // children are told apart by their position.
    const std::string noChild = RecordBytes().Absent().bytes;
    // A function of version 1: a return type id, a scope, four children.
    const std::string functionOne = RecordBytes()
                                        .Child(kAsNodeFunction)
                                        .Framing(u"Function")
                                        .Byte(1)
                                        .Int(13)
                                        .Byte(1)
                                        .Byte(0)  // a scope record of version 0
                                        .Text(u"")
                                        .Text(u"")
                                        .Int(0)
                                        .Int(0)
                                        .Int(0)
                                        .Int(0)
                                        .Raw(WriteRecord(Held<AsNode>(Word(u"f")).get()))
                                        .Raw(noChild)
                                        .Raw(WriteRecord(Held<AsNode>(new AsList).get()))
                                        .Raw(noChild)
                                        .bytes;
    // ReadRecord puts the number of unread bytes here. Zero proves that the reader took the old
    // layout field by field, and starting from -1 keeps the check from passing when nothing was
    // stored.
    int rest = -1;
    Held<AsNode> read(ReadRecord(functionOne, &rest));
    auto* function = dynamic_cast<AsFunction*>(read.get());
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(rest, 0);
    // Version 1 stored the id as it was, so the id is known at once and the name is not, the
    // reverse of a current record.
    EXPECT_EQ(function->GetReturnTypeId(), 13);
    EXPECT_TRUE(function->GetReturnTypeName().IsEmpty());
    ASSERT_NE(function->GetScope(), nullptr);
    ASSERT_NE(function->GetBracketedAttributes(), nullptr);
    EXPECT_EQ(function->GetBracketedAttributes()->GetCount(), 0);
    // Written again: version 2, the name from the type table.
    AsTypeTable types;
    // The type is entered under the 13 from the old record, so that the id can be turned into a
    // name for the new one.
    types.InsertType(CString(u"geom.Point"), 13);
    function->StoreTypeNamesAS(&types);
    const std::string again = WriteRecord(function);
    // The version byte follows five bytes of child header and the framing, whose length depends on
    // the class name. The framing is therefore built once more and measured.
    const size_t framing = RecordBytes().Framing(u"Function").bytes.size();
    EXPECT_EQ(again[5 + framing], 2) << "the version after the framing";
    Held<AsNode> current(ReadRecord(again));
    EXPECT_EQ(dynamic_cast<AsFunction*>(current.get())->GetReturnTypeName(), CString(u"geom.Point"));

    // Version 0 has a text in place of the scope.
    const std::string functionZero = RecordBytes()
                                         .Child(kAsNodeFunction)
                                         .Framing()
                                         .Byte(0)
                                         .Int(5)
                                         .Byte(1)
                                         .Text(u"ignored")
                                         .Raw(noChild)
                                         .Raw(noChild)
                                         .Raw(noChild)
                                         .Raw(noChild)
                                         .bytes;
    Held<AsNode> zero(ReadRecord(functionZero, &rest));
    ASSERT_NE(zero.get(), nullptr);
    // The old text has to be read past although nothing keeps it, or the four children after it
    // would be misread.
    EXPECT_EQ(rest, 0);
    EXPECT_EQ(dynamic_cast<AsFunction*>(zero.get())->GetScope(), nullptr);
    EXPECT_EQ(dynamic_cast<AsFunction*>(zero.get())->GetReturnTypeId(), 5);

    // A variable of version 0: three children, then an empty list.
    const std::string variableZero = RecordBytes()
                                         .Child(kAsNodeLocalVar)
                                         .Framing()
                                         .Byte(0)
                                         .Raw(WriteRecord(Held<AsNode>(Word(u"x")).get()))
                                         .Raw(noChild)
                                         .Raw(noChild)
                                         .bytes;
    Held<AsNode> variable(ReadRecord(variableZero, &rest));
    auto* local = dynamic_cast<AsLocalVar*>(variable.get());
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(rest, 0);
    EXPECT_EQ(local->GetName()->GetString(), CString(u"x"));
    ASSERT_NE(local->GetBracketedAttributes(), nullptr);
    // The name and the supplied list count as children; the two absent slots do not.
    EXPECT_EQ(local->GetNumChild(), 2);

    // Classes: version 2 has the dynamic flag and bracketed attributes,
    // version 0 neither flag nor attributes.
    auto classRecord = [&](int version) {
        RecordBytes bytes;
        bytes.Child(kAsNodeClass).Framing().Byte(static_cast<unsigned>(version)).Text(u"a.B");
        bytes.Raw(noChild).Raw(noChild).Raw(noChild).Raw(WriteRecord(Held<AsNode>(new AsList).get()));
        if (version >= 1)
            bytes.Int(1);
        // The steps follow the order in the record and not the version numbers: the intrinsic flag
        // of version 3 goes between the dynamic flag and the attribute list, which has been there
        // since version 2.
        if (version >= 3)
            bytes.Int(1);
        if (version >= 2)
            bytes.Raw(WriteRecord(Held<AsNode>(new AsList).get()));
        return bytes.bytes;
    };
    const struct {
        int version;
        bool dynamic;
        bool intrinsic;
    } classes[] = {{0, false, false}, {1, true, false}, {2, true, false}, {3, true, true}};
    // Both flags are written as 1 wherever a version has them, so a false result means the reader
    // fell back to its default. The attribute list is expected in all four versions, since the
    // reader adds an empty one where the record has none.
    for (const auto& c : classes) {
        SCOPED_TRACE(c.version);
        Held<AsNode> node(ReadRecord(classRecord(c.version), &rest));
        auto* cls = dynamic_cast<AsClass*>(node.get());
        ASSERT_NE(cls, nullptr);
        EXPECT_EQ(rest, 0);
        EXPECT_EQ(cls->GetClassName(), CString(u"a.B"));
        EXPECT_EQ(cls->IsDynamic(), c.dynamic);
        EXPECT_EQ(cls->GetIntrinsicFlag(), c.intrinsic);
        ASSERT_NE(cls->GetBracketedAttributes(), nullptr);
        ASSERT_NE(cls->GetBody(), nullptr);
    }
}

TEST(DeclarationNodes, ClassesInterfacesAndImports)
{
    Held<AsClass> cls(new AsClass(CString(u"a.B"), Word(u"a.B"), nullptr, nullptr, new AsList, nullptr));
    cls->SetIntrinsic(true);
    // Classes and interfaces are both used through this base below, so code that needs just the
    // name, flag and body can treat them alike.
    AsPackageNode* package = cls.get();
    EXPECT_EQ(package->GetClassName(), CString(u"a.B"));
    EXPECT_TRUE(package->GetIntrinsicFlag());
    // The pointer is borrowed: the one reference is the class's own, and a caller that released it
    // would destroy the body under the class.
    EXPECT_EQ(package->GetBody()->GetReferenceCount(), 1) << "no reference for the caller";
    Held<AsInterface> face(new AsInterface(CString(u"a.I"), Word(u"a.I"), nullptr, new AsList));
    package = face.get();
    EXPECT_EQ(package->GetClassName(), CString(u"a.I"));
    EXPECT_FALSE(package->GetIntrinsicFlag());
    EXPECT_NE(package->GetBody(), nullptr);

    // An import is written, but the factory makes no import node.
    Held<AsImport> import(new AsImport(CString(u"a.b.*"), Word(u"a.b.*")));
    // Reading gives null instead of a node, so whoever reads back a tree with imports has to
    // expect the gap.
    EXPECT_EQ(ReadRecord(WriteRecord(import.get())), nullptr);
}

TEST(DeclarationNodes, EventHandlerBits)
{
    // Events are single bits and a handler may join several: press is 1 and release is 2, which
    // gives 3.
    unsigned bits = 0;
    for (const char16_t* name : {u"press", u"release"})
        bits |= AsOnMouseEvent::LookupEvent(CString(name));
    EXPECT_EQ(bits, 3u);
    // Names match in any case, as PRESS shows. An unknown name gives 0 and no error, and so does
    // load, which belongs to clips and not to buttons.
    const struct {
        const char16_t* name;
        unsigned bit;
    } buttons[] = {{u"releaseOutside", 4}, {u"rollOver", 8}, {u"rollOut", 16}, {u"dragOver", 32},
                   {u"dragOut", 64},       {u"PRESS", 1},    {u"click", 0},    {u"load", 0}};
    for (const auto& b : buttons)
        EXPECT_EQ(AsOnMouseEvent::LookupEvent(CString(b.name)), b.bit) << CString(b.name).ToUtf8();
    EXPECT_TRUE(AsOnMouseEvent::IsKeyPress(CString(u"keyPress")));
    EXPECT_FALSE(AsOnMouseEvent::IsKeyPress(CString(u"key")));
    EXPECT_EQ(AsOnMouseEvent::LookupKey(CString(u"<Left>")), 1);
    // Unlike the event lookup, an unknown key gives -1.
    EXPECT_EQ(AsOnMouseEvent::LookupKey(CString(u"<Nowhere>")), -1);
    Held<AsOnMouseEvent> keyPress(
        new AsOnMouseEvent(AsOnMouseEvent::kKeyPress, AsOnMouseEvent::LookupKey(CString(u"<Left>")), new AsList));
    // The key press has the bit after dragOut, 128, and the key itself is kept apart from the
    // bits.
    EXPECT_EQ(keyPress->GetEvents(), 128u);
    EXPECT_EQ(keyPress->GetKeyCode(), 1);

    // Clip events have a numbering of their own, so the same bit differs by handler: 256 is data
    // here but a named event in AsOnMouseEvent. construct is known from player 7 on and gives 0
    // for player 6.
    const struct {
        const char16_t* name;
        int player;
        unsigned bit;
    } clips[] = {{u"load", 6, 1},      {u"enterFrame", 6, 2}, {u"unload", 6, 4},    {u"mouseMove", 6, 8},
                 {u"mouseDown", 6, 16}, {u"mouseUp", 6, 32},   {u"keyDown", 6, 64}, {u"keyUp", 6, 128},
                 {u"data", 6, 256},    {u"initialize", 6, 512}, {u"construct", 6, 0}, {u"construct", 7, 1024},
                 {u"press", 8, 0}};
    for (const auto& c : clips)
        EXPECT_EQ(AsOnClipEvent::LookupEvent(CString(c.name), c.player), c.bit) << CString(c.name).ToUtf8();

    // A named event reads back with its bit and body, without its name and
    // registering statement.
    auto* body = new AsList;
    body->Append(new AsStop);
    Held<AsOnMouseEvent> named(new AsOnMouseEvent(AsOnMouseEvent::kNamedEvent, 0, body));
    named->SetEventName(CString(u"onChange"));
    Held<AsNode> registration(new AsEmpty);
    // SetEventNode adds a reference of its own, so the caller keeps and releases its one. SetScope
    // works the other way and takes the caller's over.
    named->SetEventNode(registration.get());
    EXPECT_EQ(registration->GetReferenceCount(), 2) << "the handler holds its event node";
    Held<AsNode> read(ReadRecord(WriteRecord(named.get())));
    auto* back = dynamic_cast<AsOnMouseEvent*>(read.get());
    ASSERT_NE(back, nullptr);
    // The bit still says that this is a named event, but the name is gone, so anything that needs
    // it must be done before the tree is written.
    EXPECT_EQ(back->GetEvents(), 256u);
    ASSERT_NE(back->GetBody(), nullptr);
    EXPECT_EQ(back->GetBody()->GetCount(), 1);
    EXPECT_TRUE(back->GetEventName().IsEmpty());
    EXPECT_EQ(back->GetEventNode(), nullptr);
    // The handler function's name is "__f_" plus the event name, and the string has to match it
    // exactly. The blanks at both ends are part of the text.
    EXPECT_EQ(AsOnMouseEvent::EventRegistration(CString(u"onChange")),
              CString(u" this.addEventListener(\"onChange\", __f_onChange); "));
}

} // namespace
