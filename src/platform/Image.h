#pragma once
// A picture that works as a button: a click of the left mouse button
// (pressed and released on the picture), or Space or Enter while it holds
// the focus, which Tab gives it.

#include <QLabel>

#include <functional>

class TImage : public QLabel {
  public:
    explicit TImage(QWidget* parent = nullptr);
    std::function<void()> OnClick;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    bool Pressed = false;
};
