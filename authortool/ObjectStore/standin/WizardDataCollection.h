// CWizardDataCollection: the answers of the video import wizard and the
// options a video was imported with, a keyed collection of texts (numbers
// are kept as their text) and of sub-collections (the wizard's clips: one
// per index under one key). The least of the video import wizard that the
// import and embedded video items keep.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
    bool Empty() const { return m_values.empty() && m_collections.empty(); }

    CWizardDataCollection() = default;
    CWizardDataCollection(const CWizardDataCollection& other);
    CWizardDataCollection& operator=(const CWizardDataCollection& other);

    // The sub-collection at `index` under `key`, or null.
    CWizardDataCollection* FindCollection(const std::string& key, int index = 0) const;
    // A new empty sub-collection after those under `key`.
    CWizardDataCollection& AddCollection(const std::string& key);
    // How many entries `key` has: its sub-collections, else its values.
    int CountKeys(const std::string& key) const;

private:
    std::map<std::pair<std::string, int>, std::string> m_values;
    std::map<std::string, std::vector<std::unique_ptr<CWizardDataCollection>>> m_collections;
};
