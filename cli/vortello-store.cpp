// vortello-store: changes a settings store file with the program's own store
// code, so that what an installation writes is exactly what the program
// reads. The installation runs it from the build tree to register its folder;
// it is not installed.
//
//   vortello-store [--system] set-string FILE NAME VALUE

#include "Unit_SysUtils/Unit_SettingsStore.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* Program = "vortello-store";

int Usage() {
    std::fprintf(stderr,
                 "Usage: %s [--system] set-string FILE NAME VALUE\n"
                 "Set the string value NAME of the program's key in the settings store FILE.\n"
                 "FILE is the user's own store (made private and changed under its lock), or\n"
                 "with --system a system-wide one that every user reads.\n",
                 Program);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int arg = 1;
    TStoreScope scope = TStoreScope::User;
    if (arg < argc && std::strcmp(argv[arg], "--system") == 0) {
        scope = TStoreScope::System;
        ++arg;
    }
    if (argc - arg != 4 || std::strcmp(argv[arg], "set-string") != 0) {
        return Usage();
    }
    const std::string file = argv[arg + 1];
    try {
        RegisterString(file, argv[arg + 2], argv[arg + 3], scope);
    } catch (const ERegistryException& error) {
        std::fprintf(stderr, "%s: %s: %s\n", Program, error.what(), file.c_str());
        return 1;
    }
    return 0;
}
