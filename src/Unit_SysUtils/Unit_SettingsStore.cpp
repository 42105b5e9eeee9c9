#include "Unit_SysUtils/Unit_SettingsStore.h"

#include "Unit_SysUtils/Unit_FileText.h"
#include "Unit_SysUtils/Unit_HexText.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::string_view KeyName = "HKEY_CURRENT_USER\\Software\\Zembrava\\VORTELLO";
constexpr std::string_view FileHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view StoreFolder = "/Zembrava";
constexpr std::string_view StoreFile = "/VORTELLO.reg";

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Registry names ignore case; only ASCII letters fold, so a UTF-8 name is
// never split or mangled.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && SameName(s.substr(0, prefix.size()), prefix);
}

// A quoted text starting at s[0] == '"', with \\ and \" as its only escapes.
// On success, s is left after the closing quote.
std::optional<std::string> ParseQuoted(std::string_view& s) {
    std::string out;
    std::size_t i = 1;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            break;
        }
        if (c == '\\') {
            if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) {
                return std::nullopt;
            }
            c = s[++i];
        }
        out += c;
    }
    if (i >= s.size()) {
        return std::nullopt;
    }
    s.remove_prefix(i + 1);
    return out;
}

std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += c;
    }
    out += '"';
    return out;
}

std::optional<std::string> ParseHexBytes(std::string_view s) {
    std::string out;
    s = TrimBlanks(s);
    if (s.empty()) {
        return out;
    }
    std::size_t pos = 0;
    while (true) {
        std::size_t comma = s.find(',', pos);
        std::string_view item =
            TrimBlanks(s.substr(pos, comma == std::string_view::npos ? s.npos : comma - pos));
        bool last = comma == std::string_view::npos;
        // "01,02," is accepted: a trailing comma is what a wrapped line leaves.
        if (item.empty() && last && !out.empty()) {
            break;
        }
        if (item.empty() || item.size() > 2) {
            return std::nullopt;
        }
        auto v = ParseHex32(item);
        if (!v) {
            return std::nullopt;
        }
        out += static_cast<char>(*v);
        if (last) {
            break;
        }
        pos = comma + 1;
    }
    return out;
}

std::string DWordBytes(std::uint32_t v) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    return out;
}

// ---- UTF-16 files ----
// A store saved as UTF-16LE with a byte order mark, as registry exports are,
// is read as UTF-8 and written back as UTF-16LE. The UTF-8 keeps every
// 16-bit unit: a surrogate without its partner becomes a 3-byte sequence of
// its own (as a character would), so converting back gives the same bytes.

constexpr std::string_view Utf16Bom = "\xFF\xFE";

void AppendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16LE bytes as UTF-8; an odd last byte is passed through as it is.
std::string Utf16ToUtf8(std::string_view bytes) {
    auto unit = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]) |
                                          static_cast<unsigned char>(bytes[i + 1]) << 8);
    };
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        std::uint32_t c = unit(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
            const std::uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        AppendUtf8(out, c);
    }
    if (i < bytes.size()) {
        out += bytes[i];
    }
    return out;
}

// UTF-8 (with the lone surrogates Utf16ToUtf8 makes) as UTF-16LE; nullopt
// when the bytes are not UTF-8.
std::optional<std::string> Utf8ToUtf16(std::string_view s) {
    std::string out;
    out.reserve(2 * s.size());
    auto put = [&](std::uint32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    };
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    auto continues = [&](std::size_t i) { return i < s.size() && (byte(i) & 0xC0) == 0x80; };
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char b = byte(i);
        std::uint32_t c;
        std::size_t n;
        if (b < 0x80) {
            c = b, n = 1;
        } else if (b >= 0xC2 && b < 0xE0) {
            c = b & 0x1F, n = 2;
        } else if (b >= 0xE0 && b < 0xF0) {
            c = b & 0x0F, n = 3;
        } else if (b >= 0xF0 && b < 0xF5) {
            c = b & 0x07, n = 4;
        } else {
            return std::nullopt;
        }
        for (std::size_t k = 1; k < n; ++k) {
            if (!continues(i + k)) {
                return std::nullopt;
            }
            c = (c << 6) | (byte(i + k) & 0x3F);
        }
        if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF))) {
            return std::nullopt; // overlong or beyond Unicode
        }
        if (c < 0x10000) {
            put(c);
        } else {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        i += n;
    }
    return out;
}

