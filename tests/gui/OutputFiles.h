#pragma once
// Files a saved or printed list ends up in, for the tests of Save list and
// Print list below and through the window: reading them back, counting the
// pages of a PDF, and targets that fail the way a full disk does.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return "<unreadable>";
    }
    return f.readAll();
}

inline int PdfPages(const QString& path) {
    static const QRegularExpression Page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return static_cast<int>(QString::fromLatin1(ReadAll(path)).count(Page));
}

// A full device to save to. Root makes its own copy in dir, which keeps the
// system's one safe should a save ever try to replace the device; where that
// copy cannot be made or opened (no right to, or a folder mounted nodev), the
// system's own, which others cannot replace anyway. Empty when there is none.
inline QString FullDevice(const QTemporaryDir& dir) {
    const QString clone = dir.filePath(QStringLiteral("full"));
    const QByteArray name = QFile::encodeName(clone);
    if (mknod(name.constData(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
        const int fd = open(name.constData(), O_WRONLY);
        if (fd >= 0) {
            close(fd);
            return clone;
        }
    }
    return QFileInfo::exists(QStringLiteral("/dev/full")) ? QStringLiteral("/dev/full") : QString();
}

// Makes the file system refuse bytes past limit for this process, the way a
// full disk does, even for root.
class TFileSizeLimit {
  public:
    explicit TFileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &Old);
        OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = Old;
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~TFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &Old);
        std::signal(SIGXFSZ, OldHandler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

  private:
    rlimit Old{};
    void (*OldHandler)(int) = nullptr;
};
