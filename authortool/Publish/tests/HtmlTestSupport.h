// What the HTML publishing tests share: files in the user configuration's
// HTML and detection folders, and a log of the messages shown (answering
// questions as told).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Publish/HtmlTemplates.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/String.h"

namespace htmltests {

namespace fs = std::filesystem;

inline CString Path(const fs::path& p)
{
    return CString::FromUtf8(p.string());
}

inline fs::path HtmlFolder()
{
    return fs::path(CHtmlTemplateList::GetHtmlFolder().ToUtf8());
}

inline fs::path DetectionFolder()
{
    return fs::path(CHtmlTemplateList::GetHtmlDetectionFolder().ToUtf8());
}

inline fs::path Scratch()
{
    return fs::path(std::getenv("KESTO_TEST_ROOT"));
}

inline void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Lines joined with "\n".
inline std::string Lines(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\n";
    return text;
}

// A valid template: the title, then the body lines.
inline std::string Template(const std::string& title, const std::string& body = "<p>$TI</p>\n")
{
    return "$TT" + title + "\n$DS\nA test page.\n$DF\n" + body;
}

class AlertLog : public kestoprocore::alerts::AlertHandler {
public:
    AlertLog() : m_previous(&kestoprocore::alerts::GetMasterAlertHandler())
    {
        kestoprocore::alerts::InstallMasterAlertHandler(this);
    }
    ~AlertLog() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }

    // Messages whose text holds `part`.
    int Count(const std::string& part) const
    {
        int n = 0;
        for (const std::string& t : texts)
            n += t.find(part) != std::string::npos;
        return n;
    }

    std::vector<std::string> texts;
    std::vector<unsigned> flags;
    int answer = alertstyle::kAnswerOk;

protected:
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned f) override
    {
        texts.push_back(CString(text).ToUtf8());
        flags.push_back(f);
        return answer;
    }

private:
    kestoprocore::alerts::AlertHandler* m_previous;
};

}  // namespace htmltests
