// Hands untrusted bytes, as the cue point text a measuring reply or a
// document parameter carries, to the cue points model: the parse, the merge
// with waiting cue points and the parameter value form must hold together.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "ImportExport/CuePointsModel.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_CuePointText_fuzzer)(const uint8_t* data, size_t size)
{
    if (size > (1u << 16) || size < 1)
        return 0;
    // The first byte splits the rest into the waiting and the read text.
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t split = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
    tarvel::CuePointsModel model;
    ValueInfo waiting;
    waiting.FromXMLString(CString::FromUtf8(bytes.substr(0, split)), ValueInfo::kValueTypeVideoCuePoints, 0, false);
    model.SetValue(waiting);
    model.m_cuePointXML = CString::FromUtf8(bytes.substr(split));
    const bool parsed = model.ParseCuePointXML();
    if (!model.m_cuePointXML.IsEmpty() || (parsed && !model.m_existingCuePoints.empty()))
        __builtin_trap();
    ValueInfo value;
    model.GetValue(value);
    std::vector<tarvel::CuePoint> back;
    tarvel::CuePointsModel::AddCuePoints(value, back);
    if (back.size() != model.m_cuePoints.size())
        __builtin_trap();
    for (size_t i = 0; i < back.size(); ++i) {
        if (back[i].time != model.m_cuePoints[i].time || back[i].name.View() != model.m_cuePoints[i].name.View() ||
            back[i].parameters.size() != model.m_cuePoints[i].parameters.size())
            __builtin_trap();
    }
    (void)tarvel::CuePointsModel::GetExternalInterfaceXML(static_cast<ValueInfo::ValueType>(data[0] % 21),
                                                          model.m_cuePointXML.Str().c_str());
    return 0;
}
