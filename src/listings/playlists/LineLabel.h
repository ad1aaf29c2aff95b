#pragma once
#include <QString>
#include <QStringView>

// The "$线路名" a TXT playlist writes after an address to name that line. Since "$" may stand in
// an address too, only a "$" after the address's end counts: one past the path when the text after
// it holds nothing an address is made of ("/", "?", "&", "=", "|"), and one inside a query or the
// "|headers" part only when that text also holds what no address carries raw (a space, a Chinese
// character, any letter beyond ASCII). "http://h/x?sig=a$b" keeps its "$b"; "http://h/x?k=1$电信"
// is the line 电信.
class LineLabel
{
public:
    struct Split
    {
        QString text; // the address, with its "|headers" when it had them
        QString label; // empty when there was none, or an empty one
    };
    static Split split(QStringView text);
    // How a line is named to the user: its label, or 线路 N (N from 1) without one.
    static QString shown(const QString &label, int number);
};
