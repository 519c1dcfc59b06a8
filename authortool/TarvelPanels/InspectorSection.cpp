/*
 * Keeps a section's frame height in step with its open or collapsed content size, and builds the
 * named section on top of that.
 */
#include "TarvelPanels/InspectorSection.h"

#include "revozodod/UTF.h"

namespace tarvel {

using nubraui::ui::PointF;

PointF InspectorSectionBase::GetLayoutContentSize() const
{
    if (GetOpened())
        return {m_contentSize.x > 0 ? m_contentSize.x : 0, m_contentSize.y};
    return m_collapsedSize;
}

void InspectorSectionBase::Layout()
{
    // The minimum size is taken before the frame changes, and only its height is applied, so a
    // wider minimum never widens the section.
    m_laidOutSize = CalcMinimumSize();
    nubraui::ui::RectF frame = GetFrame();
    frame.height = m_laidOutSize.y;
    SetFrame(frame);
}

void InspectorSectionBase::SetOriginalContentSize(PointF size)
{
    SetLabelWidth(size.x);
    m_originalContentSize = size;
}

InspectorSection::InspectorSection(const std::u16string& name, bool headerless)
    : InspectorSectionBase(name, headerless, true, false, false)
{
    SetInserted(true);
    SetNodeID(revozodod::utility::UTF16to8(name));
}

} // namespace tarvel
