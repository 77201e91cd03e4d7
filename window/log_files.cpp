/*
 * Picks a log through a dialog and keeps a recent list mirrored in a menu. setFiles and remember
 * both end in rebuildMenu, which remakes the entries from files_, so menu and list stay in step.
 * Choosing an entry only calls open_ with its path; the order changes when remember is called.
 */
#include "window/log_files.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <utility>

QString chooseLogFile(QWidget* parent, QString& folder) {
  QFileDialog dialog(parent, QCoreApplication::translate("MyForm", "Open a game log"), folder,
                     QCoreApplication::translate("MyForm", "Game logs (*.csv);;All files (*)"));
  dialog.setObjectName("openDialog");
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  folder = dialog.directory().absolutePath();
  return dialog.selectedFiles().front();
}

RecentFiles::RecentFiles(QObject& owner, std::function<void(const QString&)> open)
    : owner_(owner), open_(std::move(open)) {}

void RecentFiles::setMenu(QMenu* menu) {
  menu_ = menu;
  rebuildMenu();
}

void RecentFiles::setFiles(const QStringList& files) {
  files_ = files.mid(0, kMaxRecent);
  rebuildMenu();
}

void RecentFiles::remember(const QString& fileName) {
  // Made absolute first, so a relative and an absolute name of one file compare equal and
  // removeAll finds the older entry.
  const QString path = QFileInfo(fileName).absoluteFilePath();
  files_.removeAll(path);
  files_.prepend(path);
  while (files_.size() > kMaxRecent) files_.removeLast();
  rebuildMenu();
}

void RecentFiles::rebuildMenu() {
  if (menu_ == nullptr) return;
  menu_->clear();
  for (int i = 0; i < files_.size(); ++i) {
    const QString path = files_[i];
    // The mnemonic is one digit: i = 0 gives &1, i = 8 gives &9, and the tenth entry, i = 9, gives
    // 10 % 10 = &0.
    QAction* entry = menu_->addAction(QString("&%1 %2").arg((i + 1) % 10).arg(path));
    entry->setObjectName(QString("recent%1").arg(i));
    QObject::connect(entry, &QAction::triggered, &owner_, [this, path] { open_(path); });
  }
  menu_->setEnabled(!files_.isEmpty());
}
