/*
 * Decides whether a language feature may be used, asking the code generator's host first and
 * comparing the target player version second.
 */
#include "ASCompiler/shared/standin/AsParse.h"

#include "ASCompiler/shared/ActionScriptCompiler.h"
#include "ASCompiler/shared/standin/AsCodeGen.h"

namespace {

struct AsFeature {
    int id;
    const char16_t* name;
    // 999: only the host can grant it.
    int leastPlayerVersion;
};

constexpr AsFeature kFeatures[] = {
    {1, u"onReleaseOutside", 0}, {2, u"onDragOver", 0}, {3, u"onDragOut", 0},
    {4, u"drag", 4},             {5, u"loadMovie", 3},  {6, u"getURL", 0},
    {7, u"FSCommand", 0},        {8, u"FSCommand2", 999}, {9, u"runtimeNumberMinMax", 999},
};

} // namespace

bool AsParse::IsFeatureSupported(int id) const
{
    for (const AsFeature& feature : kFeatures) {
        if (feature.id != id)
            continue;
        // The cast gives null for a null context or one that is no code generator, and the version
        // test then decides.
        if (const auto* generator = dynamic_cast<const AsCodeGen*>(m_context)) {
            if (ActionScriptCompiler* host = generator->GetHost()) {
                const int answer = host->GetFeatureSupport(feature.name);
                // Any other answer falls through to the version test, where drag, for example, is
                // refused for player 3 and granted from player 4.
                if (answer == 0 || answer == 1)
                    return answer == 1;
            }
        }
        return m_context && m_context->GetPlayerVersion() >= feature.leastPlayerVersion;
    }
    return false;
}
