#pragma once
// The word lists the system has installed, each named by its language, as
// Debian's dictionaries-common describes them: one file per word-list
// package in WordListInfoFolder, with stanzas of "Language: <name>
// (<description>)" and "Hash-Name: <file>", the list itself being that file
// in WordListFolder.

#include <QByteArray>
#include <QString>

#include <vector>

struct TWordList {
    QString Name; // the language as the package describes it
    QString Path;
};

// The folders read; tests point them at folders of their own.
extern QString WordListFolder;
extern QString WordListInfoFolder;

// Every described list whose file exists, each path once, by name.
std::vector<TWordList> InstalledWordLists();

// One description file's lists (whether or not their files exist).
std::vector<TWordList> ReadWordListInfo(const QByteArray& text, const QString& folder);
