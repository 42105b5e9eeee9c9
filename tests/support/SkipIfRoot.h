#pragma once
// Permission tests mean nothing to root, who reads and writes anyway.

#include <unistd.h>

#include <gtest/gtest.h>

#define SKIP_IF_ROOT()                                                                             \
    if (::geteuid() == 0)                                                                          \
    GTEST_SKIP() << "permissions do not restrict root"
