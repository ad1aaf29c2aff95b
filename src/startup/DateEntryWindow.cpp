#include "startup/DateEntryWindow.h"

#include "platform/AppServices.h"
#include "platform/Clock.h"
#include "platform/DialogKeys.h"
#include "platform/Dialogs.h"
#include "platform/ProcessLauncher.h"
#include "platform/Twips.h"
#include "skin/Skin.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {
// The button pictures are drawn on white, which stands for transparent.
QIcon pictureWithoutWhite(const QString &resource)
{
    QPixmap pixmap(resource);
    if (!pixmap.isNull())
        pixmap.setMask(pixmap.createMaskFromColor(Qt::white));
    return QIcon(pixmap);
}

QPushButton *pictureButton(const QString &resource, const QString &tip, QWidget *parent, const char *name,
                           const QRect &place)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    const QIcon icon = pictureWithoutWhite(resource);
    button->setIcon(icon);
    const QList<QSize> sizes = icon.availableSizes();
    if (!sizes.isEmpty())
        button->setIconSize(sizes.first());
    button->setToolTip(tip);
    button->setAccessibleName(tip); // a picture without caption: the tooltip names it
    button->setAutoDefault(true);   // Enter presses it while it has the focus
    button->setGeometry(place);
    return button;
}
} // namespace

DateEntryWindow::DateEntryWindow(const AppServices &services, QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_services(services)
{
    setObjectName(QStringLiteral("Form3"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("请输入正确的日期："));
    setFixedSize(twips::size(4680, 1890));
    setFont(skin::songti(12));
    skin::setBackground(this);

    skin::whiteLabel(QStringLiteral("请输入日期，注意格式"), this, QStringLiteral("Label1"))
        ->setGeometry(twips::rect(120, 120, 3375, 255));
    skin::whiteLabel(QStringLiteral("比如：2003年5月1日，"), this, QStringLiteral("Label2"))
        ->setGeometry(twips::rect(120, 480, 2655, 255));
    skin::whiteLabel(QStringLiteral("那么输入： 2003-05-01"), this, QStringLiteral("Label3"))
        ->setGeometry(twips::rect(120, 840, 2655, 255));

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(QPixmap(QStringLiteral(":/dateentry.png")));
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture->setGeometry(twips::rect(3720, 120, 720, 720));

    m_dateText = new QLineEdit(this);
    m_dateText->setObjectName(QStringLiteral("Text1"));
    m_dateText->setFrame(false);
    m_dateText->setMaxLength(10);
    m_dateText->setGeometry(twips::rect(120, 1320, 2535, 375));

    QPushButton *ok = pictureButton(QStringLiteral(":/ok.png"), QStringLiteral("确定"), this, "Command1",
                                    twips::rect(2760, 1080, 855, 735));
    connect(ok, &QPushButton::clicked, this, &DateEntryWindow::accept);
    QPushButton *cancel = pictureButton(QStringLiteral(":/cancel.png"), QStringLiteral("取消"), this, "Command2",
                                        twips::rect(3720, 1080, 855, 735));
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

void DateEntryWindow::keyPressEvent(QKeyEvent *event)
{
    // Enter is OK and Escape cancel.
    if (!answerDialogKey(*event, [this] { accept(); }, [this] { close(); }))
        QWidget::keyPressEvent(event);
}

void DateEntryWindow::open()
{
    QRect around;
    if (QWidget *owner = parentWidget(); owner && owner->isVisible() && !owner->isMinimized())
        around = owner->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        around = screen->geometry();
    if (around.isValid())
        move(around.center() - rect().center());
    show();
    raise();
    activateWindow();
    m_dateText->setFocus();
}

bool DateEntryWindow::dateTextAccepted(const QString &text, int selectionLength)
{
    return text.left(5).endsWith(u'-') && text.left(8).endsWith(u'-') && selectionLength >= 10;
}

void DateEntryWindow::accept()
{
    m_dateText->setFocus();
    m_dateText->setSelection(0, 10);
    const QString text = m_dateText->text();
    if (!dateTextAccepted(text, int(m_dateText->selectedText().size()))) {
        m_services.dialogs.messageBox(QStringLiteral("请检查输入的数据无误，必须是半角。") + u'\r'
                                          + QStringLiteral("用“ - ”个分隔。"),
                                      MessageIcon::Question, QString());
        // The message box gave the focus away (to the window manager's choice): the text gets
        // it back, unchanged and selected, so that the next key corrects it.
        raise();
        activateWindow();
        m_dateText->setFocus(Qt::OtherFocusReason);
        m_dateText->setSelection(0, 10);
        return;
    }
    // The date command of old, as an argument list: the typed text stays one argument, and "--"
    // keeps a text that starts with '-' from being read as an option.
    const QString time = m_services.clock.now().time().toString(QStringLiteral("hh:mm:ss"));
    // Its outcome is not looked at, as of old: the command runs on its own, and the date in the
    // browser's status bar shows whether it took.
    m_services.processes.startDetached(QStringLiteral("timedatectl"),
                                       {QStringLiteral("set-time"), QStringLiteral("--"), text + u' ' + time});
    close();
}

void DateEntryWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    emit closed();
}
