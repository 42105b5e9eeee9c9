// Saving and printing the result list, below the window: the bytes a save
// writes, what a failed save leaves behind, and the printed layout recorded
// from a paint device.

#include "OutputFiles.h"
#include "UnitMain/ListWriter.h"
#include "UnitMain/PrintLayout.h"
#include "support/NamedCase.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace {

// A failed ASSERT returns from this helper alone: the calling test is marked as failed but carries
// on with its next statement.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The words run from "word0" to "word" plus count - 1, in order; a count of zero gives an empty
// list. Tests that check positions rebuild the same texts from the index, so a change of the
// pattern must be made there too.
std::vector<std::string> NumberedWords(int count) {
    std::vector<std::string> words;
    for (int i = 0; i < count; ++i) {
        words.push_back("word" + std::to_string(i));
    }
    return words;
}

QByteArray Joined(const std::vector<std::string>& entries) {
    QByteArray bytes;
    for (const std::string& e : entries) {
        // Taking data and size, not a C string, keeps entries with a NUL byte whole, so the
        // expected bytes hold whatever the entry held.
        bytes += QByteArray(e.data(), static_cast<qsizetype>(e.size())) + "\r\n";
    }
    return bytes;
}

// ---------------------------------------------------------------- saving

struct TSaveCase : TNamedCase {
    std::vector<std::string> Entries;
    QByteArray Expected;
};

class SaveBytesTest : public testing::TestWithParam<TSaveCase> {};

TEST_P(SaveBytesTest, WritesEachEntryFollowedByCrLf) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    SaveListToFile(path, GetParam().Entries);
    EXPECT_EQ(ReadAll(path), GetParam().Expected);
}

// With their line ends these words make 318890 bytes: 10 entries of 7 bytes, 90 of 8, 900 of 9,
// 9000 of 10 and 20000 of 11.
const std::vector<std::string> ManyWords = NumberedWords(30000); // several write chunks

// "BytesStayBytes" mixes a lone \xe9, a NUL and a two-byte UTF-8 character to show that nothing is
// re-encoded. Its expected length is given as 17 (5 + 5 + 7, line ends included), since a length
// taken from the literal as a C string would stop at the NUL. An empty entry still yields its own
// line end, while an empty list yields an empty file.
INSTANTIATE_TEST_SUITE_P(
    Lists, SaveBytesTest,
    testing::Values(TSaveCase{"Empty", {}, QByteArray()},
                    TSaveCase{"TwoWords", {"ab", "ba"}, QByteArray("ab\r\nba\r\n")},
                    TSaveCase{"BytesStayBytes",
                              {"\xe9t\xe9", std::string("a\0b", 3), "caf\xc3\xa9"},
                              QByteArray("\xe9t\xe9\r\na\0b\r\ncaf\xc3\xa9\r\n", 17)},
                    TSaveCase{"EmptyEntry", {"", "x"}, QByteArray("\r\nx\r\n")},
                    TSaveCase{"ManyChunks", ManyWords, Joined(ManyWords)}),
    TCaseNames());

