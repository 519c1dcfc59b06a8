// Declaration and event-handler nodes of the syntax tree: variable
// declarations, the modifier set of a declaration, functions and methods,
// classes, interfaces, "import", and the "on" and "onClipEvent" handlers.
//
// Bracketed attributes are the texts written in square brackets on the
// lines before a declaration, each an AsString; AsLocalVar, AsFunction and
// AsClass always hold such a list (an empty one when given none, and when
// an older record has none).
#pragma once

#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsNode.h"

class AsScope;

// The modifiers of a declaration as bits.
class AsAttributes : public AsNode {
public:
    enum Bits : unsigned {
        kPublic = 1,
        kPrivate = 2,
        kStatic = 4,
        kGetter = 8,     // "function get name"
        kSetter = 16,    // "function set name"
        kIntrinsic = 64,
    };

    AsAttributes() = default;
    int GetType() const override { return kAsNodeAttributes; }
    void Serialize(AscArchive& archive) override;

    // Adds the bits; false, with nothing changed, for a repeated or
    // conflicting word (private with public, getter or setter; getter with
    // setter).
    bool AddAttribute(unsigned bits);
    unsigned GetBits() const { return m_bits; }
    bool Has(unsigned bits) const { return (m_bits & bits) != 0; }
    // Equal but for "public": an explicit "public" equals no access word.
    bool IsEqual(const AsAttributes& other) const;

private:
    unsigned m_bits = 0;
};

// "var" with its declared names, an AsList of AsLocalVar.
class AsDeclareVars : public AsParentOf<1> {
public:
    AsDeclareVars() = default;
    explicit AsDeclareVars(AsNode* variables);
    int GetType() const override { return kAsNodeDeclareVars; }

    AsList* GetVariables() const { return dynamic_cast<AsList*>(Member(0)); }
};

// One declared name; its declared type is the node's own type id and name.
class AsLocalVar : public AsParentOf<4> {
public:
    AsLocalVar() = default;
    // `value` absent without "="; `attributes` an AsAttributes or absent;
    // `bracketed` an AsList (an empty one when null).
    AsLocalVar(AsNode* name, AsNode* value, AsNode* attributes, AsNode* bracketed);
    int GetType() const override { return kAsNodeLocalVar; }
    void Serialize(AscArchive& archive) override;

    AsString* GetName() const { return dynamic_cast<AsString*>(Member(0)); }
    AsNode* GetValue() const { return Member(1); }
    AsAttributes* GetAttributes() const { return dynamic_cast<AsAttributes*>(Member(2)); }
    AsList* GetBracketedAttributes() const { return dynamic_cast<AsList*>(Member(3)); }
};

// A function or method.
class AsFunction : public AsParentOf<5> {
public:
    // The function mark is set.
    AsFunction();
    // `name` absent for a function literal; `parameters` an AsList of
    // AsString, each with its declared type; `body` an AsList; `attributes`
    // an AsAttributes or absent; `bracketed` an AsList (empty when null).
    AsFunction(AsNode* name, AsNode* parameters, AsNode* body, AsNode* attributes, AsNode* bracketed);
    // Releases the scope.
    ~AsFunction() override;
    int GetType() const override { return kAsNodeFunction; }
    void Serialize(AscArchive& archive) override;

    AsString* GetName() const { return dynamic_cast<AsString*>(Member(0)); }
    AsList* GetParameters() const { return dynamic_cast<AsList*>(Member(1)); }
    AsList* GetBody() const { return dynamic_cast<AsList*>(Member(2)); }
    AsAttributes* GetAttributes() const { return dynamic_cast<AsAttributes*>(Member(3)); }
    AsList* GetBracketedAttributes() const { return dynamic_cast<AsList*>(Member(4)); }

    int GetReturnTypeId() const { return m_returnTypeId; }
    const CString& GetReturnTypeName() const { return m_returnTypeName; }
    void SetReturnType(int id, const CString& name);
    // The scope of the parameters and locals (ActionScript 2), or null.
    AsScope* GetScope() const { return m_scope; }
    // Holds the new scope instead; nothing for the one held.
    void SetScope(AsScope* scope);
    // Declared with ";" instead of a body (not stored).
    bool IsBodyless() const { return m_bodyless != 0; }
    void SetBodyless(bool bodyless) { m_bodyless = bodyless ? 1 : 0; }

private:
    friend class AsTypeWalk;

    int m_returnTypeId = kAsTypeUnknown;
    CString m_returnTypeName;
    AsScope* m_scope = nullptr;
    unsigned char m_bodyless = 0;
};

// A class or an interface, as the class package manager reads them.
class AsPackageNode : public AsParent {
public:
    // The class or interface name.
    virtual const CString& GetClassName() const = 0;
    // The body, without a reference.
    virtual AsList* GetBody() const = 0;
    virtual bool GetIntrinsicFlag() const = 0;

protected:
    AsPackageNode() = default;
};

