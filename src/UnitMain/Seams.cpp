#include "Seams.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrinterInfo>

namespace Seams {

THooks& Hooks() {
    static THooks hooks;
    return hooks;
}

namespace {

QString RunFileDialog(QWidget* parent, const TFileDialogRequest& request,
                      QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, request.Caption, request.Directory, request.Filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(request.DefaultSuffix);
    // A filter's name is shown as it stands; its patterns follow it in the
    // last parentheses of the filter and are not repeated.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // Saving replaces a file the user picked without a further question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString GetSaveFileName(QWidget* parent, const TFileDialogRequest& request) {
    if (Hooks().SaveFileName)
        return Hooks().SaveFileName(request);
    return RunFileDialog(parent, request, QFileDialog::AcceptSave);
}

QString GetOpenFileName(QWidget* parent, const TFileDialogRequest& request) {
    if (Hooks().OpenFileName)
        return Hooks().OpenFileName(request);
    return RunFileDialog(parent, request, QFileDialog::AcceptOpen);
}

bool ShowMessageBox(const TMessageBoxRequest& request) {
    if (Hooks().MessageBox)
        return Hooks().MessageBox(request);
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (request.Kind) {
    case TBoxKind::Information:
        break;
    case TBoxKind::OkCancel:
        buttons |= QMessageBox::Cancel;
        break;
    case TBoxKind::Critical:
        icon = QMessageBox::Critical;
        break;
    }
    QMessageBox box(icon, request.Caption, request.Text, buttons, request.Owner);
    box.setTextFormat(Qt::PlainText);
    // exec() makes the box application modal: every other window of the
    // program stays disabled until it is answered.
    return box.exec() == QMessageBox::Ok;
}

void OpenUrl(const QUrl& url) {
    if (Hooks().OpenUrl) {
        Hooks().OpenUrl(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

std::unique_ptr<QPrinter> DefaultPrinter() {
    if (Hooks().DefaultPrinter)
        return Hooks().DefaultPrinter();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

} // namespace Seams