// The new content is 4 bytes, far shorter than the old, so overwriting without truncation would
// leave a tail of the old text. The folder listing then shows that no second file is left over
// from the replacement.
TEST(SaveListTest, ReplacesLongerOldFileCompletely) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    WriteBytes(path, "a much longer old content\r\nwith a second line\r\n");
    SaveListToFile(path, {"ab"});
    EXPECT_EQ(ReadAll(path), QByteArray("ab\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("list.txt")});
}

// The tuple holds the case name, the number of words to save and the file size limit in bytes.
class SaveShortWriteTest : public testing::TestWithParam<std::tuple<const char*, int, rlim_t>> {};

TEST_P(SaveShortWriteTest, RaisesWriteErrorAndKeepsTheOldFile) {
    const auto [name, words, limit] = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    const QByteArray old = "old list\r\n";
    WriteBytes(path, old);
    try {
        // The limit is an object inside the try block, so unwinding destroys it before the handler
        // runs and before the old file is read back.
        TFileSizeLimit full(limit);
        SaveListToFile(path, NumberedWords(words));
        ADD_FAILURE() << "a short write was reported as success";
    } catch (const EWriteError& e) {
        // The message is made of the path in the file system's encoding and the system's own text
        // for the error, here the one for EFBIG.
        EXPECT_EQ(std::string(e.what()), "Cannot write file \"" +
                                             QFile::encodeName(path).toStdString() +
                                             "\". File too large");
    }
    EXPECT_EQ(ReadAll(path), old);
    // No half-written temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("list.txt")});
}

// "LastBytesFail" saves 21 bytes against a limit of 5, so the whole list is small and the limit is
// hit just after "word0". "EarlyChunkFails" saves 318890 bytes against 4096, so the failure comes
// with most of the list still to be written.
INSTANTIATE_TEST_SUITE_P(Limits, SaveShortWriteTest,
                         testing::Values(std::make_tuple("LastBytesFail", 3, rlim_t{5}),
                                         std::make_tuple("EarlyChunkFails", 30000, rlim_t{4096})),
                         [](const auto& info) { return std::string(std::get<0>(info.param)); });

// A device cannot be replaced by a new file: the save must write into it.
// Root may create its own copy of /dev/full, which keeps the real one safe.
TEST(SaveListTest, FullDeviceRaisesWriteErrorAndStaysADevice) {
    QTemporaryDir dir;
    const QString device = FullDevice(dir);
    // An empty path means no such device could be had, which skips the test instead of failing it.
    if (device.isEmpty()) {
        GTEST_SKIP() << "no /dev/full on this system";
    }
    try {
        SaveListToFile(device, {"ab", "ba"});
        ADD_FAILURE() << "writing to a full device was reported as success";
    } catch (const EWriteError& e) {
        // Opening a full device works and the write is what fails with ENOSPC, so the error must
        // be EWriteError and not EFCreateError.
        EXPECT_EQ(std::string(e.what()), "Cannot write file \"" +
                                             QFile::encodeName(device).toStdString() +
                                             "\". No space left on device");
    }
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(device).constData(), &st), 0);
    // Writing a new file and renaming it over the target would leave a regular file here, which
    // this check catches.
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device was replaced by a file";
}

// A FIFO is written in place, never waited for: without a reader it is
// refused at once, and a reader that goes away early ends the save with the
// system's reason instead of a SIGPIPE or a window that hangs.
TEST(SaveListTest, FifoWithoutAReaderIsRefusedAtOnce) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    try {
        SaveListToFile(fifo, {"ab"});
        // A non-blocking open for writing fails with ENXIO when nobody has the FIFO open for
        // reading, which gives the text expected below. A blocking open would wait for a reader
        // and hang the test.
        ADD_FAILURE() << "saving to a FIFO nobody reads succeeded";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file \"" +
                                             QFile::encodeName(fifo).toStdString() +
                                             "\". No such device or address");
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced by a file";
}

TEST(SaveListTest, FifoWhoseReaderGoesAwayIsAWriteError) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    const QByteArray name = QFile::encodeName(fifo);
    ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
    // With the default action SIGPIPE would end the whole test process; ignored, the write fails
    // with EPIPE, which becomes the "Broken pipe" message. The old handler is put back at the end
    // because the setting is process-wide.
    const auto oldHandler = std::signal(SIGPIPE, SIG_IGN); // as the window does
    // About 2.3 million bytes, far more than a pipe holds by default, so the save cannot finish
    // into the pipe's buffer before the reader has left.
    const std::vector<std::string> words = NumberedWords(200000);
    // The reader must be open before the save starts, or the save would be refused as in the test
    // above. O_NONBLOCK lets this open return although there is no writer yet.
    const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // The reader takes the first bytes the save writes, then leaves while the
    // list is far from written. Until the save has opened the FIFO a read
    // finds nothing, however slow the build.
    std::thread leaving([reader] {
        char some[16];
        // Without a writer read returns 0, and with a writer but no data it returns -1; both mean
        // trying again. The first positive count shows that the save is under way.
        while (::read(reader, some, sizeof some) <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::close(reader);
    });
    try {
        SaveListToFile(fifo, words);
        ADD_FAILURE() << "a save whose reader went away succeeded";
    } catch (const EWriteError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot write file \"" + name.toStdString() + "\". Broken pipe");
    } catch (const std::exception& e) {
        // Other exceptions are recorded here rather than let out of the test: destroying the
        // thread object before it is joined would call std::terminate.
        ADD_FAILURE() << e.what();
    }
    leaving.join();
    std::signal(SIGPIPE, oldHandler);
}

