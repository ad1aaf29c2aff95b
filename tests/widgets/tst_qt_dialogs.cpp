// The real message and input boxes: which window they belong to, and an input box wide enough
// for an address.
#include "platform/QtDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
struct SeenBox
{
    QWidget *parent = nullptr;
    QString title;
    int editWidth = 0;
    int charWidth = 0;
    int cursor = -1;
    QString selected;
};

// Looks at the next modal box once it is up, then cancels it.
void inspectNextBox(SeenBox &seen)
{
    QTimer::singleShot(0, qApp, [&seen] {
        QDialog *box = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((box = qobject_cast<QDialog *>(QApplication::activeModalWidget())), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(box->isVisible(), 5000);
        seen.parent = box->parentWidget();
        seen.title = box->windowTitle();
        if (auto *edit = box->findChild<QLineEdit *>()) {
            seen.editWidth = edit->width();
            seen.charWidth = edit->fontMetrics().horizontalAdvance(u'0');
            seen.cursor = edit->cursorPosition();
            seen.selected = edit->selectedText();
        }
        box->reject();
    });
}

bool activate(QWidget *window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}
} // namespace

class TestQtDialogs : public QObject
{
    Q_OBJECT
private slots:
    void inputBoxFitsAnAddress_data();
    void inputBoxFitsAnAddress();
    void boxesBelongToTheSameWindowEveryTime();
};

void TestQtDialogs::inputBoxFitsAnAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("short") << u"http://a.cn/"_s;
    QTest::newRow("long") << u"http://127.0.0.1:8765/a/rather/long/address/of/a/guide/page/for/a/day/long.html"_s;
}

void TestQtDialogs::inputBoxFitsAnAddress()
{
    QFETCH(QString, address);
    QWidget owner;
    owner.resize(600, 400);
    QVERIFY(activate(&owner));
    QtDialogs dialogs;
    SeenBox seen;
    inspectNextBox(seen);
    QCOMPARE(dialogs.inputBox(u"请输入想要浏览的URL（网址）"_s, QString(), address), QString());
    QCOMPARE(seen.parent, &owner);
    QVERIFY(seen.title.isEmpty());
    QVERIFY2(seen.editWidth >= 60 * seen.charWidth, qPrintable(QString::number(seen.editWidth)));
    // The whole text selected, shown from its start.
    QCOMPARE(seen.selected, address);
    QCOMPARE(seen.cursor, 0);
}

void TestQtDialogs::boxesBelongToTheSameWindowEveryTime()
{
    QWidget owner;
    owner.resize(400, 300);
    QVERIFY(activate(&owner));
    QtDialogs dialogs;
    SeenBox first, second;
    inspectNextBox(first);
    dialogs.inputBox(u"标题"_s, QString(), QString());

    // The window manager has not given the focus back yet: no window is active.
    QWidget other;
    QVERIFY(activate(&other));
    other.hide();
    QTRY_VERIFY(!QApplication::activeWindow());
    inspectNextBox(second);
    dialogs.inputBox(u"网址"_s, QString(), QString());

    QCOMPARE(first.parent, &owner);
    QCOMPARE(second.parent, &owner);
}

QTEST_MAIN(TestQtDialogs)
#include "tst_qt_dialogs.moc"
