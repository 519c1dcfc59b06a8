/*
 * Turns nodes of a dialog layout into views. Each factory picks a view class and passes it to
 * Adapt, which names the view after its node and wraps it in a ViewAdapter. The adapter reads the
 * width and height parameters once, at construction, and uses them whenever it is asked for a
 * preferred size.
 */
#include "Dialogs/standin/CustomControlFactories.h"

#include "Dialogs/TarvelWizardDialog.h"
#include "Dialogs/ItemTree.h"
#include "ui/UI_TarvelControls_Kesto/LineStylePopup.h"

#include <algorithm>

namespace tarvel::custom_controls {

using nubraardwynilsk::ClientWidgetAdapterP;

namespace {

// A missing parameter yields 0, which GetPreferredSize takes as not given, so an explicit width of
// 0 has the same effect as none.
float SizeParameter(const corvane::dictionary_t& parameters, const char* name)
{
    auto it = parameters.find(corvane::name_t(name));
    return it == parameters.end() ? 0.0f : static_cast<float>(it->second.to_number());
}

ClientWidgetAdapterP Adapt(nubraui::controls::UI_ViewP view, const corvane::dictionary_t& parameters,
                           const nubraardwynilsk::WidgetNode& node)
{
    // The name has to be set before the next line moves the pointer away and leaves it empty.
    view->SetNodeID(node.name);
    return std::make_shared<ViewAdapter>(std::move(view), parameters);
}

} // namespace

ViewAdapter::ViewAdapter(nubraui::controls::UI_ViewP view, const corvane::dictionary_t& parameters)
    : m_view(std::move(view)), m_width(SizeParameter(parameters, "width")), m_height(SizeParameter(parameters, "height"))
{
}

nubraui::controls::SizeF ViewAdapter::GetPreferredSize()
{
    // Each side is replaced on its own: a view that prefers 80 by 20, given only a width of 120,
    // reports 120 by 20. Negative parameters are ignored like zero.
    nubraui::controls::SizeF size = m_view->GetPreferredSize();
    if (m_width > 0)
        size.width = m_width;
    if (m_height > 0)
        size.height = m_height;
    return size;
}

ClientWidgetAdapterP TreeAdapterFactory(const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
                                        const nubraardwynilsk::FactoryToken&)
{
    return Adapt(std::make_shared<controls::ItemTree>(), parameters, node);
}

ClientWidgetAdapterP SubviewContainerAdapterFactory(const corvane::dictionary_t& parameters,
                                                    const nubraardwynilsk::WidgetNode& node,
                                                    const nubraardwynilsk::FactoryToken&)
{
    return Adapt(std::make_shared<nubraardwynilsk::UI_IlskMultiSubViewContainer>(), parameters, node);
}

ClientWidgetAdapterP KestoPlaceholderAdapterFactory(const corvane::dictionary_t& parameters,
                                                    const nubraardwynilsk::WidgetNode& node,
                                                    const nubraardwynilsk::FactoryToken&)
{
    // One factory serves several controls, told apart by the node's exact name. A name not listed
    // here still gets a plain view, so its place in the layout is kept.
    if (node.name == "UI_WIZARD_PAGE_TITLE")
        return Adapt(std::make_shared<TarvelWizardPageTitle>(), parameters, node);
    if (node.name == "UI_LINESTYLE_PREVIEW")
        return Adapt(std::make_shared<UI_LineStylePreview_Kesto>(), parameters, node);
    return Adapt(std::make_shared<nubraui::controls::UI_View>(), parameters, node);
}

} // namespace tarvel::custom_controls
