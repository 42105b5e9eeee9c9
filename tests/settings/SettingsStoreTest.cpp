/*
 * Exercises a settings store kept as text in the registry export format, from single lines up to
 * files on disk. The checks climb in layers: TRegFile parses text held in memory, finds values and
 * rewrites single lines; TSettingsKey opens, reads and writes such text as a file, with a lock and
 * with errors; last come the functions that choose the store paths and the install folder. Case
 * tables drive the parsing, rewriting and typed reads, with small builders for the expected bytes.
 * OpenExisting needs a file that already holds the key, so tests write the file before they open
 * the key. Tests that change process-wide limits put them back before judging the outcome.
 */
#include "Unit_SysUtils/Unit_SettingsStore.h"
#include "Unit_SysUtils/Unit_SysUtils.h"

#include "support/NamedCase.h"
#include "support/Sandbox.h"
#include "support/SkipIfRoot.h"

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <future>
#include <set>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

#include <gtest/gtest.h>

// Stands outside the unnamed namespace so that std::optional and gtest find it by
// argument-dependent lookup. The type takes part, so a string and a binary value with equal bytes
// still differ.
bool operator==(const TRegValue& a, const TRegValue& b) {
    return a.Type == b.Type && a.Data == b.Data;
}
// Lets gtest show a failed comparison as numbers, because the data may hold zero bytes and bytes
// that are not text. The value 7 as a DWord prints as "type 4 bytes 7 0 0 0".
void PrintTo(const TRegValue& v, std::ostream* os) {
    *os << "type " << v.Type << " bytes";
    // Going through unsigned char keeps a byte such as 0xFF at 255; a signed char would print it
    // as -1.
    for (unsigned char c : v.Data) {
        *os << ' ' << static_cast<int>(c);
    }
}

namespace {

using namespace std::string_view_literals;

// Includes its own line end, so the cases can append value lines to it directly.
const std::string Key{StoreFileKey};
const std::string Header{StoreFileHeader};

// Builds an expected value from raw data bytes; nothing is added, so a terminating zero has to be
// in the data already.
TRegValue Value(std::uint32_t type, std::string data) {
    return {type, std::move(data)};
}
// Lays the number out as four bytes, lowest first, whatever the byte order of the machine: 25
// (0x19) becomes 19 00 00 00. The casts are needed because a braced list of char does not accept
// narrowing.
TRegValue DWord(std::uint32_t v) {
    return Value(rtDWord,
                 std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                             static_cast<char>((v >> 16) & 0xFF),
                             static_cast<char>((v >> 24) & 0xFF)});
}
// String data carries its terminating zero, so Str("") holds one byte while an empty binary value
// holds none.
TRegValue Str(const std::string& s) {
    return Value(rtString, s + '\0');
}

// A store file as exported on Windows: a byte order mark, then UTF-16LE.
std::string Utf16File(std::u16string_view text) {
    // These two bytes are the mark U+FEFF with its low byte first.
    std::string out = "\xFF\xFE";
    // Units are copied one by one without a check for pairs, so a text with lone surrogates can be
    // built as well. U+00FC becomes the bytes FC 00.
    for (char16_t u : text) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}
// The UTF-16 counterparts of Key and Header are spelled out here with CR LF line ends. One of the
// set cases expects exactly these from a file that held nothing but its mark.
const std::u16string Key16 = u"[HKEY_CURRENT_USER\\Software\\Zembrava\\VORTELLO]\r\n";
const std::u16string Header16 = u"Windows Registry Editor Version 5.00\r\n\r\n";

// ---- parsing ------------------------------------------------------------------

struct TParseCase : TNamedCase {
    // The whole file as raw bytes, which may include zeros and 8-bit junk.
    std::string Text;
    // The value name to look up; the empty name stands for the default value, written as @ in the
    // file.
    const char* Value;
    // Holds nullopt where the lookup must find nothing, be it absent, malformed or under another
    // key.
    std::optional<TRegValue> Want;
};
const TParseCase ParseCases[] = {
    {"String", Key + "\"InstallDir\"=\"/opt/vortello\"\n", "InstallDir", Str("/opt/vortello")},
    {"StringEscapes", Key + "\"InstallDir\"=\"C:\\\\A \\\"B\\\"\"\n", "InstallDir",
     Str("C:\\A \"B\"")},
    {"Utf8StringBytesKept", Key + "\"InstallDir\"=\"/home/j\xC3\xBCrgen\"\n", "InstallDir",
     Str("/home/j\xC3\xBCrgen")},
    {"EmptyString", Key + "\"InstallDir\"=\"\"\n", "InstallDir", Str("")},
    {"DWord", Key + "\"DefaultLangID\"=dword:00000007\n", "DefaultLangID", DWord(7)},
    {"DWordShortAndUpperCase", Key + "\"DefaultLangID\"=DWORD:fF\n", "DefaultLangID", DWord(255)},
    {"Binary", Key + "\"B\"=hex:01,ff,0A\n", "B", Value(rtBinary, "\x01\xff\x0a")},
    {"EmptyBinary", Key + "\"B\"=hex:\n", "B", Value(rtBinary, "")},
    {"ExpandString", Key + "\"InstallDir\"=hex(2):24,48,00\n", "InstallDir",
     Value(rtExpandString, std::string("$H\0", 3))},
    {"ContinuedHex", Key + "\"B\"=hex(2):41,42,\\\n  43,44\n", "B", Value(rtExpandString, "ABCD")},
    {"OtherType", Key + "\"Q\"=hex(b):01,00,00,00,00,00,00,00\n", "Q",
     Value(11, std::string("\x01\0\0\0\0\0\0\0", 8))},
    {"NameIgnoresCase", Key + "\"installdir\"=\"/x\"\n", "INSTALLDIR", Str("/x")},
    {"KeyLineIgnoresCase", "[hkey_current_user\\software\\zembrava\\vortello]\n\"A\"=dword:1\n",
     "A", DWord(1)},
    {"CrLfFile", "[HKEY_CURRENT_USER\\Software\\Zembrava\\VORTELLO]\r\n\"A\"=\"x\"\r\n", "A",
     Str("x")},
    {"BlanksAroundEquals", Key + "  \"A\" = dword:2  \n", "A", DWord(2)},
    {"LaterLineWins", Key + "\"A\"=dword:1\n\"A\"=dword:2\n", "A", DWord(2)},
    {"MalformedLaterLineDoesNotHideEarlier", Key + "\"A\"=dword:1\n\"A\"=dword:zz\n", "A",
     DWord(1)},
    {"DefaultValue", Key + "@=\"d\"\n", "", Str("d")},
    {"OtherKeyIgnored", "[HKEY_CURRENT_USER\\Software\\Other]\n\"A\"=dword:1\n", "A", std::nullopt},
    {"SubKeyIgnored",
     Key + "[HKEY_CURRENT_USER\\Software\\Zembrava\\VORTELLO\\Sub]\n\"A\"=dword:1\n", "A",
     std::nullopt},
    {"BeforeAnyKeyIgnored", "\"A\"=dword:1\n" + Key, "A", std::nullopt},
    {"Missing", Key + "\"B\"=dword:1\n", "A", std::nullopt},
    {"NineHexDigits", Key + "\"A\"=dword:000000001\n", "A", std::nullopt},
    {"BadHexDigit", Key + "\"A\"=dword:0000000g\n", "A", std::nullopt},
    {"UnterminatedString", Key + "\"A\"=\"abc\n", "A", std::nullopt},
    {"UnknownEscape", Key + "\"A\"=\"a\\tb\"\n", "A", std::nullopt},
    {"TextAfterString", Key + "\"A\"=\"a\" b\n", "A", std::nullopt},
    {"DeletionMark", Key + "\"A\"=-\n", "A", std::nullopt},
    {"HexByteTooLong", Key + "\"A\"=hex:123\n", "A", std::nullopt},
    {"HexGap", Key + "\"A\"=hex:01,,02\n", "A", std::nullopt},
    {"ContinuationStopsAtSection", Key + "\"A\"=hex:01,\\\n[HKEY_CURRENT_USER\\X]\n", "A",
     std::nullopt},
    {"SwallowedByMalformedContinuation", Key + "\"X\"=hex:zz,\\\n\"A\"=dword:1\n", "A",
     std::nullopt},
    {"AfterMalformedContinuation", Key + "\"X\"=hex:zz,\\\n 01\n\"A\"=dword:1\n", "A", DWord(1)},
    {"CommentLine", Key + ";\"A\"=dword:1\n", "A", std::nullopt},
    {"BinaryJunk", Key + std::string("\0\xff\"A\"=dword:1\n", 14), "A", std::nullopt},
    // UTF-16LE files read as UTF-8; hex strings in them are UTF-16LE too.
    {"Utf16String", Utf16File(Header16 + Key16 + u"\"InstallDir\"=\"/home/j\u00fcrgen\"\r\n"),
     "InstallDir", Str("/home/j\xC3\xBCrgen")},
    {"Utf16DWord", Utf16File(Header16 + Key16 + u"\"DefaultLangID\"=dword:00000019\r\n"),
     "DefaultLangID", DWord(25)},
    {"Utf16NameOutsideAscii", Utf16File(Key16 + u"\"\u00c4\U0001F600\"=dword:2\r\n"),
     "\xC3\x84\xF0\x9F\x98\x80", DWord(2)},
    {"Utf16HexExpandString", Utf16File(Key16 + u"\"E\"=hex(2):2f,00,fc,00,\\\r\n  00,00\r\n"), "E",
     Value(rtExpandString, std::string("/\xC3\xBC\0", 4))},
    {"Utf16HexStringOddByteKept", Utf16File(Key16 + u"\"S\"=hex(1):41,00,42\r\n"), "S",
     Value(rtString, "AB")},
    {"Utf16BinaryNotConverted", Utf16File(Key16 + u"\"B\"=hex:41,00,fc\r\n"), "B",
     Value(rtBinary, std::string("A\0\xfc", 3))},
    {"Utf16OtherKeyIgnored", Utf16File(u"[HKEY_CURRENT_USER\\Software\\X]\r\n\"A\"=dword:1\r\n"),
     "A", std::nullopt},
    {"BomOfUtf8IsPartOfTheHeader", "\xEF\xBB\xBF" + Header + Key + "\"A\"=dword:1\n", "A",
     DWord(1)},
};