TEST(SaveListTest, CannotCreateNamesTheFullPathAndTheReason) {
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // The relative name is resolved against the current folder, so that is moved into the
    // temporary one. It is a process-wide setting and is restored before the temporary folder is
    // removed.
    QDir::setCurrent(dir.path());
    const std::string full =
        QFile::encodeName(QDir(dir.path()).absoluteFilePath(QStringLiteral("missing/list.txt")))
            .toStdString();
    // Both spellings must lead to the same message with the absolute path, so a user who typed a
    // relative name still sees where the save was tried.
    for (const QString& given :
         {QStringLiteral("missing/list.txt"), dir.filePath(QStringLiteral("missing/list.txt"))}) {
        try {
            SaveListToFile(given, {"ab"});
            ADD_FAILURE() << "saving into a missing folder succeeded: " << given.toStdString();
        } catch (const EFCreateError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Cannot create file \"" + full + "\". No such file or directory");
        }
    }
    QDir::setCurrent(previous);
    // The failed save must not have created the missing folder on its way.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

TEST(SaveListTest, DirectoryAsTargetIsACreateErrorAndStaysADirectory) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkdir(target));
    // A file inside makes it visible if the save removed or replaced the folder.
    WriteBytes(target + QStringLiteral("/inside.txt"), "keep");
    const std::string prefix =
        "Cannot create file \"" + QFile::encodeName(target).toStdString() + "\". ";
    try {
        SaveListToFile(target, {"ab"});
        ADD_FAILURE() << "saving over a folder succeeded";
    } catch (const EFCreateError& e) {
        const std::string message = e.what();
        // The wording of the reason is left open here; the test asks for the exact prefix and for
        // some text after it.
        EXPECT_EQ(message.substr(0, prefix.size()), prefix);
        EXPECT_GT(message.size(), prefix.size()) << "the reason is missing";
    }
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_EQ(ReadAll(target + QStringLiteral("/inside.txt")), QByteArray("keep"));
}

// ---------------------------------------------------------------- layout

struct TDrawnText {
    // Zero-based: the first page is 0. The baseline beside it is in device pixels.
    int Page;
    QPoint Baseline;
    QString Text;
    bool operator==(const TDrawnText& o) const {
        return Page == o.Page && Baseline == o.Baseline && Text == o.Text;
    }
};

// Lets GoogleTest print readable positions when two lists of drawn texts differ.
std::ostream& operator<<(std::ostream& os, const TDrawnText& t) {
    return os << "{page " << t.Page << " at " << t.Baseline.x() << "," << t.Baseline.y() << " \""
              << t.Text.toStdString() << "\"}";
}

// The engine refers to the device and the device holds the engine by value, so the device is
// declared here and drawTextItem is defined after both classes.
class TRecordingDevice;

// Keeps every text the painter draws, with its page and baseline.
class TRecordingEngine : public QPaintEngine {
  public:
    // Claiming all features keeps QPainter from emulating operations itself before they reach this
    // engine.
    explicit TRecordingEngine(const TRecordingDevice& device)
        : QPaintEngine(QPaintEngine::AllFeatures), Device(device) {}
    // QPainter::begin fails if this returns false, and nothing would be recorded.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override;
    Type type() const override { return QPaintEngine::User; }

    std::vector<TDrawnText> Drawn;

  private:
    const TRecordingDevice& Device;
};

