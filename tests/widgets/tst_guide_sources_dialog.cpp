#include "browser/ListingsSourcesDialog.h"
#include "listings/updating/ListingsSources.h"
#include "support/FakeServices.h"

#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

// 节目单来源…: what the user adds or removes is stored at once; what is no source is refused.
class TestGuideSourcesDialog : public QObject
{
    Q_OBJECT
private slots:
    void addsChecksAndRemoves()
    {
        QTemporaryDir programDir;
        ListingsSources sources(programDir.path());
        FakeDialogs dialogs;
        ListingsSourcesDialog dialog(sources, dialogs, nullptr);
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("sourceList"));
        QVERIFY(list);

        dialogs.answers = {QStringLiteral(" https://epg.example.cn/guide.xml.gz ")};
        dialog.addAddress();
        QCOMPARE(dialogs.inputs.last().defaultText, QStringLiteral("https://"));
        QVERIFY(dialog.addSource(QStringLiteral("file:///home/user/%E8%8A%82%E7%9B%AE.xml")));
        // Neither a web address nor a file: a message, nothing stored.
        QVERIFY(!dialog.addSource(QStringLiteral("epg.example.cn/guide.xml")));
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages.first().icon, MessageIcon::Exclamation);
        // The same source twice is kept once.
        QVERIFY(dialog.addSource(QStringLiteral("https://epg.example.cn/guide.xml.gz")));

        const QStringList both{QStringLiteral("https://epg.example.cn/guide.xml.gz"), QStringLiteral("/home/user/节目.xml")};
        QCOMPARE(sources.list(), both);
        QCOMPARE(list->count(), 2);

        list->setCurrentRow(0);
        dialog.removeSelected();
        QCOMPARE(sources.list(), QStringList{both[1]});
        QCOMPARE(list->item(0)->text(), both[1]);

        // A new dialog shows what is stored.
        ListingsSourcesDialog again(sources, dialogs, nullptr);
        QCOMPARE(again.sources(), QStringList{both[1]});
    }
};

QTEST_MAIN(TestGuideSourcesDialog)
#include "tst_guide_sources_dialog.moc"
