#pragma once
// The cases of a parameterised test, named: a case type derives from
// TNamedCase and takes its name first, so that test listings and failure
// messages show the name instead of the case's bytes (GoogleTest prints a
// value that converts to a string view as that string), and TCaseNames()
// given to INSTANTIATE_TEST_SUITE_P names the tests after their cases.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

struct TNamedCase {
    // Implicit, so that a case's table starts with the bare name.
    TNamedCase(const char* name) : Name(name) {}
    operator std::string_view() const { return Name; }

    const char* Name;
};

struct TCaseNames {
    template <class TCase> std::string operator()(const testing::TestParamInfo<TCase>& info) const {
        return info.param.Name;
    }
};
