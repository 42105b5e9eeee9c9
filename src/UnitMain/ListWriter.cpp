#include "UnitMain/ListWriter.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>

namespace {

// Bytes handed to the file in one write call: big enough that a list of a
// million words takes few system calls, small enough to stay cheap in memory.
constexpr qsizetype ChunkSize = 64 * 1024;

[[noreturn]] void RaiseCreateError(const QString& fileName, const QString& reason) {
    const QByteArray path = QFile::encodeName(QFileInfo(fileName).absoluteFilePath());
    throw EFCreateError("Cannot create file \"" + path.toStdString() + "\". " +
                        reason.toLocal8Bit().toStdString());
}

[[noreturn]] void RaiseWriteError() {
    throw EWriteError("Stream write error");
}

bool WriteAll(QFileDevice& file, const QByteArray& bytes) {
    return file.write(bytes) == bytes.size();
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
        file = std::make_unique<QFile>(fileName);
    } else {
        auto saveFile = std::make_unique<QSaveFile>(fileName);
        saveFile->setDirectWriteFallback(false);
        file = std::move(saveFile);
    }
    // Unbuffered: the chunks are already large, and every short write then
    // shows in write()'s result instead of vanishing in a buffer that
    // QSaveFile::commit() flushes without looking at the outcome.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        RaiseCreateError(fileName, file->errorString());

    QByteArray chunk;
    chunk.reserve(ChunkSize + 256);
    for (const std::string& entry : entries) {
        chunk.append(entry.data(), static_cast<qsizetype>(entry.size()));
        chunk.append("\r\n", 2);
        if (chunk.size() >= ChunkSize) {
            if (!WriteAll(*file, chunk))
                RaiseWriteError(); // the QSaveFile's destructor throws the temporary file away
            chunk.resize(0);       // keeps the reserved room, unlike clear()
        }
    }
    if (!chunk.isEmpty() && !WriteAll(*file, chunk))
        RaiseWriteError();

    if (!file->flush())
        RaiseWriteError();
    if (inPlace) {
        file->close();
        return;
    }
    auto& saveFile = static_cast<QSaveFile&>(*file);
    if (!saveFile.commit()) {
        // A failed rename means the new file could not take the old one's
        // place; anything else went wrong while the bytes were reaching the disk.
        if (saveFile.error() == QFileDevice::RenameError)
            RaiseCreateError(fileName, saveFile.errorString());
        RaiseWriteError();
    }
}
