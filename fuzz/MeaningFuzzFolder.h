#pragma once
// A folder of the fuzzers' own under TMPDIR, made once a process, into
// which each input writes the files the reader opens.

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

inline const std::string& FuzzFolder() {
    static const std::string Folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/vortello-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        return pattern + "/";
    }();
    return Folder;
}

inline void WriteFuzzFile(const std::string& name, std::string_view bytes) {
    std::ofstream out(FuzzFolder() + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void RemoveFuzzFile(const std::string& name) {
    std::remove((FuzzFolder() + name).c_str());
}
