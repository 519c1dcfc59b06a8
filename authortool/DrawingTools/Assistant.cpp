/*
 * Keeps the user's drawing-assistance levels and the tolerances derived from them in one global
 * record. Init reads the levels and then calls Update, which looks up the derived values in tables
 * with one entry per level. Code that changes a level must call Update before the tolerances
 * follow. The grid and guide distances come from the document instead and do not touch the record.
 */
#include "DrawingTools/Assistant.h"

#include <algorithm>

#include "AppFramework/SketchDoc.h"
#include "Preferences/KSPreferences.h"

using kestoprocore::KSPreferences;

ASSISTANT gAssistant;

namespace {

constexpr int32_t kMapDraw[4] = {1, 3, 6, 10};
constexpr int32_t kMapDrag[4] = {10, 4, 10, 16};
constexpr uint32_t kMapCurve[4] = {0x0080FF00, 0x0100FF00, 0x0300FF00, 0x0600FF00};
constexpr uint32_t kMapLine[4] = {0, 0x0400100A, 0x0A002010, 0x0F004020};
constexpr uint32_t kMapShape[4] = {0, 0x0800200A, 0x14004010, 0x1E004020};
constexpr int32_t kMapHitMin[4] = {1, 1, 2, 4};
constexpr int32_t kMapHitMax[4] = {2, 2, 4, 8};
constexpr int32_t kMapHandle[4] = {4, 4, 7, 10};
constexpr int32_t kMapGuides[4] = {4, 10, 16, 100};

uint16_t ReadLevel(const char16_t* key)
{
    // A missing key gives 2. Clamping before the cast keeps a stored -1 from wrapping to 65535.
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

void ASSISTANT::Update()
{
    // The levels are unsigned public fields, so only the upper bound needs a check before they
    // index the tables; a level of 7 counts as 3.
    auto at = [](uint16_t level) { return std::min<int>(level, 3); };
    // Level 2 gives draw 6 and drag 10, the values the record starts with.
    draw = kMapDraw[at(connect)];
    drag = kMapDrag[at(connect)];
    curveParams = kMapCurve[at(curve)];
    lineParams = kMapLine[at(line)];
    shapeParams = kMapShape[at(shape)];
    hitMin = kMapHitMin[at(tap)];
    hitMax = kMapHitMax[at(tap)];
    hitHandle = kMapHandle[at(tap)];
    angleSnap = 10;
}

void ASSISTANT::Save()
{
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
    const int32_t a = doc->GetGridSnapAccuracy();
    // An accuracy of -1 or 4 takes entry 1, 10 pixels.
    return kMapGuides[(a >= 0 && a <= 3) ? a : 1];
}

int32_t ASSISTANT::GuidesErr(const CSketchDoc* doc)
{
    if (!doc)
        return 0;
    const int32_t a = doc->GetGuidesSnapAccuracy();
    return kMapGuides[(a >= 0 && a <= 2) ? a : 1];
}
