#include "XKS/XKSValueRecords.h"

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

CWDPrivAttrs::~CWDPrivAttrs()
{
    if (m_created) {
        wadrel::WordAs<PrivAttrsReleaseFn>(sInterface[1])(m_handle);
    }
}

}  // namespace wadr
