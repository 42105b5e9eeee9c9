// The About window, driven offscreen through the real main window: its
// layout, its caption in each language, the logo and the banner, and the
// banner's link to the maker's web page.

#include "GuiFixture.h"
#include "UnitAbout/UnitAbout.h"
#include "UnitMain/UnitMain.h"
#include "Unit_ConstsAndStrings/Unit_ConstsAndStrings.h"
#include "Unit_TLanguageEngine/Unit_TLanguageEngine.h"
#include "Version.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// The bytes are decoded as UTF-8 whatever the compiler's own character set, so the two bytes C3 9C
// at the start of GermanTitle become one character.
QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

const char* const EnglishTitle = "About VORTELLO";
// The literal is split after \x9C because a hex escape takes every hex digit that follows it:
// joined to "ber", it would swallow the b and the e as well.
const char* const GermanTitle = "\xC3\x9C"
                                "ber VORTELLO"; // UTF-8, as the file holds it

// What a test saw of the About window while it was up.
struct TSeenAbout {
    // Stays false when the poll gives up, which tells a window that never came from one whose
    // caption is really empty.
    bool Shown = false;
    QString Caption;
    QString Label;
    QString Button;
    QRect Frame;
};

} // namespace

// Each test function, and each row of its data, gets a fresh fixture and main window from init().
// The tests reach the About window in two ways. RunAboutCommand() goes through the menu command
// and its modal loop and hands back a copy of what was seen, while ShowAbout() builds the window
// directly and leaves it open for the test to examine.
class TestAbout : public QObject {
    Q_OBJECT

    std::unique_ptr<TGuiFixture> Fx;
    // Handed out by the fixture in init(); this class never deletes it.
    TFormMain* Form = nullptr;

