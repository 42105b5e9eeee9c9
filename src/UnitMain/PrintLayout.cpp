/*
 * Lays out bytes as lines and pages on a painter and runs the print job around that. PrintList
 * feeds each entry to TPrintLayout, where Write gathers printable bytes in Pending and FlushText
 * decodes them for DrawPiece, which cuts what is too wide. X and Y hold the top left corner of the
 * next piece; NewLine and NewPage move them. Each new page calls back into PrintList, which may
 * run window events, so the Printing flag guards against a second job.
 */
#include "UnitMain/PrintLayout.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

bool Printing = false;

// Clears the flag however PrintList leaves, errors included.
class TPrintingFlag {
  public:
    TPrintingFlag() { Printing = true; }
    ~TPrintingFlag() { Printing = false; }
    TPrintingFlag(const TPrintingFlag&) = delete;
    TPrintingFlag& operator=(const TPrintingFlag&) = delete;
};

// Positions in text where a cut keeps whole characters (no half surrogate
// pair, no base letter torn from its accent), in ascending order, text.size()
// included.
std::vector<qsizetype> CharacterEnds(const QString& text) {
    std::vector<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() != -1) {
        ends.push_back(finder.position());
    }
    // Makes sure the last entry is the whole text, so that ends is never empty and the search in
    // DrawPiece can index it.
    if (ends.empty() || ends.back() != text.size()) {
        ends.push_back(text.size());
    }
    return ends;
}

} // namespace

TPrintLayout::TPrintLayout(QPainter& painter, std::function<void()> newPage)
    : Painter(painter), StartNextPage(std::move(newPage)) {
    const QFontMetrics metrics = painter.fontMetrics();
    // Page size and font metrics are read once, so the painter's font and the page size must stay
    // the same for the layout's lifetime.
    PageWidth = painter.device()->width();
    PageHeight = painter.device()->height();
    FontHeight = metrics.height();
    Ascent = metrics.ascent();
    TabWidth = 8 * metrics.averageCharWidth();
}

int TPrintLayout::LineHeight() const {
    return (TallestOnLine > 0 ? TallestOnLine : FontHeight) + 2;
}

void TPrintLayout::Write(std::string_view bytes) {
    for (const char c : bytes) {
        switch (c) {
        case '\r':
            break;
        case '\n':
            // Pending text is drawn before a control character moves the position; otherwise it
            // would land on the wrong line or past the tab.
            FlushText();
            NewLine();
            break;
        case '\t':
            FlushText();
            if (TabWidth > 0) {
                // With TabWidth 40, X = 35 moves to 40 and X = 40 moves to 80: a tab always
                // advances.
                X = (X / TabWidth + 1) * TabWidth;
            }
            break;
        case '\f':
            FlushText();
            NewPage();
            break;
        default:
            Pending.push_back(c);
        }
    }
    // Nothing is kept for the next call, so a character of several bytes must arrive whole within
    // one call.
    FlushText();
}

void TPrintLayout::WriteLine(std::string_view bytes) {
    Write(bytes);
    Write("\r\n");
}

void TPrintLayout::FlushText() {
    if (Pending.empty()) {
        return;
    }
    // Converted as a whole so that a character made of several bytes stays one.
    const QString text =
        QString::fromLocal8Bit(Pending.data(), static_cast<qsizetype>(Pending.size()));
    Pending.clear();
    DrawPiece(text);
}

void TPrintLayout::DrawPiece(const QString& text) {
    const QFontMetrics metrics = Painter.fontMetrics();
    QString rest = text;
    while (!rest.isEmpty()) {
        const int width = metrics.horizontalAdvance(rest);
        if (X + width <= PageWidth) {
            Painter.drawText(QPoint(X, Y + Ascent), rest);
            TallestOnLine = std::max(TallestOnLine, metrics.height());
            X += width;
            return;
        }
        // The longest run of whole characters that still fits.
        const std::vector<qsizetype> ends = CharacterEnds(rest);
        std::size_t fitting = 0; // how many entries of ends fit
        std::size_t low = 0, high = ends.size();
        // Binary search over the cuts, taking a longer run to be at least as wide. If 3 of 5 cuts
        // fit, mid goes 2 (fits, fitting = 3), 4, 3 (both too wide), and ends[2] is the cut.
        while (low < high) {
            const std::size_t mid = (low + high) / 2;
            if (X + metrics.horizontalAdvance(rest.left(ends[mid])) <= PageWidth) {
                fitting = mid + 1;
                low = mid + 1;
            } else {
                high = mid;
            }
        }
        if (fitting == 0) {
            // The room left on a started line is too small, so the same text is tried again with
            // the full width.
            if (X > 0) {
                NewLine();
                continue;
            }
            // Not even one character fits an empty line: print it anyway
            // rather than loop forever.
            fitting = 1;
        }
        const QString piece = rest.left(ends[fitting - 1]);
        Painter.drawText(QPoint(X, Y + Ascent), piece);
        TallestOnLine = std::max(TallestOnLine, metrics.height());
        rest.remove(0, piece.size());
        NewLine();
    }
}

void TPrintLayout::NewLine() {
    // Read before TallestOnLine is cleared, as the height belongs to the line just finished.
    const int height = LineHeight();
    X = 0;
    Y += height;
    TallestOnLine = 0;
    // With a page height of 100 and a line height of 10, Y = 80 still takes a line and Y = 90
    // starts a new page.
    if (Y > PageHeight - 2 * height) {
        NewPage();
    }
}

void TPrintLayout::NewPage() {
    StartNextPage();
    ++Pages;
    X = 0;
    Y = 0;
    TallestOnLine = 0;
}

QFont PrintFont() {
    QFont font = QGuiApplication::font();
    font.setPointSize(8);
    return font;
}

bool PrintingInProgress() {
    return Printing;
}

void PrintList(QPagedPaintDevice& device, const std::vector<std::string>& entries,
               const std::function<void()>& pump) {
    // Tested before the flag object exists: in a refused call its destructor would clear the flag
    // of the job still running.
    if (Printing) {
        throw EPrinter("Printing in progress");
    }
    TPrintingFlag flag;

    // Declared after flag, so on an exception the painter is destroyed while Printing is still
    // set.
    QPainter painter;
    if (!painter.begin(&device)) {
        throw EPrinter("The printer could not start the print job");
    }
    painter.setFont(PrintFont());
    TPrintLayout layout(painter, [&] {
        device.newPage();
        if (pump) {
            pump();
        }
    });
    // pump can run other code in the middle of this loop, so entries must stay unchanged until
    // PrintList returns.
    for (const std::string& entry : entries) {
        layout.WriteLine(entry);
    }
    // Ended explicitly because the painter's destructor could not report a failure.
    if (!painter.end()) {
        throw EPrinter("The printer could not finish the print job");
    }
}
