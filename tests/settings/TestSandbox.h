#pragma once
// A throwaway home, user config folder and two system config folders per
// test, so nothing reads or writes the machine's real settings.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

inline std::string ReadFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class TSandbox {
  public:
    TSandbox() {
        std::string pattern = (fs::temp_directory_path() / "vortello-settings-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        Root = pattern;
        fs::create_directories(Root / "home");
        ::setenv("HOME", (Root / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (Root / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS",
                 ((Root / "sys1").string() + ":" + (Root / "sys2").string()).c_str(), 1);
    }
    ~TSandbox() {
        std::error_code ec;
        fs::permissions(Root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(Root, ec);
    }
    TSandbox(const TSandbox&) = delete;
    TSandbox& operator=(const TSandbox&) = delete;

    fs::path UserStore() const { return Root / "config/Zembrava/VORTELLO.reg"; }
    fs::path SystemStore(int n) const {
        return Root / ("sys" + std::to_string(n)) / "Zembrava/VORTELLO.reg";
    }
    // A store file holding the given value lines under the program's key.
    static std::string Store(const std::string& valueLines) {
        return "Windows Registry Editor Version 5.00\n\n"
               "[HKEY_CURRENT_USER\\Software\\Zembrava\\VORTELLO]\n" +
               valueLines;
    }

    fs::path Root;
};

// Permission tests mean nothing to root, who reads and writes anyway.
#define SKIP_IF_ROOT()                                                                             \
    if (::geteuid() == 0)                                                                          \
    GTEST_SKIP() << "permissions do not restrict root"