// A page of the given size in device pixels at 300 dots per inch, like a
// printer's, that counts the pages it was asked to start.
class TRecordingDevice : public QPaintDevice {
  public:
    // The engine gets a reference to a device still under construction. That works because its
    // constructor just stores the reference and reads Page later, while drawing.
    TRecordingDevice(int width, int height) : Width(width), Height(height), Engine(*this) {}
    ~TRecordingDevice() override = default;
    QPaintEngine* paintEngine() const override { return &Engine; }
    void NewPage() { ++Page; }
    const std::vector<TDrawnText>& Drawn() const { return Engine.Drawn; }

    // Index of the current page, so the number of pages is Page + 1.
    int Page = 0;

  protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return Width;
        case PdmHeight:
            return Height;
        case PdmWidthMM:
            // Millimetres from pixels at 300 dpi, 25.4 mm to the inch, in whole numbers: 1000
            // pixels give 254000 / 3000 = 84.
            return Width * 254 / 3000;
        case PdmHeightMM:
            return Height * 254 / 3000;
        case PdmNumColors:
            return 2;
        case PdmDepth:
            return 1;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return Dpi;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects this metric as the ratio times a fixed scale, so a ratio of 1 is the
            // scale itself.
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

  private:
    static constexpr int Dpi = 300;
    int Width;
    int Height;
    // Mutable because paintEngine() is const but must hand out a pointer through which the engine
    // can be changed.
    mutable TRecordingEngine Engine;
};

// The page is read at the moment of drawing, so a text counts for the page started last. Positions
// are rounded to whole pixels, which lets the tests compare them exactly.
void TRecordingEngine::drawTextItem(const QPointF& p, const QTextItem& item) {
    Drawn.push_back({Device.Page, p.toPoint(), item.text()});
}

// Font measures as the layout sees them on a 300 dpi page.
struct TMeasures {
    QFontMetrics Metrics;
    // The font's height plus 2 pixels. This and the tab width of eight average characters repeat
    // the layout's own rules, so a change there must be made here as well.
    int LineHeight;
    int Ascent;
    int Tab;
};

// The font is measured through a painter on a recording device because its size in pixels depends
// on the resolution. The size of the probe page does not matter.
TMeasures Measure() {
    TRecordingDevice probe(1000, 1000);
    QPainter painter(&probe);
    painter.setFont(PrintFont());
    const QFontMetrics m = painter.fontMetrics();
    return {m, m.height() + 2, m.ascent(), 8 * m.averageCharWidth()};
}

// Lays out entries on a recording page and returns what was drawn and the
// number of pages the device was asked for (the first one included).
std::pair<std::vector<TDrawnText>, int> Layout(int width, int height,
                                               const std::vector<std::string>& entries) {
    TRecordingDevice device(width, height);
    QPainter painter(&device);
    painter.setFont(PrintFont());
    // The layout calls back at each page break; the device just counts, and texts drawn afterwards
    // are recorded under the new page.
    TPrintLayout layout(painter, [&] { device.NewPage(); });
    for (const std::string& e : entries) {
        layout.WriteLine(e);
    }
    painter.end();
    // The layout's own count must agree with the breaks it asked for plus the first page, which
    // needs no callback.
    EXPECT_EQ(layout.PageCount(), device.Page + 1);
    return {device.Drawn(), device.Page + 1};
}

TEST(PrintLayoutTest, LinesGoDownFromTheTopLeftOneLineHeightApart) {
    const TMeasures m = Measure();
    const auto [drawn, pages] = Layout(4000, 6000, {"ab", "ba", "c"});
    const std::vector<TDrawnText> expected = {
        {0, {0, m.Ascent}, QStringLiteral("ab")},
        {0, {0, m.Ascent + m.LineHeight}, QStringLiteral("ba")},
        {0, {0, m.Ascent + 2 * m.LineHeight}, QStringLiteral("c")},
    };
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(pages, 1);
}

// The page holds exactly five lines: after the fifth, the next line's top
// (5 line heights) lies below the page height minus two line heights.
struct TPageCase : TNamedCase {
    int Entries;
    int Pages;
};

class PageBreaksTest : public testing::TestWithParam<TPageCase> {};

