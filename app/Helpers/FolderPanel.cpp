/*
 * Runs a blocking folder dialog over the parent's window and returns the first selected path.
 */
#include "app/Helpers/FolderPanel.h"

#include <QFileDialog>

namespace FolderPanel {

std::optional<QString> chooseFolder(QWidget *parent, const QString &startFolder) {
    QFileDialog panel(parent ? parent->window() : nullptr);
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setOption(QFileDialog::ShowDirsOnly);
    panel.setFileMode(QFileDialog::Directory);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    if (!startFolder.isEmpty())
        panel.setDirectory(startFolder);
    if (panel.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = panel.selectedFiles();
    // Checked even after the panel was accepted, because constFirst() must not be called on an
    // empty list.
    if (chosen.isEmpty() || chosen.constFirst().isEmpty())
        return std::nullopt;
    return chosen.constFirst();
}

}