class StoreParseTest : public ::testing::TestWithParam<TParseCase> {};

// One lookup per case on freshly parsed text. Comparing optionals covers both outcomes: a found
// value must match in type and bytes, and a missing one must be nullopt.
TEST_P(StoreParseTest, Find) {
    const TParseCase& c = GetParam();
    EXPECT_EQ(TRegFile(c.Text).Find(c.Value), c.Want);
}

INSTANTIATE_TEST_SUITE_P(Format, StoreParseTest, ::testing::ValuesIn(ParseCases), TCaseNames());

// ---- rewriting ------------------------------------------------------------------

struct TSetCase : TNamedCase {
    // The file text ahead of the write, byte for byte.
    std::string Before;
    // Signed so that a case can write a negative number; the test casts it, and -2 ends up as
    // dword:fffffffe.
    std::int32_t Value;
    // The complete text expected afterwards, so a change to an unrelated line fails the case too.
    std::string After;
};
// The rules for the written line: the last well-formed line of that name is replaced where it
// stands, together with its continuation lines. If there is none, the new line goes after the last
// well-formed value below the last matching key line, or straight after that key line. That puts
// it ahead of comments, blank lines, malformed lines and a dangling continuation, which would
// otherwise swallow it. A missing key is added at the end. Line ends follow the file, and a last
// line without one gets one only when something is appended behind it.
const TSetCase SetCases[] = {
    {"EmptyFileGetsHeaderAndKey", "", 1, Header + Key + "\"DefaultLangID\"=dword:00000001\n"},
    {"ReplacedInPlace",
     Header + Key + "\"InstallDir\"=\"/x\"\n\"DefaultLangID\"=dword:00000001\n\"Z\"=hex:01\n", 7,
     Header + Key + "\"InstallDir\"=\"/x\"\n\"DefaultLangID\"=dword:00000007\n\"Z\"=hex:01\n"},
    {"NegativeIsTwosComplement", Key + "\"DefaultLangID\"=dword:1\n", -2,
     Key + "\"DefaultLangID\"=dword:fffffffe\n"},
    {"CrLfKept", "A\r\n" + std::string("[HKEY_CURRENT_USER\\Software\\Zembrava\\VORTELLO]\r\n"), 1,
     "A\r\n[HKEY_CURRENT_USER\\Software\\Zembrava\\VORTELLO]\r\n\"DefaultLangID\"=dword:"
     "00000001\r\n"},
    {"AddedAtEndOfKeySectionBeforeNextKey",
     Key + "\"InstallDir\"=\"/x\"\n\n[HKEY_CURRENT_USER\\Software\\Other]\n\"A\"=dword:1\n", 7,
     Key + "\"InstallDir\"=\"/x\"\n\"DefaultLangID\"=dword:00000007\n\n"
           "[HKEY_CURRENT_USER\\Software\\Other]\n\"A\"=dword:1\n"},
    {"KeyAddedAfterOtherKeys", "; mine\n[HKEY_CURRENT_USER\\Software\\Other]\n\"A\"=dword:1", 3,
     "; mine\n[HKEY_CURRENT_USER\\Software\\Other]\n\"A\"=dword:1\n\n" + Key +
         "\"DefaultLangID\"=dword:00000003\n"},
    {"MalformedLineKept", Key + "\"DefaultLangID\"=dword:zz\n", 1,
     Key + "\"DefaultLangID\"=dword:00000001\n\"DefaultLangID\"=dword:zz\n"},
    {"DanglingContinuationDoesNotSwallowTheNewLine", Key + "\"A\"=dword:1\n\"X\"=hex:01,\\\n", 2,
     Key + "\"A\"=dword:1\n\"DefaultLangID\"=dword:00000002\n\"X\"=hex:01,\\\n"},
    {"AfterTheLastKeyLine", Key + "\"A\"=dword:1\n" + Key + "; second\n", 2,
     Key + "\"A\"=dword:1\n" + Key + "\"DefaultLangID\"=dword:00000002\n; second\n"},
    {"WrongTypeReplaced", Key + "\"defaultlangid\"=\"7\"\n", 1,
     Key + "\"DefaultLangID\"=dword:00000001\n"},
    {"ContinuedValueReplacedWhole",
     Key + "\"DefaultLangID\"=hex(4):01,\\\n  00,00,00\n\"B\"=dword:2\n", 9,
     Key + "\"DefaultLangID\"=dword:00000009\n\"B\"=dword:2\n"},
    {"LastLineWithoutLineEnd", Key + "\"DefaultLangID\"=dword:1", 2,
     Key + "\"DefaultLangID\"=dword:00000002"},
    {"AppendAfterLastLineWithoutLineEnd", Key + "\"A\"=dword:1", 2,
     Key + "\"A\"=dword:1\n\"DefaultLangID\"=dword:00000002\n"},
    {"LaterOfTwoReplaced", Key + "\"DefaultLangID\"=dword:1\n\"DefaultLangID\"=dword:2\n", 3,
     Key + "\"DefaultLangID\"=dword:1\n\"DefaultLangID\"=dword:00000003\n"},
    {"JunkAndCommentsKept", std::string("\xff\0junk\n", 7) + Key + "; note\n", 1,
     std::string("\xff\0junk\n", 7) + Key + "\"DefaultLangID\"=dword:00000001\n; note\n"},
    // A UTF-16 file stays UTF-16, every other line and unit as it was (here a
    // lone surrogate, characters outside ASCII and a line of 8-bit junk).
    {"Utf16ReplacedInPlace",
     Utf16File(Header16 + Key16 +
               u"\"InstallDir\"=\"C:\\\\Programme\\\\W\u00f6rter\"\r\n\"DefaultLangID\"=dword:"
               u"00000001\r\n; \xD800 \U0001F600 \u00ff\u00fe\r\n"),
     7,
     Utf16File(Header16 + Key16 +
               u"\"InstallDir\"=\"C:\\\\Programme\\\\W\u00f6rter\"\r\n\"DefaultLangID\"=dword:"
               u"00000007\r\n; \xD800 \U0001F600 \u00ff\u00fe\r\n")},
    {"Utf16AddedAfterLastValue",
     Utf16File(Header16 + Key16 + u"\"A\"=hex(2):41,00,00,00\r\n\r\n[HKEY_CURRENT_USER\\X]\r\n"), 2,
     Utf16File(Header16 + Key16 +
               u"\"A\"=hex(2):41,00,00,00\r\n\"DefaultLangID\"=dword:00000002\r\n\r\n"
               u"[HKEY_CURRENT_USER\\X]\r\n")},
    {"Utf16WithOnlyItsMarkGetsHeaderAndKeyInUtf16", Utf16File(u""), 1,
     Utf16File(Header16 + Key16 + u"\"DefaultLangID\"=dword:00000001\r\n")},
    {"Utf16OddLastByteKept", Utf16File(Key16) + "x", 1,
     Utf16File(Key16 + u"\"DefaultLangID\"=dword:00000001\r\n") + "x"},
};

