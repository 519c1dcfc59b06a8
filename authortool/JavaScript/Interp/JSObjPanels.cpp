/*
 * Registers the panel classes on a window in one chain: each step yields a prototype or a bool,
 * and the first null or false stops the rest. Classes registered before the failure are not taken
 * back here.
 */
#include "JavaScript/Interp/JSObjPanels.h"

#include "JavaScript/Interp/JSObjActionsPanel.h"
#include "JavaScript/Interp/JSObjCompilerErrors.h"
#include "JavaScript/Interp/JSObjComponentPanel.h"
#include "JavaScript/Interp/JSObjOutputPanel.h"
#include "JavaScript/Interp/JSObjPresetPanel.h"
#include "JavaScript/Interp/JSObjXMLUI.h"

namespace jspanelclasses {

bool InitClasses(JSContext* cx, JS::HandleObject window)
{
    return JSObjOutputPanel::InitClass(cx, window, nullptr) && JSObjCompilerErrors::InitClass(cx, window, nullptr) &&
           JSObjXMLUI::InitClass(cx, window, nullptr) && JSObjActionsPanel::InitClass(cx, window, nullptr) &&
           JSObjComponentPanel::InitClass(cx, window, nullptr) && JSObjPresetPanel::InitClasses(cx, window);
}

}  // namespace jspanelclasses