    // Help > About program, as the user chooses it; the window is looked at
    // and closed with its OK button while it runs modally.
    TSeenAbout RunAboutCommand() {
        // Shared with the timer's lambda: if the command returns without showing a window, the
        // timer goes on ticking after this function has returned, and still needs the record.
        auto seen = std::make_shared<TSeenAbout>();
        auto* poll = new QTimer(Form);
        poll->setInterval(10);
        int tries = 0;
        // The count is captured by value and the lambda is mutable, so it lives in the
        // connection's own copy and carries over from tick to tick: 500 ticks of 10 ms make the 5
        // s limit.
        connect(poll, &QTimer::timeout, poll, [seen, poll, tries]() mutable {
            // The cast gives null both when no modal window is up and when the modal window is of
            // another class; either way the poll waits for the next tick.
            auto* about = qobject_cast<TFormAbout*>(QApplication::activeModalWidget());
            if (!about) {
                if (++tries > 500) { // 5 s: the window never came
                    poll->deleteLater();
                }
                return;
            }
            // All values are copied before the click below, since the click closes the window and
            // its controls may not be read after that.
            seen->Shown = true;
            seen->Caption = about->windowTitle();
            seen->Label = about->findChild<QLabel*>(QStringLiteral("LabelAbout"))->text();
            auto* ok = about->findChild<QPushButton*>(QStringLiteral("Button1"));
            seen->Button = ok->text();
            seen->Frame = about->frameGeometry();
            poll->deleteLater();
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        // The timer has to run before the command is triggered: the command returns only once the
        // modal window has closed, so the polling happens inside that window's own event loop.
        poll->start();
        TriggerCommand(Form, "Action_About");
        return *seen;
    }

    // A window of our own over the main window, for looking at its parts.
    std::unique_ptr<TFormAbout> ShowAbout() {
        // show() rather than exec() lets the test go on at once. The returned pointer owns the
        // window and destroys it at the end of the test body, before cleanup() drops the fixture.
        auto about = std::make_unique<TFormAbout>(Form);
        about->show();
        return about;
    }

  private slots:
    void init() {
        Fx = std::make_unique<TGuiFixture>();
        // Three languages with gaps between their IDs, so an ID cannot pass for a position in the
        // list. The last one has no AboutTitle, for the row that tests a missing text.
        Form = Fx->StartWith({
            {1, "English", {{"AboutTitle", EnglishTitle}}},
            {7, "Deutsch", {{"AboutTitle", GermanTitle}}},
            {12, "Sans titre", {{"Go", "Allez"}}},
        });
    }

    // QtTest calls this after a failed test too, so the next init() never meets a fixture left
    // over from the one before.
    void cleanup() { Fx.reset(); }

    void layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        // Places are x, y, width and height inside the 223 x 291 window; the lowest control, the
        // button, ends at 252 + 29 = 281.
        QTest::newRow("logo") << QStringLiteral("ImageAbout") << QRect(8, 8, 209, 153);
        QTest::newRow("banner") << QStringLiteral("Image1") << QRect(20, 168, 185, 34);
        QTest::newRow("version line") << QStringLiteral("LabelAbout") << QRect(4, 208, 214, 33);
        QTest::newRow("OK button") << QStringLiteral("Button1") << QRect(38, 252, 148, 29);
    }

    void layout() {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        const auto about = ShowAbout();
        QWidget* control = about->findChild<QWidget*>(name);
        QVERIFY2(control, qPrintable(name));
        // geometry() is relative to the parent, so the expected place only means something if the
        // control sits directly on the window.
        QCOMPARE(control->parentWidget(), about.get());
        QCOMPARE(control->geometry(), place);
    }

    void windowIsAFixedDialog() {
        const auto about = ShowAbout();
        QCOMPARE(about->size(), QSize(223, 291));
        // Equal minimum and maximum sizes are what keeps the user from resizing the window.
        QCOMPARE(about->minimumSize(), QSize(223, 291));
        QCOMPARE(about->maximumSize(), QSize(223, 291));
        const Qt::WindowFlags flags = about->windowFlags();
        // The window type is masked out and compared whole, because Qt::Dialog includes the bit of
        // Qt::Window: a plain test for common bits would accept an ordinary window too.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(about->isModal());
        QCOMPARE(about->font().family(), QStringLiteral("Arial"));
        // A size in pixels does not change with the screen's resolution, which the fixed layout
        // relies on; pixelSize() would be -1 for a font set in points.
        QCOMPARE(about->font().pixelSize(), 13);
    }

    // The caption follows the language; the version line and the button do not.
    void captionFollowsLanguage_data() {
        QTest::addColumn<int>("language"); // 0: the built-in texts
        QTest::addColumn<QString>("caption");
        QTest::newRow("built-in") << 0 << QStringLiteral("About...");
        QTest::newRow("English") << 1 << Text(EnglishTitle);
        QTest::newRow("German") << 7 << Text(GermanTitle);
        // A text the chosen language lacks comes out empty; the built-in "About..." does not take
        // its place.
        QTest::newRow("language without AboutTitle") << 12 << QString();
    }

    void captionFollowsLanguage() {
        QFETCH(int, language);
        QFETCH(QString, caption);
        if (language == 0) {
            Unit_ConstsAndStrings_Start();
        } else {
            LanguageEngine->SetLanguage(language);
        }

        const TSeenAbout seen = RunAboutCommand();
        // Checked first because a record that was never filled also has an empty caption, which is
        // just what the row without AboutTitle expects.
        QVERIFY2(seen.Shown, "Help > About program showed no modal About window");
        QCOMPARE(seen.Caption, caption);
        QCOMPARE(seen.Label,
                 QStringLiteral("VORTELLO v" VORTELLO_VERSION "\n") + TFormAbout::MakerLine());
        QCOMPARE(seen.Button, QStringLiteral("OK"));
    }

    // Each use makes a fresh window, centred over the main window wherever
    // that stands, and destroys it when it closes.
    void aboutCommandCentresAFreshWindow() {
        // Two places 210 and 170 pixels apart, so a window that always opened at one fixed spot
        // could be centred for one of them at most.
        for (const QPoint where : {QPoint(40, 30), QPoint(250, 200)}) {
            Form->move(where);
            const TSeenAbout seen = RunAboutCommand();
            QVERIFY(seen.Shown);
            const QPoint offset = seen.Frame.center() - Form->frameGeometry().center();
            // The limit is on the sum of both distances: 2 across and 2 down passes, 3 and 2 does
            // not.
            QVERIFY2(offset.manhattanLength() <= 4,
                     qPrintable(QStringLiteral("off the main window's centre by %1,%2")
                                    .arg(offset.x())
                                    .arg(offset.y())));
            // Objects given to deleteLater() go only when their deferred delete event is
            // delivered; it is forced here so that the search for leftover windows does not depend
            // on timing.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(Form->findChildren<TFormAbout*>().isEmpty());
        }
    }

    void versionLineAndPictures() {
        // An empty maker line would let the comparison of the version line in
        // captionFollowsLanguage() pass without showing any maker.
        QVERIFY(!TFormAbout::MakerLine().isEmpty());
        const auto about = ShowAbout();

        auto* label = about->findChild<QLabel*>(QStringLiteral("LabelAbout"));
        QVERIFY(label->alignment() & Qt::AlignHCenter);

        // The 200 x 200 logo, scaled into 209 x 153 with its proportions kept.
        auto* logo = about->findChild<QLabel*>(QStringLiteral("ImageAbout"));
        // The height is the tighter limit: 153 / 200 = 0.765 against 209 / 200 = 1.045, and 200 x
        // 0.765 gives 153 for both sides.
        QCOMPARE(logo->pixmap().size(), QSize(153, 153));
        QCOMPARE(logo->alignment(), Qt::AlignCenter);

        auto* banner = about->findChild<QLabel*>(QStringLiteral("Image1"));
        // The same size as the label and as the stored picture, so the banner is shown unscaled.
        QCOMPARE(banner->pixmap().size(), QSize(185, 34));
        QCOMPARE(banner->cursor().shape(), Qt::PointingHandCursor);
    }

    void pictureResources_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("opaque"); // the 24-bit pictures have no alpha channel
        QTest::newRow("Go") << QStringLiteral(":/Go.png") << QSize(200, 200) << true;
        QTest::newRow("Stop") << QStringLiteral(":/Stop.png") << QSize(200, 200) << true;
        QTest::newRow("Logo") << QStringLiteral(":/Logo.png") << QSize(200, 200) << true;
        QTest::newRow("Banner") << QStringLiteral(":/Banner.png") << QSize(185, 34) << true;
        for (const char* menu : {"SaveList", "PrintList", "Exit", "Languages", "Help", "About"}) {
            QTest::newRow(menu) << QStringLiteral(":/%1.png").arg(Text(menu)) << QSize(16, 16)
                                << false;
        }
        QTest::newRow("icon") << QStringLiteral(":/vortello.png") << QSize(32, 32) << false;
    }