class StoreSetTest : public ::testing::TestWithParam<TSetCase> {};

// Checks the written text twice: as bytes, and by parsing it again.
TEST_P(StoreSetTest, SetDWord) {
    const TSetCase& c = GetParam();
    TRegFile file(c.Before);
    // The name is spelled the same way in each case, though a file may hold it in other letter
    // case; the replaced line then takes on this spelling.
    file.SetDWord("DefaultLangID", static_cast<std::uint32_t>(c.Value));
    EXPECT_EQ(file.Text(), c.After);
    // Parsing the result afresh shows that the new line can really be read back, for instance that
    // no continuation line in front of it swallows it.
    EXPECT_EQ(TRegFile(file.Text()).Find("DefaultLangID"),
              DWord(static_cast<std::uint32_t>(c.Value)));
}

INSTANTIATE_TEST_SUITE_P(Format, StoreSetTest, ::testing::ValuesIn(SetCases), TCaseNames());

// Text that is parsed and not changed must come back identical, including parts the parser cannot
// interpret.
TEST(StoreFormatTest, UnchangedFileRoundTripsByteForByte) {
    // The explicit lengths count the bytes of each literal (43 and 8); without the second one the
    // text would stop at the zero byte.
    const std::string text =
        std::string("\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n", 43) + Key +
        "\"B\"=hex:01,\\\n 02\n\n\n" + std::string("; end\n\0\n", 8);
    EXPECT_EQ(TRegFile(text).Text(), text);
    // UTF-16 that is not well formed: surrogates without partners, a zero
    // unit, an odd last byte.
    const std::string utf16 =
        Utf16File(Header16 + Key16 +
                  std::u16string(u"; \xDC00\xD800x\xD83D\r\n\"A\"=\"\0\xDBFF\"\r\n\xD800"sv)) +
        "\xD8";
    // A parser that turned everything into UTF-8 and back would lose the lone surrogates and the
    // odd last byte, and fail here.
    EXPECT_EQ(TRegFile(utf16).Text(), utf16);
}

// A value the file cannot hold is refused, leaving the file as it was: a line
// break would end the line early, and a UTF-16 file holds only UTF-8 text.
TEST(StoreFormatTest, SetRefusesWhatTheLineCannotHold) {
    // Text is the file beforehand. The two flags differ where the name fits on the line but the
    // string value does not.
    struct TCase {
        std::string Text, Name, Value;
        bool Taken;     // by SetString
        bool NameTaken; // by SetDWord
    };
    // In an 8-bit file just the line feed is refused: the byte FF and even a carriage return pass,
    // as bytes are stored unchanged. In a UTF-16 file the text must be valid UTF-8 to be
    // converted, so a lone E9 is refused while C3 A9 and a four-byte character are taken. A bad
    // value does not affect SetDWord, which depends on the name alone.
    const TCase cases[] = {
        {Key, "InstallDir", "/a\nb", false, true},
        {Key, "A\nB", "/x", false, false},
        {Key, "\xFF", "/\xFF\r", true, true},
        {Utf16File(Key16), "InstallDir", "/caf\xE9", false, true},
        {Utf16File(Key16), "\xFF", "/x", false, false},
        {Utf16File(Key16), "InstallDir", "/caf\xC3\xA9\xF0\x9F\x98\x80", true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name + " = " + c.Value);
        TRegFile file(c.Text);
        EXPECT_EQ(file.SetString(c.Name, c.Value), c.Taken);
        if (c.Taken) {
            // Taken values have to survive the way into the text and back, compared as string data
            // with its terminating zero.
            EXPECT_EQ(TRegFile(file.Text()).Find(c.Name), Str(c.Value));
        } else {
            // A refusal must not leave half an edit behind, such as an added line end.
            EXPECT_EQ(file.Text(), c.Text);
        }
        // Starts from the original text again, so that the result of SetString has no influence on
        // the check of the name.
        TRegFile again(c.Text);
        EXPECT_EQ(again.SetDWord(c.Name, 1), c.NameTaken);
    }
}

// Each line here is malformed and continues into the next, up to almost the largest size allowed.
// A parser that joined the remaining text anew for each line would need quadratic time.
TEST(StoreFormatTest, LargestStoreOfBrokenContinuationsParsesInOnePass) {
    std::string text = Key;
    // An added line has 13 bytes and the loop stops within 16 of the limit, so the text ends up
    // below MaxStoreFileSize.
    while (text.size() < MaxStoreFileSize - 16) {
        text += "\"A\"=hex:zz,\\\n";
    }
    TRegFile file(text);
    EXPECT_EQ(file.Find("A"), std::nullopt);
    file.SetDWord("A", 1);
    // No line counts as a value, so the new one goes straight after the key line, and the whole
    // malformed chain follows it unchanged.
    EXPECT_EQ(file.Text(), Key + "\"A\"=dword:00000001\n" + text.substr(Key.size()));
}

// ---- reading typed values through the key --------------------------------------

// What a read gives: the value, or the error's text.
template <class T> struct TOutcome {
    // Not explicit and with defaults for both parts, so that tables can write {7} for a success
    // and {0, GetFailed} for an error.
    TOutcome(T value = {}, std::string error = {})
        : Value(std::move(value)), Error(std::move(error)) {}
    T Value;
    std::string Error;
    // Both parts count: a failed read must carry the default value, and a successful one must have
    // no error text.
    bool operator==(const TOutcome& o) const { return Value == o.Value && Error == o.Error; }
};
// The quotes make an empty value or an empty error visible in a failure message.
template <class T> void PrintTo(const TOutcome<T>& o, std::ostream* os) {
    *os << "value \"" << o.Value << "\" error \"" << o.Error << '"';
}
// Runs the read and turns an ERegistryException into data that can be compared; other exceptions
// pass through and fail the test. The result type comes from the callable, so callers that only
// write return a dummy 0, as void could not be stored.
template <class F> auto Outcome(F read) -> TOutcome<decltype(read())> {
    try {
        return {read(), ""};
    } catch (const ERegistryException& e) {
        // The value part is the default of its type, 0 or an empty string, which is what the
        // tables expect beside an error.
        return {{}, e.what()};
    }
}

