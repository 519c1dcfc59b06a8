#include "XKS/XKSValueRecords.h"

#include "wadrel/WadrelPrivAttrs.h"
#include "wadrel/WadrelTables.h"

namespace wadr {

WadrelWord CWDPrivAttrs::sInterface[9] = {};
bool CWDPrivAttrs::sIsInited = false;

namespace {
constexpr int kPrivAttrsTableWords = 9;
using PrivAttrsCreateFn = int32_t (*)(void** handle);
using PrivAttrsReleaseFn = int32_t (*)(void* handle);
}  // namespace

bool CWDPrivAttrs::InitInterface()
{
    if (sIsInited) {
        return true;
    }
    const WadrelWord* table = nullptr;
    if (Wadrel_GetAPI(wadrel::kAPIPrivAttrs, &table) != 0 || table == nullptr ||
        reinterpret_cast<uintptr_t>(table[0]) < uintptr_t(kPrivAttrsTableWords)) {
        return false;
    }
    for (int i = 0; i < kPrivAttrsTableWords; ++i) {
        sInterface[i] = table[i];
    }
    sIsInited = true;
    return true;
}

CWDPrivAttrs::CWDPrivAttrs()
{
    m_error.set(xqelt::kQELTErrorWriter, 1, xqelt::kQELTSeverityError);
    if (!InitInterface()) {
        return;
    }
    if (wadrel::WordAs<PrivAttrsCreateFn>(sInterface[2])(&m_handle) == 0) {
        m_created = true;
    }
}

CWDPrivAttrs::CWDPrivAttrs(Borrowed, void* handle) : m_handle(handle)
{
    m_error.set(xqelt::kQELTErrorWriter, 1, xqelt::kQELTSeverityError);
}

const char* CWDPrivAttrs::getValue(const char* name) const
{
    const char* value = nullptr;
    if (m_handle == nullptr || !sIsInited ||
        wadrel::WordAs<wadrel::privattrs::GetFn>(sInterface[wadrel::privattrs::kGet])(m_handle, name, &value) != 0) {
        return nullptr;
    }
    return value;
}

bool CWDPrivAttrs::setValue(const char* name, const char* value)
{
    return m_handle != nullptr && sIsInited &&
           wadrel::WordAs<wadrel::privattrs::SetFn>(sInterface[wadrel::privattrs::kSet])(m_handle, name, value) == 0;
}

CWDPrivAttrs::~CWDPrivAttrs()
{
    if (m_created) {
        wadrel::WordAs<PrivAttrsReleaseFn>(sInterface[1])(m_handle);
    }
}

}  // namespace wadr
