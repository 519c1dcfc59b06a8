#include "shell/window/WindowParts.h"

#include <map>
#include <vector>

namespace kestopro::windowparts {

namespace {

std::map<Step, std::vector<std::function<void()>>>& Parts()
{
    static std::map<Step, std::vector<std::function<void()>>> parts;
    return parts;
}

} // namespace

void Register(Step step, std::function<void()> install)
{
    Parts()[step].push_back(std::move(install));
}

void Run(Step step)
{
    const auto it = Parts().find(step);
    if (it == Parts().end())
        return;
    for (const std::function<void()>& install : it->second)
        install();
}

} // namespace kestopro::windowparts
