// Hears the Compiler Errors panel's messages while it lives, copying each.
#pragma once

#include <string>
#include <vector>

#include "ksacompiler/messaging/CompilerErrorData.h"
#include "ksacompiler/messaging/CompilerMessages.h"
#include "mivrel/String.h"

namespace asctest {

// A heard message outlives the broadcast that brought it, so the texts and the error information
// are held by value here.
struct HeardMessage {
  CSketchDoc* document = nullptr;
  CString location;
  CString text;
  CompilerErrorInfo info;
};

class HeardMessages : public orrin::messaging::Listener<const ksacompiler::messaging::CompilerErrorMessage&>,
                      public orrin::messaging::Listener<const ksacompiler::messaging::CompilerErrorTotalsMessage&> {
 public:
  HeardMessages() {
    // Both bases declare ListenTo, so a plain call would be ambiguous. Naming the base picks the
    // message type that the broadcaster sends.
    orrin::messaging::Listener<const ksacompiler::messaging::CompilerErrorMessage&>::ListenTo(
        ksacompiler::messaging::GetCompilerErrorMessageBroadcaster());
    orrin::messaging::Listener<const ksacompiler::messaging::CompilerErrorTotalsMessage&>::ListenTo(
        ksacompiler::messaging::GetCompilerErrorTotalsBroadcaster());
  }
  void ListenToMessage(const ksacompiler::messaging::CompilerErrorMessage& m) override {
    HeardMessage heard;
    heard.document = m.document;
    heard.location = CString(m.data.GetErrorLocation());
    heard.text = CString(m.data.GetErrorDescription());
    // The error information is a pointer that may be null. What it points at is copied; without
    // one, the default-made information stays.
    if (m.data.GetErrorInfo())
      heard.info = *m.data.GetErrorInfo();
    messages.push_back(heard);
  }
  void ListenToMessage(const ksacompiler::messaging::CompilerErrorTotalsMessage& m) override {
    // Errors come first in the pair and warnings second.
    totals.emplace_back(m.errors, m.warnings);
  }

  std::vector<HeardMessage> messages;
  std::vector<std::pair<int, int>> totals;
};

}  // namespace asctest
