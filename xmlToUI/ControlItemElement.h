// One entry of a list or menu of an XML-described dialog as scripts
// exchange it: its label and its value, both empty when made.
#pragma once

#include "mivrel/String.h"

struct CControlItemElement {
    CString label;
    CString value;
};
