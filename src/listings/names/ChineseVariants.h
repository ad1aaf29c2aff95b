#pragma once
#include <QChar>

// Traditional Chinese characters folded to their simplified forms, for comparing names and
// categories (湖南衛視 is 湖南卫视). A compact table of the characters that channel names,
// places and programme categories use, not a converter of running text: a character has one
// form here, and only characters that are never simplified ones themselves are folded.
char16_t simplifiedChinese(char16_t c);
