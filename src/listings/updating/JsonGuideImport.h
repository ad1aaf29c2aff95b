#pragma once
#include "listings/reading/XmltvReader.h"

#include <QString>

// The kept answers of a guide asked per channel and day (JsonGuideCache's file) handed out as the
// XMLTV reader hands out a file: a channel for each name that has programmes (its id and name the
// name it was asked by, so that it joins the playlist's channel), then its programmes, a
// programme that two days' answers both hold once. For importRecords.
XmltvReader::Result readJsonGuide(const QString &cacheFile, const XmltvReader::Sink &sink);
