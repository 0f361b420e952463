#pragma once

#include <QString>

// Numbers shown in labels and texts are read back by the leading-number rule: skip leading blanks
// (spaces and tabs), take the longest prefix that forms a decimal number (an optional sign, ASCII
// digits, "." as the decimal point, no exponent), 0 when there is none. The size readout, the
// autostop check and the timed-record zero prefix all read numbers this way.
double leadingNumber(const QString &text);

// A byte count in decimal megabytes as the size readout shows it: shortest plain decimal form,
// no exponent, no trailing zeros (1,500,000 bytes gives "1.5"; 882,344 gives "0.882344").
QString megabytesText(qint64 bytes);
