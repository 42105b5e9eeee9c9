#pragma once
// The dictionary path field: while it does not hold the focus, a path longer
// than the field shows with its middle left out, so that the file's name
// stays in sight; with the focus it is edited whole, as any field.

#include <QLineEdit>

class TPathEdit : public QLineEdit {
  public:
    explicit TPathEdit(QWidget* parent = nullptr);

    // The text as the field shows it now.
    QString ShownText() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRect TextArea() const;
};