// In a UTF-16 file, the bytes of a string written as hex (hex(1), hex(2),
// hex(7)) are UTF-16LE; they are handed out as UTF-8, as the program's other
// strings are.
bool IsStringType(std::uint32_t type) {
    return type == rtString || type == rtExpandString || type == 7;
}

std::optional<TRegValue> ParseData(std::string_view data, bool utf16) {
    TRegValue value;
    if (!data.empty() && data[0] == '"') {
        auto text = ParseQuoted(data);
        if (!text || !TrimBlanks(data).empty()) {
            return std::nullopt;
        }
        value.Type = rtString;
        value.Data = *text + '\0';
        return value;
    }
    if (StartsWithNoCase(data, "dword:")) {
        auto v = ParseHex32(TrimBlanks(data.substr(6)));
        if (!v) {
            return std::nullopt;
        }
        value.Type = rtDWord;
        value.Data = DWordBytes(*v);
        return value;
    }
    if (StartsWithNoCase(data, "hex:")) {
        value.Type = rtBinary;
        data.remove_prefix(4);
    } else if (StartsWithNoCase(data, "hex(")) {
        std::size_t close = data.find("):");
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        auto type = ParseHex32(data.substr(4, close - 4));
        if (!type) {
            return std::nullopt;
        }
        value.Type = *type;
        data.remove_prefix(close + 2);
    } else {
        return std::nullopt;
    }
    auto bytes = ParseHexBytes(data);
    if (!bytes) {
        return std::nullopt;
    }
    value.Data = utf16 && IsStringType(value.Type) ? Utf16ToUtf8(*bytes) : std::move(*bytes);
    return value;
}

std::string FormatHex8(std::uint32_t v) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", v);
    return buf;
}

std::string DirName(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

enum class TReadResult { Ok, Missing, Failed };

// error, when given, gets the reason of a failed read: an errno value, or
// NotRegularFile for something that is neither a file nor a folder.
TReadResult ReadWholeFile(const std::string& path, std::string& out, int* error = nullptr) {
    int result = ReadSmallFile(path, MaxStoreFileSize, out);
    struct stat st;
    if (result == NotRegularFile && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        result = EISDIR;
    }
    if (error) {
        *error = result;
    }
    if (result == ENOENT || result == ENOTDIR) {
        return TReadResult::Missing;
    }
    return result == 0 ? TReadResult::Ok : TReadResult::Failed;
}

// The last parse of each store file, with the text it was made from. Every
// read goes back to the file, so that a value another process wrote since is
// seen; but a store near MaxStoreFileSize takes a good part of a second to
// parse and only a millisecond to read and compare, and start-up reads a few
// dozen values. A text equal to the last one reuses its parse: a store is
// parsed once per start and once per change.
class TParseCache {
  public:
    std::shared_ptr<const TRegFile> Parse(const std::string& path, std::string text) {
        std::lock_guard<std::mutex> hold(Lock);
        TEntry& entry = Entries[path];
        if (!entry.File || entry.Text != text) {
            entry.File = std::make_shared<const TRegFile>(text);
            entry.Text = std::move(text);
        }
        return entry.File;
    }
    // What a write has just put in the file, parsed already.
    void Keep(const std::string& path, std::string text, TRegFile file) {
        std::lock_guard<std::mutex> hold(Lock);
        Entries[path] = {std::move(text), std::make_shared<const TRegFile>(std::move(file))};
    }

  private:
    struct TEntry {
        std::string Text;
        std::shared_ptr<const TRegFile> File;
    };
    std::mutex Lock;
    std::map<std::string, TEntry> Entries;
};

TParseCache& ParseCache() {
    static TParseCache cache;
    return cache;
}

// The store at path as it is now, parsed; nullptr when it cannot be read
// (error, when given, says why, as for ReadWholeFile).
std::shared_ptr<const TRegFile> ReadStore(const std::string& path, int* error = nullptr) {
    std::string text;
    if (ReadWholeFile(path, text, error) != TReadResult::Ok) {
        return nullptr;
    }
    return ParseCache().Parse(path, std::move(text));
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n == 0) {
            errno = ENOSPC; // a file that takes no more bytes is full
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A store reached through a symbolic link is rewritten where the link
// points, so the link survives; a link whose file does not exist yet is
// followed too, and the file is made where it points. The folder is spelled
// canonically, so every way of reaching one store shares its lock.
std::string WriteTarget(const std::string& path) {
    std::string target = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            break;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n <= 0 || n >= static_cast<ssize_t>(link.size())) {
            break;
        }
        link.resize(static_cast<std::size_t>(n));
        target = link[0] == '/' ? link : DirName(target) + "/" + link;
    }
    if (target == path) {
        return path;
    }
    char folder[PATH_MAX];
    const std::size_t slash = target.rfind('/');
    if (slash != std::string::npos && ::realpath(DirName(target).c_str(), folder)) {
        return std::string(folder) + (folder[1] ? "/" : "") + target.substr(slash + 1);
    }
    return target;
}

