#include "guides/CustomSlots.h"

#include "browser/WebView.h"
#include "platform/Dialogs.h"
#include "profile/ProfileFile.h"

using namespace Qt::StringLiterals;

namespace {
const QString LoadName = u"\\CUSTOM.dat"_s;
const QString ChooseName = u"\\CUSTOM.DAT"_s;

bool hasLineBreak(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0));
}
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
    try {
        m_webView.Navigate(address);
    } catch (const Failure &failure) {
        showFailureBox(m_dialogs, failure);
    }
}

QString CustomSlots::define(int n, const QString &caption)
{
    const ProfileFile file(m_programDir, ChooseName);
    const QString section = QString::number(n);

    const QString title = m_dialogs.inputBox(u"请输入要自定义的网址的名称"_s, u"Custom..."_s, u"XX电视台"_s);
    const bool titleSaved = file.WriteValue(section, u"TITLE"_s, title);
    const QString address = m_dialogs.inputBox(u"请输入要自定义的URL,不要输入HTTP://"_s, u"Custom..."_s, u"WWW.***.COM"_s);
    const bool addressSaved = file.WriteValue(section, u"URL"_s, address);

    if (titleSaved && addressSaved) {
        m_dialogs.messageBox(u"若要使改动完全生效，请重新启动一下Orvinta。"_s, MessageIcon::Information, QString());
        return address;
    }

    // Never claim a change that did not reach the file. An address that was not stored would
    // open whatever the file holds, so the slot stays undefined and asks again next time.
    const QString reason = (hasLineBreak(title) || hasLineBreak(address))
        ? u"名称和网址中不能有换行。"_s
        : u"文件无法写入（%1）。"_s.arg(file.path());
    m_dialogs.messageBox(u"无法保存到文件 CUSTOM.DAT："_s + reason, MessageIcon::Critical, std::nullopt);
    return addressSaved ? address : caption;
}
