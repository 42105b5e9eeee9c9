#include "UnitMain/ListWriter.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace {

// Bytes handed to the file in one write call: big enough that a list of a
// million words takes few system calls, small enough to stay cheap in memory.
constexpr qsizetype ChunkSize = 64 * 1024;

std::string FullPathBytes(const QString& fileName) {
    return QFile::encodeName(QFileInfo(fileName).absoluteFilePath()).toStdString();
}

[[noreturn]] void RaiseCreateError(const QString& fileName, const QString& reason) {
    throw EFCreateError("Cannot create file \"" + FullPathBytes(fileName) + "\". " +
                        reason.toLocal8Bit().toStdString());
}

[[noreturn]] void RaiseWriteError(const QString& fileName, const std::string& reason) {
    throw EWriteError("Cannot write file \"" + FullPathBytes(fileName) + "\". " + reason);
}

[[noreturn]] void RaiseWriteError(const QString& fileName, const QFileDevice& file) {
    RaiseWriteError(fileName, file.errorString().toLocal8Bit().toStdString());
}

// A device or FIFO, opened without waiting: a FIFO nobody reads would
// otherwise hold the window until a reader comes, and then it is refused
// with the system's reason instead. Once open, writes wait for the reader
// as they would for a disk.
std::unique_ptr<QFile> OpenInPlace(const QString& fileName) {
    const int fd = ::open(QFile::encodeName(fileName).constData(),
                          O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        RaiseCreateError(fileName, QString::fromStdString(std::generic_category().message(errno)));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        const int error = errno;
        ::close(fd);
        RaiseCreateError(fileName, QString::fromStdString(std::generic_category().message(error)));
    }
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                    QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        RaiseCreateError(fileName, file->errorString());
    }
    return file;
}

// Straight to the file's descriptor (the device is unbuffered), so that a
// short write keeps the system's reason, which Qt reports as "Unknown error".
void WriteAll(const QString& fileName, QFileDevice& file, const QByteArray& bytes) {
    const int fd = file.handle();
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            RaiseWriteError(fileName, std::generic_category().message(errno));
        }
        if (n == 0) { // a file that takes no more bytes is full
            RaiseWriteError(fileName, std::generic_category().message(ENOSPC));
        }
        done += n;
    }
}

} // namespace

void SaveListToFile(const QString& fileName, const std::vector<std::string>& entries) {
    // A device or pipe cannot be swapped for a new file: renaming a temporary
    // file over /dev/something would replace the device itself. Those are
    // written in place; everything else goes through a temporary file.
    const QFileInfo target(fileName);
    const bool inPlace = target.exists() && !target.isDir() && !target.isFile();

    std::unique_ptr<QFileDevice> file;
    if (inPlace) {
        file = OpenInPlace(fileName);
    } else {
        auto saveFile = std::make_unique<QSaveFile>(fileName);
        saveFile->setDirectWriteFallback(false);
        // Unbuffered: the chunks are already large, and every short write
        // then shows in write()'s result instead of vanishing in a buffer
        // that QSaveFile::commit() flushes without looking at the outcome.
        if (!saveFile->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            RaiseCreateError(fileName, saveFile->errorString());
        }
        file = std::move(saveFile);
    }

    QByteArray chunk;
    chunk.reserve(ChunkSize + 256);
    for (const std::string& entry : entries) {
        chunk.append(entry.data(), static_cast<qsizetype>(entry.size()));
        chunk.append("\r\n", 2);
        if (chunk.size() >= ChunkSize) {
            // On an error the QSaveFile's destructor throws the temporary file away.
            WriteAll(fileName, *file, chunk);
            chunk.resize(0); // keeps the reserved room, unlike clear()
        }
    }
    if (!chunk.isEmpty()) {
        WriteAll(fileName, *file, chunk);
    }

    if (!file->flush()) {
        RaiseWriteError(fileName, *file);
    }
    if (inPlace) {
        file->close();
        return;
    }
    auto& saveFile = static_cast<QSaveFile&>(*file);
    if (!saveFile.commit()) {
        // A failed rename means the new file could not take the old one's
        // place; anything else went wrong while the bytes were reaching the disk.
        if (saveFile.error() == QFileDevice::RenameError) {
            RaiseCreateError(fileName, saveFile.errorString());
        }
        RaiseWriteError(fileName, saveFile);
    }
}
