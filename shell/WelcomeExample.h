// The example document scripts/run opens: a document folder with a small
// drawing (a red rectangle, a blue oval and a black line on a white
// 550 by 400 pixel stage), written through the document model.
#pragma once

#include <cstdint>
#include <string>

namespace kestopro {

// What the example holds, in pixels: left, top, right, bottom of the
// rectangle and of the oval's bounds; the line's two ends.
constexpr int kWelcomeStageWidth = 550;
constexpr int kWelcomeStageHeight = 400;
constexpr int kWelcomeRect[4] = {100, 100, 200, 150};
constexpr uint32_t kWelcomeRectColor = 0xFFFF0000u;
constexpr int kWelcomeOval[4] = {300, 80, 450, 200};
constexpr uint32_t kWelcomeOvalColor = 0xFF0000FFu;
constexpr int kWelcomeLine[4] = {80, 300, 470, 340};

// Writes the document folder whose document file is `path`
// (".../Welcome/Welcome.xks"); false when it cannot be written.
bool WriteWelcomeExample(const std::u16string& path);

} // namespace kestopro
