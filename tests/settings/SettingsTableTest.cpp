// The settings table's one helper: a value that is missing, of another type
// or out of range reads as its default, and a write the store already holds
// leaves the file alone.

#include "Unit_SysUtils/Unit_Settings.h"

#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

struct TReadCase {
    const char* Name;
    std::string Lines; // value lines of the store; empty: no store at all
    std::int32_t MaxWords;
    std::string Pattern;
};

const TReadCase ReadCases[] = {
    {"NoStore", "", 3, ""},
    {"Stored", "\"OptionMaxWords\"=dword:00000005\n\"OptionPattern\"=\"a*\"\n", 5, "a*"},
    {"Lowest", "\"OptionMaxWords\"=dword:00000001\n", 1, ""},
    {"Highest", "\"OptionMaxWords\"=dword:00000063\n", 99, ""},
    {"BelowRange", "\"OptionMaxWords\"=dword:00000000\n", 3, ""},
    {"AboveRange", "\"OptionMaxWords\"=dword:00000064\n", 3, ""},
    {"Negative", "\"OptionMaxWords\"=dword:ffffffff\n", 3, ""},
    {"OtherTypes", "\"OptionMaxWords\"=\"5\"\n\"OptionPattern\"=dword:00000001\n", 3, ""},
    {"Binary", "\"OptionMaxWords\"=hex:05\n", 3, ""},
    {"KeyInAnyCase", "\"optionmaxwords\"=dword:00000007\n\"OPTIONPATTERN\"=\"?\"\n", 7, "?"},
};

class SettingsReadTest : public testing::TestWithParam<TReadCase> {};

TEST_P(SettingsReadTest, GivesTheValueOrItsDefault) {
    const TSandbox sandbox;
    if (!GetParam().Lines.empty()) {
        std::filesystem::create_directories(sandbox.UserStore().parent_path());
        std::ofstream(sandbox.UserStore()) << TSandbox::Store(GetParam().Lines);
    }
    EXPECT_EQ(ReadSetting(Settings::OptionMaxWords), GetParam().MaxWords);
    EXPECT_EQ(ReadSettingText(Settings::OptionPattern), GetParam().Pattern);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsReadTest, testing::ValuesIn(ReadCases),
                         [](const auto& info) { return info.param.Name; });

// Which file the store is now and its bytes: a write replaces the file.
std::pair<ino_t, std::string> StoreState(const TSandbox& sandbox) {
    struct stat st {};
    ::stat(sandbox.UserStore().c_str(), &st);
    std::ifstream in(sandbox.UserStore(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return {st.st_ino, bytes.str()};
}

TEST(SettingsWriteTest, WritesOnlyWhatChanges) {
    const TSandbox sandbox;
    ASSERT_TRUE(WriteSetting(Settings::OptionBlanks, 2));
    ASSERT_TRUE(WriteSettingText(Settings::OptionPattern, "ab*"));
    const auto written = StoreState(sandbox);
    EXPECT_NE(written.second.find("\"OptionBlanks\"=dword:00000002"), std::string::npos);
    EXPECT_NE(written.second.find("\"OptionPattern\"=\"ab*\""), std::string::npos);

    EXPECT_TRUE(WriteSetting(Settings::OptionBlanks, 2));
    EXPECT_TRUE(WriteSettingText(Settings::OptionPattern, "ab*"));
    EXPECT_EQ(StoreState(sandbox), written);

    EXPECT_TRUE(WriteSettingText(Settings::OptionPattern, ""));
    EXPECT_EQ(ReadSettingText(Settings::OptionPattern), "");
    EXPECT_NE(StoreState(sandbox), written);
    EXPECT_EQ(ReadSetting(Settings::OptionBlanks), 2);
}

// A value of another type is replaced by one of the setting's type.
TEST(SettingsWriteTest, ReplacesAValueOfAnotherType) {
    const TSandbox sandbox;
    std::filesystem::create_directories(sandbox.UserStore().parent_path());
    std::ofstream(sandbox.UserStore())
        << TSandbox::Store("\"OptionBlanks\"=\"2\"\n\"OptionPattern\"=dword:00000002\n");
    EXPECT_TRUE(WriteSetting(Settings::OptionBlanks, 2));
    EXPECT_TRUE(WriteSettingText(Settings::OptionPattern, "2"));
    EXPECT_EQ(ReadSetting(Settings::OptionBlanks), 2);
    EXPECT_EQ(ReadSettingText(Settings::OptionPattern), "2");
}

// Without a folder for the store, a write fails and says why.
TEST(SettingsWriteTest, FailsWithoutAStore) {
    const TSandbox sandbox;
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", "relative", 1);
    int failure = 0;
    EXPECT_FALSE(WriteSetting(Settings::DefaultLangID, 2, &failure));
    EXPECT_NE(failure, 0);
    EXPECT_FALSE(WriteSettingText(Settings::LastDictionary, "/d.txt"));
}

} // namespace
