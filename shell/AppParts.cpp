/*
 * Keeps the registered procedures in a function-local static list, built on first use, so
 * registration during static initialization always finds it ready.
 */
#include "shell/AppParts.h"

#include <utility>
#include <vector>

namespace kestopro::appparts {

namespace {

std::vector<std::function<void(App&)>>& Parts()
{
    static std::vector<std::function<void(App&)>> parts;
    return parts;
}

} // namespace

void Register(std::function<void(App&)> part)
{
    Parts().push_back(std::move(part));
}

void Run(App& app)
{
    for (const std::function<void(App&)>& part : Parts())
        part(app);
}

} // namespace kestopro::appparts
