#pragma once
// The About window: logo, version line and a banner that leads to the
// maker's web page.

#include <QDialog>

class QPixmap;
class QUrl;
class QLabel;
class TImage;
class QPushButton;

class TFormAbout : public QDialog {
    Q_OBJECT
  public:
    explicit TFormAbout(QWidget* owner);

    // The texts the build was configured with.
    static QString MakerLine();
    static QString WebAddress();
    // The banner for a web address: the stored picture, with the host
    // redrawn when the address is not the one the picture shows.
    static QPixmap Banner(const QUrl& address);

  private:
    void CreateControls();
    void FormCreate();
    void Image1Click();

    QLabel* ImageAbout = nullptr;
    TImage* Image1 = nullptr;
    QLabel* LabelAbout = nullptr;
    QPushButton* Button1 = nullptr;
};
