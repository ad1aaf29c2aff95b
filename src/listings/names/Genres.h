#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The guide's genres: a programme's free-text category (Chinese or English, any case or width,
// traditional or simplified) maps to one of a small fixed set, each with a colour for the grid
// and a one-character mark that tells it apart without colour. The table is in Genres.cpp and
// in README ("Genres"); 其他 takes what matches nothing.
struct Genre
{
    QString id;     // ASCII, for addresses: "news", "sports", …, "other"
    QString name;   // 新闻
    QString colour; // a light background as CSS hex, "#bcd4f6"; dark text reads on every one
    QString cue;    // 新
};

// Every genre in the legend's order, 其他 last.
const QList<Genre> &genres();
// A category's genre: the first row of the table with a word in the category.
const Genre &genreOf(QStringView category);
// Of several categories, the first that names a genre; 其他 when none does.
const Genre &genreOf(const QStringList &categories);
// The genre of an id, or null.
const Genre *genreById(QStringView id);
