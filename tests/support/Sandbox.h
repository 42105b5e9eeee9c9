#pragma once
// A throwaway folder per test, removed again afterwards. It also stands in
// for the home folder, the user's config folder and two system config
// folders, so nothing reads or writes the machine's real settings.

#include "support/StoreFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

inline std::string ReadFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class TSandbox {
  public:
    TSandbox() {
        std::string pattern = (fs::temp_directory_path() / "vortello-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            throw std::runtime_error("mkdtemp failed");
        }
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

    std::string Path() const { return Root.string(); }
    // Writes bytes to a file in the folder and returns its path.
    std::string Write(const std::string& name, std::string_view bytes) const {
        const fs::path file = Root / name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            throw std::runtime_error("cannot write " + file.string());
        }
        return file.string();
    }

    fs::path UserStore() const { return Root / "config/Zembrava/VORTELLO.reg"; }
    fs::path SystemStore(int n) const {
        return Root / ("sys" + std::to_string(n)) / "Zembrava/VORTELLO.reg";
    }
    // A store file holding the given value lines under the program's key.
    static std::string Store(const std::string& valueLines) { return StoreFileText(valueLines); }

    fs::path Root;
};
