#pragma once
#include <QWidget>

struct AppServices;
class QLineEdit;

// The date entry window (object name Form3): the typed date sets the system date.
class DateEntryWindow : public QWidget
{
    Q_OBJECT
public:
    DateEntryWindow(const AppServices &services, QWidget *owner);

    // Shows the window centred on its owner.
    void open();
    // The OK button: checks the text, then hands it to the date setter and closes.
    void accept();

    // Ten characters with '-' as the fifth and the eighth: what the OK button accepts.
    static bool dateTextAccepted(const QString &text, int selectionLength);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    const AppServices &m_services;
    QLineEdit *m_dateText; // Text1
};
