// The plain view adapter that dialogs' own factories use so far for the
// controls they build themselves, until they move to the control adapters.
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

} // namespace tarvel::custom_controls
