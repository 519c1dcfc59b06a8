/*
 * Measures and draws the names of a font menu at one fixed text size, whatever size index is
 * passed. Font entries live in a cache for the whole process and are shared by pointer. The menu
 * data adds up its sizes from them and keeps the results, so a caller has to ask for a recompute
 * after the list or a name has changed.
 */
#include "ui/UI_TarvelControls_Kesto/standin/FontInfo.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace {

constexpr float kFontNameSize = 12;
constexpr int kFontTextHeight = 16;

} // namespace

// The cache owns the entries and never removes one, so callers must not delete the result. Id 5
// uses key 5, or 65541 as a style entry; the two ranges stay apart for ids below 0x10000. Renaming
// an entry is seen by everyone who holds it.
CFontInfo* CFontInfo::GetFontInfoInstance(uint32_t id, const CString& name, bool style)
{
    // One entry per font id, apart for style entries; a new name renames it.
    static std::unordered_map<uint64_t, std::unique_ptr<CFontInfo>> cache;
    auto& slot = cache[static_cast<uint64_t>(id) + (style ? 0x10000 : 0)];
    if (!slot)
        slot.reset(new CFontInfo(id, name, style));
    else if (slot->m_name.Str() != name.Str())
        slot->m_name = name;
    return slot.get();
}

int CFontInfo::GetTextSizeWidth(int) const
{
    // Rounded up so that the name fits: 83.2 becomes 84. The indent that DrawDItem adds is not
    // included.
    return static_cast<int>(std::ceil(nubraui::controls::MeasureText(m_name.View(), kFontNameSize).width));
}

int CFontInfo::GetTextHeight(int) const
{
    return kFontTextHeight;
}

void CFontInfo::DrawDItem(nubraui::drawbot::Drawbot* drawbot, const nubraui::drawbot::RectT<float>& rect, int,
                          const nubraui::drawbot::ColorRGBA&, const nubraui::drawbot::ColorRGBA& text, bool checked,
                          bool, bool)
{
    if (!drawbot)
        return;
    // Places the baseline 4.2 below the middle of the row: for a row from 0 to 20 it is 14.2.
    const float baseline = (rect.top + rect.bottom) / 2 + kFontNameSize * 0.35f;
    if (checked)
        drawbot->DrawText(u"\u2713", rect.left + 4, baseline, nubraui::controls::TextPointsOfPixels(kFontNameSize), text);
    // Room for the check mark is kept even when unchecked, so names line up: style entries start
    // 24 from the left edge, others 48.
    float x = rect.left + 4 + 20;
    if (!m_style)
        x += 24;
    drawbot->DrawText(m_name.GetString(), x, baseline, nubraui::controls::TextPointsOfPixels(kFontNameSize), text);
}

CFontInfo* CFontMenuData::GetFontInfo(int index) const
{
    return index >= 0 && index < GetCount() ? m_fonts[static_cast<size_t>(index)] : nullptr;
}

int CFontMenuData::GetMaxFontNameSize(int sizeIndex, bool recompute)
{
    // Starts again from 0, so the maximum can also shrink; null and reserved entries do not count.
    if (recompute) {
        m_maxName = 0;
        for (const CFontInfo* info : m_fonts) {
            if (info && !info->IsReserved())
                m_maxName = std::max(m_maxName, info->GetTextSizeWidth(sizeIndex));
        }
    }
    return m_maxName;
}

int CFontMenuData::GetMaxItemHeight(int sizeIndex, bool recompute)
{
    if (recompute) {
        m_maxHeight = 0;
        for (const CFontInfo* info : m_fonts) {
            if (info && !info->IsReserved())
                m_maxHeight = std::max(m_maxHeight, info->GetTextHeight(sizeIndex));
        }
    }
    return m_maxHeight;
}

int CFontMenuData::GetIdealRowSize(int sizeIndex, bool recompute)
{
    // With fewer than two fonts the answer is 18 and the stored row size stays untouched.
    if (m_fonts.size() < 2)
        return 18;
    if (recompute) {
        int base = 18;
        // Only the first font is measured. Its height of 16 is below the minimum of 18, so the row
        // becomes 20.
        if (const CFontInfo* first = m_fonts.front())
            base = std::max(base, first->GetTextHeight(sizeIndex));
        m_rowSize = base + 2;
    }
    return m_rowSize;
}

int CFontMenuData::GetMenuSize(int sizeIndex, bool recompute)
{
    // Ten fonts give 10 * 20 = 200, a single one 18. The stored row size is refreshed on the way.
    if (recompute)
        m_menuSize = GetCount() * GetIdealRowSize(sizeIndex, true);
    return m_menuSize;
}
