// CWizardDataCollection: the options a video was imported with, a keyed
// collection of texts (numbers are kept as their text). The least of the
// video import wizard that embedded video items keep.
#pragma once

#include <map>
#include <string>
#include <utility>

class CWizardDataCollection
{
public:
    // The number stored under `key` (its text parsed), or `fallback` when
    // there is none or its text is no number.
    bool FindNumber(const std::string& key, double& out, double fallback, int index = 0) const;
    // Stores a number under `key`, adding it when missing.
    void ReplaceNumber(const std::string& key, double value, int index = 0);
    bool FindString(const std::string& key, std::string& out, int index = 0) const;
    void ReplaceString(const std::string& key, const std::string& value, int index = 0);
    bool Empty() const { return m_values.empty(); }

private:
    std::map<std::pair<std::string, int>, std::string> m_values;
};