// Creates the missing folders of dir with the given mode (whatever the umask).
// On failure errno tells why.
bool MakeFolders(const std::string& dir, mode_t mode) {
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            return true;
        }
        errno = ENOTDIR;
        return false;
    }
    std::string parent = DirName(dir);
    if (parent != dir && !MakeFolders(parent, mode)) {
        return false;
    }
    if (::mkdir(dir.c_str(), mode) == 0) {
        return ::chmod(dir.c_str(), mode) == 0;
    }
    return errno == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The store's lock, waited for at most StoreLockWait: a copy that hangs while
// holding it must not freeze the others, whose write then fails instead.
class TLockFile {
  public:
    explicit TLockFile(const std::string& path) {
        Fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
        if (Fd < 0) {
            Error = errno;
            return;
        }
        using Clock = std::chrono::steady_clock;
        const Clock::time_point giveUp = Clock::now() + StoreLockWait;
        while (true) {
            if (::flock(Fd, LOCK_EX | LOCK_NB) == 0) {
                Held = true;
                return;
            }
            Error = errno;
            if (errno != EWOULDBLOCK && errno != EINTR) {
                return;
            }
            const Clock::time_point now = Clock::now();
            if (now >= giveUp) {
                return;
            }
            std::this_thread::sleep_for(
                std::min<Clock::duration>(giveUp - now, std::chrono::milliseconds(20)));
        }
    }
    ~TLockFile() {
        if (Fd >= 0) {
            ::close(Fd); // also releases the lock
        }
    }
    TLockFile(const TLockFile&) = delete;
    TLockFile& operator=(const TLockFile&) = delete;
    bool Locked() const { return Held; }
    // Why it is not held: the open's errno, or EWOULDBLOCK after the wait.
    int Failure() const { return Error; }

  private:
    int Fd = -1;
    bool Held = false;
    int Error = 0;
};

constexpr std::string_view TemporaryPrefix = ".VORTELLO.reg.";
constexpr std::size_t TemporaryNameSize = TemporaryPrefix.size() + 6; // mkostemp's XXXXXX

// A write killed between making its temporary file and renaming it leaves
// that file behind. Only a writer that holds the lock makes one, so whoever
// holds it next finds only such leftovers and removes them.
void RemoveLeftTemporaries(const std::string& dir) {
    DIR* folder = ::opendir(dir.c_str());
    if (!folder) {
        return;
    }
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        struct stat st;
        if (name.size() == TemporaryNameSize &&
            name.substr(0, TemporaryPrefix.size()) == TemporaryPrefix &&
            ::fstatat(::dirfd(folder), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode)) {
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
        }
    }
    ::closedir(folder);
}

// How a write treats the file and its lock.
struct TWriteRules {
    // The mode of the new file; unset keeps the old file's (a new one is
    // private), and an unchanged text then leaves the file alone.
    std::optional<mode_t> FileMode;
    bool Lock = true;
};

