#pragma once
#include <QString>
#include <QStringView>

// Names as the guide compares them, at three levels: a name as written (exactNameKey: letters
// folded, separators dropped), without what marks a line (plainNameKey: the rules below but for
// the picture's words and 频道, 台, 综合, so 北京卫视 (1080p) is 北京卫视 and not 北京卫视4K), and under
// all the rules (channelNameKey). Text is folded letter by letter: full-width forms made ASCII,
// case folded, traditional characters made simplified. A channel's name is then reduced to its
// key (see README, "Channel names"): spaces, hyphens, dots, underscores, middle dots and brackets
// dropped, and what only describes the picture or says "channel" cut off the end:
//   name [综合] [频道 | 台] [高清 | 标清 | 超清 | 超高清 | HD | SD | FHD | UHD | 4K | 8K …]
// Never the whole name, and 台 only after two characters or more (烟台 stays 烟台). FHD, UHD,
// 4K and 8K right after a Latin letter are the channel's own name, not its picture: CCTV-4K is
// a channel of its own, while 湖南卫视4K and CCTV16 4K are 湖南卫视 and CCTV16. Everything
// else counts, so CCTV5+ is not CCTV5 and CCTV1 is not CCTV10. The rules also drop what marks a
// line rather than a channel, (1080p) [Geo-blocked] [Not 24/7], decorations (♢ ★), the zeros of
// CCTV-01, English after a Latin name (CGTN英语), and a province before a channel of its own
// (吉林延边卫视 is 延边卫视); long language names become short (CGTN西班牙语 is CGTN西语).
QString foldedText(QStringView text);
QString exactNameKey(QStringView name);
QString plainNameKey(QStringView name);
QString channelNameKey(QStringView name);
