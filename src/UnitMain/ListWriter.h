#pragma once
// Saving the result list: every entry's bytes followed by CR LF, nothing else.

#include <QString>

#include <stdexcept>
#include <string>
#include <vector>

class EStreamError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// "Cannot create file "<full path>". <reason>"
class EFCreateError : public EStreamError {
  public:
    using EStreamError::EStreamError;
};

// "Cannot write file "<full path>". <reason>": fewer bytes reached the file
// than were written, with the system's reason ("No space left on device").
class EWriteError : public EStreamError {
  public:
    using EStreamError::EStreamError;
};

// Writes entries to fileName, replacing what the file held. A regular file is
// only replaced once every byte has been written, so a failed save leaves the
// previous file exactly as it was. Raises EFCreateError or EWriteError.
void SaveListToFile(const QString& fileName, const std::vector<std::string>& entries);
