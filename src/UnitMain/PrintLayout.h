#pragma once
// Printing the result list: the text layout on any paint device, and the print
// job on the default printer.

#include <QFont>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class QPagedPaintDevice;
class QPainter;

class EPrinter : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Lays text out line by line from the top left corner of the painter's device,
// the way a text stream sent to a printer is laid out: one font, no margin.
// - A piece of text too wide for the page is cut at the last character that
//   still fits; the rest continues on the next line.
// - The line height is the height of the tallest piece on the line plus 2
//   pixels; an empty line counts as the font's height.
// - After each line, when the next line's top would lie below the page height
//   minus twice the line height, the page ends and the next one begins.
// - Tab moves to the next multiple of eight average character widths, form
//   feed starts a new page, CR prints nothing and does not move.
// The painter must be active and carry the font to print with.
class TPrintLayout {
  public:
    // newPage ends the current page of the device and starts the next one.
    TPrintLayout(QPainter& painter, std::function<void()> newPage);

    // Prints bytes as they stand; LF ends the line.
    void Write(std::string_view bytes);
    // Prints the bytes, then CR LF.
    void WriteLine(std::string_view bytes);

    // Pages started so far, the first one included.
    int PageCount() const { return Pages; }
    int LineHeight() const;

  private:
    void FlushText();
    void DrawPiece(const QString& text);
    void NewLine();
    void NewPage();

    QPainter& Painter;
    std::function<void()> StartNextPage;
    int PageWidth;
    int PageHeight;
    int FontHeight;
    int Ascent;
    int TabWidth;
    int X = 0;
    int Y = 0;
    int TallestOnLine = 0;
    int Pages = 1;
    std::string Pending; // printable bytes not drawn yet
};

// The font the list is printed in: the application's font at 8 points, which
// a painter scales to the resolution of the device it paints on.
QFont PrintFont();

// Prints the entries, one per line, on device: begins a painter on it with
// PrintFont(), lays the entries out and ends the painter, which sends the job.
// pump runs the window's pending events once per page so that the program
// stays responsive while a long list spools. Raises "Printing in progress"
// when called again before an earlier call has returned, and EPrinter when the
// device cannot be painted on.
void PrintList(QPagedPaintDevice& device, const std::vector<std::string>& entries,
               const std::function<void()>& pump = {});

// True from the moment PrintList starts a job until it has sent it.
bool PrintingInProgress();