// Reads, changes and replaces the store inside the lock, so two running
// copies cannot lose each other's writes; the new text goes to a temporary
// file that is synced before it takes the old one's place, so a crash or a
// full disk leaves either the old file or the new one, never half of one.
// Returns 0, or why it failed (an errno value, or NotRegularFile).
template <class F>
int UpdateStore(const std::string& path, F change, const TWriteRules& rules = {}) {
    const std::string target = WriteTarget(path);
    const std::string dir = DirName(target);
    std::optional<TLockFile> lock;
    if (rules.Lock) {
        if (!lock.emplace(target + ".lock").Locked()) {
            return lock->Failure();
        }
        RemoveLeftTemporaries(dir);
    }
    std::string before;
    int error = 0;
    TReadResult read = ReadWholeFile(target, before, &error);
    if (read == TReadResult::Failed) {
        return error;
    }
    TRegFile file(before);
    if (!change(file)) {
        return EINVAL;
    }
    std::string after = file.Text();
    if (read == TReadResult::Ok && after == before && !rules.FileMode) {
        return 0;
    }

    std::string tmp = dir + "/" + std::string(TemporaryPrefix) + "XXXXXX";
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    struct stat st;
    mode_t mode = rules.FileMode ? *rules.FileMode
                  : (read == TReadResult::Ok && ::stat(target.c_str(), &st) == 0)
                      ? (st.st_mode & 07777)
                      : 0600;
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, after) && ::fsync(fd) == 0;
    if (!ok) {
        error = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return error;
    }
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    ParseCache().Keep(path, std::move(after), std::move(file));
    return 0;
}

// 0 when the store can be read and replaced, else why not.
int AccessError(const std::string& path) {
    const std::string target = WriteTarget(path);
    if (::access(target.c_str(), R_OK | W_OK) != 0 ||
        ::access(DirName(target).c_str(), W_OK | X_OK) != 0) {
        return errno;
    }
    return 0;
}

std::string ConfigBase(const char* xdgVar, const char* fallbackVar, const char* fallbackSuffix) {
    const char* xdg = std::getenv(xdgVar);
    if (xdg && xdg[0] == '/') {
        return xdg;
    }
    const char* home = fallbackVar ? std::getenv(fallbackVar) : nullptr;
    if (home && home[0] == '/') {
        return std::string(home) + fallbackSuffix;
    }
    return {};
}

std::string StorePathUnder(const std::string& base) {
    return base + std::string(StoreFolder) + std::string(StoreFile);
}

} // namespace

// ---- TRegFile -------------------------------------------------------------

TRegFile::TRegFile(std::string text) {
    if (text.compare(0, Utf16Bom.size(), Utf16Bom) == 0) {
        Utf16 = true;
        if (text.size() % 2 != 0) {
            Trailer = text.back();
            text.pop_back();
        }
        text = Utf16ToUtf8(std::string_view(text).substr(Utf16Bom.size()));
    }
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        TLine line;
        if (nl == std::string::npos) {
            line.Bytes = text.substr(pos);
            pos = text.size();
        } else {
            std::size_t end = nl;
            if (end > pos && text[end - 1] == '\r') {
                --end;
            }
            line.Bytes = text.substr(pos, end - pos);
            line.End = end < nl ? "\r\n" : "\n";
            pos = nl + 1;
        }
        Lines.push_back(std::move(line));
    }
    Scan();
}

void TRegFile::Scan() {
    Entries.clear();
    LastKeyLine.reset();
    bool inKey = false;
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        std::string_view t = TrimBlanks(Lines[i].Bytes);
        if (!t.empty() && t.front() == '[' && t.back() == ']') {
            inKey = SameName(t.substr(1, t.size() - 2), KeyName);
            if (inKey) {
                LastKeyLine = i;
            }
            continue;
        }
        if (!inKey || t.empty() || (t.front() != '"' && t.front() != '@')) {
            continue;
        }

        std::string name;
        std::string_view rest = t;
        if (rest.front() == '@') {
            rest.remove_prefix(1);
        } else {
            auto quoted = ParseQuoted(rest);
            if (!quoted) {
                continue;
            }
            name = std::move(*quoted);
        }
        rest = TrimBlanks(rest);
        if (rest.empty() || rest.front() != '=') {
            continue;
        }
        std::string data(TrimBlanks(rest.substr(1)));

        // hex data may go on over lines that end in a backslash.
        std::size_t last = i;
        if (StartsWithNoCase(data, "hex")) {
            while (!data.empty() && data.back() == '\\' && last + 1 < Lines.size()) {
                std::string_view next = TrimBlanks(Lines[last + 1].Bytes);
                if (!next.empty() && next.front() == '[') {
                    break;
                }
                data.pop_back();
                data += next;
                ++last;
            }
        }
        // The continued lines belong to this value even when it does not
        // parse; looking at each of them again could take quadratic time.
        auto value = ParseData(data, Utf16);
        std::size_t first = i;
        i = last;
        if (!value) {
            continue;
        }
        Entries.push_back({first, last, std::move(name), std::move(*value)});
        LastKeyLine = last;
    }
}

