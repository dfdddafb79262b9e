#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace zol {

// The category sheet: the name of a new category, or a new name for one.
class Catwindow : public QDialog {
  Q_OBJECT

 public:
  enum class Mode { Add, Rename };

  explicit Catwindow(QWidget* parent, Mode mode);

  // Shows the sheet on the window; the sheet closes itself once used.
  static Catwindow* showAsSheet(QWidget* parent, Mode mode, const QString& table = QString(),
                                const QString& name = QString());

  QLineEdit* EditField1 = nullptr;
  QPushButton* PushButton1 = nullptr;
  QString TableCode;

  void PushButton1_Action();
};

}  // namespace zol
