#pragma once
// Counts how often the test program looks at files below one folder: every
// stat and access call that names such a path, whoever makes it (Qt's
// QFileInfo included). The calls themselves go on to the C library as usual.

#include <string>

// Starts counting looks below folder (a path ending without a slash), from 0.
void WatchPathLooks(const std::string& folder);
// The looks below the watched folder since WatchPathLooks.
int PathLooks();
