// Drives the real main window on the offscreen platform over a large
// dictionary and prints how it compares with vortello-find --sort: scan time,
// peak memory against the bytes of the hits, and how soon a click on Stop
// takes effect while the scan runs.
//
// Usage: bench_window DICTIONARY VORTELLO_FIND [WORD]

#include "UnitMain/UnitMain.h"
#include "Unit_ConstsAndStrings/Unit_ConstsAndStrings.h"
#include "Unit_TLanguageEngine/Unit_TLanguageEngine.h"
#include "platform/Application.h"
#include "search/SearchWords.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

double PeakRssMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Wall time of one run of the command-line finder with these arguments, its
// output thrown away; with input, reading that file as its standard input,
// which it scans on one thread, as the window does.
double FinderSeconds(const char* finder, const std::vector<const char*>& arguments,
                     const char* input = nullptr) {
    std::vector<char*> argv{const_cast<char*>(finder)};
    for (const char* argument : arguments) {
        argv.push_back(const_cast<char*>(argument));
    }
    argv.push_back(nullptr);
    // Spawned, not forked: a fork marks every page of this process
    // copy-on-write, and the window's next search would pay a page fault
    // for each page of the lists it writes again, which is no cost of its
    // own.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (input != nullptr) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input, O_RDONLY, 0);
    }
    const auto start = Clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, finder, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "%s: %s\n", finder, std::strerror(spawned));
        std::exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        std::fprintf(stderr, "%s failed\n", finder);
        std::exit(1);
    }
    return Seconds(start, Clock::now());
}

double FinderSeconds(const char* finder, const char* word, const char* dictionary) {
    return FinderSeconds(finder, {"--sort", word, dictionary});
}

class TBenchForm : public TFormMain {
  public:
    // The controls the benchmark drives, found by their names.
    QTableView* Results = findChild<QTableView*>(QStringLiteral("Results"));
    QLabel* NumberWords = findChild<QLabel*>(QStringLiteral("NumberWords"));
    QLabel* GS = findChild<QLabel*>(QStringLiteral("GS"));
    QLineEdit* WordInput = findChild<QLineEdit*>(QStringLiteral("WordInput"));
    QLineEdit* EditDicFileName = findChild<QLineEdit*>(QStringLiteral("EditDicFileName"));

    // A click on the Go/Stop picture, handled before this returns: a scan
    // it starts runs to its end inside.
    void GSClick() {
        const QPointF at(GS->width() / 2.0, GS->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, GS->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, GS->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(GS, &press);
        QCoreApplication::sendEvent(GS, &release);
    }
    // The bytes of the words found (line feeds left out), counted while
    // CountHitBytes is set: counting costs the window's thread a pass over
    // every line, which the searches that are timed against the finder
    // leave out.
    std::uint64_t HitBytes = 0;
    bool CountHitBytes = true;
    Clock::time_point StopSeenAt{};
    int Paints = 0;
    double LongestPumpMs = 0;
    // When the count line last changed: after a scan, its final number.
    Clock::time_point CountShownAt{};
    // Paints of the list during a scan, and those that showed rows and a
    // scroll bar.
    int ScanListPaints = 0;
    int ScanListPaintsWithRows = 0;

    // True when the list has laid out every row (its scroll bar reaches the
    // last one) and shows rows from the top.
    bool ListComplete() const {
        const int rows = Results->model()->rowCount();
        if (rows == 0) {
            return true;
        }
        const int page = Results->viewport()->height() / 16;
        const QScrollBar* bar = Results->verticalScrollBar();
        const bool laidOut = rows <= page || bar->maximum() >= rows - page - 1;
        return laidOut && Results->indexAt(QPoint(4, 4)).isValid();
    }

    // Set to the time of the first hit of the next scan.
    Clock::time_point* FirstRowAt = nullptr;

    void AddResult(std::string_view word) override {
        if (FirstRowAt && *FirstRowAt == Clock::time_point{}) {
            *FirstRowAt = Clock::now();
        }
        HitBytes += word.size();
        TFormMain::AddResult(word);
    }
    void AddResults(std::string_view lines) override {
        if (FirstRowAt && *FirstRowAt == Clock::time_point{}) {
            *FirstRowAt = Clock::now();
        }
        if (CountHitBytes) {
            HitBytes += lines.size() -
                        static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\n'));
        }
        TFormMain::AddResults(lines);
    }
    void ShowWordCount(std::int64_t n) override {
        TFormMain::ShowWordCount(n);
        CountShownAt = Clock::now();
    }
    bool ProcessMessages() override {
        const auto start = Clock::now();
        const bool goOn = TFormMain::ProcessMessages();
        LongestPumpMs = std::max(
            LongestPumpMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!goOn && StopSeenAt == Clock::time_point{}) {
            StopSeenAt = Clock::now();
        }
        return goOn;
    }
};

class TPaintCounter : public QObject {
  public:
    explicit TPaintCounter(TBenchForm& form) : Form(form) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) {
            return false;
        }
        ++Form.Paints;
        if (watched == Form.Results->viewport()) {
            LastListPaintAt = Clock::now();
            LastListPaintComplete = Form.ListComplete();
            if (Form.ScanRunning()) {
                ++Form.ScanListPaints;
                const QScrollBar* bar = Form.Results->verticalScrollBar();
                if (Form.Results->indexAt(QPoint(4, 4)).isValid() && bar->maximum() > 0) {
                    ++Form.ScanListPaintsWithRows;
                }
            }
        }
        return false;
    }

    Clock::time_point LastListPaintAt{};
    bool LastListPaintComplete = false;

  private:
    TBenchForm& Form;
};

