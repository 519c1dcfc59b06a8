// Hands untrusted bytes, as the measuring movie's call to its host, to the
// reading of its replies: the call is read as a player reads it, then
// handled and its cue point text parsed; sizes are -1 (unknown) or as
// reported, and nothing but the listener is told to close.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ImportExport/DimReplies.h"
#include "testing/FuzzTarget.h"

namespace {

struct Listener : tarvel::DimReplyListener {
    tarvel::CuePointsModel model;
    int finished = 0;
    int errors = 0;
    tarvel::CuePointsModel* GetCuePointsModel() override { return &model; }
    void Finish(int response) override
    {
        if (response != 1)
            __builtin_trap();
        ++finished;
    }
    void OnError() override { ++errors; }
};

} // namespace

KESTO_FUZZ_TARGET(kesto_DimReplies_fuzzer)(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    const std::string request(reinterpret_cast<const char*>(data), size);
    CString name;
    QXAFunctionArgList arguments;
    ParseCallFunctionRequest(request.c_str(), name, arguments);
    tarvel::DimReplies replies;
    Listener listener;
    const int answer = replies.HandleCall(name, arguments, &listener);
    // The same call twice ends as often again at most.
    replies.HandleCall(name, arguments, &listener);
    DeleteFunctionArguments(arguments);
    if (answer != 0 && answer != 1)
        __builtin_trap();
    if (listener.finished > 2 || listener.errors > 2)
        __builtin_trap();
    if (answer == 1 && (listener.model.m_width != -1 || listener.model.m_height != -1))
        __builtin_trap();
    listener.model.ParseCuePointXML();
    ValueInfo value;
    listener.model.GetValue(value);
    return 0;
}
