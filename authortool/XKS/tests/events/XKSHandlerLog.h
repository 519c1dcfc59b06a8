// Test helper: a handler that writes every call it receives as one line of
// text (operation name and every value, reals by their bits).
#pragma once

#include "XKS/XKSHandler.h"
#include "XKS/events/XKSParamNames_p.h"

#include <string>
#include <vector>

namespace wadr::testing {

// Writes every call as a line (operation name and every value, reals by their
// bits); forwards it to `next` when one is given. The operations are defined
// in XKSHandlerLog.cpp, compiled once for every test and fuzz target using it.
class LogHandler : public IXKSHandler {
public:
    explicit LogHandler(IXKSHandler* next = nullptr) : m_next(next) {}
    std::vector<std::string> lines;

#define XKS_LOG_OP(op, params, hasDefault) QELTErrorPtr op XKS_NAMED(params) override;
    XKS_HANDLER_OPS(XKS_LOG_OP)
#undef XKS_LOG_OP

private:
    IXKSHandler* m_next;
};

}  // namespace wadr::testing
