/*
 * Wraps a modal, icon-less QMessageBox titled "Error" with one OK button.
 */
#include "ui/error_box.h"

#include <QMessageBox>

void ShowErrorBox(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Error"), text, QMessageBox::Ok, owner);
    box.exec();
}
