// A test of the program on a private X session of its own: its files below a fresh folder, and
// started from another folder, as a user starts it.
#pragma once

#include "tests/e2e/XSession.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vp::e2e {

class ProgramFixture : public ::testing::Test {
protected:
    ProgramFixture() : program(root.path() / "home", root.path() / "elsewhere") {
        std::filesystem::create_directories(root.path() / "elsewhere");
    }

    std::filesystem::path data() const { return program.dataDirectory(); }
    void writeSettings(const std::string& text) {
        std::filesystem::create_directories(data());
        vp::testing::WriteFile((data() / "Vorplex.ini").string(), text);
    }

    vp::testing::TempDir root;
    XSession x;
    Vorplex program;
    Process process;
};

} // namespace vp::e2e
