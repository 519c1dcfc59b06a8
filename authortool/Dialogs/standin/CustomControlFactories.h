// The custom control factories that layout dialogs use so far, until the
// application's control adapters land: the page list tree, the sub-view
// container, and the placeholder that builds a control by its identifier.
#pragma once

#include "nubraardwynilsk/Ilsk.h"

namespace tarvel::custom_controls {

// A view placed as it is; its size is the parameters' width and height
// where given, else the view's own.
class ViewAdapter : public nubraardwynilsk::ClientWidgetAdapter {
public:
    ViewAdapter(nubraui::controls::UI_ViewP view, const corvane::dictionary_t& parameters);
    nubraui::controls::UI_ViewP GetView() override { return m_view; }
    nubraui::controls::SizeF GetPreferredSize() override;

private:
    nubraui::controls::UI_ViewP m_view;
    float m_width = 0;
    float m_height = 0;
};

// An item tree (the multi-view dialog's page list).
nubraardwynilsk::ClientWidgetAdapterP TreeAdapterFactory(const corvane::dictionary_t& parameters,
                                                        const nubraardwynilsk::WidgetNode& node,
                                                        const nubraardwynilsk::FactoryToken& token);
// A multi sub-view container.
nubraardwynilsk::ClientWidgetAdapterP SubviewContainerAdapterFactory(const corvane::dictionary_t& parameters,
                                                                    const nubraardwynilsk::WidgetNode& node,
                                                                    const nubraardwynilsk::FactoryToken& token);
// By the widget's identifier: "UI_WIZARD_PAGE_TITLE" a wizard page title,
// "UI_LINESTYLE_PREVIEW" a stroke style preview; any other an empty view of
// the given size.
nubraardwynilsk::ClientWidgetAdapterP KestoPlaceholderAdapterFactory(const corvane::dictionary_t& parameters,
                                                                    const nubraardwynilsk::WidgetNode& node,
                                                                    const nubraardwynilsk::FactoryToken& token);

} // namespace tarvel::custom_controls
