// Micro figures: choosing each catalogue entry from the panel's menu, and a profile read from a
// large file. Prints "RESULT name value" lines.
#include "web/WebView.h"
#include "guides/GuideCatalogue.h"
#include "guides/GuideDay.h"
#include "panel/LauncherPanel.h"
#include "platform/AppServices.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/MenuPopper.h"
#include "platform/ProcessLauncher.h"
#include "profile/ProfileFile.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using Clock_ = std::chrono::steady_clock;

namespace {
// A web view whose Navigate only records the steady-clock moment and the address; every other call
// does nothing or returns an empty or neutral value, so a timed sample covers just the panel's
// work from choosing an entry up to the navigation it asks for.
class TimingWebView final : public WebView
{
public:
    void Navigate(const QString &address) override
    {
        // main subtracts its own start time from this after each trigger, so the sample ends at
        // this line.
        navigatedAt = Clock_::now();
        last = address;
    }
    void GoBack() override {}
    void GoForward() override {}
    void Stop() override {}
    void Refresh() override {}
    void ExecWB(int, int) override {}
    QString LocationName() const override { return {}; }
    QString LocationURL() const override { return {}; }
    bool Busy() const override { return false; }
    // The widget is a member, so it lives exactly as long as the view that hands it out.
    QWidget *widget() override { return &m_widget; }
    double zoomFactor() const override { return 1.0; }
    void setZoomFactor(double) override {}

    Clock_::time_point navigatedAt;
    QString last;

private:
    QWidget m_widget;
};

// Each box returns at once with an empty string or no date and shows nothing, so no entry can stop
// a run waiting for the user.
class SilentDialogs final : public Dialogs
{
public:
    void messageBox(const QString &, MessageIcon, const std::optional<QString> &) override {}
    QString inputBox(const QString &, const QString &, const QString &) override { return {}; }
    std::optional<QDate> calendarBox(const QDate &) override { return std::nullopt; }
};
class NoProcesses final : public ProcessLauncher
{
public:
    // Starts nothing and reports failure.
    bool startDetached(const QString &, const QStringList &) override { return false; }
};
class NoMenus final : public MenuPopper
{
public:
    // Shows no menu, so popping one up costs nothing in the timings.
    void popup(QMenu *, const QPoint &) override {}
};

// Takes a copy and sorts it; for an even count it picks the upper middle (four samples give the
// third smallest), and an empty vector gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // This folder is both the services' folder and where the large profile file is written and
    // read.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QCoreApplication::applicationDirPath();

    SilentDialogs dialogs;
    NoProcesses processes;
    SystemClock clock;
    GuideDay guideDay(clock);
    NoMenus menus;
    TimingWebView web;
    // The view factory ignores the widget it is given and always returns the timing view, so every
    // navigation lands where main can read its moment.
    AppServices services{dir, dialogs, processes, clock, guideDay, menus, [&](QWidget *) { return &web; }};
    LauncherPanel panel(services, web, nullptr);

    // Each entry chosen many times; the figure is the median over entries of each entry's median.
    std::vector<double> perEntry;
    for (const GuideEntry &entry : GuideCatalogue::entries()) {
        // Entries are found by their control name among the panel's children; a missing one ends
        // the run with 1 rather than leaving it out of the figures.
        auto *action = panel.findChild<QAction *>(entry.controlName);
        if (!action) {
            std::fprintf(stderr, "no menu action %s\n", qPrintable(entry.controlName));
            return 1;
        }
        std::vector<double> samples;
        // 200 triggers per entry, each sample in microseconds from just before the trigger to the
        // recorded navigation.
        for (int i = 0; i < 200; ++i) {
            const auto start = Clock_::now();
            action->trigger();
            samples.push_back(std::chrono::duration<double, std::micro>(web.navigatedAt - start).count());
        }
        perEntry.push_back(median(samples));
    }
    std::printf("RESULT choose_us %.3f\n", median(perEntry));
    // The worst entry's median, next to the median of all entries' medians.
    std::printf("RESULT choose_max_us %.3f\n", *std::max_element(perEntry.begin(), perEntry.end()));

    // A 1,000-section profile file, the value read from the last section.
    QByteArray big;
    // Five keys in each of 1,000 sections with CRLF line ends; the value checked below is the last
    // key of the last section.
    for (int s = 1; s <= 1000; ++s) {
        big += "[SECTION" + QByteArray::number(s) + "]\r\n";
        for (int k = 1; k <= 5; ++k)
            big += "KEY" + QByteArray::number(k) + "=http://example.com/" + QByteArray::number(s) + "/"
                + QByteArray::number(k) + "\r\n";
    }
    const QString bigName = QStringLiteral("bench-large.dat");
    {
        // The inner block closes the file, flushing it, before the profile reads it.
        QFile f(dir + u'/' + bigName);
        f.open(QIODevice::WriteOnly);
        f.write(big);
    }
    std::vector<double> reads;
    ProfileFile profile(dir, u'\\' + bigName);
    for (int i = 0; i < 50; ++i) {
        const auto start = Clock_::now();
        const QString value = profile.ReadValue(QStringLiteral("SECTION1000"), QStringLiteral("KEY5"), QString());
        reads.push_back(std::chrono::duration<double, std::milli>(Clock_::now() - start).count());
        // A wrong value ends the run with 2, apart from the 1 for a missing menu action.
        if (value != QStringLiteral("http://example.com/1000/5"))
            return 2;
    }
    QFile::remove(dir + u'/' + bigName);
    std::printf("RESULT profile_read_ms %.4f\n", median(reads));
    return 0;
}
