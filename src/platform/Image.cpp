/*
 * Makes a label act as a button: mouse and keyboard both end in OnClick, which may be unset.
 * Pressed carries a left press over to its release.
 */
#include "platform/Image.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

TImage::TImage(QWidget* parent) : QLabel(parent) {
    // Reached with Tab, as any button; a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
}

void TImage::mousePressEvent(QMouseEvent* event) {
    // Pressing another button meanwhile clears the flag, so the left release that follows is no
    // click.
    Pressed = event->button() == Qt::LeftButton;
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = Pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    // Reset before OnClick runs, so a handler that starts its own event loop finds no press
    // pending.
    Pressed = false;
    if (click && OnClick) {
        OnClick();
    }
}

void TImage::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // The keypad's Enter carries KeypadModifier, so that one is ignored; Ctrl+Enter goes to the
    // label.
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        if (OnClick) {
            OnClick();
        }
        return;
    }
    QLabel::keyPressEvent(event);
}

// The focus shows as the style's focus frame around the picture.
void TImage::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus()) {
        return;
    }
    QPainter painter(this);
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.rect = rect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}
