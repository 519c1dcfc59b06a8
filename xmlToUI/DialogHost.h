// What the scripts of a runtime dialog ask of the open dialogs (the script
// object "xmlui"): the current dialog's values, its ending, and its
// controls' list entries, enabling and visibility. XMLtoUI answers; the
// script host holds one as the objects' host.
#pragma once

#include <vector>

#include "mivrel/String.h"
#include "xmlToUI/ControlItemElement.h"

class XmlDialogHost {
public:
    virtual ~XmlDialogHost() = default;
    virtual bool GetParameter(const CString& name, CString& value) const = 0;
    virtual bool SetParameter(const CString& name, const CString& value) = 0;
    virtual bool Accept() = 0;
    virtual bool Cancel() = 0;
    virtual bool SetControlItemElements(const CString& name, const std::vector<CControlItemElement*>& elements) = 0;
    virtual bool GetControlItemElement(const CString& name, CControlItemElement& element) const = 0;
    virtual bool SetControlItemElement(const CString& name, const CControlItemElement& element) = 0;
    virtual bool GetControlItemEnabled(const CString& name) const = 0;
    virtual bool GetControlItemVisible(const CString& name) const = 0;
    virtual bool SetControlItemEnabled(const CString& name, bool enabled) = 0;
    virtual bool SetControlItemVisible(const CString& name, bool visible) = 0;
};
