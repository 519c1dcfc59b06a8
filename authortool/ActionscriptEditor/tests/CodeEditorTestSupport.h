// The code editor's tests: the toolkit on Qt (offscreen) with the editor
// component installed for the whole run, and per case an application whose
// resources are the shipped ones, with the editor preferences at their
// defaults.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "shell/App.h"

namespace codeeditortest {

class CodeEditorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    kestopro::App app;

public:
    // A folder in the user's preference folder, made empty.
    static std::filesystem::path PrefFolder(const std::string& name);
    static void WriteFile(const std::filesystem::path& path, const std::string& bytes);
};

} // namespace codeeditortest