class AsClass : public AsParentOf<5, AsPackageNode> {
public:
    AsClass() = default;
    // `classRef` the name as a reference expression; `superclass` absent
    // without "extends"; `interfaces` an AsList, absent without
    // "implements"; `body` an AsList of members; `bracketed` an AsList
    // (empty when null).
    AsClass(const CString& className, AsNode* classRef, AsNode* superclass, AsNode* interfaces, AsNode* body,
            AsNode* bracketed);
    int GetType() const override { return kAsNodeClass; }
    void Serialize(AscArchive& archive) override;
    const CString& GetClassName() const override { return m_className; }
    AsList* GetBody() const override { return dynamic_cast<AsList*>(Member(3)); }
    bool GetIntrinsicFlag() const override { return m_intrinsic != 0; }

    AsNode* GetClassRef() const { return Member(0); }
    AsNode* GetSuperclass() const { return Member(1); }
    AsList* GetInterfaces() const { return dynamic_cast<AsList*>(Member(2)); }
    AsList* GetBracketedAttributes() const { return dynamic_cast<AsList*>(Member(4)); }
    bool IsDynamic() const { return m_dynamic != 0; }
    void SetDynamic(bool dynamic) { m_dynamic = dynamic ? 1 : 0; }
    void SetIntrinsic(bool intrinsic) { m_intrinsic = intrinsic ? 1 : 0; }

private:
    CString m_className;
    unsigned char m_dynamic = 0;
    unsigned char m_intrinsic = 0;
};

class AsInterface : public AsParentOf<3, AsPackageNode> {
public:
    AsInterface() = default;
    // `extended`: the one interface after "extends", or absent.
    AsInterface(const CString& name, AsNode* interfaceRef, AsNode* extended, AsNode* body);
    int GetType() const override { return kAsNodeInterface; }
    void Serialize(AscArchive& archive) override;
    const CString& GetClassName() const override { return m_name; }
    AsList* GetBody() const override { return dynamic_cast<AsList*>(Member(2)); }
    bool GetIntrinsicFlag() const override { return false; }

    AsNode* GetInterfaceRef() const { return Member(0); }
    AsNode* GetExtended() const { return Member(1); }

private:
    CString m_name;
};

// "import": written to records, never made by the node factory.
class AsImport : public AsParentOf<1> {
public:
    AsImport() = default;
    AsImport(const CString& importedName, AsNode* nameExpression);
    int GetType() const override { return kAsNodeImport; }
    void Serialize(AscArchive& archive) override;

    const CString& GetImportedName() const { return m_name; }
    AsNode* GetNameExpression() const { return Member(0); }

private:
    CString m_name;
};

// An "on" handler of a button or movie clip.
class AsOnMouseEvent : public AsParentOf<1> {
public:
    enum Events : unsigned {
        kPress = 1,
        kRelease = 2,
        kReleaseOutside = 4,
        kRollOver = 8,
        kRollOut = 16,
        kDragOver = 32,
        kDragOut = 64,
        kKeyPress = 128,
        // Any other name, in ActionScript 2 movie-clip instance scripts.
        kNamedEvent = 256,
    };

    // For reading a record: no slots, no name, no event node.
    AsOnMouseEvent() = default;
    AsOnMouseEvent(unsigned events, int keyCode, AsNode* body);
    ~AsOnMouseEvent() override { Drop(m_eventNode); }
    int GetType() const override { return kAsNodeOnMouseEvent; }
    void Serialize(AscArchive& archive) override;

    unsigned GetEvents() const { return m_events; }
    // The key of a key press; 0 for none.
    int GetKeyCode() const { return m_keyCode; }
    AsList* GetBody() const { return dynamic_cast<AsList*>(Member(0)); }
    // A named event's name and the statement that registers its handler
    // (held, so it lives as long as the handler); neither is stored.
    const CString& GetEventName() const { return m_eventName; }
    void SetEventName(const CString& name) { m_eventName = name; }
    AsNode* GetEventNode() const { return m_eventNode; }
    void SetEventNode(AsNode* node) { Hold(m_eventNode, node); }

    // The bit of a button event name (ignoring case); 0 for any other.
    static unsigned LookupEvent(const CString& name);
    // "keypress" in any letter case.
    static bool IsKeyPress(const CString& word);
    // The key table's code of a key name; -1 for none.
    static int LookupKey(const CString& keyName);
    // The text whose statement registers a named event's handler.
    static CString EventRegistration(const CString& eventName);

private:
    unsigned m_events = 0;
    int m_keyCode = 0;
    CString m_eventName;
    AsNode* m_eventNode = nullptr;
};

// An "onClipEvent" handler: one event.
class AsOnClipEvent : public AsParentOf<1> {
public:
    enum Events : unsigned {
        kLoad = 1,
        kEnterFrame = 2,
        kUnload = 4,
        kMouseMove = 8,
        kMouseDown = 16,
        kMouseUp = 32,
        kKeyDown = 64,
        kKeyUp = 128,
        kData = 256,
        kInitialize = 512,
        kConstruct = 1024,  // above player 6 only
    };

    AsOnClipEvent() = default;
    AsOnClipEvent(unsigned events, AsNode* body);
    int GetType() const override { return kAsNodeOnClipEvent; }
    void Serialize(AscArchive& archive) override;

    unsigned GetEvents() const { return m_events; }
    AsList* GetBody() const { return dynamic_cast<AsList*>(Member(0)); }

    // The bit of a clip event name (ignoring case) for a target player; 0
    // for any other name, and for "construct" at player 6 and below.
    static unsigned LookupEvent(const CString& name, int playerVersion);

private:
    unsigned m_events = 0;
};
