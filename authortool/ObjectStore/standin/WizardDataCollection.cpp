#include "ObjectStore/standin/WizardDataCollection.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

bool CWizardDataCollection::FindNumber(const std::string& key, double& out, double fallback, int index) const
{
    out = fallback;
    const auto found = m_values.find({key, index});
    if (found == m_values.end())
        return false;
    const char* text = found->second.c_str();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    if (end == text || errno == ERANGE || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

void CWizardDataCollection::ReplaceNumber(const std::string& key, double value, int index)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    m_values[{key, index}] = text;
}

bool CWizardDataCollection::FindString(const std::string& key, std::string& out, int index) const
{
    const auto found = m_values.find({key, index});
    if (found == m_values.end())
        return false;
    out = found->second;
    return true;
}

void CWizardDataCollection::ReplaceString(const std::string& key, const std::string& value, int index)
{
    m_values[{key, index}] = value;
}
