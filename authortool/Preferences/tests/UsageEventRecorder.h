// A log session that keeps what the program logs, for tests of the callers
// of the usage reports: events read "category|sub-category|name" (an empty
// part for a null sub-category), group entries "  key=value".
#pragma once

#include "Preferences/PemblyHelper.h"
#include "pembly/Pembly.h"

#include <string>
#include <vector>

namespace kestotest {

class UsageEventRecorder {
public:
    UsageEventRecorder()
    {
        m_session = PemblyLogSession{1, this, &Event, &Group, &Entry};
        PemblyHelper::UseLogSession(&m_session);
    }
    ~UsageEventRecorder() { PemblyHelper::UseLogSession(nullptr); }
    UsageEventRecorder(const UsageEventRecorder&) = delete;
    UsageEventRecorder& operator=(const UsageEventRecorder&) = delete;

    // Every line in order.
    const std::vector<std::string>& Lines() const { return m_lines; }
    // The names of the events only.
    std::vector<std::string> Names() const { return m_names; }

private:
    static int Event(void* context, const char* category, const char* sub, const char* name)
    {
        auto* self = static_cast<UsageEventRecorder*>(context);
        self->m_lines.push_back(std::string(category) + "|" + (sub ? sub : "") + "|" + name);
        self->m_names.emplace_back(name);
        return 0;
    }
    static int Group(void* context, const char* category, const char* sub, const char* name, uint32_t* group)
    {
        auto* self = static_cast<UsageEventRecorder*>(context);
        *group = ++self->m_groups;
        self->m_lines.push_back("group " + std::string(category) + "|" + (sub ? sub : "") + "|" + name);
        return 0;
    }
    static int Entry(void* context, uint32_t, const char* key, const char* value)
    {
        static_cast<UsageEventRecorder*>(context)->m_lines.push_back(std::string("  ") + key + "=" + value);
        return 0;
    }

    PemblyLogSession m_session{};
    std::vector<std::string> m_lines;
    std::vector<std::string> m_names;
    uint32_t m_groups = 0;
};

} // namespace kestotest
