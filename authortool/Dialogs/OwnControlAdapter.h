// The plain adapter of controls a dialog builds itself, outside the
// layouts' control adapters: the number fields ("number_edit",
// "hot_number") and the script settings dialogs' picture buttons
// ("picture_button"). The dialog's own factory makes the control, names it
// and hands it over.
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

// "static_image": a picture that takes no input, its pictures supplied by
// the dialog.
nubraardwynilsk::ClientWidgetAdapterP StaticImageFactory(const corvane::dictionary_t& parameters,
                                                         const nubraardwynilsk::WidgetNode& node,
                                                         const nubraardwynilsk::FactoryToken& token);

} // namespace tarvel::custom_controls
