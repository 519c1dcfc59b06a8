// A handler that accepts every event of the element vocabulary and does
// nothing: the base of the reading handlers, which override the events they
// use.
#pragma once

#include "XKS/XKSHandler.h"

namespace wadr {

class CXKSFile;

class CXKSNullHandler : public IXKSHandler {
public:
    using QELTErrorPtr = wadr::QELTErrorPtr;
    using CStr = wadr::CStr;

#define XKS_NULL_OP(op, params, hasDefault) \
    QELTErrorPtr op params override { return nullptr; }
    XKS_HANDLER_OPS(XKS_NULL_OP)
#undef XKS_NULL_OP
};

}  // namespace wadr
