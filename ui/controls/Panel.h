#pragma once
// A plain panel with a centred caption; the base of the toolkit's panel-like
// controls, and the "panel" class the language files address.
#include <QFrame>
#include <QString>

class TPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TPanel(QWidget* parent = nullptr);

    QString Caption() const { return fCaption; }
    virtual void SetCaption(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString fCaption;
};