struct TIntegerCase : TNamedCase {
    // The value lines of the store; empty means a key without values, not a missing store.
    std::string Line;
    // Existence does not depend on the type: a string counts as existing although ReadInteger
    // refuses it, while a malformed line does not count.
    bool Exists;
    TOutcome<std::int32_t> Want;
};
const std::string GetFailed = "Failed to get data for 'DefaultLangID'";
const std::string BadType = "Invalid data type for 'DefaultLangID'";

// The size decides which error appears. Data over four bytes gives GetFailed whatever its type,
// and so does a missing value; data of up to four bytes gives BadType unless it is a DWord of
// exactly four. The string "abc" has four bytes with its terminating zero and gives BadType, while
// "abcd" has five and gives GetFailed. The bits are read as signed, so ffffffff is -1.
const TIntegerCase IntegerCases[] = {
    {"DWord", "\"DefaultLangID\"=dword:00000007\n", true, {7}},
    {"NegativeDWord", "\"DefaultLangID\"=dword:ffffffff\n", true, {-1}},
    {"Hex4", "\"DefaultLangID\"=hex(4):07,00,00,00\n", true, {7}},
    {"Missing", "", false, {0, GetFailed}},
    {"Malformed", "\"DefaultLangID\"=dword:xyz\n", false, {0, GetFailed}},
    {"StringOfFourBytes", "\"DefaultLangID\"=\"abc\"\n", true, {0, BadType}},
    {"StringOfFiveBytes", "\"DefaultLangID\"=\"abcd\"\n", true, {0, GetFailed}},
    {"EmptyString", "\"DefaultLangID\"=\"\"\n", true, {0, BadType}},
    {"ShortBinary", "\"DefaultLangID\"=hex:01,02\n", true, {0, BadType}},
    {"FourByteBinary", "\"DefaultLangID\"=hex:01,00,00,00\n", true, {0, BadType}},
    {"LongBinary", "\"DefaultLangID\"=hex:01,02,03,04,05\n", true, {0, GetFailed}},
    {"ShortHex4", "\"DefaultLangID\"=hex(4):07,00\n", true, {0, BadType}},
    {"QWord", "\"DefaultLangID\"=hex(b):07,00,00,00,00,00,00,00\n", true, {0, GetFailed}},
};

class StoreReadIntegerTest : public ::testing::TestWithParam<TIntegerCase> {
  protected:
    // gtest builds a new fixture object for each case, so no case sees the store of another.
    TSandbox Sandbox;
};

TEST_P(StoreReadIntegerTest, ReadInteger) {
    WriteFileBytes(Sandbox.UserStore(), TSandbox::Store(GetParam().Line));
    TSettingsKey key(Sandbox.UserStore().string(), TSettingsKey::TMode::OpenExisting);
    // Stops here on failure, since a key that is not open would make the checks below fail for the
    // wrong reason. An empty Line passes too, because the key line itself is there.
    ASSERT_TRUE(key.IsOpen());
    EXPECT_EQ(key.ValueExists("DefaultLangID"), GetParam().Exists);
    EXPECT_EQ(Outcome([&] { return key.ReadInteger("DefaultLangID"); }), GetParam().Want);
}

INSTANTIATE_TEST_SUITE_P(Types, StoreReadIntegerTest, ::testing::ValuesIn(IntegerCases),
                         TCaseNames());

struct TStringCase : TNamedCase {
    std::string Line;
    // The error part is left out for reads that succeed, which includes the read of a missing
    // value.
    TOutcome<std::string> Want;
};
const std::string BadStringType = "Invalid data type for 'InstallDir'";

// Unlike ReadInteger, ReadString gives an empty string and no error when the value is missing.
// Both string types are accepted and lose their terminating zero: 24,48,4f,4d,45,2f,76,00 reads as
// "$HOME/v", with the variable left as it is. Binary data is refused even when its bytes are text
// or when it is empty.
const TStringCase StringCases[] = {
    {"String", "\"InstallDir\"=\"/opt/v\"\n", {"/opt/v"}},
    {"Empty", "\"InstallDir\"=\"\"\n", {""}},
    {"Missing", "", {""}},
    {"ExpandStringNotExpanded", "\"InstallDir\"=hex(2):24,48,4f,4d,45,2f,76,00\n", {"$HOME/v"}},
    {"TrailingSeparatorKept", "\"InstallDir\"=\"/opt/v/\"\n", {"/opt/v/"}},
    {"DWord", "\"InstallDir\"=dword:1\n", {"", BadStringType}},
    {"Binary", "\"InstallDir\"=hex:41\n", {"", BadStringType}},
    {"EmptyBinary", "\"InstallDir\"=hex:\n", {"", BadStringType}},
};

class StoreReadStringTest : public ::testing::TestWithParam<TStringCase> {
  protected:
    TSandbox Sandbox;
};

// Reads the same store twice, first through a key and then through GetInstallDir, which also
// consults the system-wide stores.
TEST_P(StoreReadStringTest, ReadStringAndGetInstallDir) {
    WriteFileBytes(Sandbox.UserStore(), TSandbox::Store(GetParam().Line));
    TSettingsKey key(Sandbox.UserStore().string(), TSettingsKey::TMode::OpenExisting);
    ASSERT_TRUE(key.IsOpen());
    EXPECT_EQ(Outcome([&] { return key.ReadString("InstallDir"); }), GetParam().Want);
    // A system-wide value must not leak through a user value of the wrong type.
    WriteFileBytes(Sandbox.SystemStore(1), TSandbox::Store("\"InstallDir\"=\"/system\"\n"));
    TOutcome<std::string> want = GetParam().Want;
    // Just the store without the line falls through to the system value. The case with an empty
    // string has a line, so its empty value still wins.
    if (GetParam().Line.empty()) {
        want.Value = "/system";
    }
    // A type error in the user store must reach the caller of GetInstallDir as well, with the same
    // text.
    EXPECT_EQ(Outcome([] { return GetInstallDir(); }), want);
}

INSTANTIATE_TEST_SUITE_P(Types, StoreReadStringTest, ::testing::ValuesIn(StringCases),
                         TCaseNames());

// ---- opening the key ------------------------------------------------------------

class StoreKeyTest : public ::testing::Test {
  protected:
    TSandbox Sandbox;
    // TSettingsKey is given its path as a string, whereas the sandbox holds a path object.
    std::string Path() const { return Sandbox.UserStore().string(); }

    // The behaviour of a key that could not be opened.
    static void ExpectClosed(TSettingsKey& key) {
        EXPECT_FALSE(key.IsOpen());
        EXPECT_FALSE(key.ValueExists("DefaultLangID"));
        // The two reads differ on a closed key just as they do for a missing value: the integer
        // read fails, the string read gives an empty text without an error.
        EXPECT_EQ(Outcome([&] { return key.ReadInteger("DefaultLangID"); }).Error, GetFailed);
        EXPECT_EQ(Outcome([&] { return key.ReadString("InstallDir"); }), TOutcome<std::string>{});
        EXPECT_EQ(Outcome([&] {
                      key.WriteInteger("DefaultLangID", 1);
                      return 0;
                  }).Error,
                  "Failed to set data for 'DefaultLangID'");
    }
};