bool TRegFile::HasKey() const {
    return LastKeyLine.has_value();
}

std::optional<TRegValue> TRegFile::Find(std::string_view name) const {
    // As when the file is imported, a later line for the same name wins.
    for (auto it = Entries.rbegin(); it != Entries.rend(); ++it) {
        if (SameName(it->Name, name)) {
            return it->Value;
        }
    }
    return std::nullopt;
}

std::string_view TRegFile::LineEnd() const {
    for (const TLine& line : Lines) {
        if (!line.End.empty()) {
            return line.End;
        }
    }
    return Utf16 ? "\r\n" : "\n"; // a UTF-16 file comes from Windows
}

void TRegFile::AddKey() {
    if (HasKey()) {
        return;
    }
    const std::string_view end = LineEnd();
    bool empty = true;
    for (const TLine& line : Lines) {
        empty = empty && TrimBlanks(line.Bytes).empty();
    }
    if (empty) {
        Lines.insert(Lines.begin(), {std::string(FileHeader), end});
        Lines.insert(Lines.begin() + 1, {std::string(), end});
        Lines.insert(Lines.begin() + 2, {"[" + std::string(KeyName) + "]", end});
    } else {
        if (Lines.back().End.empty()) {
            Lines.back().End = end;
        }
        Lines.push_back({std::string(), end});
        Lines.push_back({"[" + std::string(KeyName) + "]", end});
    }
    Scan();
}

bool TRegFile::SetDWord(std::string_view name, std::uint32_t value) {
    return SetLine(name, Quote(name) + "=dword:" + FormatHex8(value));
}

bool TRegFile::SetString(std::string_view name, std::string_view value) {
    return SetLine(name, Quote(name) + "=" + Quote(value));
}

bool TRegFile::SetLine(std::string_view name, std::string text) {
    if (text.find('\n') != std::string::npos || (Utf16 && !Utf8ToUtf16(text))) {
        return false;
    }
    for (auto it = Entries.rbegin(); it != Entries.rend(); ++it) {
        if (SameName(it->Name, name)) {
            std::string_view end = Lines[it->Last].End;
            Lines.erase(Lines.begin() + static_cast<std::ptrdiff_t>(it->First) + 1,
                        Lines.begin() + static_cast<std::ptrdiff_t>(it->Last) + 1);
            Lines[it->First] = {std::move(text), end};
            Scan();
            return true;
        }
    }
    AddKey();
    // Right after a key line or a complete value: no line there ends in a
    // continuation backslash that could swallow the new one.
    std::size_t at = *LastKeyLine + 1;
    if (Lines[at - 1].End.empty()) {
        Lines[at - 1].End = LineEnd();
    }
    Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(at), {std::move(text), LineEnd()});
    Scan();
    return true;
}

std::string TRegFile::Text() const {
    std::string out;
    for (const TLine& line : Lines) {
        out += line.Bytes;
        out += line.End;
    }
    if (!Utf16) {
        return out;
    }
    // Every line came from UTF-16 or was checked by SetLine, so it converts.
    return std::string(Utf16Bom) + Utf8ToUtf16(out).value_or(std::string()) + Trailer;
}

// ---- paths ------------------------------------------------------------------

std::string UserStorePath() {
    std::string base = ConfigBase("XDG_CONFIG_HOME", "HOME", "/.config");
    return base.empty() ? base : StorePathUnder(base);
}

std::vector<std::string> SystemStorePaths() {
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    std::string list = (dirs && dirs[0]) ? dirs : "/etc/xdg";
    std::vector<std::string> paths;
    std::size_t pos = 0;
    while (pos <= list.size()) {
        std::size_t colon = list.find(':', pos);
        if (colon == std::string::npos) {
            colon = list.size();
        }
        std::string dir = list.substr(pos, colon - pos);
        if (!dir.empty() && dir[0] == '/') { // relative entries are not config folders
            paths.push_back(StorePathUnder(dir));
        }
        pos = colon + 1;
    }
    return paths;
}

// ---- TSettingsKey ---------------------------------------------------------

