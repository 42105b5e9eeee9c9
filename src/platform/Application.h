#pragma once
// The application object: its title, and the error box that every error
// reaching the event loop ends in.

#include <QApplication>

#include <exception>
#include <string>
#include <string_view>

class TApplication : public QApplication {
  public:
    TApplication(int& argc, char** argv);

    // Qt cannot carry an exception through its event loop, so this is the
    // last place one can be caught: it shows the error box and the loop goes
    // on with the next event.
    bool notify(QObject* receiver, QEvent* event) override;
};

// The application title (8-bit). Empty until the main window sets it.
const std::string& ApplicationTitle();
void SetApplicationTitle(const std::string& title);

// The error box's text: the message with a period added when its last byte
// sorts above the period.
std::string ErrorBoxText(std::string_view message);

// Shows the error box: captioned with the application title, stop icon, OK,
// the program's other windows disabled while it is up.
void ShowException(const std::exception& error);

// Asks the event loop to end as soon as control is back in it. When this runs
// while an error is on its way to the error box, the end waits until the box
// has been dismissed.
void TerminateApplication();

// Converts 8-bit program text for display: the locale's encoding, and a lone
// carriage return (the texts' line break) shown as a line break.
QString DisplayText(std::string_view bytes);