TEST_F(StoreKeyTest, OpenExistingNeitherCreatesNorOpensAMissingKey) {
    TSettingsKey missing(Path(), TSettingsKey::TMode::OpenExisting);
    ExpectClosed(missing);
    // Even the folder must not appear, because looking for a key may not leave traces.
    EXPECT_FALSE(fs::exists(Sandbox.Root / "config"));

    // A file that exists but lacks the key line counts as a missing key, and OpenExisting must not
    // add the line.
    WriteFileBytes(Sandbox.UserStore(), "[HKEY_CURRENT_USER\\Software\\Other]\n\"A\"=dword:1\n");
    TSettingsKey otherKeyOnly(Path(), TSettingsKey::TMode::OpenExisting);
    ExpectClosed(otherKeyOnly);
    EXPECT_EQ(ReadFileBytes(Sandbox.UserStore()),
              "[HKEY_CURRENT_USER\\Software\\Other]\n\"A\"=dword:1\n");
}

TEST_F(StoreKeyTest, OpenOrCreateMakesFoldersFileAndKey) {
    TSettingsKey key(Path(), TSettingsKey::TMode::OpenOrCreate);
    EXPECT_TRUE(key.IsOpen());
    // Opening alone already writes the header and the key line, before any value is set.
    EXPECT_EQ(ReadFileBytes(Sandbox.UserStore()), Header + Key);
    // The mask keeps the permission bits and drops special bits such as set-group-ID. The new
    // folder must be open to its owner only (0700).
    EXPECT_EQ(fs::status(Sandbox.UserStore().parent_path()).permissions() & fs::perms::all,
              fs::perms::owner_all);
    EXPECT_FALSE(key.ValueExists("DefaultLangID"));
    key.WriteInteger("DefaultLangID", 1);
    EXPECT_EQ(key.ReadInteger("DefaultLangID"), 1);
    EXPECT_EQ(ReadFileBytes(Sandbox.UserStore()),
              Header + Key + "\"DefaultLangID\"=dword:00000001\n");
}

// A string value replaces a value of that name of any type where it stands,
// keeps every other line, and refuses a line break; a closed key refuses it.
TEST_F(StoreKeyTest, WriteStringReplacesInPlaceAndKeepsTheRest) {
    // OptionPattern starts as a number, so the write below has to change the type of the line and
    // not merely its data.
    WriteFileBytes(Sandbox.UserStore(),
                   Header + Key + "\"OptionPattern\"=dword:00000001\n\"DefaultLangID\"=dword:7\n");
    TSettingsKey key(Path(), TSettingsKey::TMode::OpenExisting);
    key.WriteString("OptionPattern", "[!x]*\xc3\xa9");
    EXPECT_EQ(key.ReadString("OptionPattern"), "[!x]*\xc3\xa9");
    // A name not yet in the file is added after the last value, and an empty text is stored as a
    // real value.
    key.WriteString("Other", "");
    EXPECT_EQ(
        ReadFileBytes(Sandbox.UserStore()),
        Header + Key +
            "\"OptionPattern\"=\"[!x]*\xc3\xa9\"\n\"DefaultLangID\"=dword:7\n\"Other\"=\"\"\n");
    EXPECT_EQ(Outcome([&] {
                  key.WriteString("OptionPattern", "a\nb");
                  return 0;
              }).Error,
              "Failed to set data for 'OptionPattern'");
    // Nothing exists at this path and OpenExisting does not create it, so the key stays closed and
    // the write has to fail with the same error as a refused value.
    TSettingsKey closed(Path() + ".missing", TSettingsKey::TMode::OpenExisting);
    EXPECT_EQ(Outcome([&] {
                  closed.WriteString("OptionPattern", "a");
                  return 0;
              }).Error,
              "Failed to set data for 'OptionPattern'");
}