TEST_P(PageBreaksTest, FiveLinesPerPage) {
    const TMeasures m = Measure();
    // With a line height of 10 the page is 69 high and the limit is 49. The fifth line starts at
    // 40 and is printed; the next would start at 50, which is past the limit, so the page ends.
    const int height = 7 * m.LineHeight - 1; // 4 lh <= height - 2 lh < 5 lh
    const auto [drawn, pages] = Layout(4000, height, NumberedWords(GetParam().Entries));
    EXPECT_EQ(pages, GetParam().Pages);
    std::vector<TDrawnText> expected;
    for (int i = 0; i < GetParam().Entries; ++i) {
        expected.push_back({i / 5,
                            {0, m.Ascent + (i % 5) * m.LineHeight},
                            QString::fromStdString("word" + std::to_string(i))});
    }
    EXPECT_EQ(drawn, expected);
}

// The break comes as soon as a page is full, not when the next line arrives, so the page count is
// entries / 5 + 1: 4 entries give 1 page, 5 give 2 and 10 give 3, the last one blank in the latter
// two.
INSTANTIATE_TEST_SUITE_P(Lists, PageBreaksTest,
                         testing::Values(TPageCase{"EmptyListOneBlankPage", 0, 1},
                                         TPageCase{"FourLines", 4, 1},
                                         TPageCase{"LastLineFillsThePageTrailingBlankPage", 5, 2},
                                         TPageCase{"SixLines", 6, 2},
                                         TPageCase{"TwoFullPagesAndATrailingBlank", 10, 3},
                                         TPageCase{"ElevenLines", 11, 3}),
                         TCaseNames());

TEST(PrintLayoutTest, BreakUsesStrictlyBelow) {
    const TMeasures m = Measure();
    // Here the sixth line's top equals the page height minus two line heights,
    // which is not below it: six lines fit.
    const int height = 7 * m.LineHeight;
    const auto [drawn, pages] = Layout(4000, height, NumberedWords(7));
    // The size is asserted first because the lines below index into the list. With a line height
    // of 10 the limit is 50: the sixth line starts at 50 and stays, the seventh would start at 60
    // and moves to page 1.
    ASSERT_EQ(drawn.size(), 7u);
    EXPECT_EQ(drawn[5].Page, 0);
    EXPECT_EQ(drawn[6].Page, 1);
    EXPECT_EQ(pages, 2);
}

// Control bytes inside an entry.
struct TControlCase : TNamedCase {
    std::string Entry;
    // texts expected with (page, x in units of tab or of the width of the
    // text before, line index)
    std::function<std::vector<TDrawnText>(const TMeasures&)> Expected;
};

class ControlBytesTest : public testing::TestWithParam<TControlCase> {};

