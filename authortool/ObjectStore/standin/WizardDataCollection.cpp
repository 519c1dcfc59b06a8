/*
 * Keeps texts by key and index, and owned sub-collections by key and position, and copies the
 * whole tree deeply. Numbers share the texts' storage: they are formatted on the way in and parsed
 * on the way out, so a number and a string stored under one key and index replace each other.
 */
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
    // strtod reports overflow through errno, which it never clears itself, hence the reset. Text
    // such as 1e999 or nan leaves the fallback in place, while "12 fps" reads as 12, since only
    // the start has to parse.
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
    // Seventeen significant digits bring the same double back when parsed: 0.1 is kept as
    // 0.10000000000000001.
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

CWizardDataCollection::CWizardDataCollection(const CWizardDataCollection& other)
{
    *this = other;
}

CWizardDataCollection& CWizardDataCollection::operator=(const CWizardDataCollection& other)
{
    if (this == &other)
        return *this;
    m_values = other.m_values;
    // The owning pointers cannot be copied, so each child is cloned through the copy constructor,
    // which clones its own children in turn.
    m_collections.clear();
    for (const auto& [key, list] : other.m_collections)
        for (const auto& child : list)
            m_collections[key].push_back(std::make_unique<CWizardDataCollection>(*child));
    return *this;
}

CWizardDataCollection* CWizardDataCollection::FindCollection(const std::string& key, int index) const
{
    const auto found = m_collections.find(key);
    if (found == m_collections.end() || index < 0 || index >= static_cast<int>(found->second.size()))
        return nullptr;
    return found->second[static_cast<size_t>(index)].get();
}

CWizardDataCollection& CWizardDataCollection::AddCollection(const std::string& key)
{
    auto& list = m_collections[key];
    list.push_back(std::make_unique<CWizardDataCollection>());
    return *list.back();
}

int CWizardDataCollection::CountKeys(const std::string& key) const
{
    const auto found = m_collections.find(key);
    if (found != m_collections.end())
        return static_cast<int>(found->second.size());
    int count = 0;
    // Indexes need not be contiguous: values at 0 and 5 count as 2.
    for (const auto& [entry, value] : m_values)
        count += entry.first == key ? 1 : 0;
    return count;
}
