#pragma once
// The few places where the window talks to the desktop: file dialogs, message
// boxes, the shell's open service and the printer. Each goes through one
// function here, so that a test can answer it instead of a person (set a hook;
// an empty hook means the real dialog, box, browser or printer).

#include <QObject>
#include <QPrinter>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

namespace Seams {

struct TFileDialogRequest {
    QString Caption;       // empty: the platform's own wording
    QString Directory;     // initial folder; empty: the dialog's choice
    QString Filter;        // Qt form, the name shown before the patterns' parentheses,
                           // e.g. "Text TXT (*.txt) (*.txt);;Any File(*.*) (*)"
    QString DefaultSuffix; // added when the user types a name without one
};

enum class TBoxKind {
    Information, // no icon, one OK button
    OkCancel,    // no icon, OK and Cancel
    Critical,    // stop icon, one OK button: the error box
};

struct TMessageBoxRequest {
    TBoxKind Kind = TBoxKind::Information;
    QWidget* Owner = nullptr; // nullptr: centred on the screen
    QString Caption;
    QString Text;
};

struct THooks {
    // Return the chosen path, or an empty string for Cancel.
    std::function<QString(const TFileDialogRequest&)> SaveFileName;
    std::function<QString(const TFileDialogRequest&)> OpenFileName;
    // Return true for OK.
    std::function<bool(const TMessageBoxRequest&)> MessageBox;
    std::function<void(const QUrl&)> OpenUrl;
    // Return whether the desktop opened the file (a file:// URL).
    std::function<bool(const QUrl&)> OpenDocument;
    // The printer a job goes to; nullptr when there is no default printer.
    std::function<std::unique_ptr<QPrinter>()> DefaultPrinter;
};

// The hooks in force; tests assign to its members.
THooks& Hooks();

// Empties every hook again when it goes out of scope.
class TScopedHooks {
  public:
    TScopedHooks() = default;
    TScopedHooks(const TScopedHooks&) = delete;
    TScopedHooks& operator=(const TScopedHooks&) = delete;
    ~TScopedHooks() { Hooks() = THooks(); }
};

QString GetSaveFileName(QWidget* parent, const TFileDialogRequest& request);
QString GetOpenFileName(QWidget* parent, const TFileDialogRequest& request);

// Shows the box modally; true when the user chose OK.
bool ShowMessageBox(const TMessageBoxRequest& request);

// Asks the desktop to open a file or a web address; the outcome is not reported.
void OpenUrl(const QUrl& url);

// Asks the desktop to open a local file (a file:// URL, so that nothing can
// take it for a web address) with its program for that kind of file, and
// calls reported with whether it did, once the desktop has said so (later,
// from the event loop, unless a hook answers); never after context is gone.
void OpenDocument(QObject* context, const QUrl& file,
                  const std::function<void(bool opened)>& reported);

// The system's default printer, or nullptr when none is set.
std::unique_ptr<QPrinter> DefaultPrinter();

} // namespace Seams
