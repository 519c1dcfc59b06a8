// The view commands as the document tabs tell them of their views
// (ui/workspace/DocumentTarvelPanel.h). This file is linked into every
// program that links the tabs' base (cmake/Kesto.cmake), so its
// installation runs before main; the command handler is still made on first
// use.
#include "ui/workspace/DocumentTarvelPanel.h"

#include "StageCommands/ViewCommandHandler.h"

namespace {

class ViewCommandsTarget final : public tarvel::DocumentViewTarget {
public:
    void ActivateView(kestopro::DocumentView* view) override
    {
        ViewCommandHandler::GetInstance()->ActivateView(view);
    }
    void DeactivateView(kestopro::DocumentView* view) override
    {
        ViewCommandHandler::GetInstance()->DeactivateView(view);
    }
};

ViewCommandsTarget s_target;
[[maybe_unused]] const bool s_installed = (tarvel::SetDocumentViewTarget(&s_target), true);

} // namespace
