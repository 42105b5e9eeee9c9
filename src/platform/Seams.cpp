#include "platform/Seams.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>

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
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString GetSaveFileName(QWidget* parent, const TFileDialogRequest& request) {
    if (Hooks().SaveFileName) {
        return Hooks().SaveFileName(request);
    }
    return RunFileDialog(parent, request, QFileDialog::AcceptSave);
}

QString GetOpenFileName(QWidget* parent, const TFileDialogRequest& request) {
    if (Hooks().OpenFileName) {
        return Hooks().OpenFileName(request);
    }
    return RunFileDialog(parent, request, QFileDialog::AcceptOpen);
}

bool ShowMessageBox(const TMessageBoxRequest& request) {
    if (Hooks().MessageBox) {
        return Hooks().MessageBox(request);
    }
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

void OpenDocument(QObject* context, const QUrl& file,
                  const std::function<void(bool opened)>& reported) {
    if (Hooks().OpenDocument) {
        reported(Hooks().OpenDocument(file));
        return;
    }
    // xdg-open tells by its exit status whether the desktop found a program
    // for the file; it may also wait until that program ends, so it runs
    // beside the event loop. Without it, Qt's own launchers are the desktop.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        reported(QDesktopServices::openUrl(file));
        return;
    }
    // Not owned by the window: quitting the program leaves what the desktop
    // opened open. The process object goes once xdg-open has ended.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({QString::fromLatin1(file.toEncoded())});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::finished, context,
                     [reported](int code, QProcess::ExitStatus status) {
                         reported(status == QProcess::NormalExit && code == 0);
                     });
    QObject::connect(process, &QProcess::errorOccurred, context,
                     [process, reported](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart) {
                             return;
                         }
                         process->deleteLater();
                         reported(false);
                     });
    process->start();
}

std::unique_ptr<QPrinter> DefaultPrinter() {
    if (Hooks().DefaultPrinter) {
        return Hooks().DefaultPrinter();
    }
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        return nullptr;
    }
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

} // namespace Seams
