/*
 * Provides run-time type information for CObject classes and a process-wide registry that finds a
 * class by its registered name. Each CRuntimeClass points to its base, so a type test walks that
 * chain. AfxClassInit and AfxClassRemove change the registry and FromName reads it, each under the
 * registry's mutex.
 */
#include "mivrel/Object.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "mivrel/Collections.h"
#include "mivrel/Exceptions.h"
#include "mivrel/String.h"

const CRuntimeClass CObject::s_runtimeClass = {"CObject", "7CObject", CRuntimeClass::kNoSchema, nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &CObject::s_runtimeClass;
}

void CObject::Serialize(CArchive&)
{
}

bool CObject::IsKindOf(const CRuntimeClass* runtimeClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}

bool CObject::IsSerializable() const
{
    return GetRuntimeClass()->m_wSchema != CRuntimeClass::kNoSchema;
}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

// Compares addresses, not names, and a class counts as derived from itself. A null base gives
// false.
bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    if (!base)
        return false;
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass) {
        if (c == base)
            return true;
    }
    return false;
}

namespace {

struct ClassRegistry
{
    std::mutex mutex;
    std::map<std::string, const CRuntimeClass*, std::less<>> byName;
};

// Built on first use, so registration works from static initialisers in any order. It is never
// deleted, so classes can still remove themselves during program exit.
ClassRegistry& Registry()
{
    static ClassRegistry* registry = [] {
        auto* r = new ClassRegistry;
        // The library's own serialisable classes are always known.
        for (const CRuntimeClass* c : {RUNTIME_CLASS(CObject), RUNTIME_CLASS(CObList), RUNTIME_CLASS(CObArray),
                 RUNTIME_CLASS(CStringArray)})
            r->byName.emplace(c->m_lpszRegisteredName, c);
        return r;
    }();
    return *registry;
}

} // namespace

const CRuntimeClass* CRuntimeClass::FromName(const char* registeredName)
{
    if (!registeredName)
        return nullptr;
    ClassRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(std::string_view(registeredName));
    return it == r.byName.end() ? nullptr : it->second;
}

const CRuntimeClass* CRuntimeClass::FromName(const char16_t* registeredName)
{
    if (!registeredName)
        return nullptr;
    return FromName(mivrel::Utf16ToUtf8(registeredName).c_str());
}

bool AfxClassInit(const CRuntimeClass* runtimeClass)
{
    if (!runtimeClass || !runtimeClass->m_lpszRegisteredName)
        return false;
    ClassRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    // emplace keeps an existing entry. Registering the same class twice succeeds, but a different
    // class under a taken name gets false and the first one stays.
    auto [it, inserted] = r.byName.emplace(runtimeClass->m_lpszRegisteredName, runtimeClass);
    return inserted || it->second == runtimeClass;
}

void AfxClassRemove(const CRuntimeClass* runtimeClass)
{
    if (!runtimeClass || !runtimeClass->m_lpszRegisteredName)
        return;
    ClassRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(std::string_view(runtimeClass->m_lpszRegisteredName));
    // The pointer check keeps a class whose registration was refused from removing the one that
    // holds the name.
    if (it != r.byName.end() && it->second == runtimeClass)
        r.byName.erase(it);
}