// Whatever stands at the store's path, opening must end in a closed key in both modes, without an
// exception and without a hang.
TEST_F(StoreKeyTest, UnusableStoreCountsAsAKeyThatCannotBeOpened) {
    struct TCase {
        const char* Name;
        std::function<void(const TSandbox&)> Prepare;
    };
    const TCase cases[] = {
        {"StoreIsAFolder", [](const TSandbox& s) { fs::create_directories(s.UserStore()); }},
        {"ConfigFolderIsAFile", [](const TSandbox& s) { WriteFileBytes(s.Root / "config", "x"); }},
        {"StoreIsAFifo",
         [](const TSandbox& s) {
             // Opening a FIFO that nobody writes to can block for ever, so a store opened without
             // a look at its kind would hang this case.
             fs::create_directories(s.UserStore().parent_path());
             ASSERT_EQ(::mkfifo(s.UserStore().c_str(), 0600), 0);
         }},
        {"StoreIsHuge",
         [](const TSandbox& s) {
             // The filler alone has the largest allowed size, so together with the key line the
             // file is over the limit.
             WriteFileBytes(s.UserStore(), TSandbox::Store(std::string(MaxStoreFileSize, ';')));
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case spoils its store's path in a different way and therefore needs a folder tree
        // of its own.
        TSandbox sandbox;
        c.Prepare(sandbox);
        // OpenOrCreate runs second and must not replace what it finds with a new store.
        for (auto mode : {TSettingsKey::TMode::OpenExisting, TSettingsKey::TMode::OpenOrCreate}) {
            TSettingsKey key(sandbox.UserStore().string(), mode);
            ExpectClosed(key);
        }
        // An unusable user store is passed over like a missing one, down to the program's own
        // folder.
        EXPECT_EQ(GetInstallDir(), ProgramFolder());
    }
}

TEST_F(StoreKeyTest, StoreWithoutWriteAccessIsNotOpened) {
    // Root is not bound by permission bits, so the store would open and the test would prove
    // nothing.
    SKIP_IF_ROOT();
    WriteFileBytes(Sandbox.UserStore(), TSandbox::Store("\"InstallDir\"=\"/x\"\n"));
    fs::permissions(Sandbox.UserStore(), fs::perms::owner_read);
    // The file can be read, but a key opened for writing needs more, so the open itself fails and
    // not just a later write.
    TSettingsKey key(Path(), TSettingsKey::TMode::OpenOrCreate);
    ExpectClosed(key);
    EXPECT_EQ(ReadFileBytes(Sandbox.UserStore()), TSandbox::Store("\"InstallDir\"=\"/x\"\n"));
}

TEST_F(StoreKeyTest, FailedWriteLeavesThePreviousFile) {
    SKIP_IF_ROOT();
    const std::string before = TSandbox::Store("\"DefaultLangID\"=dword:00000001\n");
    WriteFileBytes(Sandbox.UserStore(), before);
    TSettingsKey key(Path(), TSettingsKey::TMode::OpenOrCreate);
    ASSERT_TRUE(key.IsOpen());
    // Takes the write permission from the folder after the key was opened, so that the failure
    // falls on the write. Without it no new file can be created there or moved over the store.
    fs::permissions(Sandbox.UserStore().parent_path(),
                    fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(Outcome([&] {
                  key.WriteInteger("DefaultLangID", 7);
                  return 0;
              }).Error,
              "Failed to set data for 'DefaultLangID'");
    fs::permissions(Sandbox.UserStore().parent_path(), fs::perms::owner_all);
    // The old content must be complete, which would not hold if the write had emptied the store
    // first.
    EXPECT_EQ(ReadFileBytes(Sandbox.UserStore()), before);
}

// A write cut short (here by a file size limit, which binds root as well as
// anyone, as a full disk would) leaves the old store and no scratch file.
TEST_F(StoreKeyTest, WriteCutShortLeavesThePreviousFile) {
    const std::string before = TSandbox::Store("\"DefaultLangID\"=dword:00000001\n");
    WriteFileBytes(Sandbox.UserStore(), before);
    TSettingsKey key(Path(), TSettingsKey::TMode::OpenOrCreate);
    ASSERT_TRUE(key.IsOpen());
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // The new text is as long as the old one, since just one digit changes, so a limit of half
    // that length cuts the write in the middle.
    small.rlim_cur = before.size() / 2;
    // Passing the limit raises SIGXFSZ, which ends the process by default. When it is ignored, the
    // write call fails with an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Keeps the error in a variable and judges it later: the limit holds for the whole process,
    // including any output file that gtest writes.
    const std::string error = Outcome([&] {
                                  key.WriteInteger("DefaultLangID", 7);
                                  return 0;
                              }).Error;
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(error, "Failed to set data for 'DefaultLangID'");
    EXPECT_EQ(ReadFileBytes(Sandbox.UserStore()), before);
    // Listing the folder shows that the partly written file was removed; the lock file is expected
    // to remain.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(Sandbox.UserStore().parent_path())) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"VORTELLO.reg", "VORTELLO.reg.lock"}));
}

TEST_F(StoreKeyTest, WriteReplacesTheFileAndKeepsEverythingElse) {
    // Content the program has no use for: a comment, bytes that are not text, another key and a
    // continued value. The length of 14 carries the zero byte into the string.
    const std::string other = std::string("; kept\n\xff\0junk\n", 14) +
                              "[HKEY_CURRENT_USER\\Software\\Other]\n\"X\"=hex:01,\\\n 02\n\n";
    WriteFileBytes(Sandbox.UserStore(),
                   other + Key + "\"InstallDir\"=\"/opt/v\"\n\"DefaultLangID\"=dword:00000001\n");
    // Sets the mode to 0640, so that the check further down shows whether the replacement file
    // takes over the mode of the old one.
    fs::permissions(Sandbox.UserStore(),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The inode number tells whether the path still leads to the same file: it stays on a rewrite
    // in place and changes when another file is moved over the path.
    const auto inode = [&] {
        struct stat st;
        ::stat(Sandbox.UserStore().c_str(), &st);
        return st.st_ino;
    };
    const auto before = inode();

    TSettingsKey key(Path(), TSettingsKey::TMode::OpenExisting);
    key.WriteInteger("DefaultLangID", 1); // unchanged: the file is left alone
    EXPECT_EQ(inode(), before);
    key.WriteInteger("DefaultLangID", 25);
    EXPECT_NE(inode(), before) << "replaced, not rewritten in place";

    // 25 is written in hexadecimal as 00000019, and everything else must come back byte for byte.
    EXPECT_EQ(ReadFileBytes(Sandbox.UserStore()),
              other + Key + "\"InstallDir\"=\"/opt/v\"\n\"DefaultLangID\"=dword:00000019\n");
    EXPECT_EQ(fs::status(Sandbox.UserStore()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(Sandbox.UserStore().parent_path())) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"VORTELLO.reg", "VORTELLO.reg.lock"}));
}

TEST_F(StoreKeyTest, WriteThroughASymbolicLinkKeepsTheLink) {
    // The real file lies in another folder than the link, as with settings kept in a separate
    // folder and linked into place.
    const fs::path real = Sandbox.Root / "dotfiles/VORTELLO.reg";
    WriteFileBytes(real, TSandbox::Store(""));
    fs::create_directories(Sandbox.UserStore().parent_path());
    fs::create_symlink(real, Sandbox.UserStore());
    TSettingsKey key(Path(), TSettingsKey::TMode::OpenOrCreate);
    key.WriteInteger("DefaultLangID", 7);
    // Moving the new file over the link's own path would turn the link into a plain file and leave
    // the real one outdated; the write has to go to the link's target.
    EXPECT_TRUE(fs::is_symlink(Sandbox.UserStore()));
    EXPECT_EQ(ReadFileBytes(real), TSandbox::Store("\"DefaultLangID\"=dword:00000007\n"));
}

TEST_F(StoreKeyTest, LinkToAFileNotYetMadeIsWrittenThrough) {
    struct TCase {
        const char* Name;
        std::string Link; // what the store's link holds
        fs::path Real;    // the file the write must make
    };
    // The folder dotfiles/new does not exist yet and must be made too. The relative link counts
    // from the folder that holds it: two levels up from there is the sandbox root, which gives
    // dotfiles/rel.reg.
    const TCase cases[] = {
        {"Absolute", (Sandbox.Root / "dotfiles/new/VORTELLO.reg").string(),
         Sandbox.Root / "dotfiles/new/VORTELLO.reg"},
        {"Relative", "../../dotfiles/rel.reg", Sandbox.Root / "dotfiles/rel.reg"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Removes the link left by the case before, not the file it points to. In the first round
        // there is nothing to remove, which is no error.
        fs::remove(Sandbox.UserStore());
        fs::create_directories(Sandbox.UserStore().parent_path());
        fs::create_symlink(c.Link, Sandbox.UserStore());
        TSettingsKey key(Path(), TSettingsKey::TMode::OpenOrCreate);
        ASSERT_TRUE(key.IsOpen());
        key.WriteInteger("DefaultLangID", 7);
        EXPECT_TRUE(fs::is_symlink(Sandbox.UserStore())) << "the link was replaced";
        EXPECT_EQ(ReadFileBytes(c.Real), Header + Key + "\"DefaultLangID\"=dword:00000007\n");
    }
}

TEST_F(StoreKeyTest, TemporariesLeftByAKilledWriteAreRemovedByTheNextWrite) {
    WriteFileBytes(Sandbox.UserStore(), TSandbox::Store(""));
    const fs::path folder = Sandbox.UserStore().parent_path();
    // The pattern of a temporary file: a dot, the store's file name, another dot and six letters
    // or digits.
    const fs::path left[] = {folder / ".VORTELLO.reg.a1B2c3", folder / ".VORTELLO.reg.zzzzzz"};
    // Near misses that must survive: a suffix of another length with a hyphen, a name without the
    // leading dot, and an unrelated file.
    const fs::path kept[] = {folder / ".VORTELLO.reg.other-file", folder / "VORTELLO.reg.abcdef",
                             folder / "notes.txt"};
    for (const fs::path& file : left) {
        WriteFileBytes(file, "half a store");
    }
    for (const fs::path& file : kept) {
        WriteFileBytes(file, "not ours");
    }
    TSettingsKey key(Path(), TSettingsKey::TMode::OpenExisting);
    key.WriteInteger("DefaultLangID", 7);
    for (const fs::path& file : left) {
        EXPECT_FALSE(fs::exists(file)) << file;
    }
    for (const fs::path& file : kept) {
        EXPECT_TRUE(fs::exists(file)) << file;
    }
    EXPECT_EQ(ReadFileBytes(Sandbox.UserStore()),
              TSandbox::Store("\"DefaultLangID\"=dword:00000007\n"));
}

TEST_F(StoreKeyTest, FailedWriteSaysWhy) {
    WriteFileBytes(Sandbox.UserStore(), TSandbox::Store(""));
    TSettingsKey key(Path(), TSettingsKey::TMode::OpenExisting);
    ASSERT_TRUE(key.IsOpen());
    // The elaborated form with struct names the type clearly, since the C library uses rlimit as a
    // tag beside its functions.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit none = old;
    // With a limit of zero not even the first byte can be written, so the failure is certain
    // whatever the length of the text.
    none.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    // Reports failure through its result instead of an exception and leaves the cause in
    // Failure(), which is read after the limit has been put back.
    const bool written = key.TryWriteInteger("DefaultLangID", 7);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(StoreErrorText(key.Failure()), "File too large");
    EXPECT_EQ(ReadFileBytes(Sandbox.UserStore()), TSandbox::Store("")) << "the old file is kept";
    EXPECT_EQ(std::distance(fs::directory_iterator(Sandbox.UserStore().parent_path()),
                            fs::directory_iterator()),
              2)
        << "only the store and its lock: no temporary left";
}

TEST_F(StoreKeyTest, ConcurrentWritersLoseNothing) {
    // A temporary key that only creates the store and goes away at once, so that both writers can
    // open it as existing.
    TSettingsKey(Path(), TSettingsKey::TMode::OpenOrCreate);
    const int perWriter = 40;
    // Each writer has its own key object and its own names, A0 to A39 and B0 to B39. A write
    // replaces the whole file, so without a lock around reading and replacing, one writer would
    // put back an older text and drop a value of the other.
    auto writer = [&](char prefix) {
        TSettingsKey key(Path(), TSettingsKey::TMode::OpenExisting);
        for (int i = 0; i < perWriter; ++i) {
            key.WriteInteger(std::string(1, prefix) + std::to_string(i), i);
        }
    };
    std::thread a(writer, 'A'), b(writer, 'B');
    a.join();
    b.join();
    // Opened after both threads have ended; a single lost value among the 80 shows as a failed
    // read.
    TSettingsKey key(Path(), TSettingsKey::TMode::OpenExisting);
    for (char prefix : {'A', 'B'}) {
        for (int i = 0; i < perWriter; ++i) {
            EXPECT_EQ(key.ReadInteger(std::string(1, prefix) + std::to_string(i)), i);
        }
    }
}

// Another process holding the store's lock (flock locks of two open files
// conflict even within one process) delays a write by StoreLockWait at most:
// then it fails and leaves the file alone. A lock released in time lets it
// through.
TEST_F(StoreKeyTest, WriteWaitsABoundedTimeForAHeldLock) {
    const std::string before = TSandbox::Store("\"DefaultLangID\"=dword:00000001\n");
    WriteFileBytes(Sandbox.UserStore(), before);
    TSettingsKey key(Path(), TSettingsKey::TMode::OpenExisting);
    ASSERT_TRUE(key.IsOpen());
    // The held case runs first because it expects the file unchanged; the other one then writes
    // the 7.
    for (bool releasedInTime : {false, true}) {
        SCOPED_TRACE(releasedInTime ? "released in time" : "held throughout");
        // The test opens the lock file itself, creating it if no write has made it yet. This gives
        // it an open file of its own, which is what makes its lock conflict with the key's.
        const int holder = ::open((Path() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        // Runs on another thread because the test must hold the lock and measure the wait
        // meanwhile. The future's destructor waits for that thread, so the lock has to be released
        // before any early return from the loop.
        auto write = std::async(std::launch::async, [&] {
            return Outcome([&] {
                       key.WriteInteger("DefaultLangID", 7);
                       return 0;
                   })
                .Error;
        });
        if (releasedInTime) {
            // A tenth of the allowed wait: long enough for the write to meet the lock, and well
            // before it gives up.
            std::this_thread::sleep_for(StoreLockWait / 10);
            ::close(holder);
        }
        // Generous, so that a busy machine does not fail it: the point is
        // that the write ends at all while the lock is held.
        const bool ended = write.wait_for(StoreLockWait * 10) == std::future_status::ready;
        if (!releasedInTime) {
            ::close(holder); // lets a write that hangs end, so the test can report it
        }
        ASSERT_TRUE(ended) << "the write still waits for the lock";
        if (releasedInTime) {
            EXPECT_EQ(write.get(), "");
            EXPECT_EQ(ReadFileBytes(Sandbox.UserStore()),
                      TSandbox::Store("\"DefaultLangID\"=dword:00000007\n"));
        } else {
            // A write that ran out of time reports the same error as other failed writes.
            EXPECT_EQ(write.get(), "Failed to set data for 'DefaultLangID'");
            EXPECT_EQ(ReadFileBytes(Sandbox.UserStore()), before);
        }
    }
}

TEST_F(StoreKeyTest, LineOfAMegabyteIsKeptAndDoesNotDisturbTheValues) {
    // A comment line of 2 + 1048576 characters plus its line end, to show that no fixed line
    // length limits the parser.
    const std::string junk = "; " + std::string(1 << 20, 'x') + "\n";
    WriteFileBytes(Sandbox.UserStore(), TSandbox::Store("\"InstallDir\"=\"/x\"\n" + junk));
    EXPECT_EQ(GetInstallDir(), "/x");
    TSettingsKey key(Path(), TSettingsKey::TMode::OpenOrCreate);
    key.WriteInteger("DefaultLangID", 7);
    // The new value goes after the last value, so it lands between InstallDir and the long
    // comment.
    EXPECT_EQ(ReadFileBytes(Sandbox.UserStore()),
              TSandbox::Store("\"InstallDir\"=\"/x\"\n\"DefaultLangID\"=dword:00000007\n" + junk));
}

TEST_F(StoreKeyTest, Utf16ExportIsReadAndWrittenInItsOwnEncoding) {
    // A value the program does not use, with one character that needs two bytes in UTF-8 and also
    // lies beyond Latin-1, to show that it is not converted with loss.
    const std::u16string others = u"\"Name\"=\"\u0416\u00e9\"\r\n";
    WriteFileBytes(Sandbox.UserStore(),
                   Utf16File(Header16 + Key16 + u"\"InstallDir\"=\"/opt/v\u00e9\"\r\n" + others));
    EXPECT_EQ(GetInstallDir(), "/opt/v\xC3\xA9");
    TSettingsKey key(Path(), TSettingsKey::TMode::OpenOrCreate);
    ASSERT_TRUE(key.IsOpen());
    EXPECT_FALSE(key.ValueExists("DefaultLangID"));
    key.WriteInteger("DefaultLangID", 12);
    EXPECT_EQ(key.ReadInteger("DefaultLangID"), 12);
    // The new line is written in UTF-16 with CR LF as well, after the last value; 12 appears as
    // 0000000c.
    EXPECT_EQ(ReadFileBytes(Sandbox.UserStore()),
              Utf16File(Header16 + Key16 + u"\"InstallDir\"=\"/opt/v\u00e9\"\r\n" + others +
                        u"\"DefaultLangID\"=dword:0000000c\r\n"));
}

TEST_F(StoreKeyTest, ReadsSeeChangesMadeAfterOpening) {
    WriteFileBytes(Sandbox.UserStore(), TSandbox::Store("\"DefaultLangID\"=dword:1\n"));
    TSettingsKey key(Path(), TSettingsKey::TMode::OpenExisting);
    // Changes the file behind the key's back. The key was opened on the value 1, so reading 7
    // shows that opening does not fix the content.
    WriteFileBytes(Sandbox.UserStore(), TSandbox::Store("\"DefaultLangID\"=dword:7\n"));
    EXPECT_EQ(key.ReadInteger("DefaultLangID"), 7);
}

// A read reuses the parse of an unchanged file; whatever changes the file
// in between, through this program or behind its back, the next read (of a
// key opened before or after) gives the file's value as it is then.
TEST_F(StoreKeyTest, EveryReadSeesTheFileAsItIsThen) {
    // Eight fixed digits give each of these texts the same size, so a change cannot be noticed by
    // the file's size alone.
    const auto value = [](int v) {
        char line[40];
        std::snprintf(line, sizeof line, "\"DefaultLangID\"=dword:%08x\n", v);
        return TSandbox::Store(line);
    };
    WriteFileBytes(Sandbox.UserStore(), value(1));
    TSettingsKey early(Path(), TSettingsKey::TMode::ReadOnly);
    TSettingsKey writer(Path(), TSettingsKey::TMode::OpenExisting);
    // The first read makes sure that a parse of the old text can be held when the steps begin.
    ASSERT_EQ(early.ReadInteger("DefaultLangID"), 1);
    struct TStep {
        const char* Change;
        std::function<void()> Make;
        int Expected;
    };
    const std::string replacement = (Sandbox.Root / "replacement").string();
    // The steps run in order, each on the file left by the one before. They cover a change by
    // another key, the same size in place, a return to a text read earlier, a different file under
    // the same path and a write by a key that was already open.
    const std::vector<TStep> steps = {
        {"written by another key",
         [&] {
             TSettingsKey(Path(), TSettingsKey::TMode::OpenExisting)
                 .WriteInteger("DefaultLangID", 2);
         },
         2},
        {"rewritten in place, same size", [&] { WriteFileBytes(Sandbox.UserStore(), value(3)); },
         3},
        {"back to the text of an earlier read",
         [&] { WriteFileBytes(Sandbox.UserStore(), value(1)); }, 1},
        {"replaced by another file, same size",
         [&] {
             // Written under the sandbox root and then renamed over the store: the path now leads
             // to another file of the same size.
             WriteFileBytes(replacement, value(4));
             ASSERT_EQ(::rename(replacement.c_str(), Path().c_str()), 0);
         },
         4},
        {"written by a key opened before", [&] { writer.WriteInteger("DefaultLangID", 5); }, 5},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Change);
        step.Make();
        // The old key and a newly opened one must agree, so neither may answer from an outdated
        // parse.
        EXPECT_EQ(early.ReadInteger("DefaultLangID"), step.Expected);
        EXPECT_EQ(TSettingsKey(Path(), TSettingsKey::TMode::ReadOnly).ReadInteger("DefaultLangID"),
                  step.Expected);
    }
    fs::remove(Sandbox.UserStore());
    // Once the file is gone no remembered value may be returned, and a key opened read-only must
    // not create the store again.
    EXPECT_FALSE(early.ValueExists("DefaultLangID"));
    EXPECT_FALSE(TSettingsKey(Path(), TSettingsKey::TMode::ReadOnly).IsOpen());
}

// ---- where the stores are -------------------------------------------------------

TEST(StorePathsTest, UserStoreFollowsXdgConfigHomeElseHome) {
    TSandbox sandbox;
    struct TCase {
        const char* XdgConfigHome; // nullptr: unset
        const char* Home;
        std::string Want;
    };
    // An empty or relative XDG_CONFIG_HOME counts as unset, and .config under HOME is used
    // instead. If HOME is missing or relative too, the result is an empty path and not one
    // relative to the current folder.
    const TCase cases[] = {
        {"/cfg", "/home/u", "/cfg/Zembrava/VORTELLO.reg"},
        {nullptr, "/home/u", "/home/u/.config/Zembrava/VORTELLO.reg"},
        {"", "/home/u", "/home/u/.config/Zembrava/VORTELLO.reg"},
        {"relative", "/home/u", "/home/u/.config/Zembrava/VORTELLO.reg"},
        {nullptr, nullptr, ""},
        {nullptr, "relative", ""},
    };
    for (const TCase& c : cases) {
        // The last argument of 1 makes setenv replace a value that is already there, such as the
        // one from the case before.
        c.XdgConfigHome ? ::setenv("XDG_CONFIG_HOME", c.XdgConfigHome, 1)
                        : ::unsetenv("XDG_CONFIG_HOME");
        c.Home ? ::setenv("HOME", c.Home, 1) : ::unsetenv("HOME");
        EXPECT_EQ(UserStorePath(), c.Want) << (c.XdgConfigHome ? c.XdgConfigHome : "<unset>");
    }
}

TEST(StorePathsTest, SystemStoresFollowXdgConfigDirs) {
    TSandbox sandbox;
    struct TCase {
        const char* XdgConfigDirs;
        std::vector<std::string> Want;
    };
    // An unset or empty list gives the default /etc/xdg. Otherwise the order is kept and entries
    // that are not absolute are dropped: "/a::rel:/b:" splits into /a, an empty entry, rel, /b and
    // another empty entry, which leaves two paths.
    const TCase cases[] = {
        {nullptr, {"/etc/xdg/Zembrava/VORTELLO.reg"}},
        {"", {"/etc/xdg/Zembrava/VORTELLO.reg"}},
        {"/a:/b", {"/a/Zembrava/VORTELLO.reg", "/b/Zembrava/VORTELLO.reg"}},
        {"/a::rel:/b:", {"/a/Zembrava/VORTELLO.reg", "/b/Zembrava/VORTELLO.reg"}},
    };
    for (const TCase& c : cases) {
        c.XdgConfigDirs ? ::setenv("XDG_CONFIG_DIRS", c.XdgConfigDirs, 1)
                        : ::unsetenv("XDG_CONFIG_DIRS");
        EXPECT_EQ(SystemStorePaths(), c.Want) << (c.XdgConfigDirs ? c.XdgConfigDirs : "<unset>");
    }
}

TEST(StorePathsTest, GetInstallDirPrefersTheUserThenTheFirstSystemStoreWithAValue) {
    struct TCase {
        const char* Name;
        // nullopt leaves the store's file out altogether, which differs from a store that exists
        // without an InstallDir line.
        std::optional<std::string> User, System1, System2; // value lines of each store
        std::string Want;                                  // "<own>": the program's own folder
    };
    // The last text gives a store that can be opened and has a value, but not the one asked for.
    const std::string a = "\"InstallDir\"=\"/a\"\n", b = "\"InstallDir\"=\"/b\"\n",
                      c = "\"InstallDir\"=\"/c\"\n", none = "\"DefaultLangID\"=dword:1\n";
    // The first store that holds the value decides, even if the value is empty;
    // "EmptyUserValueWins" therefore gives an empty text and not /b. A store without the value
    // passes the search on to the next.
    const TCase cases[] = {
        {"NoStores", {}, {}, {}, "<own>"},
        {"UserWins", a, b, c, "/a"},
        {"EmptyUserValueWins", std::string("\"InstallDir\"=\"\"\n"), b, c, ""},
        {"UserWithoutValue", none, b, c, "/b"},
        {"FirstSystemWithoutValue", none, none, c, "/c"},
        {"OnlySecondSystem", {}, {}, c, "/c"},
        {"NoValueAnywhere", none, none, none, "<own>"},
        {"EmptySystemValueWins", none, std::string("\"InstallDir\"=\"\"\n"), c, ""},
    };
    for (const TCase& tc : cases) {
        SCOPED_TRACE(tc.Name);
        TSandbox sandbox;
        if (tc.User) {
            WriteFileBytes(sandbox.UserStore(), TSandbox::Store(*tc.User));
        }
        if (tc.System1) {
            WriteFileBytes(sandbox.SystemStore(1), TSandbox::Store(*tc.System1));
        }
        if (tc.System2) {
            WriteFileBytes(sandbox.SystemStore(2), TSandbox::Store(*tc.System2));
        }
        EXPECT_EQ(GetInstallDir(), tc.Want == "<own>" ? ProgramFolder() : tc.Want);
        // Looking up the folder must leave the disk alone: the user store exists afterwards only
        // if the case wrote it.
        EXPECT_EQ(fs::exists(sandbox.UserStore()), tc.User.has_value()) << "GetInstallDir wrote";
    }
}

TEST(StorePathsTest, ProgramFolderIsTheFolderOfTheRunningFile) {
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    // Without a trailing separator, callers can append one themselves.
    EXPECT_NE(folder.back(), '/');
    // Compares the folders as file system objects and not as text, so two spellings of one folder
    // are accepted. On Linux /proc/self/exe is a link to the running program's file.
    EXPECT_TRUE(fs::equivalent(fs::path(folder), fs::read_symlink("/proc/self/exe").parent_path()));
}

} // namespace
