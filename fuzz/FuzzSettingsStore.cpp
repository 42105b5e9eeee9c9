// Feeds arbitrary bytes to the settings-store parser as a store file (8-bit,
// or UTF-16 when they start with its byte order mark), then sets
// DefaultLangID the way the program does and checks that the write took
// effect and changed nothing else.
#include "Unit_SysUtils/Unit_SettingsStore.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

bool Same(const std::optional<TRegValue>& a, const std::optional<TRegValue>& b) {
    if (a.has_value() != b.has_value()) {
        return false;
    }
    return !a || (a->Type == b->Type && a->Data == b->Data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TRegFile file(text);
    Check(file.Text() == text); // nothing is lost by reading

    const char* const others[] = {"InstallDir", "", "A", "B"};
    std::optional<TRegValue> before[4];
    for (int i = 0; i < 4; ++i) {
        before[i] = file.Find(others[i]);
    }

    const std::uint32_t value =
        size > 4 ? static_cast<std::uint32_t>(data[size - 1]) << 24 | data[0] : 0x01020304u;
    Check(file.SetDWord("DefaultLangID", value)); // an ASCII name fits any file
    const TRegFile after(file.Text());
    Check(after.HasKey());
    const auto written = after.Find("defaultlangid");
    Check(written && written->Type == rtDWord && written->Data.size() == 4);
    Check(static_cast<std::uint32_t>(static_cast<unsigned char>(written->Data[0])) ==
          (value & 0xFF));
    Check(static_cast<std::uint32_t>(static_cast<unsigned char>(written->Data[3])) == value >> 24);
    for (int i = 0; i < 4; ++i) {
        Check(Same(after.Find(others[i]), before[i]));
    }
    // Setting the same value again changes nothing.
    TRegFile again(file.Text());
    Check(again.SetDWord("DefaultLangID", value));
    Check(again.Text() == file.Text());
    return 0;
}
