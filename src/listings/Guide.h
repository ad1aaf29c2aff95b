#pragma once
#include "listings/GuidePages.h"
#include "listings/GuideSources.h"
#include "listings/GuideStore.h"
#include "listings/GuideUpdater.h"

#include <QDate>
#include <QObject>

#include <functional>
#include <memory>

// The XMLTV guide as the windows use it: the user's sources, the store (opened on first use, so
// that start-up never waits for it), its pages and the updater. Built once in main.cpp.
class Guide : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        QString programDir;
        QString storePath;
        QString cacheDir;
        std::function<qint64()> now;
        std::function<QDate()> guideDay;
    };
    explicit Guide(Settings settings, QObject *parent = nullptr);
    ~Guide() override;

    GuideSources &sources() { return m_sources; }
    GuideUpdater &updater() { return m_updater; }
    // The page of one of the program's own addresses.
    QByteArray page(const QUrl &url);
    // Updates the sources that were not checked for 12 hours.
    void updateIfStale();
    void updateNow();

private:
    GuideStore *store();

    Settings m_settings;
    GuideSources m_sources;
    std::unique_ptr<GuideStore> m_store;
    bool m_storeFailed = false;
    GuidePages m_pages;
    GuideUpdater m_updater;
};
