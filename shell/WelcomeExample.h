// The example document scripts/run opens: a document folder with a small
// drawing (a sky, a sun and a hill), written through the document model.
#pragma once

#include <string>

namespace kestopro {

// Writes the document folder whose document file is `path`
// (".../Welcome/Welcome.xks"); false when it cannot be written.
bool WriteWelcomeExample(const std::u16string& path);

} // namespace kestopro
