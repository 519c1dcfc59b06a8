/*
 * Each item owns a copy of a stroke record, moved in and out by whole-record memcpy so that it
 * compares equal byte for byte.
 */
#include "CustomControls/PencilItem.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CPencilItem, CObject)

namespace {

// Registered once; taken out of the registry when the program ends.
struct PencilItemRegistration {
    PencilItemRegistration() { AfxClassInit(RUNTIME_CLASS(CPencilItem)); }
    ~PencilItemRegistration() { AfxClassRemove(RUNTIME_CLASS(CPencilItem)); }
};

} // namespace

void CPencilItem::RegisterClass()
{
    // Initialised on the first call only, so every constructor can call this.
    static PencilItemRegistration registration;
}

CPencilItem::CPencilItem(const SHAPE_LINE* line, signed char flag) : m_flag(flag)
{
    RegisterClass();
    // A null line gives an all-zero record, never an uninitialised one.
    if (line)
        std::memcpy(&m_line, line, sizeof m_line);
    else
        std::memset(&m_line, 0, sizeof m_line);
}

CPencilItem::~CPencilItem() = default;

void CPencilItem::GetLineStyle(SHAPE_LINE* out) const
{
    if (out)
        std::memcpy(out, &m_line, sizeof m_line);
}

void CPencilItem::SetLineStyle(const SHAPE_LINE& line)
{
    std::memcpy(&m_line, &line, sizeof m_line);
}
