// The text of a panel layout among the application's resources.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "AppResources/ResourceManager.h"

namespace vrextest {

inline std::string PanelLayout(const char* name)
{
    std::ifstream in(kestopro::ResourceManager::FindResourceFolder() / "xml" / (std::string(name) + ".xml"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace vrextest