TEST_P(ControlBytesTest, LayOutAsOnALinePrinter) {
    const TMeasures m = Measure();
    // The extra entry "next" shows where the layout stands after the control byte has been
    // handled.
    const auto [drawn, pages] = Layout(4000, 6000, {GetParam().Entry, "next"});
    EXPECT_EQ(drawn, GetParam().Expected(m));
    (void)pages;
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, ControlBytesTest,
    testing::Values(
        TControlCase{"TabToNextStop", "a\tb",
                     [](const TMeasures& m) {
                         // Text before and after a tab is drawn as separate pieces, the second one
                         // starting at the tab stop.
                         return std::vector<TDrawnText>{
                             {0, {0, m.Ascent}, QStringLiteral("a")},
                             {0, {m.Tab, m.Ascent}, QStringLiteral("b")},
                             {0, {0, m.Ascent + m.LineHeight}, QStringLiteral("next")}};
                     }},
        TControlCase{"TwoTabs", "\t\tb",
                     [](const TMeasures& m) {
                         // No text stands before or between the tabs, so nothing is recorded for
                         // those places; the second tab moves on from the first stop to the next.
                         return std::vector<TDrawnText>{
                             {0, {2 * m.Tab, m.Ascent}, QStringLiteral("b")},
                             {0, {0, m.Ascent + m.LineHeight}, QStringLiteral("next")}};
                     }},
        TControlCase{"TabAfterExactStop", "abcdefghijklmnopqrst\tb",
                     [](const TMeasures& m) {
                         const int w =
                             m.Metrics.horizontalAdvance(QStringLiteral("abcdefghijklmnopqrst"));
                         return std::vector<TDrawnText>{
                             {0, {0, m.Ascent}, QStringLiteral("abcdefghijklmnopqrst")},
                             {0, {(w / m.Tab + 1) * m.Tab, m.Ascent}, QStringLiteral("b")},
                             {0, {0, m.Ascent + m.LineHeight}, QStringLiteral("next")}};
                     }},
        TControlCase{"FormFeedStartsAPage", "a\fb",
                     [](const TMeasures& m) {
                         // A form feed returns to the left edge and to the first line of the new
                         // page, and the following entry continues there on the second line.
                         return std::vector<TDrawnText>{
                             {0, {0, m.Ascent}, QStringLiteral("a")},
                             {1, {0, m.Ascent}, QStringLiteral("b")},
                             {1, {0, m.Ascent + m.LineHeight}, QStringLiteral("next")}};
                     }},
        TControlCase{"CarriageReturnPrintsNothingAndStays", "a\rb",
                     [](const TMeasures& m) {
                         // The carriage return does not even split the text: "ab" is drawn in one
                         // piece.
                         return std::vector<TDrawnText>{
                             {0, {0, m.Ascent}, QStringLiteral("ab")},
                             {0, {0, m.Ascent + m.LineHeight}, QStringLiteral("next")}};
                     }},
        TControlCase{"LineFeedEndsTheLine", "a\nb",
                     [](const TMeasures& m) {
                         return std::vector<TDrawnText>{
                             {0, {0, m.Ascent}, QStringLiteral("a")},
                             {0, {0, m.Ascent + m.LineHeight}, QStringLiteral("b")},
                             {0, {0, m.Ascent + 2 * m.LineHeight}, QStringLiteral("next")}};
                     }}),
    TCaseNames());

// Lines too wide for the page.
struct TWideCase : TNamedCase {
    std::string Fits; // exactly as wide as the page
    std::string Entry;
    std::vector<QString> Lines;
};

class WideLinesTest : public testing::TestWithParam<TWideCase> {};

