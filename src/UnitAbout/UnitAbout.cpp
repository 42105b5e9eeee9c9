#include "UnitAbout/UnitAbout.h"

#include "Version.h"

#include "UnitAbout/UnitAboutConfig.h"
#include "Unit_ConstsAndStrings/Unit_ConstsAndStrings.h"
#include "platform/Application.h"
#include "platform/Image.h"
#include "platform/Seams.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRect>
#include <QUrl>

// The pictures are compiled into the window library, a static library: the
// linker drops their registration unless something refers to it. This unit
// is linked whenever the window is, so it registers them for the program.
static int InitPictures() {
    Q_INIT_RESOURCE(vortello);
    return 0;
}
[[maybe_unused]] static const int PicturesRegistered = InitPictures();

namespace {

// Banner.png carries the default address's host on its lower line. When the
// build is configured with another address, that line is drawn again here so
// that the banner never advertises a page other than the one it opens.
const char* const BannerHost = "www.zembrava.com";
const QRect BannerHostBand(2, 18, 181, 14);
const QColor BannerGround(0xcd, 0xe8, 0xf8);
const QColor BannerInk(0x0b, 0x3d, 0x91);

} // namespace

QPixmap TFormAbout::Banner(const QUrl& address) {
    QPixmap banner(QStringLiteral(":/Banner.png"));
    const QString host = address.host();
    if (host.isEmpty() || host == QLatin1String(BannerHost) || banner.isNull()) {
        return banner;
    }
    QPainter p(&banner);
    p.fillRect(BannerHostBand, BannerGround);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(11);
    f.setBold(true);
    f.setUnderline(true);
    p.setFont(f);
    p.setPen(BannerInk);
    const QString shown = p.fontMetrics().elidedText(host, Qt::ElideMiddle, BannerHostBand.width());
    p.drawText(BannerHostBand, Qt::AlignCenter, shown);
    return banner;
}

TFormAbout::TFormAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FormAbout"));
    setModal(true);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    setFont(f);
    setFixedSize(223, 291);
    CreateControls();
    FormCreate();
}

QString TFormAbout::MakerLine() {
    return QString::fromUtf8(VORTELLO_MAKER_LINE);
}

QString TFormAbout::WebAddress() {
    return QString::fromUtf8(VORTELLO_WEB_URL);
}

void TFormAbout::CreateControls() {
    ImageAbout = new QLabel(this);
    ImageAbout->setObjectName(QStringLiteral("ImageAbout"));
    ImageAbout->setGeometry(8, 8, 209, 153);
    ImageAbout->setAlignment(Qt::AlignCenter);

    Image1 = new TImage(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(Banner(QUrl(WebAddress())));
    Image1->setGeometry(QRect(QPoint(20, 168), Image1->pixmap().size()));
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->setToolTip(WebAddress());
    Image1->OnClick = [this] { Image1Click(); };

    LabelAbout = new QLabel(this);
    LabelAbout->setObjectName(QStringLiteral("LabelAbout"));
    LabelAbout->setGeometry(4, 208, 214, 33);
    LabelAbout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    LabelAbout->setTextFormat(Qt::PlainText);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(38, 252, 148, 29);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    Button1->setFocus();
}

void TFormAbout::FormCreate() {
    setWindowTitle(DisplayText(Msg(msgAboutTitle)));
    LabelAbout->setText(QStringLiteral("VORTELLO v" VORTELLO_VERSION "\n") + MakerLine());
    const QPixmap logo(QStringLiteral(":/Logo.png"));
    if (!logo.isNull()) {
        ImageAbout->setPixmap(
            logo.scaled(ImageAbout->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

void TFormAbout::Image1Click() {
    // Whether a browser could be started is not reported: there is nothing
    // the user could do about it here.
    Seams::OpenUrl(QUrl(WebAddress()));
}
