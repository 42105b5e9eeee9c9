#pragma once
// A picture that reacts to a click of the left mouse button: pressed and
// released on the picture.

#include <QLabel>

#include <functional>

class TImage : public QLabel {
  public:
    explicit TImage(QWidget* parent = nullptr);
    std::function<void()> OnClick;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool Pressed = false;
};
