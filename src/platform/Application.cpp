#include "platform/Application.h"

#include "platform/Seams.h"

#include <QString>
#include <QWidget>

#include <csignal>
#include <stdexcept>

namespace {

std::string Title;
// An end of the program asked for while an error was still on its way to the
// error box; carried out once the box is dismissed.
bool TerminateAfterErrorBox = false;

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // A write that fails must come back as an error the user is shown: a
    // file size limit (SIGXFSZ) or a reader that went away (SIGPIPE) would
    // otherwise end the program and lose its list.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowException(std::runtime_error("Unknown error"));
    }
    if (TerminateAfterErrorBox) {
        TerminateAfterErrorBox = false;
        QCoreApplication::exit(0);
    }
    return false;
}

const std::string& ApplicationTitle() {
    return Title;
}

// Only the program's own boxes show the title: it is not made the
// application's display name, which the window system would append to the
// caption of every other window and box.
void SetApplicationTitle(const std::string& title) {
    Title = title;
}

std::string ErrorBoxText(std::string_view message) {
    std::string text(message);
    if (!text.empty() &&
        static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) {
        text += '.';
    }
    return text;
}

// The box is centred on the program's window (the active one, else the first
// shown), not on the screen.
void ShowException(const std::exception& error) {
    Seams::TMessageBoxRequest box;
    box.Kind = Seams::TBoxKind::Critical;
    box.Owner = QApplication::activeWindow();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto window = windows.begin(); !box.Owner && window != windows.end(); ++window) {
        if ((*window)->isVisible() && (*window)->windowType() == Qt::Window) {
            box.Owner = *window;
        }
    }
    box.Caption = DisplayText(Title);
    box.Text = DisplayText(ErrorBoxText(error.what()));
    Seams::ShowMessageBox(box);
}

void TerminateApplication() {
    if (std::uncaught_exceptions() > 0) {
        TerminateAfterErrorBox = true;
    } else {
        QCoreApplication::exit(0);
    }
}

QString DisplayText(std::string_view bytes) {
    QString text = QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