// When the list was first painted with rows in it.
class TFirstRowPaint : public QObject {
  public:
    explicit TFirstRowPaint(TBenchForm& form) : Form(form) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && PaintedAt == Clock::time_point{} &&
            Form.Results->model()->rowCount() > 0) {
            PaintedAt = Clock::now();
        }
        return false;
    }
    Clock::time_point PaintedAt{};

  private:
    TBenchForm& Form;
};

// Called on another thread; the events are made beforehand on the window's.
void PostClick(QWidget* target, QMouseEvent* press, QMouseEvent* release) {
    QCoreApplication::postEvent(target, press);
    QCoreApplication::postEvent(target, release);
}

} // namespace

// Starts a search and clicks Stop afterMs later, from another thread as the
// window system would; says how long the click took to take effect.
std::string StopAfter(TBenchForm& form, int afterMs) {
    const QPointF at(form.GS->width() / 2.0, form.GS->height() / 2.0);
    const QPointF global = form.GS->mapToGlobal(at);
    auto* press = new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
    auto* release = new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                    Qt::NoButton, Qt::NoModifier);
    Clock::time_point postedAt{};
    form.StopSeenAt = {};
    std::thread clicker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        postedAt = Clock::now();
        PostClick(form.GS, press, release);
    });
    form.GSClick();
    clicker.join();
    if (form.StopSeenAt == Clock::time_point{}) {
        QCoreApplication::processEvents(); // delivers the click: a new search would start
        return "the search ended before the click";
    }
    char text[120];
    std::snprintf(text, sizeof text, "took effect in %.1f ms, %d rows (target <= 100)",
                  std::chrono::duration<double, std::milli>(form.StopSeenAt - postedAt).count(),
                  form.Results->model()->rowCount());
    return text;
}

