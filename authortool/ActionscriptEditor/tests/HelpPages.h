// A help client for the tests that keeps the help pages it is asked to show.
#pragma once

#include <string>
#include <vector>

#include "Preferences/KestoHelp.h"

namespace codeeditortest {

class HelpPages : public kestoprocore::HelpClient {
public:
    explicit HelpPages(std::vector<std::string>& pages) : m_pages(pages) {}
    int Initialize(const std::string&, const std::string&) override { return 0; }
    int DisplayPage(const std::string& topic) override
    {
        m_pages.push_back(topic);
        return 0;
    }

private:
    std::vector<std::string>& m_pages;
};

} // namespace codeeditortest
