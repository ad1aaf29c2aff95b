#include "guides/CustomSlots.h"

#include "web/WebView.h"
#include "platform/Dialogs.h"
#include "profile/ProfileFile.h"

using namespace Qt::StringLiterals;

namespace {
const QString LoadName = u"\\CUSTOM.dat"_s;
const QString ChooseName = u"\\CUSTOM.DAT"_s;
} // namespace

CustomSlots::CustomSlots(const QString &programDir, WebView &webView, Dialogs &dialogs)
    : m_programDir(programDir), m_webView(webView), m_dialogs(dialogs)
{
}

QStringList CustomSlots::loadCaptions() const
{
    const ProfileFile file(m_programDir, LoadName);
    QStringList captions;
    for (int n = 1; n <= Count; ++n) {
        const QString title = file.ReadValue(QString::number(n), u"TITLE"_s, QString());
        captions << (title.isEmpty() ? QString::number(n) : title);
    }
    return captions;
}

bool CustomSlots::isDefined(int n, const QString &caption)
{
    return caption != QString::number(n);
}

QString CustomSlots::choose(int n, const QString &caption)
{
    if (isDefined(n, caption)) {
        open(n);
        return caption;
    }
    return define(n, caption);
}

void CustomSlots::open(int n)
{
    const QString address = ProfileFile(m_programDir, ChooseName).ReadValue(QString::number(n), u"URL"_s, QString());
    if (const auto failure = failureOf([&] { m_webView.Navigate(address); }))
        showFailureBox(m_dialogs, *failure);
}

QString CustomSlots::define(int n, const QString &caption)
{
    const QString title = m_dialogs.inputBox(u"请输入要自定义的网址的名称"_s, u"Custom..."_s, u"XX电视台"_s);
    const QString address = m_dialogs.inputBox(u"请输入要自定义的URL,不要输入HTTP://"_s, u"Custom..."_s, u"WWW.***.COM"_s);

    // Both keys in one change: a title stored without its address would make the slot count as
    // defined at the next start and open an empty or stale address.
    ProfileFile::WriteFailure why = ProfileFile::WriteFailure::None;
    if (ProfileFile(m_programDir, ChooseName)
            .WriteValues(QString::number(n), {{u"TITLE"_s, title}, {u"URL"_s, address}}, &why)) {
        m_dialogs.messageBox(u"若要使改动完全生效，请重新启动一下Orvinta。"_s, MessageIcon::Information, QString());
        return address;
    }
    // Never claim a change that did not reach the file: the slot stays as it was and asks again.
    m_dialogs.messageBox(u"无法保存到文件 CUSTOM.DAT："_s + ProfileFile::describe(why) + u'\r'
                             + u"这个自定义项没有改动。"_s,
                         MessageIcon::Critical, std::nullopt);
    return caption;
}
