#pragma once
// The per-user settings: the key Software\Zembrava\VORTELLO of
// HKEY_CURRENT_USER, kept in a file in the registry's text export format:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Zembrava\VORTELLO]
//   "InstallDir"="/usr/lib/vortello"
//   "DefaultLangID"=dword:00000001
//
// Values may also be written as hex:  (binary), hex(2):  (expandable string)
// or hex(N):  (any other type), bytes as two hex digits separated by commas,
// a line ending in a backslash continuing on the next. The files the program
// makes are 8-bit: strings and hex(2) bytes are the program's own 8-bit
// (UTF-8) bytes, kept as they are. A file in UTF-16LE with a byte order mark,
// as exported on Windows, reads as its text in UTF-8 (the bytes of a hex(1),
// hex(2) or hex(7) string, UTF-16LE there, too) and stays UTF-16LE when
// written.
//
// The user's file is $XDG_CONFIG_HOME/Zembrava/VORTELLO.reg (else
// $HOME/.config/...). A system-wide file of the same form under each folder of
// $XDG_CONFIG_DIRS (else /etc/xdg) may hold a default InstallDir.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class ERegistryException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The registry's value type numbers, as hex(N) spells them.
enum TRegType : std::uint32_t {
    rtNone = 0,
    rtString = 1,
    rtExpandString = 2,
    rtBinary = 3,
    rtDWord = 4,
};

struct TRegValue {
    std::uint32_t Type = rtNone;
    // The value's bytes as the registry would hand them out: a string carries
    // its terminating zero byte, a dword its four bytes, lowest first.
    std::string Data;
};

// The text of a store file, split into lines that are kept byte for byte so
// that a rewrite changes only the value it sets.
class TRegFile {
  public:
    explicit TRegFile(std::string text = {});

    // Whether the file holds a section for the program's key.
    bool HasKey() const;
    // The value of that name (compared without regard to ASCII case) in the
    // program's key; a line that does not parse is not a value.
    std::optional<TRegValue> Find(std::string_view name) const;
    // Creates the key's section when missing.
    void AddKey();
    // Replaces the lines of the value that Find would return, or adds a line
    // after the key's last value (creating the key when missing). Lines that
    // do not parse are left where they are, and no other value changes.
    // Returns false, changing nothing, when the line cannot hold the name or
    // the value: a line break in them, or a UTF-16 file and bytes that are
    // not UTF-8.
    bool SetDWord(std::string_view name, std::uint32_t value);
    bool SetString(std::string_view name, std::string_view value);

    // The file's bytes, in its own encoding.
    std::string Text() const;

  private:
    struct TLine {
        std::string Bytes;    // without its end
        std::string_view End; // "\n", "\r\n" or "" at the end of the file
    };
    struct TEntry {
        std::size_t First, Last; // lines [First, Last]
        std::string Name;
        TRegValue Value;
    };
    void Scan();
    std::string_view LineEnd() const;
    bool SetLine(std::string_view name, std::string text);

    bool Utf16 = false;  // UTF-16LE with a byte order mark; Lines hold it as UTF-8
    std::string Trailer; // the odd last byte of a UTF-16 file
    std::vector<TLine> Lines;
    std::vector<TEntry> Entries; // parsed values of the key, in file order
    std::optional<std::size_t>
        LastKeyLine; // the last key line, or the end of the last value after it
};

// Where the user's store lives; empty when neither XDG_CONFIG_HOME nor HOME
// names an absolute folder.
std::string UserStorePath();
// The system-wide stores, in the order they are consulted.
std::vector<std::string> SystemStorePaths();

// The key, opened for one use: every read and write goes back to the file.
// Opening never raises; a key that cannot be opened reads as holding nothing
// and refuses writes.
class TSettingsKey {
  public:
    enum class TMode {
        OpenExisting, // the user's key, if it exists and the file is readable and writable
        OpenOrCreate, // the same, creating the folder, file and key when missing
        ReadOnly,     // only read, never written: whoever may read the file opens it
    };
    TSettingsKey(std::string path, TMode mode);

    bool IsOpen() const { return Open; }
    bool ValueExists(std::string_view name) const;
    // A string or expandable string, not expanded; the empty text when the
    // value is missing. Raises "Invalid data type for '%s'" for other types.
    std::string ReadString(std::string_view name) const;
    // Raises "Failed to get data for '%s'" when the value is missing or longer
    // than 4 bytes, "Invalid data type for '%s'" when it is not a dword.
    std::int32_t ReadInteger(std::string_view name) const;
    // Replaces the file atomically under a lock. Raises "Failed to set data
    // for '%s'" when the key is not open, the file cannot be written, or the
    // lock stays taken by another process for StoreLockWait.
    void WriteInteger(std::string_view name, std::int32_t value);
    // The same without raising: false when the value could not be written.
    bool TryWriteInteger(std::string_view name, std::int32_t value);
    // The same for a string value (8-bit, without a line break).
    void WriteString(std::string_view name, std::string_view value);
    bool TryWriteString(std::string_view name, std::string_view value);

    const std::string& Path() const { return FilePath; }
    // Why the key is not open or the last write failed (see StoreErrorText):
    // an errno value, or NotRegularFile; ENOENT when the file or key is
    // missing or there is no path at all.
    int Failure() const { return Error; }

  private:
    std::optional<TRegValue> Find(std::string_view name) const;

    std::string FilePath;
    int Error = 0;
    bool Writable = false;
    bool Open = false;
};

// The system's description of a TSettingsKey::Error.
std::string StoreErrorText(int error);

// How long a write waits for another process to release the store's lock
// before it fails.
constexpr std::chrono::milliseconds StoreLockWait{3000};

// Files bigger than this are not store files; they read as unopenable.
constexpr std::size_t MaxStoreFileSize = std::size_t{2} << 20;

// Whose store an installation registers its folder in.
enum class TStoreScope {
    // The user's own: missing folders are made 0700 and the file 0600, and
    // the file is changed under its lock, as the program changes it.
    User,
    // A system-wide one, which every user reads: folders 0755, the file 0644.
    // The program never writes these, so no lock file is left beside them
    // (nor in a package made from a staged install).
    System,
};

// What an installation does: sets the string value name of the program's key
// in the store file at path to value, replacing a value of that name of any
// type where it stands and keeping every other line, and creating missing
// folders, the file and the key. The file is replaced atomically and gets the
// scope's mode. Raises "Failed to set data for '%s'" when it cannot be done.
void RegisterString(const std::string& path, std::string_view name, std::string_view value,
                    TStoreScope scope);
