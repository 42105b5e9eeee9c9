/*
 * Checks whether a candidate can be spelled from the bytes of a source word, with no byte used
 * more often than the source holds it. The code under test works on the globals SourceWord and
 * LetterCounts, so each test sets the word, clears the counters and counts the source, in that
 * order, before it tries a candidate. A table covers the yes or no answers; the tests after it
 * read the counters themselves, to see what counting adds and what a try takes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/LetterPool.h"
#include "support/NamedCase.h"

namespace {

void PreparePool(const std::string& source) {
    // CountSourceLetters adds to what the counters hold, so the clear has to come first, or
    // letters left from an earlier case would make words fit.
    SourceWord = source;
    ClearLetterCounts();
    CountSourceLetters();
}

struct TPoolCase : TNamedCase {
    std::string Source;
    std::string Candidate;
    bool Expected;
};

class CanBuildWordTest : public testing::TestWithParam<TPoolCase> {};

TEST_P(CanBuildWordTest, DecidesByExactByteCounts) {
    const TPoolCase& c = GetParam();
    PreparePool(c.Source);
    EXPECT_EQ(CanBuildWord(c.Candidate), c.Expected);
}

// 70000 is more than 16 bits can hold: a count of that width would wrap to 70000 - 65536 = 4464.
const std::string LongRun(70000, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, CanBuildWordTest,
    testing::Values(
        TPoolCase{"Anagram", "listen", "silent", true},
        TPoolCase{"PartOfTheLetters", "listen", "lens", true},
        TPoolCase{"NeedsALetterTwice", "listen", "tennis", false},
        TPoolCase{"RepeatedLetterAvailable", "aab", "aba", true},
        TPoolCase{"RepeatedLetterTooOften", "aab", "abb", false},
        TPoolCase{"LongerThanTheSource", "aab", "aaab", false},
        TPoolCase{"CaseMatters", "Tea", "eat", false}, TPoolCase{"SameCase", "Tea", "aeT", true},
        TPoolCase{"SpaceIsALetter", "a b", " ab", true},
        TPoolCase{"SpaceNotNeeded", "a b", "ab", true},
        TPoolCase{"SpaceNotInSource", "ab", "a b", false},
        TPoolCase{"HighBytesInSource", "\xc3\xa9t", "t\xc3\xa9", true},
        TPoolCase{"HighByteMissing", "\xc3\xa9t", "t\xc3\xa8", false},
        TPoolCase{"MultiByteCharacterCountsItsBytes", "\xc3\xa9", "\xc3\xa9\xc3\xa9", false},
        TPoolCase{"ZeroByteIsALetter", std::string("a\0b", 3), std::string("b\0a", 3), true},
        TPoolCase{"ZeroByteMissing", "ab", std::string("a\0", 2), false},
        TPoolCase{"EmptyCandidate", "abc", "", true}, TPoolCase{"EmptySource", "", "a", false},
        TPoolCase{"VeryLongCandidateFits", LongRun + "y", LongRun, true},
        TPoolCase{"VeryLongCandidateFailsAtItsLastByte", LongRun, LongRun + "x", false}),
    TCaseNames());

TEST(LetterPoolTest, CountSourceLettersAddsToTheCounters) {
    // Split in two because a hex escape takes in every hex digit after it: in one piece, \xffab
    // would be a single escape.
    SourceWord = "b\xff"
                 "ab";
    ClearLetterCounts();
    LetterCounts[static_cast<unsigned char>('z')] = 5;
    CountSourceLetters();
    EXPECT_EQ(LetterCounts[static_cast<unsigned char>('a')], 1);
    EXPECT_EQ(LetterCounts[static_cast<unsigned char>('b')], 2);
    EXPECT_EQ(LetterCounts[0xff], 1);
    EXPECT_EQ(LetterCounts[static_cast<unsigned char>('z')], 5); // not cleared by it
    ClearLetterCounts();
    EXPECT_TRUE(std::all_of(std::begin(LetterCounts), std::end(LetterCounts),
                            [](std::int32_t n) { return n == 0; }));
}

// A successful try puts nothing back. From a 2, b 1, c 1, the word ab leaves a 1, b 0, c 1, so the
// second ab fails at b. The pool must be refilled for each candidate.
TEST(LetterPoolTest, TestLeavesThePoolDecrementedByWhatItTook) {
    PreparePool("aabc");
    EXPECT_TRUE(CanBuildWord("ab"));
    EXPECT_EQ(LetterCounts[static_cast<unsigned char>('a')], 1);
    EXPECT_EQ(LetterCounts[static_cast<unsigned char>('b')], 0);
    EXPECT_EQ(LetterCounts[static_cast<unsigned char>('c')], 1);
    // The pool is consumed: the same word again no longer fits.
    EXPECT_FALSE(CanBuildWord("ab"));
}

// A byte is subtracted before its counter is checked, so z goes from 0 to -1 and stays there after
// the failure.
TEST(LetterPoolTest, StopsAtTheFirstByteThePoolCannotSupply) {
    PreparePool("ab");
    EXPECT_FALSE(CanBuildWord("zab"));
    EXPECT_EQ(LetterCounts[static_cast<unsigned char>('z')], -1);
    // The bytes after the failing one were not taken.
    EXPECT_EQ(LetterCounts[static_cast<unsigned char>('a')], 1);
    EXPECT_EQ(LetterCounts[static_cast<unsigned char>('b')], 1);
    for (int c = 0; c < 256; ++c) {
        if (c != 'a' && c != 'b' && c != 'z') {
            EXPECT_EQ(LetterCounts[c], 0) << c;
        }
    }
    // A freshly prepared pool serves the next candidate as if nothing happened.
    PreparePool("ab");
    EXPECT_TRUE(CanBuildWord("ba"));
}

} // namespace
