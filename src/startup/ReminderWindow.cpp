/*
 * Builds the start-up reminder that shows today's system date and lets the user go on, open date
 * entry, or switch the reminder off. load reads the DISPALERT/ALERT switch through ProfileFile,
 * with on as the default. When the switch is off it emits handOverRequested at once; when on, it
 * fills in the date and shows the window centred on the primary screen. The check box writes the
 * switch back at once and undoes its tick when the write fails. closeEvent reports
 * closedWithoutHandOver unless markHandedOver was called first, so the caller must mark the
 * hand-over before it closes the window.
 */
#include "startup/ReminderWindow.h"

#include "platform/AppServices.h"
#include "platform/Clock.h"
#include "platform/DialogKeys.h"
#include "platform/Dialogs.h"
#include "platform/Twips.h"
#include "profile/ProfileFile.h"
#include "skin/Skin.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {
QLabel *wrappedWhiteLabel(const QString &text, QWidget *parent, const QString &name)
{
    QLabel *label = skin::whiteLabel(text, parent, name);
    // Word wrap is what lets heightForWidth in fitHeight report a multi-line height.
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The design's two-line labels were measured for a bitmap font of 16 pixel lines; the stand-in
// fonts have taller lines, so the label grows downwards rather than cut its second line off.
void fitHeight(QLabel *label)
{
    // The label only grows: a label that needs 40 px in a 33 px box becomes 40 px tall, while one
    // that needs 20 px keeps 33.
    label->resize(label->width(), std::max(label->height(), label->heightForWidth(label->width())));
}
} // namespace

ReminderWindow::ReminderWindow(const AppServices &services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_services(services)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Orvinta提醒您，注意："));
    setFixedSize(twips::size(4680, 1875));
    setFont(skin::songti(12));
    skin::setBackground(this);

    QLabel *advice = wrappedWhiteLabel(QStringLiteral("希望您能正确设置系统日期，以便能够正确浏览电视预告。"), this,
                                      QStringLiteral("Label1"));
    // The bold font is taken from the 12-point window font set above, so this must come after
    // setFont.
    QFont bold = font();
    bold.setBold(true);
    advice->setFont(bold);
    advice->setGeometry(twips::rect(1080, 120, 3375, 495));
    // Fitted after the font and the width are set, since both decide the wrapped height.
    fitHeight(advice);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(QPixmap(QStringLiteral(":/reminder.png")));
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture->setGeometry(twips::rect(120, 360, 720, 720));

    // The object name stands in as text until load puts the date question here.
    m_dateQuestion = wrappedWhiteLabel(QStringLiteral("Label2"), this, QStringLiteral("Label2"));
    m_dateQuestion->setGeometry(twips::rect(1080, 720, 3495, 495));

    m_dontRemind = new QCheckBox(QStringLiteral("以后不再提示。"), this);
    m_dontRemind->setObjectName(QStringLiteral("Check1"));
    m_dontRemind->setFont(skin::songti(9));
    skin::setWhiteText(m_dontRemind);
    m_dontRemind->setGeometry(twips::rect(120, 1560, 2055, 255));
    // clicked rather than toggled: only the user's clicks write the file, so the setChecked in
    // writeSwitch does not trigger a second write.
    connect(m_dontRemind, &QCheckBox::clicked, this, &ReminderWindow::writeSwitch);

    auto *change = new QPushButton(QStringLiteral("我要更改!"), this);
    change->setObjectName(QStringLiteral("Command2"));
    change->setFont(skin::songti(10.5));
    change->setGeometry(twips::rect(1800, 1440, 1215, 375));
    change->setAutoDefault(true); // Enter presses it while it has the focus
    connect(change, &QPushButton::clicked, this, &ReminderWindow::dateEntryRequested);

    m_understood = new QPushButton(QStringLiteral("知道了。"), this);
    QPushButton *understood = m_understood;
    understood->setObjectName(QStringLiteral("Command1"));
    understood->setFont(skin::songti(10.5));
    understood->setGeometry(twips::rect(3120, 1440, 1335, 375));
    understood->setDefault(true);
    connect(understood, &QPushButton::clicked, this, &ReminderWindow::handOverRequested);
    // The default button has the focus at first: Enter answers, Space does not tick the box.
    setTabOrder(understood, change);
    setTabOrder(change, m_dontRemind);
    understood->setFocus();
}

void ReminderWindow::keyPressEvent(QKeyEvent *event)
{
    // Enter is 知道了。, as the default button.
    if (!answerDialogKey(*event, [this] { m_understood->click(); }, [this] { close(); }))
        QWidget::keyPressEvent(event);
}

bool ReminderWindow::reminderOn(const QString &value)
{
    bool isNumber = false;
    const double number = value.trimmed().toDouble(&isNumber);
    // " 0.0 " and "0" are off, while "1", "" and "yes" are on, because text that is not a number
    // counts as on.
    return !isNumber || number != 0;
}

QString ReminderWindow::reminderText(const QDate &today)
{
    // Month and day are not padded, for example 2003年 5月 1日; load turns the CR into a line break
    // for display.
    return QStringLiteral("您现在的系统日期是：") + u'\r'
        + QStringLiteral("%1年 %2月 %3日").arg(today.year()).arg(today.month()).arg(today.day())
        + QStringLiteral("是否真确？");
}

bool ReminderWindow::switchedOn(const QString &programDir)
{
    // The default "1" keeps the reminder on when the file or key is missing. The write spells the
    // name differently, but matching without ASCII case reaches the same file.
    return reminderOn(ProfileFile(programDir, QStringLiteral("\\UserSettings.dat"))
                          .ReadValue(QStringLiteral("DISPALERT"), QStringLiteral("ALERT"), QStringLiteral("1")));
}

void ReminderWindow::load()
{
    // Switched off, the window is never shown and the signal is emitted from inside load, so
    // receivers must be connected before load is called.
    if (!switchedOn(m_services.programDir)) {
        emit handOverRequested();
        return;
    }
    // A label breaks lines at LF; the text keeps its CR.
    m_dateQuestion->setText(reminderText(m_services.clock.now().date()).replace(u'\r', u'\n'));
    // Refitted because the real two-line text replaces the short placeholder.
    fitHeight(m_dateQuestion);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    show();
}

void ReminderWindow::writeSwitch(bool checked)
{
    ProfileFile::WriteFailure why = ProfileFile::WriteFailure::None;
    // A ticked box means do not remind, so it stores "0"; clearing the tick stores "1".
    const bool written = ProfileFile(m_services.programDir, QStringLiteral("\\UserSettings.DAT"))
                             .WriteValue(QStringLiteral("DISPALERT"), QStringLiteral("ALERT"),
                                         checked ? QStringLiteral("0") : QStringLiteral("1"), &why);
    if (written)
        return;
    // Say so rather than pretend: the box goes back to what the file still holds.
    m_dontRemind->setChecked(!checked);
    // The reason from describe and the note that nothing changed are joined by a CR, as in the
    // reminder text.
    m_services.dialogs.messageBox(QStringLiteral("设置未能保存到 UserSettings.DAT：") + ProfileFile::describe(why)
                                      + u'\r' + QStringLiteral("文件保持原样，设置没有改变。"),
                                  MessageIcon::Exclamation);
}

void ReminderWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Both the user's close box and a close after markHandedOver come through here; only the flag
    // tells them apart.
    if (!m_handedOver)
        emit closedWithoutHandOver();
}