TSettingsKey::TSettingsKey(std::string path, TMode mode)
    : FilePath(std::move(path)), Writable(mode != TMode::ReadOnly) {
    Error = ENOENT;
    if (FilePath.empty()) {
        return;
    }
    std::shared_ptr<const TRegFile> file = ReadStore(FilePath, &Error);
    if (mode == TMode::OpenOrCreate &&
        ((!file && (Error == ENOENT || Error == ENOTDIR)) || (file && !file->HasKey()))) {
        if (!MakeFolders(DirName(WriteTarget(FilePath)), 0700)) {
            Error = errno;
            return;
        }
        Error = UpdateStore(FilePath, [](TRegFile& f) {
            f.AddKey();
            return true;
        });
        if (Error != 0) {
            return;
        }
        file = ReadStore(FilePath, &Error);
    }
    if (!file) {
        return;
    }
    if (!file->HasKey()) {
        Error = ENOENT;
        return;
    }
    Error = Writable ? AccessError(FilePath) : 0;
    Open = Error == 0;
}

std::optional<TRegValue> TSettingsKey::Find(std::string_view name) const {
    if (!Open) {
        return std::nullopt;
    }
    const std::shared_ptr<const TRegFile> file = ReadStore(FilePath);
    if (!file) {
        return std::nullopt;
    }
    return file->Find(name);
}

bool TSettingsKey::ValueExists(std::string_view name) const {
    return Find(name).has_value();
}

std::string TSettingsKey::ReadString(std::string_view name) const {
    auto value = Find(name);
    if (!value) {
        return {};
    }
    if (value->Type != rtString && value->Type != rtExpandString) {
        throw ERegistryException("Invalid data type for '" + std::string(name) + "'");
    }
    return value->Data.substr(0, value->Data.find('\0'));
}

std::int32_t TSettingsKey::ReadInteger(std::string_view name) const {
    auto value = Find(name);
    if (!value || value->Data.size() > 4) {
        throw ERegistryException("Failed to get data for '" + std::string(name) + "'");
    }
    if (value->Type != rtDWord || value->Data.size() != 4) {
        throw ERegistryException("Invalid data type for '" + std::string(name) + "'");
    }
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(value->Data[static_cast<std::size_t>(i)]);
    }
    return static_cast<std::int32_t>(v);
}

bool TSettingsKey::TryWriteInteger(std::string_view name, std::int32_t value) {
    if (!Open) {
        return false;
    }
    if (!Writable) {
        Error = EROFS;
        return false;
    }
    Error = UpdateStore(
        FilePath, [&](TRegFile& f) { return f.SetDWord(name, static_cast<std::uint32_t>(value)); });
    return Error == 0;
}

void TSettingsKey::WriteInteger(std::string_view name, std::int32_t value) {
    if (!TryWriteInteger(name, value)) {
        throw ERegistryException("Failed to set data for '" + std::string(name) + "'");
    }
}

std::string StoreErrorText(int error) {
    if (error == NotRegularFile) {
        return "Not a regular file";
    }
    return std::generic_category().message(error);
}

bool TSettingsKey::TryWriteString(std::string_view name, std::string_view value) {
    if (!Open) {
        return false;
    }
    if (!Writable) {
        Error = EROFS;
        return false;
    }
    Error = UpdateStore(FilePath, [&](TRegFile& f) { return f.SetString(name, value); });
    return Error == 0;
}

void TSettingsKey::WriteString(std::string_view name, std::string_view value) {
    if (!TryWriteString(name, value)) {
        throw ERegistryException("Failed to set data for '" + std::string(name) + "'");
    }
}

// ---- registering a value ----------------------------------------------------

void RegisterString(const std::string& path, std::string_view name, std::string_view value,
                    TStoreScope scope) {
    const bool user = scope == TStoreScope::User;
    TWriteRules rules;
    rules.FileMode = user ? 0600 : 0644;
    rules.Lock = user;
    const bool ok = !path.empty() && MakeFolders(DirName(WriteTarget(path)), user ? 0700 : 0755) &&
                    UpdateStore(
                        path, [&](TRegFile& f) { return f.SetString(name, value); }, rules) == 0;
    if (!ok) {
        throw ERegistryException("Failed to set data for '" + std::string(name) + "'");
    }
}
