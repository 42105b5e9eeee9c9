#pragma once
// Why the search options cannot run, as the window says it: in the
// interface language, options named by the captions of their controls.

#include <string>

#include "search/SearchOptions.h"

// The error's text from the message table (8-bit, as the table holds it);
// empty for no error.
std::string WindowOptionsErrorText(const TSearchOptionsError& error);
