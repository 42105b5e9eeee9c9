#pragma once
// A file name as the window shows it and as the system takes it: the bytes
// of the local 8-bit encoding, which any name on the disk round-trips.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>

inline QString PathText(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

inline std::string PathBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}
