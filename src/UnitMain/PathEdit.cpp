/*
 * Paints a line edit whose text is elided while it lacks the focus. ShownText decides what is
 * visible, and paintEvent draws by itself only when that differs from the full text. Both use
 * TextArea, so the text is drawn in the width it was cut to.
 */
#include "UnitMain/PathEdit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// The margin QLineEdit keeps between its contents and its text.
constexpr int TextMargin = 2;

} // namespace

TPathEdit::TPathEdit(QWidget* parent) : QLineEdit(parent) {}

QRect TPathEdit::TextArea() const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    // Contents 100 pixels wide leave 96 for the text.
    return style()
        ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
        .adjusted(TextMargin, 0, -TextMargin, 0);
}

QString TPathEdit::ShownText() const {
    if (hasFocus()) {
        return text();
    }
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, TextArea().width());
}

void TPathEdit::paintEvent(QPaintEvent* event) {
    const QString shown = ShownText();
    // QLineEdit also draws the cursor, the selection and the placeholder, so unshortened text is
    // left to it.
    if (shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(TextArea(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}
