// Feeds arbitrary bytes to the INI reader as a language file and checks the
// reading rules that must hold for every input.
#include "Unit_Data/Unit_IniFiles.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

bool Stripped(const std::string& s) {
    return s.empty() || (static_cast<unsigned char>(s.front()) > 32 &&
                         static_cast<unsigned char>(s.back()) > 32);
}

bool OnOneLine(const std::string& s) {
    return s.find_first_of(std::string("\r\n\0", 3)) == s.npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const TIniFile ini(text);

    // The fuzzer's own first bracketed line gives it a section to reach.
    std::string own;
    if (auto open = text.find('['); open != std::string::npos) {
        auto close = text.find(']', open);
        if (close != std::string::npos) {
            own = text.substr(open + 1, close - open - 1);
        }
    }
    for (const std::string& section :
         {std::string("Languages"), std::string("LangOptions"), std::string("Messages"), own}) {
        const TIniValues values = ini.ReadSectionValues(section);
        for (const auto& [key, value] : values) {
            Check(Stripped(key) && Stripped(value));
            Check(OnOneLine(key) && OnOneLine(value));
            Check(key.find('=') == std::string::npos);
            Check(key.empty() || key.front() != ';');
        }
        const auto last = ini.ReadLast(section, "LanguageID");
        Check(last.has_value() == (FindFirstValue(values, "LanguageID").has_value()));
        if (last) {
            StrToIntDef(*last, 0);
        }
    }

    // Decimal text of a 32-bit number reads back as that number.
    const std::int32_t n = StrToIntDef(text, 0);
    if (n != 0 && !text.empty() && text.find_first_not_of("+-0123456789") == std::string::npos) {
        std::string digits = text[0] == '+' || text[0] == '-' ? text.substr(1) : text;
        digits.erase(0, digits.find_first_not_of('0'));
        std::string want = std::to_string(n);
        if (want[0] == '-') {
            want.erase(0, 1);
        }
        Check(digits == want);
    }
    return 0;
}