TEST_P(WideLinesTest, CutAtTheLastCharacterThatFits) {
    const TMeasures m = Measure();
    // The page width comes from measuring a text, so the cases do not depend on pixel sizes of the
    // font. An empty text measures 0 and is raised to 1, giving a page narrower than one
    // character.
    const int width =
        std::max(1, m.Metrics.horizontalAdvance(QString::fromStdString(GetParam().Fits)));
    const auto [drawn, pages] = Layout(width, 6000, {GetParam().Entry});
    std::vector<TDrawnText> expected;
    for (std::size_t i = 0; i < GetParam().Lines.size(); ++i) {
        expected.push_back(
            {0, {0, m.Ascent + static_cast<int>(i) * m.LineHeight}, GetParam().Lines[i]});
    }
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(pages, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, WideLinesTest,
    testing::Values(TWideCase{"ExactFitIsNotCut", "abcdef", "abcdef", {QStringLiteral("abcdef")}},
                    TWideCase{
                        "RestOnNextLines",
                        "abcd",
                        "abcdefghij",
                        {QStringLiteral("abcd"), QStringLiteral("efgh"), QStringLiteral("ij")}},
                    TWideCase{"MultiByteCharacterStaysWhole",
                              "a\xc3\xa9",
                              "a\xc3\xa9\xc3\xa9",
                              {QStringLiteral("a\u00e9"), QStringLiteral("\u00e9")}},
                    TWideCase{"NarrowerThanOneCharacterStillEnds",
                              "",
                              "abc",
                              {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}}),
    TCaseNames());

TEST(PrintLayoutTest, TextAfterATabThatNoLongerFitsMovesToTheNextLine) {
    const TMeasures m = Measure();
    // Room for one tab and two characters: "ab" fits after the tab, and "c" goes to the left edge
    // of the next line, not to the tab stop.
    const int width = m.Tab + m.Metrics.horizontalAdvance(QStringLiteral("ab"));
    const auto [drawn, pages] = Layout(width, 6000, {"x\tabc"});
    const std::vector<TDrawnText> expected = {
        {0, {0, m.Ascent}, QStringLiteral("x")},
        {0, {m.Tab, m.Ascent}, QStringLiteral("ab")},
        {0, {0, m.Ascent + m.LineHeight}, QStringLiteral("c")},
    };
    EXPECT_EQ(drawn, expected);
    (void)pages;
}

// ---------------------------------------------------------------- print job

TEST(PrintListTest, PdfPagesFollowTheLayout) {
    QTemporaryDir dir;
    for (const int words : {0, 3, 400}) {
        const QString path = dir.filePath(QStringLiteral("list%1.pdf").arg(words));
        int expectedPages = 0;
        {
            // The inner block ends the writer's life before the file is read back, so the PDF is
            // complete when its pages are counted.
            QPdfWriter pdf(path);
            // The resolution must be set before width() and height() are read, since these are in
            // pixels, and it must equal that of the recording device for both layouts to break at
            // the same lines.
            pdf.setResolution(300);
            // The same layout on a recording page of the PDF's size.
            QPainter probe;
            TRecordingDevice same(pdf.width(), pdf.height());
            probe.begin(&same);
            probe.setFont(PrintFont());
            TPrintLayout layout(probe, [&] { same.NewPage(); });
            for (const std::string& w : NumberedWords(words)) {
                layout.WriteLine(w);
            }
            // The painter is declared before its device and so is destroyed after it; ending it
            // here keeps it from still being active on a device that is gone.
            probe.end();
            expectedPages = layout.PageCount();

            PrintList(pdf, NumberedWords(words));
        }
        EXPECT_EQ(PdfPages(path), expectedPages) << words << " words";
        // Makes sure that 400 words really cover the case of several pages, while an empty list
        // still gives one page.
        if (words == 400) {
            EXPECT_GT(expectedPages, 1);
        } else {
            EXPECT_EQ(expectedPages, 1);
        }
    }
}

TEST(PrintListTest, SecondPrintWhileSpoolingIsRefused) {
    QTemporaryDir dir;
    QPdfWriter first(dir.filePath(QStringLiteral("first.pdf")));
    QPdfWriter second(dir.filePath(QStringLiteral("second.pdf")));
    std::vector<std::string> refusals;
    int pumps = 0;
    // The callback runs while the first job is under way, and it starts a second job from inside
    // to stand for a user who prints again meanwhile.
    PrintList(first, NumberedWords(300), [&] {
        ++pumps;
        EXPECT_TRUE(PrintingInProgress());
        try {
            PrintList(second, {"ab"});
        } catch (const EPrinter& e) {
            refusals.push_back(e.what());
        }
    });
    EXPECT_GT(pumps, 0);
    // One refusal for each callback: had a nested job been accepted even once, the list would be
    // shorter than the number of calls.
    EXPECT_EQ(refusals, std::vector<std::string>(pumps, "Printing in progress"));
    EXPECT_FALSE(PrintingInProgress());
    // Once the first job is done, printing works again.
    PrintList(second, {"ab"});
}

TEST(PrintListTest, DeviceThatCannotStartRaisesAndClearsTheFlag) {
    QTemporaryDir dir;
    // The folder does not exist, so the writer cannot open its file. The flag must be cleared on
    // this path too, or later jobs in the same process would be refused.
    QPdfWriter pdf(dir.filePath(QStringLiteral("missing/list.pdf")));
    EXPECT_THROW(PrintList(pdf, {"ab"}), EPrinter);
    EXPECT_FALSE(PrintingInProgress());
}

} // namespace

int main(int argc, char** argv) {
    // Fonts and PDF output need a GUI application; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Must come before the application object is created, because Qt picks its platform plugin
        // there. A platform named by the caller is kept.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
