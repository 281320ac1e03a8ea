#pragma once
// The start-up question whether to make the browser the default one. The
// "下次不再提醒" box writes DefaultConfig [ReShow] Default at once (0 ticked,
// 1 not), so the question stays away from the next start on.
#include <QDialog>

class QCheckBox;
class QPushButton;

class TQXDefaultForm : public QDialog {
    Q_OBJECT
public:
    // configFile: the installation's "DefaultConfig".
    TQXDefaultForm(const QString& configFile, QWidget* parent = nullptr);
    static bool ShouldReShow(const QString& configFile);  // [ReShow] Default, 0 when missing

    QCheckBox* cbNoMore;
    QPushButton *btnYes, *btnNo;

private:
    QString fConfig;
};
