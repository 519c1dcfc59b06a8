/*
 * Loads and stores the drawing assistant's five levels in the preferences and turns a document's
 * snap accuracy into a pixel distance. Init ends by calling Update, so the derived tolerances
 * match the levels just read.
 */
#include "DrawingAssistant/Assistant.h"

#include <algorithm>

#include "AppFramework/SketchDocStage.h"
#include "Preferences/KSPreferences.h"

using kestoprocore::KSPreferences;

namespace {

constexpr int32_t kMapGuides[4] = {4, 10, 16, 100};

uint16_t ReadLevel(const char16_t* key)
{
    // The clamp comes before the narrowing cast, as a stored -1 would otherwise become 65535.
    return static_cast<uint16_t>(std::clamp(KSPreferences::GetProfileInt(u"Application", key, 2), 0, 3));
}

} // namespace

void ASSISTANT::Init()
{
    connect = ReadLevel(u"AssistantConnect");
    curve = ReadLevel(u"AssistantCurve");
    line = ReadLevel(u"AssistantLine");
    shape = ReadLevel(u"AssistantShape");
    tap = ReadLevel(u"AssistantTap");
    Update();
}

void ASSISTANT::Save()
{
    // The member itself is raised as well as the stored value.
    if (connect == 0)
        connect = 1;
    if (tap == 0)
        tap = 1;
    KSPreferences::WriteProfileInt(u"Application", u"AssistantConnect", connect);
    KSPreferences::WriteProfileInt(u"Application", u"AssistantCurve", curve);
    KSPreferences::WriteProfileInt(u"Application", u"AssistantLine", line);
    KSPreferences::WriteProfileInt(u"Application", u"AssistantShape", shape);
    KSPreferences::WriteProfileInt(u"Application", u"AssistantTap", tap);
}

int32_t ASSISTANT::GridErr(const CSketchDoc* doc)
{
    if (!doc)
        return 0;
    const int32_t a = StageOf(*doc).GetGridSnapAccuracy();
    return kMapGuides[(a >= 0 && a <= 3) ? a : 1];
}

int32_t ASSISTANT::GuidesErr(const CSketchDoc* doc)
{
    if (!doc)
        return 0;
    const int32_t a = StageOf(*doc).GetGuidesSnapAccuracy();
    // Accuracy 3 falls back to 10 here, while GridErr turns it into 100.
    return kMapGuides[(a >= 0 && a <= 2) ? a : 1];
}
