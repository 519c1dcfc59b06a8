// The sizes of an inspector section: the content size it asks for while
// open, the size its layout was built with, and the collapsed size the
// closing animation moves.
#pragma once

#include "TarvelPanels/SectionView.h"

namespace tarvel {

class InspectorSectionBase : public ui::SectionView {
public:
    using ui::SectionView::SectionView;

    // The content size used for layout: open, the content size (width not
    // below 0); closed, the animated collapsed size.
    nubraui::ui::PointF GetLayoutContentSize() const;
    nubraui::ui::PointF CalcMinimumSize() const { return GetSizeForContentSize(GetLayoutContentSize()); }
    // Takes the height of the minimum size (position and width kept).
    void Layout();
    void SetOriginalContentSize(nubraui::ui::PointF size);
    nubraui::ui::PointF GetOriginalContentSize() const { return m_originalContentSize; }
    virtual nubraui::ui::PointF CalcContentSize() const { return m_contentSize; }
    void SetContentSize(nubraui::ui::PointF size) { m_contentSize = size; }
    nubraui::ui::PointF GetAnimatedCollapsedSize() const { return m_collapsedSize; }
    void SetAnimatedCollapsedSize(nubraui::ui::PointF size) { m_collapsedSize = size; }
    nubraui::ui::PointF GetLaidOutSize() const { return m_laidOutSize; }
    bool IsInserted() const { return m_inserted; }
    void SetInserted(bool inserted) { m_inserted = inserted; }
    // How the section sits in its group: 4 keeps its height, 12 lets the
    // last section stretch with the group.
    int GetLayoutBinding() const { return m_layoutBinding; }
    void SetLayoutBinding(int binding) { m_layoutBinding = binding; }

private:
    nubraui::ui::PointF m_laidOutSize;
    nubraui::ui::PointF m_collapsedSize;
    nubraui::ui::PointF m_contentSize;
    nubraui::ui::PointF m_originalContentSize;
    bool m_inserted = true;
    int m_layoutBinding = 0;
};

// A section with a disclosure triangle that starts closed and hides its
// content while closed; its node id is its name.
class InspectorSection : public InspectorSectionBase {
public:
    InspectorSection(const std::u16string& name, bool headerless);
};

} // namespace tarvel
