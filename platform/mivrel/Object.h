// CObject and the run-time class registry.
//
// Every class of the class-library style derives from CObject and carries a
// class record (CRuntimeClass): its registered name, its schema number, its
// base class and, for dynamically creatable classes, a creation function.
// Archives name a class by its registered name, which is the length of the
// class name in decimal followed by the name ("7CPicObj", "9CPicFrame").
//
// Class records are constant static objects; they are entered into the
// by-name registry only by AfxClassInit, called from each area's start-up
// function (and from test set-up), so lookup by name never depends on the
// order of static initialisation.
//
//   class CShape : public CObject {
//       DECLARE_SERIAL(CShape)
//   public:
//       void Serialize(CArchive& ar) override;
//   };
//   IMPLEMENT_SERIAL(CShape, CObject, 1)          // in the .cpp
//   AfxClassInit(RUNTIME_CLASS(CShape));           // at start-up
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>

class CArchive;
class CObject;

struct CRuntimeClass
{
    // The plain class name ("CPicObj") and the registered name ("7CPicObj").
    const char* m_lpszClassName;
    const char* m_lpszRegisteredName;
    // Schema number written with the class; kNoSchema for classes that are
    // not serialised. A schema with kVersionableSchema set accepts objects
    // of any stored schema; their Serialize asks GetObjectSchema.
    uint32_t m_wSchema;
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    static constexpr uint32_t kNoSchema = 0xFFFF;
    static constexpr uint32_t kVersionableSchema = 0x80000000u;

    // A new object of this class, or null when the class cannot be created.
    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    // The schema number as stored in archives (without the versionable flag).
    uint16_t GetSchemaNumber() const { return static_cast<uint16_t>(m_wSchema & 0xFFFF); }
    bool IsVersionable() const { return (m_wSchema & kVersionableSchema) != 0; }

    // Registered classes by registered name; null when none.
    static const CRuntimeClass* FromName(const char* registeredName);
    static const CRuntimeClass* FromName(const char16_t* registeredName);
};

// Enters a class record into the by-name registry. Registering the same
// record again does nothing; returns false when another record already holds
// the name (the first one stays).
bool AfxClassInit(const CRuntimeClass* runtimeClass);
// Takes a record out of the registry (for tests that register temporary
// classes); nothing when it is not registered.
void AfxClassRemove(const CRuntimeClass* runtimeClass);

class CObject
{
public:
    static const CRuntimeClass s_runtimeClass;

    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual void Serialize(CArchive& ar);

    bool IsKindOf(const CRuntimeClass* runtimeClass) const;
    bool IsSerializable() const;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::s_runtimeClass)

namespace mivrel::detail {

// "CPicObj" -> "7CPicObj", built at compile time.
template <size_t N>
constexpr std::array<char, N + 10> RegisteredName(const char (&name)[N])
{
    std::array<char, N + 10> out{};
    size_t length = N - 1;
    char digits[10] = {};
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + length % 10);
        length /= 10;
    } while (length != 0);
    size_t pos = 0;
    while (count > 0)
        out[pos++] = digits[--count];
    for (size_t i = 0; i + 1 < N; ++i)
        out[pos++] = name[i];
    out[pos] = '\0';
    return out;
}

} // namespace mivrel::detail

// The macros are used inside the class's own namespace; the class is
// registered under its unqualified name. A dynamically creatable class may
// keep its default constructor protected: its CreateObject is a member.
#define DECLARE_DYNAMIC(class_name)                                  \
public:                                                              \
    static const CRuntimeClass s_runtimeClass;                       \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

#define MIVREL_IMPLEMENT_CLASS(class_name, base_name, schema, create)                        \
    namespace {                                                                              \
    constexpr auto class_name##_mivrelRegisteredName =                                       \
        ::mivrel::detail::RegisteredName(#class_name);                                       \
    }                                                                                        \
    const CRuntimeClass class_name::s_runtimeClass = {#class_name,                           \
        class_name##_mivrelRegisteredName.data(), (schema), (create), RUNTIME_CLASS(base_name)}; \
    const CRuntimeClass* class_name::GetRuntimeClass() const                                 \
    {                                                                                        \
        return RUNTIME_CLASS(class_name);                                                    \
    }

#define MIVREL_IMPLEMENT_CREATE(class_name) \
    CObject* class_name::CreateObject()     \
    {                                       \
        return new class_name;              \
    }

#define IMPLEMENT_DYNAMIC(class_name, base_name) \
    MIVREL_IMPLEMENT_CLASS(class_name, base_name, CRuntimeClass::kNoSchema, nullptr)
#define IMPLEMENT_DYNCREATE(class_name, base_name)  \
    MIVREL_IMPLEMENT_CREATE(class_name)             \
    MIVREL_IMPLEMENT_CLASS(class_name, base_name, CRuntimeClass::kNoSchema, &class_name::CreateObject)
#define IMPLEMENT_SERIAL(class_name, base_name, schema) \
    MIVREL_IMPLEMENT_CREATE(class_name)                 \
    MIVREL_IMPLEMENT_CLASS(class_name, base_name, (schema), &class_name::CreateObject)

// Typed cast through the class records: null when `object` is null or not
// of class T.
namespace mivrel {
template <class T>
T* DynamicDowncast(CObject* object)
{
    return object && object->IsKindOf(RUNTIME_CLASS(T)) ? static_cast<T*>(object) : nullptr;
}
template <class T>
const T* DynamicDowncast(const CObject* object)
{
    return object && object->IsKindOf(RUNTIME_CLASS(T)) ? static_cast<const T*>(object) : nullptr;
}
} // namespace mivrel
#define DYNAMIC_DOWNCAST(class_name, object) ::mivrel::DynamicDowncast<class_name>(object)