// The search options against the finder's equivalent sorted runs, best of
// three each, and the first phrase row and Stop in a phrase search.
void BenchOptions(TBenchForm& form, const char* finder, const char* dictionary, const char* word) {
    auto* options = form.findChild<QAction*>(QStringLiteral("Action_SearchOptions"));
    auto* blanks = form.findChild<QSpinBox*>(QStringLiteral("OptionBlanks"));
    auto* min = form.findChild<QLineEdit*>(QStringLiteral("OptionMinLetters"));
    auto* exact = form.findChild<QCheckBox*>(QStringLiteral("OptionExact"));
    auto* phrases = form.findChild<QCheckBox*>(QStringLiteral("OptionPhrases"));
    auto* maxWords = form.findChild<QSpinBox*>(QStringLiteral("OptionMaxWords"));
    auto* header = form.Results->horizontalHeader();
    form.CountHitBytes = false;
    options->setChecked(true);
    struct TCase {
        const char* Name;
        const char* Word;
        std::vector<const char*> FinderArguments;
        void (*Set)(QSpinBox*, QLineEdit*, QCheckBox*, QHeaderView*);
    };
    const TCase cases[] = {
        {"--blanks 2 --min 4",
         "listen",
         {"--sort", "--blanks", "2", "--min", "4"},
         [](QSpinBox* b, QLineEdit* m, QCheckBox*, QHeaderView* h) {
             b->setValue(2);
             m->setText(QStringLiteral("4"));
             h->sectionClicked(0);
         }},
        {"--exact",
         word,
         {"--sort", "--exact"},
         [](QSpinBox* b, QLineEdit* m, QCheckBox* e, QHeaderView*) {
             b->setValue(0);
             m->clear();
             e->setChecked(true);
         }},
        {"by letters",
         word,
         {"--sort=length"},
         [](QSpinBox*, QLineEdit*, QCheckBox* e, QHeaderView* h) {
             e->setChecked(false);
             h->sectionClicked(1);
         }},
    };
    for (const TCase& c : cases) {
        c.Set(blanks, min, exact, header);
        form.WordInput->setText(QString::fromLocal8Bit(c.Word));
        std::vector<const char*> arguments = c.FinderArguments;
        arguments.push_back(c.Word);
        arguments.push_back(dictionary);
        double windowSeconds = 1e9, finderSeconds = 1e9;
        for (int run = 0; run < 3; ++run) {
            const auto start = Clock::now();
            form.GSClick();
            windowSeconds = std::min(windowSeconds, Seconds(start, Clock::now()));
            finderSeconds = std::min(finderSeconds, FinderSeconds(finder, arguments));
        }
        std::printf("option %-18s %d rows: window %.2f s, finder %.2f s, ratio %.2f (target <= "
                    "1.5)\n",
                    c.Name, form.Results->model()->rowCount(), windowSeconds, finderSeconds,
                    windowSeconds / finderSeconds);
    }
    // Stop while the table by letters re-sorts the rows found so far.
    std::printf("by letters: stop       %s\n", StopAfter(form, 400).c_str());
    header->sectionClicked(0);

    // Phrases of up to four words of a long word: the first row, then Stop
    // 150 ms after Go, while they keep coming.
    phrases->setChecked(true);
    maxWords->setValue(4);
    form.WordInput->setText(QStringLiteral("presidential"));
    Clock::time_point firstAt{};
    form.FirstRowAt = &firstAt;
    TFirstRowPaint painted(form);
    form.Results->viewport()->installEventFilter(&painted);
    const Clock::time_point goAt = Clock::now();
    const std::string stop = StopAfter(form, 150);
    form.FirstRowAt = nullptr;
    form.Results->viewport()->removeEventFilter(&painted);
    const auto msAfterGo = [&](Clock::time_point at) {
        return std::chrono::duration<double, std::milli>(at - goAt).count();
    };
    if (firstAt != Clock::time_point{} && painted.PaintedAt != Clock::time_point{}) {
        std::printf("phrases: first row     found %.1f ms after Go, painted %.1f ms after "
                    "(target <= 100)\n",
                    msAfterGo(firstAt), msAfterGo(painted.PaintedAt));
    }
    std::printf("phrases: stop          %s\n", stop.c_str());
    QCoreApplication::processEvents();
}

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "Usage: %s DICTIONARY VORTELLO_FIND [WORD]\n", argv[0]);
        return 2;
    }
    const char* dictionary = argv[1];
    const char* finder = argv[2];
    const char* word = argc > 3 ? argv[3] : "abcdefghijklmnopqrstuvwxyz";

    // Settings of a throwaway user, so the machine's own are never touched.
    QTemporaryDir settings;
    qputenv("HOME", QFile::encodeName(settings.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.filePath(QStringLiteral("config"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(settings.filePath(QStringLiteral("xdg"))));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    TApplication application(argc, argv);
    Unit_ConstsAndStrings_Start();
    Unit_TLanguageEngine_Start();
    const double baseRssMB = PeakRssMB();
    {
        TBenchForm form;
        form.show();
        QCoreApplication::processEvents();
        form.EditDicFileName->setText(QString::fromLocal8Bit(dictionary));
        form.WordInput->setText(QString::fromLocal8Bit(word));

        FinderSeconds(finder, word, dictionary); // brings the file into the cache

        // The list as the user sees it: during the scan, rows found so far;
        // after it, how long from the final count to the whole list painted.
        TPaintCounter listPaints(form);
        form.Results->viewport()->installEventFilter(&listPaints);
        form.GSClick();
        const Clock::time_point countAt = form.CountShownAt;
        const Clock::time_point waitUntil = Clock::now() + std::chrono::seconds(10);
        while (!(listPaints.LastListPaintComplete && listPaints.LastListPaintAt > countAt) &&
               Clock::now() < waitUntil) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        const double completeMs =
            std::chrono::duration<double, std::milli>(listPaints.LastListPaintAt - countAt).count();
        const int scanPaints = form.ScanListPaints;
        const int scanPaintsWithRows = form.ScanListPaintsWithRows;
        form.Results->viewport()->removeEventFilter(&listPaints);
        // Best of three runs each, taken in turns, so that a moment of load
        // on a shared machine does not decide the ratio.
        double windowSeconds = 1e9, finderSeconds = 1e9, oneThreadSeconds = 1e9;
        for (int run = 0; run < 3; ++run) {
            form.HitBytes = 0;
            const auto start = Clock::now();
            form.GSClick();
            windowSeconds = std::min(windowSeconds, Seconds(start, Clock::now()));
            finderSeconds = std::min(finderSeconds, FinderSeconds(finder, word, dictionary));
            oneThreadSeconds = std::min(oneThreadSeconds,
                                        FinderSeconds(finder, {"--sort", word, "-"}, dictionary));
        }
        const double peakMB = PeakRssMB();
        const int rows = form.Results->model()->rowCount();

        const double hitMB = form.HitBytes / 1048576.0;
        const double limitMB = 4 * hitMB + 100;
        std::printf("dictionary            %s\n", dictionary);
        std::printf("hits                  %d (%.1f MB of words)\n", rows, hitMB);
        std::printf("window scan           %.2f s (best of 3)\n", windowSeconds);
        std::printf("vortello-find --sort  %.2f s (best of 3); on one thread %.2f s\n",
                    finderSeconds, oneThreadSeconds);
        std::printf("time ratio            %.2f (target <= 1.5); to one thread %.2f\n",
                    windowSeconds / finderSeconds, windowSeconds / oneThreadSeconds);
        std::printf("peak RSS              %.0f MB (%.0f MB before the scan)\n", peakMB, baseRssMB);
        std::printf("memory ratio          %.2f of 4 x hits + 100 MB = %.0f MB (target < 1)\n",
                    peakMB / limitMB, limitMB);
        std::printf("list during the scan  %d of %d paints showed rows and a scroll bar\n",
                    scanPaintsWithRows, scanPaints);
        if (listPaints.LastListPaintComplete) {
            std::printf("whole list painted    %.0f ms after the final count (target <= 100)\n",
                        completeMs);
        } else {
            std::printf("whole list painted    not within 10 s of the final count\n");
        }

        // Stop: a click posted from another thread, as the window system
        // would deliver it, while the scan runs with a large list.
        TPaintCounter paints(form);
        form.Results->viewport()->installEventFilter(&paints);
        form.NumberWords->installEventFilter(&paints);
        std::vector<double> latenciesMs;
        const QPointF at(form.GS->width() / 2.0, form.GS->height() / 2.0);
        const QPointF global = form.GS->mapToGlobal(at);
        for (const int afterMs : {150, 400, 700, 1000}) {
            form.StopSeenAt = {};
            form.Paints = 0;
            form.LongestPumpMs = 0;
            auto* press = new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                          Qt::LeftButton, Qt::NoModifier);
            auto* release = new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                            Qt::NoButton, Qt::NoModifier);
            Clock::time_point postedAt{};
            std::thread clicker([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
                postedAt = Clock::now();
                PostClick(form.GS, press, release);
            });
            form.GSClick();
            clicker.join();
            if (form.StopSeenAt == Clock::time_point{}) {
                std::printf("stop after %4d ms     the scan ended before the click\n", afterMs);
                QCoreApplication::processEvents(); // delivers the click: a new scan would start
                continue;
            }
            const double ms =
                std::chrono::duration<double, std::milli>(form.StopSeenAt - postedAt).count();
            latenciesMs.push_back(ms);
            std::printf("stop after %4d ms     took effect in %.1f ms; %d repaints of list and "
                        "count before;"
                        " longest event pump %.1f ms\n",
                        afterMs, ms, form.Paints, form.LongestPumpMs);
        }
        if (!latenciesMs.empty()) {
            std::printf("stop latency (max)    %.1f ms (target <= 100)\n",
                        *std::max_element(latenciesMs.begin(), latenciesMs.end()));
        }
        form.Results->viewport()->removeEventFilter(&paints);
        form.NumberWords->removeEventFilter(&paints);
        BenchOptions(form, finder, dictionary, word);
    }
    UnitMain_Stop();
    Unit_TLanguageEngine_Stop();
    Unit_ConstsAndStrings_Stop();
    return 0;
}
