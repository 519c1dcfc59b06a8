#include "shell/window/WindowParts.h"

#include <map>
#include <utility>
#include <vector>

namespace kestopro::windowparts {

namespace {

struct Part {
    std::function<void()> install;
    std::function<void()> remove;
};

std::map<Step, std::vector<Part>>& Parts()
{
    static std::map<Step, std::vector<Part>> parts;
    return parts;
}

} // namespace

void Register(Step step, std::function<void()> install, std::function<void()> remove)
{
    Parts()[step].push_back({std::move(install), std::move(remove)});
}

void Run(Step step)
{
    const auto it = Parts().find(step);
    if (it == Parts().end())
        return;
    for (const Part& part : it->second)
        if (part.install)
            part.install();
}

void Remove(Step step)
{
    const auto it = Parts().find(step);
    if (it == Parts().end())
        return;
    for (auto part = it->second.rbegin(); part != it->second.rend(); ++part)
        if (part->remove)
            part->remove();
}

} // namespace kestopro::windowparts
