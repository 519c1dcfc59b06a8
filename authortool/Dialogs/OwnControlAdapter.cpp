/*
 * Lets a layout place a control that a dialog built itself. The factory names the control after
 * its layout node and wraps it in an adapter, which reads its size parameters once, at
 * construction.
 */
#include "Dialogs/OwnControlAdapter.h"

#include "nubraui/controls/PictureControls.h"

namespace tarvel::custom_controls {

namespace {

float SizeParameter(const corvane::dictionary_t& parameters, const char* name)
{
    // A missing parameter gives 0, which GetPreferredSize takes as not given.
    auto it = parameters.find(corvane::name_t(name));
    return it == parameters.end() ? 0.0f : static_cast<float>(it->second.to_number());
}

} // namespace

ViewAdapter::ViewAdapter(nubraui::controls::UI_ViewP view, const corvane::dictionary_t& parameters)
    : m_view(std::move(view)), m_width(SizeParameter(parameters, "width")), m_height(SizeParameter(parameters, "height"))
{
}

nubraui::controls::SizeF ViewAdapter::GetPreferredSize()
{
    nubraui::controls::SizeF size = m_view->GetPreferredSize();
    // Each axis is decided alone: a width of 120 without a height gives 120 by the view's own
    // height.
    if (m_width > 0)
        size.width = m_width;
    if (m_height > 0)
        size.height = m_height;
    return size;
}

nubraardwynilsk::ClientWidgetAdapterP StaticImageFactory(const corvane::dictionary_t& parameters,
                                                         const nubraardwynilsk::WidgetNode& node,
                                                         const nubraardwynilsk::FactoryToken&)
{
    auto image = std::make_shared<nubraui::controls::UI_StaticImage>();
    image->SetNodeID(node.name);
    return std::make_shared<ViewAdapter>(image, parameters);
}

} // namespace tarvel::custom_controls