    void pictureResources() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(bool, opaque);
        const QImage image(name);
        QVERIFY2(!image.isNull(), qPrintable(name));
        QCOMPARE(image.size(), size);
        // Only the rows marked opaque make a demand on the alpha channel; the others are checked
        // for loading and size alone.
        if (opaque) {
            QVERIFY(!image.hasAlphaChannel());
        }
    }

    // Only a left click on the banner leads to the web page.
    void bannerClick_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("opens");
        QTest::newRow("left click on the banner")
            << QStringLiteral("Image1") << Qt::LeftButton << true;
        QTest::newRow("right click on the banner")
            << QStringLiteral("Image1") << Qt::RightButton << false;
        QTest::newRow("left click on the logo")
            << QStringLiteral("ImageAbout") << Qt::LeftButton << false;
        QTest::newRow("left click on the version line")
            << QStringLiteral("LabelAbout") << Qt::LeftButton << false;
    }

    void bannerClick() {
        QFETCH(QString, target);
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, opens);
        const auto about = ShowAbout();
        QVERIFY(QTest::qWaitForWindowExposed(about.get()));
        // The point (30, 10) lies inside each of the targets, the lowest of which is 33 pixels
        // high.
        QTest::mouseClick(about->findChild<QWidget*>(target), button, {}, QPoint(30, 10));

        QList<QUrl> expected;
        if (opens) {
            expected << QUrl(TFormAbout::WebAddress());
        }
        // Comparing whole lists demands exactly one opened address for the left click on the
        // banner and none for the other rows.
        QCOMPARE(Fx->OpenedUrls, expected);
        QVERIFY(about->isVisible()); // the window stays open
    }

    void webAddressIsUsable() {
        // Strict parsing rejects a malformed address, where the default tolerant mode would
        // quietly repair some mistakes.
        const QUrl address(TFormAbout::WebAddress(), QUrl::StrictMode);
        QVERIFY2(address.isValid(), qPrintable(TFormAbout::WebAddress()));
        QVERIFY(address.scheme() == QStringLiteral("https") ||
                address.scheme() == QStringLiteral("http"));
        QVERIFY(!address.host().isEmpty());
    }

    // The stored banner shows the default host; another address gets its own
    // host drawn on the lower line, the invitation above it left as it is.
    void bannerShowsTheAddressItOpens() {
        const QImage stored(QStringLiteral(":/Banner.png"));
        // The pixmap's image may come back in another pixel format, and QImage counts images of
        // different formats as unequal, so it is converted to the stored one before comparing.
        const auto banner = [&stored](const char* address) {
            return TFormAbout::Banner(QUrl(Text(address)))
                .toImage()
                .convertToFormat(stored.format());
        };
        // The host alone decides the picture: an address with a path of its own still gives the
        // stored pixels.
        QCOMPARE(banner("https://www.zembrava.com/other"), stored);

        const QImage other = banner("https://example.org/vortello");
        QCOMPARE(other.size(), stored.size());
        // The 34 rows of the banner are compared as two halves: rows 0 to 16 must match the stored
        // picture, rows 17 to 33 must differ from it.
        QCOMPARE(other.copy(0, 0, 185, 17), stored.copy(0, 0, 185, 17));
        QVERIFY(other.copy(0, 17, 185, 17) != stored.copy(0, 17, 185, 17));
    }

    void okAndEnterClose_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("click OK") << false;
        QTest::newRow("Enter") << true;
    }

    void okAndEnterClose() {
        QFETCH(bool, byKey);
        const auto about = ShowAbout();
        QApplication::setActiveWindow(about.get());
        QVERIFY(QTest::qWaitForWindowActive(about.get()));
        auto* ok = about->findChild<QPushButton*>(QStringLiteral("Button1"));
        QCOMPARE(about->focusWidget(), ok);
        if (byKey) {
            // The key is sent to the dialog, not to the button: QDialog answers Return by clicking
            // its default button.
            QTest::keyClick(about.get(), Qt::Key_Return);
        } else {
            QTest::mouseClick(ok, Qt::LeftButton);
        }
        QVERIFY(!about->isVisible());
        // Accepted tells a close through OK from a cancelled or merely hidden dialog.
        QCOMPARE(about->result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestAbout)
#include "AboutTest.moc"
