#pragma once

#include <QString>

// Numbers shown in labels and texts are read back by the leading-number rule: skip leading blanks,
// take the longest prefix that forms a decimal number with "." as the decimal point, 0 when none.
double leadingNumber(const QString &text);

// A byte count in decimal megabytes as the size readout shows it: shortest plain decimal form,
// no exponent, no trailing zeros (1,500,000 bytes gives "1.5"; 882,344 gives "0.882344").
QString megabytesText(qint64 bytes);
